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

}  // namespace

QString PendingWritesDir()
{
    return ProgramDir() + QStringLiteral("/pending");
}

bool RunAsOne(TMysqlObj& db, const QStringList& completion, const std::function<bool()>& write)
{
    const QString dir = PendingWritesDir();
    const QString file = dir + QLatin1Char('/') + recordName();
    if (!QDir().mkpath(dir) || !writeRecord(file, db, completion)) {
        ShowMsg(QStringLiteral("Die Änderungen konnten nicht gespeichert werden: im Ordner \"%1\" ist kein Platz "
                               "oder er ist nicht beschreibbar. Es wurde nichts geändert.")
                    .arg(dir));
        return false;
    }
    if (!write())
        return false;  // the record stays: the next start completes the write
    QFile::remove(file);
    return true;
}

bool RunAsOne(TMysqlObj& db, const QStringList& statements)
{
    if (statements.isEmpty())
        return true;
    if (statements.size() == 1)
        return runAll(db, statements);  // one statement is one step already
    return RunAsOne(db, statements, [&] { return runAll(db, statements); });
}

int CompletePendingWrites(TMysqlObj& db)
{
    const QDir dir(PendingWritesDir());
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    int done = 0;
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
        const bool show = db.ShowErrors();
        db.SetShowErrors(false);
        const bool ok = runAll(db, statements);
        db.SetShowErrors(show);
        if (ok) {
            QFile::remove(path);
            ++done;
        } else {
            QFile::rename(path, path + QStringLiteral(".failed"));
            ShowMsg(QStringLiteral("Eine beim letzten Mal unterbrochene Speicherung konnte nicht abgeschlossen werden (%1). "
                                   "Die Aufzeichnung liegt in \"%2\".")
                        .arg(db.LastError(), path + QStringLiteral(".failed")));
        }
    }
    return done;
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
