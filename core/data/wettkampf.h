#pragma once
// An athlete's competition results (table wk): the rules behind the total
// and the attempt presets, and the statements of the competition window.
// A competition is one row per athlete and day; attempts and total are kept
// in tenths of a kilogram, the body weight in hundredths. A negative attempt
// failed, 0 or empty was not made.

#include <QString>
#include <QStringList>

class TMysqlObj;

// Totals and attempt steps changed on this day: before it a total was
// rounded down to a multiple of 2,5 kg and weights rose by 2,5 kg.
extern const char* const CompetitionRuleChange;  // "2005-05-01"

// True when the SQL date lies before the rule change. An incomplete or empty
// date (an empty text) compares lower too, as the plain text comparison does.
bool CompetitionBeforeRuleChange(const QString& sqlDate);

// The last valid attempt of a lift (attempts in kg, in order), 0 when none.
double LastValidAttempt(double a1, double a2, double a3);

// The total in kg: last valid snatch + last valid clean and jerk, 0 when a
// lift has no valid attempt; before the rule change rounded down to a
// multiple of 2,5 kg (the sum in tenths rounded half to even first).
double CompetitionTotal(const double snatch[3], const double cleanJerk[3], const QString& sqlDate);

// What attempt 2 or 3 is preset to from the previous attempt: a valid one
// rises by two steps (attempt 2) or one step (attempt 3); a failed one is
// repeated with the same weight; an attempt not made gives 0.
double AttemptPreset(double previous, int attempt, double step);

// The weight step of the attempt edits for a competition day: 2,5 kg before
// the rule change, otherwise the step of the settings; a day not yet typed
// in full takes the settings' step as well, so that emptying the date does
// not override them.
double CompetitionStep(const QString& sqlDate, double settingsStep);

// The kind's abbreviation for the list (empty for unknown kinds).
QString CompetitionKindAbbr(const QString& wkart);

// The list items of an athlete's live competitions, newest first:
// "#L" date "#Z" kind "#Z" body weight "#Z" "#Z" snatch 1..3 "#Z" "#Z"
// clean and jerk 1..3 "#Z" "#Z" total "#I" athlete ";" SQL date.
QStringList CompetitionListItems(TMysqlObj& db, const QString& spid);

// True when the athlete has a live competition on that day.
bool CompetitionExists(TMysqlObj& db, const QString& spid, const QString& sqlDate);

// Loads the row of one competition as the connection's current result.
bool CompetitionSelect(TMysqlObj& db, const QString& spid, const QString& sqlDate);

// Marks one competition deleted, stamped with the time and the login.
void CompetitionDelete(TMysqlObj& db, const QString& spid, const QString& sqlDate);

// Why a save was refused.
enum class TCompetitionSave { Saved, DayTaken, Failed };

// Writes a competition from the SET list of the window's bound controls.
// oldDate: the day the edited competition was loaded with (empty for a new
// one). A day that holds another live competition of the athlete is
// refused, so that a save never replaces a competition it did not load;
// when an edit moves a competition to another day, its old day is marked
// deleted in the same write.
TCompetitionSave CompetitionSave(TMysqlObj& db, const QString& spid, const QString& sqlDate, const QString& oldDate,
                                 const QString& setList);
