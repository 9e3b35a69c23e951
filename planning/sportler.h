#pragma once
// The athletes (table sp) and the dated information records of one kind of
// one athlete (table spinfo).

#include "masterform.h"
#include "sportlerdaten.h"

namespace Ui {
class TFESportler;
class TFESportlerInfo;
}
class QComboBox;


class TFESportler : public TMasterForm {
    Q_OBJECT
public:
    explicit TFESportler(QWidget* parent = nullptr);
    ~TFESportler() override;

    void FormActivate() override;
    void BAbbruchClick();
    void AWListeDblClick();
    void BSichernClick();
    void BLoeschenClick();
    void BSpInfoClick(const QString& kind);
    void gebChange();
    // The information kinds shown beside the athlete, in their order.
    static const QStringList Kinds;

private:
    // Renames (when the name changed) and saves the athlete; false when
    // nothing was saved.
    bool saveAthlete();
    void loadAthlete(const QString& id);
    void SpInfo_Laden();
    QComboBox* kindList(const QString& kind) const;

    Ui::TFESportler* ui;
    QString m_loadedName;  // "name, first name" of the athlete as loaded
};

class TFESportlerInfo : public TMasterForm {
    Q_OBJECT
public:
    // spid and art name the athlete and the kind ("Kad", "ABT", ...).
    TFESportlerInfo(const QString& spid, const QString& art, QWidget* parent = nullptr);
    ~TFESportlerInfo() override;

    void FormActivate() override;
    void BAbbruchClick();
    void AWListeDblClick();
    void BSichernClick();
    void BLoeschenClick();
    // The control that edits info_text for this kind.
    QWidget* ValueControl() const;

private:
    Ui::TFESportlerInfo* ui;
};
