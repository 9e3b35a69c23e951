#include "wndhtml.h"

#include "einstellungen_drucken.h"
#include "htmlviewer.h"
#include "info.h"
#include "forms.h"
#include "html.h"
#include "mysqlobj.h"
#include "printer.h"
#include "teunit.h"
#include "files.h"
#include "previewhtml.h"
#include "ui_wndhtml.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>


namespace {

// The main window's waiting window around a rebuild: LInfo1 holds the text;
// an empty text hides the window again.
void showWaiting(const QString& text)
{
    if (!FInfo())
        return;
    if (text.isEmpty())
        FInfo()->HideInfo();
    else
        FInfo()->ShowInfo(text, QString());
}

}  // namespace

TFWndHtml::TFWndHtml(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::FWndHtml)
{
    ui->setupUi(this);
    VHtml = ui->VHtml;

    QPalette pal = VHtml->palette();
    pal.setColor(QPalette::Base, Qt::white);
    VHtml->setPalette(pal);
    VHtml->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    VHtml->document()->setDefaultStyleSheet(VHtml->document()->defaultStyleSheet()
                                            + QStringLiteral(" pre { font-family: \"Courier New\"; }"));
    VHtml->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Reports are long pages: a scroll bar that appears after the first
    // layout narrows the page and makes the viewer lay it out once more,
    // which for a large report costs a third of a second.
    VHtml->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFWndHtml::BSchliessenClick);
    connect(ui->BAnsicht, &QPushButton::clicked, this, &TFWndHtml::BAnsichtClick);
    connect(ui->BDrucken, &QPushButton::clicked, this, &TFWndHtml::BDruckenClick);
    connect(ui->BEinstellungen, &QPushButton::clicked, this, &TFWndHtml::BEinstellungenClick);

    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect work = screen->availableGeometry();
        move(work.topLeft());
        resize(work.size());
    }
    ApplyFormFX(this);
    RestoreFormPos(this, true);
}

TFWndHtml::~TFWndHtml()
{
    SaveFormPos(this, true);
    // Nothing may write into a page of this window once it is gone.
    for (const auto& page : Pages)
        if (HtmlPage == page.get())
            HtmlPage = nullptr;
}

QStringList TFWndHtml::CurrentPage() const
{
    if (Pages.empty())
        return {};
    return *Pages[PageIndex];
}

void TFWndHtml::RunBuild(quint8 kind, int variant, TMazObj* callerMaz)
{
    ReportType = kind;
    ReportVariant = variant;
    Pages.push_back(std::make_unique<QStringList>());
    PageIndex = int(Pages.size()) - 1;
    QStringList* page = Pages[PageIndex].get();
    HtmlPage = page;

    const TReportEngine& engine = ReportEngine();
    const bool ownEngine = kind != rkItp;
    if (ownEngine) {
        Maz = engine.Create ? engine.Create() : nullptr;
    } else {
        Maz = callerMaz;
        if (Maz && engine.Reopen)
            engine.Reopen(Maz);
    }

    // the first database error ends the build: one message, not one per statement
    TMysqlErrorGate gate;
    HtmlHead();
    TReportContext context;
    context.Kind = kind;
    context.Variant = variant;
    context.Maz = Maz;
    context.WeekSpid = WeekSpid;
    context.WeekWodate = WeekWodate;
    context.WeekSpi = WeekSpi;
    if (const TReportBody body = ReportBody(kind, variant))
        body(context);
    HtmlPage = page;
    HtmlFoot();

    VHtml->LoadLines(*page, WorkDir());
    VHtml->verticalScrollBar()->setValue(0);

    if (ownEngine) {
        if (Maz && engine.Free)
            engine.Free(Maz);
        Maz = nullptr;
    }
}

void TFWndHtml::BuildWeeklyPlanReport(const QString& spid, const QString& wodate, const QString& spi)
{
    WeekSpid = spid;
    WeekWodate = wodate;
    WeekSpi = spi;
    RunBuild(rkWeeklyPlan, rvDefault, nullptr);
}

void TFWndHtml::BuildIndividualAnalysisReport()
{
    RunBuild(rkIndividualAnalysis, rvDefault, nullptr);
}

void TFWndHtml::BuildGroupAnalysisReport()
{
    RunBuild(rkGroupAnalysis, rvDefault, nullptr);
}

void TFWndHtml::BuildTrainingDataReport()
{
    RunBuild(rkSquad, rvTrainingData, nullptr);
}

void TFWndHtml::BuildCompetitionsReport()
{
    RunBuild(rkSquad, rvCompetitions, nullptr);
}

void TFWndHtml::BuildItpReport(TMazObj* maz)
{
    RunBuild(rkItp, rvDefault, maz);
}

void TFWndHtml::BuildCurrentStateReport()
{
    RunBuild(rkCurrentState, rvDefault, nullptr);
}

void TFWndHtml::Rebuild()
{
    switch (ReportType) {
    case rkWeeklyPlan:
        BuildWeeklyPlanReport(WeekSpid, WeekWodate, WeekSpi);
        break;
    case rkIndividualAnalysis:
        BuildIndividualAnalysisReport();
        break;
    case rkGroupAnalysis:
        BuildGroupAnalysisReport();
        break;
    case rkSquad:
        if (ReportVariant == rvCompetitions)
            BuildCompetitionsReport();
        else
            BuildTrainingDataReport();
        break;
    case rkItp:
        BuildItpReport(Maz);
        break;
    case rkCurrentState:
        BuildCurrentStateReport();
        break;
    default:
        break;
    }
}

void TFWndHtml::BSchliessenClick()
{
    reject();
}

void TFWndHtml::done(int result)
{
    if (!m_rebuilding)
        QDialog::done(result);
}

void TFWndHtml::BDruckenClick()
{
    if (m_rebuilding)
        return;
    ApplyPrintSettings(Printer());
    PrintDocument(this, VHtml->document(), PrintName());
}

QString TFWndHtml::PrintName() const
{
    switch (ReportType) {
    case rkWeeklyPlan:
        return QStringLiteral("Wochenplan");
    case rkIndividualAnalysis:
        return QStringLiteral("Individualanalyse");
    case rkGroupAnalysis:
        return QStringLiteral("Gruppenanalyse");
    case rkSquad:
        return ReportVariant == rvCompetitions ? QStringLiteral("Wettkämpfe") : QStringLiteral("Trainingsdaten");
    case rkItp:
        return QStringLiteral("ITP");
    case rkCurrentState:
        return QStringLiteral("Trainingsstand");
    default:
        return QStringLiteral("Ausdruck");
    }
}

void TFWndHtml::BAnsichtClick()
{
    if (m_rebuilding)
        return;
    TFPreviewHtml preview(this, VHtml);
    preview.exec();
}

void TFWndHtml::BEinstellungenClick()
{
    if (m_rebuilding)
        return;
    {
        TFEinstellungen_Drucken settings(this);
        settings.exec();
    }
    showWaiting(QStringLiteral("Einen Moment bitte!"));
    m_rebuilding = true;
    Rebuild();
    m_rebuilding = false;
    showWaiting(QString());
}
