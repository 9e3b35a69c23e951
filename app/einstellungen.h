#pragma once
// The user settings: the squad filter of every athlete chooser and the
// weight step of the number edits (section FEinstellungen).

#include "settings.h"

#include <QDialog>

namespace Ui {
class TFEinstellungen;
}

class TFEinstellungen : public QDialog {
    Q_OBJECT
public:
    explicit TFEinstellungen(QWidget* parent = nullptr);
    ~TFEinstellungen() override;

    void FormActivate();
    void BSchliessenClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TFEinstellungen* ui;
    bool m_activated = false;
};

// The database maintenance window: one maintenance statement over every table.
namespace Ui {
class TFVerwalten;
}

class TFVerwalten : public QDialog {
    Q_OBJECT
public:
    explicit TFVerwalten(QWidget* parent = nullptr);
    ~TFVerwalten() override;

    void BAktionClick();

private:
    Ui::TFVerwalten* ui;
};
