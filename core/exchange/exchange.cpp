// What both directions of the exchange use: the progress lines and the
// result of a run, the tables' shapes as the server has them, the script
// file's name, the login row's notes of the last export and import, and
// the connections to another or the central server.

#include "exchange.h"

#include "inifile.h"
#include "mysqlobj.h"

#include <QDir>
#include <QFileInfo>

// --- progress lines ------------------------------------------------------------------

void TExchangeMemo::Clear()
{
    {
        // The lock covers only the list. The signal is sent after the lock is released, so a slot
        // can call Lines() without locking the mutex a second time.
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    emit Cleared();
}

void TExchangeMemo::Add(const QString& line)
{
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    emit Added(line);
}

void TExchangeMemo::SetLine(int fromEnd, const QString& line)
{
    {
        QMutexLocker lock(&m_mutex);
        // fromEnd 0 is the last line. When fewer lines exist, the function returns without
        // changing anything or sending a signal.
        const int i = int(m_lines.size()) - 1 - fromEnd;
        if (i < 0)
            return;
        m_lines[i] = line;
    }
    emit LineSet(fromEnd, line);
}

QStringList TExchangeMemo::Lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QString TExchangeResult::Summary() const
{
    // A damaged table suppresses the whole summary, including Error.
    if (TableDamaged)
        return QString();
    QStringList parts;
    if (!Error.isEmpty())
        parts << Error;
    // after a lost server the rest failed for the same reason: the one
    // text above says it all
    if (FailedStatements > 0 && !ConnectionLost) {
        parts << QStringLiteral("%1 Anweisung(en) der Datei sind fehlgeschlagen; die übrigen sind eingespielt. "
                                "Die Datei passt nicht ganz zu dieser Datenbank (etwa aus einer anderen "
                                "Programmversion). Die Meldungen des Datenbankservers:")
                     .arg(FailedStatements);
        parts << StatementErrors;
        // When more statements failed than messages were kept, "..." marks the rest.
        if (FailedStatements > StatementErrors.size())
            parts << QStringLiteral("...");
    }
    return parts.join(QLatin1Char('\r'));
}

QString LostConnectionText(const QString& host, const QString& during, const QString& again)
{
    return QStringLiteral("Die Verbindung zum Datenbankserver %1 ist während %2 abgebrochen (der Server wurde beendet "
                          "oder das Netzwerk unterbrochen). Es ist nichts verloren gegangen: was schon übertragen "
                          "wurde, ist vollständig, der Rest folgt beim nächsten Mal. Bitte starten Sie %3 noch "
                          "einmal, sobald der Server wieder erreichbar ist.")
        .arg(host, during, again);
}

// --- table shapes --------------------------------------------------------------------

TTableShape ReadTableShape(TMysqlObj& db, const QString& table)
{
    TTableShape shape;
    shape.Name = table.toLatin1();
    const bool streaming = db.Streaming();
    // Streaming is switched off for these queries and restored after both have run, even when one
    // of them fails.
    db.SetStreaming(false);
    db.Query(QStringLiteral("SHOW INDEX FROM `") + table + QLatin1Char('`'));
    if (db.LastError().isEmpty()) {
        while (db.FetchRow()) {
            // Collects the primary key's columns in the order of the index rows; a disabled
            // comment on any index marks KeysDisabled.
            if (db.FieldByName(QStringLiteral("key_name")).toUpper() == QLatin1String("PRIMARY"))
                shape.Key << db.FieldByName(QStringLiteral("column_name")).toLatin1();
            if (db.FieldByName(QStringLiteral("comment")) == QLatin1String("disabled"))
                shape.KeysDisabled = true;
        }
    } else {
        shape.Error = db.LastError();
    }
    // The condition is never true, so the query returns no rows but still gives the column names.
    db.Query(QStringLiteral("SELECT * FROM `") + table + QStringLiteral("` WHERE 1<>1"));
    if (db.LastError().isEmpty()) {
        for (const QString& c : std::as_const(db.Columns()))
            shape.Columns << c.toLatin1();
    } else if (shape.Error.isEmpty()) {
        shape.Error = db.LastError();
    }
    db.SetStreaming(streaming);
    // Records the positions of korrektur and korrektur2; a table without them keeps the shape's
    // defaults.
    for (int i = 0; i < shape.Columns.size(); ++i) {
        if (shape.Columns[i] == "korrektur")
            shape.Korrektur = i;
        else if (shape.Columns[i] == "korrektur2")
            shape.Korrektur2 = i;
    }
    return shape;
}

QList<TColumnType> ReadColumnTypes(TMysqlObj& db, const QString& table, bool* ok)
{
    QList<TColumnType> list;
    const bool streaming = db.Streaming();
    db.SetStreaming(false);
    db.Query(QStringLiteral("SELECT COLUMN_NAME,COLUMN_TYPE,IS_NULLABLE,IFNULL(CHARACTER_MAXIMUM_LENGTH,-1),"
                            "IFNULL(DATETIME_PRECISION,0) FROM information_schema.COLUMNS WHERE "
                            "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=")
             + TMysqlObj::Quote(table) + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
    while (db.LastError().isEmpty() && db.FetchRow())
        list << DescribeColumn(db.Field(1).toLatin1(), db.Field(2).toLatin1(), db.Field(3) == QLatin1String("YES"),
                               db.Field(4).toLongLong(), db.Field(5).toInt());
    *ok = db.LastError().isEmpty() && !list.isEmpty();
    // The times a timestamp can hold, in the session's time zone: the
    // seconds since 1970 the server counts (to 2038, or to 2106 on a newer
    // server).
    QByteArray first, last;
    for (TColumnType& c : list) {
        if (c.Kind != TColumnType::Timestamp)
            continue;
        if (first.isEmpty()) {
            // Queried only once a timestamp column appears. IFNULL takes the 2^31-1 bound where
            // the larger one is NULL, and left(19) keeps date and time to the second. After a
            // failure, the next timestamp column tries again.
            db.Query(QStringLiteral("SELECT FROM_UNIXTIME(1),IFNULL(FROM_UNIXTIME(4294967295),FROM_UNIXTIME(2147483647))"));
            if (db.LastError().isEmpty() && db.FetchRow()) {
                first = db.Field(1).toLatin1().left(19);
                last = db.Field(2).toLatin1().left(19);
            }
        }
        c.First = first;
        c.Last = last;
    }
    db.SetStreaming(streaming);
    return list;
}

// --- file names and the login row ----------------------------------------------------

QString ExchangeFileName(const QString& file, const QString& database)
{
    const QString sep = QStringLiteral("/");
    QString name = QDir::fromNativeSeparators(file);
    // An existing directory gets a trailing slash. When the last part then has no dot, database
    // plus ".bak" is appended: an existing directory "C:\daten" becomes "C:/daten/" followed by
    // the database name and ".bak".
    if (!name.isEmpty() && !name.endsWith(sep) && QFileInfo(name).isDir())
        name += sep;
    const QString last = name.mid(name.lastIndexOf(sep) + 1);
    if (!last.contains(QLatin1Char('.')))
        name += database + QStringLiteral(".bak");
    return name;
}

void NoteExport(TMysqlObj& db)
{
    // Stamps the export and both korrektur columns of this login's row with the server's current
    // time.
    db.Query(QStringLiteral("UPDATE user_login SET export=NOW(),korrektur=NOW(),korrektur2=NOW() WHERE id=")
             + TMysqlObj::Quote(db.LoginId()));
}

void NoteImport(TMysqlObj& db)
{
    db.Query(QStringLiteral("UPDATE user_login SET import=NOW(),korrektur=NOW(),korrektur2=NOW() WHERE id=")
             + TMysqlObj::Quote(db.LoginId()));
}

// --- threads and connections ------------------------------------------------------------

bool ConnectLike(TMysqlObj& conn, const TLogin& like)
{
    // Error display is switched off before connecting with the other login's data.
    conn.SetShowErrors(false);
    return conn.Connect(like, false);
}

QString CentralServerHost(const TIniFile* settings, bool internet)
{
    // the deployment's two addresses of the central server; the settings
    // may name others (a test server, a moved central server)
    const QString key = internet ? QStringLiteral("ServerInternet") : QStringLiteral("ServerLokal");
    const QString def = internet ? QStringLiteral("zentrale.lomvira.de") : QStringLiteral("192.168.1.1");
    // Without settings the built-in address is used; with settings, an entry under Synchronisieren
    // can replace it.
    return settings ? settings->ReadString(QStringLiteral("Synchronisieren"), key, def) : def;
}
