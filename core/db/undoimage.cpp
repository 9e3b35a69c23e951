// The images that make a failed write whole: what each statement may touch,
// kept before it runs, and the undo that sets every touched row back
// (TMysqlObj::TUnitGuard).

#include "intent.h"
#include "intent_p.h"

#include "mysqlobj.h"
#include "storage.h"

#include <QHash>
#include <QSet>

using namespace intentimpl;

namespace {

// A condition that selects the rows under the keys and only few others:
// each key column in the values it takes where those make few more keys
// than there are (one statement's rows share most of their key), else the
// keys one by one. Cheap for the server to plan and to look up.
QString keysCondition(const QStringList& key, const QList<QStringList>& rows)
{
    QList<QStringList> distinct(key.size());
    double keys = 1;
    for (int k = 0; k < key.size(); ++k) {
        for (const QStringList& row : rows) {
            if (!distinct[k].contains(row[k]))
                distinct[k] << row[k];
        }
        keys *= double(distinct[k].size());
    }
    QStringList parts;
    if (keys <= 4.0 * double(rows.size()) + 16) {
        for (int k = 0; k < key.size(); ++k)
            parts << QuotedName(key[k]) + (distinct[k].size() == 1 ? QLatin1Char('=') + distinct[k][0]
                                                                   : QStringLiteral(" IN (") + distinct[k].join(QLatin1Char(',')) + QLatin1Char(')'));
        return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    for (const QStringList& row : rows) {
        QStringList each;
        for (int k = 0; k < key.size(); ++k)
            each << QuotedName(key[k]) + QLatin1Char('=') + row[k];
        parts << QLatin1Char('(') + each.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace

namespace intentimpl {

bool BuildGuard(TMysqlObj& db, const QStringList& statements, TMysqlObj::TUnitGuard* guard, bool spelled, TUnguarded* why)
{
    QStringList tables;
    QHash<QString, QStringList> keys;
    QList<TShape> shapes;
    for (const QString& sql : statements) {
        TShape shape;
        if (!WriteShape(sql, &shape)) {
            *why = {sql, QString()};
            return false;
        }
        if (!keys.contains(shape.Table)) {
            // the lookup's own outcome: the connection's error may be an
            // earlier statement's when the key was known already
            const std::optional<QStringList> key = TablePrimaryKey(db, shape.Table);
            if (!key) {
                *why = {sql, db.LastError()};
                return false;
            }
            keys.insert(shape.Table, *key);
            tables << shape.Table;
        }
        shapes << shape;
    }
    // the tables whose image is taken once: what selects the rows to keep,
    // and the keys written
    QHash<QString, QStringList> selects;
    QHash<QString, QString> written;
    for (const QString& t : tables) {
        const QStringList key = keys.value(t);
        // (a failed lookup leaves the images to be taken per statement)
        const QStringList types = spelled && !key.isEmpty() ? TableKeyTypes(db, t).value_or(QStringList()) : QStringList();
        if (types.size() != key.size() || key.isEmpty())
            continue;
        QStringList select;
        QList<QStringList> rows;
        bool once = true;
        for (int i = 0; once && i < statements.size(); ++i) {
            const TShape& s = shapes[i];
            if (s.Table != t)
                continue;
            if (s.Verb == QLatin1String("DELETE") || s.Verb == QLatin1String("UPDATE")) {
                once = s.Verb == QLatin1String("DELETE") || !SetsKey(statements[i], s, key);
                select << QLatin1Char('(') + s.Where + QLatin1Char(')');
            } else {
                once = SpelledKeys(statements[i], s, key, types, &rows);
            }
        }
        if (!once)
            continue;
        if (!rows.isEmpty()) {
            written.insert(t, keysCondition(key, rows));
            select << written.value(t);
        }
        selects.insert(t, select);
    }
    const auto temp = [](const QString& kind, const QString& table) {
        return QuotedName(QStringLiteral("lom_unit_") + kind + QLatin1Char('_') + table);
    };
    // the images kept once stay for the connection, emptied before each
    // write (named after the definitions they copy); the others go with it
    QStringList first, names;
    for (const QString& t : tables) {
        if (!selects.contains(t))
            names << temp(QStringLiteral("dry"), t) << temp(QStringLiteral("image"), t) << temp(QStringLiteral("touched"), t);
    }
    if (!names.isEmpty()) {
        const QString drop = QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + names.join(QLatin1Char(','));
        guard->Setup << drop;
        guard->Teardown << drop;
    }
    if (!selects.isEmpty())
        guard->Setup << QStringLiteral("SET @lom_unit_kept=0");
    // the undo of a table runs only when a statement of the write reached it
    const auto undo = [guard](const QString& table, const QString& step) {
        guard->Undo << step;
        guard->UndoTables << table;
    };
    for (const QString& t : tables) {
        const QString dry = temp(QStringLiteral("dry"), t), image = temp(QStringLiteral("image"), t),
                      touched = temp(QStringLiteral("touched"), t);
        QStringList key;
        for (const QString& c : keys.value(t))
            key << QuotedName(c);
        const QString k = key.join(QLatin1Char(','));
        if (selects.contains(t)) {
            const QString kept = QuotedName(QStringLiteral("lom_kept_%1_").arg(TableDefinitionsSeen()) + t);
            guard->Setup << QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + kept + QStringLiteral(" LIKE ") + QuotedName(t)
                         << QStringLiteral("DELETE FROM ") + kept;
            // a definition changed from outside shows as a failure: the
            // next write lays the table down anew
            guard->Reset << QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + kept;
            first << QStringLiteral("INSERT ") + kept + QStringLiteral(" SELECT * FROM ") + QuotedName(t)
                    + QStringLiteral(" WHERE ") + selects.value(t).join(QStringLiteral(" OR "));
            // a row under those keys now is in the image or new
            if (written.contains(t))
                undo(t, QStringLiteral("DELETE FROM ") + QuotedName(t) + QStringLiteral(" WHERE @lom_unit_kept=1 AND ")
                            + written.value(t));
            undo(t, QStringLiteral("REPLACE ") + QuotedName(t) + QStringLiteral(" SELECT * FROM ") + kept);
            continue;
        }
        guard->Setup << QStringLiteral("CREATE TEMPORARY TABLE ") + image + QStringLiteral(" LIKE ") + QuotedName(t);
        if (key.isEmpty()) {
            undo(t, QStringLiteral("DELETE FROM ") + QuotedName(t));
            undo(t, QStringLiteral("INSERT ") + QuotedName(t) + QStringLiteral(" SELECT * FROM ") + image);
            continue;
        }
        guard->Setup << QStringLiteral("CREATE TEMPORARY TABLE ") + dry + QStringLiteral(" LIKE ") + QuotedName(t)
                     << QStringLiteral("CREATE TEMPORARY TABLE ") + touched + QStringLiteral(" (PRIMARY KEY (") + k
                + QStringLiteral(")) SELECT ") + k + QStringLiteral(" FROM ") + QuotedName(t) + QStringLiteral(" LIMIT 0");
        undo(t, QStringLiteral("DELETE FROM ") + QuotedName(t) + QStringLiteral(" WHERE (") + k + QStringLiteral(") IN (SELECT ") + k
                    + QStringLiteral(" FROM ") + touched + QLatin1Char(')'));
        undo(t, QStringLiteral("REPLACE ") + QuotedName(t) + QStringLiteral(" SELECT * FROM ") + image);
    }
    for (const TShape& shape : std::as_const(shapes))
        guard->Writes << shape.Table;
    if (!first.isEmpty())
        first << QStringLiteral("SET @lom_unit_kept=1");
    QSet<QString> wholeKept;
    for (int i = 0; i < statements.size(); ++i) {
        const TShape& s = shapes[i];
        const QString table = QuotedName(s.Table), dry = temp(QStringLiteral("dry"), s.Table),
                      image = temp(QStringLiteral("image"), s.Table), touched = temp(QStringLiteral("touched"), s.Table);
        QStringList before = i == 0 ? first : QStringList();
        QStringList key;
        for (const QString& c : keys.value(s.Table))
            key << QuotedName(c);
        if (selects.contains(s.Table)) {
            guard->Before << before;
            continue;
        }
        if (key.isEmpty()) {
            if (!wholeKept.contains(s.Table))
                before << QStringLiteral("INSERT ") + image + QStringLiteral(" SELECT * FROM ") + table;
            wholeKept.insert(s.Table);
            guard->Before << before;
            continue;
        }
        const QString k = key.join(QLatin1Char(','));
        const QString fresh = QStringLiteral(" AND (") + k + QStringLiteral(") NOT IN (SELECT ") + k + QStringLiteral(" FROM ")
            + touched + QLatin1Char(')');
        const QString inDry = QLatin1Char('(') + k + QStringLiteral(") IN (SELECT ") + k + QStringLiteral(" FROM ") + dry
            + QLatin1Char(')');
        const QString onDry = statements[i].left(s.NameStart) + dry + statements[i].mid(s.NameEnd);
        const QString keep = QStringLiteral("INSERT IGNORE ") + image + QStringLiteral(" SELECT * FROM ") + table
            + QStringLiteral(" WHERE ");
        const QString note = QStringLiteral("INSERT IGNORE ") + touched + QStringLiteral(" SELECT ") + k + QStringLiteral(" FROM ");
        if (s.Verb == QLatin1String("DELETE")) {
            before << keep + QLatin1Char('(') + s.Where + QLatin1Char(')') + fresh
                   << note + table + QStringLiteral(" WHERE ") + s.Where;
        } else if (s.Verb == QLatin1String("UPDATE")) {
            // the rows it selects, and where they go when it changes their key
            before << QStringLiteral("DELETE FROM ") + dry
                   << QStringLiteral("INSERT ") + dry + QStringLiteral(" SELECT * FROM ") + table + QStringLiteral(" WHERE ") + s.Where
                   << onDry
                   << keep + QLatin1Char('(') + s.Where + QLatin1Char(')') + fresh << keep + inDry + fresh
                   << note + table + QStringLiteral(" WHERE ") + s.Where << note + dry;
        } else {
            // the rows it writes, and those stored under their keys
            before << QStringLiteral("DELETE FROM ") + dry << onDry << keep + inDry + fresh << note + dry;
        }
        guard->Before << before;
    }
    return true;
}

}  // namespace intentimpl
