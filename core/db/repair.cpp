#include "repair.h"

#include "datafolder.h"
#include "files.h"
#include "mysqlobj.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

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

// The record of repairs whose message was not confirmed yet, in the data
// folder it concerns: a line per repair, its fields separated by tabs.
QString unconfirmedFile()
{
    return ProgramDir() + QStringLiteral("/data/lomviraxp.repairs");
}

QString field(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QByteArray lineOf(const TTableRepair& r)
{
    const QStringList fields{field(r.Table),
                             r.Repaired ? QStringLiteral("1") : QStringLiteral("0"),
                             r.Busy ? QStringLiteral("1") : QStringLiteral("0"),
                             QString::number(r.RowsBefore),
                             QString::number(r.RowsAfter),
                             field(r.Error),
                             field(r.Aside),
                             field(r.AsideError),
                             r.Interrupted ? QStringLiteral("1") : QStringLiteral("0")};
    return fields.join(QLatin1Char('\t')).toUtf8() + '\n';
}

// Writes the record with r in place of the last line of its table that
// was under way (or added), whole or not at all.
void keepUnconfirmed(const TTableRepair& r)
{
    QList<TTableRepair> kept = UnconfirmedRepairs();
    bool replaced = false;
    for (int i = int(kept.size()) - 1; i >= 0 && !replaced; --i)
        if (kept[i].Table == r.Table && kept[i].Interrupted && kept[i].Aside == r.Aside) {
            kept[i] = r;
            replaced = true;
        }
    if (!replaced)
        kept << r;
    QByteArray text;
    for (const TTableRepair& k : std::as_const(kept))
        text += lineOf(k);
    QSaveFile f(unconfirmedFile());
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size())
        f.commit();
}

}  // namespace

QList<TTableRepair> UnconfirmedRepairs()
{
    QList<TTableRepair> out;
    QFile f(unconfirmedFile());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList v = line.split(QLatin1Char('\t'));
        if (v.size() < 9 || v[0].isEmpty())
            continue;
        TTableRepair r;
        r.Table = v[0];
        r.Repaired = v[1] == QLatin1String("1");
        r.Busy = v[2] == QLatin1String("1");
        r.RowsBefore = v[3].toLongLong();
        r.RowsAfter = v[4].toLongLong();
        r.Error = v[5];
        r.Aside = v[6];
        r.AsideError = v[7];
        r.Interrupted = v[8] == QLatin1String("1");
        out << r;
    }
    return out;
}

void RepairsConfirmed()
{
    QFile::remove(unconfirmedFile());
}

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
    if (db.Embedded()) {
        // the repair writes over the damaged files: what it cannot keep may
        // still be read from a copy
        r.Aside = SetTableFilesAside(ProgramDir() + QStringLiteral("/data"), db.Database(), table, &r.AsideError);
        r.Interrupted = true;
        keepUnconfirmed(r);
        r.Interrupted = false;
    }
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
    if (db.Embedded())
        keepUnconfirmed(r);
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
                                        const std::function<void(const QString&, int, int)>& progress,
                                        const std::function<void(const QString&)>& checked)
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
        if (checked)
            checked(table);
    }
    return repairs;
}

QString RepairReport(const QList<TTableRepair>& repairs, const QString& context, bool logChangesLost)
{
    if (repairs.isEmpty())
        return QString();
    const QLocale german(QLocale::German);
    QStringList lines{context};
    bool failed = false, busy = false, lost = false;
    for (const TTableRepair& r : repairs) {
        QString line = QStringLiteral("Tabelle „") + r.Table + QStringLiteral("“: ");
        if (r.Interrupted) {
            line += QStringLiteral("ihre Reparatur wurde durch das Ende des Programms unterbrochen.");
        } else if (r.Busy) {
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
            // more than a few rows, or a share a coach would miss
            const qint64 gone = r.RowsBefore - r.RowsAfter;
            lost = lost || gone > 10 || gone * 10 > r.RowsBefore;
        } else if (r.RowsBefore == r.RowsAfter && !logChangesLost) {
            line += QStringLiteral("repariert; alle %1 Zeilen sind erhalten.").arg(german.toString(r.RowsAfter));
        } else {
            // the table's own count was damaged too, or the log that held
            // its last changes is gone
            line += QStringLiteral("repariert; %1 Zeilen sind erhalten.").arg(german.toString(r.RowsAfter));
        }
        if (!r.Aside.isEmpty())
            line += QStringLiteral(" Ihre Dateien vor der Reparatur liegen in „") + QDir::toNativeSeparators(r.Aside)
                + QStringLiteral("“.");
        else if (!r.AsideError.isEmpty())
            line += QStringLiteral(" Ihre beschädigten Dateien ließen sich vorher nicht beiseitelegen (") + r.AsideError
                + QStringLiteral(").");
        lines << line;
    }
    if (failed || lost)
        lines << QStringLiteral("Bitte beenden Sie das Programm und spielen Sie eine Sicherung des Ordners „data“ "
                                "zurück; bis dahin fehlen dem Programm Daten dieser Tabellen.");
    if (busy)
        lines << QStringLiteral("Bitte reparieren Sie sie, sobald keine andere Arbeit mehr läuft: Menü „Datei“, "
                                "„Verwalten“, Aktion „Reparieren“.");
    if (logChangesLost)
        lines << QStringLiteral("Die Änderungen der letzten Augenblicke vor dem Absturz standen nur im beiseitegelegten "
                                "Serverprotokoll und können fehlen.");
    if (!failed && !busy && !lost)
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
