#pragma once
// Every question the program can ask, in one table: its text and what the
// answer costs. The default button -- what Enter answers -- follows from the
// cost alone, so no window decides it on its own and Enter never throws
// work away: where No would drop what was typed, Enter saves; where Yes
// removes, overwrites or starts a long run, Enter answers No.
//
// A question is asked only through its entry (AskYesNo in message.h takes
// nothing else), so a new question is a new row here.

#include <QString>
#include <QStringList>

enum class TQuestion {
    // closing or leaving with unsaved work
    SaveChanges,
    SaveData,
    ApplyChartChanges,
    // stored plans overwritten, undone or removed
    OverwriteFramework,
    UndoAllChanges,
    ReloadData,
    DeleteLoadLevels,
    DeleteWeekLoads,
    DeleteComplexTargets,
    DeleteExerciseTargets,
    SwapWeeks,
    SwapWeekRecords,
    TakeWeekLoads,
    TakeComplexTargets,
    TakeExerciseTargets,
    OverwritePlan,
    DeleteActualWeek,
    RemoveWeek,
    DeleteUnit,
    DeleteExercise,
    ChangeUnitTimes,
    // records
    DeleteRecord,
    DeleteAthlete,
    DeleteGroup,
    RenameAthlete,
    // choices without loss
    OpenLoadLevels,
    // typed periods
    LongPeriod,
    // a start on a folder whose server log cannot be used
    StartWithoutLog,
    End  // no question: the count of those above
};

enum class TConsequence {
    NoDiscards,  // No throws away what was typed or changed: Enter saves
    YesRemoves,  // Yes deletes, overwrites or undoes stored data or typing
    YesCostly,   // Yes starts work that may run for minutes
    Choice,      // either answer keeps everything
};

struct TQuestionEntry {
    TQuestion Id;
    const char* Text;  // UTF-8; %1, %2 ... are filled in when asked
    TConsequence Consequence;
};

// The whole table, one row per question in the order of TQuestion.
const QList<TQuestionEntry>& QuestionTable();
const TQuestionEntry& QuestionEntry(TQuestion q);

// Whether Enter answers Yes: only where No would discard.
bool YesByDefault(TConsequence c);
// The text with %1, %2 ... replaced by args in one pass (an argument that
// holds "%2" itself stays as it is).
QString QuestionText(TQuestion q, const QStringList& args = {});
