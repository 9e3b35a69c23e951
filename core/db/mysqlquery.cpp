// Statements and their rows: sending a statement (refused, recorded or run),
// reading its result field by field or as a row set of its own, and the byte
// statements of the exchange.

#include "mysqlobj.h"
#include "mysqlobj_p.h"

#include "damage.h"
#include "numbers.h"
#include "seam.h"
#include "storage.h"

#include <QRegularExpression>

#include <mysql.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace mysqlimpl;

namespace {

const QString kCancelled = QStringLiteral("0 - abgebrochen");
const QString kDamageStopped = QStringLiteral("0 - abgebrochen: eine Tabelle ist beschädigt");

// The statements that read or only set the session, by their first word.
bool readingWord(const char* word, int length)
{
    static const char* const kReading[] = {"SELECT", "SHOW", "DESCRIBE", "EXPLAIN", "CHECK", "SET", "USE", "FLUSH", "HANDLER"};
    for (const char* r : kReading)
        if (int(std::strlen(r)) == length && qstrnicmp(word, r, uint(length)) == 0)
            return true;
    return false;
}

char ascii(char c)
{
    return c;
}

char ascii(QChar c)
{
    return c.unicode() < 128 ? char(c.unicode()) : '\0';
}

template <class TText>
bool isWrite(const TText& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto blank = [&] {
        while (i < n && (ascii(sql[i]) == ' ' || ascii(sql[i]) == '\t' || ascii(sql[i]) == '\r' || ascii(sql[i]) == '\n'))
            ++i;
    };
    blank();
    if (i < n && ascii(sql[i]) == '(') {
        ++i;
        blank();
    }
    char word[12];
    int length = 0;
    while (i < n && length < int(sizeof word)) {
        const char c = ascii(sql[i]);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            break;
        word[length++] = c;
        ++i;
    }
    return !readingWord(word, length);
}

// Whether a statement may change what a table is (its engine, its being
// there): ALTER, CREATE, DROP and RENAME of anything but a temporary table.
bool changesTables(const QString& sql)
{
    static const QRegularExpression& ddl = *new QRegularExpression(
        QStringLiteral("^\\s*(ALTER|CREATE|DROP|RENAME)\\b(?!\\s+TEMPORARY\\b)"), QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

}  // namespace

bool IsWriteStatement(const QString& sql)
{
    return isWrite(QStringView(sql));
}

namespace mysqlimpl {

// REPAIR, OPTIMIZE and ANALYZE rebuild a table's files without changing a
// row: they need no recorded write completed before them, and a repair of
// the table that such a record failed on must not wait for it.
bool maintenanceStatement(const QString& sql)
{
    static const QRegularExpression& kMaintenance = *new QRegularExpression(
        QStringLiteral("^\\s*(REPAIR|OPTIMIZE|ANALYZE)\\b"), QRegularExpression::CaseInsensitiveOption);
    return kMaintenance.match(sql).hasMatch();
}

}  // namespace mysqlimpl

void TMysqlObj::freeResult()
{
    if (m_result) {
        onServer(m_embedded, [r = m_result] { mysql_free_result(r); });
        m_result = nullptr;
    }
    m_row = nullptr;
    m_lengths = nullptr;
}

void TMysqlObj::Query(const QString& sql)
{
    query(sql, true);
}

void TMysqlObj::QueryInDestructor(const QString& sql)
{
    query(sql, false);
}

void TMysqlObj::query(const QString& sql, bool letEventsRun)
{
    m_lastSql = sql;
    if (letEventsRun)
        PumpMessages();
    if (m_result) {
        onServer(m_embedded, [r = m_result] { mysql_free_result(r); }, letEventsRun);
        m_result = nullptr;
    }
    m_row = nullptr;
    m_lengths = nullptr;
    m_lastError.clear();
    m_refused = false;
    if (TMysqlErrorGate::Tripped()) {
        // an earlier statement of this build failed and was reported
        m_refused = true;
        m_lastError = QStringLiteral("0 - abgebrochen nach einem Datenbankfehler");
        return;
    }
    if (cancelled()) {
        m_refused = true;
        m_lastError = kCancelled;
        return;
    }
    if (DamageStopsThisThread()) {
        // the action met a damaged table: the rest of it does not run
        m_refused = true;
        m_lastError = kDamageStopped;
        return;
    }
    if (m_capture) {
        // recorded to be run later as one write (see intent)
        m_capture->append(sql);
        return;
    }
    if (!m_handle) {
        m_refused = true;
        ReportError(QStringLiteral("0 - keine Verbindung zur Datenbank"));
        return;
    }
    const bool write = IsWriteStatement(sql);
    if (refuseWrite(write, !maintenanceStatement(sql)))
        return;
    if (write)
        ++m_writesSent;
    if (m_ranLeftWrites) {
        // records completed before it ran on this connection
        m_lastSql = sql;
        m_lastError.clear();
        freeResult();
    }
    // Every statement runs in the database. Selecting it again costs as much as a
    // statement on the embedded server, so it is done only when the previous
    // statement may have changed the current database.
    const QByteArray database = m_reselect ? toDb(m_database) : QByteArray();
    const QByteArray bytes = toDb(sql);
    // one trip to the server: the database, the statement and its result
    enum { sent, noDatabase, failed } outcome = sent;
    bool hasRows = false;
    st_mysql_res* result = nullptr;
    // a write of the window may wait for a table a worker's statement reads
    std::optional<TSaveWaitWatch> wait;
    if (write && m_embedded && letEventsRun && m_connectionId != 0)
        wait.emplace(m_connectionId, m_login);
    onServer(m_embedded, [&] {
        if (!database.isNull() && mysql_select_db(m_handle, database.constData()) != 0) {
            outcome = noDatabase;
            return;
        }
        if (write && m_embedded)
            BeforeServerWrite();
        const bool ran = mysql_real_query(m_handle, bytes.constData(), bytes.size()) == 0;
        if (write && m_embedded)
            AfterServerWrite();
        if (!ran) {
            outcome = failed;
            return;
        }
        hasRows = mysql_field_count(m_handle) != 0;
        if (hasRows)
            result = m_streaming ? mysql_use_result(m_handle) : mysql_store_result(m_handle);
    }, letEventsRun, wait ? std::function<void()>([&wait] { wait->Look(); }) : std::function<void()>());
    wait.reset();
    if (outcome == noDatabase) {
        ReportError(QString());
        return;
    }
    static const QRegularExpression& changesDatabase = *new QRegularExpression(
        QStringLiteral("^\\s*USE\\b|\\b(DATABASE|SCHEMA)\\b"), QRegularExpression::CaseInsensitiveOption);
    m_reselect = changesDatabase.match(sql).hasMatch();
    if (write && changesTables(sql))
        ForgetTableEngines();
    // the crash tests end the process here, once the server has run it
    if (TDbSeams::Get().AfterStatement)
        TDbSeams::Get().AfterStatement();
    if (write && TDbSeams::Get().AfterWrite)
        TDbSeams::Get().AfterWrite();
    if (outcome == failed) {
        if (!stopOnDamage())
            ReportError(QString());
        return;
    }
    if (!hasRows)
        return;
    // a statement sent from a timer while this one ran left its result
    freeResult();
    m_result = result;
    if (!m_result) {
        if (!stopOnDamage())
            ReportError(QString());
        return;
    }
    const unsigned n = mysql_num_fields(m_result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(m_result);
    m_columns.clear();
    m_columns.reserve(int(n));
    for (unsigned i = 0; i < n; ++i)
        m_columns << QString::fromLatin1(fields[i].name).toLower();
}

bool TMysqlObj::fetchRow()
{
    // a streamed result still reads from the server
    if (m_embedded && m_streaming)
        onServer(true, [this] { m_row = mysql_fetch_row(m_result); });
    else
        m_row = mysql_fetch_row(m_result);
    m_lengths = m_row ? mysql_fetch_lengths(m_result) : nullptr;
    return m_row != nullptr;
}

bool TMysqlObj::Next()
{
    PumpMessages();
    if (!m_result) {
        ReportError(QStringLiteral("Keine Ergebnismenge"));
        return false;
    }
    return fetchRow();
}

qint64 TMysqlObj::AffectedRows() const
{
    if (!m_handle)
        return 0;
    if (m_result && !m_streaming)
        return qint64(mysql_num_rows(m_result));
    return qint64(mysql_affected_rows(m_handle));
}

int TMysqlObj::columnIndex(const QString& name) const
{
    // the names are kept in lower case, as callers mostly spell them
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == name)
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The field reads of a row do not let events run: Next has done so for the
// row, and a row loop would otherwise pay for it once per field.
QString TMysqlObj::FieldByName(const QString& name)
{
    if (!m_result)
        return QString();
    if (!m_row && !fetchRow())
        return QString();
    const int i = columnIndex(name);
    if (i < 0 || i >= int(mysql_num_fields(m_result)) || !m_row[i])
        return QString();
    return fromDb(m_row[i], m_lengths[i]);
}

QString TMysqlObj::Field(int i)
{
    if (!m_result)
        return QString();
    if (!m_row && !fetchRow())
        return QString();
    if (i < 1 || i > int(mysql_num_fields(m_result)) || !m_row[i - 1])
        return QString();
    return fromDb(m_row[i - 1], m_lengths[i - 1]);
}

namespace {
int toInt(const QString& s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    if (ok)
        return v;
    // decimals from SUM/AVG ("12.0000") read as their integer part
    return int(std::trunc(TextToFloat(s)));
}
}  // namespace

int TMysqlObj::FieldInt(int i)
{
    const QString s = Field(i);
    return s.isEmpty() ? -1 : toInt(s);
}

double TMysqlObj::FieldFloat(int i)
{
    const QString s = Field(i);
    return s.isEmpty() ? NaN : TextToFloat(s);
}

int TMysqlObj::FieldIntByName(const QString& name)
{
    const QString s = FieldByName(name);
    return s.isEmpty() ? -1 : toInt(s);
}

bool TMysqlObj::FieldBoolByName(const QString& name)
{
    return FieldByName(name) == QLatin1String("Y");
}

QString TMysqlObj::QueryValue(const QString& sql)
{
    Query(sql);
    if (!Next())
        return QString();
    return Field(1);
}

int TMysqlObj::QueryInt(const QString& sql)
{
    const QString s = QueryValue(sql);
    return s.isEmpty() ? 0 : toInt(s);
}

double TMysqlObj::QueryFloat(const QString& sql)
{
    const QString s = QueryValue(sql);
    return s.isEmpty() ? NaN : TextToFloat(s);
}

bool TMysqlObj::QueryBool(const QString& sql)
{
    const QString s = QueryValue(sql);
    return s == QLatin1String("Y") || s == QLatin1String("1");
}

int TMysqlObj::FieldCount() const
{
    return m_result ? int(mysql_num_fields(m_result)) : 0;
}

bool TMysqlObj::FieldIsNull(int i) const
{
    return !m_row || i < 1 || i > FieldCount() || !m_row[i - 1];
}

const char* TMysqlObj::FieldData(int i, unsigned long* length) const
{
    if (FieldIsNull(i)) {
        *length = 0;
        return nullptr;
    }
    *length = m_lengths[i - 1];
    return m_row[i - 1];
}

bool TMysqlObj::FetchRow()
{
    return m_result && fetchRow();
}

bool TMysqlObj::Execute(const QByteArray& sql, qint64* affected, qint64* duplicates)
{
    if (duplicates)
        *duplicates = -1;
    m_lastSql = QString::fromLatin1(sql);
    freeResult();
    m_lastError.clear();
    if (affected)
        *affected = 0;
    m_refused = false;
    if (cancelled()) {
        m_refused = true;
        m_lastError = kCancelled;
        return false;
    }
    if (DamageStopsThisThread()) {
        m_refused = true;
        m_lastError = kDamageStopped;
        return false;
    }
    if (!m_handle) {
        m_refused = true;
        ReportError(QStringLiteral("0 - keine Verbindung zur Datenbank"));
        return false;
    }
    const bool write = isWrite(sql);
    if (refuseWrite(write, !maintenanceStatement(m_lastSql)))
        return false;
    if (write)
        ++m_writesSent;
    if (m_ranLeftWrites) {
        // records completed before it ran on this connection
        m_lastSql = QString::fromLatin1(sql);
        m_lastError.clear();
        freeResult();
    }
    if (m_reselect) {
        if (mysql_select_db(m_handle, toDb(m_database).constData()) != 0) {
            ReportError(QString());
            return false;
        }
        m_reselect = false;
    }
    if (write && m_embedded)
        BeforeServerWrite();
    const bool ran = mysql_real_query(m_handle, sql.constData(), (unsigned long)sql.size()) == 0;
    if (write && m_embedded)
        AfterServerWrite();
    // the crash tests end the process here, once the server has run it
    if (TDbSeams::Get().AfterStatement)
        TDbSeams::Get().AfterStatement();
    if (!ran) {
        if (!stopOnDamage())
            ReportError(QString());
        return false;
    }
    if (write && changesTables(m_lastSql))
        ForgetTableEngines();
    if (mysql_field_count(m_handle) != 0) {
        // not meant for statements with rows; drop them so the connection stays usable
        if (MYSQL_RES* r = mysql_store_result(m_handle))
            mysql_free_result(r);
        return true;
    }
    if (affected)
        *affected = qint64(mysql_affected_rows(m_handle));
    if (duplicates) {
        // "Records: 3  Duplicates: 1  Warnings: 0"
        const char* info = mysql_info(m_handle);
        const char* d = info ? std::strstr(info, "Duplicates: ") : nullptr;
        *duplicates = d ? std::strtoll(d + 12, nullptr, 10) : -1;
    }
    return true;
}

std::unique_ptr<TRowSet> TMysqlObj::StoreRows(const QString& sql)
{
    const bool streaming = m_streaming;
    m_streaming = false;
    Query(sql);
    m_streaming = streaming;
    if (!m_lastError.isEmpty() || !m_result)
        return nullptr;
    std::unique_ptr<TRowSet> rows(new TRowSet);
    rows->m_result = m_result;
    rows->m_fields = int(mysql_num_fields(m_result));
    m_result = nullptr;
    m_row = nullptr;
    m_lengths = nullptr;
    return rows;
}

TRowSet::~TRowSet()
{
    if (m_result)
        mysql_free_result(m_result);
}

bool TRowSet::FetchRow()
{
    m_row = m_result ? mysql_fetch_row(m_result) : nullptr;
    m_lengths = m_row ? mysql_fetch_lengths(m_result) : nullptr;
    return m_row != nullptr;
}

qint64 TRowSet::RowCount() const
{
    return m_result ? qint64(mysql_num_rows(m_result)) : 0;
}
