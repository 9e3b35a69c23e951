// The records of writes that must be completed: written whole before a
// write goes the recorded way (or when a failed unit could not be undone),
// and run again before the next write on their server or at the next start.

#include "intent.h"
#include "intent_p.h"

#include "files.h"
#include "message.h"
#include "mysqlobj.h"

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

using namespace intentimpl;

namespace {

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

enum class TOutcome { Done, Failed, NotNow };

// A record as it was written: its server, database and statements; false
// for a file that holds none (emptied or cut off from outside: the program
// writes a record whole or not at all).
bool readRecord(const QString& path, QString* host, QString* database, QStringList* statements)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    const QJsonObject o = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(QStringLiteral("host")).isString()
        || !o.value(QStringLiteral("database")).isString() || !o.value(QStringLiteral("statements")).isArray())
        return false;
    *host = o.value(QStringLiteral("host")).toString();
    *database = o.value(QStringLiteral("database")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("statements")).toArray())
        *statements << v.toString();
    return true;
}

// Runs the records of db's server in the order they were made, until one
// cannot run now. A record that fails is set aside with one message; one
// that holds nothing readable is removed with one message.
TOutcome completeRecords(TMysqlObj& db, int* done)
{
    const QDir dir(PendingWritesDir());
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    TOutcome outcome = TOutcome::Done;
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        QString host, database;
        QStringList statements;
        if (!readRecord(path, &host, &database, &statements)) {
            if (!QFile::exists(path))
                continue;
            QFile::remove(path);
            qWarning("%s: a record that holds nothing readable, removed", qPrintable(name));
            ShowMsg(QStringLiteral("Die Aufzeichnung einer beim letzten Mal unterbrochenen Speicherung war leer oder "
                                   "unvollständig und wurde entfernt (\"%1\"). Was sie nachtragen sollte, lässt sich "
                                   "nicht mehr lesen: Bitte prüfen Sie die zuletzt eingegebenen Daten.")
                        .arg(QDir::toNativeSeparators(path)));
            continue;
        }
        // a record belongs to the server it was meant for
        if (host.compare(db.Host(), Qt::CaseInsensitive) != 0 || database != db.Database())
            continue;
        // a record is never refused half way: its room is looked at first
        if (!db.HasRoom(statements.value(0)))
            return TOutcome::NotNow;
        db.SetRoomChecked(true);
        const bool ok = RunQuiet(db, statements);
        db.SetRoomChecked(false);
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
            qWarning("%s: %s (%s)", qPrintable(name), qPrintable(db.LastError()), qPrintable(db.LastSql()));
            ShowMsg(QStringLiteral("Eine beim letzten Mal unterbrochene Speicherung konnte nicht abgeschlossen werden: %1. "
                                   "Die Aufzeichnung liegt in \"%2\".")
                        .arg(WriteFailureReason(db, db.LastError()), path + QStringLiteral(".failed")));
            outcome = TOutcome::Failed;
        }
    }
    return outcome;
}

}  // namespace

namespace intentimpl {

QString NewRecordFile()
{
    // ordered by time: records run in the order they were made
    return PendingWritesDir() + QLatin1Char('/') + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        + QLatin1Char('-') + TMysqlObj::NewID() + QStringLiteral(".json");
}

bool WriteRecord(const QString& file, const TMysqlObj& db, const QStringList& statements)
{
    QJsonObject o;
    o.insert(QStringLiteral("host"), db.Host());
    o.insert(QStringLiteral("database"), db.Database());
    o.insert(QStringLiteral("statements"), QJsonArray::fromStringList(statements));
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    // written beside its place and put there once it is whole; unbuffered,
    // so that a disk that fills up fails the write itself and no file
    // that lacks its end is put in place
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return f.write(bytes) == bytes.size() && f.commit();
}

void MarkLeft(const TMysqlObj& db, bool left)
{
    std::lock_guard<std::mutex> lock(leftMutex);
    if (left)
        leftFor.insert(serverKey(db));
    else
        leftFor.remove(serverKey(db));
    leftCount = int(leftFor.size());
}

}  // namespace intentimpl

QString PendingWritesDir()
{
    return ProgramDir() + QStringLiteral("/pending");
}

int CompletePendingWrites(TMysqlObj& db)
{
    int done = 0;
    completing = true;
    const TOutcome outcome = completeRecords(db, &done);
    completing = false;
    MarkLeft(db, outcome == TOutcome::NotNow);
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
    MarkLeft(db, outcome == TOutcome::NotNow);
    return outcome != TOutcome::NotNow;
}
