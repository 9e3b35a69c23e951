#include "mysqlobj.h"

#include "damage.h"
#include "datafolder.h"
#include "dbthread.h"
#include "intent.h"
#include "storage.h"
#include "message.h"
#include "dates.h"
#include "numbers.h"
#include "windows1252.h"
#include "files.h"
#include "schema_sql.h"
#include "seam.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

#include <sys/statvfs.h>

TDbSeam TDbSeams::s_seam;

namespace {
std::unique_ptr<TMysqlObj> sharedFirst;
std::unique_ptr<TMysqlObj> sharedSecond;
}  // namespace

TMysqlObj* Mysql()
{
    return sharedFirst.get();
}

TMysqlObj* Mysql2()
{
    return sharedSecond.get();
}

bool OpenSharedConnections(const TLogin& login, bool logLogin)
{
    CloseSharedConnections();
    sharedFirst = std::make_unique<TMysqlObj>();
    sharedSecond = std::make_unique<TMysqlObj>();
    if (!sharedFirst->Connect(login, logLogin))
        return false;
    sharedSecond->Connect(login, false);
    return true;
}

void CloseSharedConnections()
{
    // the second first: the first's login row records the session's end
    sharedSecond.reset();
    sharedFirst.reset();
}

namespace {

bool serverStarted = false;
// Per thread: a build on a worker and the windows on the main thread do not
// end each other's statements.
thread_local int gateDepth = 0;
thread_local bool gateTripped = false;
thread_local const std::atomic<bool>* cancelFlag = nullptr;

// Set when the statements of this thread are to stop (TMysqlCancelScope).
bool cancelled()
{
    return cancelFlag && cancelFlag->load(std::memory_order_relaxed);
}

const QString kCancelled = QStringLiteral("0 - abgebrochen");
const QString kDamageStopped = QStringLiteral("0 - abgebrochen: eine Tabelle ist beschädigt");

// Session options every connection needs, embedded or remote: the program's
// statements rely on MySQL's old forgiving behaviour (quoted numbers, empty
// texts into numeric columns, double-quoted strings) and on a NULL assigned
// to korrektur storing the current time.
const char* const kSessionSetup =
    "SET SESSION sql_mode='', SESSION explicit_defaults_for_timestamp=OFF, NAMES latin1";


// The connection's character set "latin1" is Windows-1252 on the server.
QByteArray toDb(const QString& s)
{
    return ToWindows1252(s);
}

QString fromDb(const char* data, unsigned long length)
{
    return FromWindows1252(data, qsizetype(length));
}

// Calls into the embedded server run on the database thread; a connection
// to another host works on the caller's thread.
void onServer(bool embedded, const std::function<void()>& work, bool letEventsRun = true)
{
    if (embedded)
        RunOnDbThread(work, letEventsRun);
    else
        work();
}

QString messageDir()
{
    for (const char* dir : {"/usr/share/mysql", "/usr/share/mariadb"})
        if (QFile::exists(QString::fromLatin1(dir) + QStringLiteral("/english/errmsg.sys")))
            return QString::fromLatin1(dir);
    return QStringLiteral("/usr/share/mysql");
}

}  // namespace

namespace {

// Whether this thread is the application's (its windows live there). A
// thread never changes into another, so it is looked up once per thread.
bool onApplicationThread()
{
    thread_local int known = -1;
    if (known < 0) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return false;  // asked again once there is one
        known = QThread::currentThread() == app->thread() ? 1 : 0;
    }
    return known == 1;
}

// Milliseconds of the coarse monotonic clock: row loops ask it at every row,
// and the precise clock costs as much as a row there. Its steps of a few
// milliseconds are plenty for a pause of 20.
qint64 coarseMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

namespace {
// PumpMessages is dispatching: work is in the middle of a statement or a row loop
bool pumping = false;
}  // namespace

void PumpMessages()
{
    static qint64 last = -1;
    // worker threads have no windows to keep alive
    if (!onApplicationThread())
        return;
    const qint64 now = coarseMs();
    if (last >= 0 && now - last < 20)
        return;
    last = now;
    pumping = true;
    // Qt keeps the excluded events queued and delivers them, in order, at
    // the next full turn of the event loop: nothing typed is lost. That turn
    // looks at the queue only when the loop has been woken, and this pass
    // took the wake-up of the keys that came meanwhile: without a new one
    // they would wait for the next mouse move.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pumping = false;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

bool PumpingMessages()
{
    return pumping;
}

namespace {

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

}  // namespace

bool IsWriteStatement(const QString& sql)
{
    return isWrite(QStringView(sql));
}

namespace {

// Whether a statement may change what a table is (its engine, its being
// there): ALTER, CREATE, DROP and RENAME of anything but a temporary table.
bool changesTables(const QString& sql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(ALTER|CREATE|DROP|RENAME)\\b(?!\\s+TEMPORARY\\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

// REPAIR, OPTIMIZE and ANALYZE rebuild a table's files without changing a
// row: they need no recorded write completed before them, and a repair of
// the table that such a record failed on must not wait for it.
bool maintenanceStatement(const QString& sql)
{
    static const QRegularExpression kMaintenance(QStringLiteral("^\\s*(REPAIR|OPTIMIZE|ANALYZE)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return kMaintenance.match(sql).hasMatch();
}

// Free space of the data folder, looked at no more than every 50 ms (and
// whenever the threshold changed or the last look found too little): a bulk
// write of thousands of statements asks the file system a few times. The
// folder itself is asked (statvfs), not the mount table, which a container
// or chroot may not list. Statements of worker threads ask too.
bool dataDiskHasRoom()
{
    static std::mutex mutex;
    static QElapsedTimer last;
    static bool room = true;
    static qint64 threshold = -1;
    std::lock_guard<std::mutex> lock(mutex);
    if (!last.isValid() || last.elapsed() >= 50 || !room || threshold != TDbSeams::Get().MinFreeBytes) {
        last.start();
        threshold = TDbSeams::Get().MinFreeBytes;
        struct statvfs disk;
        const QByteArray folder = QFile::encodeName(ProgramDir() + QStringLiteral("/data"));
        // a folder that cannot be asked leaves the server to fail by itself
        room = statvfs(folder.constData(), &disk) != 0
            || qint64(disk.f_bavail) * qint64(disk.f_frsize) >= threshold;
    }
    return room;
}

const QString kDiskFull = QStringLiteral("0 - Der Datenträger ist voll. Es wurde nichts gespeichert; bitte Platz schaffen.");

}  // namespace

bool TMysqlObj::HasRoom(const QString& refused)
{
    if (!m_embedded || TDbSeams::Get().MinFreeBytes <= 0 || dataDiskHasRoom())
        return true;
    m_refused = true;
    m_lastSql = refused;
    ReportError(kDiskFull);
    return false;
}

// Before a statement is sent: refuses it (true) when it cannot change
// anything sound now, after completing the recorded writes left before it.
bool TMysqlObj::refuseWrite(bool write, bool completeLeft)
{
    m_refused = false;
    m_ranLeftWrites = false;
    if (!write)
        return false;
    // The embedded server waits without a word for space when the disk is
    // full, with the window frozen: a write is refused beforehand instead.
    if (!m_roomChecked && !HasRoom(m_lastSql))
        return true;
    if (!completeLeft)
        return false;
    // A write left unfinished goes first: nothing newer may come before it.
    // Its statements run on this connection (and set these members anew).
    const bool left = WritesLeft();
    const bool refused = left && !CompleteLeftWrites(*this);
    m_ranLeftWrites = left;
    m_refused = refused;
    return refused;
}

bool IsEmbeddedHost(const QString& host)
{
    return host.trimmed().isEmpty() || host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

TMysqlObj::TMysqlObj() = default;

TMysqlObj::~TMysqlObj()
{
    Disconnect();
}

bool TMysqlObj::Connect(const QString& host, const QString& user, const QString& password,
                        const QString& database, bool logLogin)
{
    return Connect(TLogin(host, user, password, database), logLogin);
}

bool TMysqlObj::Connect(const TLogin& given, bool logLogin)
{
    // a copy: the login given may be this connection's own, which the
    // disconnect below clears
    const TLogin login = given;
    const QString& host = login.m_host;
    const QString& user = login.m_user;
    const QString& database = login.m_database;
    if (!m_database.isEmpty() || m_handle)
        Disconnect();
    MYSQL* h = mysql_init(nullptr);
    if (!h) {
        ShowSystemMsg(QStringLiteral("Initialisierungsfehler!"));
        return false;
    }
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "latin1");
    QByteArray hostBytes;
    unsigned int port = 0;
    if (IsEmbeddedHost(host)) {
        mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    } else {
        mysql_options(h, MYSQL_OPT_USE_REMOTE_CONNECTION, nullptr);
        // A host that takes the connection and never answers, or stops
        // answering, must end in an error the user sees instead of a window
        // that waits for ever.
        const unsigned connectSecs = unsigned(qMax(1, TDbSeams::Get().ConnectTimeout));
        const unsigned readSecs = unsigned(qMax(1, TDbSeams::Get().ReadTimeout));
        mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &connectSecs);
        mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readSecs);
        mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &readSecs);
        QString name = host;
        const int colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool ok = false;
            const uint p = name.mid(colon + 1).toUInt(&ok);
            if (ok && p > 0 && p < 65536) {
                port = p;
                name = name.left(colon);
            }
        }
        hostBytes = toDb(name);
    }
    const QByteArray u = toDb(user), pw = toDb(login.m_password), db = toDb(database);
    bool connected = false;
    onServer(IsEmbeddedHost(host), [&] {
        connected = mysql_real_connect(h, hostBytes.isEmpty() ? nullptr : hostBytes.constData(), u.constData(),
                                       pw.constData(), db.constData(), port, nullptr, 0)
            && mysql_select_db(h, db.constData()) == 0 && mysql_query(h, kSessionSetup) == 0;
        if (!connected)
            mysql_close(h);
    });
    if (!connected)
        return false;
    m_handle = h;
    m_lost = false;
    m_reselect = false;
    m_embedded = IsEmbeddedHost(host);
    m_host = host;
    m_user = user;
    m_login = login;
    m_database = database;
    m_startTime = QDateTime::currentDateTime();
    m_loginId = NewID();
    m_streaming = false;
    m_logLogin = logLogin;
    if (m_logLogin)
        writeLoginRow(false);
    return true;
}

bool TMysqlObj::ConnectLike(const TLogin& like, const QString& host, bool logLogin)
{
    TLogin login = like;
    login.m_host = host;
    return Connect(login, logLogin);
}

void TMysqlObj::writeLoginRow(bool closing)
{
    Query(QStringLiteral("SELECT * FROM user_login WHERE 1<>1"));
    const bool hasKorrektur2 = m_columns.contains(QStringLiteral("korrektur2"));
    QString sql;
    if (!closing) {
        sql = QStringLiteral("INSERT user_login SET id=\"") + m_loginId + QStringLiteral("\",user=\"")
            + Escape(m_user) + QStringLiteral("\",zeit=NOW(),korrektur=NOW()");
    } else {
        // the time-of-day part of the duration, as the long time format shows it
        const qint64 secs = m_startTime.secsTo(QDateTime::currentDateTime()) % 86400;
        const QString dauer = QTime(0, 0).addSecs(int(secs)).toString(QStringLiteral("hh:mm:ss"));
        sql = QStringLiteral("UPDATE user_login SET dauer=\"") + dauer + QStringLiteral("\",korrektur=NOW()");
    }
    if (hasKorrektur2)
        sql += QStringLiteral(",korrektur2=NOW()");
    if (closing)
        sql += QStringLiteral(" WHERE id=\"") + Escape(m_loginId) + QLatin1Char('"');
    Query(sql);
}

void TMysqlObj::Disconnect()
{
    if (m_logLogin && m_handle && (!m_embedded || serverStarted))
        writeLoginRow(true);
    if (m_handle) {
        m_database.clear();
        m_host.clear();
        m_user.clear();
        m_login = TLogin();
        m_logLogin = false;
        // an embedded connection dies with its server; closing it afterwards
        // would reach into the stopped server
        if (!m_embedded || serverStarted) {
            freeResult();
            onServer(m_embedded, [h = m_handle] { mysql_close(h); });
        }
        m_result = nullptr;
        m_row = nullptr;
        m_lengths = nullptr;
        m_handle = nullptr;
    }
}

void TMysqlObj::StartCapture(QStringList* sink)
{
    m_capture = sink;
}

void TMysqlObj::StopCapture()
{
    m_capture = nullptr;
}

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

void TMysqlObj::QueryWithProgress(const QString& sql, const std::function<void(double)>& progress)
{
    // a remote server's statements are not the program's to wait for at start
    const QString id = m_handle && m_embedded && progress ? QueryValue(QStringLiteral("SELECT CONNECTION_ID()"))
                                                          : QString();
    if (id.isEmpty()) {
        Query(sql);
        return;
    }
    // The statement occupies this connection (and, embedded, the database
    // thread): the server's count is read on a connection of its own, by a
    // thread that calls the server directly.
    std::atomic<double> fraction{-1};
    std::atomic<bool> done{false};
    const QByteArray look = "SELECT STAGE,MAX_STAGE,PROGRESS FROM information_schema.PROCESSLIST WHERE ID=" + id.toLatin1();
    const QByteArray user = toDb(m_login.m_user), password = toDb(m_login.m_password);
    std::thread reader([&] {
        mysql_thread_init();
        MYSQL* h = mysql_init(nullptr);
        if (h) {
            mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
            if (mysql_real_connect(h, nullptr, user.constData(), password.constData(), nullptr, 0, nullptr, 0)) {
                while (!done.load()) {
                    if (mysql_query(h, look.constData()) == 0) {
                        if (MYSQL_RES* r = mysql_store_result(h)) {
                            // stage s of m, p per cent of it done
                            if (MYSQL_ROW row = mysql_fetch_row(r)) {
                                const double stage = row[0] ? std::atof(row[0]) : 0, stages = row[1] ? std::atof(row[1]) : 0,
                                             percent = row[2] ? std::atof(row[2]) : 0;
                                if (stages > 0 && stage > 0)
                                    fraction.store(qBound(0.0, (stage - 1 + percent / 100.0) / stages, 1.0));
                            }
                            mysql_free_result(r);
                        }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            }
            mysql_close(h);
        }
        mysql_thread_end();
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double f = fraction.load();
        if (f >= 0)
            progress(f);
    });
    timer.start(250);
    Query(sql);
    timer.stop();
    done.store(true);
    reader.join();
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
    if (gateTripped) {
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
    onServer(m_embedded, [&] {
        if (!database.isNull() && mysql_select_db(m_handle, database.constData()) != 0) {
            outcome = noDatabase;
            return;
        }
        if (mysql_real_query(m_handle, bytes.constData(), bytes.size()) != 0) {
            outcome = failed;
            return;
        }
        hasRows = mysql_field_count(m_handle) != 0;
        if (hasRows)
            result = m_streaming ? mysql_use_result(m_handle) : mysql_store_result(m_handle);
    }, letEventsRun);
    if (outcome == noDatabase) {
        ReportError(QString());
        return;
    }
    static const QRegularExpression changesDatabase(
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

TMysqlObj::TUnitEnd TMysqlObj::RunUnit(const QString& locks, const QStringList& statements,
                                       const QStringList& completion, const std::function<void()>& record)
{
    m_lastSql = statements.value(0);
    PumpMessages();
    freeResult();
    m_lastError.clear();
    m_refused = false;
    if (!m_handle || !m_embedded || m_capture || gateTripped || cancelled() || locks.isEmpty() || statements.isEmpty())
        return TUnitEnd::NotRun;
    if (refuseWrite(true, true))
        return TUnitEnd::NotRun;
    const QByteArray database = m_reselect ? toDb(m_database) : QByteArray();
    const QByteArray lock = toDb(QStringLiteral("LOCK TABLES ") + locks + QStringLiteral(" NOWAIT"));
    const auto encode = [](const QStringList& list) {
        std::vector<QByteArray> out;
        out.reserve(size_t(list.size()));
        for (const QString& sql : list)
            out.push_back(toDb(sql));
        return out;
    };
    const std::vector<QByteArray> first = encode(statements);
    const std::vector<QByteArray> second = completion == statements ? std::vector<QByteArray>() : encode(completion);
    bool locked = false;
    int failedAt = -1;  // in the list that ran last
    const QStringList* failedList = &statements;
    QString error;
    unsigned errorCode = 0;
    // Runs a list until its first failure; false then.
    const auto runList = [&](const std::vector<QByteArray>& list, const QStringList& texts) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (mysql_real_query(m_handle, list[i].constData(), (unsigned long)list[i].size()) != 0) {
                failedAt = int(i);
                failedList = &texts;
                errorCode = mysql_errno(m_handle);
                error = QString::fromLatin1(mysql_error(m_handle));
                return false;
            }
            if (mysql_field_count(m_handle) != 0) {
                if (MYSQL_RES* r = mysql_store_result(m_handle))
                    mysql_free_result(r);
            }
            if (TDbSeams::Get().AfterWrite)
                TDbSeams::Get().AfterWrite();
        }
        failedAt = -1;
        return true;
    };
    // one job of the database thread from the lock to the unlock
    onServer(true, [&] {
        if (!database.isNull() && mysql_select_db(m_handle, database.constData()) != 0)
            return;
        if (mysql_real_query(m_handle, lock.constData(), (unsigned long)lock.size()) != 0)
            return;
        locked = true;
        if (TDbSeams::Get().AfterWrite)
            TDbSeams::Get().AfterWrite();
        // the completion in place of statements that failed
        const bool whole = runList(first, statements) || (!second.empty() && runList(second, completion));
        if (!whole && record)
            record();
        static const char unlock[] = "UNLOCK TABLES";
        mysql_real_query(m_handle, unlock, sizeof unlock - 1);
        if (TDbSeams::Get().AfterWrite)
            TDbSeams::Get().AfterWrite();
    });
    if (!locked) {
        // neither selected nor locked: the caller goes another way
        m_reselect = true;
        return TUnitEnd::NotRun;
    }
    m_reselect = false;
    m_writesSent += statements.size();
    if (failedAt < 0)
        return TUnitEnd::Done;
    m_lastSql = failedList->at(failedAt);
    // the unlock after it has cleared the server's error: a damaged table is
    // told by what the failed statement left
    if (!stopOnDamage(errorCode, error))
        ReportError(QStringLiteral("%1 - %2").arg(errorCode).arg(error));
    return TUnitEnd::Failed;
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

namespace {
// The client's and the server's codes for a connection that broke or a
// server that went away while it was used.
bool lostConnectionCode(unsigned code)
{
    switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
        return true;
    default:
        return false;
    }
}
}  // namespace

// A failed statement that met a damaged table of the program stops the
// action instead of showing the server's error (damage.h). True when it did.
bool TMysqlObj::stopOnDamage()
{
    if (!m_handle)
        return false;
    return stopOnDamage(mysql_errno(m_handle), QString::fromLatin1(mysql_error(m_handle)));
}

bool TMysqlObj::stopOnDamage(unsigned code, const QString& text)
{
    // a check or repair reports damage as its result; so may the error
    if (!IsTableDamageError(code, text) || maintenanceStatement(m_lastSql)
        || m_lastSql.trimmed().startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
        return false;
    const QStringList tables = DamagedTables(text, m_lastSql, ProgramTables());
    if (tables.isEmpty())
        return false;
    NoteTableDamage(m_embedded ? QString() : m_host, m_database, tables, text);
    m_lastError = QStringLiteral("%1 - Die Tabelle „%2“ ist beschädigt.").arg(code).arg(tables.join(QStringLiteral("“, „")));
    // a build under a gate counts it as its failure: nothing it read is written
    if (gateDepth > 0)
        gateTripped = true;
    return true;
}

void TMysqlObj::ReportError(const QString& message)
{
    QString msg = message;
    if (msg.isEmpty() && m_handle) {
        msg = QStringLiteral("%1 - %2").arg(mysql_errno(m_handle)).arg(QString::fromLatin1(mysql_error(m_handle)));
        if (lostConnectionCode(mysql_errno(m_handle)))
            m_lost = true;
    }
    m_lastError = msg;
    // a connection that expects errors (m_showErrors off) does not end a
    // build; after a build's first failure, or once a damaged table stopped
    // the action, the rest of it fails without a word
    const bool silent = gateTripped || DamageStopsThisThread();
    if (gateDepth > 0 && m_showErrors)
        gateTripped = true;
    if (m_showErrors && !silent)
        ShowMsg(msg + QLatin1Char('\r') + m_lastSql);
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
    const bool ran = mysql_real_query(m_handle, sql.constData(), (unsigned long)sql.size()) == 0;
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

void TMysqlObj::AppendEscaped(QByteArray& out, const char* data, unsigned long length)
{
    const qsizetype start = out.size();
    out.resize(start + qsizetype(length) * 2 + 1);
    char* end = EscapeInto(out.data() + start, data, length);
    out.resize(end - out.constData());
}

// The escapes of mysql_escape_string for a single-byte character set, done
// here because exports run them on every byte of a database.
char* TMysqlObj::EscapeInto(char* out, const char* data, unsigned long length)
{
    static const struct TTable {
        char code[256] = {};
        TTable()
        {
            code[0] = '0';
            code[int('\n')] = 'n';
            code[int('\r')] = 'r';
            code[int('\\')] = '\\';
            code[int('\'')] = '\'';
            code[int('"')] = '"';
            code[0x1A] = 'Z';
        }
    } table;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = in + length;
    for (; in < end; ++in) {
        const char c = table.code[*in];
        if (c) {
            *out++ = '\\';
            *out++ = c;
        } else {
            *out++ = char(*in);
        }
    }
    return out;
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

void TMysqlObj::ThreadInit()
{
    mysql_thread_init();
}

void TMysqlObj::ThreadEnd()
{
    mysql_thread_end();
}

TMysqlErrorGate::TMysqlErrorGate()
{
    if (gateDepth++ == 0)
        gateTripped = false;
}

TMysqlErrorGate::~TMysqlErrorGate()
{
    if (--gateDepth == 0)
        gateTripped = false;
}

bool TMysqlErrorGate::Tripped()
{
    return gateTripped;
}

TMysqlCancelScope::TMysqlCancelScope(const std::atomic<bool>& cancel) : m_previous(cancelFlag)
{
    cancelFlag = &cancel;
}

TMysqlCancelScope::~TMysqlCancelScope()
{
    cancelFlag = m_previous;
}

bool TMysqlCancelScope::Cancelled()
{
    return cancelled();
}

QString TMysqlObj::NewID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString TMysqlObj::Escape(const QString& text)
{
    // NUL is escaped like any other byte: the text after it is kept
    const QByteArray in = toDb(text);
    std::vector<char> out(size_t(in.size()) * 2 + 1);
    const unsigned long n = mysql_escape_string(out.data(), in.constData(), static_cast<unsigned long>(in.size()));
    return fromDb(out.data(), n);
}

QString TMysqlObj::Quote(const QString& text)
{
    return QLatin1Char('"') + Escape(text) + QLatin1Char('"');
}

QString TMysqlObj::IntOrNull(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QString::number(v) : QStringLiteral("NULL");
}

// --- date and week conversions --------------------------------------------------

QString TMysqlObj::DateToSql(const QString& date)
{
    if (date.size() == 10)
        return date.mid(6, 4) + QLatin1Char('-') + date.mid(3, 2) + QLatin1Char('-') + date.left(2);
    if (date.size() == 8) {
        const QString century = date[6].digitValue() >= 0 && date[6].digitValue() < 5 ? QStringLiteral("20")
                                                                                          : QStringLiteral("19");
        return century + date.mid(6, 2) + QLatin1Char('-') + date.mid(3, 2) + QLatin1Char('-') + date.left(2);
    }
    return QString();
}

QString TMysqlObj::WeekToSql(const QString& week)
{
    return DateToSql(DateToStr(WeekToDate(week).date()));
}

QString TMysqlObj::SqlToDate(const QString& sql)
{
    if (sql.size() < 10)
        return QString();
    return sql.mid(8, 2) + QLatin1Char('.') + sql.mid(5, 2) + QLatin1Char('.') + sql.left(4);
}

QString TMysqlObj::SqlToWeek(const QString& sql)
{
    return WeekOfDate(StrToDate(SqlToDate(sql)));
}

QString TMysqlObj::SqlToDateTime(const QString& sql)
{
    if (sql.size() != 19)
        return sql;
    return SqlToDate(sql) + sql.mid(10);
}

QString TMysqlObj::DateTimeToSql(const QString& text)
{
    if (text.size() < 10)
        return QString();
    const QString date = DateToSql(text.left(10));
    if (text.size() <= 10)
        return date + QStringLiteral(" 00:00:00");
    return date + QLatin1Char(' ') + text.mid(11).trimmed();
}

QString TMysqlObj::NextWeek(const QString& dateOrWeek)
{
    const QString d = dateOrWeek.contains(QLatin1Char('/')) ? WeekToSql(dateOrWeek) : dateOrWeek;
    return QueryValue(QStringLiteral("SELECT ADDDATE(\"") + Escape(d) + QStringLiteral("\", interval 7 day)"));
}

QString TMysqlObj::PrevWeek(const QString& dateOrWeek)
{
    const QString d = dateOrWeek.contains(QLatin1Char('/')) ? WeekToSql(dateOrWeek) : dateOrWeek;
    return QueryValue(QStringLiteral("SELECT ADDDATE(\"") + Escape(d) + QStringLiteral("\", interval -7 day)"));
}

// --- the embedded server ------------------------------------------------------------

QStringList SchemaStatements()
{
    QStringList out;
    QString current;
    const QStringList lines = QString::fromLatin1(kSchemaSql).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            out << current.trimmed().chopped(1);
            current.clear();
        }
    }
    return out;
}

QStringList ProgramTables()
{
    static const QStringList tables = [] {
        QStringList out;
        static const QRegularExpression kCreate(QStringLiteral("^CREATE TABLE `(\\w+)`"));
        for (const QString& statement : SchemaStatements()) {
            const QRegularExpressionMatch m = kCreate.match(statement);
            if (m.hasMatch())
                out << m.captured(1);
        }
        return out;
    }();
    return tables;
}

namespace {

// Lays down the database from the shipped schema; on any failure the half-made
// database is dropped again so the next start tries afresh.
bool createDatabaseHere()
{
    MYSQL* h = mysql_init(nullptr);
    if (!h)
        return false;
    mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "latin1");
    bool ok = mysql_real_connect(h, nullptr, "", "", nullptr, 0, nullptr, 0) != nullptr
        && mysql_query(h, kSessionSetup) == 0
        && mysql_query(h, "CREATE DATABASE `zudevivid` DEFAULT CHARACTER SET latin1") == 0
        && mysql_select_db(h, "zudevivid") == 0;
    if (ok) {
        for (const QString& stmt : SchemaStatements()) {
            const QByteArray b = toDb(stmt);
            if (mysql_real_query(h, b.constData(), b.size()) != 0) {
                ok = false;
                break;
            }
        }
        if (!ok)
            mysql_query(h, "DROP DATABASE `zudevivid`");
    }
    mysql_close(h);
    return ok;
}

bool createDatabase()
{
    bool ok = false;
    RunOnDbThread([&ok] { ok = createDatabaseHere(); });
    return ok;
}

}  // namespace

namespace {

// The embedded server builds every result in blocks of memory the size of
// the result, which the C library maps from the system for each statement
// and hands back when it is freed; touching the new pages costs a fault per
// 4 KB, a third of the time of a statement that reads many rows. Blocks up
// to 32 MB (the most the library allows) are kept in its heap and used again,
// and up to 64 MB of freed memory stays there instead of going back.
void keepResultMemory()
{
#ifdef __GLIBC__
    static bool done = false;
    if (done)
        return;
    done = true;
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace

namespace {

// The server's options for the program folder d, the same for the program's
// own start and for a trial start in a child process.
QList<QByteArray> serverArguments(const QString& d)
{
    const QString dataDir = d + QStringLiteral("/data");
    // The server's temporary table files live in the program folder: a
    // folder of its own (each server empties it at start, and the lock on
    // the data folder keeps a second server away), and one the system's
    // temp cleaners leave alone while the program runs.
    const QString tmpDir = d + QStringLiteral("/tmp");
    return {
        QByteArray(""),
        ("--basedir=" + d).toLocal8Bit(),
        ("--datadir=" + dataDir).toLocal8Bit(),
        ("--lc-messages-dir=" + messageDir()).toLocal8Bit(),
        QByteArray("--skip-innodb"),
        ("--log-error=" + d + "/mysql.err").toLocal8Bit(),
        // InnoDB is off: permanent tables are crash-safe Aria (storage.h),
        // temporary ones MyISAM, which a crash takes away anyway
        QByteArray("--default-storage-engine=Aria"),
        QByteArray("--default-tmp-storage-engine=MyISAM"),
        QByteArray("--character-set-server=latin1"),
        QByteArray("--collation-server=latin1_swedish_ci"),
        QByteArray("--sql-mode="),
        QByteArray("--explicit-defaults-for-timestamp=OFF"),
        // The engine's log starts a new file at this size (its least) and
        // removes the older ones at its next checkpoint (every 30 seconds
        // of activity): the log stays around this size instead of growing
        // with every save up to its default of 1 GB, and the recovery after
        // a crash has no more to read.
        QByteArray("--aria-log-file-size=8M"),
        ("--tmpdir=" + tmpDir).toLocal8Bit(),
    };
}

bool initServer(const QString& d)
{
    // the server keeps pointers into its arguments
    static std::vector<QByteArray> keep;
    const QList<QByteArray> args = serverArguments(d);
    keep.assign(args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& a : keep)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // an option group of our own keeps the system's server option files out
    static char group[] = "lomviraxp_embedded";
    static char* groups[] = {group, nullptr};
    return mysql_server_init(int(argv.size() - 1), argv.data(), groups) == 0;
}

// The trial start of the data folder (datafolder.h) in a child process: any
// program of the project that is started with the trial's arguments starts
// and ends the server on the given program folder and exits, before its
// main() runs. The server's log receives the reasons of a failure.
__attribute__((constructor)) void serverProbe(int argc, char** argv, char**)
{
    if (argc != 3 || std::strcmp(argv[1], ServerProbeArgument) != 0)
        return;
    const QString programDir = QFile::decodeName(argv[2]);
    if (!initServer(programDir))
        std::_Exit(1);
    mysql_server_end();
    std::_Exit(0);
}

const QString kCannotStart = QStringLiteral("Can not initiate mysql-server");

}  // namespace

bool StartServer(const TStartNotice& notice)
{
    const QString d = ProgramDir();
    const QString dataDir = d + QStringLiteral("/data");
    if (!serverStarted) {
        keepResultMemory();
        for (const QString& folder : {dataDir, d + QStringLiteral("/tmp")})
            if (!QDir().mkpath(folder)) {
                ShowSystemMsg(kCannotStart + QStringLiteral("\rDer Ordner „") + QDir::toNativeSeparators(folder)
                              + QStringLiteral("“ lässt sich nicht anlegen."));
                return false;
            }
        const TDataFolderStart folder = PrepareDataFolder(dataDir, notice);
        if (!folder.Ok) {
            if (!folder.Message.isEmpty())
                ShowSystemMsg(folder.Message);
            return false;
        }
        const QString log = d + QStringLiteral("/mysql.err");
        const qint64 logOffset = QFileInfo(log).size();
        MarkServerRunning(dataDir, false);
        if (!initServer(d)) {
            const QString cause = ServerStartFailure(log, logOffset);
            // the next start tries the log in a child first and offers to
            // set it aside
            const QString next = cause.contains(QLatin1String("aria"), Qt::CaseInsensitive)
                ? QStringLiteral("\rBitte starten Sie das Programm noch einmal: Es prüft dann das Serverprotokoll und "
                                 "bietet an, ohne es zu starten.")
                : QString();
            ShowSystemMsg(cause.isEmpty() ? kCannotStart : kCannotStart + QLatin1Char('\r') + cause + next);
            return false;
        }
        MarkServerRunning(dataDir, true);
        serverStarted = true;
        // the database thread is a thread of the server library like the one
        // that started it
        SetDbThreadHooks([] { mysql_thread_init(); }, [] { mysql_thread_end(); });
        if (!folder.Message.isEmpty())
            ShowSystemMsg(folder.Message);
    }
    if (!QFileInfo::exists(dataDir + QStringLiteral("/zudevivid")) && !createDatabase()) {
        ShowSystemMsg(kCannotStart);
        return false;
    }
    return true;
}

void StopServer()
{
    if (serverStarted) {
        // the server waits at its end for the threads it knows to finish
        StopDbThread();
        mysql_server_end();
        serverStarted = false;
        // every table closed and the log at its checkpoint: what the next
        // start compares the folder with
        MarkServerStopped(ProgramDir() + QStringLiteral("/data"));
    }
}

bool ServerStarted()
{
    return serverStarted;
}
