/*
 * Lets the user pick athletes from the database into a second list and writes the long-term
 * workbook for them. On showing, the dialog centres on its owner's window and fills AWSportler1
 * from the database. A double click copies an item into awsportler or deletes it from there.
 * BTabelleClick turns each chosen item into a caption and an id and hands them to
 * WriteLongTermWorkbook, whose callbacks update LInfo and the current row. m_writing blocks a
 * second run and any close while the write is in progress.
 */
#include "llaanalyse.h"

#include "formstate.h"
#include "llaworkbook.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "teidlistbox.h"
#include "ui_llaanalyse.h"

#include <QCoreApplication>

namespace {

const QString kSection = QStringLiteral("FLLAanalyse");

// The caption of an item: the text before its id.
QString caption(const QString& item)
{
    // When "#I" is missing, indexOf gives -1 and left(-1) keeps the whole text as the caption.
    return item.left(item.indexOf(QLatin1String("#I")));
}

}  // namespace

TFLLAanalyse::TFLLAanalyse(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::FLLAanalyse)
{
    ui->setupUi(this);
    ApplyFormFX(this);
    connect(ui->AWSportler1, &QListWidget::itemDoubleClicked, this, &TFLLAanalyse::AWSportler1DblClick);
    connect(ui->awsportler, &QListWidget::itemDoubleClicked, this, &TFLLAanalyse::awsportlerDblClick);
    connect(ui->BTabelle, &QPushButton::clicked, this, &TFLLAanalyse::BTabelleClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &QDialog::accept);
}

TFLLAanalyse::~TFLLAanalyse() = default;

void TFLLAanalyse::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    FormActivate();
}

void TFLLAanalyse::FormActivate()
{
    LoadFormState(this, kSection);
    ui->AWSportler1->clear();
    if (Mysql())
        ui->AWSportler1->addItems(LlaAthleteItems(*Mysql()));
}

void TFLLAanalyse::FormClose()
{
    // only the chosen list is kept; the full list is read anew
    ui->AWSportler1->clear();
    SaveFormState(this, kSection);
}

void TFLLAanalyse::done(int result)
{
    // processEvents in BTabelleClick's callbacks lets a close arrive mid-write. It is ignored so
    // that the ui the callbacks touch stays alive.
    if (m_writing)
        return;
    FormClose();
    QDialog::done(result);
}

void TFLLAanalyse::AWSportler1DblClick()
{
    if (QListWidgetItem* item = ui->AWSportler1->currentItem())
        ui->awsportler->addItem(item->text());
}

void TFLLAanalyse::awsportlerDblClick()
{
    // With no current row, takeItem(-1) returns null and deleting null does nothing.
    delete ui->awsportler->takeItem(ui->awsportler->currentRow());
}

void TFLLAanalyse::BTabelleClick()
{
    if (m_writing || !Mysql())
        return;
    // Set before the button is disabled, because the callbacks' processEvents could otherwise
    // deliver a second click.
    m_writing = true;
    ui->BTabelle->setEnabled(false);
    QList<TLlaAthlete> athletes;
    for (int i = 0; i < ui->awsportler->count(); ++i) {
        const QString item = ui->awsportler->item(i)->text();
        athletes.append({caption(item), TTeIDListBox::ItemID(item)});
    }
    WriteLongTermWorkbook(
        *Mysql(), athletes,
        [this](const QString& text) {
            ui->LInfo->setText(text);
            // Lets the label repaint while the write runs synchronously on this thread.
            QCoreApplication::processEvents();
        },
        [this](int i) {
            ui->awsportler->setCurrentRow(i);
            QCoreApplication::processEvents();
        });
    ui->BTabelle->setEnabled(true);
    m_writing = false;
}
