// The replay's first pass: every line of the file read, taken apart and
// held against the receiving tables and columns before anything runs; and
// what a refused file tells the user.

#include "replay_p.h"

#include "damage.h"
#include "mysqlobj.h"
#include "scriptline.h"
#include "tableroles.h"

#include <QHash>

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
    if (lost() || damaged())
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
        bool cut = false;
        if (!ParseScriptLine(l, p, &cut)) {
            refuse(no, cut ? QStringLiteral("die Zeile ist unvollständig (sie endet mitten in der Anweisung)") : foreign);
            return true;
        }
        return false;
    };
    TThrottle throttle;
    while (readLine(&line)) {
        const int lineNo = m_lineNo;
        if (malformed(line, &parsed, lineNo) || refusedLine(line, lineNo, parsed))
            return false;
        if (parsed.Form == TScriptForm::Replace
            || (parsed.Form == TScriptForm::Fixed && parsed.FixedForm == kFixedDropTargets))
            m_asOne = true;
        if (parsed.Form != TScriptForm::GuardedDelete && keyFaults(line, lineNo, parsed, true))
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
                if (refusedLine(next, m_lineNo, nextParsed) || keyFaults(next, m_lineNo, nextParsed, false))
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
    return m_result.Ok && !keyNamedTwice();
}

namespace {

bool isNull(const QByteArray& literal)
{
    return literal.compare("NULL", Qt::CaseInsensitive) == 0;
}

}  // namespace

// The row's key as the line spells it, with the table's name: the key
// columns' literals as they stand, NULL as the empty text (an older file's
// way to write it beside a DELETE that names the key ""). nullColumn gets
// the position of the first key column written as NULL, -1 when none.
QByteArray TReplay::rowKey(const QByteArray& line, const TScriptLine& p, int* nullColumn)
{
    auto it = m_keyPositions.constFind(p.Table);
    if (it == m_keyPositions.constEnd()) {
        QList<int> positions;
        const TTableShape* s = shape(p.Table);
        for (const QByteArray& k : s ? s->Key : QList<QByteArray>())
            for (int c = 0; c < s->Columns.size(); ++c)
                if (sameName(s->Columns[c], k))
                    positions << c;
        it = m_keyPositions.insert(p.Table, positions);
    }
    if (nullColumn)
        *nullColumn = -1;
    QByteArray key = p.Table;
    for (int c : *it) {
        const QByteArray literal = c < int(p.Values.size()) ? SliceOf(line, p.Values[size_t(c)]) : QByteArray();
        const bool null = isNull(literal);
        if (null && nullColumn && *nullColumn < 0)
            *nullColumn = c;
        key += '\0';
        key += null ? QByteArray("\"\"") : literal;
    }
    return key;
}

// A row of an INSERT or REPLACE line: a key column written as NULL (which
// the server would store as the empty text, a row of no athlete) refuses a
// row that no DELETE line names; the key is noted for keyNamedTwice.
bool TReplay::keyFaults(const QByteArray& line, int lineNo, const TScriptLine& p, bool lone)
{
    if (p.Form == TScriptForm::Fixed || StaysInInstallation(QString::fromLatin1(p.Table)))
        return false;
    int nullColumn = -1;
    const QByteArray key = rowKey(line, p, &nullColumn);
    if (lone && nullColumn >= 0) {
        refuse(lineNo, QStringLiteral("der Wert %1 ist NULL, die Spalte %2 gehört aber zum Schlüssel der Tabelle %3")
                           .arg(nullColumn + 1)
                           .arg(QString::fromLatin1(shape(p.Table)->Columns.value(nullColumn)), QString::fromLatin1(p.Table)));
        return true;
    }
    m_keys.push_back({quint64(qHash(QByteArrayView(key), 0)), lineNo});
    return false;
}

// Whether two rows of the file have the same key: the file is refused at
// the second, naming the first. The keys' hashes were noted while checking;
// the lines whose hashes meet are read again and compared as they stand.
bool TReplay::keyNamedTwice()
{
    std::vector<TKeySeen> keys;
    keys.swap(m_keys);
    std::sort(keys.begin(), keys.end(), [](const TKeySeen& a, const TKeySeen& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
    });
    QSet<int> candidates;
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].hash == keys[i - 1].hash) {
            candidates.insert(keys[i - 1].line);
            candidates.insert(keys[i].line);
        }
    keys = std::vector<TKeySeen>();
    if (candidates.isEmpty())
        return false;
    if (!rewind())
        return true;
    QHash<QByteArray, int> first;
    QByteArray line;
    TScriptLine parsed;
    while (readLine(&line)) {
        if (!candidates.contains(m_lineNo))
            continue;
        if (!ParseScriptLine(line, &parsed)) {
            refuse(m_lineNo, QStringLiteral("die Datei wurde während des Einspielens verändert"));
            return true;
        }
        const QByteArray key = rowKey(line, parsed);
        const auto seen = first.constFind(key);
        if (seen == first.constEnd()) {
            first.insert(key, m_lineNo);
            continue;
        }
        QStringList named;
        const TTableShape* s = shape(parsed.Table);
        for (int c : m_keyPositions.value(parsed.Table)) {
            const QByteArray literal = SliceOf(line, parsed.Values[size_t(c)]);
            QString shown = QString::fromLatin1(literal.left(40));
            for (QChar& ch : shown)
                if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() < 0xA0))
                    ch = QLatin1Char('?');
            named << QString::fromLatin1(s->Columns.value(c)) + QLatin1Char('=') + shown
                    + (literal.size() > 40 ? QStringLiteral("...") : QString());
        }
        refuse(m_lineNo, QStringLiteral("die Zeile nennt dieselbe Zeile der Tabelle %1 wie Zeile %2 (%3); ein Export "
                                        "schreibt jede Zeile nur einmal")
                             .arg(QString::fromLatin1(parsed.Table))
                             .arg(seen.value())
                             .arg(named.join(QStringLiteral(", "))));
        return true;
    }
    return !m_result.Ok;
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
