/*
 * Checks the athlete store against a live database. The list of athlete tables must match every
 * schema table with an spid column. Renaming moves, and removing deletes, one athlete's rows in
 * each listed table without touching another athlete. A new or renamed id over stored rows is
 * refused with one message before any write. Information records are listed and removed. Seeding
 * and counting go through the second connection while the calls under test get the first, and the
 * slots that seed rows empty the tables first.
 */
#include "testsupport.h"

#include "intent.h"
#include "mysqlobj.h"
#include "sportlerdaten.h"

#include <QDir>

namespace {

// Sums COUNT(*) over all athlete tables for the quoted id. After seed() an id has one row in each
// table seed writes to, so a whole athlete counts AthleteTables().size() only while the list holds
// just those tables.
int rowsOf(const QString& spid)
{
    int n = 0;
    for (const QString& t : AthleteTables())
        n += Mysql2()->QueryInt("SELECT COUNT(*) FROM " + t + " WHERE spid=" + TMysqlObj::Quote(spid));
    return n;
}

// Writes one row for the id into each of sp, maz_sp, spinfo, te, te_ueb, ueb, wk and wo. None of
// them sets user or korrektur2.
void seed(const QString& spid)
{
    const QString id = TMysqlObj::Quote(spid);
    Mysql2()->Query("INSERT sp SET spid=" + id + ",name=\"X\",vorname=\"Y\"");
    Mysql2()->Query("INSERT maz_sp SET mazid=\"M1\",spid=" + id);
    Mysql2()->Query("INSERT spinfo SET spid=" + id + ",art=\"Ver\",von=\"2004-01-01\",info_text=\"SV\"");
    Mysql2()->Query("INSERT te SET spid=" + id + ",wodate=\"2005-07-04\",tag=1,te=1,spi=\"I\"");
    Mysql2()->Query("INSERT te_ueb SET spid=" + id + ",wodate=\"2005-07-04\",tag=1,te=1,pos=1,spi=\"I\",ueb=1");
    Mysql2()->Query("INSERT ueb SET spid=" + id + ",wodate=\"2005-07-04\",ueb=1,spi=\"S\"");
    Mysql2()->Query("INSERT wk SET spid=" + id + ",datum=\"2005-07-09\"");
    Mysql2()->Query("INSERT wo SET spid=" + id + ",wodate=\"2005-07-04\",bel=1");
}

}  // namespace

class TestSportlerDaten : public QObject {
    Q_OBJECT
private slots:
    // A failed connection aborts the whole run here, before any slot touches tables.
    void initTestCase() { QVERIFY(OpenTestConnections()); }
    void cleanupTestCase() { CloseTestConnections(); }

    // A table added to the schema with an athlete id must be renamed and
    // removed with the athlete, or a renamed athlete loses its rows there.
    void everyTableWithAnAthleteIdIsListed()
    {
        QStringList withSpid;
        Mysql()->Query("SELECT table_name FROM information_schema.columns WHERE table_schema=DATABASE() AND "
                     "column_name=\"spid\" ORDER BY table_name");
        // Field is 1-based: Field(1) is table_name, the only column selected.
        while (Mysql()->Next())
            withSpid << Mysql()->Field(1);
        // the transfer plan names athletes too, but belongs to the central
        // server's transfer editor, not to the athlete's data
        withSpid.removeOne("transfer");
        // Both sides are sorted, so only membership counts: a listed table absent from the schema
        // fails, and so does an spid table left off the list.
        QStringList listed = AthleteTables();
        listed.sort();
        QCOMPARE(listed, withSpid);
        QCOMPARE(AthleteTables().first(), QString("sp"));
    }

    void renameAndRemove()
    {
        // Empties every athlete table so the counts below see only the two seeded ids.
        for (const QString& t : AthleteTables())
            Mysql()->Query("DELETE FROM " + t);
        seed("müller_jörg");
        seed("other_one");

        QVERIFY(RenameAndSaveAthlete(*Mysql(), "müller_jörg", "mueller_joerg", "tester",
                                     "spid=\"mueller_joerg\",name=\"Müller\",vorname=\"Jörg\""));
        QCOMPARE(rowsOf("müller_jörg"), 0);
        QCOMPARE(rowsOf("mueller_joerg"), AthleteTables().size());
        // The rename sets the acting user and a korrektur2 value on the moved te_ueb row. The
        // other id's seeded row has neither, so exactly one row matches.
        QCOMPARE(Mysql()->QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user=\"tester\" AND korrektur2 IS NOT NULL"), 1);
        QCOMPARE(AthleteListItems(*Mysql()).size(), 2);

        RemoveAthlete(*Mysql(), "mueller_joerg");
        QCOMPARE(rowsOf("mueller_joerg"), 0);
        QCOMPARE(rowsOf("other_one"), AthleteTables().size());  // nobody else touched
    }

    // A rename or a new athlete onto an id under which rows are stored
    // already would take them over as the athlete's own: refused before
    // anything is written, with one message that says what is in the way,
    // and the next save is as usual.
    void idOverStoredRowsIsRefused_data()
    {
        QTest::addColumn<QString>("oldId");  // empty: a new athlete
        QTest::addColumn<QStringList>("tables");  // where rows under the new id are
        // told is compared in full, both with AthleteIdRefusal's result and with the single
        // collected message.
        QTest::addColumn<QString>("told");
        QTest::newRow("rename onto rows without an athlete")
            << "müller_jörg" << QStringList{"te_ueb", "ueb", "wo"}
            << "Unter der Kennung \"mueller_joerg\" sind bereits Daten gespeichert (Übungen der Trainingseinheiten, "
               "Wochenziele, Wochen), aber kein Sportler. Der Sportler wurde nicht umbenannt; es wurde nichts geändert!!!";
        QTest::newRow("rename onto one competition")
            << "müller_jörg" << QStringList{"wk"}
            << "Unter der Kennung \"mueller_joerg\" sind bereits Daten gespeichert (Wettkämpfe), aber kein Sportler. "
               "Der Sportler wurde nicht umbenannt; es wurde nichts geändert!!!";
        QTest::newRow("rename onto another athlete")
            << "müller_jörg" << QStringList{"sp", "te"}
            << "Ein Sportler mit der Kennung \"mueller_joerg\" existiert bereits. Es wurde nichts geändert!!!";
        QTest::newRow("new athlete over rows without an athlete")
            << "" << QStringList{"maz_sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"}
            << "Unter der Kennung \"mueller_joerg\" sind bereits Daten gespeichert (Makrozyklen, Informationen, "
               "Trainingseinheiten, Übungen der Trainingseinheiten, Wochenziele, Wettkämpfe, Wochen), aber kein "
               "Sportler. Der Sportler wurde nicht hinzugefügt; es wurde nichts geändert!!!";
        QTest::newRow("new athlete over one information record")
            << "" << QStringList{"spinfo"}
            << "Unter der Kennung \"mueller_joerg\" sind bereits Daten gespeichert (Informationen), aber kein "
               "Sportler. Der Sportler wurde nicht hinzugefügt; es wurde nichts geändert!!!";
        QTest::newRow("new athlete over another athlete")
            << "" << QStringList{"sp"}
            << "Ein Sportler mit der Kennung \"mueller_joerg\" existiert bereits. Es wurde nichts geändert!!!";
    }
    void idOverStoredRowsIsRefused()
    {
        QFETCH(QString, oldId);
        QFETCH(QStringList, tables);
        QFETCH(QString, told);
        for (const QString& t : AthleteTables())
            Mysql()->Query("DELETE FROM " + t);
        // Both ids get a full set of rows, then the new id keeps rows only in the row's tables.
        // For example {"wk"} leaves one competition under mueller_joerg and no sp row, so its rows
        // stand without an athlete.
        seed("müller_jörg");
        seed("mueller_joerg");
        for (const QString& t : AthleteTables()) {
            if (!tables.contains(t))
                Mysql()->Query("DELETE FROM " + t + " WHERE spid=\"mueller_joerg\"");
        }
        // Reads CHECKSUM TABLE per table on the second connection: column 2 is the checksum, and
        // the error text stands in when no row comes back. Equal lists before and after show that
        // no table changed.
        const auto sums = [] {
            QStringList out;
            for (const QString& t : AthleteTables()) {
                Mysql2()->Query("CHECKSUM TABLE " + t);
                out << t + "=" + (Mysql2()->Next() ? Mysql2()->Field(2) : Mysql2()->LastError());
            }
            return out;
        };
        const QStringList before = sums();
        Messages().Clear();
        const QString setList = "spid=\"mueller_joerg\",name=\"Müller\",vorname=\"Jörg\"";
        // The refusal is checked on its own first, then the add or rename must fail with that same
        // text as the only message.
        QCOMPARE(AthleteIdRefusal(*Mysql(), oldId, "mueller_joerg"), told);
        if (oldId.isEmpty())
            QVERIFY(!AddAthlete(*Mysql(), "mueller_joerg", setList));
        else
            QVERIFY(!RenameAndSaveAthlete(*Mysql(), oldId, "mueller_joerg", "tester", setList));
        QCOMPARE(Messages().Texts, QStringList{told});
        QCOMPARE(sums(), before);
        QCOMPARE(rowsOf("müller_jörg"), AthleteTables().size());
        // The refused call must leave no file in PendingWritesDir.
        QVERIFY(QDir(PendingWritesDir()).entryList(QDir::Files).isEmpty());
        // the next save says nothing and leaves nothing behind
        Messages().Clear();
        // A plain save of the unchanged id must succeed silently, so the refusal left no state
        // that blocks it.
        QVERIFY(SaveAthlete(*Mysql(), "spid=\"müller_jörg\",name=\"Müller\",vorname=\"Jörg\",sex=1"));
        QVERIFY(Messages().Texts.isEmpty());
        QVERIFY(QDir(PendingWritesDir()).entryList(QDir::Files).isEmpty());
        // the athlete's own id, written differently, stands in no one's way
        QVERIFY(AthleteIdRefusal(*Mysql(), "müller_jörg", "MÜLLER_jörg").isEmpty());
        // and an id nothing is stored under takes a new athlete
        QVERIFY(AthleteIdRefusal(*Mysql(), QString(), "neu_er").isEmpty());
        QVERIFY(AddAthlete(*Mysql(), "neu_er", "spid=\"neu_er\",name=\"Neu\",vorname=\"Er\""));
        QCOMPARE(Mysql2()->QueryValue("SELECT name FROM sp WHERE spid=\"neu_er\""), QString("Neu"));
        QVERIFY(Messages().Texts.isEmpty());
    }

    void informationRecords()
    {
        Mysql()->Query("DELETE FROM spinfo");
        SaveAthleteInfo(*Mysql(), "spid=\"a_b\",art=\"Kad\",von=\"2004-01-01\",info_text=\"B\",bis=\"2004-12-31\"");
        SaveAthleteInfo(*Mysql(), "spid=\"a_b\",art=\"Kad\",von=\"2005-01-01\",info_text=\"A\"");
        // Lines are sorted newest von first: the date as dd.MM.yyyy, two blanks, the text, a
        // blank, then -bis only when bis is set.
        QCOMPARE(AthleteInfoLines(*Mysql(), "a_b", "Kad"),
                 QStringList({"01.01.2005  A ", "01.01.2004  B -31.12.2004"}));
        // An item holds the shown date and text after #L markers and the von date in ISO form
        // after #I, the form RemoveAthleteInfo is given below.
        QCOMPARE(AthleteInfoItems(*Mysql(), "a_b", "Kad").first(), QString("#L01.01.2005#LA#I2005-01-01"));
        RemoveAthleteInfo(*Mysql(), "a_b", "Kad", "2005-01-01");
        QCOMPARE(AthleteInfoLines(*Mysql(), "a_b", "Kad"), QStringList({"01.01.2004  B -31.12.2004"}));
    }
};

LOM_TEST_MAIN(TestSportlerDaten)
#include "tst_sportlerdaten.moc"
