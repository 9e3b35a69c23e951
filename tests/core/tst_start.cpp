// The activation check of every start and every closed window: whether any
// entry of te_ueb has no user is answered by the index, without reading the
// table, right after a write as well; every such row is then tagged.
#include "testsupport.h"

#include "mysqlobj.h"
#include "start.h"

class TestStart : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }

    // The rows of tables the server read for the statements of work, on
    // this connection (the count of the status statement itself taken off).
    qint64 rowsRead(const std::function<void()>& work)
    {
        auto reads = [&] {
            qint64 n = 0;
            db.Query("SHOW SESSION STATUS LIKE 'Handler_read%'");
            while (db.Next())
                n += db.Field(2).toLongLong();
            return n;
        };
        const qint64 before = reads();
        const qint64 idle = reads() - before;
        const qint64 start = reads();
        work();
        return reads() - start - 2 * idle;
    }

    // te_ueb with many tagged rows.
    void taggedEntries(int count)
    {
        run("DELETE FROM te_ueb");
        QStringList rows;
        for (int i = 1; i <= count; ++i)
            rows << QString("(\"a\",\"2005-07-04\",1,1,%1,\"I\",\"Bob\")").arg(i);
        run("INSERT te_ueb (spid,wodate,tag,te,pos,spi,user) VALUES " + rows.join(','));
    }

private slots:
    void initTestCase() { QVERIFY(db.Connect("localhost", "", "", "zudevivid", false)); }
    void init() { Messages().Clear(); }
    void cleanup() { QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | "))); }

    // After a write as after none: the look reads no entry, however many
    // there are.
    void lookReadsNoEntry()
    {
        taggedEntries(3000);
        for (int round = 0; round < 3; ++round) {
            run(QString("REPLACE te_ueb SET spid=\"a\",wodate=\"2005-07-04\",tag=1,te=1,pos=%1,spi=\"I\",user=\"Bob\"")
                    .arg(round + 1));
            bool ran = true;
            const qint64 read = rowsRead([&] { ran = FillUserTags(db); });
            QVERIFY(!ran);
            QVERIFY2(read < 10, qPrintable(QString::number(read)));
        }
    }

    // Every way a row comes to have no user is seen at the next look; the
    // empty user is then tagged, in te_ueb and in the other tables.
    void rowsWithoutUserAreTagged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("row without user added") << "INSERT te_ueb (spid,wodate,tag,te,pos,spi,user) VALUES "
                                                   "(\"a\",\"2005-07-04\",1,1,9999,\"I\",\"\")";
        QTest::newRow("user emptied") << "UPDATE te_ueb SET user=\"\" WHERE pos=1";
        QTest::newRow("user set to NULL") << "UPDATE te_ueb SET user=NULL WHERE pos=2";
        QTest::newRow("blanks only") << "UPDATE te_ueb SET user=\"  \" WHERE pos=3";
        QTest::newRow("table made anew") << "CREATE TABLE te_ueb_neu LIKE te_ueb;"
                                            "INSERT te_ueb_neu SELECT * FROM te_ueb;"
                                            "UPDATE te_ueb_neu SET user=\"\";"
                                            "DROP TABLE te_ueb;"
                                            "RENAME TABLE te_ueb_neu TO te_ueb";
        // a server whose te_ueb lacks the index (a central one) is read
        QTest::newRow("without the index") << "ALTER TABLE te_ueb DROP INDEX user;"
                                              "UPDATE te_ueb SET user=\"\" WHERE pos=5";
    }
    void rowsWithoutUserAreTagged()
    {
        QFETCH(QString, change);
        taggedEntries(20);
        run("DELETE FROM sp");
        run("INSERT sp SET spid=\"a\",user=NULL");
        QVERIFY(!FillUserTags(db));
        for (const QString& sql : change.split(';'))
            run(sql);
        QVERIFY(FillUserTags(db));
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user IS NULL OR user=\"\""), 0);
        QVERIFY(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user=\"Qez\"") > 0);
        QCOMPARE(db.QueryValue("SELECT user FROM sp"), QString("Qez"));
        QVERIFY(!FillUserTags(db));
        if (db.QueryInt("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
                        "TABLE_NAME=\"te_ueb\" AND INDEX_NAME=\"user\"")
            == 0)
            run("ALTER TABLE te_ueb ADD INDEX `user` (`user`)");
    }
};

LOM_TEST_MAIN(TestStart)
#include "tst_start.moc"
