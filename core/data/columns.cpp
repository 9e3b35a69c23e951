/*
 * Builds the SQL behind bound master-data windows: it reads a table's columns through SHOW
 * COLUMNS, selects a row by id, and renders a list of values as a SET clause.
 */
#include "columns.h"

#include "mysqlobj.h"
#include "repair.h"

#include <QRegularExpression>

QList<TColumnInfo> TableColumns(TMysqlObj& db, const QString& table)
{
    QList<TColumnInfo> cols;
    db.Query(QStringLiteral("SHOW COLUMNS FROM ") + QuotedTableName(table));
    if (!db.LastError().isEmpty())
        return cols;
    static const QRegularExpression sized(QStringLiteral("^(var)?char\\((\\d+)\\)"));
    while (db.Next()) {
        const QString type = db.FieldByName(QStringLiteral("type")).toLower();
        // Any type that is not textual, such as numbers and dates, gets EmptyIsNull. Only char(n)
        // and varchar(n) give a width: "varchar(40)" gives 40, "text" gives 0.
        const bool textual = type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"))
            || type.startsWith(QLatin1String("enum")) || type.startsWith(QLatin1String("set"));
        const QRegularExpressionMatch m = sized.match(type);
        cols.append(TColumnInfo{db.FieldByName(QStringLiteral("field")), !textual,
                                m.hasMatch() ? m.captured(2).toInt() : 0});
    }
    return cols;
}

void QueryRecordById(TMysqlObj& db, const QString& table, const QString& id)
{
    db.Query(QStringLiteral("SELECT * FROM ") + QuotedTableName(table) + QStringLiteral(" WHERE id=")
             + TMysqlObj::Quote(id));
}

QString SetList(const TMysqlObj& db, const QList<TColumnValue>& values)
{
    QStringList set;
    for (const TColumnValue& v : values) {
        QString value;
        switch (v.Kind) {
        case TColumnValue::Text: value = TMysqlObj::Quote(v.Value); break;
        case TColumnValue::Null: value = QStringLiteral("NULL"); break;
        case TColumnValue::Now: value = QStringLiteral("NOW()"); break;
        // The connection's user name is quoted just as a Text value is.
        case TColumnValue::Login: value = TMysqlObj::Quote(db.User()); break;
        }
        // Column names go in as given, unquoted.
        set << v.Column + QLatin1Char('=') + value;
    }
    return set.join(QLatin1Char(','));
}
