#pragma once
// Entry of one exercise across the training units of a week: every
// occurrence is a row with its own day, unit and load steps. Every change is
// written at once; a row moved to another day or unit leaves its old key
// deleted. A box compares the week's figures of the exercise with the ITP
// targets, and a strip lists the week's ITP load levels.

#include "laststufenzeile.h"
#include "terows.h"

#include <memory>

class TTeIDComboBox;
class TFEUeb;

namespace Ui {
class FEUeb;
}

class TUebEintragObj : public TLaststufenZeile {
    Q_OBJECT
public:
    TUebEintragObj(TFEUeb* owner, QWidget* container);

    TTeIDComboBox* TagBox() const { return ETag; }  // day, ids 1..7
    TTeIDComboBox* TeBox() const { return ETE; }    // unit, ids 1..3

    void Sichern(bool schreiben = true) override;

private:
    friend class TFEUeb;
    TTeIDComboBox* ETag = nullptr;
    TTeIDComboBox* ETE = nullptr;
    // The key the row was last stored under (0: none) and its stored text.
    int STag = 0;
    int STe = 0;
    int SPos = 0;
    QString SText;
    TFEUeb* m_ueb;
};

using TUebEintragList = QList<TUebEintragObj*>;

class TFEUeb : public TLaststufenFenster {
    Q_OBJECT
public:
    explicit TFEUeb(QWidget* owner);
    ~TFEUeb() override;

    // The week and the exercise to enter (set by the caller before the
    // window is shown).
    void SetExercise(const TWeekKey& week, int ueb);
    const TUebEintragList& Eintraege() const { return m_eintraege; }
    // The week's ITP load levels, one step each.
    const QVector<TLoadStep>& ItpStufen() const { return ITPStufen; }

    QList<TLaststufenZeile*> Zeilen() const override;
    TUebEintragObj* Zeile_Neu();
    void Zeilen_Anordnen() override;
    int InfoUebung() const override { return ueb; }
    int InfoAufrufer() const override { return 0; }
    void Laststufen_ITP_Zeigen();
    // The week's figures against the ITP's, after a row was saved.
    void Wochenwerte_Zeigen();
    // Where a row moved or new in a unit goes: 99, the end of the unit, or
    // behind every entry another row of this window or the unit holds there.
    int FreiePosition(int tag, int te, const TUebEintragObj* row) const;
    TUnitKey UnitKey(int tag, int te) const { return {spid, wodate, spi, tag, te}; }

public slots:
    void FormActivate() override;
    void BCloseClick();
    void Bueb_neuClick();
    void BKopierenClick();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::FEUeb> ui;
    int ueb = 1;  // the exercise number
    TUebEintragList m_eintraege;
    QVector<TLoadStep> ITPStufen;
};
