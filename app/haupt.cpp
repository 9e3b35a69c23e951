#include "haupt.h"

#include "anaaktuell.h"
#include "datexport.h"
#include "datimport.h"
#include "datsynchron.h"
#include "dattransfer.h"
#include "edattransfer.h"
#include "einstellungen.h"
#include "emaz.h"
#include "ewettkampf.h"
#include "gruppenanalyse.h"
#include "htmlviewer.h"
#include "importlomvira.h"
#include "individualgrafik.h"
#include "individualanalyse.h"
#include "itp_laststufen.h"
#include "itp_planung.h"
#include "llaanalyse.h"
#include "info.h"
#include "forms.h"
#include "inifile.h"
#include "message.h"
#include "damage.h"
#include "mysqlobj.h"
#include "start.h"
#include "teunit.h"
#include "lists.h"
#include "files.h"
#include "sportler.h"
#include "trainingsdaten.h"
#include "wochenplan.h"
#include "ui_haupt.h"

#include <QAction>
#include <QScreen>
#include <QStyle>
#include <QToolButton>


namespace {

using TOpener = std::function<void(QWidget*)>;

// What each menu item opens. An item whose window is not part of the program
// yet has no opener and stays disabled; tool buttons open what their menu
// item opens.
struct TMenuBinding {
    const char* item;
    const char* button;  // tool button doing the same, or null
    QStyle::StandardPixmap icon;
};

const TMenuBinding kBindings[] = {
    {"MDatenimport", nullptr, QStyle::SP_CustomBase},
    {"MDatenexport", nullptr, QStyle::SP_CustomBase},
    {"MSynchronisieren", nullptr, QStyle::SP_CustomBase},
    {"MImportLomvira", nullptr, QStyle::SP_CustomBase},
    {"MVerwalten", nullptr, QStyle::SP_CustomBase},
    {"MBeenden", "BBeenden", QStyle::SP_DialogCloseButton},
    {"MSportler_Bearbeiten", "BSportler", QStyle::SP_FileDialogContentsView},
    {"MWettkampf", "BWettkaempfe", QStyle::SP_FileDialogDetailedView},
    {"METransfer", nullptr, QStyle::SP_CustomBase},
    {"MMAZ", "BMaz", QStyle::SP_FileDialogListView},
    {"MITP", "tefxSpeedButton2", QStyle::SP_FileDialogInfoView},
    {"MITP_Laststufen", nullptr, QStyle::SP_CustomBase},
    {"MWochenplan", "BWochenplan", QStyle::SP_FileIcon},
    {"MIndividualanalyse", "BSportlerAnalyse", QStyle::SP_ComputerIcon},
    {"MGruppenanalyse", "BGruppe", QStyle::SP_DirIcon},
    {"MLLA", nullptr, QStyle::SP_CustomBase},
    {"MTrainingsdaten", nullptr, QStyle::SP_CustomBase},
    {"BTrainingsstand", nullptr, QStyle::SP_CustomBase},
    {"MEinstellungen", nullptr, QStyle::SP_CustomBase},
    // tool buttons without a menu item
    {nullptr, "BSportlerGrafik", QStyle::SP_DesktopIcon},
    {nullptr, "BTransfer", QStyle::SP_DriveNetIcon},
};

// Creates the window with the main window as owner, shows it modally and
// frees it after it closed.
template <class TWindow>
void showModal(QWidget* owner)
{
    TWindow window(owner);
    window.exec();
}

}  // namespace

TFHaupt::TFHaupt(QWidget* parent) : QMainWindow(parent), ui(new Ui::TFHaupt)
{
    ui->setupUi(this);
    bindActions();
}

TFHaupt::~TFHaupt()
{
    FormDestroy();
    delete ui;
}

THtmlViewer* TFHaupt::VHtml() const
{
    return ui->VHtml;
}

QAction* TFHaupt::MenuItem(const QString& name) const
{
    return findChild<QAction*>(name);
}

QToolButton* TFHaupt::ToolButton(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void TFHaupt::openWindow(const std::function<void(QWidget*)>& opener)
{
    opener(this);
    // the activation run follows every closed window; called here rather than
    // on the window system's activation, which would run it a second time
    FormActivate();
}

void TFHaupt::bindActions()
{
    auto openerFor = [this](const QString& item) -> TOpener {
        if (item == QLatin1String("MBeenden"))
            return [this](QWidget*) { close(); };
        if (item == QLatin1String("MSportler_Bearbeiten"))
            return showModal<TFESportler>;
        if (item == QLatin1String("MWettkampf"))
            return showModal<TFEWettkampf>;
        if (item == QLatin1String("MEinstellungen"))
            return showModal<TFEinstellungen>;
        if (item == QLatin1String("MVerwalten"))
            return showModal<TFVerwalten>;
        if (item == QLatin1String("MIndividualanalyse"))
            return showModal<TFIndividualanalyse>;
        if (item == QLatin1String("MMAZ"))
            return showModal<TFEMaz>;
        if (item == QLatin1String("MWochenplan"))
            return showModal<TFWochenplan>;
        if (item == QLatin1String("MITP"))
            return OpenItpPlanung;
        if (item == QLatin1String("MLLA"))
            return showModal<TFLLAanalyse>;
        if (item == QLatin1String("MGruppenanalyse"))
            return showModal<TFGruppenanalyse>;
        if (item == QLatin1String("MTrainingsdaten"))
            return showModal<TFTrainingsdaten>;
        if (item == QLatin1String("BTrainingsstand"))
            return showModal<TFAnaAktuell>;
        if (item == QLatin1String("MImportLomvira"))
            return showModal<TFImportLomvira>;
        if (item == QLatin1String("MITP_Laststufen"))
            return OpenItpLaststufen;
        if (item == QLatin1String("BSportlerGrafik"))
            return showModal<TFIndividualgrafik>;
        if (item == QLatin1String("MDatenexport"))
            return showModal<TFDatExport>;
        if (item == QLatin1String("MDatenimport"))
            return showModal<TFDatImport>;
        if (item == QLatin1String("MSynchronisieren"))
            return showModal<TFDatSynchron>;
        if (item == QLatin1String("BTransfer"))
            return showModal<TFTransfer>;
        if (item == QLatin1String("METransfer"))
            return showModal<TFETransfer>;
        return {};
    };
    for (const TMenuBinding& b : kBindings) {
        const QString item = b.item ? QString::fromLatin1(b.item) : QString();
        const QString button = b.button ? QString::fromLatin1(b.button) : QString();
        const TOpener opener = openerFor(item.isEmpty() ? button : item);
        QAction* action = item.isEmpty() ? nullptr : MenuItem(item);
        QToolButton* tool = button.isEmpty() ? nullptr : ToolButton(button);
        if (tool && b.icon != QStyle::SP_CustomBase)
            tool->setIcon(style()->standardIcon(b.icon));
        const bool quit = item == QLatin1String("MBeenden");
        auto run = [this, opener, quit] {
            if (quit)
                opener(this);
            else
                openWindow(opener);
        };
        if (action) {
            action->setEnabled(bool(opener));
            if (opener)
                connect(action, &QAction::triggered, this, run);
        }
        if (tool) {
            tool->setEnabled(bool(opener));
            if (opener)
                connect(tool, &QToolButton::clicked, this, run);
        }
    }
    MenuItem(QStringLiteral("MSynchronisieren"))->setVisible(false);
    MenuItem(QStringLiteral("MLLA"))->setVisible(false);
}

void TFHaupt::ApplyRights()
{
    const QString user = Mysql() ? Mysql()->User() : QString();
    const bool a = InList(UserListA, user);
    const bool b = InList(UserListB, user);
    MenuItem(QStringLiteral("METransfer"))->setVisible(a);
    MenuItem(QStringLiteral("MGruppenanalyse"))->setVisible(b);
    ToolButton(QStringLiteral("BGruppe"))->setVisible(b);
    MenuItem(QStringLiteral("BTrainingsstand"))->setVisible(b);
}

bool TFHaupt::FormCreate()
{
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    move(0, 0);
    SetFXTime(150);
    ApplyFormFX(this);
    SetMainMessages(true);
    OpenIniFile(ConfigFileName());
    // the program's own folder, however it was started: the files it keeps
    // (the daily information's items, the pictures of its pages) are found
    // again after every start
    SetWorkDir(IniFile()->ReadString(QStringLiteral("Arbeitsverzeichnis"), QStringLiteral("Verz"), ProgramDir()));
    // the start may try the server in a child process first and ask before
    // it sets a damaged log aside, and a table found damaged in use is
    // repaired: the waiting window says what the program waits for
    const auto notice = [](const QString& line1, const QString& line2) {
        if (!FInfo())
            return;
        if (line1.isEmpty())
            FInfo()->HideInfo();
        else
            FInfo()->ShowInfo(line1, line2);
    };
    SetTableRepairNotice(notice);
    const bool started = StartServer(notice);
    if (!started)
        return false;
    m_created = true;
    if (!OpenSharedConnections(ReadLogin(IniFile()), true)) {
        ShowMsg(QStringLiteral("Überprüfen Sie die Zugangsdaten!\rProgramm wird beendet!"));
        return false;
    }
    // after a crash: tables left open are checked and repaired, the tables
    // of an older folder converted, then writes that were under way are
    // completed, before anything reads them
    PrepareTables(*Mysql2(), [](const QString& line, int percent) {
        if (!FInfo())
            return;
        if (line.isEmpty())
            FInfo()->HideInfo();
        else
            FInfo()->ShowProgress(QStringLiteral("Bitte Geduld!"), line, percent);
    });
    setWindowTitle(MainCaption());
    // rights tests and every later user stamp see this name
    if (Mysql()->User().isEmpty()) {
        Mysql()->SetUser(QStringLiteral("xxx"));
        Mysql2()->SetUser(QStringLiteral("xxx"));
    }
    ApplyRights();
    RestoreFormPos(this, true);
    m_ready = true;
    return true;
}

void TFHaupt::FormActivate()
{
    if (m_inActivation || !Mysql())
        return;
    m_inActivation = true;
    UpgradeIndex(*Mysql(), [](const QString& l1, const QString& l2, bool show) {
        if (!FInfo())
            return;
        if (show)
            FInfo()->ShowInfo(l1, l2);
        else
            FInfo()->HideInfo();
    });
    FillUserTags(*Mysql());
    ui->VHtml->LoadLines(StartPageLines(), WorkDir());
    m_inActivation = false;
}

void TFHaupt::FormDestroy()
{
    if (!m_created || m_destroyed)
        return;
    m_destroyed = true;
    // a start that failed never showed the window: keep the stored position
    if (m_ready)
        SaveFormPos(this, true);
    CloseSharedConnections();
    CloseIniFile();
    SetMainMessages(false);
}
