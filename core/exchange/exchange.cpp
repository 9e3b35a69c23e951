#include "exchange.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "lists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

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
    if (FailedStatements > 0) {
        parts << QStringLiteral("%1 Anweisung(en) der Datei sind fehlgeschlagen:").arg(FailedStatements);
        parts << StatementErrors;
        if (FailedStatements > StatementErrors.size())
            parts << QStringLiteral("...");
    }
    return parts.join(QLatin1Char('\r'));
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
        while (db.FetchRow())
            if (db.FieldByName(QStringLiteral("key_name")).toUpper() == QLatin1String("PRIMARY"))
                shape.Key << db.FieldByName(QStringLiteral("column_name")).toLatin1();
    }
    db.Query(QStringLiteral("SELECT * FROM `") + table + QStringLiteral("` WHERE 1<>1"));
    if (db.LastError().isEmpty()) {
        for (const QString& c : std::as_const(db.Columns()))
            shape.Columns << c.toLatin1();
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
    if (!QFileInfo(fileName).absoluteDir().exists() || !m_file.open(QIODevice::WriteOnly)) {
        m_failed = true;
        m_error = QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht geschrieben werden: ")
            + (m_file.errorString().isEmpty() ? QStringLiteral("Verzeichnis fehlt") : m_file.errorString());
        return false;
    }
    return true;
}

bool TScriptWriter::flush()
{
    if (m_failed)
        return false;
    if (m_used > 0 && m_file.write(m_buffer.constData(), m_used) != m_used) {
        m_failed = true;
        m_error = QStringLiteral("Datei ") + m_name + QStringLiteral(" kann nicht geschrieben werden: ")
            + m_file.errorString();
    }
    m_used = 0;
    return !m_failed;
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
            m_failed = true;
            m_error = QStringLiteral("Datei ") + m_name + QStringLiteral(" kann nicht geschrieben werden: ")
                + m_file.errorString();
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
// the previous slice ended, as cheaply as one full scan. A thread of its own
// with a connection of its own has the server read the next slice while
// this one writes the previous into the file, which is what makes an export
// as fast as the server can deliver. False when the server offers no
// HANDLER for the table (nothing is written then).
bool exportByHandler(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where,
                     const std::function<void(qint64)>& progress, qint64& rows)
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

qint64 exportRows(TMysqlObj& db, TScriptWriter& out, const TTableShape& shape, const QString& where,
                  const std::function<void(qint64)>& progress)
{
    qint64 rows = 0;
    if (exportByHandler(db, out, shape, where, progress, rows))
        return rows;
    // a table the server offers no HANDLER for: one streamed SELECT
    db.SetStreaming(true);
    db.Query(QStringLiteral("SELECT * FROM `") + QString::fromLatin1(shape.Name) + QLatin1Char('`')
             + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    if (!db.LastError().isEmpty())
        out.Fail(QStringLiteral("Tabelle ") + QString::fromLatin1(shape.Name)
                 + QStringLiteral(" konnte nicht gelesen werden: ") + db.LastError());
    TThrottle throttle;
    while (db.LastError().isEmpty() && !out.Failed() && db.FetchRow()) {
        out.WriteRow(shape, db);
        ++rows;
        if (progress && throttle.Due())
            progress(rows);
    }
    // drain what a write failure left unread; the connection stays usable
    while (db.FetchRow()) {
    }
    db.SetStreaming(false);
    return rows;
}

}  // namespace

qint64 ExportSelectedRows(TMysqlObj& db, TScriptWriter& out, const QString& table, const QString& where,
                          const std::function<void(qint64)>& progress)
{
    return exportRows(db, out, ReadTableShape(db, table), where, progress);
}

namespace {

// An export whose file could not be written reports it and is not done.
TExchangeResult& writeFailed(TExchangeResult& result, const TScriptWriter& out, TExchangeMemo* memo)
{
    result.Ok = false;
    result.Error = out.Error();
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
                             const QString& excludeList)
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
    for (const QString& table : std::as_const(tables)) {
        if (InList(excludeList, table))
            continue;
        const TTableShape shape = ReadTableShape(db, table);
        if (shape.Korrektur < 0)
            continue;
        const QString column = shape.Korrektur2 >= 0 ? QStringLiteral("korrektur2") : QStringLiteral("korrektur");
        const QString filter = from.isEmpty() ? QString() : column + QStringLiteral(">=") + TMysqlObj::Quote(from);
        memoAdd(memo, table + QStringLiteral(": 0"));
        const qint64 rows = exportRows(
            db, out, shape, filter,
            [&](qint64 n) { memoSet(memo, 0, table + QStringLiteral(": ") + QString::number(n)); });
        memoSet(memo, 0, table + QStringLiteral(": ") + QString::number(rows));
        result.Rows += rows;
        if (out.Failed())
            break;
    }
    if (!out.Commit())
        return writeFailed(result, out, memo);
    memoAdd(memo, QStringLiteral("Datenexport beendet!!!"));
    return result;
}

// --- replay ------------------------------------------------------------------------

namespace {

// One line taken apart: only the forms the program writes are recognised,
// and every value must be a literal. Offsets point into the line.
struct TSlice {
    int pos = 0;
    int len = 0;
};

enum class TForm {
    GuardedDelete,  // DELETE FROM t WHERE k="v" AND ... AND korrektur<"v"
    InsertIgnore,   // INSERT IGNORE INTO t VALUES (...)
    Replace,        // REPLACE [INTO] t VALUES (...)
    Fixed           // the macrocycle file's fixed statements
};

struct TParsed {
    TForm form = TForm::Fixed;
    QByteArray table;
    QList<QByteArray> keyColumns;
    std::vector<TSlice> keyValues;
    TSlice korrektur;  // the guard's literal, quotes included
    TSlice valueList;  // between the parentheses of VALUES
    std::vector<TSlice> values;
};

class TCursor {
public:
    TCursor(const QByteArray& line) : m_s(line.constData()), m_p(0), m_e(int(line.size())) {}

    int Pos() const { return m_p; }
    void Blanks()
    {
        while (m_p < m_e && (m_s[m_p] == ' ' || m_s[m_p] == '\t'))
            ++m_p;
    }
    bool AtEnd()
    {
        Blanks();
        return m_p == m_e;
    }
    // A keyword or punctuation, any letter case, after optional blanks; a
    // word must not run on into a further name character.
    bool Word(const char* w)
    {
        Blanks();
        const int n = int(std::strlen(w));
        if (m_e - m_p < n || qstrnicmp(m_s + m_p, w, uint(n)) != 0)
            return false;
        if (isNameChar(w[n - 1]) && m_p + n < m_e && isNameChar(m_s[m_p + n]))
            return false;
        m_p += n;
        return true;
    }
    bool Name(QByteArray* out)
    {
        Blanks();
        const int start = m_p;
        while (m_p < m_e && isNameChar(m_s[m_p]))
            ++m_p;
        if (m_p == start)
            return false;
        *out = QByteArray(m_s + start, m_p - start);
        return true;
    }
    // A double-quoted text with backslash escapes; the slice keeps the quotes.
    bool String(TSlice* out)
    {
        Blanks();
        if (m_p >= m_e || m_s[m_p] != '"')
            return false;
        int p = m_p + 1;
        while (p < m_e && m_s[p] != '"') {
            if (m_s[p] == '\\')
                ++p;
            ++p;
        }
        if (p >= m_e)
            return false;
        out->pos = m_p;
        out->len = p + 1 - m_p;
        m_p = p + 1;
        return true;
    }
    // A literal: text, NULL, NOW() or a plain number.
    bool Value(TSlice* out)
    {
        Blanks();
        const int start = m_p;
        if (String(out))
            return true;
        if (Word("NULL") || (Word("NOW") && Word("(") && Word(")"))) {
            out->pos = start;
            out->len = m_p - start;
            return true;
        }
        int p = m_p;
        if (p < m_e && m_s[p] == '-')
            ++p;
        const int digits = p;
        while (p < m_e && ((m_s[p] >= '0' && m_s[p] <= '9') || m_s[p] == '.'))
            ++p;
        if (p == digits)
            return false;
        out->pos = start;
        out->len = p - start;
        m_p = p;
        return true;
    }

private:
    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    const char* m_s;
    int m_p;
    int m_e;
};

// The macrocycle file's two fixed statements; '?' stands for a text literal,
// a blank for one or more blanks.
const char* const kFixedForms[] = {
    "DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (maz_sp.del=\"N\" AND sp.del=\"N\" AND maz_sp.spid=sp.spid) "
    "WHERE mazid=? AND mazid<>maz_sp.spid AND sp.spid is NULL",
    "UPDATE ueb SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=? WHERE spid=?",
};

bool matchFixed(const QByteArray& line, const char* form)
{
    TCursor c(line);
    int p = 0;
    const QByteArray f(form);
    while (p < f.size()) {
        if (f[p] == ' ') {
            ++p;
            continue;  // the cursor skips blanks before every piece
        }
        if (f[p] == '?') {
            TSlice s;
            if (!c.String(&s))
                return false;
            ++p;
            continue;
        }
        // the longest run up to the next blank or placeholder, as one piece
        int q = p;
        while (q < f.size() && f[q] != ' ' && f[q] != '?')
            ++q;
        const QByteArray piece = f.mid(p, q - p);
        const int before = c.Pos();
        if (!c.Word(piece.constData()))
            return false;
        // a blank in the form must be a blank in the line, and none elsewhere
        if (p > 0 && f[p - 1] != ' ' && c.Pos() - before != piece.size())
            return false;
        p = q;
    }
    return c.AtEnd();
}

bool parseValues(TCursor& c, TParsed* out)
{
    if (!c.Word("VALUES") || !c.Word("("))
        return false;
    c.Blanks();
    out->valueList.pos = c.Pos();
    out->values.clear();
    for (;;) {
        TSlice v;
        if (!c.Value(&v))
            return false;
        out->values.push_back(v);
        if (c.Word(","))
            continue;
        out->valueList.len = c.Pos() - out->valueList.pos;
        break;
    }
    return c.Word(")") && c.AtEnd();
}

bool parseLine(const QByteArray& line, TParsed* out)
{
    TCursor c(line);
    if (c.Word("DELETE")) {
        if (!c.Word("FROM")) {
            out->form = TForm::Fixed;
            return matchFixed(line, kFixedForms[0]);
        }
        out->form = TForm::GuardedDelete;
        if (!c.Name(&out->table) || !c.Word("WHERE"))
            return false;
        out->keyColumns.clear();
        out->keyValues.clear();
        for (;;) {
            QByteArray column;
            if (!c.Name(&column))
                return false;
            if (column.compare("korrektur", Qt::CaseInsensitive) == 0) {
                if (!c.Word("<") || !c.String(&out->korrektur))
                    return false;
                return c.AtEnd() && !out->keyColumns.isEmpty();
            }
            TSlice v;
            if (!c.Word("=") || !c.String(&v) || !c.Word("AND"))
                return false;
            out->keyColumns << column;
            out->keyValues.push_back(v);
        }
    }
    if (c.Word("INSERT")) {
        out->form = TForm::InsertIgnore;
        return c.Word("IGNORE") && c.Word("INTO") && c.Name(&out->table) && parseValues(c, out);
    }
    if (c.Word("REPLACE")) {
        out->form = TForm::Replace;
        c.Word("INTO");
        return c.Name(&out->table) && parseValues(c, out);
    }
    if (c.Word("UPDATE")) {
        out->form = TForm::Fixed;
        return matchFixed(line, kFixedForms[1]);
    }
    return false;
}

QByteArray slice(const QByteArray& line, const TSlice& s)
{
    return QByteArray::fromRawData(line.constData() + s.pos, s.len);
}

// A key value of a guarded DELETE and the INSERT's value at its position
// name the same key: the same literal, or the empty text written as "" in
// the one and as NULL in the other (older files wrote empty values as NULL).
bool sameKeyValue(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return true;
    auto empty = [](const QByteArray& v) { return v == "\"\"" || v.compare("NULL", Qt::CaseInsensitive) == 0; };
    return empty(a) && empty(b);
}

class TReplay {
public:
    TReplay(TMysqlObj& db, TExchangeMemo* memo, bool force) : m_db(db), m_memo(memo), m_force(force) {}

    TExchangeResult Run(const QString& file);

private:
    bool readLine(QByteArray* line);
    void refuse(int lineNo, const QString& why);
    void execute(const QByteArray& sql, int lineNo, qint64* affected);
    void missingTable(const QByteArray& table, int lineNo);
    void runPair(const QByteArray& del, const TParsed& d, int delLine, const QByteArray& ins, const TParsed& i);
    void runSingle(const QByteArray& line, const TParsed& p, int lineNo);
    const TTableShape* shape(const QByteArray& table);
    const QPair<QByteArray, QByteArray>& pairUpdate(const TTableShape& s);
    bool writeRows(const QByteArray& rows, qint64 count, qint64* inserted, qint64* changed);
    void showCounters();
    void flushBatch();

    struct TBatchRow {
        int pos, len;  // the row's "(...)" in m_batch
        int line;      // its INSERT line
    };
    QByteArray m_batch;
    std::vector<TBatchRow> m_batchRows;
    const TTableShape* m_batchTable = nullptr;

    TMysqlObj& m_db;
    TExchangeMemo* m_memo;
    bool m_force;
    QFile m_file;
    int m_lineNo = 0;
    TExchangeResult m_result;
    QSet<QByteArray> m_tables;
    QHash<QByteArray, std::shared_ptr<TTableShape>> m_shapes;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> m_updates;
};

bool TReplay::readLine(QByteArray* line)
{
    for (;;) {
        if (m_file.atEnd())
            return false;
        *line = m_file.readLine();
        if (line->isEmpty() && m_file.error() != QFileDevice::NoError)
            return false;
        ++m_lineNo;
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
        PumpMessages();
    }
}

void TReplay::refuse(int lineNo, const QString& why)
{
    flushBatch();  // the lines before the refused one run
    m_result.Ok = false;
    m_result.RefusedLine = lineNo;
    m_result.Error = QStringLiteral("Zeile %1 der Datei %2 wurde nicht ausgeführt: %3. "
                                    "Die Zeilen ab dieser Zeile wurden nicht eingespielt.")
                         .arg(lineNo)
                         .arg(m_result.FileName, why);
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

void TReplay::execute(const QByteArray& sql, int lineNo, qint64* affected)
{
    // an empty sql records the error of the statement that just failed
    if (sql.isEmpty() || !m_db.Execute(sql, affected)) {
        ++m_result.FailedStatements;
        if (m_result.StatementErrors.size() < 10)
            m_result.StatementErrors << QStringLiteral("Zeile %1: %2").arg(lineNo).arg(m_db.LastError());
    }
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
    QByteArray tail = ") SELECT * FROM x) x ON ";
    // the INSERT stores a key written as NULL (older files) as the empty text
    for (int k = 0; k < s.Key.size(); ++k)
        tail += (k ? " AND " : "") + table + ".`" + s.Key[k] + "`=IFNULL(x.`" + s.Key[k] + "`,'')";
    tail += " SET ";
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

void TReplay::runPair(const QByteArray& del, const TParsed& d, int delLine, const QByteArray& ins,
                      const TParsed& i)
{
    const TTableShape* s = shape(d.table);
    if (!s) {
        missingTable(d.table, delLine);
        m_result.Processed += 2;
        return;
    }
    QString why;
    if (s->Korrektur < 0 || d.keyColumns.size() != s->Key.size())
        why = QStringLiteral("die Zeile passt nicht zum Schlüssel der Tabelle");
    else {
        for (int k = 0; k < s->Key.size() && why.isEmpty(); ++k)
            if (!sameName(d.keyColumns[k], s->Key[k]) || k >= int(i.values.size())
                || !sameKeyValue(slice(del, d.keyValues[size_t(k)]), slice(ins, i.values[size_t(k)])))
                why = QStringLiteral("die Zeile passt nicht zur folgenden INSERT-Zeile");
        if (why.isEmpty()
            && (s->Korrektur >= int(i.values.size())
                || slice(del, d.korrektur) != slice(ins, i.values[size_t(s->Korrektur)])))
            why = QStringLiteral("der Zeitstempel passt nicht zur folgenden INSERT-Zeile");
    }
    if (!why.isEmpty()) {
        refuse(delLine, why);
        return;
    }
    // consecutive rows of one table go to the server together, as one
    // multi-row statement that the server still applies row by row
    if (!m_batch.isEmpty() && (m_batchTable != s || m_batch.size() > (1 << 17)))
        flushBatch();
    m_batchTable = s;
    if (!m_batch.isEmpty())
        m_batch += ',';
    const int start = int(m_batch.size());
    m_batch += '(';
    m_batch += slice(ins, i.valueList);
    m_batch += ')';
    m_batchRows.push_back({start, int(m_batch.size()) - start, delLine + 1});
    m_result.Processed += 2;
}

// Writes count rows ("(...),(...)") of the batch's table: the new ones are
// inserted, the stored ones updated (see pairUpdate). False when a
// statement failed; the connection holds its error.
bool TReplay::writeRows(const QByteArray& rows, qint64 count, qint64* inserted, qint64* changed)
{
    const TTableShape& s = *m_batchTable;
    qint64 affected = 0, duplicates = 0;
    *inserted = *changed = 0;
    if (!m_db.Execute("INSERT IGNORE INTO " + s.Name + " VALUES " + rows, &affected, &duplicates))
        return false;
    *inserted = affected;
    // the server reports no duplicates for a single row
    if ((duplicates < 0 ? count - affected : duplicates) <= 0)
        return true;
    const QPair<QByteArray, QByteArray>& update = pairUpdate(s);
    if (!m_db.Execute(update.first + rows + update.second, &affected))
        return false;
    *changed = affected;
    return true;
}

void TReplay::flushBatch()
{
    if (m_batchRows.empty())
        return;
    qint64 inserted = 0, changed = 0;
    const qint64 n = qint64(m_batchRows.size());
    if (writeRows(m_batch, n, &inserted, &changed)) {
        m_result.Inserted += inserted;
        m_result.Changed += changed;
    } else if (n == 1) {
        execute(QByteArray(), m_batchRows.front().line, nullptr);
    } else {
        // one row by one, to name the failing lines; rows the batch may
        // already have written meet themselves again and stay as they are
        for (const TBatchRow& r : m_batchRows) {
            if (writeRows(QByteArray::fromRawData(m_batch.constData() + r.pos, r.len), 1, &inserted, &changed)) {
                m_result.Inserted += inserted;
                m_result.Changed += changed;
            } else {
                execute(QByteArray(), r.line, nullptr);
            }
        }
    }
    m_batch.clear();
    m_batchRows.clear();
}

void TReplay::runSingle(const QByteArray& line, const TParsed& p, int lineNo)
{
    flushBatch();  // the file's order holds across the forms
    if (p.form != TForm::Fixed && !m_tables.contains(p.table)) {
        missingTable(p.table, lineNo);
        ++m_result.Processed;
        return;
    }
    qint64 affected = 0;
    if (p.form == TForm::InsertIgnore && m_force) {
        QByteArray sql = "REPLACE INTO " + p.table + " VALUES (";
        sql += slice(line, p.valueList);
        sql += ')';
        execute(sql, lineNo, &affected);
    } else {
        execute(line, lineNo, &affected);
    }
    if (line.left(12).toUpper().contains("DELETE")) {
        m_result.Changed += affected;
        m_result.Inserted -= affected;
    } else if (p.form == TForm::InsertIgnore || p.form == TForm::Replace) {
        m_result.Inserted += affected;
    }
    ++m_result.Processed;
}

void TReplay::showCounters()
{
    memoSet(m_memo, 2, QStringLiteral("bearbeitet: ") + QString::number(m_result.Processed));
    memoSet(m_memo, 1, QStringLiteral("geändert: ") + QString::number(m_result.Changed));
    memoSet(m_memo, 0, QStringLiteral("eingefügt: ") + QString::number(m_result.Inserted));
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
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_result.Ok = false;
        m_result.Error = QStringLiteral("Datei ") + m_result.FileName + QStringLiteral(" kann nicht gelesen werden: ")
            + m_file.errorString();
        return m_result;
    }
    m_db.Query(QStringLiteral("SHOW TABLES"));
    while (m_db.LastError().isEmpty() && m_db.FetchRow())
        m_tables.insert(m_db.Field(1).toLatin1());

    TThrottle throttle;
    QByteArray line, next;
    TParsed parsed, nextParsed;
    const QString foreign = QStringLiteral("keine Anweisung eines Austauschskripts oder einer MAZ-Datei");
    while (m_result.Ok && readLine(&line)) {
        const int lineNo = m_lineNo;
        if (!parseLine(line, &parsed)) {
            refuse(lineNo, foreign);
            break;
        }
        if (parsed.form == TForm::GuardedDelete) {
            // the DELETE runs only together with its INSERT, never alone
            if (!readLine(&next)) {
                refuse(lineNo, QStringLiteral("auf die DELETE-Zeile folgt keine INSERT-Zeile"));
                break;
            }
            if (!parseLine(next, &nextParsed)) {
                refuse(m_lineNo, foreign);
                break;
            }
            if (nextParsed.form != TForm::InsertIgnore || nextParsed.table != parsed.table) {
                refuse(lineNo, QStringLiteral("auf die DELETE-Zeile folgt nicht die INSERT-Zeile derselben Tabelle"));
                break;
            }
            runPair(line, parsed, lineNo, next, nextParsed);
        } else {
            runSingle(line, parsed, lineNo);
        }
        if (throttle.Due()) {
            showCounters();
            PumpMessages();
        }
    }
    flushBatch();
    if (m_file.error() != QFileDevice::NoError && m_result.Ok) {
        m_result.Ok = false;
        m_result.Error = QStringLiteral("Datei ") + m_result.FileName + QStringLiteral(" kann nicht gelesen werden: ")
            + m_file.errorString();
    }
    m_file.close();
    showCounters();
    memoAdd(m_memo, m_result.Ok ? QStringLiteral("Datenimport beendet!!!") : QStringLiteral("Datenimport abgebrochen!"));
    return m_result;
}

}  // namespace

TExchangeResult ImportFile(TMysqlObj& db, TExchangeMemo* memo, const QString& file, bool force)
{
    // a bad file gives one summary in the result, not a box per line
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    TReplay replay(db, memo, force);
    TExchangeResult result = replay.Run(file);
    db.SetShowErrors(show);
    return result;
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
        const qint64 rows =
            ExportSelectedRows(db, out, table, part.where);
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

void RunInWorker(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create([&work] {
        TMysqlObj::ThreadInit();
        work();
        TMysqlObj::ThreadEnd();
    }));
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread->start();
        loop.exec();
    } else {
        thread->start();
    }
    thread->wait();
}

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
