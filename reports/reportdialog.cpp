#include "reportdialog.h"

#include "wndhtml.h"

#include <QPointer>

void TReportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_closed = false;
    m_closeRequested = false;
    if (!m_building)
        FormActivate();
}

void TReportDialog::RunReport(const std::function<void(TFWndHtml&)>& build)
{
    if (m_building || m_closed)
        return;
    m_building = true;
    QPointer<TFWndHtml> report = new TFWndHtml(this);
    m_report = report;
    build(*report);
    m_building = false;
    if (report && !m_closeRequested)
        report->exec();
    delete report;
    m_report = nullptr;
    if (m_closeRequested) {
        // the window was closed during the build: close it now
        done(QDialog::Rejected);
        return;
    }
    FormActivate();
}

void TReportDialog::done(int result)
{
    if (m_building) {
        // closing would free the window under the running build
        m_closeRequested = true;
        return;
    }
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}
