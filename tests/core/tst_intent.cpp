#include "testsupport.h"
#include "testseam.h"

#include "intent.h"
#include "mysqlobj.h"
#include "seam.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <functional>
#include <limits>

namespace {

QStringList records(const QString& filter = "*.json")
{
    return QDir(PendingWritesDir()).entryList({filter}, QDir::Files);
}

// While one lives, the server itself fails the write's statement number
// statement (none: 0) and the first step of its undo (undo), as if a key
// were taken.
class TFailing {
public:
    TFailing(int statement, bool undo)
    {
        TTestSeam::Db().WriteStep = [=](TWriteStep step, int number, const QString& sql) {
            const bool fails = step == TWriteStep::Statement ? number == statement : undo && number == 1;
            return fails ? FailingStatement(sql, "23000", 1062, "Duplicate entry 'x' for key 'PRIMARY'", false) : sql;
        };
    }
    ~TFailing() { TTestSeam::Db().WriteStep = nullptr; }
    TFailing(const TFailing&) = delete;
    TFailing& operator=(const TFailing&) = delete;
};

}  // namespace

class TestIntent : public QObject {
    Q_OBJECT

    TMysqlObj db;
    // what the tests look at between two writes: the writes' connection
    // sees nothing in between
    TMysqlObj look;

    // The mechanism is the same under every name.
    bool runAsOne(const QStringList& statements) { return RunAsOne(db, TWrite::WeekStamp, statements); }
    // What a write the full disk refused says.
    static QString fullDisk()
    {
        return "Der Datenträger des Ordners „" + QDir::toNativeSeparators(TestProgramDir() + "/data")
            + "“ ist voll. Es wurde nichts gespeichert; bitte schaffen Sie dort Platz und versuchen Sie es dann noch einmal.";
    }
    // How the last write ran.
    QList<TWriteWay> ways;
    // The engine's syncs of its log so far.
    qint64 syncs()
    {
        db.Query("SHOW GLOBAL STATUS LIKE \"Aria_transaction_log_syncs\"");
        return db.Next() ? db.Field(2).toLongLong() : -1;
    }
    // The fewest syncs write took in three runs: the engine's own checkpoint
    // may sync once in a while beside it.
    qint64 fewestSyncs(const std::function<void()>& write)
    {
        qint64 fewest = -1;
        for (int i = 0; i < 3; ++i) {
            const qint64 before = syncs();
            write();
            const qint64 took = syncs() - before;
            fewest = fewest < 0 ? took : qMin(fewest, took);
        }
        return fewest;
    }

    int rows() { return db.QueryInt("SELECT COUNT(*) FROM wk WHERE spid=\"x\" AND del=\"N\""); }
    // A statement of another program on the same server: its writes do not
    // go through this program's records.
    void fromOutside(const QString& sql)
    {
        TMysqlObj other;
        QVERIFY(other.Connect("localhost", "tester", "", "information_schema", false));
        other.Query(sql);
        QVERIFY2(other.LastError().isEmpty(), qPrintable(other.LastError()));
    }
    QString row(int n)
    {
        return "REPLACE wk SET spid=\"x\",datum=\"2008-01-0" + QString::number(n) + "\",del=\"N\"";
    }

    // A write whose undo fails too: what ran stands and what completes the
    // write is recorded, with the statements as they were written.
    void leaveRecord()
    {
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=7");
        TFailing failing(0, true);
        QVERIFY(!runAsOne({row(1), "INSERT wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=8", row(2)}));
        QCOMPARE(records().size(), 1);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0].startsWith("Die Kennzeichnung der Woche wurde nicht vollständig gespeichert: unter "
                                                "demselben Schlüssel sind bereits Daten gespeichert."),
                 qPrintable(Messages().Texts[0]));
        Messages().Clear();
    }
    // The taken key of leaveRecord, mended from outside: no write of this
    // program comes before the record.
    void mendFromOutside() { fromOutside("DELETE FROM zudevivid.wk WHERE datum=\"2008-01-05\""); }

private slots:
    void initTestCase()
    {
        QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false));
        QVERIFY(look.Connect("localhost", "tester", "", "zudevivid", false));
        TTestSeam::Db().WriteWent = [this](TWrite, TWriteWay way) { ways << way; };
    }
    void cleanupTestCase() { TTestSeam::Db().WriteWent = nullptr; }
    void init()
    {
        QDir(PendingWritesDir()).removeRecursively();
        db.Query("DELETE FROM wk");
        db.Query("DELETE FROM wo WHERE spid=\"x\"");
        Messages().Clear();
        ways.clear();
    }

    // What a write needs to run as one unit of the engine: each statement
    // writes one table it names and reads no other.
    void unitTables_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("tables");
        const QStringList none;
        QTest::newRow("the program's forms") << QStringList{"REPLACE INTO te_ueb (spid,pos) VALUES(\"a\",1)",
                                                            "UPDATE te SET del=\"Y\" WHERE spid=\"a\"",
                                                            "INSERT IGNORE maz_sp SET mazid=\"M\"",
                                                            "INSERT INTO wo SET spid=\"a\" ON DUPLICATE KEY UPDATE bel=1",
                                                            "DELETE FROM te WHERE spid=\"a\"", "REPLACE wk SET spid=\"a\"",
                                                            "REPLACE `ueb` (`spid`,`from`) VALUES (\"a\",\"b\")"}
                                             << QStringList{"te_ueb", "te", "maz_sp", "wo", "wk", "ueb"};
        QTest::newRow("words in texts") << QStringList{"REPLACE wk SET bem=\"SELECT * FROM sp JOIN x; \\\" FROM\"",
                                                       "UPDATE wk SET bem='it''s FROM here' WHERE spid=\"a\""}
                                        << QStringList{"wk"};
        QTest::newRow("a copy of rows") << QStringList{"REPLACE wk SELECT * FROM wk_neu"} << none;
        QTest::newRow("a subquery") << QStringList{"UPDATE wk SET gew=(SELECT 1) WHERE spid=\"a\""} << none;
        QTest::newRow("two tables deleted") << QStringList{"DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (1) WHERE 1"} << none;
        QTest::newRow("an alias") << QStringList{"UPDATE wk w SET gew=1"} << none;
        QTest::newRow("another database") << QStringList{"UPDATE zudevivid.wk SET gew=1"} << none;
        QTest::newRow("two statements") << QStringList{"UPDATE wk SET gew=1; DROP TABLE sp"} << none;
        QTest::newRow("not a write of rows") << QStringList{"ALTER TABLE wk ENGINE=Aria"} << none;
        // the server runs what some comments hold; the others hide a condition
        QTest::newRow("a comment the server runs") << QStringList{"UPDATE wk SET gew=1 /*! , bem=(SELECT 1) */"} << none;
        QTest::newRow("a comment to the line's end") << QStringList{"UPDATE wk SET gew=1 -- WHERE spid=\"a\""} << none;
        QTest::newRow("a text that does not end") << QStringList{"UPDATE wk SET bem=\"a WHERE spid=1"} << none;
        QTest::newRow("quoted names, a quote doubled") << QStringList{"UPDATE `w``k` SET `from`=1 WHERE `select`=2"}
                                                       << QStringList{"w`k"};
        QTest::newRow("one of them unfit") << QStringList{"REPLACE wk SET spid=\"a\"", "REPLACE wo SELECT * FROM wo"} << none;
    }
    void unitTables()
    {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, tables);
        QCOMPARE(UnitTables(statements), tables);
    }

    // A write of several statements on the crash-safe engine is one unit:
    // one sync of the engine's log, against one per statement, and no record.
    void aWriteIsOneUnitWithOneSync()
    {
        const QStringList write = {row(1), row(2), "REPLACE wo SET spid=\"x\",wodate=\"2008-01-07\",bel=2", row(3)};
        QCOMPARE(fewestSyncs([&] { QVERIFY(runAsOne(write)); }), 1);
        QCOMPARE(ways, QList<TWriteWay>(3, TWriteWay::Unit));
        QCOMPARE(fewestSyncs([&] {
                     for (const QString& sql : write)
                         db.Query(sql);
                 }),
                 write.size());
        QCOMPARE(rows(), 3);
        QCOMPARE(db.QueryInt("SELECT bel FROM wo WHERE spid=\"x\""), 2);
        QVERIFY(records().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
    }

    // Where the engine gives no unit the write is recorded instead, and still
    // whole: tables another connection holds open (no wait for them, which
    // would never end: every connection's statements run on one thread), a
    // table outside the crash-safe engine, until it is converted.
    void withoutAUnitTheWriteIsRecorded()
    {
        TMysqlObj other;
        QVERIFY(other.Connect("localhost", "tester", "", "zudevivid", false));
        other.Query("HANDLER wk OPEN");
        QVERIFY(runAsOne({row(1), row(2)}));
        other.Query("HANDLER wk CLOSE");
        QCOMPARE(rows(), 2);
        QCOMPARE(ways, QList<TWriteWay>{TWriteWay::Record});

        db.Query("CREATE TABLE wk_alt ENGINE=MyISAM SELECT * FROM wk");
        const QStringList write = {"REPLACE wk_alt SET spid=\"y\",datum=\"2008-01-01\"", row(3)};
        QVERIFY(runAsOne(write));
        db.Query("ALTER TABLE wk_alt ENGINE=Aria TRANSACTIONAL=1");
        QVERIFY(runAsOne(write));
        db.Query("DROP TABLE wk_alt");
        QCOMPARE(ways, QList<TWriteWay>({TWriteWay::Record, TWriteWay::Record, TWriteWay::Unit}));
        QCOMPARE(rows(), 3);
        QVERIFY(records().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
    }

    // Every table a write may touch, as checksums: what a failed write
    // changed, if anything.
    QStringList checksums()
    {
        QStringList out;
        for (const QString& t : ProgramTables()) {
            look.Query("CHECKSUM TABLE " + t);
            out << t + "=" + (look.Next() ? look.Field(2) : look.LastError());
        }
        return out;
    }

    // A write that fails half way, not killed, is whole: the tables are
    // exactly as before, the user is told once at that save what was not
    // saved and why (never the server's own text), and nothing is left to
    // fail again at a later save or start. Units and the recorded way alike,
    // whichever statement fails and however far a statement of many rows
    // got, and again when the same write fails once more right after.
    void failedWriteChangesNothing_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("completion");
        QTest::addColumn<bool>("heldOpen");  // the table open elsewhere: the recorded way
        QTest::addColumn<QString>("why");
        const QString taken = "INSERT wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=8";
        const QString duplicate = "unter demselben Schlüssel sind bereits Daten gespeichert";
        const QString week = "REPLACE wo SET spid=\"x\",wodate=\"2008-01-07\",bel=3";
        const QStringList none;
        QTest::newRow("second of three: a key taken") << QStringList{row(1), taken, row(2)} << none << false << duplicate;
        QTest::newRow("a row changed, then its key taken") << QStringList{"UPDATE wo SET bel=5 WHERE spid=\"x\"",
                                                                          "INSERT wo SET spid=\"x\",wodate=\"2008-01-07\",bel=4"}
                                                           << none << false << duplicate;
        QTest::newRow("first: a key taken") << QStringList{taken, row(1)} << none << false << duplicate;
        QTest::newRow("last, after another table") << QStringList{row(1), week, row(3), taken} << none << false << duplicate;
        QTest::newRow("a value the server refuses")
            << QStringList{row(1), week, "INSERT wk SET spid=NULL,datum=\"2008-01-09\""} << none << false
            << "ein Wert, der nicht fehlen darf, fehlt";
        QTest::newRow("rows removed before") << QStringList{"DELETE FROM wk WHERE datum<\"2008-01-03\"", week, taken} << none << false
                                             << duplicate;
        QTest::newRow("a statement of many rows, half way")
            << QStringList{week, "INSERT wk (spid,datum,gew) VALUES (\"x\",\"2008-01-03\",1),(\"x\",\"2008-01-04\",1),"
                                 "(\"x\",\"2008-01-05\",1),(\"x\",\"2008-01-06\",1)"}
            << none << false << duplicate;
        QTest::newRow("keys moved onto a taken one")
            << QStringList{week, "UPDATE wk SET datum=DATE_ADD(datum,INTERVAL 3 DAY),gew=9 WHERE spid=\"x\" ORDER BY datum"}
            << none << false << duplicate;
        QTest::newRow("its completion fails too") << QStringList{row(1), taken} << QStringList{row(1), row(2), taken}
                                                  << false << duplicate;
        // every statement on the table names its rows: their image is kept once
        const QString spelledTaken = "INSERT wk (spid,datum,zeit,gew) VALUES (\"x\",\"2008-01-05\",\"00:00:00\",8)";
        const QString spelledMany = "INSERT wk (spid,datum,zeit,gew) VALUES (\"x\",\"2008-01-03\",\"00:00:00\",1),"
                                    "(\"x\",\"2008-01-04\",\"00:00:00\",1),(\"x\",\"2008-01-05\",\"00:00:00\",1),"
                                    "(\"x\",\"2008-01-06\",\"00:00:00\",1)";
        QTest::newRow("keys spelled out, rows changed and removed before")
            << QStringList{"REPLACE wk (spid,datum,zeit,gew) VALUES (\"x\",\"2008-01-02\",\"00:00:00\",5),"
                           "(\"x\",\"2008-01-04\",\"00:00:00\",4)",
                           "UPDATE wk SET gew=gew+1 WHERE spid=\"x\"", week, "DELETE FROM wk WHERE datum=\"2008-01-01\"",
                           spelledTaken}
            << none << false << duplicate;
        QTest::newRow("keys spelled out, many rows half way") << QStringList{week, spelledMany} << none << false << duplicate;
        // the server cuts a time of day off a date, to a key that is taken:
        // the row under it is kept too
        QTest::newRow("a key stored otherwise than written")
            << QStringList{"REPLACE wk SET spid=\"x\",datum=\"2008-01-05 12:00:00\",zeit=\"00:00:00\",gew=9",
                           "INSERT wo (spid,wodate,bel) VALUES (\"x\",\"2008-01-07\",2)"}
            << none << false << duplicate;
        QTest::newRow("recorded way: keys spelled out, many rows half way") << QStringList{week, spelledMany} << none << true
                                                                             << duplicate;
        QTest::newRow("recorded way: second of three") << QStringList{row(1), taken, row(2)} << none << true << duplicate;
        QTest::newRow("recorded way: many rows, half way")
            << QStringList{week, "INSERT wk (spid,datum) VALUES (\"x\",\"2008-01-03\"),(\"x\",\"2008-01-05\")"} << none
            << true << duplicate;
    }
    void failedWriteChangesNothing()
    {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, completion);
        QFETCH(bool, heldOpen);
        QFETCH(QString, why);
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-01\",del=\"N\",gew=1");
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-02\",del=\"N\",gew=2");
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=7");
        db.Query("REPLACE wo SET spid=\"x\",wodate=\"2008-01-07\",bel=1");
        const QStringList before = checksums();
        TMysqlObj other;
        QVERIFY(other.Connect("localhost", "tester", "", "zudevivid", false));
        if (heldOpen)
            other.Query("HANDLER wk OPEN");
        // the coach presses Save again: the same write at once, nothing sent
        // on its connection in between
        for (int attempt = 1; attempt <= 2; ++attempt) {
            Messages().Clear();
            ways.clear();
            const bool ran = RunAsOne(db, TWrite::WeekStamp, statements, completion.isEmpty() ? statements : completion);
            QVERIFY(!ran);
            QCOMPARE(ways, QList<TWriteWay>{heldOpen ? TWriteWay::Record : TWriteWay::Unit});
            QCOMPARE(checksums(), before);
            QCOMPARE(Messages().Texts.size(), 1);
            const QString told = Messages().Texts[0];
            QVERIFY2(told.startsWith("Die Kennzeichnung der Woche wurde nicht gespeichert: " + why + ".")
                         && told.endsWith("Es wurde nichts geändert."),
                     qPrintable(QString("attempt %1: %2").arg(attempt).arg(told)));
            for (const char* raw : {"Duplicate", "cannot be null", "INSERT", "wk"})
                QVERIFY2(!told.contains(raw, Qt::CaseInsensitive), qPrintable(told));
            QVERIFY(records().isEmpty());
            QVERIFY(records("*.failed").isEmpty());
        }
        if (heldOpen)
            other.Query("HANDLER wk CLOSE");

        // the next save of other rows: no box, no record, nothing run before it
        Messages().Clear();
        QVERIFY(runAsOne({row(8), "REPLACE wo SET spid=\"x\",wodate=\"2008-01-14\",bel=2"}));
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('\n')));
        QVERIFY(records().isEmpty());
        QVERIFY(records("*.failed").isEmpty());
        QCOMPARE(rows(), 4);
        QCOMPARE(db.QueryInt("SELECT gew FROM wk WHERE datum=\"2008-01-05\""), 7);
        QCOMPARE(db.QueryInt("SELECT bel FROM wo WHERE wodate=\"2008-01-07\""), 1);
        // and the next start finds nothing to run
        QCOMPARE(CompletePendingWrites(db), 0);
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A table whose definition changed since the last write of this
    // connection: the images of the next write fit the new one, and a
    // failed write still changes nothing.
    void changedTableKeepsWritesWhole()
    {
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=7");
        const QStringList writes{"REPLACE wk (spid,datum,zeit,gew) VALUES (\"x\",\"2008-01-02\",\"00:00:00\",5)",
                                 "INSERT wk (spid,datum,zeit,gew) VALUES (\"x\",\"2008-01-05\",\"00:00:00\",8)"};
        const auto restore = qScopeGuard([this] { db.Query("ALTER TABLE wk DROP COLUMN IF EXISTS probe"); });
        for (bool changed : {false, true}) {
            if (changed)
                db.Query("ALTER TABLE wk ADD COLUMN probe INT");
            const QStringList before = checksums();
            Messages().Clear();
            QVERIFY(!RunAsOne(db, TWrite::WeekStamp, writes));
            QCOMPARE(checksums(), before);
            QCOMPARE(Messages().Texts.size(), 1);
            QVERIFY2(Messages().Texts[0].startsWith(
                         "Die Kennzeichnung der Woche wurde nicht gespeichert: unter demselben Schlüssel sind bereits Daten gespeichert."),
                     qPrintable(Messages().Texts[0]));
        }
    }

    // A write that names its completion runs that in place of statements
    // that failed: the end state, without a word.
    void failedStatementRunsTheCompletion()
    {
        const QString taken = "REPLACE wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=7";
        const QString duplicate = "INSERT wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=8";
        db.Query(taken);
        QVERIFY(RunAsOne(db, TWrite::WeekStamp, {row(4), duplicate}, {row(4), taken}));
        QCOMPARE(ways, QList<TWriteWay>{TWriteWay::Unit});
        QVERIFY(Messages().Texts.isEmpty());
        QVERIFY(records().isEmpty());
        QCOMPARE(db.QueryInt("SELECT gew FROM wk WHERE datum=\"2008-01-05\""), 7);
        QCOMPARE(rows(), 2);
    }

    void recordedRunAndRemoved()
    {
        QVERIFY(runAsOne({row(1), row(2), row(3)}));
        QCOMPARE(rows(), 3);
        QVERIFY(records().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
    }

    void failedUndoLeavesTheRecordForTheNextStart()
    {
        leaveRecord();
        QCOMPARE(rows(), 2);
        mendFromOutside();
        QCOMPARE(CompletePendingWrites(db), 1);
        QCOMPARE(rows(), 3);
        QCOMPARE(db.QueryInt("SELECT gew FROM wk WHERE datum=\"2008-01-05\""), 8);
        QVERIFY(records().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A write left unfinished is never completed over a newer save of its
    // rows: the next write completes it first, or sets it aside when it
    // fails again, and the newer save is what stays.
    void leftRecordGoesBeforeTheNextWrite_data()
    {
        QTest::addColumn<bool>("causeGone");
        QTest::newRow("fails again: set aside") << false;
        QTest::newRow("cause gone: completed first") << true;
    }
    void leftRecordGoesBeforeTheNextWrite()
    {
        QFETCH(bool, causeGone);
        leaveRecord();
        if (causeGone)
            mendFromOutside();
        // the newer save of the same row
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-01\",del=\"N\",gew=2");
        QVERIFY(db.LastError().isEmpty());
        QCOMPARE(Messages().Texts.size(), causeGone ? 0 : 1);
        QCOMPARE(records().size(), 0);
        QCOMPARE(records("*.failed").size(), causeGone ? 0 : 1);
        // and the next start finds nothing to run over it
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(db.QueryInt("SELECT gew FROM wk WHERE datum=\"2008-01-01\""), 2);
        QCOMPARE(rows(), causeGone ? 3 : 2);
        QCOMPARE(db.QueryInt("SELECT gew FROM wk WHERE datum=\"2008-01-05\""), causeGone ? 8 : 7);
        QFile::remove(QDir(PendingWritesDir()).filePath(records("*.failed").value(0)));
    }

    // A write the full disk refuses before its first statement leaves no
    // record: the user was told that nothing was saved, and nothing is. The
    // log names the refused write's statement, not one that ran before.
    void refusedWriteLeavesNoRecord()
    {
        db.Query("SELECT COUNT(*) FROM wo");
        const qint64 before = TTestSeam::Db().MinFreeBytes;
        TTestSeam::Db().MinFreeBytes = std::numeric_limits<qint64>::max();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^0 - Der Datenträger ist voll.* \\(" + QRegularExpression::escape(row(1))
                                                              + "\\)$"));
        const bool ran = runAsOne({row(1), row(2), row(3)});
        TTestSeam::Db().MinFreeBytes = before;
        QVERIFY(!ran);
        QCOMPARE(Messages().Texts, QStringList{fullDisk()});
        QVERIFY(records().isEmpty());
        // space again: the next start runs nothing, a new save stands
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(rows(), 0);
        QVERIFY(runAsOne({row(4), row(5)}));
        QCOMPARE(rows(), 2);
    }

    // A record that finds the disk full at start waits for space: it is
    // neither set aside nor run half, and goes before the first write.
    void recordWaitsAtStartForSpace()
    {
        leaveRecord();
        mendFromOutside();
        const qint64 before = TTestSeam::Db().MinFreeBytes;
        TTestSeam::Db().MinFreeBytes = std::numeric_limits<qint64>::max();
        const int done = CompletePendingWrites(db);
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-09\",del=\"N\"");
        const QString refused = db.LastError();
        TTestSeam::Db().MinFreeBytes = before;
        QCOMPARE(done, 0);
        QVERIFY(!refused.isEmpty());
        QCOMPARE(records().size(), 1);
        QVERIFY(records("*.failed").isEmpty());
        QCOMPARE(rows(), 1);
        QVERIFY(Messages().Texts.size() >= 1);
        QCOMPARE(Messages().Texts[0], fullDisk());
        // space again: the first write completes the record before itself
        db.Query(row(3));
        QVERIFY(db.LastError().isEmpty());
        QVERIFY(records().isEmpty());
        QCOMPARE(rows(), 4);
    }

    void recordThatFailsAgainIsSetAside()
    {
        leaveRecord();
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(records().isEmpty());
        QCOMPARE(records("*.failed").size(), 1);
        // and is not tried at the next start
        Messages().Clear();
        QCOMPARE(CompletePendingWrites(db), 0);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void recordOfAnotherServerIsLeftAlone()
    {
        leaveRecord();
        const QString file = QDir(PendingWritesDir()).filePath(records().first());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray json = f.readAll();
        f.close();
        json.replace("\"host\":\"localhost\"", "\"host\":\"zentrale:3306\"");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        f.close();
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(records().size(), 1);
    }

    // A record file that holds nothing readable (emptied or cut off from
    // outside: the program writes one whole or not at all) is told once at
    // the start and cleared, and the start after it says nothing.
    void cutRecordIsToldAndCleared_data()
    {
        QTest::addColumn<double>("share");
        QTest::newRow("empty") << 0.0;
        QTest::newRow("cut in half") << 0.5;
        QTest::newRow("its last byte missing") << -1.0;
    }
    void cutRecordIsToldAndCleared()
    {
        QFETCH(double, share);
        leaveRecord();
        mendFromOutside();
        const QString file = QDir(PendingWritesDir()).filePath(records().first());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(share < 0 ? f.size() - 1 : qint64(double(f.size()) * share)));
        f.close();
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0].contains("war leer oder unvollständig und wurde entfernt (\""
                                              + QDir::toNativeSeparators(file) + "\")"),
                 qPrintable(Messages().Texts[0]));
        QVERIFY(records().isEmpty());
        QVERIFY(records("*.failed").isEmpty());
        QCOMPARE(rows(), 1);
        Messages().Clear();
        QCOMPARE(CompletePendingWrites(db), 0);
        QVERIFY(Messages().Texts.isEmpty());
        // and the next write goes on without it
        QVERIFY(runAsOne({row(3), row(4)}));
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A write that could not be undone on a failure does not start: a
    // statement the guard cannot read, images that cannot be laid down (the
    // server's temporary folder gone). Nothing is written, the coach is told
    // why and what to do, once, the log names the statement, and nothing is
    // left for a later save or start. (Here the write would fail half way.)
    void writeThatCannotBeUndoneDoesNotStart_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<bool>("noImages");  // the server's temporary folder gone
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("logged");
        const QString taken = "INSERT wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=8";
        const QString unread = "wurde nicht gespeichert: das Programm könnte diese Änderung bei einem Fehler nicht "
                               "vollständig zurücknehmen. Es wurde nichts geändert.";
        const QString images = "wurde nicht gespeichert: der Ordner „" + QDir::toNativeSeparators(TestProgramDir() + "/tmp")
            + "“, in dem vor jeder Speicherung die betroffenen Zeilen gesichert werden, fehlt oder ist nicht beschreibbar; "
              "ohne diese Sicherung ließe sich die Änderung bei einem Fehler nicht zurücknehmen. Es wurde nichts geändert. "
              "Bitte beenden Sie das Programm und starten Sie es neu; es legt den Ordner dabei wieder an.";
        const QString copy = "REPLACE wk SELECT * FROM wk_neu";
        QTest::newRow("a statement that reads another table") << QStringList{row(1), copy, taken} << false << false << unread
                                                              << copy;
        QTest::newRow("recorded way: the same") << QStringList{row(1), copy, taken} << true << false << unread << copy;
        const QString comment = "UPDATE wk SET gew=3 # WHERE datum=\"2008-01-05\"";
        QTest::newRow("a comment") << QStringList{row(1), comment, taken} << false << false << unread << comment;
        QTest::newRow("images without their folder") << QStringList{row(1), taken} << false << true << images << "";
        QTest::newRow("recorded way: images without their folder") << QStringList{row(1), taken} << true << true << images
                                                                    << "";
    }
    void writeThatCannotBeUndoneDoesNotStart()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, heldOpen);
        QFETCH(bool, noImages);
        QFETCH(QString, said);
        QFETCH(QString, logged);
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-05\",del=\"N\",gew=7");
        const QStringList before = checksums();
        // a connection that has laid down no images yet
        TMysqlObj fresh, other;
        QVERIFY(fresh.Connect("localhost", "tester", "", "zudevivid", false));
        QVERIFY(other.Connect("localhost", "tester", "", "zudevivid", false));
        const QString temporary = TestProgramDir() + "/tmp";
        const auto restore = qScopeGuard([&] { QDir().mkpath(temporary); });
        if (noImages)
            QVERIFY(QDir(temporary).removeRecursively());
        if (heldOpen)
            other.Query("HANDLER wk OPEN");
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable("week-stamp: not started, a statement the guard cannot read ("
                                                          + logged + ")"));
        const bool ran = RunAsOne(fresh, TWrite::WeekStamp, statements);
        if (heldOpen)
            other.Query("HANDLER wk CLOSE");
        QVERIFY(!ran);
        QCOMPARE(checksums(), before);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0] == "Die Kennzeichnung der Woche " + said, qPrintable(Messages().Texts[0]));
        QVERIFY(records().isEmpty());
        QVERIFY(records("*.failed").isEmpty());
        // the folder back (the program's next start): the write runs, and
        // nothing is completed before it
        QDir().mkpath(temporary);
        Messages().Clear();
        if (noImages)
            QVERIFY(runAsOne({row(1), row(2)}));
        QCOMPARE(CompletePendingWrites(db), 0);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void capturedStatementsDoNotRun()
    {
        QStringList sink;
        db.StartCapture(&sink);
        db.Query(row(1));
        QVERIFY(db.LastError().isEmpty());
        db.StopCapture();
        QCOMPARE(sink, QStringList{row(1)});
        QCOMPARE(rows(), 0);
    }

    void fullDiskRefusesWritesWithAMessage()
    {
        const qint64 before = TTestSeam::Db().MinFreeBytes;
        TTestSeam::Db().MinFreeBytes = std::numeric_limits<qint64>::max();
        QTest::qWait(60);  // past the interval the free space is remembered for
        db.Query(row(1));
        const QString error = db.LastError();
        const int count = db.QueryInt("SELECT COUNT(*) FROM wk");  // reading goes on
        TTestSeam::Db().MinFreeBytes = before;
        QTest::qWait(60);
        QVERIFY(!error.isEmpty());
        QCOMPARE(Messages().Texts, QStringList{fullDisk()});
        QCOMPARE(count, 0);
        db.Query(row(1));
        QVERIFY(db.LastError().isEmpty());
    }

    void unwritableRecordChangesNothing()
    {
        // a file where the folder of the records should be
        QFile blocker(PendingWritesDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // a write that is recorded (its table held open elsewhere)
        TMysqlObj other;
        QVERIFY(other.Connect("localhost", "tester", "", "zudevivid", false));
        other.Query("HANDLER wk OPEN");
        QVERIFY(!runAsOne({row(1), row(2)}));
        other.Query("HANDLER wk CLOSE");
        QCOMPARE(ways, QList<TWriteWay>{TWriteWay::Record});
        QCOMPARE(rows(), 0);
        QCOMPARE(Messages().Texts.size(), 1);
        // a unit needs no record
        QVERIFY(runAsOne({row(1), row(2)}));
        QFile::remove(PendingWritesDir());
        QCOMPARE(rows(), 2);
    }

    void rowsWrittenBackExactly()
    {
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-01\",del=\"N\",wk=\"a'b\\\"c\\\\d\",ort=NULL,gew=0,"
                 "bem=CONCAT(\"ä\",CHAR(0x81),CHAR(0),CHAR(0x9D),\"ÿ\")");
        const QString bytes = db.QueryValue("SELECT HEX(bem) FROM wk");
        const QStringList writes = RowsAsReplace(db, "wk", "wk", "spid=\"x\"");
        QCOMPARE(writes.size(), 1);
        db.Query("UPDATE wk SET wk=\"anders\",ort=\"\",gew=5,bem=\"\"");
        QVERIFY(runAsOne(writes));
        QCOMPARE(db.QueryValue("SELECT wk FROM wk"), QString("a'b\"c\\d"));
        QCOMPARE(db.QueryInt("SELECT ort IS NULL FROM wk"), 1);
        QCOMPARE(db.QueryValue("SELECT gew FROM wk"), QString("0"));
        QCOMPARE(db.QueryValue("SELECT HEX(bem) FROM wk"), bytes);
        // a copy under another key, its other values as they are
        QVERIFY(runAsOne(RowsAsReplace(db, "wk", "wk", "spid=\"x\"", {{"datum", "DATE_ADD(datum,INTERVAL 1 DAY)"}})));
        QCOMPARE(db.QueryValue("SELECT GROUP_CONCAT(CONCAT(datum,gew) ORDER BY datum) FROM wk"), QString("2008-01-010,2008-01-020"));
    }
};

LOM_TEST_MAIN(TestIntent)
#include "tst_intent.moc"
