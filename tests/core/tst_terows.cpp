/*
 * Checks the functions that write, read and soft-delete rows of the te and te_ueb tables. Each
 * test starts from empty tables and writes through Mysql(). The helper row then reads the stored
 * columns back through Mysql2(). A soft delete sets del to Y and keeps the row, while the readers
 * stop returning it.
 */
#include "testsupport.h"

#include "mysqlobj.h"
#include "terows.h"

namespace {

// Unit key shared by every test; tests change only its te or tag fields.
const TUnitKey kUnit{"müller_jörg", "2008-01-07", "P", 2, 3};

// Joins the first result row's fields with '|', counting columns from 1, and gives an empty string
// when the query returns no row.
QString row(const QString& sql)
{
    Mysql2()->Query(sql);
    QStringList fields;
    if (Mysql2()->Next())
        for (int i = 1; i <= Mysql2()->Columns().size(); ++i)
            fields << Mysql2()->Field(i);
    return fields.join('|');
}

}  // namespace

class TestTeRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(OpenTestConnections()); }
    void cleanupTestCase() { CloseTestConnections(); }
    void init()
    {
        // Emptied before each test so that counts and GROUP_CONCAT results see only that test's
        // rows.
        Mysql()->Query("DELETE FROM te");
        Mysql()->Query("DELETE FROM te_ueb");
    }

    void unitRowRoundTrip_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("bem");
        QTest::addColumn<QString>("stored");
        QTest::newRow("times and a remark with quotes and umlauts")
            << "0" << "09:00" << "Kniebeuge \"schwer\"; Rücken\r\nzweite Zeile"
            << "0|09:00:00|Kniebeuge \"schwer\"; Rücken\r\nzweite Zeile";
        // A non-numeric art and a blank time are stored as NULL, while an empty remark stays an
        // empty string.
        QTest::newRow("no number and no time are NULL") << "x" << " " << "" << "NULL|NULL|";
        QTest::newRow("a backslash stays a backslash") << "1" << "19:30" << "a\\b" << "1|19:30:00|a\\b";
    }
    void unitRowRoundTrip()
    {
        QFETCH(QString, art);
        QFETCH(QString, von);
        QFETCH(QString, bem);
        QFETCH(QString, stored);
        TTeRow r;
        r.key = kUnit;
        r.user = "tester";
        r.art = art;
        r.von = von;
        r.bis = von;
        r.bem = bem;
        QVERIFY(WriteTe(*Mysql(), r));
        QCOMPARE(row("SELECT IFNULL(art,\"NULL\"),IFNULL(von,\"NULL\"),IFNULL(bem,\"NULL\") FROM te"), stored);
        // Writing stamps the user, marks the row live with del N and fills korrektur2.
        QCOMPARE(row("SELECT user,del,korrektur2 IS NOT NULL FROM te"), QString("tester|N|1"));

        TTeRow back;
        QVERIFY(ReadTe(*Mysql(), kUnit, back));
        QCOMPARE(back.bem, bem);
        QCOMPARE(ReadTeRows(*Mysql(), kUnit.Week()).size(), 1);
        QCOMPARE(CountUnits(*Mysql(), kUnit.Week(), 3), 1);
        QCOMPARE(CountUnits(*Mysql(), kUnit.Week(), 1), 0);

        // a deleted unit is gone for every reader but stays as a row
        QVERIFY(SoftDeleteTe(*Mysql(), kUnit, "other"));
        QVERIFY(!ReadTe(*Mysql(), kUnit, back));
        // The soft delete records the deleting user and clears the remark to NULL.
        QCOMPARE(row("SELECT del,user,IFNULL(bem,\"NULL\") FROM te"), QString("Y|other|NULL"));
    }

    void entriesRoundTrip()
    {
        // written out of order, in two units and with an entry of another exercise
        const struct {
            int te, pos;
            QString ueb, text, art;
        } entries[] = {{3, 2, "1", "100/3/2", "0"}, {3, 1, "12", "Technik;3x", "1"}, {1, 1, "1", "80/5", "0"},
                       {3, 3, "", "Lauf 20 min", "2"}};
        for (const auto& e : entries) {
            TTeUebRow r;
            r.key = kUnit;
            r.key.te = e.te;
            r.pos = e.pos;
            r.user = "tester";
            r.ueb = e.ueb;
            r.lststbem = e.text;
            r.art = e.art;
            r.kombi = "0";
            QVERIFY(WriteTeUeb(*Mysql(), r));
        }
        // An empty ueb is stored as NULL.
        QCOMPARE(row("SELECT IFNULL(ueb,\"NULL\"),art,kombi FROM te_ueb WHERE pos=3"), QString("NULL|2|0"));

        QStringList unit;
        for (const TTeUebRow& e : ReadUnitEntries(*Mysql(), kUnit))
            unit << QString::number(e.pos) + ":" + e.lststbem;
        // Only the entries of unit te 3 come back, ordered by pos although they were written as 2,
        // 1, 3.
        QCOMPARE(unit, QStringList({"1:Technik;3x", "2:100/3/2", "3:Lauf 20 min"}));
        QStringList week;
        for (const TTeUebRow& e : ReadWeekEntries(*Mysql(), kUnit.Week(), 1))
            week << QString::number(e.key.te) + "/" + QString::number(e.pos);
        // The last argument picks the entries whose ueb is exactly "1" across both units, te 1
        // before te 3; "12" does not match.
        QCOMPARE(week, QStringList({"1/1", "3/2"}));

        // StoredEntry joins ueb and lststbem with ';' and gives an empty string when ueb is NULL.
        QCOMPARE(StoredEntry(*Mysql(), kUnit, 2), QString("1;100/3/2"));
        QCOMPARE(StoredEntryText(*Mysql(), kUnit, 3), QString("Lauf 20 min"));
        QCOMPARE(StoredEntry(*Mysql(), kUnit, 3), QString());  // ueb NULL
        QCOMPARE(MaxEntryPosition(*Mysql(), kUnit), 3);

        QVERIFY(SoftDeleteTeUeb(*Mysql(), kUnit, 3, "tester"));
        // Deleted entries no longer count, so the highest position drops from 3 to 2; a unit
        // without entries gives 0.
        QCOMPARE(MaxEntryPosition(*Mysql(), kUnit), 2);
        QCOMPARE(StoredEntryText(*Mysql(), kUnit, 3), QString());
        QCOMPARE(ReadWeekEntries(*Mysql(), kUnit.Week()).size(), 3);
        QCOMPARE(row("SELECT COUNT(*) FROM te_ueb WHERE del=\"Y\" AND lststbem IS NULL"), QString("1"));
        TUnitKey empty = kUnit;
        empty.te = 2;
        QCOMPARE(MaxEntryPosition(*Mysql(), empty), 0);
    }

    void dayZeroUnitsAreNeverLive()
    {
        TTeRow r;
        r.key = kUnit;
        r.key.tag = 0;
        QVERIFY(WriteTe(*Mysql(), r));
        r.key.tag = 1;
        QVERIFY(WriteTe(*Mysql(), r));
        SoftDeleteDayZeroUnits(*Mysql(), kUnit.Week());
        // Only the week's tag 0 unit is soft-deleted; the tag 1 unit stays live.
        QCOMPARE(row("SELECT GROUP_CONCAT(CONCAT(tag,del) ORDER BY tag) FROM te"), QString("0Y,1N"));
    }

    void failedWriteIsReported()
    {
        Mysql()->SetShowErrors(false);
        // With te renamed away, WriteTe's statement fails; error display stays off until the table
        // is back.
        Mysql()->Query("RENAME TABLE te TO te_away");
        TTeRow r;
        r.key = kUnit;
        const bool ok = WriteTe(*Mysql(), r);
        // Renamed back before the check, since a failing QVERIFY leaves the test at once and later
        // tests need te.
        Mysql()->Query("RENAME TABLE te_away TO te");
        Mysql()->SetShowErrors(true);
        QVERIFY(!ok);
    }
};

LOM_TEST_MAIN(TestTeRows)
#include "tst_terows.moc"
