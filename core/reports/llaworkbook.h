#pragma once
// The long-term analysis workbook: the macrocycles of chosen athletes side
// by side by the athlete's age (15 to 35, columns B to V), an overview sheet
// "MAZ" and one sheet per main exercise with twelve blocks of key figures
// in per cent of the competition result, each with row and column means
// and coefficients of variation as formulas.
//
// Each macrocycle is loaded into the engine once and every figure of every
// block and exercise is read from that load; the sheets are then written in
// their order. The figures cannot change in between, so the workbook is the
// one that loading it again for every block would give.

#include <QList>
#include <QString>

#include <functional>

class TMysqlObj;

struct TLlaAthlete {
    QString Caption;  // "name, vorname"
    QString Spid;
};

// The macrocycles of an athlete that count: selected in them, ended before
// 1 January 2007, newest first.
QStringList LlaMacrocycles(TMysqlObj& db, const QString& spid);

// The live athletes with a birth date, as "name, vorname#I<spid>".
QStringList LlaAthleteItems(TMysqlObj& db);

// Writes the workbook through the spreadsheet unit and shows it; the
// figures come from an engine connected like db. info(text) names the part
// being written, athlete(i) the athlete of the list being processed. False
// when the workbook could not be shown.
bool WriteLongTermWorkbook(TMysqlObj& db, const QList<TLlaAthlete>& athletes,
                           const std::function<void(const QString&)>& info = {},
                           const std::function<void(int)>& athlete = {});

// The exercises of the workbook's sheets, in sheet-writing order.
QList<int> LlaExercises();
