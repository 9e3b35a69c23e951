#pragma once
// The shared vocabulary of the program: names and codes that tables store as
// small numbers. Every table is indexed from 0; the comment says which stored
// value gives the index. Use value() to read them: an index out of range
// (a damaged or unexpected column value) then gives the empty text.

#include <QStringList>

// Sex of an athlete, index the column `sex` (0 men, 1 women).
extern const QStringList SexNames;
// Weekdays, index weekday - 1 (Monday first).
extern const QStringList WeekdayAbbr;
extern const QStringList WeekdayNames;
// Week load of table `wo`, index `bel` + 1 (-1 none, 0 gesenkt, 1 mittel,
// 2 hoch, 3 ansteigend); entry 0 is empty.
extern const QStringList WeekLoadCodes;
extern const QStringList WeekLoadNames;
// Competition kind, index `wkart` + 1 (0 to 6); entry 0 is empty.
extern const QStringList CompetitionKinds;

// Fixed choices of the installation for the athletes' information records:
// the federal coaches (kind ABT) and the training bases (kind BSP, "ohne
// BSP" last), shared by the settings' squad filter and the record window.
extern const QStringList FederalCoaches;
extern const QStringList TrainingBases;
// The squads of an information record of kind Kad.
extern const QStringList SquadNames;
// The squad filter of the settings: "<text>;<code>" (an empty code: no filter).
QStringList SquadFilterEntries();
