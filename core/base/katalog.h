#pragma once
// The exercise catalogue: every exercise number the program knows with its
// German name and its cell in the pickers. Weightlifting exercises 1 to 29 in
// the complexes K1 to K7 plus the further strength exercises 30, 31 and 34 to
// 36; the general-strength (AMKT) exercises 32, 33 and 37 to 45. Pickers,
// reports and windows all read names from here, so a name is spelt once.

#include <QString>
#include <QVector>

enum class TKatalogArt {
    Ueb,   // weightlifting and further strength exercises (picker 7 x 8)
    AMKT   // general-strength exercises (picker 7 x 2)
};

struct TKatalogEintrag {
    int Nummer;
    const char* Name;  // UTF-8
    TKatalogArt Art;
    int Zeile;         // picker row, 0-based; rows 0..6 of Ueb are K1..K7
    int Spalte;        // picker column, 0-based
};

constexpr int KatalogSpalten = 7;

// All entries, in picker order (row by row).
const QVector<TKatalogEintrag>& Katalog();

// Rows of a picker: 8 for Ueb, 2 for AMKT.
int KatalogZeilen(TKatalogArt art);

// The entry of a picker cell, nullptr for an empty cell or one outside.
const TKatalogEintrag* KatalogZelle(TKatalogArt art, int zeile, int spalte);

// The entry of an exercise number, nullptr when the number is unknown.
const TKatalogEintrag* KatalogEintrag(int nummer);

// German name of an exercise number of either catalogue; empty when unknown.
QString UebName(int nummer);

// The complex 1..7 of a weightlifting exercise 1..29, otherwise 0.
int UebKomplex(int nummer);

bool IsAMKTUebung(int nummer);

// The number a picker puts into its edit for an empty cell.
int KatalogErsteNummer(TKatalogArt art);
