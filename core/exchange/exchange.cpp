#include "exchange.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "lists.h"
#include "scriptline.h"
#include "tableroles.h"
#include "windows1252.h"
#include "worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

// --- progress lines ------------------------------------------------------------------

void TExchangeMemo::Clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    emit Cleared();
}

void TExchangeMemo::Add(const QString& line)
{
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    emit Added(line);
}

void TExchangeMemo::SetLine(int fromEnd, const QString& line)
{
    {
        QMutexLocker lock(&m_mutex);
        const int i = int(m_lines.size()) - 1 - fromEnd;
        if (i < 0)
            return;
        m_lines[i] = line;
    }
    emit LineSet(fromEnd, line);
}

QStringList TExchangeMemo::Lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QString TExchangeResult::Summary() const
{
    QStringList parts;
    if (!Error.isEmpty())
        parts << Error;
    // after a lost server the rest failed for the same reason: the one
    // text above says it all
    if (FailedStatements > 0 && !ConnectionLost) {
        parts << QStringLiteral("%1 Anweisung(en) der Datei sind fehlgeschlagen; die übrigen sind eingespielt. "
                                "Die Datei passt nicht ganz zu dieser Datenbank (etwa aus einer anderen "
                                "Programmversion). Die Meldungen des Datenbankservers:")
                     .arg(FailedStatements);
        parts << StatementErrors;
        if (FailedStatements > StatementErrors.size())
            parts << QStringLiteral("...");
    }
    return parts.join(QLatin1Char('\r'));
}

QString LostConnectionText(const QString& host, const QString& during, const QString& again)
{
    return QStringLiteral("Die Verbindung zum Datenbankserver %1 ist während %2 abgebrochen (der Server wurde beendet "
                          "oder das Netzwerk unterbrochen). Es ist nichts verloren gegangen: was schon übertragen "
                          "wurde, ist vollständig, der Rest folgt beim nächsten Mal. Bitte starten Sie %3 noch "
                          "einmal, sobald der Server wieder erreichbar ist.")
        .arg(host, during, again);
}

namespace {

void memoAdd(TExchangeMemo* memo, const QString& line)
{
    if (memo)
        memo->Add(line);
}

void memoSet(TExchangeMemo* memo, int fromEnd, const QString& line)
{
    if (memo)
        memo->SetLine(fromEnd, line);
}

// Progress is shown a few times a second, not per row: a queued signal per
// row would flood the window with millions of events.
class TThrottle {
public:
    TThrottle() { m_timer.start(); }
    bool Due()
    {
        if ((++m_calls & 1023) != 0 || m_timer.elapsed() < 150)
            return false;
        m_timer.restart();
        return true;
    }

private:
    QElapsedTimer m_timer;
    quint32 m_calls = 0;
};

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- table shapes --------------------------------------------------------------------

TTableShape ReadTableShape(TMysqlObj& db, const QString& table)
{
    TTableShape shape;
    shape.Name = table.toLatin1();
    const bool streaming = db.Streaming();
    db.SetStreaming(false);
    db.Query(QStringLiteral("SHOW INDEX FROM `") + table + QLatin1Char('`'));
    if (db.LastError().isEmpty()) {
        while (db.FetchRow()) {
            if (db.FieldByName(QStringLiteral("key_name")).toUpper() == QLatin1String("PRIMARY"))
                shape.Key << db.FieldByName(QStringLiteral("column_name")).toLatin1();
            if (db.FieldByName(QStringLiteral("comment")) == QLatin1String("disabled"))
                shape.KeysDisabled = true;
        }
    } else {
        shape.Error = db.LastError();
    }
    db.Query(QStringLiteral("SELECT * FROM `") + table + QStringLiteral("` WHERE 1<>1"));
    if (db.LastError().isEmpty()) {
        for (const QString& c : std::as_const(db.Columns()))
            shape.Columns << c.toLatin1();
    } else if (shape.Error.isEmpty()) {
        shape.Error = db.LastError();
    }
    db.SetStreaming(streaming);
    for (int i = 0; i < shape.Columns.size(); ++i) {
        if (shape.Columns[i] == "korrektur")
            shape.Korrektur = i;
        else if (shape.Columns[i] == "korrektur2")
            shape.Korrektur2 = i;
    }
    return shape;
}

QList<TColumnType> ReadColumnTypes(TMysqlObj& db, const QString& table, bool* ok)
{
    QList<TColumnType> list;
    const bool streaming = db.Streaming();
    db.SetStreaming(false);
    db.Query(QStringLiteral("SELECT COLUMN_NAME,COLUMN_TYPE,IS_NULLABLE,IFNULL(CHARACTER_MAXIMUM_LENGTH,-1),"
                            "IFNULL(DATETIME_PRECISION,0) FROM information_schema.COLUMNS WHERE "
                            "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=")
             + TMysqlObj::Quote(table) + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
    while (db.LastError().isEmpty() && db.FetchRow())
        list << DescribeColumn(db.Field(1).toLatin1(), db.Field(2).toLatin1(), db.Field(3) == QLatin1String("YES"),
                               db.Field(4).toLongLong(), db.Field(5).toInt());
    *ok = db.LastError().isEmpty() && !list.isEmpty();
    // The times a timestamp can hold, in the session's time zone: the
    // seconds since 1970 the server counts (to 2038, or to 2106 on a newer
    // server).
    QByteArray first, last;
    for (TColumnType& c : list) {
        if (c.Kind != TColumnType::Timestamp)
            continue;
        if (first.isEmpty()) {
            db.Query(QStringLiteral("SELECT FROM_UNIXTIME(1),IFNULL(FROM_UNIXTIME(4294967295),FROM_UNIXTIME(2147483647))"));
            if (db.LastError().isEmpty() && db.FetchRow()) {
                first = db.Field(1).toLatin1().left(19);
                last = db.Field(2).toLatin1().left(19);
            }
        }
        c.First = first;
        c.Last = last;
    }
    db.SetStreaming(streaming);
    return list;
}

// --- writing -----------------------------------------------------------------------

namespace {
constexpr qsizetype kBufferSize = qsizetype(1) << 20;
}

bool TScriptWriter::Open(const QString& fileName)
{
    m_name = fileName;
    m_failed = false;
    m_error.clear();
    m_buffer.resize(kBufferSize);
    m_used = 0;
    m_file.setFileName(fileName);
    // a missing folder must fail here, not become a new folder
    m_fileFailed = false;
    if (!QFileInfo(fileName).absoluteDir().exists() || !m_file.open(QIODevice::WriteOnly)) {
        m_failed = m_fileFailed = true;
        m_error = QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht geschrieben werden: ")
            + (m_file.errorString().isEmpty() ? QStringLiteral("Verzeichnis fehlt") : m_file.errorString());
        return false;
    }
    return true;
}

bool TScriptWriter::flush()
{
    if (m_failed) {
        // what comes after a failure is dropped; the buffer must take it
        m_used = 0;
        return false;
    }
    // A full disk takes part of a write and only refuses the rest, with
    // its reason: the rest is written again until it goes or fails.
    qint64 done = 0;
    while (done < m_used) {
        const qint64 n = m_file.write(m_buffer.constData() + done, m_used - done);
        if (n <= 0) {
            m_failed = m_fileFailed = true;
            m_error = QStringLiteral("Datei ") + m_name + QStringLiteral(" kann nicht geschrieben werden: ") + fileError();
            break;
        }
        done += n;
    }
    m_used = 0;
    return !m_failed;
}

QString TScriptWriter::fileError() const
{
    // the device may have no reason of its own after a short write
    return m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                   : QStringLiteral("der Datenträger ist voll oder nicht beschreibbar");
}

char* TScriptWriter::room(qsizetype bytes)
{
    if (m_used + bytes > m_buffer.size()) {
        flush();
        if (bytes > m_buffer.size())
            m_buffer.resize(bytes);
    }
    return m_buffer.data() + m_used;
}

void TScriptWriter::WriteLine(const QByteArray& line)
{
    char* p = room(line.size() + 2);
    std::memcpy(p, line.constData(), size_t(line.size()));
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
    m_used += line.size() + 2;
}

namespace {

inline char* put(char* p, const char* text, size_t n)
{
    std::memcpy(p, text, n);
    return p + n;
}

template <size_t N>
inline char* put(char* p, const char (&text)[N])
{
    return put(p, text, N - 1);
}

inline char* put(char* p, const QByteArray& text)
{
    return put(p, text.constData(), size_t(text.size()));
}

}  // namespace

// The lines of one row straight into the buffer: a row's size is known
// before it is written (every byte escaped at most into two).
template <class TRows>
void TScriptWriter::writeRow(const TTableShape& table, const TRows& rows)
{
    const int n = rows.FieldCount();
    qsizetype bound = 64 + 2 * table.Name.size() + m_korrektur2.size();
    for (const QByteArray& k : table.Key)
        bound += k.size() + 8;
    unsigned long len = 0;
    for (int i = 1; i <= n; ++i) {
        rows.FieldData(i, &len);
        bound += 4 * qsizetype(len) + 8;
    }
    char* const begin = room(bound);
    char* p = begin;
    const char* korrektur = table.Korrektur >= 0 ? rows.FieldData(table.Korrektur + 1, &len) : nullptr;
    // without a key there is nothing to guard a DELETE with
    if (korrektur && len > 0 && !table.Key.isEmpty()) {
        p = put(p, "DELETE FROM ");
        p = put(p, table.Name);
        for (int k = 0; k < table.Key.size() && k < n; ++k) {
            p = k == 0 ? put(p, " WHERE ") : put(p, " AND ");
            p = put(p, table.Key[k]);
            p = put(p, "=\"");
            unsigned long vlen = 0;
            const char* v = rows.FieldData(k + 1, &vlen);
            if (v)
                p = TMysqlObj::EscapeInto(p, v, vlen);
            *p++ = '"';
        }
        p = put(p, " AND korrektur<\"");
        p = put(p, korrektur, len);
        p = put(p, "\"\r\n");
    }
    p = put(p, "INSERT IGNORE INTO ");
    p = put(p, table.Name);
    p = put(p, " VALUES (");
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            *p++ = ',';
        if (i == table.Korrektur2) {
            p = put(p, m_korrektur2);
            continue;
        }
        unsigned long vlen = 0;
        const char* v = rows.FieldData(i + 1, &vlen);
        if (!v) {
            p = put(p, "NULL");
            continue;
        }
        *p++ = '"';
        p = TMysqlObj::EscapeInto(p, v, vlen);
        *p++ = '"';
    }
    p = put(p, ")\r\n");
    m_used += p - begin;
}

void TScriptWriter::WriteRow(const TTableShape& table, const TMysqlObj& db)
{
    writeRow(table, db);
}

void TScriptWriter::WriteRow(const TTableShape& table, const TRowSet& rows)
{
    writeRow(table, rows);
}

bool TScriptWriter::Commit()
{
    if (!flush() || !m_file.commit()) {
        if (!m_failed) {
            m_failed = m_fileFailed = true;
            m_error = QStringLiteral("Datei ") + m_name + QStringLiteral(" kann nicht geschrieben werden: ") + fileError();
        }
        m_file.cancelWriting();
        return false;
    }
    return true;
}

void TScriptWriter::Fail(const QString& why)
{
    if (!m_failed) {
        m_failed = true;
        m_error = why;
    }
}

bool TScriptWriter::Failed() const
{
    return m_failed;
}

QString TScriptWriter::Error() const
{
    return m_error;
}

namespace {

// The embedded server gathers a whole result in memory before the first row
// is fetched, streamed or not, so one SELECT over a table of millions of
// rows would hold all of them at once; read in slices, an export's memory
// stays flat whatever the size of the table.
constexpr int kSliceRows = 20000;

// The table in its stored order, a slice at a time: HANDLER reads on where
// the previous slice ended, the server's sequential scan of the table,
// resumed. A thread of its own with a connection of its own has the server
// read the next slice while this one writes the previous into the file.
// False when the server offers no HANDLER for the table (nothing is written
// then). A filter (the incremental export's korrektur2) is tested by the
// server during the scan; no index serves it.
bool exportByHandler(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where,
                     const std::function<void(qint64)>& progress, const TExchangeCancel& cancel, qint64& rows)
{
    const QString handler = QStringLiteral("HANDLER `") + QString::fromLatin1(shape.Name) + QLatin1Char('`');
    const QString tail = (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" LIMIT ")
        + QString::number(kSliceRows);
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<TRowSet>> ready;
    bool finished = false, opened = false, stop = false;
    QString readError;
    std::thread reader([&] {
        TMysqlObj::ThreadInit();
        {
            TMysqlObj conn;
            bool ok = ConnectLike(conn, db);
            if (ok) {
                conn.Query(handler + QStringLiteral(" OPEN"));
                ok = conn.LastError().isEmpty();
            }
            opened = ok;
            for (bool first = true; ok; first = false) {
                std::unique_ptr<TRowSet> slice =
                    conn.StoreRows(handler + (first ? QStringLiteral(" READ FIRST") : QStringLiteral(" READ NEXT")) + tail);
                if (!slice) {
                    readError = conn.LastError();
                    break;
                }
                const bool last = slice->RowCount() < kSliceRows;
                std::unique_lock<std::mutex> lock(mutex);
                // two slices ahead at most: the memory stays that of three
                changed.wait(lock, [&] { return ready.size() < 2 || stop; });
                if (stop)
                    break;
                ready.push_back(std::move(slice));
                changed.notify_all();
                if (last)
                    break;
            }
            if (opened)
                conn.Query(handler + QStringLiteral(" CLOSE"));
        }
        TMysqlObj::ThreadEnd();
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        changed.notify_all();
    });
    TThrottle throttle;
    for (;;) {
        std::unique_ptr<TRowSet> slice;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || finished; });
            if (ready.empty())
                break;
            slice = std::move(ready.front());
            ready.pop_front();
            changed.notify_all();
        }
        if (cancel && cancel())
            out.Fail(QStringLiteral("abgebrochen"));
        while (!out.Failed() && slice->FetchRow()) {
            out.WriteRow(shape, *slice);
            ++rows;
            if (progress && throttle.Due())
                progress(rows);
        }
        if (out.Failed()) {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            changed.notify_all();
            break;
        }
    }
    reader.join();
    if (!readError.isEmpty())
        out.Fail(QStringLiteral("Tabelle ") + QString::fromLatin1(shape.Name)
                 + QStringLiteral(" konnte nicht vollständig gelesen werden: ") + readError);
    return opened;
}

// Rows picked by an index (one athlete, one item of the transfer) are few
// beside their table: one SELECT that the server answers from the index,
// read whole. A HANDLER scan would read the entire table to find them.
qint64 selectRows(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where)
{
    const bool streaming = db.Streaming();
    db.SetStreaming(false);
    db.Query(QStringLiteral("SELECT * FROM `") + QString::fromLatin1(shape.Name) + QLatin1Char('`')
             + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    db.SetStreaming(streaming);
    if (!db.LastError().isEmpty())
        return -1;
    qint64 rows = 0;
    while (!out.Failed() && db.FetchRow()) {
        out.WriteRow(shape, db);
        ++rows;
    }
    return rows;
}

qint64 exportRows(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where,
                  const std::function<void(qint64)>& progress, const TExchangeCancel& cancel)
{
    qint64 rows = 0;
    if (exportByHandler(db, out, shape, where, progress, cancel, rows))
        return rows;
    // a table the server offers no HANDLER for (a view)
    rows = selectRows(db, out, shape, where);
    if (rows < 0) {
        out.Fail(QStringLiteral("Tabelle ") + QString::fromLatin1(shape.Name)
                 + QStringLiteral(" konnte nicht gelesen werden: ") + db.LastError());
        rows = 0;
    }
    return rows;
}

}  // namespace

qint64 ExportSelectedRows(TMysqlObj& db, TScriptWriter& out, const QString& table, const QString& where)
{
    const TTableShape shape = ReadTableShape(db, table);
    if (!shape.Error.isEmpty())
        return -1;
    return selectRows(db, out, shape, where);
}

namespace {

// An export whose file could not be written reports it and is not done.
TExchangeResult& writeFailed(TExchangeResult& result, const TScriptWriter& out, TExchangeMemo* memo)
{
    result.Ok = false;
    result.Error = out.Error() + QStringLiteral("\rDie Datei wurde nicht geschrieben (eine ältere Datei dieses Namens "
                                                "bleibt, wie sie war). ")
        + (out.FileFailed() ? QStringLiteral("Bitte wählen Sie ein anderes Verzeichnis oder schaffen Sie Platz auf dem "
                                             "Datenträger und exportieren Sie dann noch einmal.")
                            : QStringLiteral("Bitte prüfen Sie die Datenbank (Datenbankpflege) und exportieren Sie dann "
                                             "noch einmal."));
    memoAdd(memo, QStringLiteral("Datenexport abgebrochen!"));
    return result;
}

// After a failed statement: whether the server is still there. A stopped
// server breaks every connection to it, this one included.
bool serverLost(TMysqlObj& db)
{
    if (!db.ConnectionLost()) {
        const bool show = db.ShowErrors();
        db.SetShowErrors(false);
        db.Query(QStringLiteral("SELECT 1"));
        db.SetShowErrors(show);
    }
    return db.ConnectionLost();
}

// The run was cancelled: nothing of the file is written.
TExchangeResult& exportCancelled(TExchangeResult& result, TScriptWriter& out, TExchangeMemo* memo)
{
    out.Fail(QStringLiteral("abgebrochen"));
    out.Commit();
    result.Ok = false;
    result.Cancelled = true;
    memoAdd(memo, QStringLiteral("Datenexport abgebrochen!"));
    return result;
}

}  // namespace

QString ExchangeFileName(const QString& file, const QString& database)
{
    const QString sep = QStringLiteral("/");
    QString name = QDir::fromNativeSeparators(file);
    if (!name.isEmpty() && !name.endsWith(sep) && QFileInfo(name).isDir())
        name += sep;
    const QString last = name.mid(name.lastIndexOf(sep) + 1);
    if (!last.contains(QLatin1Char('.')))
        name += database + QStringLiteral(".bak");
    return name;
}

TExchangeResult ExportTables(TMysqlObj& db, TExchangeMemo* memo, const QString& file, const QString& since,
                             const QString& excludeList, const TExchangeCancel& cancel)
{
    TExchangeResult result;
    const QString from = since.contains(QLatin1Char('.')) ? TMysqlObj::DateTimeToSql(since) : since;
    memoAdd(memo, QStringLiteral("Daten werden aus ") + db.Host() + QStringLiteral(" exportiert!"));
    result.FileName = ExchangeFileName(file, db.Database());
    TScriptWriter out;
    if (!out.Open(result.FileName))
        return writeFailed(result, out, memo);
    QStringList tables;
    db.Query(QStringLiteral("SHOW TABLES"));
    while (db.LastError().isEmpty() && db.FetchRow())
        tables << db.Field(1);
    if (!db.LastError().isEmpty())
        out.Fail(QStringLiteral("Die Tabellen der Datenbank sind nicht lesbar: ") + db.LastError());
    for (const QString& table : std::as_const(tables)) {
        // the installation's own bookkeeping never travels
        if (InList(excludeList, table) || StaysInInstallation(table))
            continue;
        if (cancel && cancel())
            return exportCancelled(result, out, memo);
        const TTableShape shape = ReadTableShape(db, table);
        if (!shape.Error.isEmpty()) {
            out.Fail(QStringLiteral("Tabelle ") + table + QStringLiteral(" konnte nicht gelesen werden: ") + shape.Error);
            break;
        }
        if (shape.Korrektur < 0)
            continue;
        const QString column = shape.Korrektur2 >= 0 ? QStringLiteral("korrektur2") : QStringLiteral("korrektur");
        const QString filter = from.isEmpty() ? QString() : column + QStringLiteral(">=") + TMysqlObj::Quote(from);
        memoAdd(memo, table + QStringLiteral(": 0"));
        const qint64 rows = exportRows(
            db, out, shape, filter,
            [&](qint64 n) { memoSet(memo, 0, table + QStringLiteral(": ") + QString::number(n)); }, cancel);
        memoSet(memo, 0, table + QStringLiteral(": ") + QString::number(rows));
        result.Rows += rows;
        if (out.Failed())
            break;
    }
    if (cancel && cancel())
        return exportCancelled(result, out, memo);
    if (out.Failed() && !out.FileFailed() && serverLost(db)) {
        out.Commit();
        result.Ok = false;
        result.ConnectionLost = true;
        result.Error = LostConnectionText(db.Host(), QStringLiteral("des Exports"), QStringLiteral("den Export"));
        memoAdd(memo, QStringLiteral("Datenexport abgebrochen!"));
        return result;
    }
    if (!out.Commit())
        return writeFailed(result, out, memo);
    memoAdd(memo, QStringLiteral("Datenexport beendet!!!"));
    return result;
}

// --- replay ------------------------------------------------------------------------

namespace {

QString unreadable(const QString& file, const QString& why)
{
    return QStringLiteral("Datei ") + file + QStringLiteral(" kann nicht gelesen werden: ") + why
        + QStringLiteral(". Bitte prüfen Sie, ob die Datei noch da ist und gelesen werden darf (etwa auf einem "
                         "Wechseldatenträger), und importieren Sie dann noch einmal.");
}

}  // namespace

namespace {

class TReplay {
public:
    TReplay(TMysqlObj& db, TExchangeMemo* memo, bool force, const TExchangeCancel& cancel)
        : m_db(db), m_memo(memo), m_force(force), m_cancel(cancel)
    {
    }

    TExchangeResult Run(const QString& file);

private:
    bool rewind();
    bool readLine(QByteArray* line);
    bool check();
    void apply();
    QString mismatch(const TTableShape& s, const QByteArray& del, const TScriptLine& d, const QByteArray& ins,
                     const TScriptLine& i) const;
    // why a refused file was refused: the file itself, the file beside
    // this database, or a table of this database
    enum class TRefusal { File, OtherDatabase, Table };
    void refuse(int lineNo, const QString& why, TRefusal kind = TRefusal::File);
    bool refusedLine(const QByteArray& line, int lineNo, const TScriptLine& p);
    const QList<TColumnType>* columns(const QByteArray& table);
    qint64 longestLine();
    bool stopped() const;
    bool lost();
    bool stopping();
    bool failed(const QByteArray& sql, int lineNo, qint64* affected, qint64* duplicates = nullptr);
    void missingTable(const QByteArray& table, int lineNo);
    void runPair(const QByteArray& ins, const TScriptLine& i, int insLine, const TTableShape* s);
    void runSingle(const QByteArray& line, const TScriptLine& p, int lineNo);
    const TTableShape* shape(const QByteArray& table);
    const QPair<QByteArray, QByteArray>& pairUpdate(const TTableShape& s);
    const QPair<QByteArray, QByteArray>& pairLookUp(const TTableShape& s);
    bool writeRows(const QByteArray& rows, qint64 count, qint64* inserted, qint64* changed, qint64* met);
    void showCounters();
    void flushBatch();
    void enterTable(const TTableShape* s);
    void leaveTable();

    struct TBatchRow {
        int pos, len;  // the row's "(...)" in m_batch
        int line;      // its INSERT line
    };
    bool writeLookedUp(const QByteArray& batch, const std::vector<TBatchRow>& rows, qint64* inserted, qint64* changed,
                       qint64* met);
    QByteArray m_batch;
    std::vector<TBatchRow> m_batchRows;
    const TTableShape* m_batchTable = nullptr;

    TMysqlObj& m_db;
    TExchangeMemo* m_memo;
    bool m_force;
    const TExchangeCancel& m_cancel;
    QFile m_file;
    int m_lineNo = 0;
    TExchangeResult m_result;
    QSet<QByteArray> m_tables;
    QHash<QByteArray, std::shared_ptr<TTableShape>> m_shapes;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> m_updates, m_lookUps;
    // the last batch met mostly rows stored here already: the next one looks
    // its rows up first (see writeLookedUp); a file tends to be one or the
    // other, rows new here or rows known here, whatever their table
    bool m_lookUp = false;
    // The longest line a real export of the receiver's tables can write,
    // and each table's columns as the receiving server has them.
    qint64 m_maxLine = 0;
    QHash<QByteArray, QList<TColumnType>> m_columns;
    // a statement the disk had no room for ends the run
    bool m_diskFull = false;

    // the table whose rows run now, and whether its secondary indexes wait
    // to be built at its end
    const TTableShape* m_current = nullptr;
    bool m_keysOff = false;
    QSet<QByteArray> m_entered;
};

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

// Whether the run has ended: cancelled, or the server went away.
bool TReplay::stopped() const
{
    return m_result.Cancelled || m_result.ConnectionLost || m_diskFull;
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
    if (m_db.Refused() && m_db.LastError().contains(QStringLiteral("Datenträger ist voll"))) {
        // the server would wait for space without a word: the run stops here
        if (!m_diskFull) {
            m_diskFull = true;
            m_result.Ok = false;
            m_result.RefusedLine = lineNo;
            m_result.Error = QStringLiteral("Das Einspielen der Datei %1 wurde in Zeile %2 angehalten: der Datenträger ist "
                                            "voll. Die Zeilen davor sind eingespielt, die übrigen nicht. Bitte Platz "
                                            "schaffen und die Datei noch einmal einspielen; was schon da ist, bleibt "
                                            "dabei, wie es ist.")
                                 .arg(m_result.FileName)
                                 .arg(lineNo);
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

// The second pass: the checked lines run in the file's order.
void TReplay::apply()
{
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

}  // namespace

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

void NoteExport(TMysqlObj& db)
{
    db.Query(QStringLiteral("UPDATE user_login SET export=NOW(),korrektur=NOW(),korrektur2=NOW() WHERE id=")
             + TMysqlObj::Quote(db.LoginId()));
}

void NoteImport(TMysqlObj& db)
{
    db.Query(QStringLiteral("UPDATE user_login SET import=NOW(),korrektur=NOW(),korrektur2=NOW() WHERE id=")
             + TMysqlObj::Quote(db.LoginId()));
}

// --- one athlete's weeks ---------------------------------------------------------------

QString AthleteWeeksFileName(const QString& folder, const QString& spid, const QString& fromWeek,
                             const QString& toWeek)
{
    QString dir = QDir::fromNativeSeparators(folder);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // the weeks' '/' must not become folders; the folder keeps its own
    QString name = spid + QLatin1Char('_') + fromWeek + QLatin1Char('_') + toWeek + QStringLiteral(".bak");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return dir + name;
}

TExchangeResult ExportAthleteWeeks(TMysqlObj& db, TExchangeMemo* memo, const QString& folder,
                                   const QString& spid, const QString& fromWeek, const QString& toWeek)
{
    TExchangeResult result;
    result.FileName = AthleteWeeksFileName(folder, spid, fromWeek, toWeek);
    const QString from = TMysqlObj::WeekToSql(fromWeek);
    const QString to = db.QueryValue(QStringLiteral("SELECT DATE_ADD(") + TMysqlObj::Quote(TMysqlObj::WeekToSql(toWeek))
                                     + QStringLiteral(", INTERVAL 6 DAY)"));
    TScriptWriter out;
    if (!out.Open(result.FileName))
        return writeFailed(result, out, nullptr);
    if (memo)
        memo->Clear();
    const QString who = QStringLiteral("spid=") + TMysqlObj::Quote(spid);
    const QString f = TMysqlObj::Quote(from), t = TMysqlObj::Quote(to);
    const QString weeks = QStringLiteral(" AND del=\"N\" AND wodate>=") + f + QStringLiteral(" AND wodate<=") + t;
    const struct {
        const char* table;
        QString where;
    } parts[] = {
        {"sp", who + QLatin1Char(' ')},
        {"spinfo", who + QStringLiteral(" AND del=\"N\" AND ((von>=") + f + QStringLiteral(" AND von<=") + t
                       + QStringLiteral(") OR (bis>=") + f + QStringLiteral(" AND bis<=") + t + QStringLiteral("))")},
        {"te", who + weeks},
        {"te_ueb", who + weeks},
        {"ueb", who + weeks},
        {"wk", who + QStringLiteral(" AND del=\"N\" AND datum>=") + f + QStringLiteral(" AND datum<=") + t},
        {"wo", who + weeks},
    };
    for (const auto& part : parts) {
        const QString table = QString::fromLatin1(part.table);
        const qint64 rows = ExportSelectedRows(db, out, table, part.where);
        if (rows < 0) {
            out.Fail(QStringLiteral("Tabelle ") + table + QStringLiteral(" konnte nicht gelesen werden: ") + db.LastError());
            break;
        }
        memoAdd(memo, table + QStringLiteral(": ") + QString::number(rows));
        result.Rows += rows;
        if (out.Failed())
            break;
    }
    if (!out.Commit())
        return writeFailed(result, out, nullptr);
    return result;
}

// --- threads and connections ------------------------------------------------------------

bool ConnectLike(TMysqlObj& conn, const TMysqlObj& like)
{
    conn.SetShowErrors(false);
    return conn.ConnectLike(like, like.Host(), false);
}

QString CentralServerHost(bool internet)
{
    // the deployment's two addresses of the central server; the settings
    // may name others (a test server, a moved central server)
    const QString key = internet ? QStringLiteral("ServerInternet") : QStringLiteral("ServerLokal");
    const QString def = internet ? QStringLiteral("zentrale.lomvira.de") : QStringLiteral("192.168.1.1");
    return IniFile() ? IniFile()->ReadString(QStringLiteral("Synchronisieren"), key, def) : def;
}
