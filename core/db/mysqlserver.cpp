// The embedded server: its start on the program folder (and the trial start
// in a child process), the database laid down from the schema, its stop.

#include "mysqlobj.h"
#include "mysqlobj_p.h"

#include "datafolder.h"
#include "dbthread.h"
#include "files.h"
#include "memory.h"
#include "message.h"
#include "schema_sql.h"
#include "seam.h"
#include "worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mysql.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace mysqlimpl;

namespace {

bool serverStarted = false;
// read by signal handlers
std::atomic<bool> touched{false};
static_assert(std::atomic<bool>::is_always_lock_free);

QString messageDir()
{
    for (const char* dir : {"/usr/share/mysql", "/usr/share/mariadb"})
        if (QFile::exists(QString::fromLatin1(dir) + QStringLiteral("/english/errmsg.sys")))
            return QString::fromLatin1(dir);
    return QStringLiteral("/usr/share/mysql");
}

}  // namespace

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

namespace {

// The table a statement of the schema makes; empty for other statements.
QString createdTable(const QString& statement)
{
    static const QRegularExpression& kCreate = *new QRegularExpression(QStringLiteral("^CREATE TABLE `(\\w+)`"));
    return kCreate.match(statement).captured(1);
}

}  // namespace

QStringList ProgramTables()
{
    static const QStringList& tables = *new QStringList([] {
        QStringList out;
        for (const QString& statement : SchemaStatements()) {
            const QString table = createdTable(statement);
            if (!table.isEmpty())
                out << table;
        }
        return out;
    }());
    return tables;
}

namespace {

// What the database lacked at this start.
struct TCompletion {
    bool Ok = false;
    QStringList Made;       // the tables laid down now
    bool HeldRows = false;  // a table that was there held rows: it is no new database
    QString Error;          // the server's words when a statement failed
};

// Lays down from the shipped schema what the database lacks: the database
// itself on a new folder, and every table that is not there. A first start
// killed half way leaves some of them, a table whose files were removed
// leaves a gap; each statement is whole by itself (the server keeps a log of
// its definitions), so whatever instant a kill hits, the next start finds
// what is missing and makes it.
TCompletion completeDatabaseHere()
{
    TCompletion out;
    MYSQL* h = NewHandle(true);
    if (!h)
        return out;
    const auto afterWrite = [] {
        if (TDbSeams::Get().AfterWrite)
            TDbSeams::Get().AfterWrite();
    };
    const auto fail = [&] {
        out.Error = QString::number(mysql_errno(h)) + QStringLiteral(" - ") + QString::fromLocal8Bit(mysql_error(h));
        mysql_close(h);
        return out;
    };
    if (!mysql_real_connect(h, nullptr, "", "", nullptr, 0, nullptr, 0) || mysql_query(h, kSessionSetup) != 0
        || mysql_query(h, "CREATE DATABASE IF NOT EXISTS `zudevivid` DEFAULT CHARACTER SET latin1") != 0)
        return fail();
    afterWrite();
    if (mysql_select_db(h, "zudevivid") != 0 || mysql_query(h, "SHOW TABLES") != 0)
        return fail();
    QStringList present;
    if (MYSQL_RES* res = mysql_store_result(h)) {
        while (MYSQL_ROW row = mysql_fetch_row(res))
            present << QString::fromLocal8Bit(row[0]).toLower();
        mysql_free_result(res);
    }
    for (const QString& stmt : SchemaStatements()) {
        const QString table = createdTable(stmt);
        if (table.isEmpty() || present.contains(table.toLower()))
            continue;
        const QByteArray b = toDb(stmt);
        if (mysql_real_query(h, b.constData(), b.size()) != 0)
            return fail();
        afterWrite();
        out.Made << table;
    }
    // only a database that held data can have lost some with a table
    if (!out.Made.isEmpty())
        for (const QString& table : std::as_const(present)) {
            const QByteArray b = toDb(QStringLiteral("SELECT 1 FROM `") + table + QStringLiteral("` LIMIT 1"));
            if (mysql_real_query(h, b.constData(), b.size()) != 0) {
                out.HeldRows = true;  // a table that cannot be read may hold rows
                continue;
            }
            if (MYSQL_RES* res = mysql_store_result(h)) {
                out.HeldRows = out.HeldRows || mysql_num_rows(res) > 0;
                mysql_free_result(res);
            }
        }
    mysql_close(h);
    out.Ok = true;
    return out;
}

TCompletion completeDatabase()
{
    TCompletion out;
    RunOnDbThread([&out] { out = completeDatabaseHere(); });
    return out;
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
    const QString tmpDir = ServerTempFolder(d);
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
    // the server keeps pointers into its arguments, until its end, which may
    // come from an exit handler
    static std::vector<QByteArray>& keep = *new std::vector<QByteArray>;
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

// Settling the tables. The engine's log names every table by its absolute
// path, so the log of a folder copied or moved after a crash cannot be
// recovered at the new place (datafolder.h); what only the log holds would
// be lost there. So once writes pause, the tables' cached pages and states
// are written to their files (FLUSH TABLES closes every table not in use),
// and the folder's record says so until the next write begins. The log
// stays as it is for the crash in place.
//
// Writes run on the database thread and, for a worker's own connection,
// on the worker's thread: every write holds writeGate shared from its mark
// to its end, the settle holds it alone.
std::chrono::milliseconds settleAfter()
{
    return std::chrono::milliseconds(TDbSeams::Get().SettleAfterMs);
}
std::shared_mutex writeGate;
std::mutex markMutex;
bool tablesSettled = false;  // under markMutex
QString settleDataDir;       // set before the database thread runs
MYSQL* settleHandle = nullptr;  // on the database thread

// The files of the tables, synced: FLUSH TABLES writes them, the disk may
// still hold them back.
void syncTableFiles(const QString& dataDir)
{
    const QDir data(dataDir);
    for (const QString& db : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(data.filePath(db));
        for (const QString& name : dir.entryList({QStringLiteral("*.MAD"), QStringLiteral("*.MAI")}, QDir::Files)) {
            const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
        }
    }
}

// On the database thread, when writes have paused; false to be tried again.
bool settleTables()
{
    std::unique_lock<std::shared_mutex> alone(writeGate, std::try_to_lock);
    if (!alone.owns_lock())
        return false;
    {
        std::lock_guard<std::mutex> lock(markMutex);
        if (tablesSettled)
            return true;
    }
    if (!settleHandle) {
        MYSQL* h = NewHandle(true);
        if (!h)
            return false;
        // a table someone uses is not waited for: the settle comes again
        if (!mysql_real_connect(h, nullptr, "", "", nullptr, 0, nullptr, 0)
            || mysql_query(h, "SET SESSION lock_wait_timeout=0") != 0) {
            mysql_close(h);
            return false;
        }
        settleHandle = h;
    }
    // A table a connection holds (a HANDLER read under way, locked tables)
    // stays open as it is: its reader would lose its place.
    bool inUse = true;
    if (mysql_query(settleHandle, "SHOW OPEN TABLES WHERE In_use>0") == 0) {
        if (MYSQL_RES* r = mysql_store_result(settleHandle)) {
            inUse = mysql_num_rows(r) > 0;
            mysql_free_result(r);
        }
    }
    if (inUse || mysql_query(settleHandle, "FLUSH TABLES") != 0)
        return false;
    syncTableFiles(settleDataDir);
    std::lock_guard<std::mutex> lock(markMutex);
    MarkTablesSettled(settleDataDir, true);
    tablesSettled = true;
    return true;
}

void endSettling()
{
    RunOnDbThread([] {
        if (settleHandle)
            mysql_close(settleHandle);
        settleHandle = nullptr;
    }, false);
    std::lock_guard<std::mutex> lock(markMutex);
    tablesSettled = false;
}

}  // namespace

TKeepTablesOpen::TKeepTablesOpen()
{
    writeGate.lock_shared();
}

TKeepTablesOpen::~TKeepTablesOpen()
{
    writeGate.unlock_shared();
}

namespace mysqlimpl {

void BeforeServerWrite()
{
    writeGate.lock_shared();
    std::lock_guard<std::mutex> lock(markMutex);
    if (tablesSettled) {
        // on the disk before the write's first change is
        MarkTablesSettled(settleDataDir, false);
        tablesSettled = false;
    }
}

void AfterServerWrite()
{
    writeGate.unlock_shared();
    AskForDbThreadIdleWork(settleAfter());
}

}  // namespace mysqlimpl

QString ServerTempFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("/tmp");
}

bool StartServer(const TStartNotice& notice)
{
    const QString d = ProgramDir();
    const QString dataDir = d + QStringLiteral("/data");
    touched.store(true);
    if (!serverStarted) {
        // the results' blocks from the heaps (memory.h)
        SetUpHeaps();
        for (const QString& folder : {dataDir, ServerTempFolder(d)})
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
        // what the server's own start wrote (a recovery) is settled too,
        // even when nothing else is written
        settleDataDir = dataDir;
        SetDbThreadIdleWork(settleTables);
        RunOnDbThread([] { AskForDbThreadIdleWork(settleAfter()); });
        if (!folder.Message.isEmpty())
            ShowSystemMsg(folder.Message);
    }
    const TCompletion completion = completeDatabase();
    if (!completion.Ok) {
        ShowSystemMsg(completion.Error.isEmpty() ? kCannotStart : kCannotStart + QLatin1Char('\r') + completion.Error);
        return false;
    }
    MarkDatabaseLaidDown(dataDir);
    // a new database is laid down without a word; one that had data and lost
    // tables says so
    if (!completion.Made.isEmpty() && completion.HeldRows)
        ShowSystemMsg((completion.Made.size() == 1 ? QStringLiteral("Der Datenbank fehlte die Tabelle „")
                                                   : QStringLiteral("Der Datenbank fehlten die Tabellen „"))
                      + completion.Made.join(QStringLiteral("“, „"))
                      + (completion.Made.size() == 1 ? QStringLiteral("“; sie wurde leer neu angelegt.")
                                                     : QStringLiteral("“; sie wurden leer neu angelegt."))
                      + QStringLiteral("\rFalls darin Daten standen, beenden Sie bitte das Programm und spielen Sie "
                                       "eine Sicherung des Ordners „")
                      + QDir::toNativeSeparators(dataDir) + QStringLiteral("“ zurück."));
    return true;
}

void StopServer()
{
    if (serverStarted) {
        endSettling();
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

bool DatabaseTouched()
{
    return touched.load();
}

namespace {
std::atomic<bool> ending{false};
std::atomic<std::thread::id> endingThread{std::thread::id()};
// How long the stop at exit waits for work in a worker to end once its
// statements are refused; one that waits for the window thread never does,
// and then the server is left as a crash would leave it.
constexpr int kWorkerEndMs = 30000;
}  // namespace

namespace mysqlimpl {

bool processEnding()
{
    return ending.load(std::memory_order_acquire);
}

bool processEndingElsewhere()
{
    return processEnding() && std::this_thread::get_id() != endingThread.load();
}

}  // namespace mysqlimpl

void StopDatabaseAtExit()
{
    if (!serverStarted && !Mysql() && !Mysql2())
        return;
    endingThread.store(std::this_thread::get_id());
    ending.store(true, std::memory_order_release);
    // no window can show a box any more
    SetMessageService(nullptr);
    if (!WaitForWorkers(kWorkerEndMs))
        return;
    for (TMysqlObj* shared : {Mysql(), Mysql2()})
        if (shared)
            shared->SetShowErrors(false);
    CloseSharedConnections();
    StopServer();
}
