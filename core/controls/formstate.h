#pragma once
// A window's control values in the configuration file, so windows reopen as
// they were left. The section is the caller's; inside it the keys are built
// from the controls' objectNames: "<Name>" the value, "<Name><i>" item or
// memo line i, "<Name> ItemIndex" the selection of a single-selection list,
// "<Name> MultiSelect" the selected texts of a multi-selection list joined
// by ';'.
//
// Controls by kind, first match wins: id combo box (its id), combo box
// (index and items; a typed text missing from the items is added), list box
// (selection and items), check box, radio group (index), memo (lines),
// line edit of any kind, including the program's own edits (text), spin box
// (value), radio button outside a radio group (checked). Controls without a
// name and the inner parts of other controls are not kept.

#include <QString>

class QLineEdit;
class QWidget;

void SaveFormState(QWidget* form, const QString& section);
void LoadFormState(QWidget* form, const QString& section);

// An edit holding exactly one letter a..z gets it in upper case, the caret
// behind it (for name fields, called on every change).
void CapFirstChar(QLineEdit* edit);
