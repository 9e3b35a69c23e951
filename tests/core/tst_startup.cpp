// The real program started as a process from a scratch folder: what a user
// sees when a second copy starts, when its database folder cannot be made
// or used (read-only, full), after a copy died without shutting down, and
// when the files of its tables or of its server log were damaged or the
// folder was copied after a crash.
//
// The folders it starts on are laid down by this test program itself as a
// child process ("--child"), which runs the server on a program folder as
// the program does: with entries, ended in order ("seed"), killed right
// after its login row ("die"), killed in a new folder's first start while it
// lays down the database ("firstdie"), killed at a statement of the start's check
// or while its message waits ("killcheck"), with tables dropped ("drop"),
// as a database before the index and user upkeep ("older"), killed after a
// write of that upkeep ("upkeep") or after it ran whole ("upkept"), or
// counting a table's rows ("count").
#include "testsupport.h"
#include "childprocess.h"
#include "testseam.h"

#include "datafolder.h"
#include "files.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "start.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TProgram {
public:
    // shell: commands of a private mount namespace (unshare) run before the
    // program, as root; none starts the program itself. display: the X
    // display the program shows its windows on; none keeps them off screen.
    explicit TProgram(const QString& folder, const QString& shell = QString(), const QString& display = QString())
    {
        if (shell.isEmpty()) {
            m_proc.setProgram(folder + "/lomviraxp");
        } else {
            m_proc.setProgram("unshare");
            m_proc.setArguments({"-m", "sh", "-c", shell + " && exec ./lomviraxp"});
        }
        m_proc.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        // a killed program cannot clean its temporary folder: keep it in the scratch folder
        env.insert("TMPDIR", folder);
        m_proc.setProcessEnvironment(env);
        // (what it says there ends a wait for its words)
        m_proc.setReadChannel(QProcess::StandardError);
        m_proc.start();
        m_proc.waitForStarted(-1);
    }
    ~TProgram()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(-1);
        }
    }
    // Waits until the program wrote the text to standard error (message boxes
    // also go there) or ended.
    bool WaitForText(const QString& text)
    {
        while (!Stderr().contains(text))
            if (!m_proc.waitForReadyRead(-1))  // ended
                return Stderr().contains(text);
        return true;
    }
    // Whether the program still runs (its end arrives as an event).
    bool Running()
    {
        QCoreApplication::processEvents();
        return m_proc.state() == QProcess::Running;
    }
    QString Stderr()
    {
        m_stderr += QString::fromLocal8Bit(m_proc.readAllStandardError());
        return m_stderr;
    }
    QProcess& Process() { return m_proc; }
    // Asks the program to end as the system does at a logout; its exit code,
    // -1 when it did not end.
    int End()
    {
        m_proc.terminate();
        if (!m_proc.waitForFinished(-1) || m_proc.exitStatus() != QProcess::NormalExit)
            return -1;
        Stderr();
        return m_proc.exitCode();
    }

private:
    QProcess m_proc;
    QString m_stderr;
};

// A program folder of its own with a copy of the executable and a config file.
QString makeFolder(const QString& name, const QString& host)
{
    const QString folder = TestProgramDir() + "/" + name;
    QDir().mkpath(folder);
    QFile::copy(qEnvironmentVariable("LOMVIRAXP_BINARY"), folder + "/lomviraxp");
    QFile ini(folder + "/lomviraxp.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(QString("[Login]\nHost=%1\n").arg(host).toUtf8());
    return folder;
}

// The lock file names its holder (the process number on its first line)
// once the program holds it.
QByteArray lockHolder(const QString& folder)
{
    QFile f(folder + "/data/lomviraxp.lock");
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// Waits until the program holds the lock and its tables are there; false
// when it ended or refused to run first.
bool waitForStart(const QString& folder, TProgram& program)
{
    const QByteArray pid = QByteArray::number(program.Process().processId());
    while (program.Running() && !program.Stderr().contains(QString::fromUtf8("läuft bereits"))) {
        if (QFile::exists(folder + "/data/zudevivid/sp.MAI") && lockHolder(folder) == pid)
            return true;
        QThread::msleep(50);
    }
    return false;
}

const int kEntries = 3000;
// the tables of the index upkeep and of the user tags
const QStringList kIndexed = {"sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"};
const QStringList kTagged = {"maz", "maz_sp", "sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo", "user_login"};

// Runs this test program as a child on a program folder; its standard output
// (and what it said on standard error).
QString child(const QStringList& args, int* exitCode = nullptr, QString* said = nullptr)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (said)
        *said = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The rows of a table after a start on the folder as the program makes it,
// and what the start said.
int rowsOf(const QString& folder, const QString& table, QString* said = nullptr)
{
    int code = 0;
    const QString out = child({"count", folder, table}, &code);
    if (said)
        *said = out.section('\n', 0, -2);
    return code == 0 ? out.section('\n', -1).toInt() : -1;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    return QProcess::execute("cp", {"-a", from, to}) == 0;
}

QString lastLogFile(const QString& folder)
{
    const QStringList logs = QDir(folder + "/data").entryList({"aria_log.0*"}, QDir::Files, QDir::Name);
    return logs.isEmpty() ? QString() : folder + "/data/" + logs.last();
}

// An X server of its own (Xvfb), on a display number it picks itself; no
// name when the machine has none.
class TDisplay {
public:
    TDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        // the number is written once the server takes connections
        m_proc.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        QByteArray out;
        while (!out.contains('\n') && m_proc.waitForReadyRead(-1))
            out += m_proc.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok)
            m_name = ":" + QString::number(number);
    }
    ~TDisplay() { End(); }
    const QString& Name() const { return m_name; }
    // Whether a top-level window whose title holds the text is there.
    bool HasWindow(const QString& title)
    {
        QProcess info;
        info.start("xwininfo", {"-display", m_name, "-root", "-tree"});
        info.waitForFinished(-1);
        return QString::fromUtf8(info.readAllStandardOutput()).contains(title);
    }
    // Ends the server, as a remote display that is dropped or a desktop that
    // ends before its programs.
    void End()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(-1);
        }
    }

private:
    QProcess m_proc;
    QString m_name;
};

// Whether this machine lets a process mount file systems of its own.
bool privateMounts()
{
    return QProcess::execute("unshare", {"-m", "true"}) == 0;
}

}  // namespace

// The child side: the server on a program folder as the program runs it.
int childMain(const QStringList& args)
{
    static bool killAtMessage = false;
    class TConsole : public TMessageService {
    public:
        // on standard output: the server takes standard error for its log
        void Message(const QString& text, bool) override
        {
            std::printf("%s\n", qPrintable(QString(text).replace('\r', '\n')));
            std::fflush(stdout);
            // the user never confirms it
            if (killAtMessage)
                ::kill(::getpid(), SIGKILL);
        }
        bool Question(const QString& text, bool) override
        {
            std::printf("%s (no)\n", qPrintable(QString(text).replace('\r', '\n')));
            std::fflush(stdout);
            return false;
        }
    };
    static TConsole console;
    const QString what = args.value(0), folder = args.value(1);
    SetProgramPath(folder + "/lomviraxp");
    SetMessageService(&console);
    SetMainMessages(true);
    // like a kill at the first table the start lays down
    if (what == "firstdie")
        TTestSeam::Db().AfterWrite = [] { ::kill(::getpid(), SIGKILL); };
    if (!StartServer())
        return 2;
    // a crash before the login row's write had settled into the tables'
    // files, however slowly this process runs: its change is only in the log
    std::optional<TKeepTablesOpen> unsettled;
    if (what == "die")
        unsettled.emplace();
    TMysqlObj db;
    if (!db.Connect("localhost", "tester", "", "zudevivid", what == "die"))
        return 3;
    if (what == "killcheck") {
        // like a kill at that instant of the start's check
        const QString at = args.value(2);
        killAtMessage = at == "message";
        TTestSeam::Db().AfterStatement = [&db, at] {
            if (!killAtMessage && db.LastSql().startsWith(at))
                ::kill(::getpid(), SIGKILL);
        };
    }
    PrepareTables(db);
    TTestSeam::Db().AfterStatement = nullptr;
    if (what == "seed") {
        for (const QString& sql : SpreadEntries(kEntries, "070003050"))
            db.Query(sql);
        db.Query("INSERT sp SET spid=\"d\",name=\"Döring\",user=\"Bob\"");
    } else if (what == "die") {
        // like a kill after the start: nothing closed, nothing flushed
        ::kill(::getpid(), SIGKILL);
    } else if (what == "count") {
        std::printf("%d\n", db.QueryInt("SELECT COUNT(*) FROM " + args.value(2)));
    } else if (what == "drop") {
        for (const QString& table : args.mid(2))
            db.Query("DROP TABLE " + table);
    } else if (what == "older") {
        for (const QString& table : kIndexed)
            db.Query("ALTER TABLE " + table + " DROP INDEX spidkorr2");
        db.Query("UPDATE te_ueb SET user=\"\" WHERE pos<3");
        for (const QString& table : kTagged)
            if (table != "te_ueb")
                db.Query("INSERT " + table + " SET user=NULL");
    } else if (what == "upkeep" || what == "upkept") {
        // a kill after that write of the upkeep
        static int left = 0;
        left = args.value(2).toInt();
        TTestSeam::Db().AfterWrite = [] {
            if (left > 0 && --left == 0)
                ::kill(::getpid(), SIGKILL);
        };
        UpgradeIndex(db, {});
        FillUserTags(db);
        TTestSeam::Db().AfterWrite = nullptr;
        if (what == "upkept") {
            int lacking = 0, untagged = 0;
            for (const QString& table : kIndexed)
                lacking += db.QueryInt("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA="
                                       "\"zudevivid\" AND TABLE_NAME=\"" + table + "\" AND INDEX_NAME=\"spidkorr2\"") == 0;
            for (const QString& table : kTagged)
                untagged += db.QueryInt("SELECT COUNT(*) FROM " + table + " WHERE user IS NULL OR user=\"\"");
            std::printf("lacking the index: %d, rows without user: %d\n", lacking, untagged);
        }
    }
    const bool ok = db.LastError().isEmpty();
    db.Disconnect();
    StopServer();
    return ok ? 0 : 4;
}

class TestStartup : public QObject {
    Q_OBJECT

    // a program folder with entries whose server stopped in order
    QString m_seeded;

    QString seededCopy(const QString& name)
    {
        const QString folder = TestProgramDir() + "/" + QString(name).replace(' ', '_');
        return copyFolder(m_seeded, folder) ? folder : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(qEnvironmentVariable("LOMVIRAXP_BINARY")));
        m_seeded = makeFolder("seeded", "localhost");
        int code = -1;
        child({"seed", m_seeded}, &code);
        QCOMPARE(code, 0);
        QCOMPARE(rowsOf(m_seeded, "te_ueb"), kEntries);
    }

    void secondInstance_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("localhost") << "localhost";
        QTest::newRow("other letter case") << "LOCALHOST";
        QTest::newRow("empty host") << "";
    }
    void secondInstance()
    {
        QFETCH(QString, host);
        const QString folder = makeFolder("twice-" + host, host);
        TProgram first(folder);
        QVERIFY(waitForStart(folder, first));
        TProgram second(folder);
        QVERIFY2(second.WaitForText(QString::fromUtf8("Programm läuft bereits ! ")), qPrintable(second.Stderr()));
        QCOMPARE(first.Process().state(), QProcess::Running);
    }

    void deadInstanceDoesNotBlock()
    {
        const QString folder = makeFolder("crashed", "localhost");
        {
            TProgram first(folder);
            QVERIFY(waitForStart(folder, first));
            ::kill(pid_t(first.Process().processId()), SIGKILL);
            QVERIFY(first.Process().waitForFinished(-1));
        }
        // the next start holds the lock, however long it takes to get there
        TProgram next(folder);
        QVERIFY2(waitForStart(folder, next), qPrintable(next.Stderr()));
        QVERIFY2(!next.Stderr().contains(QString::fromUtf8("läuft bereits")), qPrintable(next.Stderr()));
    }

    // Whatever a lock file without a living holder contains, the next start
    // takes it over: a power loss can leave it empty or half written.
    void leftLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("half a number") << QByteArray("12");
        QTest::newRow("other bytes") << QByteArray("\x00\xff\xfe garbage\n\n\x01", 14);
        // the number of a process that runs, but holds no lock: a number
        // used again after a restart
        QTest::newRow("a living process that holds nothing") << QByteArray("1\nlomviraxp\nhost\n");
    }
    void leftLockIsTakenOver()
    {
        QFETCH(QByteArray, contents);
        const QString folder = makeFolder("leftlock-" + QString(QTest::currentDataTag()).replace(' ', '_'), "localhost");
        QDir().mkpath(folder + "/data");
        QFile lock(folder + "/data/lomviraxp.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        TProgram p(folder);
        QVERIFY2(waitForStart(folder, p), qPrintable(p.Stderr()));
        QVERIFY2(!p.Stderr().contains(QString::fromUtf8("läuft bereits")), qPrintable(p.Stderr()));
    }

    // Damage to a table's files while the program was not running is found
    // by the start: the table is repaired, one message names it and the
    // rows it kept, never the server's raw error.
    // The damaged files are kept aside before the repair writes over them,
    // and the message says where; a repair that lost many rows says to
    // restore a backup.
    void damagedTableAtStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("advice");
        const QString check = QString::fromUtf8("Bitte prüfen Sie die zuletzt eingegebenen Daten dieser Tabellen.");
        const QString restore = QString::fromUtf8("Bitte beenden Sie das Programm und spielen Sie eine Sicherung des "
                                                  "Ordners „data“ zurück");
        // a page holds far more than a few rows
        QTest::newRow("bytes overwritten in a data page") << "page" << restore;
        QTest::newRow("data file cut to half") << "half" << restore;
        QTest::newRow("data file emptied") << "empty" << restore;
        QTest::newRow("bytes overwritten in the index pages") << "index" << check;
    }
    void damagedTableAtStart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, advice);
        const QString folder = seededCopy(QString("table-") + QTest::currentDataTag());
        const QString file = folder + "/data/zudevivid/te_ueb." + (kind == "index" ? "MAI" : "MAD");
        if (kind == "page")
            FlipPages(file, -1);
        else if (kind == "index")
            FlipPages(file, 2);
        else
            CutFile(file, kind == "half" ? 0.5 : 0);
        QFile damagedFile(file);
        QVERIFY(damagedFile.open(QIODevice::ReadOnly));
        const QByteArray damaged = damagedFile.readAll();
        damagedFile.close();
        int kept = -1;
        {
            TProgram p(folder);
            QVERIFY2(p.WaitForText(advice), qPrintable(p.Stderr()));
            const QString said = p.Stderr();
            QVERIFY2(said.contains(QString::fromUtf8("Beim Start wurden beschädigte Tabellen gefunden und repariert:\n"
                                                     "Tabelle „te_ueb“: repariert; ")),
                     qPrintable(said));
            // the files as they were before the repair, where the message says
            static const QRegularExpression kAside(QString::fromUtf8("Ihre Dateien vor der Reparatur liegen in „([^“]+)“"));
            const QString aside = kAside.match(said).captured(1);
            QVERIFY2(aside.startsWith(folder + "/tabelle-te_ueb-"), qPrintable(said));
            QFile copy(aside + "/" + QFileInfo(file).fileName());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            // (the server notes its opening in the header page)
            const QByteArray before = copy.readAll();
            QCOMPARE(before.size(), damaged.size());
            QVERIFY(before.mid(2 * 8192) == damaged.mid(2 * 8192));
            QVERIFY(QFile::exists(aside + (kind == "index" ? "/te_ueb.MAD" : "/te_ueb.MAI")));
            QVERIFY2(!said.contains("Got error") && !said.contains("1030"), qPrintable(said));
            static const QRegularExpression kKept(QString::fromUtf8("(alle )?([\\d.]+) (von [\\d.]+ )?Zeilen sind erhalten"));
            const QRegularExpressionMatch m = kKept.match(said);
            QVERIFY(m.hasMatch());
            kept = m.captured(2).remove('.').toInt();
            QCOMPARE(!m.captured(1).isEmpty(), kind == "index");
            QCOMPARE(p.End(), 0);
        }
        // the repair stands: the next start finds the table whole; the box
        // the end took away unconfirmed comes again, once
        QString said;
        QCOMPARE(rowsOf(folder, "te_ueb", &said), kept);
        QVERIFY2(!said.contains(QString::fromUtf8("beschädigt")), qPrintable(said));
        QVERIFY2(said.contains(QString::fromUtf8("Das Programm endete, bevor diese Meldung über reparierte Tabellen "
                                                 "bestätigt wurde:\nTabelle „te_ueb“: repariert; ")),
                 qPrintable(said));
        QCOMPARE(rowsOf(folder, "te_ueb", &said), kept);
        QVERIFY2(!said.contains("te_ueb"), qPrintable(said));
    }

    // A kill at any instant of the start's check of a table whose files
    // changed: the next start still checks it, and a repair whose message
    // was not confirmed is told again, with the place of the damaged files.
    void killedDuringTheStartCheck_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("told");
        const QString found = QString::fromUtf8("Beim Start wurden beschädigte Tabellen gefunden und repariert:\n"
                                                "Tabelle „te_ueb“: repariert; ");
        const QString unseen = QString::fromUtf8("Das Programm endete, bevor diese Meldung über reparierte Tabellen "
                                                 "bestätigt wurde:\nTabelle „te_ueb“: ");
        QTest::newRow("at the check of a table before it") << "CHECK TABLE `maz`" << found;
        QTest::newRow("after its check found the damage") << "CHECK TABLE `te_ueb`" << found;
        QTest::newRow("after its repair, before the record of it")
            << "REPAIR TABLE `te_ueb`"
            << unseen + QString::fromUtf8("ihre Reparatur wurde durch das Ende des Programms unterbrochen.");
        QTest::newRow("after the last table's check") << "CHECK TABLE `wo`" << unseen + "repariert; ";
        QTest::newRow("while the message waits") << "message" << unseen + "repariert; ";
    }
    void killedDuringTheStartCheck()
    {
        QFETCH(QString, at);
        QFETCH(QString, told);
        const QString folder = seededCopy(QString("check-killed-") + QTest::currentDataTag());
        FlipPages(folder + "/data/zudevivid/te_ueb.MAD", -1);
        int code = 0;
        QString said;
        child({"killcheck", folder, at}, &code);
        QCOMPARE(code, -1);
        const int rows = rowsOf(folder, "te_ueb", &said);
        QVERIFY2(rows >= 0 && said.contains(told), qPrintable(said));
        QVERIFY2(said.contains(QString::fromUtf8("Ihre Dateien vor der Reparatur liegen in „") + folder + "/tabelle-te_ueb-"),
                 qPrintable(said));
        QVERIFY2(!said.contains("Got error") && !said.contains("1030"), qPrintable(said));
        // told once: the next start has nothing to say, the table is whole
        QCOMPARE(rowsOf(folder, "te_ueb", &said), rows);
        QVERIFY2(!said.contains("te_ueb"), qPrintable(said));
    }

    // A database that lacks tables is completed at the start from the
    // schema: a new one (a first start killed half way) without a word, one
    // that held data with a message that names the tables made anew.
    void missingTablesAreMade_data()
    {
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("told");
        QTest::newRow("a new database with two of its tables")
            << false
            << QStringList{"wk", "wo", "ueb", "te", "te_ueb", "maz", "maz_sp", "user_login", "transfer", "normen"}
            << QString();
        QTest::newRow("a table of a database with data")
            << true << QStringList{"te"}
            << QString::fromUtf8("Der Datenbank fehlte die Tabelle „te“; sie wurde leer neu angelegt.\nFalls darin Daten "
                                 "standen, beenden Sie bitte das Programm und spielen Sie eine Sicherung des Ordners „");
    }
    void missingTablesAreMade()
    {
        QFETCH(bool, seeded);
        QFETCH(QStringList, dropped);
        QFETCH(QString, told);
        const QString name = QString("missing-") + QString(QTest::currentDataTag()).replace(' ', '_');
        const QString folder = seeded ? seededCopy(name) : makeFolder(name, "localhost");
        int code = 0;
        child(QStringList{"drop", folder} + dropped, &code);
        QCOMPARE(code, 0);
        QString said;
        QCOMPARE(rowsOf(folder, "information_schema.TABLES WHERE TABLE_SCHEMA=\"zudevivid\"", &said),
                 int(ProgramTables().size()));
        QVERIFY2(told.isEmpty() ? said.isEmpty() : said.contains(told), qPrintable(said));
        QCOMPARE(rowsOf(folder, "te_ueb"), seeded ? kEntries : 0);
        QCOMPARE(rowsOf(folder, "te"), 0);
    }

    // The upkeep of an older database (the index on seven tables, the user
    // tags on ten) killed after any of its writes: the next activation
    // finishes it.
    void upkeepKilledHalfWay()
    {
        const QString older = seededCopy("upkeep-older");
        int code = 0;
        child({"older", older}, &code);
        QCOMPARE(code, 0);
        const int writes = int(kIndexed.size() + kTagged.size());
        QList<QStringList> kills, checks;
        for (int n = 1; n <= writes; ++n) {
            const QString folder = older + "-" + QString::number(n);
            QVERIFY(CopyFolder(older, folder));
            kills << QStringList{"upkeep", folder, QString::number(n)};
            checks << QStringList{"upkept", folder};
        }
        const QList<TChild> killed = RunChildren(kills);
        for (int n = 1; n <= writes; ++n)
            QVERIFY2(killed[n - 1].exitCode == -1, qPrintable(QString("write %1 of %2 was not reached").arg(n).arg(writes)));
        const QList<TChild> upkept = RunChildren(checks);
        for (int n = 1; n <= writes; ++n)
            QVERIFY2(upkept[n - 1].out.contains("lacking the index: 0, rows without user: 0"),
                     qPrintable(QString("killed after write %1: %2").arg(n).arg(upkept[n - 1].out)));
    }

    // A damaged server log of a folder whose tables were closed in order is
    // set aside with one message, and nothing is lost; the start neither
    // hangs nor crashes.
    void damagedLogOfAClosedFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("log file cut to 100 bytes") << "cut" << "ist zu kurz (100 Bytes)";
        QTest::newRow("log file emptied") << "empty" << "ist zu kurz (0 Bytes)";
        QTest::newRow("control file zeroed") << "control" << "aria_log_control“ ist beschädigt (ihr Anfang ist unlesbar)";
        // the server names the file, or stops or hangs on it
        QTest::newRow("bytes overwritten in the log's last page") << "last page" << "aria_log";
    }
    void damagedLogOfAClosedFolder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        const QString folder = seededCopy(QString("log-") + QTest::currentDataTag());
        const QString log = lastLogFile(folder);
        if (kind == "cut")
            QVERIFY(QFile(log).resize(100));
        else if (kind == "empty")
            CutFile(log, 0);
        else if (kind == "control") {
            QFile control(folder + "/data/aria_log_control");
            QVERIFY(control.open(QIODevice::WriteOnly));
            control.write(QByteArray(52, '\0'));
        } else
            FlipPages(log, int(QFileInfo(log).size() / 8192) - 1);
        TProgram p(folder);
        QVERIFY2(p.WaitForText(QString::fromUtf8("und wird nicht mehr gebraucht.")), qPrintable(p.Stderr()));
        const QString said = p.Stderr();
        QVERIFY2(said.contains(QString::fromUtf8("Das Serverprotokoll war beschädigt: ")) && said.contains(named),
                 qPrintable(said));
        QVERIFY(said.contains(QString::fromUtf8("Die Tabellen waren ordentlich geschlossen, es fehlt nichts.")));
        QCOMPARE(p.End(), 0);
        QCOMPARE(QDir(folder).entryList({"serverprotokoll-*"}, QDir::Dirs).size(), 1);
        QCOMPARE(rowsOf(folder, "te_ueb"), kEntries);
    }

    // A damaged log that holds the last changes of a crashed run: the user
    // decides (Enter ends the program), nothing is set aside unasked.
    void damagedLogAfterACrash()
    {
        const QString folder = seededCopy("log-after-crash");
        int code = 0;
        child({"die", folder}, &code);
        QCOMPARE(code, -1);
        QVERIFY(QFile(lastLogFile(folder)).resize(100));
        TProgram p(folder);
        QVERIFY2(p.WaitForText(QString::fromUtf8("Ohne das Protokoll starten?")), qPrintable(p.Stderr()));
        QVERIFY(p.Stderr().contains(QString::fromUtf8("Die Tabellen wurden beim letzten Mal nicht ordentlich geschlossen")));
        // the question's No, as a logout gives it
        QCOMPARE(p.End(), 0);
        QVERIFY(QDir(folder).entryList({"serverprotokoll-*"}, QDir::Dirs).isEmpty());
        // Yes: the log goes aside, the tables are checked and repaired
        Messages().Answers = {true};
        const TDataFolderStart start = PrepareDataFolder(folder + "/data");
        QVERIFY(start.Ok);
        QCOMPARE(Messages().Questions.size(), 1);
        Messages().Clear();
        QCOMPARE(rowsOf(folder, "te_ueb"), kEntries);
    }

    // A log cut within its first page after a crash: a kill while the
    // server lays down a new folder's log leaves it so (its control file
    // whole, the log file empty or short). A folder that never held data
    // starts anew without a word; one that held data asks as ever.
    void logCutAfterAKilledStart_data()
    {
        QTest::addColumn<bool>("heldData");
        QTest::addColumn<int>("logBytes");
        // the record says new, as after a mark that failed to go: the
        // tables' files still tell that the folder held rows
        QTest::addColumn<bool>("recordSaysNew");
        QTest::newRow("new folder, log emptied") << false << 0 << false;
        QTest::newRow("new folder, log cut in its first page") << false << 100 << false;
        QTest::newRow("folder with data, log emptied") << true << 0 << false;
        QTest::newRow("folder with data, its record saying new") << true << 0 << true;
    }
    void logCutAfterAKilledStart()
    {
        QFETCH(bool, heldData);
        QFETCH(int, logBytes);
        QFETCH(bool, recordSaysNew);
        const QString name = QString("killed-") + QString(QTest::currentDataTag()).replace(' ', '_').remove(',');
        const QString folder = heldData ? seededCopy(name) : makeFolder(name, "localhost");
        int code = 0;
        child({heldData ? "die" : "firstdie", folder}, &code);
        QCOMPARE(code, -1);
        QVERIFY(QFile(lastLogFile(folder)).resize(logBytes));
        if (recordSaysNew) {
            QFile record(folder + "/data/lomviraxp.state");
            QVERIFY(record.open(QIODevice::Append));
            QVERIFY(record.write("fresh 1\n") == 8);
        }
        // the question's No ends the start
        const auto asked = [](const QString& at) {
            int exit = 0;
            const QString said = child({"count", at, "te_ueb"}, &exit);
            return exit == 2 && said.contains(QString::fromUtf8("Die Tabellen wurden beim letzten Mal nicht ordentlich "
                                                                "geschlossen"))
                && said.endsWith(QString::fromUtf8("Ohne das Protokoll starten? (no)"));
        };
        if (heldData) {
            QVERIFY(asked(folder));
            QCOMPARE(QDir(folder + "/data/zudevivid").entryList({"*.MAD"}).size(), int(ProgramTables().size()));
            return;
        }
        QString said;
        QCOMPARE(rowsOf(folder, "information_schema.TABLES WHERE TABLE_SCHEMA=\"zudevivid\"", &said),
                 int(ProgramTables().size()));
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QVERIFY(QDir(folder).entryList({"serverprotokoll-*"}, QDir::Dirs).isEmpty());
        // from now on it is a folder like any other: its damaged log is asked about
        QVERIFY(copyFolder(folder, folder + "-used"));
        child({"die", folder + "-used"}, &code);
        QCOMPARE(code, -1);
        QVERIFY(QFile(lastLogFile(folder + "-used")).resize(logBytes));
        QVERIFY(asked(folder + "-used"));
    }

    // A folder copied after a crash: its log names the tables at the old
    // place. The start on the copy writes nothing there and asks first; the
    // old place, started again, still has the crashed run's last write.
    void folderCopiedAfterACrash()
    {
        const QString oldPlace = seededCopy("crashed-old-place"), copy = TestProgramDir() + "/crashed-copy";
        int code = 0;
        child({"die", oldPlace}, &code);
        QCOMPARE(code, -1);
        QVERIFY(copyFolder(oldPlace, copy));
        {
            TProgram p(copy);
            QVERIFY2(p.WaitForText(QString::fromUtf8("Ohne das Protokoll starten?")), qPrintable(p.Stderr()));
            QVERIFY2(p.Stderr().contains(QString::fromUtf8("wurde nach einem Absturz des Programms von „") + oldPlace
                                         + QString::fromUtf8("/data“ hierher kopiert oder verschoben")),
                     qPrintable(p.Stderr()));
            QCOMPARE(p.End(), 0);
        }
        // the folder at the old place recovers there, its login row in it
        QCOMPARE(rowsOf(oldPlace, "user_login WHERE user=\"tester\""), 1);
        // the copy, started without the log, is whole but lacks that row
        Messages().Answers = {true};
        QVERIFY(PrepareDataFolder(copy + "/data").Ok);
        Messages().Clear();
        QCOMPARE(rowsOf(copy, "user_login WHERE user=\"tester\""), 0);
        QCOMPARE(rowsOf(copy, "te_ueb"), kEntries);
    }

    // A read-only or full data folder ends the start at once with a message
    // that names the folder and what to do.
    void unusableFolder_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("said");
        QTest::newRow("read-only") << "mount --bind data data && mount -o remount,ro,bind data"
                                   << "“ ist schreibgeschützt: „";
        QTest::newRow("full") << "mkdir full && cp -a data/. full/ && mount -t tmpfs -o size=20m tmpfs data && "
                                 "cp -a full/. data/ && (dd if=/dev/zero of=data/fill bs=64k 2>/dev/null || true)"
                              << "“ ist voll: Frei sind noch 0,0 MB, das Programm braucht mindestens 16,0 MB.";
    }
    void unusableFolder()
    {
        QFETCH(QString, shell);
        QFETCH(QString, said);
        if (::geteuid() != 0 || !privateMounts())
            QSKIP("no private mounts on this machine");
        const QString folder = seededCopy(QString("unusable-") + QTest::currentDataTag());
        TProgram p(folder, shell);
        QVERIFY2(p.WaitForText(QString::fromUtf8("Programm wird beendet!")), qPrintable(p.Stderr()));
        QVERIFY2(p.Stderr().contains(said), qPrintable(p.Stderr()));
        QCOMPARE(p.End(), 0);
    }

    // The display goes away under the running program (a remote display
    // dropped, the X server ended first): the program ends, its database
    // closed in order as at "Beenden", and nothing is used after its end.
    void lostDisplayClosesTheDatabaseInOrder()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
            QSKIP("no Xvfb or xwininfo on this machine");
        TDisplay display;
        QVERIFY(!display.Name().isEmpty());
        const QString folder = seededCopy("lost-display");
        const QString caption = MainCaption().left(30);
        {
            TProgram p(folder, QString(), display.Name());
            QVERIFY2(waitForStart(folder, p), qPrintable(p.Stderr()));
            while (!display.HasWindow(caption) && p.Running())
                QThread::msleep(50);
            QVERIFY2(p.Process().state() == QProcess::Running, qPrintable(p.Stderr()));
            display.End();
            QVERIFY(p.Process().waitForFinished(-1));
            // once the server runs, what the program says goes to its log
            QFile log(folder + "/mysql.err");
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString said = p.Stderr() + QString::fromLocal8Bit(log.readAll());
            QVERIFY2(said.contains("X11 connection broke"), qPrintable(said));
            QVERIFY2(!said.contains("invalid QRegularExpression"), qPrintable(said));
        }
        // the record of an orderly stop: the next start is none after a crash
        QFile state(folder + "/data/lomviraxp.state");
        QVERIFY(state.open(QIODevice::ReadOnly));
        QVERIFY(state.readAll().contains("\nstopped 1\n"));
        // the session's login row was closed
        QString said;
        QCOMPARE(rowsOf(folder, "user_login WHERE dauer IS NULL", &said), 0);
        QCOMPARE(rowsOf(folder, "user_login"), 1);
        QVERIFY2(!said.contains(QString::fromUtf8("beschädigt")), qPrintable(said));
    }

    // A settings file too large for one is refused before anything else is
    // done, with a message that names it and what to do; the file stays.
    void tooLargeSettingsFileIsRefused()
    {
        const QString folder = makeFolder("large-settings", "localhost");
        QFile ini(folder + "/lomviraxp.ini");
        QVERIFY(ini.open(QIODevice::Append));
        const qint64 size = TIniFile::MaxFileSize() + 1;
        QVERIFY(ini.write(QByteArray(size - ini.size(), '\n')) > 0);
        ini.close();
        QCOMPARE(ini.size(), size);
        TProgram p(folder);
        QVERIFY2(p.WaitForText("Programm wird beendet!"), qPrintable(p.Stderr()));
        QVERIFY2(p.Stderr().contains(QString::fromUtf8("Die Einstellungsdatei „") + QDir::toNativeSeparators(ini.fileName())
                                     + QString::fromUtf8("“ ist zu groß (8,0 MB; ")),
                 qPrintable(p.Stderr()));
        QCOMPARE(p.End(), 0);
        QCOMPARE(ini.size(), size);
        QVERIFY(!QFileInfo::exists(folder + "/data"));
    }

    // Asked to end while the start still reads its settings (a large file, a
    // slow disk), before it opened the database: the program ends at once.
    void endsAtOnceWhileReadingItsSettings()
    {
        const QString folder = makeFolder("settings-pipe", "localhost");
        const QByteArray ini = QFile::encodeName(folder + "/lomviraxp.ini");
        QVERIFY(QFile::remove(folder + "/lomviraxp.ini"));
        // a pipe in place of the file: the start waits for its first byte
        QCOMPARE(::mkfifo(ini.constData(), 0600), 0);
        TProgram p(folder);
        int writer = -1;
        // a writer can open the pipe once the program has it open for reading
        while (writer < 0 && p.Running()) {
            writer = ::open(ini.constData(), O_WRONLY | O_NONBLOCK);
            if (writer < 0)
                QThread::msleep(20);
        }
        QVERIFY(writer >= 0);
        QCOMPARE(p.End(), 0);
        ::close(writer);
        QVERIFY(!QFileInfo::exists(folder + "/data"));
    }

    void dataFolderCannotBeMade()
    {
        const QString folder = makeFolder("blocked", "localhost");
        QFile blocker(folder + "/data");  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TProgram p(folder);
        QVERIFY2(p.WaitForText("Can not initiate mysql-server"), qPrintable(p.Stderr()));
    }

    void wrongCredentialsEndTheProgram()
    {
        // nothing listens on this port: the login fails like a wrong password
        const QString folder = makeFolder("nologin", "127.0.0.1:1");
        TProgram p(folder);
        QVERIFY2(p.WaitForText(QString::fromUtf8("Überprüfen Sie die Zugangsdaten!\nProgramm wird beendet!")),
                 qPrintable(p.Stderr()));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return childMain(app.arguments().mid(2));
    }
    QGuiApplication app(argc, argv);
    if (!InitTestEnvironment())
        return 1;
    int rc;
    {
        TestStartup tc;
        rc = QTest::qExec(&tc, argc, argv);
    }
    DoneTestEnvironment();
    return rc;
}
#include "tst_startup.moc"
