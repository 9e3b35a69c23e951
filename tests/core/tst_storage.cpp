#include "testsupport.h"

#include "mysqlobj.h"
#include "start.h"
#include "storage.h"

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
        PrepareTables(db, [&](const QString& table, qint64 done, qint64 total) { steps.append({table, done, total}); });

        // one step per table, smallest first, then the end
        QCOMPARE(steps.size(), tables.size() + 1);
        QVERIFY(steps.last().table.isEmpty());
        QCOMPARE(steps.last().done, steps.last().total);
        QStringList converted;
        for (int i = 0; i + 1 < steps.size(); ++i) {
            converted << steps[i].table;
            QVERIFY(steps[i].done <= steps[i + 1].done);
        }
        converted.sort();
        QCOMPARE(converted, tables);

        const QMap<QString, QString> engines = enginesOf(db);
        for (auto it = engines.cbegin(); it != engines.cend(); ++it)
            QVERIFY2(it.value().startsWith("Aria") && it.value().contains("transactional=1")
                         && !it.value().contains("row_format=Dynamic"),
                     qPrintable(it.key() + ": " + it.value()));
        QCOMPARE(dumpAll(db), before);
        QVERIFY(Messages().Texts.isEmpty());

        // the next start has nothing left to do
        steps.clear();
        PrepareTables(db, [&](const QString& table, qint64 done, qint64 total) { steps.append({table, done, total}); });
        QCOMPARE(steps.size(), 1);
        QVERIFY(TablesToConvert(db).isEmpty());
    }
};

LOM_TEST_MAIN(TestStorage)
#include "tst_storage.moc"
