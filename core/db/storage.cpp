#include "storage.h"

#include "mysqlobj.h"
#include "repair.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

QString TableEngine()
{
    return QStringLiteral("Aria");
}

QString TableEngineOptions()
{
    // PAGE is the only row format Aria logs; a table converted from a
    // MyISAM table with an explicit ROW_FORMAT would otherwise keep that
    // format and, with it, stay outside the log
    return QStringLiteral("ENGINE=Aria TRANSACTIONAL=1 ROW_FORMAT=PAGE");
}

namespace {

const QString kTablesQuery = QStringLiteral("SELECT TABLE_NAME,ENGINE,CREATE_OPTIONS,IFNULL(DATA_LENGTH,0)+IFNULL(INDEX_LENGTH,0) "
                                            "FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                                            "TABLE_TYPE=\"BASE TABLE\"");

// Whether the current row of kTablesQuery is a table in the crash-safe engine.
bool loggedRow(TMysqlObj& db)
{
    const bool engine = db.Field(2).compare(TableEngine(), Qt::CaseInsensitive) == 0;
    const QString options = db.Field(3).toLower();
    // an Aria table is logged only with transactional=1 and the page
    // format (the default when none is named)
    return engine && options.contains(QLatin1String("transactional=1"))
        && (!options.contains(QLatin1String("row_format=")) || options.contains(QLatin1String("row_format=page")));
}

std::mutex enginesMutex;
QHash<QString, bool> knownEngines;  // "database|table"
QHash<QString, QStringList> knownKeys;  // "host|database|table"
QHash<QString, QStringList> knownKeyTypes;  // "host|database|table"

// A table's name in what is known of the tables of every server.
QString knownName(TMysqlObj& db, const QString& table)
{
    return db.Host().toLower() + QLatin1Char('|') + db.Database() + QLatin1Char('|') + table;
}

// What is known of the named table, if anything.
std::optional<QStringList> known(const QHash<QString, QStringList>& what, const QString& name)
{
    std::lock_guard<std::mutex> lock(enginesMutex);
    const auto it = what.constFind(name);
    if (it == what.constEnd())
        return std::nullopt;
    return *it;
}

}  // namespace

bool TablesCrashSafe(TMysqlObj& db, const QStringList& tables)
{
    const QString prefix = db.Database() + QLatin1Char('|');
    QStringList unknown;
    {
        std::lock_guard<std::mutex> lock(enginesMutex);
        for (const QString& t : tables) {
            const auto it = knownEngines.constFind(prefix + t);
            if (it == knownEngines.constEnd())
                unknown << t;
            else if (!*it)
                return false;
        }
    }
    if (unknown.isEmpty())
        return true;
    QStringList names;
    for (const QString& t : unknown)
        names << TMysqlObj::Quote(t);
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    db.Query(kTablesQuery + QStringLiteral(" AND TABLE_NAME IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')'));
    db.SetShowErrors(show);
    if (!db.LastError().isEmpty())
        return false;
    QHash<QString, bool> found;
    while (db.Next())
        found.insert(db.Field(1), loggedRow(db));
    bool all = true;
    std::lock_guard<std::mutex> lock(enginesMutex);
    for (const QString& t : unknown) {
        const bool safe = found.value(t, false);
        knownEngines.insert(prefix + t, safe);
        all = all && safe;
    }
    return all;
}

std::atomic<int> definitionsSeen{0};

int TableDefinitionsSeen()
{
    return definitionsSeen.load();
}

void ForgetTableEngines()
{
    ++definitionsSeen;
    std::lock_guard<std::mutex> lock(enginesMutex);
    knownEngines.clear();
    knownKeys.clear();
    knownKeyTypes.clear();
}

std::optional<QStringList> TablePrimaryKey(TMysqlObj& db, const QString& table)
{
    const QString name = knownName(db, table);
    if (const std::optional<QStringList> key = known(knownKeys, name))
        return key;
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    db.Query(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
                            "TABLE_NAME=%1 AND INDEX_NAME=\"PRIMARY\" ORDER BY SEQ_IN_INDEX")
                 .arg(TMysqlObj::Quote(table)));
    db.SetShowErrors(show);
    QStringList key;
    while (db.LastError().isEmpty() && db.Next())
        key << db.Field(1);
    if (!db.LastError().isEmpty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(enginesMutex);
    knownKeys.insert(name, key);
    return key;
}

std::optional<QStringList> TableKeyTypes(TMysqlObj& db, const QString& table)
{
    const QString name = knownName(db, table);
    if (const std::optional<QStringList> types = known(knownKeyTypes, name))
        return types;
    const std::optional<QStringList> key = TablePrimaryKey(db, table);
    if (!key)
        return std::nullopt;
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    // another unique index, or a column that numbers itself, gives a row a
    // key its statement does not spell out
    const QString quoted = TMysqlObj::Quote(table);
    const int others = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() "
                                                  "AND TABLE_NAME=%1 AND NON_UNIQUE=0 AND INDEX_NAME<>\"PRIMARY\"")
                                       .arg(quoted));
    QHash<QString, QString> types;
    bool counting = false;
    if (db.LastError().isEmpty()) {
        db.Query(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS WHERE "
                                "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=%1")
                     .arg(quoted));
        while (db.LastError().isEmpty() && db.Next()) {
            types.insert(db.Field(1).toLower(), db.Field(2).toLower());
            counting = counting || db.Field(3).contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
        }
    }
    db.SetShowErrors(show);
    if (!db.LastError().isEmpty())
        return std::nullopt;
    QStringList out;
    for (const QString& c : *key)
        out << types.value(c.toLower());
    if (others != 0 || counting || out.contains(QString()))
        out.clear();
    std::lock_guard<std::mutex> lock(enginesMutex);
    knownKeyTypes.insert(name, out);
    return out;
}

const QList<TProgramIndex>& ProgramIndexes()
{
    // whether any entry has no user is asked after every closed window; the
    // index answers it without reading the table
    static const QList<TProgramIndex>& kIndexes = *new QList<TProgramIndex>{{"te_ueb", "user", "`user`"}};
    return kIndexes;
}

namespace {
// A table from this size on takes seconds to copy, long enough for the bar
// to move while it is converted.
constexpr qint64 kFollowedBytes = 16 * 1024 * 1024;
}  // namespace

QList<TTableToConvert> TablesToConvert(TMysqlObj& db)
{
    db.Query(kTablesQuery);
    QList<TTableToConvert> out;
    while (db.LastError().isEmpty() && db.Next()) {
        out.append({db.Field(1), db.Field(4).toLongLong(), loggedRow(db) ? QString() : TableEngineOptions()});
    }
    for (const TProgramIndex& index : ProgramIndexes()) {
        const QString table = QString::fromLatin1(index.Table);
        auto it = std::find_if(out.begin(), out.end(), [&](const TTableToConvert& t) { return t.Name == table; });
        if (it == out.end())
            continue;
        const QString has = db.QueryValue(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
                           "TABLE_NAME=%1 AND INDEX_NAME=%2")
                .arg(TMysqlObj::Quote(table), TMysqlObj::Quote(QString::fromLatin1(index.Name))));
        if (!db.LastError().isEmpty() || has.toInt() > 0)
            continue;
        // one copy of the table does both
        it->Changes += (it->Changes.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("ADD INDEX `")
            + QString::fromLatin1(index.Name) + QStringLiteral("` (") + QString::fromLatin1(index.Columns) + QLatin1Char(')');
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](const TTableToConvert& t) { return t.Changes.isEmpty(); }),
              out.end());
    // the small tables first: most of them are done before the long wait
    std::stable_sort(out.begin(), out.end(),
                     [](const TTableToConvert& a, const TTableToConvert& b) { return a.Bytes < b.Bytes; });
    return out;
}

QStringList ConvertTables(TMysqlObj& db, const std::function<void(const QString&, qint64, qint64)>& progress)
{
    const QList<TTableToConvert> tables = TablesToConvert(db);
    qint64 total = 0;
    for (const TTableToConvert& t : tables)
        total += t.Bytes;
    qint64 done = 0;
    QStringList failed;
    for (const TTableToConvert& t : tables) {
        if (progress)
            progress(t.Name, done, total);
        const QString alter = QStringLiteral("ALTER TABLE ") + QuotedTableName(t.Name) + QLatin1Char(' ') + t.Changes;
        // a large table takes minutes: the bar follows the server's count
        if (t.Bytes >= kFollowedBytes && progress)
            db.QueryWithProgress(alter, [&](double fraction) {
                progress(t.Name, done + qint64(double(t.Bytes) * fraction), total);
            });
        else
            db.Query(alter);
        if (!db.LastError().isEmpty())
            failed << t.Name;
        done += t.Bytes;
    }
    if (progress)
        progress(QString(), total, total);
    return failed;
}
