#include "datsynchron.h"

#include "formstate.h"
#include "message.h"
#include "mysqlobj.h"
#include "dates.h"
#include "files.h"
#include "inifile.h"
#include "synchron.h"
#include "ui_datsynchron.h"
#include "tedatefield.h"

#include <QDate>

namespace {
const QString kSection = QStringLiteral("FDatenSynchron");
}

TFDatSynchron::TFDatSynchron(QWidget* parent)
    : TExchangeDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TFDatSynchron)
{
    ui->setupUi(this);
    ui->EKorrvon->setText(QStringLiteral("23.03.2004"));
    bindMemo(ui->Memo);
    bindCancel(ui->BAbbrechen);
    FormCreate();
    connect(ui->BExport, &QPushButton::clicked, this, &TFDatSynchron::BExportClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFDatSynchron::BSchliessenClick);
}

TFDatSynchron::~TFDatSynchron()
{
    FormDestroy();
    delete ui;
}

void TFDatSynchron::FormCreate()
{
    RestoreFormState(this, kSection);
}

void TFDatSynchron::FormDestroy()
{
    ui->Memo->clear();
    SaveFormState(this, kSection);
}

void TFDatSynchron::BSchliessenClick()
{
    reject();
}

void TFDatSynchron::BExportClick()
{
    if (!AcceptDateFields(this))
        return;
    ui->BExport->setEnabled(false);
    ProgressMemo().Clear();
    // dialling in is the operating system's business on this platform; the
    // internet address is simply the other host
    const QString host = CentralServerHost(IniFile(), ui->ChInternet->isChecked());
    const QString since = ui->EKorrvon->text();
    const TExchangeCancel cancel = CancelCheck();
    TSyncResult result;
    const TLogin like = Mysql()->Login();
    runWorker([&] { result = Synchronise(like, host, WorkDir(), since, &ProgressMemo(), cancel); });
    if (!result.Message.isEmpty())
        ShowMsg(result.Message);
    // the next synchronisation starts two weeks before this one, but only
    // after one that went through: a failed one is taken up again whole
    if (result.Ok)
        ui->EKorrvon->setText(DateToStr(QDate::currentDate().addDays(-14)));
    ui->BExport->setEnabled(true);
}
