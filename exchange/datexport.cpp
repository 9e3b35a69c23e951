/*
 * Dialog that exports database data into a chosen folder, in one of two modes picked by the
 * visible tab. The timestamp tab exports the tables, leaving out kNotExported, from a given date
 * and time or whole when the date is empty. The other tab exports one athlete's training weeks
 * between two week texts. The work runs through runWorker on a new connection opened with the
 * shared connection's login, while progress goes to the memo. Both buttons stay disabled until the
 * work is done. Form state is restored on creation and saved on destruction under FDatenExport.
 */
#include "datexport.h"

#include "busybar.h"
#include "fillathletes.h"
#include "formstate.h"
#include "teunit.h"
#include "message.h"
#include "mysqlobj.h"
#include "files.h"
#include "ui_datexport.h"
#include "tedatefield.h"
#include "filedialog.h"

#include <QAction>
#include <QDir>
#include <QStyle>

namespace {
const QString kSection = QStringLiteral("FDatenExport");
// the tables a backup leaves out: the catalogue ships with the program, the
// transfer plan and the logins belong to this installation (the export
// leaves the installation's own tables out in any case)
const QString kNotExported = QStringLiteral("katalog;transfer;user_login");
const QString kNoDatabase = QStringLiteral("Keine Verbindung zur eigenen Datenbank. Es wurde nichts exportiert. "
                                           "Bitte starten Sie das Programm neu und exportieren Sie dann noch einmal.");
}  // namespace

TFDatExport::TFDatExport(QWidget* parent)
    : TExchangeDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TFDatExport)
{
    ui->setupUi(this);
    // These presets come first; RestoreFormState in FormCreate runs later and may replace them
    // with saved values.
    ui->EKorrvon->setText(QStringLiteral("05.07.2005"));
    ui->EKorrZeitvon->setText(QStringLiteral("00:00:00"));
    ui->wovon->setText(QStringLiteral("27/2005"));
    ui->wobis->setText(QStringLiteral("27/2005"));
    ui->PageControl->setCurrentWidget(ui->TabTrainingswochen);
    // A folder button inside the path field opens the folder chooser.
    QAction* browse = ui->ELW->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("ELWButton"));
    browse->setToolTip(QStringLiteral("Verzeichnis wählen"));
    connect(browse, &QAction::triggered, this, &TFDatExport::ELWButtonClick);
    bindMemo(ui->Memo);
    bindCancel(ui->BAbbrechen);
    FormCreate();
    // Connected only after FormCreate, so restoring a saved date does not reset the saved time to
    // midnight.
    connect(ui->EKorrvon, &QLineEdit::textChanged, this, &TFDatExport::EKorrvonChange);
    connect(ui->Chkomplett, &QCheckBox::clicked, this, &TFDatExport::ChkomplettClick);
    connect(ui->BExport, &QPushButton::clicked, this, &TFDatExport::BExportClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFDatExport::BSchliessenClick);
}

TFDatExport::~TFDatExport()
{
    FormDestroy();
    delete ui;
}

void TFDatExport::FormCreate()
{
    ApplyFormFX(this);
    if (Mysql())
        FillAthletes(ui->awspid, *Mysql());
    // The athlete list is left unselected before the saved state is restored.
    ui->awspid->setCurrentIndex(-1);
    RestoreFormState(this, kSection);
}

void TFDatExport::FormDestroy()
{
    ui->Memo->clear();
    SaveFormState(this, kSection);
}

void TFDatExport::EKorrvonChange()
{
    // Any edit of the start date resets the start time to midnight.
    ui->EKorrZeitvon->setText(QStringLiteral("00:00:00"));
}

void TFDatExport::ChkomplettClick()
{
    // Checking this box empties the date and time, which BExportClick turns into an empty since,
    // i.e. the whole-table export. Unchecking it restores nothing.
    if (ui->Chkomplett->isChecked()) {
        ui->EKorrvon->clear();
        ui->EKorrZeitvon->clear();
    }
}

void TFDatExport::ELWButtonClick()
{
    // The chooser starts at the current path if it exists, else at the home folder. Cancelling
    // leaves the field unchanged.
    const QString start = DirExists(ui->ELW->text()) ? ui->ELW->text() : QDir::homePath();
    const QString dir = ChooseFolder(this, QStringLiteral("Verzeichnis"), start);
    if (!dir.isEmpty())
        ui->ELW->setText(dir);
}

void TFDatExport::BSchliessenClick()
{
    reject();
}

void TFDatExport::BExportClick()
{
    // Invalid date fields stop the click before any button is disabled.
    if (!AcceptDateFields(this))
        return;
    ui->BExport->setEnabled(false);
    ui->BSchliessen->setEnabled(false);
    ProgressMemo().Clear();
    // The normalised path is written back, so the field shows the folder that was actually used.
    const QString folder = WithSeparator(QDir::fromNativeSeparators(ui->ELW->text()));
    ui->ELW->setText(folder);
    if (folder.isEmpty() || !DirExists(folder)) {
        ShowMsg(QStringLiteral("Laufwerk bzw. Verzeichnis \"") + folder + QStringLiteral("\" existiert nicht!"));
    } else {
        ui->BarWait->Start();
        TExchangeResult result;
        bool connected = true;
        // the worker logs in like the shared connection and never touches it
        const TLogin like = Mysql()->Login();
        if (ui->PageControl->currentWidget() == ui->TabZeitstempel) {
            ui->FName->setText(ExchangeFileName(folder, Mysql()->Database()));
            NoteExport(*Mysql());
            // An empty date gives an empty since. Otherwise date and time are joined with a space,
            // e.g. "05.07.2005 00:00:00".
            const QString since = ui->EKorrvon->text().isEmpty()
                ? QString()
                : ui->EKorrvon->text() + QLatin1Char(' ') + ui->EKorrZeitvon->text();
            // The cancel check is obtained on this thread before the worker starts.
            const TExchangeCancel cancel = CancelCheck();
            // connected and result are set inside the lambda by reference and read after runWorker
            // returns.
            runWorker([&] {
                TMysqlObj conn;
                // A failed connection clears connected, so the no-database message is shown
                // instead of a summary.
                if (!(connected = ConnectLike(conn, like)))
                    return;
                result = ExportTables(conn, &ProgressMemo(), folder, since, kNotExported, cancel);
            });
        } else {
            const QString spid = ui->awspid->GetID();
            const QString from = ui->wovon->text(), to = ui->wobis->text();
            // Without an athlete or either week text, nothing is exported and no file name is set.
            // connected stays true, so only the default result's summary can follow.
            if (!spid.isEmpty() && !from.isEmpty() && !to.isEmpty()) {
                ui->FName->setText(AthleteWeeksFileName(folder, spid, from, to));
                runWorker([&] {
                    TMysqlObj conn;
                    if (!(connected = ConnectLike(conn, like)))
                        return;
                    result = ExportAthleteWeeks(conn, &ProgressMemo(), folder, spid, from, to);
                });
            }
        }
        // The bar stops even when the worker could not connect.
        ui->BarWait->Stop();
        if (!connected)
            ShowMsg(kNoDatabase);
        else if (!result.Summary().isEmpty())
            ShowMsg(result.Summary());
    }
    // The buttons come back on every path, including after the missing-folder message.
    ui->BExport->setEnabled(true);
    ui->BSchliessen->setEnabled(true);
}
