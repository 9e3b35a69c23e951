/*
 * Checks the macrocycle (maz) functions on a live database. They cover the chooser section written
 * to the ini file, the lists of an athlete's cycles and of framework cycles, soft deletion of a
 * cycle and of athlete rows, and taking athletes over from their ITP. They also cover export of a
 * cycle as a Latin-1 file of SQL statements. The helpers write rows through Mysql2() and read
 * single values back. The slots do no per-slot reset, and each uses its own ids (CL, DL, AR, TO,
 * EX) so they do not collide.
 */
#include "testsupport.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "makrozyklus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString q(const QString& s)
{
    // Returns the quoted SQL literal that the statements below are built from.
    return TMysqlObj::Quote(s);
}

void run(const QString& sql)
{
    Mysql2()->Query(sql);
    // On failure, the message carries the database error and the statement that caused it.
    QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " in " + sql));
}

// Judging by the expected texts, sex 0 is named Männer and sex 1 Frauen.
void maz(const QString& id, const QString& bez, int sex, const QString& von, const QString& bis,
         const QString& del = "N")
{
    run("INSERT maz SET id=" + q(id) + ",del=" + q(del) + ",bez=" + q(bez) + ",kbez=\"k\",sex=" + QString::number(sex)
        + ",von=" + q(von) + ",bis=" + q(bis));
}

void athlete(const QString& spid, const QString& name, int sex)
{
    run("INSERT sp SET spid=" + q(spid) + ",name=" + q(name) + ",vorname=\"V\",sex=" + QString::number(sex));
}

void target(const QString& spid, const QString& wodate, int ueb, const QString& bw, const QString& del = "N")
{
    // REPLACE overwrites a row with the same key. bw is inserted as raw SQL text, so a caller may
    // pass a number or NULL.
    run("REPLACE ueb SET spid=" + q(spid) + ",wodate=" + q(wodate) + ",ueb=" + QString::number(ueb)
        + ",spi=\"S\",del=" + q(del) + ",bw=" + bw);
}

void week(const QString& spid, const QString& wodate, const QString& wklg)
{
    // Every week record gets bel=1. Only the WK/LG mark varies.
    run("REPLACE wo SET spid=" + q(spid) + ",wodate=" + q(wodate) + ",del=\"N\",bel=1,wklg=" + q(wklg));
}

QString value(const QString& sql)
{
    return Mysql2()->QueryValue(sql);
}

QStringList texts(const QList<TMazEintrag>& l)
{
    QStringList r;
    for (const TMazEintrag& e : l)
        r << e.Text + "|" + e.Id;
    return r;
}

}  // namespace

class TestMakrozyklus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }

    void choiceSection()
    {
        // The pair is athlete id and cycle id. A pair is chosen when the athlete id is not empty,
        // and it is a framework plan (Rahmen) when both ids are equal.
        WriteAwspMaz(IniFile(), {"meier_max", "M1"});
        TAwspMaz w = ReadAwspMaz(IniFile());
        QCOMPARE(w.spid, QString("meier_max"));
        QVERIFY(w.Gewaehlt());
        QVERIFY(!w.Rahmen());
        WriteAwspMaz(IniFile(), {"M1", "M1"});
        QVERIFY(ReadAwspMaz(IniFile()).Rahmen());
        WriteAwspMaz(IniFile(), {"", "M1"});
        QVERIFY(!ReadAwspMaz(IniFile()).Gewaehlt());
    }

    // The chooser's lists: an athlete's cycles newest first, and the cycles
    // with a live framework plan of their own, each once.
    void chooserLists()
    {
        maz("CL1", "Alt", 0, "2006-01-02", "2006-03-27");
        maz("CL2", "Neu", 1, "2007-01-01", "2007-04-30");
        maz("CL3", "Weg", 0, "2008-01-07", "2008-02-25", "Y");
        maz("CL4", "Gelöscht", 0, "2008-01-07", "2008-02-25");
        athlete("cl_a", "Cl", 0);
        run("INSERT maz_sp SET mazid=\"CL1\",spid=\"cl_a\",del=\"N\"");
        run("INSERT maz_sp SET mazid=\"CL2\",spid=\"cl_a\",del=\"N\"");
        run("INSERT maz_sp SET mazid=\"CL4\",spid=\"cl_a\",del=\"Y\"");
        // CL3 is a deleted cycle and CL4's link is deleted, so only CL2 and CL1 remain, newest
        // first. 2007-01-01 is week 01 and 2007-04-30 is week 18.
        QCOMPARE(texts(SportlerMazListe(*Mysql(), "cl_a")),
                 (QStringList{"01/2007 - 18/2007 Neu|CL2", "01/2006 - 13/2006 Alt|CL1"}));
        QVERIFY(SportlerMazListe(*Mysql(), "nobody").isEmpty());

        // Framework targets use the cycle id as spid. Six rows for CL2 must still give one entry.
        for (const char* w : {"2007-01-01", "2007-01-08", "2007-01-15"})
            for (int ueb : {1, 3})
                target("CL2", w, ueb, "800");
        target("CL1", "2006-01-02", 1, "700", "Y");  // only deleted targets
        target("CL3", "2008-01-07", 1, "700");       // deleted cycle
        const QStringList rahmen = texts(RahmenMazListe(*Mysql()));
        QCOMPARE(rahmen, QStringList{"01/2007 - 18/2007 Neu (Frauen)|CL2"});
    }

    // Deleting a cycle marks its athlete rows, framework weeks and targets;
    // the framework's load-level rows stay.
    void deleteCycle()
    {
        maz("DL1", "Del", 0, "2009-01-05", "2009-03-30");
        athlete("dl_a", "Dl", 0);
        run("INSERT maz_sp SET mazid=\"DL1\",spid=\"dl_a\",del=\"N\"");
        // The framework row of a cycle has spid equal to the cycle id.
        run("INSERT maz_sp SET mazid=\"DL1\",spid=\"DL1\",del=\"N\",bem=\"RO\"");
        week("DL1", "2009-01-05", "WK");
        target("DL1", "2009-01-05", 1, "900");
        run("INSERT te_ueb SET spid=\"DL1\",wodate=\"2009-01-05\",tag=1,te=1,pos=1,spi=\"S\",del=\"N\",ueb=1");
        QVERIFY(MazListe(*Mysql()).join(";").contains("#IDL1"));

        MazLoeschen(*Mysql(), "DL1");
        // Deletion stamps the connection's user, "tester".
        QCOMPARE(value("SELECT CONCAT(del,user) FROM maz WHERE id=\"DL1\""), QString("Ytester"));
        QCOMPARE(value("SELECT GROUP_CONCAT(del) FROM maz_sp WHERE mazid=\"DL1\""), QString("Y,Y"));
        QCOMPARE(value("SELECT del FROM wo WHERE spid=\"DL1\""), QString("Y"));
        QCOMPARE(value("SELECT del FROM ueb WHERE spid=\"DL1\""), QString("Y"));
        QCOMPARE(value("SELECT del FROM te_ueb WHERE spid=\"DL1\""), QString("N"));
        QVERIFY(!MazListe(*Mysql()).join(";").contains("#IDL1"));
    }

    // An athlete row written again keeps the ITP remark it carries and
    // lives again after a deletion; the list floors the lifts to kilograms.
    void athleteRows()
    {
        maz("AR1", "Ar", 1, "2010-01-04", "2010-03-29");
        athlete("ar_b", "Berg", 1);
        athlete("ar_a", "Alt", 1);
        run("INSERT maz_sp SET mazid=\"AR1\",spid=\"ar_b\",del=\"N\",gew=63,ziel_rei=1025,bem=\"ITP-Hinweis\"");
        QVERIFY(MazSpSpeichern(*Mysql(), "mazid=\"AR1\",spid=\"ar_a\",gew=58,ziel_rei=900,ziel_sto=1100,wk_rei=NULL,"
                                       "wk_sto=NULL,auswahl=\"Y\""));
        // Rows are sorted by name. 900 and 1025 tenths are floored to 90 and 102. An empty
        // ziel_sto leaves an empty field.
        QCOMPARE(MazSpListe(*Mysql(), "AR1"),
                 (QStringList{"#LAlt, V#Z58kg#Z90#Z110#Z#Z#ZY#Iar_a", "#LBerg, V#Z63kg#Z102#Z#Z#Z#Z#Iar_b"}));

        // Saving again keeps the stored bem, which the saved fields do not include.
        QVERIFY(MazSpSpeichern(*Mysql(), "mazid=\"AR1\",spid=\"ar_b\",gew=64,ziel_rei=1050,auswahl=\"N\""));
        QCOMPARE(value("SELECT CONCAT(gew,\"|\",ziel_rei,\"|\",bem) FROM maz_sp WHERE spid=\"ar_b\""),
                 QString("64|1050|ITP-Hinweis"));

        MazSpLoeschen(*Mysql(), "AR1", "ar_b");
        QCOMPARE(MazSpListe(*Mysql(), "AR1").size(), 1);
        // Saving a soft-deleted athlete row revives it.
        QVERIFY(MazSpSpeichern(*Mysql(), "mazid=\"AR1\",spid=\"ar_b\",gew=65"));
        QCOMPARE(MazSpListe(*Mysql(), "AR1").size(), 2);

        // without an athlete the framework row goes
        run("INSERT maz_sp SET mazid=\"AR1\",spid=\"AR1\",del=\"N\"");
        // An empty athlete id marks only the framework row as deleted. Athlete rows stay.
        MazSpLoeschen(*Mysql(), "AR1", QString());
        QCOMPARE(value("SELECT del FROM maz_sp WHERE mazid=\"AR1\" AND spid=\"AR1\""), QString("Y"));
        QCOMPARE(value("SELECT del FROM maz_sp WHERE mazid=\"AR1\" AND spid=\"ar_a\""), QString("N"));
    }

    void takeOver()
    {
        const QString bis = "2011-03-28", next = "2011-04-04";
        maz("TO1", "Take", 0, "2011-01-03", bis);
        // taken over; his latest competition was deleted, the one before counts
        athlete("to_a", "A", 0);
        // Targets 1 and 3 of the last week become ziel_rei 1205 and ziel_sto 1500.
        target("to_a", bis, 1, "1205");
        target("to_a", bis, 3, "1500");
        week("to_a", bis, "DM");
        run("INSERT wk SET spid=\"to_a\",datum=\"2011-02-01\",del=\"N\",gew=7749");
        // The deleted competition is skipped, so gew comes from the February one: 7749 gives 77.
        run("INSERT wk SET spid=\"to_a\",datum=\"2011-03-01\",del=\"Y\",gew=9400");
        // his ITP goes on after the cycle
        athlete("to_b", "B", 0);
        target("to_b", bis, 1, "1000");
        target("to_b", bis, 3, "1200");
        week("to_b", bis, "DM");
        // A target after the cycle's last week excludes to_b.
        target("to_b", next, 1, "1010");
        // no competition mark in the last week
        athlete("to_c", "C", 0);
        target("to_c", bis, 1, "1000");
        target("to_c", bis, 3, "1200");
        week("to_c", bis, "");
        // wrong sex
        athlete("to_d", "D", 1);
        target("to_d", bis, 1, "800");
        target("to_d", bis, 3, "1000");
        week("to_d", bis, "DM");
        // already in the cycle with a remark and competition lifts; no competition record
        athlete("to_e", "E", 0);
        target("to_e", bis, 1, "1100");
        target("to_e", bis, 3, "1400");
        week("to_e", bis, "WM");
        // to_e's deleted row is revived with new targets and auswahl Y. It keeps bem, while gew
        // and wk_sto end up NULL.
        run("INSERT maz_sp SET mazid=\"TO1\",spid=\"to_e\",del=\"Y\",wk_rei=1000,wk_sto=1300,auswahl=\"N\",bem=\"bleibt\"");

        QStringList taken = MazUebernahme(*Mysql(), *Mysql2(), "TO1");
        // Sorted because the return order is not fixed.
        taken.sort();
        QCOMPARE(taken, (QStringList{"to_a", "to_e"}));
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",del,gew,ziel_rei,ziel_sto,IFNULL(wk_rei,\"-\"),auswahl,user) FROM maz_sp "
                       "WHERE mazid=\"TO1\" AND spid=\"to_a\""),
                 QString("N|77|1205|1500|-|Y|tester"));
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",del,IFNULL(gew,\"-\"),ziel_rei,IFNULL(wk_sto,\"-\"),auswahl,bem) FROM maz_sp "
                       "WHERE mazid=\"TO1\" AND spid=\"to_e\""),
                 QString("N|-|1100|-|Y|bleibt"));

        // a cycle without sex takes nobody over
        run("INSERT maz SET id=\"TO2\",del=\"N\",bez=\"x\",von=\"2011-01-03\",bis=" + q(bis));
        QVERIFY(MazUebernahme(*Mysql(), *Mysql2(), "TO2").isEmpty());
        QVERIFY(Mysql()->LastError().isEmpty());
    }

    // The file of a small cycle, byte for byte: order of the groups, CR LF,
    // escaping, Latin-1.
    void exportBytes()
    {
        const QString id = "EX1";
        // The bez holds escaped quotes and the bem a CR LF, so the file must carry both escaped.
        run("INSERT maz SET id=\"EX1\",del=\"N\",korrektur=\"2012-05-01 10:00:00\",korrektur2=\"2012-05-01 10:00:00\","
            "user=\"qez\",bez=\"MAZ \\\"Süd\\\"\",kbez=\"S\",von=\"2012-01-02\",bis=\"2012-03-26\",abp_von=NULL,"
            "lap_von=\"2012-03-05\",sex=0,bem=\"Zeile 1\\r\\nZeile 2\"");
        athlete("ex_a", "Ö", 0);
        run("INSERT maz_sp SET mazid=\"EX1\",spid=\"ex_a\",del=\"N\",korrektur=\"2012-05-01 10:00:00\",user=\"qez\","
            "gew=77,ziel_rei=1200,ziel_sto=1500,auswahl=\"Y\"");
        // The deleted athlete row is not written to the file.
        run("INSERT maz_sp SET mazid=\"EX1\",spid=\"ex_gone\",del=\"Y\",korrektur=\"2012-05-01 10:00:00\"");
        run("INSERT ueb SET spid=\"EX1\",wodate=\"2012-01-02\",ueb=1,spi=\"S\",del=\"N\",korrektur=\"2012-05-01 "
            "10:00:00\",user=\"qez\",bw=800");
        // The deleted target gets no REPLACE. The file first marks all of the cycle's targets
        // deleted and then restores only the live ones.
        run("INSERT ueb SET spid=\"EX1\",wodate=\"2012-01-09\",ueb=1,spi=\"S\",del=\"Y\",korrektur=\"2012-05-01 "
            "10:00:00\",bw=810");

        QTemporaryDir dir;
        const QString file = MazExportDatei(dir.path(), MazExportName(*Mysql(), id));
        // The file name is bez plus the sex name and .maz.
        QCOMPARE(QFileInfo(file).fileName(), QString("MAZ \"Süd\" Männer.maz"));
        QCOMPARE(MazExportTitel(*Mysql(), id), QString("MAZ \"Süd\" (Männer)"));
        QVERIFY(MazExportSchreiben(*Mysql(), id, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray expected = QString(
            "REPLACE maz VALUES (\"EX1\",\"N\",\"2012-05-01 10:00:00\",NOW(),\"qez\",\"MAZ \\\"Süd\\\"\",\"S\","
            "\"2012-01-02\",\"2012-03-26\",NULL,\"2012-03-05\",\"0\",\"Zeile 1\\r\\nZeile 2\")\r\n"
            "REPLACE maz_sp VALUES (\"EX1\",\"ex_a\",\"N\",\"2012-05-01 10:00:00\",NOW(),\"qez\",\"77\",\"1200\",\"1500\","
            "NULL,NULL,\"Y\",NULL)\r\n"
            "DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (maz_sp.del=\"N\" AND sp.del=\"N\" AND maz_sp.spid=sp.spid) "
            "WHERE mazid=\"EX1\" AND mazid<>maz_sp.spid AND sp.spid is NULL\r\n"
            "UPDATE ueb SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=\"tester\" WHERE spid=\"EX1\"\r\n"
            "REPLACE ueb VALUES (\"EX1\",\"2012-01-02\",\"1\",\"S\",\"N\",\"2012-05-01 10:00:00\",NOW(),\"qez\",NULL,"
            "NULL,\"800\",NULL,NULL)\r\n").toLatin1();
        QCOMPARE(bytes, expected);
        // ü is stored as the single Latin-1 byte 0xFC.
        QVERIFY(bytes.contains("S\xfc" "d"));  // Latin-1 on disk

        // the same cycle again into the same folder overwrites the file
        run("UPDATE maz SET bem=NULL WHERE id=\"EX1\"");
        QVERIFY(MazExportSchreiben(*Mysql(), id, file));
        QFile again(file);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // After bem is emptied, the first statement ends in NULL instead of the text, so the file
        // was overwritten and not appended.
        QVERIFY(again.readAll().startsWith(expected.left(expected.indexOf("\"Zeile")) + "NULL)\r\n"));
    }

    void exportFileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "/tmp/x" << "MAZ 1 Männer" << "/tmp/x/MAZ 1 Männer.maz";
        // Slashes in the name become '_', so the file stays inside the folder.
        QTest::newRow("slash and dots stay in the folder") << "/tmp/x" << "../../etc/passwd" << "/tmp/x/.._.._etc_passwd.maz";
        // A trailing slash in the folder is not doubled.
        QTest::newRow("backslash") << "/tmp/x/" << "a\\b" << "/tmp/x/a_b.maz";
        // A blank name or a missing folder yields no path.
        QTest::newRow("no name") << "/tmp/x" << "  " << "";
        QTest::newRow("no folder") << "" << "MAZ" << "";
    }
    void exportFileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTEST(MazExportDatei(folder, name), "file");
    }

    void exportFailureReported()
    {
        QTemporaryDir dir;
        // A folder that does not exist and an empty path both make the export report failure.
        QVERIFY(!MazExportSchreiben(*Mysql(), "EX1", dir.filePath("missing/x.maz")));
        QVERIFY(!MazExportSchreiben(*Mysql(), "EX1", QString()));
    }
};

LOM_TEST_MAIN(TestMakrozyklus)
#include "tst_makrozyklus.moc"
