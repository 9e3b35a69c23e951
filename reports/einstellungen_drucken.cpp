/*
 * Loads the print settings from the controls' stored values when the dialog is shown, and writes
 * them all back on Schliessen. Each control in kControls is looked up by its object name and read
 * or written as a line edit text or a checked state. The TE colour is held in m_teColour, shown as
 * the colour field's background and stored as HTML text under Color_TE. Druckerauswahl edits the
 * program's printer and closes without storing.
 */
#include "einstellungen_drucken.h"

#include "html.h"
#include "inifile.h"
#include "printer.h"
#include "ui_einstellungen_drucken.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QShowEvent>
#include <QLineEdit>
#include <QPrintDialog>

namespace {

// The ini section holding every stored control and the colour.
const QString kSection = QStringLiteral("FEinstellungen_Drucken");

// The stored controls in window order; each is stored under its own name.
const char* const kControls[] = {"Font_klein", "Font_normal",     "Font_gross",      "ROben",     "RLinks",
                                 "RRechts",    "RUnten",          "Querformat",      "Trainer",   "Kennziffern",
                                 "Bemerkung",  "WoBem_zentriert", "TEBem_zentriert", "Variante1", "Variante2",
                                 "Leer_1",     "Leer_2",          "Leer_3",          "Logo"};

}  // namespace

TFEinstellungen_Drucken::TFEinstellungen_Drucken(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::FEinstellungen_Drucken)
{
    ui->setupUi(this);
    // White is shown until LoadSettings reads a stored colour, and it is also the colour kept when
    // none is stored.
    SetTEColour(QColor(255, 255, 255));
    // The colour field is clicked through the event filter, which turns its mouse release into
    // Color_TEClick.
    ui->Color_TE->installEventFilter(this);
    ui->Color_TE->setCursor(Qt::PointingHandCursor);

    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFEinstellungen_Drucken::BSchliessenClick);
    connect(ui->BDrucker, &QPushButton::clicked, this, &TFEinstellungen_Drucken::BDruckerClick);
    // The dialog keeps the size of its layout.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TFEinstellungen_Drucken::~TFEinstellungen_Drucken() = default;

void TFEinstellungen_Drucken::SetTEColour(const QColor& colour)
{
    m_teColour = colour;
    // The colour is shown through the field's Window palette role, its background.
    QPalette pal = ui->Color_TE->palette();
    pal.setColor(QPalette::Window, colour);
    ui->Color_TE->setPalette(pal);
}

void TFEinstellungen_Drucken::showEvent(QShowEvent* event)
{
    // Loaded once per opening: a dialog opened from here (colour, printer)
    // must not throw away what the user typed meanwhile.
    if (!event->spontaneous())
        LoadSettings();
    QDialog::showEvent(event);
}

bool TFEinstellungen_Drucken::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Color_TE && event->type() == QEvent::MouseButtonRelease) {
        Color_TEClick();
        // Returning true consumes the release, so the field handles it no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFEinstellungen_Drucken::LoadSettings()
{
    // A key that is not stored keeps the control's value from the layout,
    // which is the default its readers assume; an empty text or an unchecked
    // box would otherwise be stored on "Schliessen" and change every report.
    if (!IniFile())
        return;
    for (const char* name : kControls) {
        const QString key = QString::fromLatin1(name);
        if (!IniFile()->ValueExists(kSection, key))
            continue;
        // A name with no matching child, or a child that is neither a line edit nor a button, is
        // skipped.
        QObject* c = findChild<QObject*>(key);
        if (auto* edit = qobject_cast<QLineEdit*>(c))
            edit->setText(IniFile()->ReadString(kSection, key, QString()));
        else if (auto* button = qobject_cast<QAbstractButton*>(c))
            button->setChecked(IniFile()->ReadBool(kSection, key, false));
    }
    // Without a stored colour the default is white.
    SetTEColour(HtmlToColor(IniFile()->ReadString(kSection, QStringLiteral("Color_TE"), QStringLiteral("#FFFFFF"))));
}

void TFEinstellungen_Drucken::SaveSettings()
{
    if (!IniFile())
        return;
    // The section is erased first, so after saving it holds only the listed controls and Color_TE.
    IniFile()->EraseSection(kSection);
    for (const char* name : kControls) {
        const QString key = QString::fromLatin1(name);
        QObject* c = findChild<QObject*>(key);
        if (auto* edit = qobject_cast<QLineEdit*>(c))
            IniFile()->WriteString(kSection, key, edit->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(c))
            IniFile()->WriteBool(kSection, key, button->isChecked());
    }
    // The colour is stored as HTML text and read back through HtmlToColor.
    IniFile()->WriteString(kSection, QStringLiteral("Color_TE"), ColorToHtml(m_teColour));
}

void TFEinstellungen_Drucken::BSchliessenClick()
{
    SaveSettings();
    accept();
}

void TFEinstellungen_Drucken::BDruckerClick()
{
    // The printer dialog edits the program's printer directly.
    QPrintDialog dialog(Printer(), this);
    dialog.exec();
    // The dialog closes whatever the printer dialog returned, and without SaveSettings, so values
    // typed meanwhile are not stored.
    reject();
}

void TFEinstellungen_Drucken::Color_TEClick()
{
    const QColor chosen = QColorDialog::getColor(m_teColour, this);
    // The round trip through HTML text makes the shown colour exactly the one that is stored and
    // loaded again; a cancelled choice is invalid and changes nothing.
    if (chosen.isValid())
        SetTEColour(HtmlToColor(ColorToHtml(chosen)));
}
