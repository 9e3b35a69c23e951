#include "windowtestsupport.h"
#include "testseam.h"

#include "exchange.h"
#include "importlomvira.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "dates.h"
#include "lomviraimport.h"
#include "paradoxtable.h"
#include "paradoxwriter.h"
#include "tedateedit.h"
#include "teidcombobox.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <cstring>

// Fixture tables are written with the Paradox library's own writer.
namespace {

QString checksum(const QString& table)
{
    return Mysql2()->QueryValue("SELECT GROUP_CONCAT(CONCAT_WS('|',spid,del,user) ORDER BY 1) FROM " + table)
           + Mysql2()->QueryValue("CHECKSUM TABLE " + table);
}

// Every row of a table but its korrektur2 (the time the row arrived).
QStringList content(const QString& table)
{
    Mysql2()->Query("SELECT * FROM " + table + " WHERE 1<>1");
    QStringList columns;
    for (const QString& c : Mysql2()->Columns())
        if (c != "korrektur2")
            columns << "QUOTE(`" + c + "`)";
    QStringList rows;
    Mysql2()->Query("SELECT CONCAT_WS('|'," + columns.join(',') + ") FROM " + table + " ORDER BY 1");
    while (Mysql2()->Next())
        rows << Mysql2()->Field(1);
    return rows;
}

}  // namespace

class TestImportLomvira : public QObject {
    Q_OBJECT

    QString m_folder;

    void addAthlete(const QString& spid, const QString& name, const QString& vorname, const QString& geb = "NULL")
    {
        Mysql2()->Query(QString("INSERT sp SET spid=%1,name=%2,vorname=%3,geb=%4,del=\"N\"")
                          .arg(TMysqlObj::Quote(spid), TMysqlObj::Quote(name), TMysqlObj::Quote(vorname), geb));
    }
    // A shell script in the scratch folder to stand in for the reader program.
    static QString readerScript(const QString& name, const QString& body)
    {
        QFile file(TestProgramDir() + "/" + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file.fileName();
    }
    // The window shown, the folder typed into its field.
    void typeFolder(TFImportLomvira& w)
    {
        w.show();
        QVERIFY(WaitExposed(&w));
        auto* folder = w.findChild<QLineEdit*>("Verz_Lomvira");
        folder->setFocus();
        QTest::keyClicks(folder, m_folder);
    }
    TLomviraImportResult run(const QString& spid = QString(), const QDate& von = QDate(1980, 1, 1))
    {
        return ImportLomvira({m_folder, spid, von}, Mysql()->Login());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        m_folder = TestProgramDir() + "/lomvira";
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        Messages().Clear();
        for (const char* t : {"sp", "spinfo", "wk", "wo", "ueb", "te", "te_ueb"})
            Mysql2()->Query(QString("DELETE FROM %1").arg(t));
        QDir(m_folder).removeRecursively();
        QVERIFY(writeFolder(m_folder, fixture()));
    }

    void readerGivesTextsInEveryLetterCase()
    {
        TParadoxTable t;
        QVERIFY2(t.Open(m_folder, "sp"), qPrintable(t.Error()));
        QCOMPARE(t.RecordCount(), 2);
        QHash<QString, QString> row;
        QVERIFY(t.Read(0, row));
        QCOMPARE(row["name"], QString("MÜLLER"));
        QCOMPARE(row["vorname"], QString("jörg"));
        QCOMPARE(row["geb"], QString("03.04.1985"));
        QCOMPARE(row["adresse"], QString("Hauptstraße 5, Leipzig"));
        QVERIFY(t.Open(m_folder, "TE"));
        QVERIFY(t.Read(1, row));
        QCOMPARE(row["tag"], QString("2"));
        QCOMPARE(row["korrektur"], QString("05.06.2006 09:00:00"));
        // longer than the record's part: read from the memo file
        QCOMPARE(row["lststbem"], fixture().te[1][7]);
        QVERIFY(t.Read(0, row));
        QCOMPARE(row["lststbem"], QString("100003010;110002020\r\n100003010"));
    }

    void damagedOrMissingTablesAreNamed()
    {
        TParadoxTable t;
        QVERIFY(!t.Open(m_folder, "gibtsnicht"));
        QVERIFY(!t.Error().isEmpty());
        QFile te(TParadoxTable::FindFile(m_folder, "te.db"));
        QVERIFY(te.size() > 2048);
        QVERIFY(te.resize(te.size() - 1000));
        QVERIFY(!t.Open(m_folder, "te"));
        QCOMPARE(t.Error(), QString("Datei ist unvollständig"));

        addAthlete("mueller_joerg", "Müller", "Jörg");
        Messages().Clear();
        QDir().mkpath(m_folder + "2");
        m_folder += "2";
        // a folder without tables: no athlete can be matched
        QCOMPARE(run(), TLomviraImportResult::Unreadable);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("nichts importiert"));
        QVERIFY(Messages().Texts[0].contains("sp.db (Sportler): Datei nicht gefunden"));
        m_folder.chop(1);
        QDir(m_folder + "x").removeRecursively();
        m_folder += "x";
        QCOMPARE(run(), TLomviraImportResult::NoFolder);
        QCOMPARE(Messages().Texts.last(), QString("Verzeichnis %1 existiert nicht!").arg(m_folder));
        m_folder.chop(1);
    }

    // Damage that the Paradox library does not survive (it loops for good on
    // a block chain that loops, it writes past its buffer on a timestamp far
    // out of range, it asks for what a memo length says): the table is
    // refused with its name, or the broken value read as empty.
    void damagedTablesCannotHurt_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("block chain in a loop") << "loop" << "Blockkette beschädigt";
        QTest::newRow("more records than its blocks") << "records" << "Datensatzzahl beschädigt";
        QTest::newRow("memo longer than its file") << "memo" << "Datensatz 2, Feld lststbem: Memodatei unvollständig";
        QTest::newRow("timestamp far out of range") << "timestamp" << "";
    }
    void damagedTablesCannotHurt()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QFile te(TParadoxTable::FindFile(m_folder, "te.db"));
        QVERIFY(te.open(QIODevice::ReadWrite));
        QByteArray bytes = te.readAll();
        const auto u16 = [&](int at) { return int(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8)); };
        const int headerSize = u16(2), recordSize = u16(0);
        // te: spid 40, wodate 4, tag 2, te 2, pos 2, ueb 2, korrektur 8, lststbem 24, art 2, kombi 2
        const int firstRecord = headerSize + 6;
        if (damage == "loop") {
            bytes[headerSize] = 1;  // the only block is its own successor
            bytes[headerSize + 1] = 0;
        } else if (damage == "records") {
            bytes[6] = char(0x40);
        } else if (damage == "memo") {
            // the second record's memo length (behind its 4-byte pointer)
            const int at = firstRecord + recordSize + 52 + 8 + 24 - 10 + 4;
            bytes.replace(at, 4, QByteArray("\xff\xff\xff\x7f", 4));
        } else {
            // the first record's korrektur: 1e300 ms, big endian, sign bit set
            double v = 1e300;
            unsigned char raw[8];
            std::memcpy(raw, &v, 8);
            for (int i = 0; i < 8; ++i)
                bytes[firstRecord + 52 + i] = char(raw[7 - i]);
            bytes[firstRecord + 52] = char(bytes[firstRecord + 52] | 0x80);
        }
        QVERIFY(te.seek(0));
        te.write(bytes);
        te.close();

        TParadoxTable t;
        const bool opened = t.Open(m_folder, "te");
        if (reason.isEmpty()) {
            QVERIFY2(opened, qPrintable(t.Error()));
            QHash<QString, QString> row;
            QVERIFY(t.Read(0, row));
            QCOMPARE(row["korrektur"], QString());
            QCOMPARE(row["wodate"], QString("05.06.2006"));
            return;
        }
        QVERIFY(!opened);
        QCOMPARE(t.Error(), reason);
        addAthlete("mueller_joerg", "Müller", "Jörg");
        QCOMPARE(run(), TLomviraImportResult::Incomplete);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0].contains(QDir::toNativeSeparators(te.fileName()) + " (Trainingseinheiten und ihre "
                                              "Übungen): " + reason),
                 qPrintable(Messages().Texts[0]));
    }

    // A damaged or missing old table is skipped, with what depends on it;
    // the intact tables arrive, and one message at the end names every
    // skipped file and why. Once the folder is mended, a second run brings
    // exactly what was missing and leaves what arrived as it is.
    void damagedTableIsSkippedAndARerunBringsIt_data()
    {
        QTest::addColumn<QStringList>("damage");   // "<how> <file>"
        QTest::addColumn<QStringList>("skipped");  // local tables left without the old rows
        QTest::addColumn<QStringList>("reasons");  // in the message, one per damaged file
        const QStringList units{"te", "te_ueb"};
        QTest::newRow("units cut short") << QStringList{"cut te.DB"} << units
                                         << QStringList{"te.DB (Trainingseinheiten und ihre Übungen): Datei ist unvollständig"};
        QTest::newRow("head of the competitions flipped")
            << QStringList{"flip Wk.Db"} << QStringList{"wk"} << QStringList{"Wk.Db (Wettkämpfe): keine Paradox-Tabelle"};
        QTest::newRow("weeks missing") << QStringList{"remove wo.db"} << QStringList{"wo"}
                                       << QStringList{"wo.db (Wochen): Datei nicht gefunden"};
        QTest::newRow("memo file of the units missing") << QStringList{"remove te.mb"} << units
                                                        << QStringList{"Feld lststbem: Memodatei fehlt"};
        QTest::newRow("information and targets damaged")
            << QStringList{"cut spinfo.db", "flip UEB.db"} << QStringList{"spinfo", "ueb"}
            << QStringList{"spinfo.db (Informationen): Datei ist unvollständig", "UEB.db (Wochenziele): keine Paradox-Tabelle"};
        QTest::newRow("athletes cut short: nothing")
            << QStringList{"cut SP.DB"} << QStringList{"sp", "spinfo", "wk", "wo", "ueb", "te", "te_ueb"}
            << QStringList{"nichts importiert", "SP.DB (Sportler): Datei ist unvollständig"};
    }

    void damagedTableIsSkippedAndARerunBringsIt()
    {
        QFETCH(QStringList, damage);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, reasons);
        const QStringList tables{"sp", "spinfo", "wk", "wo", "ueb", "te", "te_ueb"};
        // what a run over the sound folder brings (the athlete's row dated,
        // as the import stamps what it fills in after the row's own time)
        const auto athlete = [this] {
            addAthlete("mueller_joerg", "Müller", "Jörg");
            Mysql2()->Query("UPDATE sp SET korrektur=\"2010-01-01 00:00:00\"");
        };
        athlete();
        QCOMPARE(run(), TLomviraImportResult::Done);
        QMap<QString, QStringList> whole, before;
        for (const QString& t : tables)
            whole[t] = content(t);
        for (const QString& t : tables)
            Mysql2()->Query("DELETE FROM " + t);
        athlete();
        for (const QString& t : tables)
            before[t] = content(t);

        for (const QString& d : damage) {
            QFile file(m_folder + "/" + d.section(' ', 1));
            if (d.startsWith("remove")) {
                QVERIFY(file.remove());
            } else if (d.startsWith("cut")) {
                QVERIFY(file.resize(file.size() / 2));
            } else {
                QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(4));
                file.write("\xff\xff");  // the file's kind and block size
                file.close();
            }
        }
        const bool nothing = skipped.contains("sp");
        QCOMPARE(run(), nothing ? TLomviraImportResult::Unreadable : TLomviraImportResult::Incomplete);
        QCOMPARE(Messages().Texts.size(), 1);
        for (const QString& reason : reasons)
            QVERIFY2(Messages().Texts[0].contains(reason), qPrintable(Messages().Texts[0]));
        QVERIFY(Messages().Texts[0].contains("noch einmal"));
        QStringList sums;
        for (const QString& t : tables) {
            QCOMPARE(content(t), skipped.contains(t) ? before[t] : whole[t]);
            sums << checksum(t);
        }

        QDir(m_folder).removeRecursively();
        QVERIFY(writeFolder(m_folder, fixture()));
        Messages().Clear();
        QCOMPARE(run(), TLomviraImportResult::Done);
        QVERIFY(Messages().Texts.isEmpty());
        for (int i = 0; i < tables.size(); ++i) {
            QCOMPARE(content(tables[i]), whole[tables[i]]);
            if (!nothing && !skipped.contains(tables[i]))
                QCOMPARE(checksum(tables[i]), sums[i]);
        }
    }

    // The reader runs in a process of its own: one that loops is ended after
    // the processor time it may spend, one that falls silent without
    // working after the time it may stay silent; one that dies or cannot
    // get the memory it may have makes the table unreadable, and the window
    // goes on. Only the limit a case is about is tight, so that a machine
    // too busy to start the reader in time cannot end it.
    void readerThatHangsOrDiesIsGivenUp_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("cpuSeconds");
        QTest::addColumn<int>("silentSeconds");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<QString>("reason");
        const QString hangs = "die Datei ist beschädigt (das Lesen hängt)";
        QTest::newRow("loops") << "while :; do :; done" << 1 << 3600 << qint64(1) << hangs;
        QTest::newRow("falls silent") << "sleep 60" << 5 << 1 << qint64(1) << hangs;
        QTest::newRow("dies") << "kill -9 $$" << 5 << 3600 << qint64(1) << "die Datei ist beschädigt";
        // the program itself as the reader, with too little memory to load
        QTest::newRow("no memory") << "" << 5 << 3600 << qint64(16 << 20) << "";
    }
    void readerThatHangsOrDiesIsGivenUp()
    {
        QFETCH(QString, script);
        QFETCH(int, cpuSeconds);
        QFETCH(int, silentSeconds);
        QFETCH(qint64, memory);
        QFETCH(QString, reason);
        const QString program = TTestSeam::Paradox().ReaderProgram;
        const int cpu = TTestSeam::Paradox().CpuSeconds;
        const int silent = TTestSeam::Paradox().SilentSeconds;
        const qint64 limit = TTestSeam::Paradox().MemoryLimitBytes;
        if (!script.isEmpty()) {
            TTestSeam::Paradox().ReaderProgram = readerScript("reader.sh", script);
        } else {
            TTestSeam::Paradox().MemoryLimitBytes = memory;
        }
        TTestSeam::Paradox().CpuSeconds = cpuSeconds;
        TTestSeam::Paradox().SilentSeconds = silentSeconds;
        TParadoxTable t;
        const bool opened = t.Open(m_folder, "sp");
        TTestSeam::Paradox().ReaderProgram = program;
        TTestSeam::Paradox().CpuSeconds = cpu;
        TTestSeam::Paradox().SilentSeconds = silent;
        TTestSeam::Paradox().MemoryLimitBytes = limit;
        QVERIFY(!opened);
        if (!reason.isEmpty())
            QCOMPARE(t.Error(), reason);
        QVERIFY(!t.Error().isEmpty());
        // and the next table reads again
        QVERIFY2(t.Open(m_folder, "sp"), qPrintable(t.Error()));
        QCOMPARE(t.RecordCount(), 2);
    }

    // While the tables are read and merged, the window's events run.
    void windowStaysAliveDuringTheImport()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        const QString program = TTestSeam::Paradox().ReaderProgram;
        TTestSeam::Paradox().ReaderProgram = readerScript("slow.sh", "sleep 1\nexec \"" + program + "\" \"$@\"");
        TFImportLomvira w(nullptr);
        typeFolder(w);
        auto* button = w.findChild<QPushButton*>("BImport");
        QStringList seen;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { seen << (button->isEnabled() ? "idle" : "importing"); });
        tick.start(100);
        QTest::mouseClick(button, Qt::LeftButton);
        tick.stop();
        TTestSeam::Paradox().ReaderProgram = program;
        QCOMPARE(w.findChild<QLabel*>("LSportler")->text(), QString("Import beendet"));
        QVERIFY2(seen.contains("importing"), qPrintable(seen.join(',')));
        QVERIFY(Messages().Texts.isEmpty());
    }

    // The message at the end of the import waits for the person: the elapsed
    // time stands while it is open (it counted on to 300 s).
    void timeStandsWhileAMessageWaits()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        QFile te(TParadoxTable::FindFile(m_folder, "te.db"));
        QVERIFY(te.resize(te.size() - 1000));
        TFImportLomvira w(nullptr);
        typeFolder(w);
        // a box a person reads for a while: the program's loop runs meanwhile
        struct TReadingMessages : TMessageService {
            QLabel* time = nullptr;
            QStringList texts, shownBefore, shownAfter;
            void Message(const QString& text, bool) override
            {
                texts << text;
                shownBefore << time->text();
                QEventLoop reading;
                QTimer::singleShot(400, &reading, &QEventLoop::quit);
                reading.exec();
                shownAfter << time->text();
            }
            bool Question(const QString&, bool) override { return false; }
        } person;
        person.time = w.findChild<QLabel*>("LZeit");
        SetMessageService(&person);
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        SetMessageService(&Messages());
        QCOMPARE(person.texts.size(), 1);
        QVERIFY2(person.texts[0].startsWith("Der Import aus "), qPrintable(person.texts[0]));
        QCOMPARE(person.shownAfter, person.shownBefore);
        QCOMPARE(w.findChild<QLabel*>("LSportler")->text(), QString("Import unvollständig"));
    }

    // Rows whose athlete is in no row of the old athletes' table are counted
    // per table in the end message, whether one athlete or all are
    // imported; everything else arrives as from a folder without them.
    void rowsWithoutAthleteAreCounted_data()
    {
        QTest::addColumn<QString>("spid");
        QTest::newRow("all athletes") << QString();
        QTest::newRow("one athlete") << "mueller_joerg";
    }
    void rowsWithoutAthleteAreCounted()
    {
        QFETCH(QString, spid);
        const QStringList tables{"sp", "spinfo", "wk", "wo", "ueb", "te", "te_ueb"};
        addAthlete("mueller_joerg", "Müller", "Jörg");
        Mysql2()->Query("UPDATE sp SET korrektur=\"2010-01-01 00:00:00\"");
        QCOMPARE(run(spid), TLomviraImportResult::Done);
        QVERIFY(Messages().Texts.isEmpty());
        QMap<QString, QStringList> whole;
        for (const QString& t : tables) {
            whole[t] = content(t);
            Mysql2()->Query("DELETE FROM " + t);
        }

        TOldFolder f = fixture();
        f.wk << QStringList{"weg_x", "12.06.2006", "12.06.2006 20:00:00", "2", "DM", "Halle", "", "1000", "", "", "1200",
                            "", "", "2200", ""};
        for (const char* day : {"1", "2", "3"})
            f.te << QStringList{"weg_x", "05.06.2006", day, "1", "1", "1", "05.06.2006 09:00:00", "100003010", "0", "0"};
        f.te << QStringList{"", "05.06.2006", "4", "1", "1", "1", "05.06.2006 09:00:00", "100003010", "0", "0"};
        QDir(m_folder).removeRecursively();
        QVERIFY(writeFolder(m_folder, f));
        addAthlete("mueller_joerg", "Müller", "Jörg");
        Mysql2()->Query("UPDATE sp SET korrektur=\"2010-01-01 00:00:00\"");
        Messages().Clear();
        QCOMPARE(run(spid), TLomviraImportResult::Done);
        const QString folder = QDir::toNativeSeparators(m_folder);
        QCOMPARE(Messages().Texts,
                 QStringList{"Zeilen ohne passenden Sportler wurden nicht übernommen: ihr Sportler fehlt in der Tabelle der "
                             "Sportler in " + folder + ".\r- " + QDir::toNativeSeparators(m_folder + "/Wk.Db")
                             + " (Wettkämpfe): 1 Zeile\r- " + QDir::toNativeSeparators(m_folder + "/te.DB")
                             + " (Trainingseinheiten und ihre Übungen): 4 Zeilen"});
        for (const QString& t : tables)
            QCOMPARE(content(t), whole[t]);
    }

    void mergesAnAthlete()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg", "\"1985-01-01\"");
        addAthlete("m%_joerg", "M%", "Jörg");
        // somebody else's wrong total stays as it is
        Mysql2()->Query("INSERT wk SET spid=\"other\",datum=\"2006-01-01\",rei1=1000,sto1=1200,zk=5,del=\"N\","
                      "korrektur=\"2006-01-01 00:00:00\"");
        // a local information record changed later than the old one stays
        Mysql2()->Query("INSERT spinfo SET spid=\"mueller_joerg\",art=\"Verein\",von=\"2002-01-01\",zeit=\"00:00:00\","
                      "info_text=\"lokal\",del=\"N\",korrektur=\"2007-01-01 00:00:00\"");
        QCOMPARE(run(), TLomviraImportResult::Done);
        // a "%" in a local name is no pattern
        QCOMPARE(Messages().Texts, QStringList{"Sportler M%, Jörg in Lomvira-Datenbank nicht gefunden!"});

        const QString id = "spid=\"mueller_joerg\"";
        QCOMPARE(Mysql2()->QueryValue("SELECT geb FROM sp WHERE " + id), QString("1985-01-01"));
        QCOMPARE(Mysql2()->QueryValue("SELECT adresse FROM sp WHERE " + id), QString("Hauptstraße 5, Leipzig"));
        QCOMPARE(Mysql2()->QueryValue("SELECT user FROM sp WHERE " + id), QString("lomvira"));

        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(CONCAT(von,'>',IFNULL(bis,''),'=',info_text) ORDER BY von) "
                                    "FROM spinfo WHERE " + id),
                 QString("2002-01-01>2004-06-01=lokal,2004-06-01>=Chemie \"Leipzig\""));

        QCOMPARE(Mysql2()->QueryValue("SELECT CONCAT_WS('/',gew,rei1,rei2,rei3,sto1,sto2,sto3,zk,bem) FROM wk WHERE " + id
                                    + " AND datum=\"2006-06-12\""),
                 QString("9420/1200/-1250/1250/1500/-1550/-1550/2750/gut\\gemacht"));
        // before 1 May 2005 the stored total counts; "x" is no weight
        QCOMPARE(Mysql2()->QueryValue("SELECT CONCAT_WS('/',IFNULL(gew,'null'),zk) FROM wk WHERE " + id
                                    + " AND datum=\"2004-03-10\""),
                 QString("null/2200"));
        QCOMPARE(Mysql2()->QueryInt("SELECT zk FROM wk WHERE spid=\"other\""), 5);

        QCOMPARE(Mysql2()->QueryValue("SELECT CONCAT_WS('/',IFNULL(bel,'null'),wklg,verletzt,bem_ist) FROM wo WHERE " + id),
                 QString("null/WK/0/Wettkampfwoche mit Übernachtung"));
        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(CONCAT_WS('/',ueb,wh,mhg,bw,IFNULL(bwsg,'null'),bwsganz) ORDER BY ueb) "
                                    "FROM ueb WHERE " + id),
                 QString("1/40/1000/1200/3/5,2/20/900/1000/null/5"));

        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(CONCAT(tag,spi) ORDER BY tag,spi) FROM te WHERE " + id),
                 QString("1I,1P,2I,2P"));
        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(CONCAT(tag,spi,'=',lststbem) ORDER BY tag,spi) FROM te_ueb WHERE " + id),
                 "1I=100003010,1P=100003010;110002020,2P=" + fixture().te[1][7]);

        // a second run over the same folder changes nothing
        QStringList before;
        for (const char* t : {"spinfo", "wk", "wo", "ueb", "te", "te_ueb"})
            before << checksum(t);
        Messages().Clear();
        QCOMPARE(run("mueller_joerg"), TLomviraImportResult::Done);
        QVERIFY(Messages().Texts.isEmpty());
        QStringList after;
        for (const char* t : {"spinfo", "wk", "wo", "ueb", "te", "te_ueb"})
            after << checksum(t);
        QCOMPARE(after, before);
    }

    // The import leaves the stamps of rows whose values it does not change;
    // a row whose value it derives (an end date, a total, a field filled
    // in) is stamped one second past its own version. An edit made on
    // another installation after that version, before the import, still
    // wins at the next exchange.
    void derivedValuesKeepTheirAge()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        addAthlete("meier_karl", "Meier", "Karl", "\"1990-01-01\"");
        Mysql2()->Query("UPDATE sp SET korrektur=\"2010-01-01 00:00:00\",korrektur2=\"2010-01-01 00:00:00\"");
        Mysql2()->Query("INSERT spinfo SET spid=\"mueller_joerg\",art=\"Verein\",von=\"2002-01-01\",zeit=\"00:00:00\","
                        "info_text=\"lokal\",del=\"N\",korrektur=\"2007-01-01 00:00:00\"");
        QCOMPARE(run(), TLomviraImportResult::Done);
        const auto stamp = [](const QString& sql) { return Mysql2()->QueryValue(sql); };
        // Müller gains his address, Meier nothing (his birthday is known,
        // the old row has no address or telephone)
        QCOMPARE(stamp("SELECT korrektur FROM sp WHERE spid=\"mueller_joerg\""), QString("2010-01-01 00:00:01"));
        QCOMPARE(stamp("SELECT CONCAT(korrektur,' ',korrektur2,' ',IFNULL(user,'-')) FROM sp WHERE spid=\"meier_karl\""),
                 QString("2010-01-01 00:00:00 2010-01-01 00:00:00 -"));
        // the chained end of the local record, and the recomputed total
        QCOMPARE(stamp("SELECT CONCAT(bis,' ',korrektur) FROM spinfo WHERE von=\"2002-01-01\""),
                 QString("2004-06-01 2007-01-01 00:00:01"));
        QCOMPARE(stamp("SELECT CONCAT(zk,' ',korrektur) FROM wk WHERE datum=\"2006-06-12\""),
                 QString("2750 2006-06-12 20:00:01"));
        QVERIFY(stamp("SELECT korrektur2 FROM wk WHERE datum=\"2006-06-12\"") > QString("2020"));

        // edits another installation made in 2015 arrive afterwards: they win
        const QString file = TestProgramDir() + "/spaeter.bak";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("DELETE FROM wk WHERE spid=\"mueller_joerg\" AND datum=\"2006-06-12\" AND zeit=\"00:00:00\" AND "
                "korrektur<\"2015-03-01 10:00:00\"\r\n"
                "INSERT IGNORE INTO wk VALUES (\"mueller_joerg\",\"2006-06-12\",\"00:00:00\",\"N\",\"2015-03-01 "
                "10:00:00\",NOW(),\"b\",\"2\",\"DM\",\"Leipzig\",\"9420\",\"1200\",\"-1250\",\"1250\",\"1500\","
                "\"-1550\",\"-1550\",\"2750\",\"korrigiert\")\r\n"
                "DELETE FROM spinfo WHERE spid=\"mueller_joerg\" AND art=\"Verein\" AND von=\"2002-01-01\" AND "
                "zeit=\"00:00:00\" AND korrektur<\"2015-03-01 10:00:00\"\r\n"
                "INSERT IGNORE INTO spinfo VALUES (\"mueller_joerg\",\"Verein\",\"2002-01-01\",\"00:00:00\",\"N\","
                "\"2015-03-01 10:00:00\",NOW(),\"b\",\"2004-06-01\",\"SV Halle 02\",NULL)\r\n");
        f.close();
        const TExchangeResult in = ImportFile(*Mysql2(), nullptr, file, false);
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        QCOMPARE(in.Changed, 2);
        QCOMPARE(stamp("SELECT bem FROM wk WHERE datum=\"2006-06-12\""), QString("korrigiert"));
        QCOMPARE(stamp("SELECT info_text FROM spinfo WHERE von=\"2002-01-01\""), QString("SV Halle 02"));
    }

    // A cancelled import ends after the table it works on; its messages
    // (an athlete not found) go to the window's hook
    void cancelEndsAfterTheRunningTable()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        addAthlete("a_fehlt", "A", "Fehlt");
        QStringList athletes, messages;
        int asked = 0;
        TLomviraImportHooks hooks;
        hooks.Athlete = [&](const QString& a) { athletes << a; };
        hooks.Message = [&](const QString& m) { messages << m; };
        hooks.Cancel = [&] { return ++asked > 4; };  // two athletes, then two tables
        QCOMPARE(ImportLomvira({m_folder, QString(), QDate(1980, 1, 1)}, Mysql()->Login(), hooks),
                 TLomviraImportResult::Cancelled);
        QCOMPARE(athletes, (QStringList{"A, Fehlt", "Müller, Jörg"}));
        QCOMPARE(messages, QStringList{"Sportler A, Fehlt in Lomvira-Datenbank nicht gefunden!"});
        QVERIFY(Messages().Texts.isEmpty());
        // information records and competitions, chained and totalled; the
        // weeks, targets and units not
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM spinfo"), 2);
        QCOMPARE(Mysql2()->QueryInt("SELECT zk FROM wk WHERE datum=\"2006-06-12\""), 2750);
        for (const char* t : {"wo", "ueb", "te", "te_ueb"})
            QCOMPARE(Mysql2()->QueryInt(QString("SELECT COUNT(*) FROM %1").arg(t)), 0);
        // run again, it completes
        QCOMPARE(ImportLomvira({m_folder, "mueller_joerg", QDate(1980, 1, 1)}, Mysql()->Login()), TLomviraImportResult::Done);
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM te_ueb"), 3);
    }

    // Each old row replaces its older local copy in one statement: between
    // any two statements (where a kill may end the import) every local row
    // is there, as it was or as imported.
    void noRowMissingBetweenStatements()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        for (const char* entry : {"1,1,\"P\"", "1,1,\"I\"", "2,1,\"P\""})
            Mysql2()->Query(QStringLiteral("INSERT te_ueb (spid,wodate,tag,pos,spi,te,korrektur) VALUES "
                                           "(\"mueller_joerg\",\"2006-06-05\",") +
                            entry + ",1,\"2000-01-01 00:00:00\")");
        Mysql2()->Query("INSERT wo SET spid=\"mueller_joerg\",wodate=\"2006-06-05\",korrektur=\"2000-01-01 00:00:00\"");
        QStringList seen;
        bool inside = false;
        struct TUnhook {
            ~TUnhook() { TTestSeam::Db().AfterStatement = nullptr; }
        } unhook;
        TTestSeam::Db().AfterStatement = [&] {
            if (inside)
                return;
            inside = true;
            seen << Mysql2()->QueryValue("SELECT CONCAT((SELECT COUNT(*) FROM te_ueb),'/',(SELECT COUNT(*) FROM wo))");
            inside = false;
        };
        QCOMPARE(run(), TLomviraImportResult::Done);
        TTestSeam::Db().AfterStatement = nullptr;
        QVERIFY(seen.size() > 10);
        QCOMPARE(seen.filter("3/1").size(), seen.size());
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM te_ueb WHERE user=\"lomvira\""), 3);
    }

    void newerOldRowsReplaceOlderLocalOnes()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        Mysql2()->Query("INSERT wk SET spid=\"mueller_joerg\",datum=\"2006-06-12\",zeit=\"00:00:00\",wk=\"alt\",del=\"N\","
                      "korrektur=\"2006-01-01 00:00:00\"");
        Mysql2()->Query("INSERT wo SET spid=\"mueller_joerg\",wodate=\"2006-06-05\",wklg=\"neu\",del=\"N\","
                      "korrektur=\"2006-06-05 09:00:00\"");
        // only rows changed from the start day on
        QCOMPARE(run(QString(), QDate(2004, 6, 5)), TLomviraImportResult::Done);
        QCOMPARE(Mysql2()->QueryValue("SELECT wk FROM wk WHERE datum=\"2006-06-12\""), QString("DM"));
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM wk"), 1);
        // equal korrektur: the local row stays
        QCOMPARE(Mysql2()->QueryValue("SELECT wklg FROM wo"), QString("neu"));
        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(info_text ORDER BY von) FROM spinfo"), QString("Chemie \"Leipzig\""));
    }

    void windowImportsAsAPersonDoes()
    {
        addAthlete("mueller_joerg", "Müller", "Jörg");
        addAthlete("meier_karl", "Meier", "Karl");
        TFImportLomvira w(nullptr);
        w.show();
        QVERIFY(WaitExposed(&w));
        // not privileged ("tester"): everything from 1980 on, no start day to choose
        QVERIFY(!w.findChild<TTeDateEdit*>("von")->isVisible());
        QVERIFY(!w.findChild<QCheckBox*>("Chkomplett")->isVisible());
        QCOMPARE(w.findChild<TTeDateEdit*>("von")->text(), QString("01.01.1980"));
        auto* folder = w.findChild<QLineEdit*>("Verz_Lomvira");
        folder->setFocus();
        QTest::keyClicks(folder, m_folder);
        auto* athlete = w.findChild<TTeIDComboBox*>("awspid");
        athlete->SelectID("meier_karl");
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QCOMPARE(Messages().Texts, QStringList());
        QCOMPARE(w.findChild<QLabel*>("LSportler")->text(), QString("Import beendet"));
        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(DISTINCT spid) FROM spinfo"), QString("meier_karl"));
        QVERIFY(w.findChild<QPushButton*>("BImport")->isEnabled());
        // the weeks' table gone: the rest comes, the window says what is missing
        QVERIFY(QFile::remove(TParadoxTable::FindFile(m_folder, "wo.db")));
        athlete->SelectID("mueller_joerg");
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QCOMPARE(w.findChild<QLabel*>("LSportler")->text(), QString("Import unvollständig"));
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("wo.db (Wochen): Datei nicht gefunden"));
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM te_ueb WHERE spid=\"mueller_joerg\""), 3);
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM wo"), 0);
        QVERIFY(w.findChild<QPushButton*>("BImport")->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("BClose")->isEnabled());
        QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(IniFile()->ReadString("FImportLomvira", "Verz_Lomvira", ""), m_folder);
    }

    void privilegedUsersChooseTheStartDay()
    {
        const QString user = Mysql()->User();
        Mysql()->SetUser("admin");
        TFImportLomvira w(nullptr);
        w.show();
        QVERIFY(WaitExposed(&w));
        auto* von = w.findChild<TTeDateEdit*>("von");
        auto* komplett = w.findChild<QCheckBox*>("Chkomplett");
        QVERIFY(von->isVisible());
        QVERIFY(komplett->isVisible());
        QTest::mouseClick(komplett, Qt::LeftButton);
        QCOMPARE(von->text(), QString("01.01.1980"));
        QTest::mouseClick(komplett, Qt::LeftButton);
        QCOMPARE(von->Date(), QDate::currentDate().addDays(-14));
        QTest::mouseClick(komplett, Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton*>("BClose"), Qt::LeftButton);
        Mysql()->SetUser(user);
        // the next opening starts two weeks back again
        QCOMPARE(IniFile()->ReadString("FImportLomvira", "von", ""), DateToStr(QDate::currentDate().addDays(-14)));
        QCOMPARE(IniFile()->ReadString("FImportLomvira", "Chkomplett", ""), QString("0"));
    }
};

LOM_WINDOW_TEST_MAIN(TestImportLomvira)
#include "tst_importlomvira.moc"
