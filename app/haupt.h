#pragma once
// The main window: menus and tool bar that open every other window, the
// start page, and the process-wide objects from start to shutdown.

#include <QMainWindow>
#include <functional>

namespace Ui {
class TFHaupt;
}
class QAction;
class QToolButton;
class THtmlViewer;

class TFHaupt : public QMainWindow {
    Q_OBJECT
public:
    explicit TFHaupt(QWidget* parent = nullptr);
    ~TFHaupt() override;

    // Start-up: configuration file, working directory, embedded server and
    // the two shared connections. False (after the message) when the program
    // cannot work; the caller then ends it.
    bool FormCreate();
    // The run at every activation: index upgrade, user tags, start page.
    void FormActivate();
    void FormDestroy();

    // Shows the items of the privileged lists to their members only.
    void ApplyRights();

    THtmlViewer* VHtml() const;
    QAction* MenuItem(const QString& name) const;
    QToolButton* ToolButton(const QString& name) const;

private:
    void bindActions();
    // Opens a window modally with this window as owner; the window is freed after.
    void openWindow(const std::function<void(QWidget*)>& opener);

    Ui::TFHaupt* ui;
    bool m_created = false;
    bool m_ready = false;
    bool m_destroyed = false;
    bool m_inActivation = false;
};


