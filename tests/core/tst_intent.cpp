#include "testsupport.h"

#include "intent.h"
#include "mysqlobj.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

QStringList records(const QString& filter = "*.json")
{
    return QDir(PendingWritesDir()).entryList({filter}, QDir::Files);
}

}  // namespace

class TestIntent : public QObject {
    Q_OBJECT

    TMysqlObj db;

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

private slots:
    void initTestCase() { QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false)); }
    void init()
    {
        QDir(PendingWritesDir()).removeRecursively();
        db.Query("DELETE FROM wk");
        Messages().Clear();
    }

    void recordedRunAndRemoved()
    {
        QVERIFY(RunAsOne(db, {row(1), row(2), row(3)}));
        QCOMPARE(rows(), 3);
        QVERIFY(records().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
    }

    void failedStatementLeavesTheRecordForTheNextStart()
    {
        QVERIFY(!RunAsOne(db, {row(1), "REPLACE wk_neu SELECT * FROM wk", row(2)}));
        QCOMPARE(Messages().Texts.size(), 1);
        QCOMPARE(rows(), 1);
        QCOMPARE(records().size(), 1);
        // the cause is gone by the next start (mended from outside: no write
        // of this program comes before the record)
        fromOutside("CREATE TABLE zudevivid.wk_neu LIKE zudevivid.wk");
        Messages().Clear();
        QCOMPARE(CompletePendingWrites(db), 1);
        db.Query("DROP TABLE wk_neu");
        QCOMPARE(rows(), 2);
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
        const QString old = "REPLACE wk SET spid=\"x\",datum=\"2008-01-01\",del=\"N\",gew=1";
        QVERIFY(!RunAsOne(db, {old, "REPLACE wk_neu SELECT * FROM wk", row(2)}));
        QCOMPARE(records().size(), 1);
        if (causeGone)
            fromOutside("CREATE TABLE zudevivid.wk_neu LIKE zudevivid.wk");
        Messages().Clear();
        // the newer save of the same row
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-01\",del=\"N\",gew=2");
        QVERIFY(db.LastError().isEmpty());
        QCOMPARE(Messages().Texts.size(), causeGone ? 0 : 1);
        QCOMPARE(records().size(), 0);
        QCOMPARE(records("*.failed").size(), causeGone ? 0 : 1);
        // and the next start finds nothing to run over it
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(db.QueryInt("SELECT gew FROM wk WHERE datum=\"2008-01-01\""), 2);
        QCOMPARE(rows(), causeGone ? 2 : 1);
        if (causeGone)
            db.Query("DROP TABLE wk_neu");
        QFile::remove(QDir(PendingWritesDir()).filePath(records("*.failed").value(0)));
    }

    // A write the full disk refuses before its first statement leaves no
    // record: the user was told that nothing was saved, and nothing is.
    void refusedWriteLeavesNoRecord()
    {
        const qint64 before = TMysqlObj::MinFreeBytes;
        TMysqlObj::MinFreeBytes = std::numeric_limits<qint64>::max();
        const bool ran = RunAsOne(db, {row(1), row(2), row(3)});
        TMysqlObj::MinFreeBytes = before;
        QVERIFY(!ran);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("Datenträger ist voll"));
        QVERIFY(records().isEmpty());
        // space again: the next start runs nothing, a new save stands
        QCOMPARE(CompletePendingWrites(db), 0);
        QCOMPARE(rows(), 0);
        QVERIFY(RunAsOne(db, {row(4), row(5)}));
        QCOMPARE(rows(), 2);
    }

    // A record that finds the disk full at start waits for space: it is
    // neither set aside nor run half, and goes before the first write.
    void recordWaitsAtStartForSpace()
    {
        QVERIFY(!RunAsOne(db, {row(1), "REPLACE wk_neu SELECT * FROM wk", row(2)}));
        fromOutside("CREATE TABLE zudevivid.wk_neu LIKE zudevivid.wk");
        Messages().Clear();
        const qint64 before = TMysqlObj::MinFreeBytes;
        TMysqlObj::MinFreeBytes = std::numeric_limits<qint64>::max();
        const int done = CompletePendingWrites(db);
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-09\",del=\"N\"");
        const QString refused = db.LastError();
        TMysqlObj::MinFreeBytes = before;
        QCOMPARE(done, 0);
        QVERIFY(!refused.isEmpty());
        QCOMPARE(records().size(), 1);
        QVERIFY(records("*.failed").isEmpty());
        QCOMPARE(rows(), 1);
        QVERIFY(Messages().Texts.size() >= 1);
        QVERIFY(Messages().Texts[0].contains("Datenträger ist voll"));
        // space again: the first write completes the record before itself
        db.Query(row(3));
        QVERIFY(db.LastError().isEmpty());
        QVERIFY(records().isEmpty());
        QCOMPARE(rows(), 3);
        db.Query("DROP TABLE wk_neu");
    }

    void recordThatFailsAgainIsSetAside()
    {
        QVERIFY(!RunAsOne(db, {row(1), "UPDATE gibt_es_nicht SET a=1"}));
        Messages().Clear();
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
        QVERIFY(!RunAsOne(db, {row(1), "UPDATE gibt_es_nicht SET a=1"}));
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
        const qint64 before = TMysqlObj::MinFreeBytes;
        TMysqlObj::MinFreeBytes = std::numeric_limits<qint64>::max();
        QTest::qWait(60);  // past the interval the free space is remembered for
        db.Query(row(1));
        const QString error = db.LastError();
        const int count = db.QueryInt("SELECT COUNT(*) FROM wk");  // reading goes on
        TMysqlObj::MinFreeBytes = before;
        QTest::qWait(60);
        QVERIFY(!error.isEmpty());
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("Datenträger ist voll"));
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
        QVERIFY(!RunAsOne(db, {row(1), row(2)}));
        QFile::remove(PendingWritesDir());
        QCOMPARE(rows(), 0);
        QCOMPARE(Messages().Texts.size(), 1);
    }

    void rowsWrittenBackExactly()
    {
        db.Query("REPLACE wk SET spid=\"x\",datum=\"2008-01-01\",del=\"N\",wk=\"a'b\\\"c\\\\d\",ort=NULL,gew=0");
        const QStringList writes = RowsAsReplace(db, "wk", "wk", "spid=\"x\"");
        QCOMPARE(writes.size(), 1);
        db.Query("UPDATE wk SET wk=\"anders\",ort=\"\",gew=5");
        QVERIFY(RunAsOne(db, writes));
        QCOMPARE(db.QueryValue("SELECT wk FROM wk"), QString("a'b\"c\\d"));
        QCOMPARE(db.QueryInt("SELECT ort IS NULL FROM wk"), 1);
        QCOMPARE(db.QueryValue("SELECT gew FROM wk"), QString("0"));
    }
};

LOM_TEST_MAIN(TestIntent)
#include "tst_intent.moc"
