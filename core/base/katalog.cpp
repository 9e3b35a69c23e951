/*
 * Holds the exercise catalogue as one static table in picker order and answers every lookup by a
 * linear scan, by number or by picker cell. The table is built on the first call and lives until
 * the program ends, so the returned reference and entry pointers stay valid. Numbers do not follow
 * table order: 34 to 36 come after 31 in the further strength row, while 32 and 33 open the AMKT
 * rows.
 */
#include "katalog.h"

namespace {

const QVector<TKatalogEintrag>& table()
{
    using A = TKatalogArt;
    // Built once on first use, with initialisation the language makes thread-safe; each row and
    // column pair must be unique within a kind, because KatalogZelle returns the first match.
    static const QVector<TKatalogEintrag> t = {
        // K1
        {1, "Reißen WKÜ", A::Ueb, 0, 0},
        {2, "Reißen mit Bändern", A::Ueb, 0, 1},
        {3, "Stoßen WKÜ", A::Ueb, 0, 2},
        {4, "Umsetzen", A::Ueb, 0, 3},
        {5, "Ausstoßen", A::Ueb, 0, 4},
        // K2
        {6, "Reißen erhöhte Position", A::Ueb, 1, 0},
        {7, "Standreißen", A::Ueb, 1, 1},
        {8, "Umgruppieren breit", A::Ueb, 1, 2},
        {9, "Umsetzen erhöhte Position", A::Ueb, 1, 3},
        {10, "Standumsetzen", A::Ueb, 1, 4},
        {11, "Umgruppieren eng", A::Ueb, 1, 5},
        {12, "Standstoßen", A::Ueb, 1, 6},
        // K3
        {13, "Zug breit", A::Ueb, 2, 0},
        {14, "Zug eng", A::Ueb, 2, 1},
        // K4
        {15, "Lastheben breit", A::Ueb, 3, 0},
        {16, "Lastheben eng", A::Ueb, 3, 1},
        {17, "Anstoßkniebeuge", A::Ueb, 3, 2},
        // K5
        {18, "Reißkniebeuge", A::Ueb, 4, 0},
        {19, "Kniebeuge vorn", A::Ueb, 4, 1},
        {20, "Kniebeuge hinten", A::Ueb, 4, 2},
        {21, "Halbkniebeuge", A::Ueb, 4, 3},
        // K6
        {22, "Powerzug breit", A::Ueb, 5, 0},
        {23, "Kraftreißen", A::Ueb, 5, 1},
        {24, "Powerzug eng", A::Ueb, 5, 2},
        {25, "Kraftdrücken", A::Ueb, 5, 3},
        {26, "Schwungdrücken", A::Ueb, 5, 4},
        // K7
        {27, "Umsetzen + Kniebeuge vorn", A::Ueb, 6, 0},
        {28, "Standumsetzen/-stoßen", A::Ueb, 6, 1},
        {29, "Kniebeuge vorn + Ausstoßen", A::Ueb, 6, 2},
        // further strength exercises
        {30, "Nackendrücken", A::Ueb, 7, 0},
        {31, "Bankdrücken", A::Ueb, 7, 1},
        {34, "Beindrücken Herkules", A::Ueb, 7, 2},
        {35, "Beindrücken im Liegen", A::Ueb, 7, 3},
        {36, "Zug im Liegen", A::Ueb, 7, 4},
        // AMKT
        {32, "Beugestütze", A::AMKT, 0, 0},
        {33, "Klimmzüge", A::AMKT, 0, 1},
        {37, "Bauchmuskel", A::AMKT, 0, 2},
        {38, "Rückenmuskel", A::AMKT, 0, 3},
        {39, "Beinbeuger Maschine", A::AMKT, 1, 0},
        {40, "Gesäß Maschine", A::AMKT, 1, 1},
        {41, "Rücken Maschine", A::AMKT, 1, 2},
        {42, "Latissimus Maschine", A::AMKT, 1, 3},
        {43, "Delta Maschine", A::AMKT, 1, 4},
        {44, "Beinstrecker Maschine", A::AMKT, 1, 5},
        {45, "weitere AMKT-Übungen", A::AMKT, 1, 6},
    };
    return t;
}

} // namespace

const QVector<TKatalogEintrag>& Katalog()
{
    return table();
}

int KatalogZeilen(TKatalogArt art)
{
    // Rows 0 to 6 hold the complexes K1 to K7 and row 7 the further strength exercises; AMKT has
    // two rows.
    return art == TKatalogArt::Ueb ? 8 : 2;
}

const TKatalogEintrag* KatalogZelle(TKatalogArt art, int zeile, int spalte)
{
    for (const TKatalogEintrag& e : table())
        if (e.Art == art && e.Zeile == zeile && e.Spalte == spalte)
            return &e;
    return nullptr;
}

const TKatalogEintrag* KatalogEintrag(int nummer)
{
    for (const TKatalogEintrag& e : table())
        if (e.Nummer == nummer)
            return &e;
    return nullptr;
}

QString UebName(int nummer)
{
    const TKatalogEintrag* e = KatalogEintrag(nummer);
    // Names are stored as UTF-8 bytes and decoded here; an unknown number gives empty text.
    return e ? QString::fromUtf8(e->Name) : QString();
}

int UebKomplex(int nummer)
{
    const TKatalogEintrag* e = KatalogEintrag(nummer);
    // The check against 29 keeps 30, 31 and 34 to 36 at 0 although they are Ueb, since row 7 is no
    // complex; 19 sits in row 4 and gives complex 5.
    if (!e || e->Art != TKatalogArt::Ueb || nummer > 29)
        return 0;
    return e->Zeile + 1;
}

bool IsAMKTUebung(int nummer)
{
    const TKatalogEintrag* e = KatalogEintrag(nummer);
    return e && e->Art == TKatalogArt::AMKT;
}

int KatalogErsteNummer(TKatalogArt art)
{
    // The first number of each kind's block in the table.
    return art == TKatalogArt::Ueb ? 1 : 32;
}
