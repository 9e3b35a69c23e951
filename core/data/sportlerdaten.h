#pragma once
// The statements of the athlete windows: the athlete list, renaming an
// athlete (a new id moves every row keyed by the old one) and removing an
// athlete with all their data, and the dated information records (spinfo).
// The tables keyed by an athlete id are listed once, here.

#include <QList>
#include <QPair>
#include <QStringList>

class TMysqlObj;

// The athlete id: surname and first name with the letters A to Z lowered,
// joined by '_'; every other character (umlauts included) stays as typed,
// except '#', which is left out.
QString MakeSpid(const QString& name, const QString& vorname);

// Every table whose rows belong to one athlete by their spid, the athlete
// table sp first.
const QStringList& AthleteTables();

// The live athletes as list items "#L<name>#L<first name>#I<spid>" in name order.
QStringList AthleteListItems(TMysqlObj& db);
// The live athletes as ("name, vorname", spid), in name order: the choosers
// that list every athlete regardless of the squad setting.
QList<QPair<QString, QString>> LiveAthletes(TMysqlObj& db);
// The athlete's surname, and "<surname>, <first name>"; empty when there is
// no such athlete.
QString AthleteSurname(TMysqlObj& db, const QString& spid);
QString AthleteFullName(TMysqlObj& db, const QString& spid);
// The athletes of a squad as ("name, vorname", spid), by sex and name: those
// with a current information record of kind code whose text matches label
// (LIKE), and of the sex given ("0", "1"; empty: either; anything else
// matches none). Without a code every live athlete (LiveAthletes).
QList<QPair<QString, QString>> SquadAthletes(TMysqlObj& db, const QString& label, const QString& code,
                                             const QString& sex);
// Runs the query that reads the athlete's sp row (for the binding to load).
void QueryAthlete(TMysqlObj& db, const QString& spid);
// Stores the athlete's sp row from the SET list the window's binding built;
// true when the server took it.
bool SaveAthlete(TMysqlObj& db, const QString& setList);
// Why the athlete oldId, or a new athlete when oldId is empty, cannot take
// the id newId, as the message to show: another athlete holds it, or rows
// of the athlete tables are stored under it without an athlete (the athlete
// would take them over as his own). Empty when nothing stands in the way.
QString AthleteIdRefusal(TMysqlObj& db, const QString& oldId, const QString& newId);
// Stores a new athlete under spid from the window's SET list; true when the
// server took it. Refused with AthleteIdRefusal's message before anything
// is written when that names a reason.
bool AddAthlete(TMysqlObj& db, const QString& spid, const QString& setList);
// Moves every row of every athlete table from oldId to newId, stamped with
// user, and then writes the athlete's sp row from the window's SET list, as
// one write; true when every statement ran. Refused with AthleteIdRefusal's
// message before anything is written when that names a reason.
bool RenameAndSaveAthlete(TMysqlObj& db, const QString& oldId, const QString& newId, const QString& user,
                          const QString& setList);
// Deletes the athlete's rows from every athlete table, sp last.
void RemoveAthlete(TMysqlObj& db, const QString& spid);

// The live information records of one kind as display lines
// "dd.mm.yyyy  text -dd.mm.yyyy" (the end only when set), latest first.
QStringList AthleteInfoLines(TMysqlObj& db, const QString& spid, const QString& art);
// The same records as list items "#L<from - to>#L<text>#I<von>", latest first.
QStringList AthleteInfoItems(TMysqlObj& db, const QString& spid, const QString& art);
// Runs the query that reads one record (von as SQL date) for the binding.
void QueryAthleteInfo(TMysqlObj& db, const QString& spid, const QString& art, const QString& von);
// Stores a record from the SET list the window's binding built.
void SaveAthleteInfo(TMysqlObj& db, const QString& setList);
// Marks one record deleted (von as SQL date).
void RemoveAthleteInfo(TMysqlObj& db, const QString& spid, const QString& art, const QString& von);
// The server's current year.
int ServerYear(TMysqlObj& db);
