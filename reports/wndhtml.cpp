#include "wndhtml.h"

#include "cancellablework.h"
#include "einstellungen_drucken.h"
#include "pageview.h"
#include "info.h"
#include "forms.h"
#include "html.h"
#include "mysqlobj.h"
#include "settings.h"
#include "printer.h"
#include "teunit.h"
#include "files.h"
#include "previewhtml.h"
#include "ui_wndhtml.h"

#include <QApplication>
#include <QLayout>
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
    VHtml->SetLook(QStringLiteral("Times New Roman"), QStringLiteral("pre { font-family: \"Courier New\"; }"));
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
}

QStringList TFWndHtml::CurrentPage() const
{
    if (Pages.empty())
        return {};
    return *Pages[PageIndex];
}

bool TFWndHtml::Build(const TReportParams& params)
{
    if (!Mysql())
        return false;
    // the build's connections log in like the shared one, which the worker never touches
    const TLogin like = Mysql()->Login();
    const TPageSettings settings = ReadPageSettings();
    // the page is laid out for the view as the window will show it
    if (layout())
        layout()->activate();
    const auto prepare = VHtml->Preparer(WorkDir());
    QStringList page;
    const bool built = RunCancellable([&] {
        {
            // the first database error ends the build: one message, not one per statement
            TMysqlErrorGate gate;
            TReportSession session(like);
            BuildReport(params, settings, session, page);
        }
        // Reading and laying out a long page takes longer than building it;
        // the window opens with its page when that is done as well.
        if (!TMysqlCancelScope::Cancelled())
            prepare(page, [] { return TMysqlCancelScope::Cancelled(); });
    });
    if (!built)
        return false;
    m_params = params;
    ReportType = ReportKind(params);
    ShowPage(page);
    return true;
}

void TFWndHtml::ShowPage(const QStringList& page)
{
    Pages.push_back(std::make_unique<QStringList>(page));
    PageIndex = int(Pages.size()) - 1;
    VHtml->verticalScrollBar()->setValue(0);
    VHtml->horizontalScrollBar()->setValue(0);
    VHtml->LoadLines(page, WorkDir());
}

bool TFWndHtml::Rebuild()
{
    if (!m_params)
        return false;
    // from a copy: a finished build replaces m_params
    const TReportParams params = *m_params;
    return Build(params);
}

void TFWndHtml::BSchliessenClick()
{
    reject();
}

void TFWndHtml::BDruckenClick()
{
    ApplyPrintSettings(Printer());
    PrintDocument(this, PrintPageOf(*VHtml), PrintName());
}

QString TFWndHtml::PrintName() const
{
    // a page shown without a build of the window's own has no kind
    return m_params ? ReportPrintName(*m_params) : QStringLiteral("Ausdruck");
}

void TFWndHtml::BAnsichtClick()
{
    TFPreviewHtml preview(this, VHtml);
    preview.exec();
}

void TFWndHtml::BEinstellungenClick()
{
    {
        TFEinstellungen_Drucken settings(this);
        settings.exec();
    }
    showWaiting(QStringLiteral("Einen Moment bitte!"));
    Rebuild();
    showWaiting(QString());
}

bool ShowReport(QWidget* owner, const TReportParams& params)
{
    TFWndHtml report(owner);
    if (!report.Build(params))
        return false;
    report.exec();
    return true;
}
