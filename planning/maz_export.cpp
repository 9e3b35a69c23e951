/*
 * Edits the export of one macrocycle to a file: at first showing it restores the saved form state,
 * falls back to the home folder, and takes its title and default file name from the database. The
 * folder button picks a folder, and Export writes the file, reporting any failure. The form state
 * is saved when the dialog is destroyed.
 */
#include "maz_export.h"

#include "formstate.h"
#include "message.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "makrozyklus.h"
#include "ui_maz_export.h"
#include "filedialog.h"

#include <QDir>
#include <QPushButton>
#include <QToolButton>

namespace {
// Settings section under which the dialog's form state is loaded and saved.
const QString kSection = QStringLiteral("FMaz_Export");
}

TFMaz_Export::TFMaz_Export(const QString& mazid, QWidget* parent)
    : QDialog(parent), ui(new Ui::TFMaz_Export), m_mazid(mazid)
{
    ui->setupUi(this);
    connect(ui->ELWButton, &QToolButton::clicked, this, &TFMaz_Export::ELWButtonClick);
    connect(ui->BExport, &QPushButton::clicked, this, &TFMaz_Export::BExportClick);
    connect(ui->BClose, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormFX(this);
}

TFMaz_Export::~TFMaz_Export()
{
    SaveFormState(this, kSection);
    delete ui;
}

void TFMaz_Export::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormActivate runs only at the first showing, so later showings keep what was typed.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFMaz_Export::FormActivate()
{
    LoadFormState(this, kSection);
    // Runs after LoadFormState, so a stored folder wins; home only when none was stored.
    if (ui->ELW->text().isEmpty())
        ui->ELW->setText(QDir::homePath());
    setWindowTitle(MazExportTitel(*Mysql(), m_mazid));
    ui->EFilename->setText(MazExportName(*Mysql(), m_mazid));
}

void TFMaz_Export::ELWButtonClick()
{
    const QString start = ui->ELW->text().isEmpty() ? QDir::homePath() : ui->ELW->text();
    const QString dir = ChooseFolder(this, QString(), start);
    // An empty result leaves the folder as it was.
    if (!dir.isEmpty())
        ui->ELW->setText(QDir::toNativeSeparators(dir));
}

void TFMaz_Export::BExportClick()
{
    // Both buttons stay disabled while the file is written and are enabled again whatever the
    // outcome.
    ui->BExport->setEnabled(false);
    ui->BClose->setEnabled(false);
    const QString file = MazExportDatei(ui->ELW->text(), ui->EFilename->text());
    if (!MazExportSchreiben(*Mysql(), m_mazid, file))
        ShowMsg(file.isEmpty() ? QStringLiteral("Bitte Verzeichnis und Dateinamen angeben!")
                               : QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht geschrieben werden!"));
    ui->BExport->setEnabled(true);
    ui->BClose->setEnabled(true);
}
