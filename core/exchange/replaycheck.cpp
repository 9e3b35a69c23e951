// The replay's first pass: every line of the file read, taken apart and
// held against the receiving tables and columns before anything runs; and
// what a refused file tells the user.

#include "replay_p.h"

#include "mysqlobj.h"
#include "scriptline.h"
#include "tableroles.h"

#include <algorithm>
#include <cstring>

namespace exchangeimpl {

void TReplay::refuse(int lineNo, const QString& why, TRefusal kind)
{
    if (!m_result.Ok)
        return;  // the first refusal says why the run stopped
    m_result.Ok = false;
    m_result.RefusedLine = lineNo;
    const QString what =
        kind == TRefusal::File
            ? QStringLiteral("Sie stammt nicht unverändert aus einem Datenexport oder einer MAZ-Datei; bitte lassen Sie "
                             "sie neu exportieren.")
            : kind == TRefusal::OtherDatabase
            ? QStringLiteral("Sie passt nicht zu dieser Datenbank (etwa aus einer anderen Programmversion).")
            : QStringLiteral("Bitte prüfen Sie die Datenbank (Datenbankpflege) und spielen Sie die Datei dann noch "
                             "einmal ein.");
    m_result.Error = QStringLiteral("Zeile %1 der Datei %2: %3. Die Datei wurde deshalb nicht eingespielt, es wurde "
                                    "nichts verändert. ")
                         .arg(lineNo)
                         .arg(m_result.FileName, why)
        + what;
}

// What speaks against a guarded DELETE and its INSERT as one row of s;
// empty when they fit.
QString TReplay::mismatch(const TTableShape& s, const QByteArray& del, const TScriptLine& d, const QByteArray& ins,
                          const TScriptLine& i) const
{
    if (s.Korrektur < 0 || d.KeyColumns.size() != s.Key.size())
        return QStringLiteral("die Zeile passt nicht zum Schlüssel der Tabelle %1").arg(QString::fromLatin1(s.Name));
    for (int k = 0; k < s.Key.size(); ++k)
        if (!sameName(d.KeyColumns[k], s.Key[k]) || k >= int(i.Values.size())
            || !SameKeyValue(SliceOf(del, d.KeyValues[size_t(k)]), SliceOf(ins, i.Values[size_t(k)])))
            return QStringLiteral("die Zeile passt nicht zur folgenden INSERT-Zeile");
    if (s.Korrektur >= int(i.Values.size()) || SliceOf(del, d.Korrektur) != SliceOf(ins, i.Values[size_t(s.Korrektur)]))
        return QStringLiteral("der Zeitstempel passt nicht zur folgenden INSERT-Zeile");
    return QString();
}

// The columns of a table of the receiving database, read once; null when
// the table cannot be read (its shape says why).
const QList<TColumnType>* TReplay::columns(const QByteArray& table)
{
    auto it = m_columns.constFind(table);
    if (it != m_columns.constEnd())
        return &*it;
    bool ok = false;
    const QList<TColumnType> list = ReadColumnTypes(m_db, QString::fromLatin1(table), &ok);
    return ok ? &*m_columns.insert(table, list) : nullptr;
}

// A line that cannot run as it stands refuses the file (true), with the
// reason; the rows of the installation's bookkeeping are skipped unread.
bool TReplay::refusedLine(const QByteArray& line, int lineNo, const TScriptLine& p)
{
    if (p.Form == TScriptForm::Fixed) {
        // the macrocycle file's statements: their tables must be here, and
        // the user they stamp the targets with must fit its column
        const QList<QByteArray> tables = p.FixedForm == kFixedDeleteLeavers ? QList<QByteArray>{"maz_sp", "sp"}
                                                                             : QList<QByteArray>{"ueb"};
        for (const QByteArray& t : tables)
            if (!m_tables.contains(t)) {
                refuse(lineNo, QStringLiteral("die Tabelle %1 gibt es in dieser Datenbank nicht").arg(QString::fromLatin1(t)),
                       TRefusal::OtherDatabase);
                return true;
            }
        if (p.FixedForm != kFixedDropTargets)
            return false;
        const QList<TColumnType>* cols = columns("ueb");
        for (const TColumnType& c : cols ? *cols : QList<TColumnType>())
            if (c.Name == "user") {
                const TSlice& user = p.Values.front();
                const QString fault = ValueFault(c, line.constData() + user.pos, user.len);
                if (!fault.isEmpty()) {
                    refuse(lineNo, QStringLiteral("der Benutzer passt nicht in die Spalte user: ") + fault);
                    return true;
                }
            }
        return false;
    }
    if (StaysInInstallation(QString::fromLatin1(p.Table)))
        return false;
    if (!m_tables.contains(p.Table)) {
        refuse(lineNo, QStringLiteral("die Tabelle %1 gibt es in dieser Datenbank nicht").arg(QString::fromLatin1(p.Table)),
               TRefusal::OtherDatabase);
        return true;
    }
    const TTableShape* s = shape(p.Table);
    const QList<TColumnType>* cols = columns(p.Table);
    if (lost())
        return true;
    if (!s->Error.isEmpty() || !cols) {
        refuse(lineNo,
               QStringLiteral("die Tabelle %1 kann nicht gelesen werden (%2)")
                   .arg(QString::fromLatin1(p.Table), s->Error.isEmpty() ? m_db.LastError() : s->Error),
               TRefusal::Table);
        return true;
    }
    if (p.Form == TScriptForm::GuardedDelete)
        return false;  // held against its INSERT by the caller
    const QString fault = RowFault(*cols, p.Table, line, p);
    if (fault.isEmpty())
        return false;
    refuse(lineNo, fault, cols->size() == int(p.Values.size()) ? TRefusal::File : TRefusal::OtherDatabase);
    return true;
}

// The first pass: every line is read and taken apart, and every value held
// against its column, before anything runs.
bool TReplay::check()
{
    QByteArray line, next;
    TScriptLine parsed, nextParsed;
    const QString foreign = QStringLiteral("keine Anweisung eines Austauschskripts oder einer MAZ-Datei");
    // a NUL byte in a line is no escaped NUL (\0) of an export: the line
    // may have been cut there by whatever wrote the file
    const auto malformed = [&](const QByteArray& l, TScriptLine* p, int no) {
        if (std::memchr(l.constData(), '\0', size_t(l.size()))) {
            refuse(no, QStringLiteral("die Zeile enthält ein NUL-Zeichen"));
            return true;
        }
        if (!ParseScriptLine(l, p)) {
            refuse(no, foreign);
            return true;
        }
        return false;
    };
    TThrottle throttle;
    while (readLine(&line)) {
        const int lineNo = m_lineNo;
        if (malformed(line, &parsed, lineNo) || refusedLine(line, lineNo, parsed))
            return false;
        if (parsed.Form == TScriptForm::GuardedDelete) {
            // the DELETE runs only together with its INSERT, never alone
            if (!readLine(&next)) {
                refuse(lineNo, QStringLiteral("auf die DELETE-Zeile folgt keine INSERT-Zeile"));
                return false;
            }
            if (malformed(next, &nextParsed, m_lineNo))
                return false;
            if (nextParsed.Form != TScriptForm::InsertIgnore || nextParsed.Table != parsed.Table) {
                refuse(lineNo, QStringLiteral("auf die DELETE-Zeile folgt nicht die INSERT-Zeile derselben Tabelle"));
                return false;
            }
            if (!StaysInInstallation(QString::fromLatin1(parsed.Table))) {
                const TTableShape& s = *shape(parsed.Table);
                for (const QByteArray& column : std::as_const(parsed.KeyColumns))
                    if (std::none_of(s.Columns.begin(), s.Columns.end(),
                                     [&](const QByteArray& c) { return sameName(c, column); })) {
                        refuse(lineNo, QStringLiteral("die Spalte %1 gibt es in der Tabelle %2 nicht")
                                           .arg(QString::fromLatin1(column), QString::fromLatin1(s.Name)),
                               TRefusal::OtherDatabase);
                        return false;
                    }
                const QString why = mismatch(s, line, parsed, next, nextParsed);
                if (!why.isEmpty()) {
                    refuse(lineNo, why);
                    return false;
                }
                if (refusedLine(next, m_lineNo, nextParsed))
                    return false;
            }
        }
        if (throttle.Due() && stopping())
            return false;
    }
    if (m_file.error() != QFileDevice::NoError) {
        m_result.Ok = false;
        m_result.Error = unreadable(m_result.FileName, m_file.errorString());
        return false;
    }
    // a line too long for an export ended the reading
    return m_result.Ok;
}

// The longest line an export of the receiver's tables can write: the
// INSERT line of the widest table with every text at its full width and
// every byte escaped, every other value at most 32 characters.
qint64 TReplay::longestLine()
{
    const qint64 longest = m_db.QueryValue(QStringLiteral(
        "SELECT MAX(n) FROM (SELECT 64+2*LENGTH(TABLE_NAME)+SUM(LENGTH(COLUMN_NAME)+8+IFNULL(2*CHARACTER_OCTET_LENGTH,32)) "
        "AS n FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() GROUP BY TABLE_NAME) AS t")).toLongLong();
    return longest > 0 ? longest : 1 << 20;
}

}  // namespace exchangeimpl
