#pragma once
// The waiting window: shown without modality around long steps, with two
// bold lines of text. Created hidden at program start and kept until the end.

#include <QPointer>
#include <QWidget>

namespace Ui {
class TFInfo;
}
class QLabel;

class TFInfo : public QWidget {
    Q_OBJECT
public:
    explicit TFInfo(QWidget* parent = nullptr);
    ~TFInfo() override;

    QLabel* LInfo1() const;
    QLabel* LInfo2() const;
    // Sets both lines and shows the window at once (painted before the long
    // step starts), or empties them and hides it.
    void ShowInfo(const QString& line1, const QString& line2);
    // The same with a bar at percent (0 to 100) below the lines, for a long
    // step that knows how far it is.
    void ShowProgress(const QString& line1, const QString& line2, int percent);
    // From now until HideInfo the window takes the keyboard as it is shown
    // (at once when it is), past the modality of the window that had it (it
    // is then that one's own, as its dialogs are): Esc on it reaches work
    // that Esc ends, without a click on the window first. HideInfo gives
    // the keyboard back. Not for waits that keep the keys for the window
    // they were typed in.
    void TakeKeyboard();
    void HideInfo();

private:
    void takeKeyboardNow();

    Ui::TFInfo* ui;
    bool m_takesKeyboard = false;
    // the window that had the keyboard before the window took it
    QPointer<QWidget> m_keyboardOwner;
};

// The one waiting window of the program (null before start-up made it);
// it stays registered until it is destroyed.
TFInfo* FInfo();
void SetFInfo(TFInfo* window);
