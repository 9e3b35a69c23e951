/*
 * Defines the fixed name lists declared in konst.h and builds the settings' squad filter from the
 * coach and training base lists.
 */
#include "konst.h"

const QStringList SexNames = {QStringLiteral("Männer"), QStringLiteral("Frauen")};

const QStringList WeekdayAbbr = {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                                 QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa"),
                                 QStringLiteral("So")};

const QStringList WeekdayNames = {QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                  QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                  QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                  QStringLiteral("Sonntag")};

// Entry 0 is empty so that a stored bel of -1 (no load) gives empty text; bel 2 gives "h".
const QStringList WeekLoadCodes = {QString(), QStringLiteral("g"), QStringLiteral("m"), QStringLiteral("h"),
                                   QStringLiteral("a")};

const QStringList WeekLoadNames = {QString(), QStringLiteral("gesenkt"), QStringLiteral("mittel"),
                                   QStringLiteral("hoch"), QStringLiteral("ansteigend")};

// wkart 0 gives "NT" and 6 gives "OS".
const QStringList CompetitionKinds = {QString(),          QStringLiteral("NT"), QStringLiteral("DM"),
                                      QStringLiteral("IT"), QStringLiteral("BL"), QStringLiteral("EM"),
                                      QStringLiteral("WM"), QStringLiteral("OS")};

const QStringList FederalCoaches = {QStringLiteral("Becker"), QStringLiteral("Schmidt"), QStringLiteral("Wagner")};
// "ohne BSP" must stay last: the squad filter takes only the first five bases.
const QStringList TrainingBases = {QStringLiteral("Berlin"),     QStringLiteral("Chemnitz"),
                                   QStringLiteral("Frankfurt/O."), QStringLiteral("Leimen"),
                                   QStringLiteral("Schifferstadt"), QStringLiteral("ohne BSP")};
const QStringList SquadNames = {
    QStringLiteral("Männer"),   QStringLiteral("Männer U23"), QStringLiteral("Frauen"),  QStringLiteral("Junioren"),
    QStringLiteral("Jugend"),   QStringLiteral("Perspektivkader"), QStringLiteral("A-Kader"),
    QStringLiteral("B-Kader"),  QStringLiteral("C-Kader"),    QStringLiteral("D/C-Kader"), QStringLiteral("D-Kader"),
    QStringLiteral("Landeskader"), QStringLiteral("kein Kader")};

QStringList SquadFilterEntries()
{
    QStringList l;
    // The empty code after ';' means no filter.
    l << QStringLiteral("alle Sportler;");
    // These filter texts are the filter's own and partly differ from SquadNames.
    for (const char* s : {"Auswahl Senioren", "Auswahl Junioren", "Auswahl Jugend", "Perspektivkader", "A-Kader",
                          "B-Kader", "C-Kader", "D/C-Kader", "D-Kader"})
        l << QString::fromUtf8(s) + QStringLiteral(";Kad");
    for (const QString& c : FederalCoaches)
        l << c + QStringLiteral(";ABT");
    // Stopping at five leaves out "ohne BSP"; the list ends with 19 entries: 1 + 9 + 3 + 5 + 1.
    for (int i = 0; i < 5; ++i)
        l << TrainingBases[i] + QStringLiteral(";BSP");
    l << QStringLiteral("Bundeswehr;BW");
    return l;
}
