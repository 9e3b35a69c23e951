#include "repair.h"

#include "mysqlobj.h"

#include <QLocale>
#include <QRegularExpression>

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
// row is the status row with "OK" (CHECK and REPAIR end with it) and no row
// reports an error.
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
    const QStringList result = resultLines(db, &type, &text);
    lines << result;
    // a MEDIUM check reports what it found in error rows and may still end "OK"
    bool error = false;
    for (const QString& line : result)
        error = error || line.section(QStringLiteral(" | "), 2, 2).compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
    return !error && type.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0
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

TTableRepair RepairDamagedTable(TMysqlObj& db, const QString& table)
{
    TTableRepair r;
    r.Table = table;
    const QStringList lines = RepairTable(db, table);
    // "... | repair | warning | Number of rows changed from 31164 to 31090"
    static const QRegularExpression& kRows = *new QRegularExpression(QStringLiteral("Number of rows changed from (\\d+) to (\\d+)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = kRows.match(line);
        if (m.hasMatch()) {
            r.RowsBefore = m.captured(1).toLongLong();
            r.RowsAfter = m.captured(2).toLongLong();
        }
    }
    const QString last = lines.value(lines.size() - 1);
    r.Repaired = last.section(QStringLiteral(" | "), 2, 2).compare(QLatin1String("status"), Qt::CaseInsensitive) == 0
        && last.section(QStringLiteral(" | "), 3) == QLatin1String("OK");
    if (!r.Repaired) {
        // another connection kept the table (the caller's wait is bounded)
        r.Busy = lines.join(QLatin1Char('\n')).contains(QLatin1String("Lock wait timeout"), Qt::CaseInsensitive);
        QStringList errors;
        for (const QString& line : lines)
            if (line.section(QStringLiteral(" | "), 2, 2).compare(QLatin1String("error"), Qt::CaseInsensitive) == 0
                || !line.contains(QStringLiteral(" | ")))
                errors << line.section(QStringLiteral(" | "), -1);
        r.Error = (errors.isEmpty() ? QStringList{last.section(QStringLiteral(" | "), -1)} : errors).join(QStringLiteral("; "));
    } else if (r.RowsAfter < 0) {
        // no row was lost: the table counts them itself
        const bool show = db.ShowErrors();
        db.SetShowErrors(false);
        const QString count = db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QuotedTableName(table));
        db.SetShowErrors(show);
        if (db.LastError().isEmpty() && !count.isEmpty())
            r.RowsBefore = r.RowsAfter = count.toLongLong();
    }
    return r;
}

bool TableIsWhole(TMysqlObj& db, const QString& table, bool readRows)
{
    // FAST: only a table not closed cleanly; MEDIUM: its rows too. A QUICK
    // check leaves the data file unread and calls a table whose data file a
    // kill left longer than its index knows "OK".
    QStringList lines;
    return tableStatement(db, QStringLiteral("CHECK TABLE ") + QuotedTableName(table)
                                  + (readRows ? QStringLiteral(" MEDIUM") : QStringLiteral(" FAST MEDIUM")),
                          lines);
}

QList<TTableRepair> RepairCrashedTables(TMysqlObj& db, const QStringList& whole, bool all,
                                        const std::function<void(const QString&, int, int)>& progress)
{
    QList<TTableRepair> repairs;
    const QStringList tables = DatabaseTables(db);
    for (int i = 0; i < tables.size(); ++i) {
        const QString& table = tables[i];
        if (progress)
            progress(table, i, int(tables.size()));
        // a table closed cleanly whose files changed since is read whole:
        // its pages carry checksums that only a read of every page compares
        if (!TableIsWhole(db, table, all || whole.contains(table)))
            repairs << RepairDamagedTable(db, table);
    }
    return repairs;
}

QString RepairReport(const QList<TTableRepair>& repairs, const QString& context)
{
    if (repairs.isEmpty())
        return QString();
    const QLocale german(QLocale::German);
    QStringList lines{context};
    bool failed = false, busy = false;
    for (const TTableRepair& r : repairs) {
        QString line = QStringLiteral("Tabelle „") + r.Table + QStringLiteral("“: ");
        if (r.Busy) {
            busy = true;
            line += QStringLiteral("sie ist gerade in Gebrauch und wurde noch nicht repariert.");
        } else if (!r.Repaired) {
            failed = true;
            line += QStringLiteral("die Reparatur ist misslungen (") + r.Error + QStringLiteral(").");
        } else if (r.RowsAfter < 0) {
            line += QStringLiteral("repariert.");
        } else if (r.RowsBefore > r.RowsAfter) {
            line += QStringLiteral("repariert; %1 von %2 Zeilen sind erhalten, %3 waren nicht mehr lesbar.")
                        .arg(german.toString(r.RowsAfter), german.toString(r.RowsBefore),
                             german.toString(r.RowsBefore - r.RowsAfter));
        } else if (r.RowsBefore == r.RowsAfter) {
            line += QStringLiteral("repariert; alle %1 Zeilen sind erhalten.").arg(german.toString(r.RowsAfter));
        } else {
            // the table's own count was damaged too
            line += QStringLiteral("repariert; %1 Zeilen sind erhalten.").arg(german.toString(r.RowsAfter));
        }
        lines << line;
    }
    if (failed)
        lines << QStringLiteral("Bitte beenden Sie das Programm und spielen Sie eine Sicherung des Ordners „data“ "
                                "zurück; bis dahin fehlen dem Programm Daten dieser Tabellen.");
    if (busy)
        lines << QStringLiteral("Bitte reparieren Sie sie, sobald keine andere Arbeit mehr läuft: Menü „Datei“, "
                                "„Verwalten“, Aktion „Reparieren“.");
    if (!failed && !busy)
        lines << QStringLiteral("Bitte prüfen Sie die zuletzt eingegebenen Daten dieser Tabellen.");
    return lines.join(QLatin1Char('\r'));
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
