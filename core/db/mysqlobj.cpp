// The connection itself: the two shared connections, connecting and the
// login row, the hand-off of calls to the database thread, the events that
// run while a statement waits, and the progress of a long statement read on a
// connection of its own.

#include "mysqlobj.h"
#include "mysqlobj_p.h"

#include "dbthread.h"
#include "message.h"
#include "seam.h"
#include "worker.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <mysql.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

using namespace mysqlimpl;

TDbSeam TDbSeams::s_seam;

namespace {
// Closed only by CloseSharedConnections, never by the static objects' end at
// exit: closing writes the login row, a statement that must not run while
// the objects it uses are being destroyed (an exit from within the event
// loop closes them first, StopDatabaseAtExit).
TMysqlObj* sharedFirst = nullptr;
TMysqlObj* sharedSecond = nullptr;

// Gone from Mysql() before its end runs, as work that runs meanwhile must see.
void closeShared(TMysqlObj*& shared)
{
    TMysqlObj* closing = shared;
    shared = nullptr;
    delete closing;
}
}  // namespace

TMysqlObj* Mysql()
{
    return sharedFirst;
}

TMysqlObj* Mysql2()
{
    return sharedSecond;
}

bool OpenSharedConnections(const TLogin& login, bool logLogin)
{
    CloseSharedConnections();
    sharedFirst = new TMysqlObj;
    sharedSecond = new TMysqlObj;
    if (!sharedFirst->Connect(login, logLogin))
        return false;
    sharedSecond->Connect(login, false);
    return true;
}

void CloseSharedConnections()
{
    // the second first: the first's login row records the session's end
    closeShared(sharedSecond);
    closeShared(sharedFirst);
}

namespace {
// Set on a worker announced to the server library (TMysqlObj::ThreadInit).
thread_local bool announcedWorker = false;
}  // namespace

namespace mysqlimpl {

// Session options every connection needs, embedded or remote: the program's
// statements rely on MySQL's old forgiving behaviour (quoted numbers, empty
// texts into numeric columns, double-quoted strings) and on a NULL assigned
// to korrektur storing the current time.
const char* const kSessionSetup =
    "SET SESSION sql_mode='', SESSION explicit_defaults_for_timestamp=OFF, NAMES latin1";

MYSQL* NewHandle(bool embedded)
{
    MYSQL* h = mysql_init(nullptr);
    if (!h)
        return nullptr;
    // Without a character set of its own the client library takes the
    // process's, through setlocale, on the thread that connects: a change of
    // the locale every thread shares while the window's thread reads it.
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "latin1");
    if (embedded) {
        mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
        return h;
    }
    mysql_options(h, MYSQL_OPT_USE_REMOTE_CONNECTION, nullptr);
    // A host that takes the connection and never answers, or stops
    // answering, must end in an error the user sees instead of a window
    // that waits for ever.
    const unsigned connectSecs = unsigned(qMax(1, TDbSeams::Get().ConnectTimeout));
    const unsigned readSecs = unsigned(qMax(1, TDbSeams::Get().ReadTimeout));
    mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &connectSecs);
    mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readSecs);
    mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &readSecs);
    return h;
}

void onServer(bool embedded, const std::function<void()>& work, bool letEventsRun,
              const std::function<void()>& whileWaiting)
{
    // The window's thread pays for the server's look at its stack, so its
    // calls go to the database thread. A worker announced to the server
    // library uses its own connections on itself: a report's long statement
    // then holds up neither the window's saves nor anything else queued for
    // the database thread.
    if (embedded && !announcedWorker)
        RunOnDbThread(work, letEventsRun, whileWaiting);
    else
        work();
}

}  // namespace mysqlimpl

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
    // worker threads have no windows to keep alive, and a process that is
    // being ended runs no more events (one may be what ends it)
    if (!onApplicationThread() || processEnding())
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
    MYSQL* h = NewHandle(IsEmbeddedHost(host));
    if (!h) {
        ShowSystemMsg(QStringLiteral("Initialisierungsfehler!"));
        return false;
    }
    QByteArray hostBytes;
    unsigned int port = 0;
    if (!IsEmbeddedHost(host)) {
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
    unsigned long connectionId = 0;
    onServer(IsEmbeddedHost(host), [&] {
        connected = mysql_real_connect(h, hostBytes.isEmpty() ? nullptr : hostBytes.constData(), u.constData(),
                                       pw.constData(), db.constData(), port, nullptr, 0)
            && mysql_select_db(h, db.constData()) == 0 && mysql_query(h, kSessionSetup) == 0;
        // the embedded library leaves the connection's id unset: asked once,
        // for the look at what a waiting write waits for
        if (connected && IsEmbeddedHost(host) && mysql_query(h, "SELECT CONNECTION_ID()") == 0) {
            if (MYSQL_RES* r = mysql_store_result(h)) {
                if (MYSQL_ROW row = mysql_fetch_row(r))
                    connectionId = row[0] ? std::strtoul(row[0], nullptr, 10) : 0;
                mysql_free_result(r);
            }
        }
        if (!connected)
            mysql_close(h);
    });
    if (!connected)
        return false;
    m_handle = h;
    m_connectionId = connectionId;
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
    if (m_logLogin && m_handle && (!m_embedded || ServerStarted()))
        writeLoginRow(true);
    if (m_handle) {
        m_database.clear();
        m_host.clear();
        m_user.clear();
        m_login = TLogin();
        m_logLogin = false;
        // an embedded connection dies with its server; closing it afterwards
        // would reach into the stopped server
        if (!m_embedded || ServerStarted()) {
            freeResult();
            onServer(m_embedded, [h = m_handle] { mysql_close(h); });
        }
        m_result = nullptr;
        m_row = nullptr;
        m_lengths = nullptr;
        m_handle = nullptr;
        m_connectionId = 0;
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
        MYSQL* h = NewHandle(true);
        if (h) {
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

void TMysqlObj::ThreadInit()
{
    mysql_thread_init();
    announcedWorker = true;
}

void TMysqlObj::ThreadEnd()
{
    announcedWorker = false;
    mysql_thread_end();
}

namespace {

std::function<void(const QString&, const QString&)>& saveWaitNotice()
{
    static auto* notice = new std::function<void(const QString&, const QString&)>;
    return *notice;
}

// A write that has not run after this long may wait for a table: from then
// on the server is asked.
constexpr qint64 kLookAfterMs = 100;

}  // namespace

void SetSaveWaitNotice(const std::function<void(const QString&, const QString&)>& notice)
{
    saveWaitNotice() = notice;
}

// The thread that asks the server, on a connection of its own, what the
// write's connection is doing (the write occupies the database thread).
struct TSaveWaitWatch::TLook {
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    std::atomic<bool> waiting{false};
    std::thread thread;
};

TSaveWaitWatch::TSaveWaitWatch(unsigned long connectionId, const TLogin& login)
    : m_id(connectionId), m_login(login)
{
    m_clock.start();
}

TSaveWaitWatch::~TSaveWaitWatch()
{
    if (m_look) {
        {
            std::lock_guard<std::mutex> lock(m_look->mutex);
            m_look->stopping = true;
        }
        m_look->stop.notify_all();
        m_look->thread.join();
    }
    if (m_shown && saveWaitNotice())
        saveWaitNotice()(QString(), QString());
}

void TSaveWaitWatch::Look()
{
    if (!saveWaitNotice() || m_shown)
        return;
    if (!m_look) {
        if (m_clock.elapsed() < kLookAfterMs)
            return;
        m_look = std::make_unique<TLook>();
        TLook* look = m_look.get();
        const QString sql = QStringLiteral("SELECT STATE FROM information_schema.PROCESSLIST WHERE ID=%1").arg(m_id);
        // a connection of its own that runs on this thread: the database
        // thread is busy with the write
        look->thread = std::thread([look, sql, login = m_login] {
            TMysqlObj::ThreadInit();
            {
                TMysqlObj own;
                own.SetShowErrors(false);
                if (own.Connect(login, false)) {
                    std::unique_lock<std::mutex> lock(look->mutex);
                    while (!look->stopping) {
                        lock.unlock();
                        // "Waiting for table level lock", "... metadata lock"
                        look->waiting.store(own.QueryValue(sql).startsWith(QLatin1String("Waiting for table")));
                        lock.lock();
                        look->stop.wait_for(lock, std::chrono::milliseconds(50), [look] { return look->stopping; });
                    }
                }
            }
            TMysqlObj::ThreadEnd();
        });
        return;
    }
    if (!m_look->waiting.load())
        return;
    m_shown = true;
    QString text = WorkerSaveWaitText();
    if (text.isEmpty())
        text = QStringLiteral("Die Speicherung wartet, bis ein anderer Zugriff auf die Daten endet …");
    saveWaitNotice()(QStringLiteral("Bitte Geduld!"), text);
}
