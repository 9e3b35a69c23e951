#include "testsupport.h"
#include "testseam.h"

#include "damage.h"
#include "inifile.h"
#include "language.h"
#include "message.h"
#include "mysqlobj.h"
#include "paradoxtable.h"
#include "files.h"
#include "worker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {
std::unique_ptr<QTemporaryDir> scratch;
bool keepFolder = false;

const char kStartFolder[] = "LOM_TEST_FOLDER";
const char kKeptFolder[] = "LOM_TEST_KEEP_FOLDER";

// A folder's copy with the times of its files to the nanosecond: the
// server's start compares them with its record of the last orderly stop and
// checks a table whose files look changed whole.
bool copyFolder(const QString& from, const QString& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source(QFile::encodeName(from).constData()), target(QFile::encodeName(to).constData());
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        qWarning("cannot copy %s to %s: %s", qPrintable(from), qPrintable(to), error.message().c_str());
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(source, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path copy = target / fs::relative(it->path(), source);
        fs::last_write_time(copy, fs::last_write_time(it->path()), error);
    }
    return !error;
}

// The scratch folder, its server stopped, as the kept folder: made beside
// it and put in its place whole, so that no reader meets half a fixture.
bool keepScratchFolder()
{
    const QString kept = qEnvironmentVariable(kKeptFolder);
    const QString made = kept + QStringLiteral(".new");
    QDir(made).removeRecursively();
    if (!copyFolder(scratch->path(), made))
        return false;
    QDir(kept).removeRecursively();
    return QDir().rename(made, kept);
}
}  // namespace

TRecordingMessages& Messages()
{
    static TRecordingMessages recorder;
    return recorder;
}

QString TestProgramDir()
{
    return scratch ? scratch->path() : QString();
}

bool InitTestEnvironment()
{
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        return false;
    // Qt's own settings (the file dialog's last folders) stay in the scratch
    // folder, away from the user's
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch->path() + QStringLiteral("/config")));
    if (const QString start = qEnvironmentVariable(kStartFolder); !start.isEmpty()) {
        if (!QFileInfo::exists(start + QStringLiteral("/data"))) {
            qWarning("%s: no kept folder at %s (the build makes it)", kStartFolder, qPrintable(start));
            return false;
        }
        if (!copyFolder(start, scratch->path()))
            return false;
    }
    SetProgramPath(scratch->path() + QStringLiteral("/lomviraxp"));
    SetWorkDir(scratch->path());
    SetMessageService(&Messages());
    SetMainMessages(true);
    // as the program does at its start
    UseGermanLanguage();
    // the reader of old tables is the program's own binary, not the test's
    // (ctest names it; a test started by hand finds it in the build folder)
    TTestSeam::Paradox().ReaderProgram = qEnvironmentVariable(
        "LOMVIRAXP_BINARY", QCoreApplication::applicationDirPath() + QStringLiteral("/../lomviraxp"));
    if (!StartServer()) {
        qWarning("embedded server did not start: %s", qPrintable(Messages().Texts.join(QLatin1Char('|'))));
        return false;
    }
    // Qt's test library ends the process with exit() when it is asked only
    // for its functions or rows (as the build asks): the database stops in
    // order then, before the static objects it uses go, as the program's
    // does at an exit from within a library
    std::atexit([] { StopDatabaseAtExit(); });
    Messages().Clear();
    return true;
}

void DoneTestEnvironment()
{
    StopServer();
    if (keepFolder && !keepScratchFolder())
        qWarning("the folder of this process could not be kept as %s", qPrintable(qEnvironmentVariable(kKeptFolder)));
    scratch.reset();
}

void KeepTestFolder()
{
    keepFolder = !qEnvironmentVariable(kKeptFolder).isEmpty();
}

bool OpenTestConnections()
{
    return OpenTestConnections(QStringLiteral("tester"), QString());
}

bool OpenTestConnections(const QString& user, const QString& password)
{
    OpenIniFile(ConfigFileName());
    return OpenSharedConnections(TLogin(QStringLiteral("localhost"), user, password, QStringLiteral("zudevivid")), true)
        && Mysql2()->Connected();
}

void CloseTestConnections()
{
    CloseSharedConnections();
    CloseIniFile();
}

QString RunOnOwnConnection(const std::function<void(TMysqlObj&)>& work)
{
    const QString login = QStringLiteral("Login");
    for (const char* key : {"Host", "User", "Password"})
        IniFile()->WriteString(login, QString::fromLatin1(key), QStringLiteral("nirgends"));
    const auto erase = qScopeGuard([&] { IniFile()->EraseSection(login); });
    Mysql()->Query(QStringLiteral("SELECT 1"));
    Mysql2()->Query(QStringLiteral("SELECT 2"));
    bool connected = false;
    const TLogin like = Mysql()->Login();
    RunInWorker([&] {
        TMysqlObj own;
        connected = own.Connect(like, false);
        if (connected)
            work(own);
    });
    if (!connected)
        return QStringLiteral("no connection of its own");
    const QString used = Mysql()->LastSql() + QLatin1Char('|') + Mysql2()->LastSql();
    return used == QLatin1String("SELECT 1|SELECT 2") ? QString() : QStringLiteral("shared connections used: ") + used;
}

void QueueKey(QWindow* window, int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    using W = QWindowSystemInterface;
    W::handleKeyEvent<W::AsynchronousDelivery>(window, QEvent::KeyPress, key, modifiers, text);
    W::handleKeyEvent<W::AsynchronousDelivery>(window, QEvent::KeyRelease, key, modifiers, text);
}

void FlipPages(const QString& file, int first)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot damage %s", qPrintable(file));
    const qint64 pages = f.size() / 8192;
    const qint64 from = first < 0 ? pages / 2 : first, to = first < 0 ? pages / 2 + 1 : pages;
    for (qint64 page = from; page < to; ++page) {
        f.seek(page * 8192 + 100);
        f.write(QByteArray(16, '\xAA'));
    }
}

void CutFile(const QString& file, double share)
{
    QFile f(file);
    if (!f.resize(qint64(double(f.size()) * share)))
        qFatal("cannot cut %s", qPrintable(file));
}

void WaitForTableRepair()
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!TableDamagePending())
            loop.quit();
    });
    look.start(20);
    loop.exec();
}

bool WaitUntil(const std::function<bool()>& done, const char* what, const char* file, int line)
{
    QElapsedTimer since;
    since.start();
    int minutes = 0;
    // as QTRY_VERIFY waits: events and timers run, then a short pause
    while (!done()) {
        if (QTest::runningTest() && QTest::currentTestFailed())
            return false;
        QTest::qWait(10);
        if (since.elapsed() >= (minutes + 1) * 60000LL)
            qWarning("%s:%d: still waiting after %d min for %s", file, line, ++minutes, what);
    }
    return true;
}

void ReportWindowGeometry(QWindow* window, const QRect& geometry)
{
    using W = QWindowSystemInterface;
    W::handleGeometryChange<W::SynchronousDelivery>(window, geometry);
}

bool StartChildServer(const QString& folder)
{
    class TConsoleMessages : public TMessageService {
    public:
        void Message(const QString& text, bool) override { std::printf("message: %s\n", qPrintable(text)); }
        bool Question(const QString& text, bool) override
        {
            std::printf("question: %s\n", qPrintable(text));
            return true;
        }
    };
    SetProgramPath(folder + QStringLiteral("/lomviraxp"));
    SetWorkDir(folder);
    static TConsoleMessages messages;
    SetMessageService(&messages);
    SetMainMessages(true);
    return StartServer();
}

void KillSelfAfter(qint64 micros)
{
    if (micros < 0)
        return;
    std::thread([micros] {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        ::kill(::getpid(), SIGKILL);
    }).detach();
}

QString FailingStatement(const QString& sql, const QString& state, int code, const QString& text, bool afterIt)
{
    // a block of statements runs as one, under the write's locks
    const QString raise = QStringLiteral("SIGNAL SQLSTATE '%1' SET MYSQL_ERRNO=%2, MESSAGE_TEXT='%3'")
                              .arg(state)
                              .arg(code)
                              .arg(QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
    return QStringLiteral("BEGIN NOT ATOMIC ") + (afterIt ? sql + QStringLiteral("; ") : QString()) + raise
        + QStringLiteral("; END");
}

QStringList SpreadEntries(int count, const QString& steps)
{
    QStringList statements;
    for (int first = 0; first < count; first += 500) {
        QStringList rows;
        for (int i = first; i < qMin(first + 500, count); ++i)
            rows << QStringLiteral("(\"d\",\"2005-01-03\"+INTERVAL %1 WEEK,%2,1,%3,\"I\",\"Bob\",%4,\"%5\")")
                        .arg(i / 35)
                        .arg(i / 5 % 7 + 1)
                        .arg(i % 5 + 1)
                        .arg(i % 29 + 1)
                        .arg(steps);
        statements << QStringLiteral("INSERT te_ueb (spid,wodate,tag,te,pos,spi,user,ueb,lststbem) VALUES ")
                + rows.join(QLatin1Char(','));
    }
    return statements;
}
