/*
 * Runs one transfer. The click checks the date fields and reads the server and dial-up settings,
 * then moves to a worker. The worker makes its own local connection with the shared login, insists
 * that it is this machine's embedded database, connects to the central server and runs
 * TTransferRun. The run's progress reaches the window through queued calls posted to the
 * application object, each guarded by a QPointer. The abort checkbox feeds the atomic m_abort,
 * which the run polls from its own thread. Afterwards exactly one of three messages is chosen: not
 * embedded, not connected, or the run's own message.
 */
#include "dattransfer.h"

#include "busybar.h"
#include "message.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "transfer.h"
#include "files.h"
#include "inifile.h"
#include "ui_dattransfer.h"
#include "tedatefield.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Shown when the central connection cannot be made.
const QString kNoConnection =
    QStringLiteral("Überprüfen sie das Vorhandensein einer Internetverbindung und den Zugangscode!");
}

TFTransfer::TFTransfer(QWidget* parent)
    : TExchangeDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TFTransfer)
{
    ui->setupUi(this);
    // Tab stops for the columns of the per-item lines that OnLine adds.
    ui->AWListe->SetTabStops(QStringLiteral("45;35;35"));
    ui->BarWait->hide();
    ApplyFormFX(this);
    // the run reads it between two items, on its own thread
    connect(ui->ChAbbruch, &QCheckBox::toggled, this, [this](bool on) { m_abort = on; });
    connect(ui->BTransfer, &QPushButton::clicked, this, &TFTransfer::BTransferClick);
    connect(ui->BClose, &QPushButton::clicked, this, &QDialog::accept);
}

TFTransfer::~TFTransfer()
{
    delete ui;
}

void TFTransfer::showEvent(QShowEvent* e)
{
    TExchangeDialog::showEvent(e);
    // Every showing clears the week field, so a forced week from an earlier showing does not carry
    // into the next run.
    FormActivate();
}

void TFTransfer::FormActivate()
{
    ui->EWoEdit->clear();
}

void TFTransfer::BTransferClick()
{
    if (!AcceptDateFields(this))
        return;
    ui->BTransfer->setEnabled(false);
    ui->BClose->setEnabled(false);
    ui->AWListe->clear();
    ui->BarWait->Start();
    const QString server = TransferServer(IniFile());
    const TDialUp dialUp = ReadDialUp(IniFile());
    ui->LAktuell->setText(QStringLiteral("Verbindung zu ") + server + QStringLiteral(" wird hergestellt!"));
    const QString week = ui->EWoEdit->text();
    // Only a full seven-character week gives a forced Monday; a shorter entry leaves ForcedMonday
    // empty.
    const QString forced = week.size() == 7 ? ui->EWoEdit->AsSqlDate() : QString();
    // Seeded from the box, because toggled fires only on a change and a box checked before the
    // click must still abort.
    m_abort = ui->ChAbbruch->isChecked();

    // If the first local connection fails, embedded stays true and connected false, so the window
    // reports the missing connection.
    bool embedded = true, connected = false;
    QString message;
    // Queued updates that arrive after the window is gone are dropped by the check below.
    QPointer<TFTransfer> self(this);
    // the worker's news reach the window queued, in the order they happened
    const auto post = [self](std::function<void(TFTransfer*)> f) {
        // qApp lives on the GUI thread, so each posted function runs there, in the order it was
        // posted.
        QMetaObject::invokeMethod(
            qApp, [self, f] {
                if (self)
                    f(self);
            },
            Qt::QueuedConnection);
    };
    // the worker logs in like the shared connection and never touches it
    const TLogin like = Mysql()->Login();
    // The three connections belong to the worker and end when the lambda returns.
    runWorker([&] {
        TMysqlObj local, list, central;
        if (!ConnectLike(local, like))
            return;
        // the run's local side must be this folder's own database: another
        // host may be the central server itself
        if (!(embedded = local.Embedded()))
            return;
        if (!(connected = ConnectCentral(list, central, server, like, dialUp)))
            return;
        TTransferRun run(local, list, central, WorkDir());
        run.ForcedMonday = forced;
        run.Abort = [this] { return m_abort.load(); };
        run.OnCurrent = [&](const QString& text) { post([text](TFTransfer* w) { w->ui->LAktuell->setText(text); }); };
        run.OnLine = [&](const QString& line) {
            post([line](TFTransfer* w) {
                w->ui->AWListe->addItem(line);
                // Selecting the newest row keeps the list scrolled to the latest line.
                w->ui->AWListe->setCurrentRow(w->ui->AWListe->count() - 1);
            });
        };
        run.Run();
        message = run.Message();
    });
    // the lines posted by the worker come before the summary
    QCoreApplication::processEvents();
    // Cleared after processEvents, so the last OnCurrent text applied there does not linger.
    ui->LAktuell->clear();
    ui->BarWait->Stop();
    if (!embedded)
        ShowMsg(QStringLiteral("Der Transfer arbeitet nur mit der lokalen Datenbank dieses Rechners!"));
    else if (!connected)
        ShowMsg(kNoConnection);
    else if (!message.isEmpty())
        ShowMsg(message);
    // Re-enabled on every path, including the failed connections.
    ui->BTransfer->setEnabled(true);
    ui->BClose->setEnabled(true);
}
