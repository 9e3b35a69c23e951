#include "datsynchron.h"

#include "formstate.h"
#include "message.h"
#include "mysqlobj.h"
#include "dates.h"
#include "files.h"
#include "ui_datsynchron.h"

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
    ui->BExport->setEnabled(false);
    ProgressMemo().Clear();
    // dialling in is the operating system's business on this platform; the
    // internet address is simply the other host
    const QString host = CentralServerHost(ui->ChInternet->isChecked());
    const QString since = ui->EKorrvon->text();
    const QString local = WorkDir() + QStringLiteral("local_");
    const QString central = WorkDir() + QStringLiteral("ip_");
    QStringList problems;
    runWorker([&] {
        TMysqlObj remote, here;
        remote.SetShowErrors(false);
        here.SetShowErrors(false);
        if (!remote.ConnectLike(*Mysql(), host, false) || !here.ConnectLike(*Mysql(), QStringLiteral("localhost"), false))
            return;
        // both files first: a failed export must not leave one side updated
        const TExchangeResult outHere = ExportTables(here, &ProgressMemo(), local, since, QString());
        const TExchangeResult outThere = ExportTables(remote, &ProgressMemo(), central, since, QString());
        for (const TExchangeResult* r : {&outHere, &outThere})
            if (!r->Summary().isEmpty())
                problems << r->Summary();
        if (!problems.isEmpty())
            return;
        for (const TExchangeResult& r : {ImportFile(here, &ProgressMemo(), outThere.FileName, false),
                                         ImportFile(remote, &ProgressMemo(), outHere.FileName, false)})
            if (!r.Summary().isEmpty())
                problems << r.Summary();
    });
    if (!problems.isEmpty())
        ShowMsg(problems.join(QLatin1Char('\r')));
    ui->EKorrvon->setText(DateToStr(QDate::currentDate().addDays(-14)));
    ui->BExport->setEnabled(true);
}
