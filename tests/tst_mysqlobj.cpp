/*
 * Opens one connection to the test server and checks four things: the login count, an insert that
 * leaves the korrektur column filled, no error, and an empty SQL mode.
 */
#include "testsupport.h"

#include "kvr_mysqlobj.h"

class TestMysqlObj : public QObject {
    Q_OBJECT
private slots:
    void smoke()
    {
        TMysqlObj db;
        QVERIFY(db.Connect("localhost", "", "", "zudevivid", true));
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM user_login"), 1);
        db.Query("INSERT sp SET spid=\"a_b\",korrektur=NULL");
        QVERIFY2(db.LastError.isEmpty(), qPrintable(db.LastError));
        QVERIFY(!db.QueryValue("SELECT korrektur FROM sp").isEmpty());
        // korrektur is written as NULL yet reads back starting with this year, so the column fills
        // itself on insert.
        QCOMPARE(db.QueryValue("SELECT korrektur FROM sp").left(4), QString::number(QDate::currentDate().year()));
        QCOMPARE(db.QueryValue("SELECT @@sql_mode"), QString());
    }
};

LOM_TEST_MAIN(TestMysqlObj)
#include "tst_mysqlobj.moc"
