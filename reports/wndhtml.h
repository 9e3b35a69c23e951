#pragma once
// The report window: every HTML report of the program is built into it and
// shown, printed and previewed from it. An opening window creates it, calls
// exactly one builder, shows it modally and frees it afterwards.
//
// Each build runs the same pipeline (see RunBuild): a new page is appended
// to Pages and shown, so a rebuild after a change of the print settings
// shows the new page while the earlier ones stay until the window is freed.
// The bodies of the six report kinds are registered by their builder units
// (report.h); a kind without a registered body yields an empty page.

#include "report.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class THtmlViewer;
class TMazObj;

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
    // Kind of the last build (TReportKind), 0 before the first; for kind 4
    // the variant tells which of its two builders built the shown page.
    quint8 ReportType = rkNone;
    int ReportVariant = rvDefault;
    // Engine of the current build; for kind 5 the caller's, never freed here.
    TMazObj* Maz = nullptr;
    // Arguments of the last weekly plan build.
    QString WeekSpid;
    QString WeekWodate;
    QString WeekSpi;

    THtmlViewer* VHtml;

    // The builders, one per report kind (kind 4 has two).
    void BuildWeeklyPlanReport(const QString& spid, const QString& wodate, const QString& spi);
    void BuildIndividualAnalysisReport();
    void BuildGroupAnalysisReport();
    void BuildTrainingDataReport();
    void BuildCompetitionsReport();
    void BuildItpReport(TMazObj* maz);
    void BuildCurrentStateReport();

    // Builds the shown report again with the arguments of its build; nothing
    // happens before the first build.
    void Rebuild();

    // The page shown (empty before the first build).
    QStringList CurrentPage() const;
    // What a print-out of the shown report is called (a file's name).
    QString PrintName() const;

public slots:
    void BSchliessenClick();
    void BDruckenClick();
    void BAnsichtClick();
    void BEinstellungenClick();
    // Closing is ignored while a rebuild runs: the build lets window events
    // run and must not lose its window underneath it.
    void done(int result) override;

private:
    bool m_rebuilding = false;
    void RunBuild(quint8 kind, int variant, TMazObj* callerMaz);

    std::unique_ptr<Ui::FWndHtml> ui;
};
