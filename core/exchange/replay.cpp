// The replay's second pass: the checked lines run in the file's order, the
// rows of one table together, each replacing a stored row only when it is
// newer (or with force); and how a run stops (cancelled, server lost, disk
// full).

#include "replay_p.h"

#include "damage.h"
#include "intent.h"
#include "mysqlobj.h"
#include "scriptline.h"
#include "tableroles.h"
#include "windows1252.h"
#include "worker.h"

#include <QFileInfo>

#include <algorithm>

namespace exchangeimpl {

bool TReplay::rewind()
{
    m_file.close();
    m_lineNo = 0;
    if (m_file.open(QIODevice::ReadOnly))
        return true;
    m_result.Ok = false;
    m_result.Error = unreadable(m_result.FileName, m_file.errorString());
    return false;
}

bool TReplay::readLine(QByteArray* line)
{
    for (;;) {
        if (m_file.atEnd())
            return false;
        // no more than the longest real line (and its CR LF) is read: a
        // longer one is no line of an export and is refused where it starts
        *line = m_file.readLine(m_maxLine + 3);
        if (line->isEmpty() && m_file.error() != QFileDevice::NoError)
            return false;
        ++m_lineNo;
        if (line->size() > m_maxLine + 2 && !line->endsWith('\n')) {
            refuse(m_lineNo, QStringLiteral("die Zeile ist länger als jede Zeile, die ein Export schreibt (%1 Zeichen)")
                                 .arg(m_maxLine));
            return false;
        }
        while (!line->isEmpty() && (line->endsWith('\n') || line->endsWith('\r')))
            line->chop(1);
        bool blank = true;
        for (char ch : std::as_const(*line))
            if (ch != ' ' && ch != '\t') {
                blank = false;
                break;
            }
        if (!blank)
            return true;
    }
}

// Whether the run has ended: cancelled, or the server went away.
bool TReplay::stopped() const
{
    return m_result.Cancelled || m_result.ConnectionLost || m_diskFull || m_result.TableDamaged;
}

// Whether a statement met a damaged table: the connection has recorded it
// and refuses every further statement of this thread, and its report is the
// one thing the user reads; the run ends at once.
bool TReplay::damaged()
{
    if (m_result.TableDamaged)
        return true;
    if (!DamageStopsThisThread())
        return false;
    m_result.TableDamaged = true;
    m_result.Ok = false;
    return true;
}

// Whether the server went away: then the run ends, with one text.
bool TReplay::lost()
{
    if (m_result.ConnectionLost)
        return true;
    if (!m_db.ConnectionLost())
        return false;
    m_result.ConnectionLost = true;
    m_result.Ok = false;
    m_result.Error = LostConnectionText(m_db.Host(), QStringLiteral("des Einspielens der Datei ") + m_result.FileName,
                                        QStringLiteral("das Einspielen"));
    return true;
}

// Whether the run ends before its next statement; asks the cancel function.
bool TReplay::stopping()
{
    if (stopped() || lost())
        return true;
    if (m_cancel && m_cancel()) {
        m_result.Cancelled = true;
        m_result.Ok = false;
        m_result.Error = QStringLiteral("Das Einspielen der Datei %1 wurde abgebrochen. Die Zeilen bis dahin sind "
                                        "eingespielt, die übrigen nicht. Die Datei kann jederzeit noch einmal "
                                        "eingespielt werden; was schon da ist, bleibt dabei, wie es ist.")
                             .arg(m_result.FileName);
        return true;
    }
    return false;
}

// A table the receiver lacks (a newer or older installation) fails like a
// statement: the rest of the file still runs.
void TReplay::missingTable(const QByteArray& table, int lineNo)
{
    ++m_result.FailedStatements;
    if (m_result.StatementErrors.size() < 10)
        m_result.StatementErrors << QStringLiteral("Zeile %1: die Tabelle %2 gibt es hier nicht")
                                        .arg(lineNo)
                                        .arg(QString::fromLatin1(table));
}

// Runs one statement; true when it failed (counted and noted, unless the
// server went away: then the run stops and says so once).
bool TReplay::failed(const QByteArray& sql, int lineNo, qint64* affected, qint64* duplicates)
{
    // an empty sql records the failure of the statement that just ran
    if (!sql.isEmpty() && m_db.Execute(sql, affected, duplicates))
        return false;
    if (damaged())
        return true;
    if (m_db.Refused() && m_db.NoRoomError(m_db.LastError())) {
        // the server would wait for space without a word: the run stops here
        if (!m_diskFull) {
            m_diskFull = true;
            m_result.Ok = false;
            m_result.RefusedLine = lineNo;
            m_result.Error = QStringLiteral("Das Einspielen der Datei %1 wurde in Zeile %2 angehalten: %3. Die Zeilen davor "
                                            "sind eingespielt, die übrigen nicht. Bitte Platz schaffen und die Datei noch "
                                            "einmal einspielen; was schon da ist, bleibt dabei, wie es ist.")
                                 .arg(m_result.FileName)
                                 .arg(lineNo)
                                 .arg(m_db.FullDiskCause());
        }
        return true;
    }
    if (!lost()) {
        ++m_result.FailedStatements;
        if (m_result.StatementErrors.size() < 10)
            m_result.StatementErrors << QStringLiteral("Zeile %1: %2").arg(lineNo).arg(m_db.LastError());
    }
    return true;
}

const TTableShape* TReplay::shape(const QByteArray& table)
{
    auto it = m_shapes.constFind(table);
    if (it != m_shapes.constEnd())
        return it->get();
    if (!m_tables.contains(table))
        return nullptr;
    auto s = std::make_shared<TTableShape>(ReadTableShape(m_db, QString::fromLatin1(table)));
    m_shapes.insert(table, s);
    return s.get();
}

namespace {

// The batch's rows x meet the stored ones by key; the INSERT stores a key
// written as NULL (older files) as the empty text.
QByteArray keysMatch(const TTableShape& s)
{
    const QByteArray table = '`' + s.Name + '`';
    QByteArray on;
    for (int k = 0; k < s.Key.size(); ++k)
        on += (k ? " AND " : "") + table + ".`" + s.Key[k] + "`=IFNULL(x.`" + s.Key[k] + "`,'')";
    return on;
}

}  // namespace

// A guarded DELETE followed by its INSERT becomes an INSERT IGNORE of the
// row and, when the row was there already, an UPDATE of the stored row
// from the incoming one where the incoming korrektur is later (always, with
// force): run as the two lines stand, a failing INSERT would leave the row
// deleted; this way a failure changes nothing. The UPDATE joins the
// batch's rows by key and touches only the rows it replaces: an ON
// DUPLICATE KEY UPDATE assigns every column of every row met, and the
// crash-safe engine counts (and rewrites) a row as changed when a NULL in
// a fixed-width column is assigned to itself. Returns the text before the
// rows ("UPDATE t JOIN (WITH x(columns) AS (VALUES ") and the text after.
const QPair<QByteArray, QByteArray>& TReplay::pairUpdate(const TTableShape& s)
{
    auto it = m_updates.constFind(s.Name);
    if (it != m_updates.constEnd())
        return *it;
    const QByteArray table = '`' + s.Name + '`';
    QByteArray head = "UPDATE " + table + " JOIN (WITH x(";
    for (int i = 0; i < s.Columns.size(); ++i)
        head += (i ? ",`" : "`") + s.Columns[i] + '`';
    head += ") AS (VALUES ";
    QByteArray tail = ") SELECT * FROM x) x ON " + keysMatch(s) + " SET ";
    bool first = true;
    for (int i = 0; i < s.Columns.size(); ++i) {
        if (i == s.Korrektur || s.Key.contains(s.Columns[i]))
            continue;
        tail += (first ? "" : ",") + table + ".`" + s.Columns[i] + "`=x.`" + s.Columns[i] + '`';
        first = false;
    }
    tail += (first ? "" : ",") + table + ".`korrektur`=x.`korrektur`";
    if (!m_force)
        tail += " WHERE " + table + ".`korrektur`<x.`korrektur`";
    return *m_updates.insert(s.Name, qMakePair(head, tail));
}

// Which rows of a batch, numbered from 0 in front of their values, are not
// stored yet (1) or stored older (0; with force: stored at all). Returns
// the text before the rows and after them.
const QPair<QByteArray, QByteArray>& TReplay::pairLookUp(const TTableShape& s)
{
    auto it = m_lookUps.constFind(s.Name);
    if (it != m_lookUps.constEnd())
        return *it;
    const QByteArray table = '`' + s.Name + '`';
    QByteArray head = "SELECT x.`#`," + table + ".`korrektur` IS NULL FROM (WITH x(`#`";
    for (const QByteArray& c : s.Columns)
        head += ",`" + c + '`';
    head += ") AS (VALUES ";
    QByteArray tail = ") SELECT * FROM x) x LEFT JOIN " + table + " ON " + keysMatch(s);
    if (!m_force)
        tail += " WHERE " + table + ".`korrektur` IS NULL OR " + table + ".`korrektur`<x.`korrektur`";
    return *m_lookUps.insert(s.Name, qMakePair(head, tail));
}

// Writes count rows ("(...),(...)") of the batch's table: the new ones are
// inserted, the stored ones updated (see pairUpdate); met receives the
// stored rows the rows met. False when a statement failed; the connection
// holds its error.
bool TReplay::writeRows(const QByteArray& rows, qint64 count, qint64* inserted, qint64* changed, qint64* met)
{
    const TTableShape& s = *m_batchTable;
    qint64 affected = 0, duplicates = 0;
    *inserted = *changed = 0;
    if (!m_db.Execute("INSERT IGNORE INTO `" + s.Name + "` VALUES " + rows, &affected, &duplicates))
        return false;
    *inserted = affected;
    // the server reports no duplicates for a single row
    *met = duplicates < 0 ? count - affected : duplicates;
    if (*met <= 0)
        return true;
    const QPair<QByteArray, QByteArray>& update = pairUpdate(s);
    if (!m_db.Execute(update.first + rows + update.second, &affected))
        return false;
    *changed = affected;
    return true;
}

// A replay into the installation the rows came from, or the same file
// once more, meets every row stored already: an INSERT IGNORE of a stored
// row costs the engine a write that fails, and the UPDATE then looks each
// row up once more. Such a batch looks its rows up first, and only the
// missing ones are inserted and the older ones updated (each statement
// whole, as in writeRows).
bool TReplay::writeLookedUp(const QByteArray& batch, const std::vector<TBatchRow>& rows, qint64* inserted,
                            qint64* changed, qint64* met)
{
    const TTableShape& s = *m_batchTable;
    *inserted = *changed = 0;
    QByteArray numbered;
    numbered.reserve(batch.size() + qsizetype(rows.size()) * 8);
    for (size_t i = 0; i < rows.size(); ++i) {
        numbered += (i ? ",(" : "(") + QByteArray::number(qulonglong(i)) + ',';
        numbered += QByteArray::fromRawData(batch.constData() + rows[i].pos + 1, rows[i].len - 1);
    }
    const QPair<QByteArray, QByteArray>& lookUp = pairLookUp(s);
    // the bytes as they stand: the connection's code page reads back into them
    const QByteArray sql = lookUp.first + numbered + lookUp.second;
    m_db.Query(FromWindows1252(sql.constData(), sql.size()));
    if (!m_db.LastError().isEmpty())
        return false;
    std::vector<char> fate(rows.size(), 0);  // 0 stays, 1 new, 2 replaces the stored row
    unsigned long len = 0;
    while (m_db.FetchRow()) {
        const char* number = m_db.FieldData(1, &len);
        const qsizetype i = number ? QByteArray(number, qsizetype(len)).toLongLong() : -1;
        const char* isNew = m_db.FieldData(2, &len);
        if (i >= 0 && size_t(i) < rows.size())
            fate[size_t(i)] = isNew && len == 1 && *isNew == '1' ? 1 : 2;
    }
    QByteArray fresh, older;
    for (size_t i = 0; i < rows.size(); ++i) {
        QByteArray& to = fate[i] == 1 ? fresh : older;
        if (fate[i] == 0)
            continue;
        if (!to.isEmpty())
            to += ',';
        to += QByteArray::fromRawData(batch.constData() + rows[i].pos, rows[i].len);
    }
    *met = qint64(std::count(fate.begin(), fate.end(), char(0))) + qint64(std::count(fate.begin(), fate.end(), char(2)));
    qint64 affected = 0;
    if (!fresh.isEmpty()) {
        if (!m_db.Execute("INSERT IGNORE INTO `" + s.Name + "` VALUES " + fresh, &affected))
            return false;
        *inserted = affected;
    }
    if (!older.isEmpty()) {
        const QPair<QByteArray, QByteArray>& update = pairUpdate(s);
        if (!m_db.Execute(update.first + older + update.second, &affected))
            return false;
        *changed = affected;
    }
    return true;
}

// An empty table of the embedded database gets its secondary indexes built
// once at the end, by sorting, instead of row by row: the import into a
// new installation. (Only this program writes that database; a remote
// server is shared with other installations and is left as it is.) The
// rows run without a table lock: on the crash-safe engine a lock makes
// every write of the table's pages wait for its end and costs twice the
// time of the same statements without it.
void TReplay::enterTable(const TTableShape* s)
{
    if (m_current == s)
        return;
    leaveTable();
    m_current = s;
    if (!m_db.Embedded() || m_entered.contains(s->Name))
        return;
    m_entered.insert(s->Name);
    const QByteArray name = '`' + s->Name + '`';
    m_db.Query(QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(name) + QStringLiteral(" LIMIT 1"));
    const bool empty = m_db.LastError().isEmpty() && !m_db.FetchRow();
    m_keysOff = s->KeysDisabled || (empty && m_db.Execute("ALTER TABLE " + name + " DISABLE KEYS"));
}

// Builds the indexes of the table that ran that were left for the end.
void TReplay::leaveTable()
{
    flushBatch();
    if (m_current && m_keysOff)
        m_db.Execute("ALTER TABLE `" + m_current->Name + "` ENABLE KEYS");
    m_keysOff = false;
    m_current = nullptr;
}

void TReplay::runPair(const QByteArray& ins, const TScriptLine& i, int insLine, const TTableShape* s)
{
    m_result.Processed += 2;
    enterTable(s);
    // consecutive rows of one table go to the server together, as one
    // multi-row statement that the server still applies row by row; a
    // megabyte a statement for the embedded server (fewer, larger units
    // cost less), less for a remote one, whose packets may be limited to one
    const qsizetype limit = m_db.Embedded() ? (1 << 20) : (1 << 17);
    if (!m_batch.isEmpty() && (m_batchTable != s || m_batch.size() > limit))
        flushBatch();
    m_batchTable = s;
    if (!m_batch.isEmpty())
        m_batch += ',';
    const int start = int(m_batch.size());
    m_batch += '(';
    m_batch += SliceOf(ins, i.ValueList);
    m_batch += ')';
    m_batchRows.push_back({start, int(m_batch.size()) - start, insLine});
}

void TReplay::flushBatch()
{
    if (m_batchRows.empty())
        return;
    qint64 inserted = 0, changed = 0;
    const qint64 n = qint64(m_batchRows.size());
    const TBatchRow first = m_batchRows.front();
    QByteArray batch;
    std::vector<TBatchRow> rows;
    batch.swap(m_batch);
    rows.swap(m_batchRows);
    if (stopping())
        return;
    qint64 met = 0;
    // with force every stored row is written over: looked up first, the
    // rows the INSERT has just written are not written again
    const bool lookUp = n > 1 && (m_force || m_lookUp);
    if (lookUp ? writeLookedUp(batch, rows, &inserted, &changed, &met) : writeRows(batch, n, &inserted, &changed, &met)) {
        m_result.Inserted += inserted;
        m_result.Changed += changed;
        m_lookUp = 2 * met > n;
    } else if (damaged()) {
        // the damage is reported by the connection; no row is tried further
    } else if (n == 1 || m_db.Refused()) {
        failed(QByteArray(), first.line, nullptr);
    } else if (lost()) {
        // the server went away: the rows stay for the next run
    } else {
        // one row by one, to name the failing lines; rows the batch may
        // already have written meet themselves again and stay as they are
        for (const TBatchRow& r : rows) {
            if (stopped())
                continue;
            if (writeRows(QByteArray::fromRawData(batch.constData() + r.pos, r.len), 1, &inserted, &changed, &met)) {
                m_result.Inserted += inserted;
                m_result.Changed += changed;
            } else {
                failed(QByteArray(), r.line, nullptr);
            }
        }
    }
}

void TReplay::runSingle(const QByteArray& line, const TScriptLine& p, int lineNo)
{
    // the file's order holds across the forms, and the fixed statements
    // reach other tables than the one locked
    leaveTable();
    ++m_result.Processed;
    if (p.Form != TScriptForm::Fixed && !m_tables.contains(p.Table)) {
        missingTable(p.Table, lineNo);
        return;
    }
    if (stopping())
        return;
    qint64 affected = 0;
    bool bad;
    if (p.Form == TScriptForm::InsertIgnore && m_force) {
        QByteArray sql = "REPLACE INTO `" + p.Table + "` VALUES (";
        sql += SliceOf(line, p.ValueList);
        sql += ')';
        bad = failed(sql, lineNo, &affected);
    } else {
        bad = failed(line, lineNo, &affected);
    }
    if (bad)
        return;
    if (line.left(12).toUpper().contains("DELETE")) {
        m_result.Changed += affected;
        m_result.Inserted -= affected;
    } else if (p.Form == TScriptForm::InsertIgnore || p.Form == TScriptForm::Replace) {
        m_result.Inserted += affected;
    }
}

void TReplay::showCounters()
{
    memoSet(m_memo, 2, QStringLiteral("bearbeitet: ") + QString::number(m_result.Processed));
    memoSet(m_memo, 1, QStringLiteral("geändert: ") + QString::number(m_result.Changed));
    memoSet(m_memo, 0, QStringLiteral("eingefügt: ") + QString::number(m_result.Inserted));
}

// The lines of a file that runs as one write, as the statements of that
// write; empty when the file changed since it was checked or the athletes
// could not be read (the result says why).
QStringList TReplay::statementsAsOne()
{
    const auto text = [](const QByteArray& sql) { return FromWindows1252(sql.constData(), sql.size()); };
    QStringList statements;
    // consecutive rows of one table and form go as one multi-row statement
    // (the unit runs shorter, its log smaller), as large as the replay's
    // batches
    const qsizetype limit = m_db.Embedded() ? (1 << 20) : (1 << 17);
    QByteArray head, rowList;
    const auto flush = [&] {
        if (!rowList.isEmpty())
            statements << text(head + rowList);
        rowList.clear();
    };
    const auto add = [&](const char* verb, const QByteArray& l, const TScriptLine& p) {
        const QByteArray h = verb + (" `" + p.Table + "` VALUES ");
        if (h != head || rowList.size() > limit)
            flush();
        head = h;
        rowList += rowList.isEmpty() ? "(" : ",(";
        rowList += SliceOf(l, p.ValueList);
        rowList += ')';
    };
    QByteArray line, next;
    TScriptLine parsed, nextParsed;
    qint64 rows = 0;
    while (readLine(&line)) {
        const int lineNo = m_lineNo;
        if (!ParseScriptLine(line, &parsed)) {
            refuse(lineNo, QStringLiteral("die Datei wurde während des Einspielens verändert"));
            return {};
        }
        ++m_result.Processed;
        const bool bookkeeping = parsed.Form != TScriptForm::Fixed && StaysInInstallation(QString::fromLatin1(parsed.Table));
        if (parsed.Form == TScriptForm::GuardedDelete) {
            if (!readLine(&next) || !ParseScriptLine(next, &nextParsed)) {
                refuse(lineNo, QStringLiteral("die Datei wurde während des Einspielens verändert"));
                return {};
            }
            ++m_result.Processed;
            if (bookkeeping) {
                ++m_result.Skipped;
                continue;
            }
            // in one write the DELETE and its INSERT stand or fall together
            if (m_force) {
                add("REPLACE INTO", next, nextParsed);
            } else {
                flush();
                statements << text(line) << text(next);
            }
            ++rows;
        } else if (bookkeeping) {
            ++m_result.Skipped;
        } else if (parsed.Form == TScriptForm::Fixed && parsed.FixedForm == kFixedDeleteLeavers) {
            flush();
            // The cycle's athlete rows whose athlete is not a live one here
            // go: the file's join with sp, as a statement on maz_sp alone
            // (a unit reads no table it does not lock), with the live
            // athletes as read just before the write.
            m_db.Query(QStringLiteral("SELECT spid FROM sp WHERE del=\"N\""));
            if (!m_db.LastError().isEmpty()) {
                if (!damaged() && !lost()) {
                    m_result.Ok = false;
                    m_result.Error = QStringLiteral("Die Datei %1 wurde nicht eingespielt: die Sportler dieser "
                                                    "Datenbank konnten nicht gelesen werden (%2). Es wurde nichts "
                                                    "verändert.")
                                         .arg(m_result.FileName, m_db.LastError());
                }
                return {};
            }
            QStringList live;
            while (m_db.FetchRow())
                live << TMysqlObj::Quote(m_db.Field(1));
            QString sql = QStringLiteral("DELETE FROM maz_sp WHERE mazid=") + text(SliceOf(line, parsed.Values.front()))
                + QStringLiteral(" AND mazid<>spid");
            if (!live.isEmpty())
                sql += QStringLiteral(" AND NOT (IFNULL(del=\"N\",0) AND spid IN (") + live.join(QLatin1Char(','))
                    + QStringLiteral("))");
            statements << sql;
        } else if (parsed.Form == TScriptForm::Fixed) {
            flush();
            statements << text(line);
        } else {
            add(parsed.Form == TScriptForm::Replace || m_force ? "REPLACE INTO" : "INSERT IGNORE INTO", line, parsed);
            ++rows;
        }
    }
    flush();
    m_rowsAsOne = rows;
    return statements;
}

// A file that runs as one write: every line checked, then all of them as
// one recorded write (intent.h).
void TReplay::applyAsOne()
{
    if (stopping())
        return;
    const QStringList statements = statementsAsOne();
    if (!m_result.Ok || stopped() || statements.isEmpty())
        return;
    if (RunAsOne(m_db, TWrite::MacrocycleImport, statements)) {
        // the rows the file wrote, whether they were here before or not
        m_result.Inserted += m_rowsAsOne;
        return;
    }
    // the write said why, once (a damaged table: once it is repaired): the
    // run's result adds no text of its own
    damaged();
    m_result.Ok = false;
}

// The second pass: the checked lines run in the file's order.
void TReplay::apply()
{
    if (m_asOne) {
        applyAsOne();
        return;
    }
    TThrottle throttle;
    QByteArray line, next;
    TScriptLine parsed, nextParsed;
    while (!stopped() && readLine(&line)) {
        const int lineNo = m_lineNo;
        // the file was checked whole; a line that no longer parses means it
        // changed on disk since
        if (!ParseScriptLine(line, &parsed)) {
            refuse(lineNo, QStringLiteral("die Datei wurde während des Einspielens verändert"));
            break;
        }
        const bool bookkeeping = parsed.Form != TScriptForm::Fixed && StaysInInstallation(QString::fromLatin1(parsed.Table));
        if (parsed.Form == TScriptForm::GuardedDelete) {
            if (!readLine(&next) || !ParseScriptLine(next, &nextParsed)) {
                refuse(lineNo, QStringLiteral("die Datei wurde während des Einspielens verändert"));
                break;
            }
            const TTableShape* s = shape(parsed.Table);
            if (bookkeeping) {
                m_result.Processed += 2;
                ++m_result.Skipped;
            } else if (!s) {
                m_result.Processed += 2;
                missingTable(parsed.Table, lineNo);
            } else if (!s->Error.isEmpty()) {
                m_result.Processed += 2;
                ++m_result.FailedStatements;
                if (m_result.StatementErrors.size() < 10)
                    m_result.StatementErrors << QStringLiteral("Zeile %1: %2").arg(lineNo).arg(s->Error);
            } else {
                runPair(next, nextParsed, lineNo + 1, s);
            }
        } else if (bookkeeping) {
            ++m_result.Processed;
            ++m_result.Skipped;
        } else {
            runSingle(line, parsed, lineNo);
        }
        if (throttle.Due()) {
            showCounters();
            PumpMessages();
        }
    }
    leaveTable();
}

TExchangeResult TReplay::Run(const QString& file)
{
    memoAdd(m_memo, QStringLiteral("Daten werden in ") + m_db.Host() + QStringLiteral(" importiert!"));
    memoAdd(m_memo, QStringLiteral("bearbeitet: "));
    memoAdd(m_memo, QStringLiteral("geändert: "));
    memoAdd(m_memo, QStringLiteral("eingefügt: "));
    m_result.FileName = ExchangeFileName(file, m_db.Database());
    m_file.setFileName(m_result.FileName);
    if (!QFileInfo(m_result.FileName).isFile()) {
        m_result.Ok = false;
        m_result.Error = QStringLiteral("Datei ") + m_result.FileName + QStringLiteral(" nicht vorhanden!");
        return m_result;
    }
    if (!rewind())
        return m_result;
    m_db.Query(QStringLiteral("SHOW TABLES"));
    while (m_db.LastError().isEmpty() && m_db.FetchRow())
        m_tables.insert(m_db.Field(1).toLatin1());
    m_maxLine = longestLine();
    if (!lost() && check() && rewind())
        apply();
    lost();
    if (m_file.error() != QFileDevice::NoError && m_result.Ok) {
        m_result.Ok = false;
        m_result.Error = unreadable(m_result.FileName, m_file.errorString());
    }
    m_file.close();
    showCounters();
    memoAdd(m_memo, m_result.Ok ? QStringLiteral("Datenimport beendet!!!") : QStringLiteral("Datenimport abgebrochen!"));
    return m_result;
}

}  // namespace exchangeimpl

using namespace exchangeimpl;

TExchangeResult ImportFile(TMysqlObj& db, TExchangeMemo* memo, const QString& file, bool force,
                           const TExchangeCancel& cancel)
{
    // a bad file gives one summary in the result, not a box per line
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    TReplay replay(db, memo, force, cancel);
    TExchangeResult result = replay.Run(file);
    db.SetShowErrors(show);
    return result;
}
