/*
 * Defines the program's fixed text lists: the two sex names, the weekdays from Monday to Sunday as
 * abbreviations and full names, the week-load codes with their names, and the competition kinds.
 */
#include "kvr_konst.h"

const QStringList SexNames = {QStringLiteral("Männer"), QStringLiteral("Frauen")};

const QStringList WeekdayAbbr = {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                                 QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa"),
                                 QStringLiteral("So")};

const QStringList WeekdayNames = {QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                  QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                  QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                  QStringLiteral("Sonntag")};

// Index 0 is empty and stands for no value. WeekLoadNames lines up with WeekLoadCodes entry by
// entry. kvr_mazobj reads WeekLoadCodes at bel + 1, so bel 0 to 3 map to g, m, h and a.
const QStringList WeekLoadCodes = {QString(), QStringLiteral("g"), QStringLiteral("m"), QStringLiteral("h"),
                                   QStringLiteral("a")};

const QStringList WeekLoadNames = {QString(), QStringLiteral("gesenkt"), QStringLiteral("mittel"),
                                   QStringLiteral("hoch"), QStringLiteral("ansteigend")};

// Index 0 is again the empty kind, so the stored kinds start at index 1.
const QStringList CompetitionKinds = {QString(),          QStringLiteral("NT"), QStringLiteral("DM"),
                                      QStringLiteral("IT"), QStringLiteral("BL"), QStringLiteral("EM"),
                                      QStringLiteral("WM"), QStringLiteral("OS")};
