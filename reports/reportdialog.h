#pragma once
// What the analysis windows that open the report window share: the build of
// a report into a new report window, which is then shown modally and freed.
//
// The report is built in the main thread and every statement lets pending
// events run, so the window stays usable meanwhile: a second start during a
// build is ignored, and closing the window during a build waits until the
// build has finished (the report window is then not shown).

#include <QDialog>

#include <functional>

class TFWndHtml;

class TReportDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Whether a report is being built right now.
    bool Building() const { return m_building; }
    // The report window while it exists (during the build and while shown).
    TFWndHtml* Report() const { return m_report; }

public slots:
    void done(int result) override;

protected:
    // Creates the report window with this window as owner, calls build on
    // it, shows it modally and frees it; then the window is activated again
    // (FormActivate), or closed when that was asked for during the build.
    void RunReport(const std::function<void(TFWndHtml&)>& build);

    // At every activation: when shown and after the report window closed.
    virtual void FormActivate() {}
    // Once, when the window closes.
    virtual void FormClose() {}

    void showEvent(QShowEvent* event) override;

private:
    bool m_building = false;
    bool m_closeRequested = false;
    bool m_closed = false;
    TFWndHtml* m_report = nullptr;
};
