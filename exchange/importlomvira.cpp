/*
 * The Lomvira import window: it collects a folder, an athlete and a start day, runs ImportLomvira
 * on a worker thread with its own login, and reports the outcome in a label. The constructor sets
 * the start day two weeks back and then loads the saved state. Each showing centres the window on
 * its owner and refills the athlete list, keeping the chosen athlete. Users who are not privileged
 * have the start day hidden and fixed at kEverything. Closing resets the start day and the
 * checkbox before saving, so the next opening starts from two weeks back again.
 */
#include "importlomvira.h"

#include "exchange.h"
#include "formstate.h"
#include "mysqlobj.h"
#include "start.h"
#include "teunit.h"
#include "dates.h"
#include "lists.h"
#include "lomviraimport.h"
#include "sportlerdaten.h"
#include "tmythread.h"
#include "ui_importlomvira.h"
#include "tedatefield.h"
#include "filedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace {

const QString kSection = QStringLiteral("FImportLomvira");
// The start day for a complete import, used by the checkbox and for users who are not privileged.
const QString kEverything = QStringLiteral("01.01.1980");

QString twoWeeksAgo()
{
    return DateToStr(QDate::currentDate().addDays(-14));
}

}  // namespace

TFImportLomvira::TFImportLomvira(QWidget* owner)
    : TExchangeDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      ui(new Ui::FImportLomvira)
{
    ui->setupUi(this);
    // The window keeps the size of its design.
    setFixedSize(size());
    ApplyFormFX(this);
    // Set before LoadFormState, so a saved value replaces it.
    ui->von->setText(twoWeeksAgo());
    LoadFormState(this, kSection);
    connect(ui->Chkomplett, &QCheckBox::clicked, this, &TFImportLomvira::ChkomplettClick);
    connect(ui->Verz_LomviraButton, &QToolButton::clicked, this, &TFImportLomvira::Verz_LomviraButtonClick);
    connect(ui->BImport, &QPushButton::clicked, this, &TFImportLomvira::BImportClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TFImportLomvira::BCloseClick);
    // the running import ends after the table it works on
    bindCancel(ui->BAbbrechen);
}

TFImportLomvira::~TFImportLomvira() = default;

bool TFImportLomvira::Privileged()
{
    // False without a shared connection; otherwise true only for logins listed in UserListA.
    return Mysql() && InList(UserListA, Mysql()->User());
}

void TFImportLomvira::showEvent(QShowEvent* event)
{
    TExchangeDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    FormActivate();
}

void TFImportLomvira::FormActivate()
{
    // The chosen ID is kept across the refill and selected again afterwards.
    const QString chosen = ui->awspid->GetID();
    ui->awspid->ClearItems();
    // the empty first item takes every athlete
    ui->awspid->AddItem(QString(), QString());
    if (Mysql())
        for (const auto& athlete : LiveAthletes(*Mysql()))
            ui->awspid->AddItem(athlete.first, athlete.second);
    ui->awspid->SelectID(chosen);
    const bool privileged = Privileged();
    ui->LVon->setVisible(privileged);
    ui->von->setVisible(privileged);
    ui->Chkomplett->setVisible(privileged);
    // For these users every import starts from kEverything.
    if (!privileged)
        ui->von->setText(kEverything);
}

void TFImportLomvira::ChkomplettClick()
{
    ui->von->setText(ui->Chkomplett->isChecked() ? kEverything : twoWeeksAgo());
}

void TFImportLomvira::Verz_LomviraButtonClick()
{
    const QString start = ui->Verz_Lomvira->text().isEmpty() ? QDir::homePath() : ui->Verz_Lomvira->text();
    const QString folder = ChooseFolder(this, QStringLiteral("Verzeichnis Lomvira"), start);
    if (!folder.isEmpty())
        ui->Verz_Lomvira->setText(QDir::toNativeSeparators(folder));
}

void TFImportLomvira::BImportClick()
{
    if (!AcceptDateFields(this))
        return;
    // A second click during a run, or a missing shared connection, does nothing.
    if (Busy() || !Mysql())
        return;
    ui->BImport->setEnabled(false);
    ui->BClose->setEnabled(false);
    TLomviraImportJob job;
    job.Folder = ui->Verz_Lomvira->text().trimmed();
    job.Spid = ui->awspid->GetID();
    // a start day that is no date takes everything, as a first import would
    job.Von = ui->von->Date();
    TMyThread* ticker = nullptr;
    // QDir("") stands for the current folder, which exists, so the empty check keeps a blank field
    // from starting the ticker.
    if (QDir(job.Folder).exists() && !job.Folder.isEmpty())
        ticker = new TMyThread(5, ui->LZeit, ui->Bar);
    // the window shows the running athlete and the messages as they come
    QPointer<QLabel> label = ui->LSportler;
    TLomviraImportHooks hooks;
    hooks.Athlete = [label](const QString& athlete) {
        QMetaObject::invokeMethod(
            qApp, [label, athlete] {
                if (label)
                    label->setText(athlete);
            },
            Qt::QueuedConnection);
    };
    hooks.Message = [this](const QString& text) {
        // Blocking: the worker waits until the message box is closed. It is called only from the
        // worker, since a blocking call from the GUI thread would never return.
        QMetaObject::invokeMethod(this, [text] { ShowMsg(text); }, Qt::BlockingQueuedConnection);
    };
    hooks.Cancel = CancelCheck();
    // Starts as Unreadable, which the label shows as an aborted import unless the run returns
    // another result.
    TLomviraImportResult result = TLomviraImportResult::Unreadable;
    // the worker logs in like the shared connection and never touches it
    const TLogin like = Mysql()->Login();
    runWorker([&] { result = ImportLomvira(job, like, hooks); });
    // the athletes posted by the worker come before the closing text
    QCoreApplication::processEvents();
    if (ticker)
        ticker->Stop();
    // Unreadable and Cancelled share one text; any other result leaves the label as it is.
    if (result == TLomviraImportResult::Unreadable || result == TLomviraImportResult::Cancelled)
        ui->LSportler->setText(QStringLiteral("Import abgebrochen"));
    else if (result == TLomviraImportResult::Incomplete)
        ui->LSportler->setText(QStringLiteral("Import unvollständig"));
    else if (result == TLomviraImportResult::Done)
        ui->LSportler->setText(QStringLiteral("Import beendet"));
    ui->BImport->setEnabled(true);
    ui->BClose->setEnabled(true);
}

void TFImportLomvira::BCloseClick()
{
    // Closing is refused while a run works.
    if (Busy())
        return;
    // Reset before saving, so the saved state starts from two weeks back with the checkbox clear.
    ui->von->setText(twoWeeksAgo());
    ui->Chkomplett->setChecked(false);
    SaveFormState(this, kSection);
    accept();
}
