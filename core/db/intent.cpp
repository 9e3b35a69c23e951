#include "intent.h"

#include "message.h"
#include "mysqlobj.h"
#include "files.h"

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
        if (!db.HasRoom())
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

bool RunAsOne(TMysqlObj& db, const QStringList& completion, const std::function<bool()>& write)
{
    // a full disk refuses the write before anything is recorded or written
    if (!db.HasRoom())
        return false;
    // an earlier write left unfinished goes first
    if (!CompleteLeftWrites(db))
        return false;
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
    const bool whole = write();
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

bool RunAsOne(TMysqlObj& db, const QStringList& statements)
{
    if (statements.isEmpty())
        return true;
    if (statements.size() == 1) {
        // one statement is one step already
        if (!db.HasRoom())
            return false;
        return runAll(db, statements);
    }
    return RunAsOne(db, statements, [&] { return runAll(db, statements); });
}

bool RunPreparedAsOne(TMysqlObj& db, const std::function<QStringList()>& prepare)
{
    QStringList statements;
    {
        TMysqlErrorGate gate;
        statements = prepare();
        if (TMysqlErrorGate::Tripped())
            return false;
    }
    return RunAsOne(db, statements);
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

QStringList RowsAsReplace(TMysqlObj& db, const QString& sourceTable, const QString& targetTable, const QString& where)
{
    db.Query(QStringLiteral("SELECT * FROM ") + sourceTable + QStringLiteral(" LIMIT 0"));
    const QStringList columns = db.Columns();
    if (columns.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QStringLiteral("QUOTE(`") + c + QStringLiteral("`)");
    db.Query(QStringLiteral("SELECT CONCAT(\"(\",CONCAT_WS(\",\",") + quoted.join(QLatin1Char(','))
             + QStringLiteral("),\")\") FROM ") + sourceTable + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    QStringList tuples;
    while (db.Next())
        tuples << db.Field(1);
    QStringList out;
    const QString head = QStringLiteral("REPLACE ") + targetTable + QStringLiteral(" (`") + columns.join(QStringLiteral("`,`"))
        + QStringLiteral("`) VALUES ");
    // chunks keep each statement well below the server's packet size
    for (int i = 0; i < tuples.size(); i += 200)
        out << head + tuples.mid(i, 200).join(QLatin1Char(','));
    return out;
}
