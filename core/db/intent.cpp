#include "intent.h"

#include "message.h"
#include "mysqlobj.h"
#include "seam.h"
#include "files.h"
#include "storage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <atomic>
#include <mutex>

namespace {

QString recordName()
{
    // ordered by time: records run in the order they were made
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('-')
        + TMysqlObj::NewID() + QStringLiteral(".json");
}

bool writeRecord(const QString& file, const TMysqlObj& db, const QStringList& statements)
{
    QJsonObject o;
    o.insert(QStringLiteral("host"), db.Host());
    o.insert(QStringLiteral("database"), db.Database());
    o.insert(QStringLiteral("statements"), QJsonArray::fromStringList(statements));
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return f.write(bytes) == bytes.size() && f.commit();
}

// Runs until the first failure; true when all ran.
bool runAll(TMysqlObj& db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        db.Query(sql);
        if (!db.LastError().isEmpty())
            return false;
    }
    return true;
}

QString serverKey(const TMysqlObj& db)
{
    return db.Host().toLower() + QLatin1Char('|') + db.Database();
}

// The servers with records left unfinished in this session; the count lets
// every write look at it without taking the lock.
std::mutex leftMutex;
QSet<QString> leftFor;
std::atomic<int> leftCount{0};
// set while this thread completes records: their own statements pass
thread_local bool completing = false;

void markLeft(const TMysqlObj& db, bool left)
{
    std::lock_guard<std::mutex> lock(leftMutex);
    if (left)
        leftFor.insert(serverKey(db));
    else
        leftFor.remove(serverKey(db));
    leftCount = int(leftFor.size());
}

enum class TOutcome { Done, Failed, NotNow };

// Runs the records of db's server in the order they were made, until one
// cannot run now. A record that fails is set aside with one message.
TOutcome completeRecords(TMysqlObj& db, int* done)
{
    const QDir dir(PendingWritesDir());
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    TOutcome outcome = TOutcome::Done;
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        // a record belongs to the server it was meant for
        if (o.value(QStringLiteral("host")).toString().compare(db.Host(), Qt::CaseInsensitive) != 0
            || o.value(QStringLiteral("database")).toString() != db.Database())
            continue;
        QStringList statements;
        for (const QJsonValue& v : o.value(QStringLiteral("statements")).toArray())
            statements << v.toString();
        // a record is never refused half way: its room is looked at first
        if (!db.HasRoom(statements.value(0)))
            return TOutcome::NotNow;
        const bool show = db.ShowErrors();
        db.SetShowErrors(false);
        db.SetRoomChecked(true);
        const bool ok = runAll(db, statements);
        db.SetRoomChecked(false);
        db.SetShowErrors(show);
        if (ok) {
            QFile::remove(path);
            if (done)
                ++*done;
        } else if (db.Refused()) {
            // the connection is gone or the like: the record waits
            ShowMsg(db.LastError());
            return TOutcome::NotNow;
        } else {
            QFile::rename(path, path + QStringLiteral(".failed"));
            ShowMsg(QStringLiteral("Eine beim letzten Mal unterbrochene Speicherung konnte nicht abgeschlossen werden (%1). "
                                   "Die Aufzeichnung liegt in \"%2\".")
                        .arg(db.LastError(), path + QStringLiteral(".failed")));
            outcome = TOutcome::Failed;
        }
    }
    return outcome;
}

}  // namespace

QString PendingWritesDir()
{
    return ProgramDir() + QStringLiteral("/pending");
}

const QList<TWrite>& RecordedWrites()
{
    static const QList<TWrite>& all = *new QList<TWrite>{
#define LOM_WRITE_ITEM(id, name) TWrite::id,
        LOM_RECORDED_WRITES(LOM_WRITE_ITEM)
#undef LOM_WRITE_ITEM
    };
    return all;
}

const char* WriteName(TWrite write)
{
    switch (write) {
#define LOM_WRITE_CASE(id, name) \
    case TWrite::id:             \
        return name;
        LOM_RECORDED_WRITES(LOM_WRITE_CASE)
#undef LOM_WRITE_CASE
    }
    return "";
}

namespace {

void went(TWrite write, TWriteWay way)
{
    if (TDbSeams::Get().WriteWent)
        TDbSeams::Get().WriteWent(write, way);
}

// A record of completion, then the statements that make it; the record is
// removed once they ran, or when none of them reached the server.
bool runRecorded(TMysqlObj& db, const QStringList& completion)
{
    const QString dir = PendingWritesDir();
    const QString file = dir + QLatin1Char('/') + recordName();
    if (!QDir().mkpath(dir) || !writeRecord(file, db, completion)) {
        ShowMsg(QStringLiteral("Die Änderungen konnten nicht gespeichert werden: im Ordner \"%1\" ist kein Platz "
                               "oder er ist nicht beschreibbar. Es wurde nichts geändert.")
                    .arg(dir));
        return false;
    }
    const qint64 sent = db.WritesSent();
    db.SetRoomChecked(true);
    const bool whole = runAll(db, completion);
    db.SetRoomChecked(false);
    if (whole || db.WritesSent() == sent) {
        // written, or refused before its first write: nothing to complete
        QFile::remove(file);
        return whole;
    }
    // completed before the next write on this server, or at the next start
    markLeft(db, true);
    return false;
}

// The word at i (letters, digits, '_', '$', or a `quoted` name) and the
// position after it and the blanks behind it; empty at a sign or the end.
QString wordAt(const QString& sql, int& i)
{
    const int n = int(sql.size());
    QString word;
    if (i < n && sql[i] == QLatin1Char('`')) {
        for (++i; i < n; ++i) {
            if (sql[i] == QLatin1Char('`')) {
                if (i + 1 < n && sql[i + 1] == QLatin1Char('`')) {
                    word += QLatin1Char('`');
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            word += sql[i];
        }
    } else {
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
            word += sql[i++];
    }
    while (i < n && sql[i].isSpace())
        ++i;
    return word;
}

// The table a statement writes when it names one after its first words
// (UPDATE t SET, REPLACE [INTO] t, INSERT [IGNORE] [INTO] t, DELETE FROM t
// WHERE) and reads no other (no SELECT, FROM or JOIN outside its texts, one
// statement only); empty otherwise.
QString writtenTable(const QString& sql)
{
    int i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    const QString verb = wordAt(sql, i).toUpper();
    const bool update = verb == QLatin1String("UPDATE"), remove = verb == QLatin1String("DELETE");
    if (!update && !remove && verb != QLatin1String("REPLACE") && verb != QLatin1String("INSERT"))
        return QString();
    static const QStringList& kModifiers = *new QStringList{QStringLiteral("LOW_PRIORITY"), QStringLiteral("DELAYED"),
                                           QStringLiteral("HIGH_PRIORITY"), QStringLiteral("QUICK"),
                                           QStringLiteral("IGNORE")};
    // the modifiers, INTO or FROM, then the name
    QString table;
    bool from = false;
    while (table.isEmpty()) {
        const bool quoted = i < sql.size() && sql[i] == QLatin1Char('`');
        const QString w = wordAt(sql, i);
        const QString upper = quoted ? QString() : w.toUpper();
        if (w.isEmpty())
            return QString();
        if (kModifiers.contains(upper) || (upper == QLatin1String("INTO") && !update && !remove))
            continue;
        if (remove && !from) {
            // DELETE t FROM ...: more than one table
            if (upper != QLatin1String("FROM"))
                return QString();
            from = true;
            continue;
        }
        table = w;
    }
    // what follows the name: no database before it, no alias after it
    const QString next = i < sql.size() && sql[i] == QLatin1Char('(') ? QStringLiteral("(") : sql.mid(i, 6).toUpper();
    const bool simple = update ? next.startsWith(QLatin1String("SET"))
        : remove               ? next.startsWith(QLatin1String("WHERE")) || i >= sql.size()
                               : next.startsWith(QLatin1String("SET")) || next.startsWith(QLatin1String("VALUE"))
                    || next == QLatin1String("(");
    if (!simple)
        return QString();
    // the rest, outside its texts and quoted names
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('\\')) {
                    ++i;
                } else if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
        } else if (c == QLatin1Char('`')) {
            wordAt(sql, i);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const QString w = wordAt(sql, i).toUpper();
            if (w == QLatin1String("SELECT") || w == QLatin1String("FROM") || w == QLatin1String("JOIN"))
                return QString();
        } else if (c == QLatin1Char(';')) {
            return QString();
        } else {
            ++i;
        }
    }
    return table;
}

}  // namespace

QStringList UnitTables(const QStringList& statements)
{
    QStringList tables;
    for (const QString& sql : statements) {
        const QString t = writtenTable(sql);
        if (t.isEmpty())
            return {};
        if (!tables.contains(t))
            tables << t;
    }
    return tables;
}

bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements, const QStringList& completion)
{
    if (statements.isEmpty())
        return true;
    if (statements.size() == 1 && completion == statements) {
        // one statement is one step already
        if (!db.HasRoom(statements.first()))
            return false;
        return runAll(db, statements);
    }
    // a full disk refuses the write before anything is recorded or written
    if (!db.HasRoom(statements.first()))
        return false;
    // an earlier write left unfinished goes first
    if (!CompleteLeftWrites(db))
        return false;
    // the completion may run in the unit too: its tables are locked as well
    const QStringList tables =
        db.Embedded() ? UnitTables(completion == statements ? statements : statements + completion) : QStringList();
    if (!tables.isEmpty() && TablesCrashSafe(db, tables)) {
        QStringList locks;
        for (const QString& t : tables)
            locks << QLatin1Char('`') + QString(t).replace(QLatin1Char('`'), QStringLiteral("``")) + QStringLiteral("` WRITE");
        const QString dir = PendingWritesDir();
        const QString file = dir + QLatin1Char('/') + recordName();
        bool recorded = false;
        db.SetRoomChecked(true);
        const TMysqlObj::TUnitEnd end = db.RunUnit(locks.join(QStringLiteral(", ")), statements, completion, [&] {
            // what ran stands once the unit ends: what completes the write is
            // recorded before
            recorded = QDir().mkpath(dir) && writeRecord(file, db, completion);
        });
        db.SetRoomChecked(false);
        if (end != TMysqlObj::TUnitEnd::NotRun)
            went(write, TWriteWay::Unit);
        if (end == TMysqlObj::TUnitEnd::Done)
            return true;
        if (end == TMysqlObj::TUnitEnd::Failed) {
            if (recorded)
                markLeft(db, true);
            return false;
        }
        // not as a unit now (tables held open elsewhere): recorded instead
    }
    went(write, TWriteWay::Record);
    return runRecorded(db, completion);
}

bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements)
{
    return RunAsOne(db, write, statements, statements);
}

bool RunPreparedAsOne(TMysqlObj& db, TWrite write, const std::function<QStringList()>& prepare)
{
    QStringList statements;
    {
        TMysqlErrorGate gate;
        statements = prepare();
        if (TMysqlErrorGate::Tripped())
            return false;
    }
    return RunAsOne(db, write, statements);
}

int CompletePendingWrites(TMysqlObj& db)
{
    int done = 0;
    completing = true;
    const TOutcome outcome = completeRecords(db, &done);
    completing = false;
    markLeft(db, outcome == TOutcome::NotNow);
    return done;
}

bool WritesLeft()
{
    return leftCount.load() > 0 && !completing;
}

bool CompleteLeftWrites(TMysqlObj& db)
{
    if (leftCount.load() == 0 || completing)
        return true;
    {
        std::lock_guard<std::mutex> lock(leftMutex);
        if (!leftFor.contains(serverKey(db)))
            return true;
    }
    // one thread at a time: a worker's write may meet the same record
    static std::mutex completeMutex;
    std::lock_guard<std::mutex> lock(completeMutex);
    completing = true;
    const TOutcome outcome = completeRecords(db, nullptr);
    completing = false;
    markLeft(db, outcome == TOutcome::NotNow);
    return outcome != TOutcome::NotNow;
}

QStringList RowsAsReplace(TMysqlObj& db, const QString& sourceTable, const QString& targetTable, const QString& where,
                          const QHash<QString, QString>& values)
{
    // one read: the rows, and behind their columns the values that replace some
    const QStringList replaced = values.keys();
    QString sql = QStringLiteral("SELECT *");
    for (const QString& c : replaced)
        sql += QLatin1Char(',') + values.value(c);
    db.Query(sql + QStringLiteral(" FROM ") + sourceTable + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    const int n = int(db.Columns().size() - replaced.size());
    if (!db.LastError().isEmpty() || n <= 0)
        return {};
    const QStringList columns = db.Columns().mid(0, n);
    QVector<int> field(n);
    for (int i = 0; i < n; ++i) {
        const int r = int(replaced.indexOf(columns[i]));
        field[i] = r < 0 ? i + 1 : n + r + 1;
    }
    QStringList tuples;
    while (db.Next()) {
        QStringList row;
        for (int f : field)
            row << (db.FieldIsNull(f) ? QStringLiteral("NULL") : TMysqlObj::Quote(db.Field(f)));
        tuples << QLatin1Char('(') + row.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QStringList out;
    const QString head = QStringLiteral("REPLACE ") + targetTable + QStringLiteral(" (`") + columns.join(QStringLiteral("`,`"))
        + QStringLiteral("`) VALUES ");
    // chunks keep each statement well below the server's packet size
    for (int i = 0; i < tuples.size(); i += 200)
        out << head + tuples.mid(i, 200).join(QLatin1Char(','));
    return out;
}
