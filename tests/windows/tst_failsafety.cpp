// Every recorded write, failing instead of being killed: each of its
// statements is made to fail in turn by the server itself (seam.h: the
// statement goes to the server inside a block that raises the error, in its
// place or after it ran, so that a statement half applied is covered), with
// a cause from the coach's world: a key taken, a table damaged, the disk
// full. Then the same write fails twice in a row, as when the coach presses
// Save again, and at last it succeeds. After every failure all tables are
// byte-equal to before (CHECKSUM TABLE of every table), exactly one message
// more than the write says anyway names the cause in the coach's words (the
// key taken; the damaged table with its name; the full disk with its
// folder), and no record is left in pending/; the next start says nothing
// and finds the tables as before; the write that succeeds at last leaves
// the state it leaves on the seeded folder.
//
// A write whose statements the guard cannot read fails here too: it does
// not start, and says so instead of the cause.
//
// The rows are the crash test's that run a recorded write (writerows.h):
// "--list" prints them and fails when a recorded write has none, and the
// build registers one ctest entry per row
// (failsafety_failedAtEveryStatement_<row>).
//
// Each step runs in a child process of this executable on a copy of the
// seeded program folder: "op" runs the write and counts its statements,
// "fail" runs it once for each failure it is given, one after the other on
// the same connection, "twice" fails it twice and lets it succeed, "dump"
// starts as the program does and prints what it said and the tables. A
// few "fail" children run side by side, and each one's folder is started
// again after its runs: what any of them left for the start shows there.

#include "windowtestsupport.h"
#include "childprocess.h"
#include "testseam.h"
#include "writerows.h"

#include "damage.h"
#include "datafolder.h"
#include "intent.h"
#include "mysqlobj.h"
#include "sportler.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// --- the child side ----------------------------------------------------------------

// How a statement is made to fail, and how the coach is told.
enum class TCause { KeyTaken, Damaged, DiskFull };
const char* const kCauseNames[] = {"key-taken", "damaged", "disk-full"};

TCause causeNamed(const QString& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kCauseNames[i]))
            return TCause(i);
    return TCause::KeyTaken;
}

// The table a statement writes (the name after its first words).
QString tableOf(const QString& sql)
{
    return UnitTables({sql}).value(0);
}

// The statement sent so that the server fails it with the cause: the
// server's own errors for a taken key, a table marked as crashed and a
// full disk, as it raises them itself.
QString failing(const QString& sql, TCause cause, bool afterIt)
{
    const QString table = tableOf(sql);
    switch (cause) {
    case TCause::KeyTaken:
        return FailingStatement(sql, "23000", 1062, "Duplicate entry 'x' for key 'PRIMARY'", afterIt);
    case TCause::Damaged:
        return FailingStatement(sql, "HY000", 1194, "Table '" + table + "' is marked as crashed and should be repaired",
                                afterIt);
    case TCause::DiskFull:
        return FailingStatement(sql, "HY000", 1021,
                                "Disk full (./zudevivid/" + table + ".MAD); waiting for someone to free some space... "
                                "(errno: 28 \"No space left on device\")",
                                afterIt);
    }
    return sql;
}

// Every table's checksum, read on the second connection: the write's own
// sees nothing between two of its runs.
QString checksums()
{
    QStringList out;
    for (const QString& t : ProgramTables()) {
        Mysql2()->Query("CHECKSUM TABLE " + t);
        out << t + "=" + (Mysql2()->Next() ? Mysql2()->Field(2) : Mysql2()->LastError());
    }
    return out.join(' ');
}

// What a run of the write left: whether the tables are as they were
// (before: their checksums then; none for a run that succeeds), what was
// said, the records.
void report(const QString* before, const TRecordingMessages& said)
{
    // the program waits for the user: a damaged table is repaired now
    if (TableDamagePending())
        WaitForTableRepair();
    if (before) {
        const QString after = checksums();
        std::printf("tables: %s\n", *before == after ? "as before" : qPrintable("changed: " + *before + " -> " + after));
    }
    for (const QString& text : said.Texts)
        std::printf("said: %s\n", qPrintable(QString(text).replace('\r', ' ').replace('\n', ' ')));
    std::printf("records: %d\n", int(QDir(PendingWritesDir()).entryList(QDir::Files).size()));
}

// The person at the boxes: reads every message, answers every question
// Yes (as the crash test's children do).
class TSaid : public TRecordingMessages {
public:
    bool Question(const QString& text, bool) override
    {
        Questions << text;
        return true;
    }
};

// Fills the disk that holds file up to its last byte, as another program
// would; the free bytes that are left then.
qint64 fillDisk(const QString& file)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray block(64 * 1024, 'x');
        for (qint64 size = block.size(); size > 0; size /= 2)
            while (f.write(block.constData(), size) == size) {
            }
    }
    return FreeBytes(file.section('/', 0, -2));
}

// Runs the write as the row makes it, each run reported after "--- run".
// "op": once as it is, counting its statements; "fail <runs>": once for
// each run "<n>:<cause>:<before|after>", every statement from the n-th on
// failing; "twice <n>": the n-th statement fails twice in a row with a
// taken key, then the write runs as it is.
void runWrite(const QStringList& args)
{
    const QString mode = args.value(0);
    const TWriteRow* row = FindWriteRow(args.value(2));
    if (!row)
        return;
    const TWriteRun proper = row->prepare();
    TSaid said;
    SetMessageService(&said);
    static std::atomic<int> statements{0};
    static std::atomic<int> from{0};
    static std::atomic<bool> after{false};
    static std::atomic<int> cause{0};
    TTestSeam::Db().WriteStep = [](TWriteStep step, int number, const QString& sql) {
        if (step != TWriteStep::Statement)
            return sql;
        statements = qMax(statements.load(), number);
        if (from <= 0 || number < from)
            return sql;
        if (number == from)
            std::printf("failing: %s\n", qPrintable(tableOf(sql)));
        return failing(sql, TCause(cause.load()), after);
    };
    TTestSeam::Db().WriteWent = [](TWrite went, TWriteWay way) {
        std::printf("way: %s %s\n", WriteName(went), way == TWriteWay::Unit ? "unit" : "record");
    };
    // one run: from the statement on (none: 0) with the cause
    const auto run = [&](int statement, TCause why, bool afterIt) {
        from = statement;
        cause = int(why);
        after = afterIt;
        std::printf("--- run\n");
        said.Clear();
        const QString before = checksums();
        proper();
        report(statement > 0 ? &before : nullptr, said);
    };
    if (mode == "op") {
        run(0, TCause::KeyTaken, false);
        std::printf("statements: %d\n", statements.load());
    } else if (mode == "fail") {
        for (const QString& r : args.value(3).split(',')) {
            const QStringList part = r.split(':');
            run(part.value(0).toInt(), causeNamed(part.value(1)), part.value(2) == "after");
        }
    } else if (mode == "full") {
        // the disk filled up to its last byte by another program right after
        // the write's first step that may change stored data (a unit's lock,
        // a statement that prepares the write), emptied again after it
        static std::atomic<bool> filled{false};
        static QString fill;
        fill = args.value(1) + "/fill";
        std::printf("--- run\n");
        const QString before = checksums();
        TTestSeam::Db().AfterWrite = [] {
            if (!filled.exchange(true))
                std::printf("filled: %lld bytes free\n", (long long)fillDisk(fill));
        };
        proper();
        TTestSeam::Db().AfterWrite = nullptr;
        QFile::remove(fill);
        report(&before, said);
    } else if (mode == "twice") {
        run(args.value(3).toInt(), TCause::KeyTaken, true);
        run(args.value(3).toInt(), TCause::KeyTaken, true);
        run(0, TCause::KeyTaken, false);
    }
    TTestSeam::Db().WriteStep = nullptr;
    TTestSeam::Db().WriteWent = nullptr;
}

// The coach adds an athlete in Sportler after another program filled the
// disk up to its last byte ("--- press"), then once more with room again
// ("--- room"): what each press said and whether the athlete is stored.
void addAthleteOnAFullDisk(const QString& folder)
{
    TSaid said;
    SetMessageService(&said);
    TFESportler w;
    w.show();
    if (!WaitExposed(&w))
        return;
    // the folder settled since the last write: no write of the server's own
    // waits for room once the disk is full
    LOM_WAIT(TablesSettled(folder + "/data"));
    auto* name = Child<QLineEdit>(&w, "name");
    auto* vorname = Child<QLineEdit>(&w, "vorname");
    auto* add = Child<QPushButton>(&w, "BSichern");
    QTest::keyClicks(name, "Voll");
    QTest::keyClicks(vorname, "Platte");
    const QString fill = folder + "/fill";
    std::printf("filled: %lld bytes free\n", (long long)fillDisk(fill));
    const auto press = [&](const char* step) {
        said.Clear();
        std::printf("--- %s\n", step);
        std::printf("pressed: %s %s\n", qPrintable(add->text()), add->isVisible() && add->isEnabled() ? "enabled" : "not reachable");
        QTest::mouseClick(add, Qt::LeftButton);
        for (const QString& text : said.Texts)
            std::printf("said: %s\n", qPrintable(QString(text).replace('\r', ' ').replace('\n', ' ')));
    };
    press("press");
    QFile::remove(fill);
    std::printf("stored: %d\n", Mysql2()->QueryInt("SELECT COUNT(*) FROM sp WHERE spid=\"voll_platte\""));
    // the record stays on screen as typed: the coach presses again
    press("room");
    std::printf("stored: %d\n", Mysql2()->QueryInt("SELECT COUNT(*) FROM sp WHERE spid=\"voll_platte\""));
}

int childMain(const QStringList& args)
{
    const QString mode = args.value(0);
    if (!OpenRowFolder(args.value(1)))
        return 2;
    if (mode == "seed")
        SeedRowFolder(false);
    else if (mode == "dump")
        DumpRowFolder();
    else if (mode == "athlete")
        addAthleteOnAFullDisk(args.value(1));
    else
        runWrite(args);
    std::fflush(stdout);
    CloseRowFolder();
    return 0;
}

// The lines of a child's output that begin with the prefix, without it.
QStringList linesOf(const QString& out, const QString& prefix)
{
    QStringList lines;
    for (const QString& line : out.split('\n'))
        if (line.startsWith(prefix))
            lines << line.mid(prefix.size());
    return lines;
}

}  // namespace

class TestFailSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString seeded() const { return m_dir.path() + "/seeded"; }

    // One run of the write that failed, as its child told it: nothing left
    // of it but one message more than the write says when it succeeds
    // (anyway), and that one names the cause in the coach's words.
    void holdFailure(const QString& out, const QString& cause, const QStringList& anyway, const QString& folder,
                     const QString& where)
    {
        QVERIFY2(linesOf(out, "tables: ") == QStringList{"as before"}, qPrintable(where + ":\n" + out));
        QVERIFY2(linesOf(out, "records: ") == QStringList{"0"}, qPrintable(where + ":\n" + out));
        const QStringList said = linesOf(out, "said: ");
        QVERIFY2(said.size() == anyway.size() + 1 && said.mid(0, anyway.size()) == anyway,
                 qPrintable(where + ": not one message:\n" + out));
        const QString text = said.last();
        QVERIFY2(!text.contains("Duplicate") && !text.contains("Disk full") && !text.contains("crashed"),
                 qPrintable(where + ": the server's own words: " + text));
        if (cause == "key-taken") {
            QVERIFY2(text.contains(" wurde nicht gespeichert: unter demselben Schlüssel sind bereits Daten gespeichert. "
                                   "Es wurde nichts geändert."),
                     qPrintable(where + ": " + text));
        } else if (cause == "disk-full") {
            QVERIFY2(text.contains(" wurde nicht gespeichert: der Datenträger des Ordners „" + QDir::toNativeSeparators(folder + "/data")
                                   + "“ ist voll. Es wurde nichts geändert."),
                     qPrintable(where + ": " + text));
        } else {
            const QString table = linesOf(out, "failing: ").value(0);
            QVERIFY2(text.contains("Eine Tabelle der Datenbank ist beschädigt") && text.contains("Tabelle „" + table + "“: repariert"),
                     qPrintable(where + ": " + text));
        }
    }

    // Whether this machine lets a test mount a small file system of its own
    // (in a private mount namespace).
    static bool privateMounts() { return ::geteuid() == 0 && QProcess::execute("unshare", {"-m", "true"}) == 0; }

    // Runs the children ("<mode> [<args>]", each on folder) one after the
    // other on a copy of the seeded folder at folder, which lies on a small
    // file system of their own (32 MB); what they printed, each child's
    // after the first after a line "--- start" (and what they said on
    // standard error, when one failed).
    TChild onSmallDisk(const QString& folder, const QList<QStringList>& children)
    {
        const QString self = QCoreApplication::applicationFilePath();
        QStringList steps{QString("mount -t tmpfs -o size=32m tmpfs '%1' && cp -a '%2/.' '%1/'").arg(folder, seeded())};
        for (const QStringList& child : children) {
            if (steps.size() > 1)
                steps << "echo '--- start'";
            steps << QString("'%1' --child %2 '%3' %4").arg(self, child.value(0), folder, child.mid(1).join(' '));
        }
        QProcess p;
        p.start("unshare", {"-m", "sh", "-c", steps.join(" && ")});
        TChild ran;
        if (!p.waitForFinished(-1))
            return ran;
        ran.out = QString::fromUtf8(p.readAllStandardOutput());
        ran.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (ran.exitCode != 0)
            ran.out += QString::fromUtf8(p.readAllStandardError());
        return ran;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir().mkpath(seeded());
        QCOMPARE(RunChild({"seed", seeded()}).exitCode, 0);
    }

    void failedAtEveryStatement_data()
    {
        QTest::addColumn<QString>("write");
        for (const TWriteRow* r : WriteRows(true))
            QTest::newRow(r->name) << QString(r->name);
    }
    void failedAtEveryStatement()
    {
        QFETCH(QString, write);
        const QString folder = m_dir.path() + "/" + write;
        // the state before the write (as the next start finds it), and the
        // write as it is: its statements and what it says
        for (const char* copy : {"-before", "-after"})
            QVERIFY(CopyFolder(seeded(), folder + copy));
        const QList<TChild> ran = RunChildren({{"dump", folder + "-before"}, {"op", folder + "-after", write}});
        QCOMPARE(ran[0].exitCode, 0);
        QCOMPARE(ran[1].exitCode, 0);
        const QString before = ran[0].out;
        QVERIFY2(!before.contains("message: "), qPrintable(before));
        const int statements = linesOf(ran[1].out, "statements: ").value(0).toInt();
        QVERIFY2(statements > 0, qPrintable(ran[1].out));
        const QStringList anyway = linesOf(ran[1].out, "said: ");

        // Every statement in turn, each cause before and after the statement
        // ran at least once: the runs dealt out to a few children side by
        // side, each on a copy of its own, each copy started again after
        // its runs; beside them the last statement failing twice, then the
        // write that succeeds, and the state after the write.
        struct TRun {
            int statement;
            QString cause, when;
        };
        QList<TRun> runs;
        for (int i = 0; i < qMax(statements, 6); ++i)
            runs.append({i % statements + 1, kCauseNames[i % 3], i / 3 % 2 ? "after" : "before"});
        const int children = 4;
        QList<QStringList> fails{{"twice", folder + "-twice", write, QString::number(statements)},
                                 {"dump", folder + "-after"}};
        QVERIFY(CopyFolder(seeded(), folder + "-twice"));
        for (int c = 0; c < children && c < runs.size(); ++c) {
            QStringList mine;
            for (int i = c; i < runs.size(); i += children)
                mine << QString("%1:%2:%3").arg(runs[i].statement).arg(runs[i].cause, runs[i].when);
            QVERIFY(CopyFolder(seeded(), folder + "-" + QString::number(c)));
            fails << QStringList{"fail", folder + "-" + QString::number(c), write, mine.join(',')};
        }
        const QList<TChild> failed = RunChildren(fails);
        QList<QStringList> starts;
        for (int k = 0; k < failed.size(); ++k) {
            QCOMPARE(failed[k].exitCode, 0);
            if (fails[k][0] != "dump")
                starts << QStringList{"dump", fails[k][1]};
        }
        const QList<TChild> started = RunChildren(starts);
        const QString after = failed[1].out;
        QVERIFY2(after != before, "the write changed nothing");

        for (int k = 2; k < failed.size(); ++k) {
            const QStringList out = failed[k].out.split("--- run\n").mid(1);
            QCOMPARE(out.size(), (runs.size() - (k - 2) + children - 1) / children);
            for (int j = 0; j < out.size(); ++j) {
                const TRun& r = runs[k - 2 + j * children];
                holdFailure(out[j], r.cause, anyway, fails[k][1],
                            QString("statement %1 of %2 failing (%3, %4 it ran)").arg(r.statement).arg(statements).arg(r.cause, r.when));
                if (QTest::currentTestFailed())
                    return;
            }
            // the next start says nothing and finds the tables as before
            QVERIFY2(started[k - 1].out == before, qPrintable("the start after the runs:\n" + started[k - 1].out));
        }

        // the last statement failing twice in a row, then the write succeeds
        const QStringList twice = failed[0].out.split("--- run\n").mid(1);
        QVERIFY2(twice.size() == 3, qPrintable(failed[0].out));
        for (int attempt = 0; attempt < 2; ++attempt) {
            holdFailure(twice[attempt], "key-taken", anyway, folder + "-twice",
                        QString("the last statement failing, attempt %1").arg(attempt + 1));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(linesOf(twice[2], "said: ") == anyway && linesOf(twice[2], "records: ") == QStringList{"0"},
                 qPrintable(failed[0].out));
        QVERIFY2(started[0].out == after, qPrintable("after failing twice, then saved:\n" + started[0].out));
    }

    // The disk fills up for real while a write runs: a small file system of
    // its own (in a private mount namespace, where the machine allows one)
    // is filled to its last byte by another program right after the write
    // began. The server then cannot lay down the rows a statement may change
    // (the error it gives reads like a damaged table), and the write is
    // whole all the same; its one message names the full disk with its
    // folder, no record is left (a record is written whole or not at all),
    // and the next start, with room again, says nothing and finds the
    // tables as before.
    void fullDiskWhileAWriteRuns_data()
    {
        QTest::addColumn<QString>("write");
        // its first statement on wo, the rows it keeps read from every
        // athlete table; a write of the window; one whose copies of rows are
        // made first; one on a worker
        for (const char* write : {"removal", "board-save", "plan-copy", "macrocycle-import"})
            QTest::newRow(write) << QString(write);
    }
    void fullDiskWhileAWriteRuns()
    {
        QFETCH(QString, write);
        if (!privateMounts())
            QSKIP("no private mounts on this machine");
        const QString folder = m_dir.path() + "/" + write + "-full", untouched = folder + "-before";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(CopyFolder(seeded(), untouched));
        const TChild before = RunChild({"dump", untouched});
        QCOMPARE(before.exitCode, 0);
        const TChild ran = onSmallDisk(folder, {{"full", write}, {"dump"}});
        const QString out = ran.out;
        QVERIFY2(ran.exitCode == 0, qPrintable(out));
        const QString run = out.section("--- run\n", 1).section("--- start\n", 0, 0);
        QVERIFY2(run.contains("filled: 0 bytes free"), qPrintable(out));
        const QStringList said = linesOf(run, "said: ");
        QVERIFY2(!said.isEmpty(), qPrintable(out));
        QVERIFY2(said.last().endsWith(" wurde nicht gespeichert: der Datenträger des Ordners „"
                                      + QDir::toNativeSeparators(folder + "/data") + "“ ist voll. Es wurde nichts geändert."),
                 qPrintable(out));
        // what else it says, it says when it succeeds too
        QVERIFY(CopyFolder(seeded(), folder + "-op"));
        const TChild op = RunChild({"op", folder + "-op", write});
        QCOMPARE(op.exitCode, 0);
        holdFailure(run, "disk-full", linesOf(op.out, "said: "), folder, "the disk filled up");
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(out.section("--- start\n", 1) == before.out, qPrintable("the next start:\n" + out.section("--- start\n", 1)));
    }

    // The coach presses "Hinzufügen" in Sportler after another program has
    // filled the disk up to its last byte: the athlete's row cannot even be
    // built (the server has no room for the table of columns it reads
    // first), and the press gives one message, in the coach's words with the
    // folder; nothing is written. With room again the same press saves him.
    void fullDiskWhileAnAthleteIsAdded()
    {
        if (!privateMounts())
            QSKIP("no private mounts on this machine");
        const QString folder = m_dir.path() + "/athlete-full";
        QVERIFY(QDir().mkpath(folder));
        const TChild ran = onSmallDisk(folder, {{"athlete"}});
        QVERIFY2(ran.exitCode == 0, qPrintable(ran.out));
        QVERIFY2(ran.out.contains("filled: 0 bytes free"), qPrintable(ran.out));
        const QString full = ran.out.section("--- press\n", 1).section("--- room\n", 0, 0);
        QVERIFY2(linesOf(full, "pressed: ") == QStringList{"Hinzufügen enabled"}, qPrintable(ran.out));
        QVERIFY2(linesOf(full, "said: ")
                     == QStringList{"Der Datenträger des Ordners „" + QDir::toNativeSeparators(folder + "/data")
                                    + "“ ist voll. Es wurde nichts gespeichert; bitte schaffen Sie dort Platz und "
                                      "versuchen Sie es dann noch einmal."},
                 qPrintable(ran.out));
        QVERIFY2(linesOf(full, "stored: ") == QStringList{"0"}, qPrintable(ran.out));
        const QString room = ran.out.section("--- room\n", 1);
        QVERIFY2(linesOf(room, "said: ").isEmpty() && linesOf(room, "stored: ") == QStringList{"1"}, qPrintable(ran.out));
    }
};

int main(int argc, char** argv)
{
    // what the build asks before it registers the rows: no window system needed
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return ListWriteRows(true);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--child")
        return childMain(args.mid(2));
    TestFailSafety tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_failsafety.moc"
