#include "repair.h"

#include "mysqlobj.h"

namespace {

// The rows of the connection's result, each as its values joined by " | ";
// the message type and text of the last one.
QStringList resultLines(TMysqlObj& db, QString* type = nullptr, QString* text = nullptr)
{
    QStringList lines;
    while (db.Next()) {
        QStringList values;
        for (int i = 1; i <= db.Columns().size(); ++i)
            values << db.Field(i);
        lines << values.join(QStringLiteral(" | "));
        if (type)
            *type = db.FieldByName(QStringLiteral("msg_type"));
        if (text)
            *text = db.FieldByName(QStringLiteral("msg_text"));
    }
    return lines;
}

// Runs a table statement and collects its result rows; true when the last
// row is the status row with "OK" (CHECK and REPAIR end with it).
bool tableStatement(TMysqlObj& db, const QString& sql, QStringList& lines)
{
    const bool show = db.ShowErrors();
    // a damaged table is expected here: its errors are results, not boxes
    db.SetShowErrors(false);
    db.Query(sql);
    db.SetShowErrors(show);
    if (!db.LastError().isEmpty()) {
        lines << db.LastError();
        return false;
    }
    QString type, text;
    lines << resultLines(db, &type, &text);
    return type.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0
        && (text == QLatin1String("OK") || text.startsWith(QLatin1String("Table is already up to date")));
}

}  // namespace

QString QuotedTableName(const QString& table)
{
    return QLatin1Char('`') + QString(table).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

QStringList RepairTable(TMysqlObj& db, const QString& table)
{
    QStringList lines;
    const QString repair = QStringLiteral("REPAIR TABLE ") + QuotedTableName(table);
    // An Aria table rebuilt from its definition has every row back but ends
    // its USE_FRM repair with "Operation failed"; a plain repair after it
    // finishes the table and says OK.
    if (!tableStatement(db, repair, lines) && !tableStatement(db, repair + QStringLiteral(" USE_FRM"), lines))
        tableStatement(db, repair, lines);
    return lines;
}

QStringList RepairCrashedTables(TMysqlObj& db)
{
    QStringList repaired;
    for (const QString& table : DatabaseTables(db)) {
        QStringList lines;
        if (tableStatement(db, QStringLiteral("CHECK TABLE ") + QuotedTableName(table) + QStringLiteral(" FAST QUICK"), lines))
            continue;
        RepairTable(db, table);
        repaired << table;
    }
    return repaired;
}

QStringList DatabaseTables(TMysqlObj& db)
{
    QStringList tables;
    db.Query(QStringLiteral("SHOW TABLES"));
    while (db.Next())
        tables << db.Field(1);
    return tables;
}

QStringList MaintainTable(TMysqlObj& db, TTableAction action, const QString& table)
{
    const char* statement = nullptr;
    switch (action) {
    case TTableAction::Check: statement = "CHECK TABLE "; break;
    case TTableAction::Analyze: statement = "ANALYZE TABLE "; break;
    case TTableAction::Optimize: statement = "OPTIMIZE TABLE "; break;
    case TTableAction::Repair: return RepairTable(db, table);
    }
    // the name comes from the server; quoting keeps any name one identifier
    db.Query(QLatin1String(statement) + QuotedTableName(table));
    if (!db.LastError().isEmpty())
        return {};
    return resultLines(db);
}
