#pragma once
// Common ground of the export, import and synchronisation windows: the memo
// that shows a run's progress lines, and the run itself on a worker thread
// with connections of its own, during which the window keeps painting and
// counting but cannot be closed; its cancel button ends the run between two
// statements.

#include "exchange.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <functional>

class QPlainTextEdit;
class QPushButton;

class TExchangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TExchangeDialog(QWidget* parent, Qt::WindowFlags flags);

    bool Busy() const { return m_busy; }
    TExchangeMemo& ProgressMemo() { return m_memo; }

    void reject() override;

protected:
    void bindMemo(QPlainTextEdit* view);
    // The button that cancels a run: enabled only while one works.
    void bindCancel(QPushButton* button);
    void runWorker(const std::function<void()>& work);
    // What a run asks between its statements (from its own thread).
    TExchangeCancel CancelCheck();
    void closeEvent(QCloseEvent* e) override;

private:
    TExchangeMemo m_memo;
    QPointer<QPlainTextEdit> m_view;
    QPointer<QPushButton> m_cancelButton;
    std::atomic<bool> m_cancelled{false};
    bool m_busy = false;
};

// The values saved in section; before the first save the window keeps its
// initial values instead of empty controls.
void RestoreFormState(QWidget* form, const QString& section);

// The folder a user typed, ending in the separator when not empty.
QString WithSeparator(const QString& folder);
