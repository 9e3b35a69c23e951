#pragma once
// Entry of one training unit of an athlete: day and unit of a week, as plan
// or as actual training. Exercise rows are written while they are typed;
// AMKT rows, text rows and the unit's times and remark when the window
// closes.

#include "laststufenzeile.h"
#include "terows.h"

#include <memory>

class QLineEdit;
class TTeClickEdit;
class TFETE;

namespace Ui {
class FETE;
}

class TTEEintragObj : public TLaststufenZeile {
    Q_OBJECT
public:
    // art: 0 exercise, 1 AMKT, 2 free text.
    TTEEintragObj(TFETE* owner, QWidget* container, int art);

    int Position() const { return Pos; }
    QLineEdit* UebEdit() const { return EUeb; }
    QLineEdit* TextEdit() const { return EText; }
    TTeClickEdit* WhEdit() const { return EWH; }

    // The entry text as the row would write it (AMKT: text ";" WH).
    QString EintragText() const;
    // Remembers what loading put into the edits.
    void GeladenMerken();
    // The AMKT or text row shows what was loaded.
    bool Unveraendert() const;

    void Sichern(bool schreiben = true) override;

private:
    friend class TFETE;
    int Art;
    int Pos = 0;                      // position in the unit
    QLineEdit* EUeb = nullptr;        // exercise or AMKT number
    QLineEdit* EText = nullptr;       // AMKT and text rows
    TTeClickEdit* EWH = nullptr;      // AMKT rows: total repetitions
    TFETE* m_ete;
    QString m_uebGeladen, m_textGeladen, m_whGeladen;
    bool m_geladen = false;
};

using TTEEintragList = QList<TTEEintragObj*>;

class TFETE : public TLaststufenFenster {
    Q_OBJECT
public:
    explicit TFETE(QWidget* owner);
    ~TFETE() override;

    // The unit to enter (set by the caller before the window is shown).
    void SetUnit(const TUnitKey& unit);
    // The rows, owned through the window.
    const TTEEintragList& Eintraege() const { return m_eintraege; }

    QList<TLaststufenZeile*> Zeilen() const override;
    TTEEintragObj* Zeile_Neu(int art);
    void Zeilen_Anordnen() override;
    int InfoUebung() const override;
    int InfoAufrufer() const override { return 1; }

    // The column of an entry text holds this many characters.
    static constexpr int MaxEintragText = 200;

    // The key condition of this unit in te and te_ueb.
    TUnitKey UnitKey() const;

public slots:
    void FormActivate() override;
    // Writes what closing writes; false (and a message) when a text is too
    // long for its column, and the window stays open.
    bool FormClose();
    void BCloseClick();
    void Bueb_neuClick();
    void Bamkt_neuClick();
    void Btext_neuClick();

protected:
    void done(int result) override;

private:
    void zeileAnhaengen(int art);
    void zeitWaehlen(const QString& key, const QString& stored, int te, bool von);
    void bemerkungBegrenzen();

    std::unique_ptr<Ui::FETE> ui;
    int tag = 1;  // 1 Monday .. 7 Sunday
    int te = 1;   // unit 1 .. 3
    TTEEintragList m_eintraege;
    int m_maxPos = 0;
    bool m_closed = false;
    QString m_bemGeladen;  // the remark as stored
    QString m_bemGezeigt;  // the remark as the memo gave it back after loading
    int m_bemLimit = 10000;
};
