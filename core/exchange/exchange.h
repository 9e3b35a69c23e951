#pragma once
// Exchange scripts: how installations back up and share their data. A script
// is a Latin-1 text file with one SQL statement per line (CR LF, no ';'):
// per row a DELETE guarded by the row's korrektur, then an INSERT IGNORE with
// all values, so that replaying it anywhere keeps, for every row, the copy
// with the latest korrektur and can be repeated without harm.
//
// Writing goes through TScriptWriter (the full or incremental export, one
// athlete's weeks, the central-server transfer files); reading through
// ImportFile, which accepts only the statement forms this program writes
// itself (exchange scripts and macrocycle files) with literal values.
//
// A file is checked whole before its first line runs: a file with one line
// the program would not write (or one cut off), one whose table, key column
// or value does not fit the receiving database (its columns' types as its
// server has them, scriptline.h), one with a row keyed by NULL or one that
// names the same row twice, changes nothing and names that line. A replay
// that loses its server stops at that statement; what ran before is whole
// (every row is one statement, and a row replaces another only when it is
// newer), so running the file again completes it. A macrocycle file marks
// the cycle's targets deleted before its rows set them again: its lines run
// as one recorded write (intent.h), so a crash leaves the state before the
// file or, after the next start, the state after it.
//
// The bookkeeping of an installation (tableroles.h) never travels: exports
// leave those tables out and replays skip them.
//
// Both sides work on any connected TMysqlObj and on any thread; the windows
// run them on a worker thread with a connection of its own (RunInWorker),
// because a statement on the embedded server costs a hundred times more on
// the main thread. Progress goes to a TExchangeMemo, whose signals reach the
// window queued; a cancel function, asked between statements, ends a run.

#include "scriptline.h"
#include "worker.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>

class TIniFile;
class TLogin;
class TMysqlObj;
class TRowSet;

// The progress lines of one run, kept here and announced to a window.
class TExchangeMemo : public QObject {
    Q_OBJECT
public:
    void Clear();
    void Add(const QString& line);
    // Replaces the line fromEnd lines before the last one (0: the last line).
    void SetLine(int fromEnd, const QString& line);
    QStringList Lines() const;

signals:
    void Added(const QString& line);
    void LineSet(int fromEnd, const QString& line);
    void Cleared();

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Asked between statements and slices of a long run: true ends it there.
using TExchangeCancel = std::function<bool()>;

// What a run did; Ok false means the run stopped early (file not written or
// not readable, a line refused, the server lost, cancelled) and Error says
// why in one text (none when that was said already: a damaged table's
// repair, a file's one write that failed, intent.h).
struct TExchangeResult {
    bool Ok = true;
    QString Error;
    QString FileName;
    qint64 Rows = 0;  // rows written by an export
    qint64 Processed = 0, Changed = 0, Inserted = 0;
    qint64 Skipped = 0;  // rows of another installation's bookkeeping, not applied
    qint64 FailedStatements = 0;
    QStringList StatementErrors;  // "Zeile <n>: <server message>", the first ones
    int RefusedLine = 0;          // line number of a refused line, 0 when none
    bool ConnectionLost = false;  // the server went away; the run stopped there
    bool Cancelled = false;
    // a damaged table stopped the run at its first statement that met it;
    // the connection's damage report (damage.h) is the one thing the user
    // is told, so Summary stays empty
    bool TableDamaged = false;
    // One text for the user covering a stop and every failed statement;
    // empty when all went well.
    QString Summary() const;
};

// What the user reads when a server went away during an exchange: what
// happened, that nothing was lost, and to run it again.
// during: "der Übertragung"; again: "die Übertragung".
QString LostConnectionText(const QString& host, const QString& during, const QString& again);

// The primary key and the columns of a table as this connection's server
// has them.
struct TTableShape {
    QByteArray Name;
    QList<QByteArray> Columns;
    QList<QByteArray> Key;  // primary-key columns in key order
    int Korrektur = -1;     // position of korrektur, -1 when missing
    int Korrektur2 = -1;
    bool KeysDisabled = false;  // an index left switched off (ALTER TABLE ... DISABLE KEYS)
    QString Error;              // why the shape could not be read; empty when it was
};
TTableShape ReadTableShape(TMysqlObj& db, const QString& table);

// The columns of a table as this connection's server describes them, in
// table order; ok is false when they could not be read.
QList<TColumnType> ReadColumnTypes(TMysqlObj& db, const QString& table, bool* ok);

// Writes a script file as a whole or not at all: the lines go to a
// temporary file that replaces the target only when Commit succeeds, so a
// failed or interrupted export never leaves a half file under the name.
class TScriptWriter {
public:
    bool Open(const QString& fileName);
    // The lines of the current row of db (a result of SELECT * on the table):
    // the guarded DELETE when korrektur is not empty, then INSERT IGNORE.
    // NULL travels as NULL, the empty text as "", korrektur2 as NOW().
    void WriteRow(const TTableShape& table, const TMysqlObj& db);
    void WriteRow(const TTableShape& table, const TRowSet& rows);
    // One line as it stands (CR LF is added).
    void WriteLine(const QByteArray& line);
    // What the rows' korrektur2 is written as: NOW() unless set otherwise
    // (the transfer files carry the receiving side's start time, quoted).
    void SetKorrektur2Value(const QByteArray& literal) { m_korrektur2 = literal; }
    // Without a Commit the target stays as it was.
    bool Commit();
    // Marks the file as not to be written (rows that could not be read); the
    // reason becomes Error and Commit fails.
    void Fail(const QString& why);
    bool Failed() const;
    // The failure was the file's (not writable, disk full), not the rows'.
    bool FileFailed() const { return m_fileFailed; }
    QString Error() const;
    QString FileName() const { return m_name; }

private:
    bool flush();
    QString fileError() const;
    char* room(qsizetype bytes);
    template <class TRows>
    void writeRow(const TTableShape& table, const TRows& rows);
    QSaveFile m_file;
    QString m_name;
    QByteArray m_korrektur2 = "NOW()";
    QByteArray m_buffer;  // its whole size is the buffer; m_used bytes hold lines
    qsizetype m_used = 0;
    bool m_failed = false;
    bool m_fileFailed = false;
    QString m_error;
};

// Writes the rows of table that meet where (an SQL condition on the table's
// keys, such as one athlete's weeks) into out, read with the table's index;
// the number of rows, or -1 when they could not be read (db's LastError says
// why, nothing of the table was written).
qint64 ExportSelectedRows(TMysqlObj& db, TScriptWriter& out, const QString& table, const QString& where);

// The script file name of a file argument: a name whose last part contains
// no '.' (a folder ending in the separator, or a prefix such as
// "<dir>/local_") gets the database name and ".bak"; an existing folder is
// completed the same way, whatever its name; other names stand as given.
QString ExchangeFileName(const QString& file, const QString& database);

// Every row changed since since ("dd.mm.yyyy[ hh:mm:ss]" or the SQL form;
// empty: every row) of every table with korrektur except those in
// excludeList (';'-list) and the installation's own, into the file.
TExchangeResult ExportTables(TMysqlObj& db, TExchangeMemo* memo, const QString& file, const QString& since,
                             const QString& excludeList, const TExchangeCancel& cancel = {});

// Replays a script or macrocycle file into db. force: the file's rows
// overwrite the receiver's whatever their korrektur.
TExchangeResult ImportFile(TMysqlObj& db, TExchangeMemo* memo, const QString& file, bool force,
                           const TExchangeCancel& cancel = {});

// The login row of db notes the last full export or import of this login.
void NoteExport(TMysqlObj& db);
void NoteImport(TMysqlObj& db);

// One athlete's rows in a range of weeks: the file name ("<folder><spid>_
// <from>_<to>.bak" with the weeks' '/' as '-') and the export itself.
QString AthleteWeeksFileName(const QString& folder, const QString& spid, const QString& fromWeek,
                             const QString& toWeek);
TExchangeResult ExportAthleteWeeks(TMysqlObj& db, TExchangeMemo* memo, const QString& folder,
                                   const QString& spid, const QString& fromWeek, const QString& toWeek);

// Opens conn with the login of like (its server and database), without a
// login row and without message boxes (errors stay in LastError).
bool ConnectLike(TMysqlObj& conn, const TLogin& like);

// The central server's address for the synchronisation: the one in the
// local network or the one on the internet, as the settings (section
// Synchronisieren; none: the deployment's two) name them.
QString CentralServerHost(const TIniFile* settings, bool internet);
