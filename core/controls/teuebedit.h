#pragma once
// Exercise number edits: the number comes from the catalogue picker behind
// the field's button or from the program; typing is refused (Backspace and
// Delete still work) and clicks into the field do nothing.

#include "testepedit.h"

class TFKatalogPopup;

class TTeUebEdit : public TTeStepEdit {
    Q_OBJECT
public:
    explicit TTeUebEdit(QWidget* parent = nullptr);
    bool AcceptChar(QChar) const override { return false; }
    TFKatalogPopup* OpenKatalog();

protected:
    void ButtonClick() override { OpenKatalog(); }
};

class TTeAMKTEdit : public TTeStepEdit {
    Q_OBJECT
public:
    explicit TTeAMKTEdit(QWidget* parent = nullptr);
    bool AcceptChar(QChar) const override { return false; }
    TFKatalogPopup* OpenKatalog();

protected:
    void ButtonClick() override { OpenKatalog(); }
};
