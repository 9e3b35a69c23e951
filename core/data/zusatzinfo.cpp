/*
 * Reads the item definitions from zuinfo.ini, or the built-in defaults when the file is missing,
 * and moves one athlete's week of values between spinfo and the grid texts. Items are addressed by
 * their code, and only items that pass Storable are queried or written. Values cross between the
 * two forms through ZusatzinfoValueText and ZusatzinfoStoredValue, which scale by 10 to the item's
 * decimals. Load and save share weekCondition, so both touch the same rows, from the Monday up to
 * the next Monday.
 */
#include "zusatzinfo.h"

#include "intent.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "lists.h"
#include "windows1252.h"
#include "files.h"

#include <QDate>
#include <QFile>

#include <cmath>
#include <limits>

const QString ZusatzinfoHeader = QStringLiteral("Bezeichnung;Art;Length;Dezimal;Min;Max;Anfang;Diff;Einheit,Art");

namespace {


qint64 power10(int decimals)
{
    // Callers bound decimals to 0..9, so the result is at most 10^9 and stays in range.
    qint64 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

QString nextMonday(const QString& monday)
{
    // Seven days on, used as the exclusive upper bound of the week; an invalid Monday would give
    // an empty text, which is why the callers check the date first.
    return QDate::fromString(monday, QStringLiteral("yyyy-MM-dd")).addDays(7).toString(QStringLiteral("yyyy-MM-dd"));
}

// The week's rows of one item: spid, code and the week's range.
QString weekCondition(const QString& spid, const QString& code, const QString& monday)
{
    return QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND art=") + TMysqlObj::Quote(code)
        + QStringLiteral(" AND von>=") + TMysqlObj::Quote(monday) + QStringLiteral(" AND von<") + TMysqlObj::Quote(nextMonday(monday))
        + QStringLiteral(" AND del=\"N\"");
}

bool validMonday(const QString& monday)
{
    return QDate::fromString(monday, QStringLiteral("yyyy-MM-dd")).isValid();
}

}  // namespace

TZusatzinfoDef TZusatzinfoDef::FromLine(const QString& line)
{
    TZusatzinfoDef d;
    d.Line = line;
    d.Name = ListField(line, 1);
    d.Code = ListField(line, 2);
    d.Length = ListFieldInt(line, 3);
    d.Dezimal = ListFieldInt(line, 4);
    d.Minimum = ListFieldInt(line, 5);
    d.Maximum = ListFieldInt(line, 6);
    d.AnfWert = ListField(line, 7);
    d.ClkDiff = ListField(line, 8);
    d.Unit = ListField(line, 9);
    d.Aggregate = ListField(line, 10);
    return d;
}

bool TZusatzinfoDef::Storable() const
{
    return !Code.isEmpty() && Code.size() <= kZusatzinfoCodeWidth && FirstUnstorableChar(Code) < 0;
}

int TZusatzinfoDef::Decimals() const
{
    return qBound(0, Dezimal, 9);
}

QStringList ZusatzinfoDefaultLines()
{
    return {
        QStringLiteral("Körpergewicht;KG;5;2;20;200;100,00;0,1;kg;MAX"),
        QStringLiteral("Körperhöhe;KH;3;0;130;220;170;1;cm;MAX"),
        QStringLiteral("Körperfett;KF;4;1;2;40;20;0,1;%;MIN"),
        QStringLiteral("Creatin;CRE;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("Glutaplast;GPL;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("Protiplast;PPL;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("Regenaplast;RPL;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("Energoplast;EPL;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("Protipur;PP;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("Omega 3;OM3;3;0;0;500;0;5;g;SUM"),
        QStringLiteral("CH alpha;CHA;3;0;0;500;0;5;g;SUM"),
    };
}

QString ZusatzinfoFileName()
{
    return WorkDir() + QStringLiteral("zuinfo.ini");
}

bool EnsureZusatzinfoFile(QString* error)
{
    QFile f(ZusatzinfoFileName());
    if (f.exists())
        return true;
    // Written as Latin-1 with CR LF, the form the reader below expects; the umlauts of the default
    // names are Latin-1 characters.
    QByteArray bytes = ZusatzinfoHeader.toLatin1() + "\r\n";
    for (const QString& line : ZusatzinfoDefaultLines())
        bytes += line.toLatin1() + "\r\n";
    // A short write or a failed flush counts as failure just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool ReadZusatzinfoDefs(QVector<TZusatzinfoDef>& defs, QString* error)
{
    defs.clear();
    QFile f(ZusatzinfoFileName());
    if (!f.exists()) {
        // the items the daily information window lays the file down with:
        // what it shows, every other reader shows
        for (const QString& line : ZusatzinfoDefaultLines())
            defs << TZusatzinfoDef::FromLine(line);
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // a final line end closes the last line; it does not start an empty one
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Starts at 1 to skip the header line; a CR left by a CR LF ending is cut per line. Empty
    // lines in between still become items, with an empty code that Storable rejects.
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        defs << TZusatzinfoDef::FromLine(line);
    }
    return true;
}

QString ZusatzinfoAggregate(const QString& text)
{
    const QString a = text.trimmed().toUpper();
    if (a == QLatin1String("MAX") || a == QLatin1String("MIN") || a == QLatin1String("SUM"))
        return a;
    return QString();
}

QString ZusatzinfoValueText(qint64 stored, int decimals)
{
    decimals = qBound(0, decimals, 9);
    const qint64 p = power10(decimals);
    const bool negative = stored < 0;
    // The magnitude is taken without negating stored directly, so the smallest qint64 does not
    // overflow. Example: -1234 with 2 decimals gives 1234, then "12" and ",34", then the sign:
    // "-12,34"; 5 with 2 decimals gives "0,05".
    const quint64 a = negative ? quint64(-(stored + 1)) + 1 : quint64(stored);
    QString text = QString::number(a / quint64(p));
    if (decimals > 0)
        text += QLatin1Char(',') + QStringLiteral("%1").arg(a % quint64(p), decimals, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

qint64 ZusatzinfoStoredValue(const QString& text, int decimals)
{
    // Example: "72,5" with 2 decimals is 72.5 * 100 = 7250.
    const double v = RoundHalfEven(TextToFloat(text) * double(power10(qBound(0, decimals, 9))));
    // info_zahl is a 32-bit column
    if (!std::isfinite(v))
        return 0;
    return qint64(qBound(double(std::numeric_limits<qint32>::min()), v, double(std::numeric_limits<qint32>::max())));
}

TZusatzinfoWeek LoadZusatzinfoWeek(TMysqlObj& db, const QString& spid, const QString& monday,
                                   const QVector<TZusatzinfoDef>& defs)
{
    // Starts with an empty text for every item and day, so items that are skipped, fail or have no
    // rows show empty.
    TZusatzinfoWeek week(defs.size(), QStringList(7, QString()));
    if (!validMonday(monday))
        return week;
    for (int i = 0; i < defs.size(); ++i) {
        if (!defs[i].Storable())
            continue;
        // MySQL's %w gives 0 for Sunday, which is mapped to 7 so that days run from Monday 1 to
        // Sunday 7.
        db.Query(QStringLiteral("SELECT IF(DATE_FORMAT(von,\"%w\")>0,DATE_FORMAT(von,\"%w\"),7) as tag,info_zahl "
                                "FROM spinfo")
                 + weekCondition(spid, defs[i].Code, monday) + QStringLiteral(" ORDER BY tag"));
        if (!db.LastError().isEmpty())
            continue;
        while (db.Next()) {
            const int day = db.Field(1).toInt();
            const QString raw = db.Field(2);
            if (day < 1 || day > 7)
                continue;
            bool ok = false;
            const qint64 stored = raw.toLongLong(&ok);
            // Column 1 is the day and 2 the value; a NULL or non-numeric value shows as empty, and
            // a second live row on the same day overwrites the first.
            week[i][day - 1] = ok ? ZusatzinfoValueText(stored, defs[i].Decimals()) : QString();
        }
    }
    return week;
}

void SaveZusatzinfoWeek(TMysqlObj& db, const QString& spid, const QString& monday,
                        const QVector<TZusatzinfoDef>& defs, const TZusatzinfoWeek& week, const QString& login)
{
    const QDate first = QDate::fromString(monday, QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return;
    // the whole week is written as one (intent): a crash leaves the
    // values as they were or as they were typed, never a part of them
    QStringList writes;
    for (int i = 0; i < defs.size(); ++i) {
        const TZusatzinfoDef& def = defs[i];
        if (!def.Storable())
            continue;
        // The item's live rows of the week are marked deleted first, so days emptied in the grid
        // stay deleted; this step leaves the user column as it was.
        writes << QStringLiteral("UPDATE spinfo SET del=\"Y\",korrektur=NOW(),korrektur2=NOW()")
                + weekCondition(spid, def.Code, monday);
        // An item without a row in week is only cleared.
        if (i >= week.size())
            continue;
        for (int day = 0; day < 7 && day < week[i].size(); ++day) {
            const QString cell = week[i][day];
            if (cell.isEmpty())
                continue;
            // Each filled day is written live again, dated by counting days from the Monday, with
            // its value converted by ZusatzinfoStoredValue.
            writes << QStringLiteral("REPLACE spinfo SET spid=") + TMysqlObj::Quote(spid) + QStringLiteral(",art=") + TMysqlObj::Quote(def.Code)
                    + QStringLiteral(",von=") + TMysqlObj::Quote(first.addDays(day).toString(QStringLiteral("yyyy-MM-dd")))
                    + QStringLiteral(",del=\"N\",korrektur=NOW(),korrektur2=NOW(),user=") + TMysqlObj::Quote(login)
                    + QStringLiteral(",info_zahl=")
                    + QString::number(ZusatzinfoStoredValue(cell, def.Decimals()));
        }
    }
    RunAsOne(db, writes);
}
