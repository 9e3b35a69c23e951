#pragma once
// What the analysis windows that open the report window share: the build of
// a report into a new report window, which is then shown modally and freed.
//
// The build runs on a worker (TFWndHtml::Build) while this window waits with
// its busy indicator moving and its input held back; Esc or closing the
// window cancels the build, and the report window is then not shown.

#include "report.h"

#include <QDialog>

#include <functional>

class TFWndHtml;

class TReportDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // The report window while it exists (during the build and while shown).
    TFWndHtml* Report() const { return m_report; }

public slots:
    void done(int result) override;

protected:
    // Creates the report window with this window as owner and builds the
    // report of params in it, with the busy indicator running (started by
    // around, which gets the build to run); a finished build is shown
    // modally; then the report window is freed and this window activated
    // again (FormActivate).
    void RunReport(const TReportParams& params,
                   const std::function<void(const std::function<void()>& build)>& around = {});

    // At every activation: when shown and after the report window closed.
    virtual void FormActivate() {}
    // Once, when the window closes.
    virtual void FormClose() {}

    void showEvent(QShowEvent* event) override;

private:
    bool m_closed = false;
    TFWndHtml* m_report = nullptr;
};
