// The activation check of every start and every closed window: te_ueb is
// read whole only when it may have changed since the last look that found
// no row without user, and that look's mark outlives the program.
#include "testsupport.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "start.h"

#include <memory>

class TestStart : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }
    QString markFile() const { return TestProgramDir() + "/marks.ini"; }

    // The check as a new start runs it: its own connection and the
    // configuration file read afresh, nothing kept in memory between two.
    // Whether it read te_ueb.
    bool startCheck(bool withMarks = true)
    {
        TMysqlObj start;
        if (!start.Connect("localhost", "", "", "zudevivid", false))
            return false;
        std::unique_ptr<TIniFile> ini(withMarks ? new TIniFile(markFile()) : nullptr);
        bool counted = false;
        TMysqlObj::AfterStatement = [&] {
            if (start.LastSql().contains("FROM te_ueb WHERE user"))
                counted = true;
        };
        FillUserTags(start, ini.get());
        TMysqlObj::AfterStatement = nullptr;
        return counted;
    }

    // te_ueb holds tagged rows whose last change lies in an earlier second
    // than any look to come.
    void taggedRowsOfTheLastSecond()
    {
        run("DELETE FROM te_ueb");
        run("INSERT te_ueb (spid,wodate,tag,te,pos,spi,user) VALUES (\"a\",\"2005-07-04\",1,1,1,\"I\",\"Bob\"),"
            "(\"a\",\"2005-07-04\",1,1,2,\"I\",\"Bob\")");
        run("FLUSH TABLES te_ueb");
        const qint64 written = db.QueryValue("SELECT UNIX_TIMESTAMP()").toLongLong();
        QTRY_VERIFY(db.QueryValue("SELECT UNIX_TIMESTAMP()").toLongLong() > written);
    }

private slots:
    void initTestCase() { QVERIFY(db.Connect("localhost", "", "", "zudevivid", false)); }
    void init()
    {
        QFile::remove(markFile());
        Messages().Clear();
    }
    void cleanup() { QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | "))); }

    void cleanTableIsReadOnceAcrossStarts()
    {
        taggedRowsOfTheLastSecond();
        QVERIFY(startCheck());
        QVERIFY(TIniFile(markFile()).ValueExists("Aktivierung", "te_ueb_ohne_leeren_user"));
        QVERIFY(!startCheck());
        QVERIFY(!startCheck());
        // without a place for the mark every look reads the table
        QVERIFY(startCheck(false));
        QVERIFY(startCheck(false));
    }

    // Every change after the mark is seen at the next start, also one the
    // server still holds in memory and one that keeps the table's row count
    // and size; the empty user is then tagged.
    void changesAfterTheMarkAreSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("row without user added") << "INSERT te_ueb (spid,wodate,tag,te,pos,spi,user) VALUES "
                                                   "(\"a\",\"2005-07-04\",1,1,3,\"I\",\"\")";
        QTest::newRow("user emptied") << "UPDATE te_ueb SET user=\"\" WHERE pos=1";
        QTest::newRow("user set to NULL") << "UPDATE te_ueb SET user=NULL WHERE pos=2";
        QTest::newRow("table made anew") << "CREATE TABLE te_ueb_neu LIKE te_ueb;"
                                            "INSERT te_ueb_neu SELECT * FROM te_ueb;"
                                            "UPDATE te_ueb_neu SET user=\"\";"
                                            "DROP TABLE te_ueb;"
                                            "RENAME TABLE te_ueb_neu TO te_ueb";
    }
    void changesAfterTheMarkAreSeen()
    {
        QFETCH(QString, change);
        taggedRowsOfTheLastSecond();
        QVERIFY(startCheck());
        QVERIFY(!startCheck());
        for (const QString& sql : change.split(';'))
            run(sql);
        QVERIFY(startCheck());
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user IS NULL OR user=\"\""), 0);
        QVERIFY(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user=\"Qez\"") > 0);
        QVERIFY(!TIniFile(markFile()).ValueExists("Aktivierung", "te_ueb_ohne_leeren_user"));
    }

    // Another connection in the middle of a read of te_ueb (here one that
    // never ends) neither holds up the look nor lets it trust the mark.
    void busyTableIsCountedWithoutWaiting()
    {
        taggedRowsOfTheLastSecond();
        QVERIFY(startCheck());
        TMysqlObj other;
        QVERIFY(other.ConnectLike(db, "localhost", false));
        other.Query("LOCK TABLES te_ueb READ");
        QVERIFY(other.LastError().isEmpty());
        QVERIFY(startCheck());
        QVERIFY(startCheck());
        other.Query("UNLOCK TABLES");
        QVERIFY(!startCheck());
    }

    // A mark of another table (another database, host or creation) or a
    // damaged one is no mark.
    void foreignMarksAreNotTrusted_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("other host") << "host";
        QTest::newRow("other creation") << "created";
        QTest::newRow("no time") << "time";
    }
    void foreignMarksAreNotTrusted()
    {
        QFETCH(QString, edit);
        taggedRowsOfTheLastSecond();
        QVERIFY(startCheck());
        TIniFile ini(markFile());
        QStringList mark = ini.ReadString("Aktivierung", "te_ueb_ohne_leeren_user", "").split('|');
        QCOMPARE(mark.size(), 6);
        if (edit == "host")
            mark[0] = "server:3306";
        else if (edit == "created")
            mark[2] = QString::number(mark[2].toLongLong() - 1);
        else
            mark[5] = "x";
        ini.WriteString("Aktivierung", "te_ueb_ohne_leeren_user", mark.join('|'));
        QVERIFY(startCheck());
    }
};

LOM_TEST_MAIN(TestStart)
#include "tst_start.moc"
