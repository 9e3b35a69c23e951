#include "testsupport.h"

#include "mysqlobj.h"
#include "repair.h"
#include "start.h"
#include "storage.h"

#include <QFile>
#include <QTest>

namespace {

// Every row of every table as text, to compare a database before and after.
QStringList dumpAll(TMysqlObj& db)
{
    QStringList tables;
    db.Query("SHOW TABLES");
    while (db.Next())
        tables << db.Field(1);
    QStringList out;
    for (const QString& table : tables) {
        QStringList columns;
        db.Query("SHOW COLUMNS FROM " + table);
        while (db.Next())
            columns << "IFNULL(`" + db.Field(1) + "`,\"<null>\")";
        db.Query("SELECT CONCAT_WS(\"|\"," + columns.join(',') + ") AS r FROM " + table + " ORDER BY r");
        while (db.Next())
            out << table + ": " + db.Field(1);
    }
    return out;
}

QMap<QString, QString> enginesOf(TMysqlObj& db)
{
    QMap<QString, QString> out;
    db.Query("SELECT TABLE_NAME, CONCAT(ENGINE,\" \",CREATE_OPTIONS) FROM information_schema.TABLES "
             "WHERE TABLE_SCHEMA=\"zudevivid\"");
    while (db.Next())
        out.insert(db.Field(1), db.Field(2));
    return out;
}

}  // namespace

class TestStorage : public QObject {
    Q_OBJECT

    TMysqlObj db;

private slots:
    void initTestCase() { QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false)); }

    void newDatabaseIsCrashSafe()
    {
        QVERIFY(TablesToConvert(db).isEmpty());
        for (const QString& engine : enginesOf(db))
            QVERIFY2(engine.startsWith("Aria") && engine.contains("transactional=1"), qPrintable(engine));
    }

    // The tables of an older folder are MyISAM, some with an explicit row
    // format; the first start converts every one of them, every row and
    // byte kept.
    void olderFolderIsConvertedWithEveryRow()
    {
        const QStringList tables = enginesOf(db).keys();
        for (const QString& table : tables)
            db.Query("ALTER TABLE " + table + " ENGINE=MyISAM" + (table == "te_ueb" ? " ROW_FORMAT=DYNAMIC" : ""));
        // an older folder's te_ueb has no index of its users
        db.Query("ALTER TABLE te_ueb DROP INDEX user");
        // and one table Aria already, but outside the log
        db.Query("ALTER TABLE wk ENGINE=Aria TRANSACTIONAL=0");
        QVERIFY(db.LastError().isEmpty());
        db.Query("INSERT sp SET spid=\"müller_jö\",name=\"Müller\",vorname=\"Jö\",adresse=\"a\\\"b\\\\c\\n\",geb=NULL");
        for (int pos = 1; pos <= 50; ++pos)
            db.Query(QString("INSERT te_ueb SET spid=\"müller_jö\",wodate=\"2020-01-06\",tag=1,te=1,pos=%1,spi=\"I\","
                             "ueb=%1,lststbem=\"%2\"")
                         .arg(pos)
                         .arg(QString(pos * 3, QChar('7'))));
        db.Query("INSERT wk SET spid=\"müller_jö\",datum=\"2020-03-01\",wk=\"Pokal\",rei1=-100");
        const QStringList before = dumpAll(db);
        QCOMPARE(TablesToConvert(db).size(), tables.size());

        struct TStep {
            QString table;
            qint64 done, total;
        };
        QList<TStep> steps;
        QCOMPARE(ConvertTables(db, [&](const QString& table, qint64 done, qint64 total) {
                     steps.append({table, done, total});
                 }),
                 QStringList());

        // every table, smallest first (a long one may report more than once
        // while it is converted), the bar never going back, then the end
        QVERIFY(steps.last().table.isEmpty());
        QCOMPARE(steps.last().done, steps.last().total);
        QStringList converted;
        for (int i = 0; i + 1 < steps.size(); ++i) {
            if (!converted.contains(steps[i].table))
                converted << steps[i].table;
            QVERIFY(steps[i].done <= steps[i + 1].done);
        }
        converted.sort();
        QCOMPARE(converted, tables);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
                             "TABLE_NAME=\"te_ueb\" AND INDEX_NAME=\"user\""),
                 1);

        const QMap<QString, QString> engines = enginesOf(db);
        for (auto it = engines.cbegin(); it != engines.cend(); ++it)
            QVERIFY2(it.value().startsWith("Aria") && it.value().contains("transactional=1")
                         && !it.value().contains("row_format=Dynamic"),
                     qPrintable(it.key() + ": " + it.value()));
        QCOMPARE(dumpAll(db), before);
        QVERIFY(Messages().Texts.isEmpty());

        // the next start has nothing left to do
        steps.clear();
        PrepareTables(db);
        QVERIFY(TablesToConvert(db).isEmpty());
    }

    // A table of an older folder that a kill left with more in its data file
    // than its index knows: a quick check calls it OK, the start check must
    // find it as a MEDIUM check does and repair it before anything runs.
    void startCheckFindsWhatMediumFinds()
    {
        db.Query("ALTER TABLE wk ENGINE=MyISAM");
        db.Query("DELETE FROM wk");
        for (int day = 1; day <= 3; ++day)
            db.Query(QString("INSERT wk SET spid=\"x\",datum=\"2008-01-0%1\",wk=\"Pokal\"").arg(day));
        // as a kill leaves it: the index says "still open" (the open count
        // behind the 24 bytes of the index file's head), the data file holds
        // half a row more
        db.Query("FLUSH TABLES");
        QFile index(TestProgramDir() + "/data/zudevivid/wk.MYI");
        QVERIFY(index.open(QIODevice::ReadWrite));
        QVERIFY(index.seek(24));
        index.write(QByteArray("\x00\x01", 2));
        index.close();
        QFile data(TestProgramDir() + "/data/zudevivid/wk.MYD");
        QVERIFY(data.open(QIODevice::Append));
        data.write(QByteArray("\x03\x00\x14", 3) + QByteArray(37, 'z'));
        data.close();
        const QList<TTableRepair> repairs = RepairCrashedTables(db);
        QCOMPARE(repairs.size(), 1);
        QCOMPARE(repairs[0].Table, QString("wk"));
        QVERIFY(repairs[0].Repaired);
        db.Query("CHECK TABLE wk MEDIUM");
        QString status;
        while (db.Next())
            status = db.FieldByName("msg_text");
        QCOMPARE(status, QString("OK"));
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM wk WHERE spid=\"x\""), 3);
        QVERIFY(RepairCrashedTables(db).isEmpty());
        ConvertTables(db);
    }
};

LOM_TEST_MAIN(TestStorage)
#include "tst_storage.moc"
