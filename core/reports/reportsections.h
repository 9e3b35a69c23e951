#pragma once
// The parameter sections of the configuration file in which the report
// windows keep the parameters of their last report for the next opening
// ("individualanalyse", "gruppenanalyse", "trainingsdaten",
// "trainingsstand", "itp"): each read and written whole as its kind's
// parameter struct. A build never reads them; a window reads what it
// offers again and writes what it runs.
//
// A missing key reads as false or the empty text. A text left empty is not
// written where the window has no value for it (the comparison kind, the
// group's reference and kind), so the value written before stays.

#include "report.h"

TIndividualParams ReadIndividualParams();
// In the order of the window: spid, mazid, vergleich_mazid, wovon, wobis,
// wkwo, laststufen, ueb_laststufen, intvers, spi, bezug, zusammenfassung,
// alle_maz, maz_komplexe, zusammenfassung_alle_maz, uebung, vergleich_spi.
void WriteIndividualParams(const TIndividualParams& params);

// mazid, wkwo, uebung, komplex, bezug, itp, art.
TGroupParams ReadGroupParams();
void WriteGroupParams(const TGroupParams& params);

// "kader" holds label and code as "<label>;<code>"; then sex, wovon, wobis.
// Which of the two reports ran is not kept.
TSquadParams ReadSquadParams();
void WriteSquadParams(const TSquadParams& params);

// spid, mazid, wovon, wobis.
TCurrentStateParams ReadCurrentStateParams();
void WriteCurrentStateParams(const TCurrentStateParams& params);

// The ITP report's columns, key "awuebung" of section "itp" ("1" when
// missing or empty).
QString ReadItpColumns();
void WriteItpColumns(const QString& columns);
