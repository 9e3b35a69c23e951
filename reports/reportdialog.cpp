/*
 * Builds a report into a report window it owns, shows it modally, and runs FormClose once per
 * showing of this dialog.
 */
#include "reportdialog.h"

#include "wndhtml.h"

#include <memory>

void TReportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_closed = false;
    FormActivate();
}

void TReportDialog::RunReport(const TReportParams& params,
                              const std::function<void(const std::function<void()>& build)>& around)
{
    // The report window is freed when RunReport returns, even when the build fails or is
    // cancelled.
    const auto report = std::make_unique<TFWndHtml>(this);
    m_report = report.get();
    bool built = false;
    const auto build = [&] { built = report->Build(params); };
    if (around)
        around(build);
    else
        build();
    if (built)
        report->exec();
    m_report = nullptr;
    FormActivate();
}

void TReportDialog::done(int result)
{
    // m_closed, reset in showEvent, keeps FormClose from running twice.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}
