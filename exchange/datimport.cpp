/*
 * Lets the user pick a .bak or .maz file and replays it into the database on a worker thread,
 * through the base dialog's run. The worker uses a connection of its own, made with the shared
 * connection's login. The constructor binds the memo and cancel button, then FormCreate restores
 * the saved control values; the destructor clears the memo and saves them again. After a run the
 * wait bar stops before any message is shown, and both buttons are enabled again whatever the
 * outcome.
 */
#include "datimport.h"

#include "busybar.h"
#include "formstate.h"
#include "teunit.h"
#include "message.h"
#include "mysqlobj.h"
#include "ui_datimport.h"
#include "filedialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {
// The settings section under which this window's control values are restored and saved.
const QString kSection = QStringLiteral("FDatenImport");
}

TFDatImport::TFDatImport(QWidget* parent)
    : TExchangeDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TFDatImport)
{
    ui->setupUi(this);
    // The trailing slash makes ELWButtonClick's QFileInfo see a folder, so the first chooser opens
    // in the home folder.
    ui->ELW->setText(QDir::homePath() + QLatin1Char('/'));
    QAction* browse = ui->ELW->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("ELWButton"));
    browse->setToolTip(QStringLiteral("Datei wählen"));
    connect(browse, &QAction::triggered, this, &TFDatImport::ELWButtonClick);
    bindMemo(ui->Memo);
    bindCancel(ui->BAbbrechen);
    FormCreate();
    connect(ui->BImport, &QPushButton::clicked, this, &TFDatImport::BImportClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFDatImport::BSchliessenClick);
}

TFDatImport::~TFDatImport()
{
    FormDestroy();
    delete ui;
}

void TFDatImport::FormCreate()
{
    ApplyFormFX(this);
    RestoreFormState(this, kSection);
}

void TFDatImport::FormDestroy()
{
    ui->Memo->clear();
    SaveFormState(this, kSection);
}

void TFDatImport::ELWButtonClick()
{
    const QFileInfo current(ui->ELW->text());
    // A folder opens the chooser in itself, a file in its folder: "/home/u/a.bak" opens "/home/u".
    const QString start = current.isDir() ? current.filePath() : current.path();
    const QString file = ChooseFileToOpen(this, QStringLiteral("Datei"), start,
                                         QStringLiteral("Trainingsdaten/MAZ/RO (*.bak *.maz)"));
    // A cancelled chooser returns an empty name and leaves the field as it was.
    if (!file.isEmpty())
        ui->ELW->setText(file);
}

void TFDatImport::BSchliessenClick()
{
    reject();
}

void TFDatImport::BImportClick()
{
    ui->BarWait->Start();
    // Import and close stay disabled until the run is over, so no second run starts meanwhile.
    ui->BImport->setEnabled(false);
    ui->BSchliessen->setEnabled(false);
    ProgressMemo().Clear();
    const QString file = ui->ELW->text();
    // An empty or nonexistent path skips the run and only reports the name.
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        const bool force = ui->ChNoKorrektur->isChecked();
        TExchangeResult result;
        bool connected = true;
        // Taken on this thread; the worker calls it between statements, and it reads the atomic
        // flag set by the cancel button.
        const TExchangeCancel cancel = CancelCheck();
        // the worker logs in like the shared connection and never touches it
        const TLogin like = Mysql()->Login();
        runWorker([&] {
            TMysqlObj conn;
            // connected and result are written by the worker and read here only after runWorker
            // has returned.
            if (!(connected = ConnectLike(conn, like)))
                return;
            result = ImportFile(conn, &ProgressMemo(), file, force, cancel);
        });
        // NoteImport runs on the shared connection after every connected run, whatever the summary
        // says.
        if (connected)
            NoteImport(*Mysql());
        // the summary after the run: the bar stands still while it is read
        ui->BarWait->Stop();
        // A failed connection wins over the summary; a run with an empty summary shows no message.
        if (!connected)
            ShowMsg(QStringLiteral("Keine Verbindung zur eigenen Datenbank. Es wurde nichts eingespielt. Bitte starten "
                                   "Sie das Programm neu und importieren Sie dann noch einmal."));
        else if (!result.Summary().isEmpty())
            ShowMsg(result.Summary());
    } else {
        ui->BarWait->Stop();
        ShowMsg(QStringLiteral("Datei ") + file + QStringLiteral(" existiert nicht!"));
    }
    ui->BImport->setEnabled(true);
    ui->BSchliessen->setEnabled(true);
}
