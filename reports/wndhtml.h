#pragma once
// The report window: every HTML report of the program is built into it and
// shown, printed and previewed from it. An opening window creates it, builds
// exactly one report in it, shows it modally and frees it afterwards.
//
// A build runs on a worker thread with connections of its own while the
// window waits (RunCancellable): busy indicators move, input waits, and Esc
// or closing a window cancels it. A finished build appends its page to
// Pages and shows it, so a rebuild after a change of the print settings
// shows the new page while the earlier ones stay until the window is freed;
// a cancelled build leaves everything as it was.

#include "report.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TPageView;

namespace Ui {
class FWndHtml;
}

class TFWndHtml : public QDialog {
    Q_OBJECT
public:
    explicit TFWndHtml(QWidget* owner);
    ~TFWndHtml() override;

    // One page per build, in build order; freed with the window.
    std::vector<std::unique_ptr<QStringList>> Pages;
    // The page built last, which is the page shown. (A full int: the window
    // keeps counting past 255 rebuilds.)
    int PageIndex = 0;
    // Kind of the last build (TReportKind), 0 before the first.
    quint8 ReportType = rkNone;

    TPageView* VHtml;

    // Builds the report of params with the page settings of the print
    // settings and shows it; false when the build was cancelled (no page
    // added, the shown page and kind unchanged).
    bool Build(const TReportParams& params);

    // Builds the shown report again with the parameters of its build and
    // the print settings as they are now; nothing happens before the first
    // build. False when cancelled or when there was nothing to rebuild.
    bool Rebuild();

    // Appends a page that is already built and shows it.
    void ShowPage(const QStringList& page);

    // The page shown (empty before the first build).
    QStringList CurrentPage() const;
    // The parameters of the shown page's build.
    const std::optional<TReportParams>& Params() const { return m_params; }
    // What a print-out of the shown report is called (a file's name): its
    // kind's print name.
    QString PrintName() const;

public slots:
    void BSchliessenClick();
    void BDruckenClick();
    void BAnsichtClick();
    void BEinstellungenClick();

private:
    std::optional<TReportParams> m_params;
    std::unique_ptr<Ui::FWndHtml> ui;
};

// The report of params in a new report window with owner, shown modally once
// it is built and freed after; false when the build was cancelled (nothing
// shown).
bool ShowReport(QWidget* owner, const TReportParams& params);
