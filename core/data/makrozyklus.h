#pragma once
// Macrocycles (table maz) with their athletes and targets (table maz_sp):
// what the macrocycle windows, the ITP chooser and the macrocycle file do
// with the database, kept apart from the windows so it runs and is tested
// without them.
//
// A cycle's own plan, its framework plan, is stored like an athlete's with
// the cycle's id in place of the athlete id; in maz_sp that row carries no
// targets, only the ITP remark.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TIniFile;
class TMysqlObj;

// --- the choice of a plan (section awsp_maz) ---------------------------------------

// Which plan the ITP windows open: an athlete and one of his cycles, or a
// cycle's framework plan when both ids are the cycle's id.
struct TAwspMaz {
    QString spid;
    QString mazid;
    bool Gewaehlt() const { return !spid.isEmpty() && !mazid.isEmpty(); }
    bool Rahmen() const { return Gewaehlt() && spid == mazid; }
};
extern const QString AwspMazSection;
TAwspMaz ReadAwspMaz(const TIniFile* ini);
void WriteAwspMaz(TIniFile* ini, const TAwspMaz& wahl);

// A list entry with the id it stands for.
struct TMazEintrag {
    QString Text;
    QString Id;
};
// A cycle an athlete belongs to: dates as SQL dates, sex -1 when unknown.
struct TSportlerMaz {
    QString Id, Von, Bis, Bez;
    int Sex = -1;
};
// The cycles an athlete belongs to, newest end first: the one reading of
// them that every chooser of an athlete's cycles formats.
QList<TSportlerMaz> SportlerMazZyklen(TMysqlObj& db, const QString& spid);
// The same as "<von week> - <bis week> <bez>".
QList<TMazEintrag> SportlerMazListe(TMysqlObj& db, const QString& spid);
// Every live cycle with at least one live target row of its own, once each:
// "<von week> - <bis week> <bez> (<Männer|Frauen>)".
QList<TMazEintrag> RahmenMazListe(TMysqlObj& db);
// The live cycles of a template athlete, newest end first, in the form of
// the framework list.
QList<TMazEintrag> VorlageMazListe(TMysqlObj& db, const QString& spid);

// --- the cycles ------------------------------------------------------------------

// Login names that see the take-over and may edit framework plans.
extern const QString UserListMaz;
bool MazPrivileged(const QString& login);

// The live cycles for the list, newest end first, as list items
// "#L<bis week>#L<bez>#L<kbez>#L<Männer|Frauen>#I<id>".
QStringList MazListe(TMysqlObj& db);
// Marks the cycle deleted with its athlete rows and its framework weeks and
// targets (the framework's load-level rows stay).
void MazLoeschen(TMysqlObj& db, const QString& mazid);
// Writes the cycle from a SET list that holds its id: a new row or an
// update of the row of id; false when the statement failed.
bool MazSchreiben(TMysqlObj& db, const QString& id, const QString& setList, bool neu);
// "bez" of the cycle, empty when there is none.
QString MazBez(TMysqlObj& db, const QString& mazid);
// The cycle's first and last Monday (von, bis) as SQL dates; empty when
// there is no such cycle.
QPair<QString, QString> MazVonBis(TMysqlObj& db, const QString& mazid);

// --- the athletes of a cycle --------------------------------------------------------

// The live athlete rows of the cycle, lightest first, as list items with the
// lifts in whole kilograms rounded down.
QStringList MazSpListe(TMysqlObj& db, const QString& mazid);
// Leaves the athlete's row of the cycle as the connection's result.
void MazSpAbfragen(TMysqlObj& db, const QString& mazid, const QString& spid);
// Writes an athlete row from a SET list; the row's ITP remark, which the
// list does not carry, stays as it is. A row deleted before lives again.
bool MazSpSpeichern(TMysqlObj& db, const QString& setList);
// Marks the athlete's row deleted; with an empty spid the cycle's framework
// row.
void MazSpLoeschen(TMysqlObj& db, const QString& mazid, const QString& spid);
// Takes athletes over into the cycle from the ITP targets of its last week:
// athletes of the cycle's sex with live snatch and clean-and-jerk targets
// and a competition mark in that week whose ITP does not go on in the week
// after. Their row gets the two targets, the body weight of their latest
// live competition and auswahl "Y". Uses db2 while db holds the candidates.
// Returns the athletes taken over.
QStringList MazUebernahme(TMysqlObj& db, TMysqlObj& db2, const QString& mazid);

// --- the macrocycle file -----------------------------------------------------------

// The file's statements, one per entry, in the order the receiver must
// replay them.
QStringList MazExportZeilen(TMysqlObj& db, const QString& mazid);
// The file for a folder and a name typed by the user: separators in the name
// are replaced, so the file stays in the folder. Empty without a name.
QString MazExportDatei(const QString& ordner, const QString& name);
// Writes the statements Latin-1 with CR LF after every line; false when the
// file cannot be written.
bool MazExportSchreiben(TMysqlObj& db, const QString& mazid, const QString& datei);
// Caption and proposed file name of the export window.
QString MazExportTitel(TMysqlObj& db, const QString& mazid);
QString MazExportName(TMysqlObj& db, const QString& mazid);
