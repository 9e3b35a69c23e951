/*
 * Holds the program's question texts, each with a consequence that decides which button Enter
 * answers, and fills a text's %-markers from arguments. QuestionEntry looks a row up by the
 * enumerator's value used as an index, so the table must keep the enumerators' order; the Q_ASSERT
 * checks this only in debug builds. QuestionText decodes the row's text as UTF-8 and copies it
 * character by character, putting arguments in place of markers.
 */
#include "questions.h"

namespace {

using C = TConsequence;
using Q = TQuestion;

// Adding or moving a row needs the same change among the TQuestion enumerators, or QuestionEntry
// returns another question's row.
const QList<TQuestionEntry> kTable = {
    {Q::SaveChanges, "Sollen die Änderungen gespeichert werden?", C::NoDiscards},
    {Q::SaveData, "Sollen die Daten gesichert werden?", C::NoDiscards},
    {Q::ApplyChartChanges, "Sollen alle Änderungen übernommen werden?", C::NoDiscards},
    {Q::OverwriteFramework, "Soll wirklich die Rahmenorientierung für diesen MAZ überschrieben werden???", C::YesRemoves},
    {Q::UndoAllChanges, "Sollen alle Änderungen rückgängig gemacht werden?", C::YesRemoves},
    {Q::ReloadData, "Daten neu laden?", C::YesRemoves},
    {Q::DeleteLoadLevels, "Laststufen löschen?", C::YesRemoves},
    {Q::DeleteWeekLoads, "a/g/m/h und WK/LG löschen?", C::YesRemoves},
    {Q::DeleteComplexTargets, "WH für K 1-5 und K 1-7 löschen?", C::YesRemoves},
    {Q::DeleteExerciseTargets, "WH/MHG/BW für alle TÜ löschen?", C::YesRemoves},
    {Q::SwapWeeks, "Woche %1 mit Woche %2 austauschen?\rEs werden alle Daten im ITP überschrieben!!!", C::YesRemoves},
    // the loads move with their weeks: nothing is lost either way
    {Q::SwapWeekRecords, "Bel. WK/LG austauschen?", C::Choice},
    {Q::TakeWeekLoads, "a/g/m/h und WK/LG übernehmen?", C::YesRemoves},
    {Q::TakeComplexTargets, "WH für K 1-5 und K 1-7 übernehmen?", C::YesRemoves},
    {Q::TakeExerciseTargets, "WH/MHG/BW für TÜ %1 übernehmen?", C::YesRemoves},
    {Q::OverwritePlan, "Vorhandene Daten werden überschrieben!!!", C::YesRemoves},
    {Q::DeleteActualWeek, "Vorhandene Wochendaten (Ist) löschen?", C::YesRemoves},
    {Q::RemoveWeek, "Daten werden komplett entfernt!!!", C::YesRemoves},
    {Q::DeleteUnit, "TE löschen?", C::YesRemoves},
    {Q::DeleteExercise, "TÜ löschen?", C::YesRemoves},
    {Q::ChangeUnitTimes, "Alle Trainingszeiten in der aktuellen Woche entsprechend ändern?", C::YesRemoves},
    {Q::DeleteRecord, "Sie wollen wirklich einen Datensatz löschen?", C::YesRemoves},
    {Q::DeleteAthlete, "Sie wollen wirklich einen Sportler mit allen dazugehörigen Daten löschen?", C::YesRemoves},
    {Q::DeleteGroup, "Sie wollen wirklich die Gruppe %1 löschen?", C::YesRemoves},
    // every stored row of the athlete moves to the new name
    {Q::RenameAthlete,
     "Der Sportler „%1“ heißt künftig „%2“.\rAlle seine Daten (Trainingsdaten, Pläne, Ziele, Wettkämpfe und "
     "Informationen) werden auf den neuen Namen umgeschrieben.\r\rSoll der Sportler umbenannt werden?",
     C::YesRemoves},
    {Q::OpenLoadLevels, "Laststufenplanung aufrufen?", C::Choice},
    {Q::LongPeriod,
     "Der Zeitraum von %1 bis %2 umfasst %3 Wochen, mehr als %4 Jahre.\rPläne und Auswertungen über einen so langen "
     "Zeitraum können sehr lange dauern.\r\rSoll der Zeitraum trotzdem verwendet werden?",
     C::YesCostly},
    // the changes that only the log holds are given up
    {Q::StartWithoutLog,
     "%1\r\rMit „Ja“ startet das Programm ohne das Protokoll: Es legt es beiseite und prüft und repariert die "
     "Tabellen; Änderungen kurz vor dem letzten Ende des Programms können dann fehlen.\rMit „Nein“ wird das Programm "
     "beendet; %2\r\rOhne das Protokoll starten?",
     C::YesRemoves},
};

}  // namespace

const QList<TQuestionEntry>& QuestionTable()
{
    return kTable;
}

const TQuestionEntry& QuestionEntry(TQuestion q)
{
    // the rows stand in the order of the enumerators (the questions test
    // walks them all)
    Q_ASSERT(kTable.at(int(q)).Id == q);
    return kTable.at(int(q));
}

bool YesByDefault(TConsequence c)
{
    // Enter answers Yes only for NoDiscards, where No would drop the changes; YesRemoves,
    // YesCostly and Choice all make No the default.
    return c == TConsequence::NoDiscards;
}

QString QuestionText(TQuestion q, const QStringList& args)
{
    const QString pattern = QString::fromUtf8(QuestionEntry(q).Text);
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A marker is % and one digit, so "%12" becomes args[0] followed by '2'. %0, a digit above
        // args.size(), or a % with no digit after it is copied as it stands: "Woche %1 mit Woche
        // %2" with only "3" gives "Woche 3 mit Woche %2".
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int n = pattern.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                // Also skips the digit of the marker just replaced.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
