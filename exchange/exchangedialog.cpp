/*
 * Implements the shared base: signals from the memo drive the bound text view through queued
 * calls, so the run may emit from its own thread. runWorker marks the window busy, resets the
 * cancel flag and enables the cancel button around RunInWorker. While the window is busy, both
 * reject and the close event are refused. The file also holds two small free helpers for folder
 * names and saved control values.
 */
#include "exchangedialog.h"

#include "formstate.h"
#include "inifile.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

TExchangeDialog::TExchangeDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void TExchangeDialog::bindMemo(QPlainTextEdit* view)
{
    m_view = view;
    // the run's thread emits; the context object makes the calls queued
    connect(&m_memo, &TExchangeMemo::Added, view, [view](const QString& line) { view->appendPlainText(line); });
    connect(&m_memo, &TExchangeMemo::Cleared, view, [view] { view->clear(); });
    connect(&m_memo, &TExchangeMemo::LineSet, view, [view](int fromEnd, const QString& line) {
        // fromEnd counts back from the last block: with 5 blocks, fromEnd 1 gives block 3. Out of
        // range gives an invalid block, which is ignored.
        const QTextBlock block = view->document()->findBlockByNumber(view->document()->blockCount() - 1 - fromEnd);
        if (!block.isValid())
            return;
        QTextCursor c(block);
        c.select(QTextCursor::BlockUnderCursor);
        if (block.blockNumber() > 0) {
            // BlockUnderCursor takes the separator before the block along
            c.insertText(QStringLiteral("\n") + line);
        } else {
            // The first block has no separator before it, so its text alone is selected from start
            // to end.
            c.movePosition(QTextCursor::StartOfBlock);
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            c.insertText(line);
        }
    });
}

void TExchangeDialog::bindCancel(QPushButton* button)
{
    m_cancelButton = button;
    // Disabled until runWorker enables it for a run.
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this] {
        // Only the flag is set; the run stops when it next asks CancelCheck.
        m_cancelled = true;
        if (m_cancelButton)
            m_cancelButton->setEnabled(false);
    });
}

TExchangeCancel TExchangeDialog::CancelCheck()
{
    // The function captures this, so it must not be called after the dialog is gone.
    return [this] { return m_cancelled.load(); };
}

void TExchangeDialog::runWorker(const std::function<void()>& work)
{
    m_busy = true;
    // Reset for each run, so an earlier cancel does not end the next run.
    m_cancelled = false;
    if (m_cancelButton)
        m_cancelButton->setEnabled(true);
    RunInWorker(work, QStringLiteral("Die Speicherung wartet, bis der Datenaustausch seine Daten gelesen hat …"));
    if (m_cancelButton)
        m_cancelButton->setEnabled(false);
    m_busy = false;
}

void TExchangeDialog::reject()
{
    // While a run works, Escape and the close button leave the window open.
    if (!m_busy)
        QDialog::reject();
}

void TExchangeDialog::closeEvent(QCloseEvent* e)
{
    if (m_busy)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

QString WithSeparator(const QString& folder)
{
    // "/a" becomes "/a/", while "" and "/a/" come back unchanged.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

void RestoreFormState(QWidget* form, const QString& section)
{
    // Loaded only if the section has entries, so the first opening keeps the values set in the
    // constructor.
    if (IniFile() && !IniFile()->ReadSection(section).isEmpty())
        LoadFormState(form, section);
}
