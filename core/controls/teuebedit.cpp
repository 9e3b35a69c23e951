/*
 * Sets up the two exercise-number edits and their catalogue pickers. Each constructor gives a
 * narrow field with a start number, turns off mouse, Esc and plus/minus stepping, and adds the
 * picker button. OpenKatalog shows a popup tied to this edit and returns it.
 */
#include "teuebedit.h"

#include "uebkatalog.h"

TTeUebEdit::TTeUebEdit(QWidget* parent) : TTeStepEdit(parent)
{
    resize(52, height());  // two bold digits beside the picker button
    setAutoSelectOnEntry(false);
    setMaxLength(2);
    setText(QStringLiteral("1"));
    setMouseMode(TMouseMode::Ignore);
    setEscEmpties(false);
    setPlusMinusSteps(false);
    addButton(KatalogIcon(), QStringLiteral("Übungskatalog"));
}

TFKatalogPopup* TTeUebEdit::OpenKatalog()
{
    auto* k = new TFUebKatalog(this);
    k->show();
    return k;
}

TTeAMKTEdit::TTeAMKTEdit(QWidget* parent) : TTeStepEdit(parent)
{
    resize(52, height());  // two bold digits beside the picker button
    setAutoSelectOnEntry(false);
    // Unlike the exercise edit, no length limit is set here.
    setText(QStringLiteral("32"));
    setMouseMode(TMouseMode::Ignore);
    setEscEmpties(false);
    setPlusMinusSteps(false);
    addButton(KatalogIcon(), QStringLiteral("AMKT-Katalog"));
}

TFKatalogPopup* TTeAMKTEdit::OpenKatalog()
{
    auto* k = new TFAMKTKatalog(this);
    k->show();
    return k;
}
