/*
 * Tests the exchange scripts, files with one SQL statement per CR LF line: rows are exported from
 * an embedded database, replayed into a MariaDB server started for the test and into a second
 * embedded database, and compared byte for byte through QUOTE dumps. The tests cover how korrektur
 * decides between copies, the since filter and exclusions, and lines refused before anything runs.
 * They also cover stops on a full disk, a damaged table, a lost server or a cancel, as well as
 * macrocycle files, bookkeeping that never travels, sliced reads, views and file names.
 * initTestCase sets up the three connections and the folder that every test shares. init empties
 * every table of all three connections and the message list, so each test starts from empty tables
 * and sees only its own messages.
 */
#include "testsupport.h"
#include "testseam.h"

#include "exchange.h"
#include "intent.h"
#include "mysqlobj.h"
#include "repair.h"
#include "makrozyklus.h"
#include "mariadbserver.h"
#include "tableroles.h"
#include "transfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <limits>

namespace {

// Three time stamps an hour apart; as text they sort the same way as in time, so korrektur
// comparisons and string comparisons agree on kOld < kNow < kNew.
const QString kOld = QStringLiteral("2021-06-01 11:00:00");
const QString kNow = QStringLiteral("2021-06-01 12:00:00");
const QString kNew = QStringLiteral("2021-06-01 13:00:00");

// A text with everything that could break a line or a literal: quotes, a
// backslash, CR, LF, Ctrl-Z, umlauts, the Windows-1252 bytes 0x80..0x9F the
// connection stores as they are, and a NUL, as an SQL literal.
QString trickyLiteral(const QString& lead)
{
    // Quotes, backslash, CR, LF and Ctrl-Z go into the plain text, so TMysqlObj::Escape has to
    // turn each of them into a form that keeps the literal on one line.
    QString s = lead + QStringLiteral(" \"Jo\" 'x' \\ Weiß äöüÄÖÜ\r\nzwei\rdrei\nvier") + QChar(0x1A);
    // Each value becomes a QChar with that code point; 0xA0 and 0xFF lie outside 0x80..0x9F and
    // sit at its edges.
    for (int c : {0x80, 0x81, 0x8A, 0x9C, 0x9F, 0xA0, 0xFF})
        s += QChar(c);
    // The \0 escape and "Ende" are added after Escape ran, so they stay an escape that the server
    // stores as a NUL byte instead of an escaped backslash; roundTripKeepsEveryByte checks exactly
    // that.
    return QLatin1Char('"') + TMysqlObj::Escape(s) + QStringLiteral("\\0Ende\"");
}

// Uses MariaDB's INSERT ... SET form without INTO. A failing QVERIFY2 here records the failure and
// leaves only put, so the calling test keeps running and may report follow-on failures.
void put(TMysqlObj& db, const QString& table, const QString& sets)
{
    db.Query(QStringLiteral("INSERT ") + table + QStringLiteral(" SET ") + sets);
    QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));
}

// Rows in every table, NULL and the empty text side by side.
void fillEveryTable(TMysqlObj& db)
{
    // Fixed korrektur and korrektur2 for every row that takes k; dump leaves korrektur2 out, so
    // only korrektur takes part in comparisons.
    const QString k = QStringLiteral(",korrektur=\"2020-01-02 03:04:05\",korrektur2=\"2020-01-02 03:04:05\"");
    // One tricky literal, reused in every text column that should carry the hard bytes.
    const QString t = trickyLiteral(QStringLiteral("T"));
    // name and adresse carry the tricky text, vorname the empty text and geb NULL, so a dump tells
    // the cases apart.
    put(db, "sp", "spid=\"müller_jö\",user=\"tester\",name=" + t + ",vorname=\"\",sex=0,geb=NULL,adresse=" + t + k);
    // A deleted athlete (del="Y") with an empty telefon; it travels like any other row.
    put(db, "sp", "spid=\"b_a\",del=\"Y\",name=\"B\",vorname=\"A\",sex=1,geb=\"1990-05-06\",telefon=\"\"" + k);
    put(db, "spinfo", "spid=\"müller_jö\",art=\"GEW\",von=\"2020-01-06\",info_text=" + t + ",info_zahl=81" + k);
    put(db, "wk", "spid=\"müller_jö\",datum=\"2020-03-01\",wkart=2,wk=" + t + ",ort=\"\",rei1=-100,bem=NULL" + k);
    put(db, "wo", "spid=\"müller_jö\",wodate=\"2020-01-06\",bel=2,bem_soll=" + t + ",bem_plan=\"\",bem_ist=NULL" + k);
    put(db, "ueb", "spid=\"müller_jö\",wodate=\"2020-01-06\",ueb=3,wh=120,mhg=NULL" + k);
    put(db, "te", "spid=\"müller_jö\",wodate=\"2020-01-06\",tag=1,te=1,spi=\"I\",von=\"09:30:00\",bem=" + t + k);
    // The first of two te_ueb rows; roundTripKeepsEveryByte expects the memo line "te_ueb: 2".
    put(db, "te_ueb", "spid=\"müller_jö\",wodate=\"2020-01-06\",tag=1,te=1,pos=1,spi=\"I\",ueb=3,lststbem="
                          "\"70/3 80/2 2x 90/1\"" + k);
    // The second row has an empty spi, which shows up as "" in the exported te_ueb line checked in
    // roundTripKeepsEveryByte.
    put(db, "te_ueb", "spid=\"müller_jö\",wodate=\"2020-01-06\",tag=1,te=1,pos=2,spi=\"\",ueb=4,lststbem=\"\"" + k);
    put(db, "maz", "id=\"M1\",bez=" + t + ",von=\"2020-01-06\",sex=0,bem=\"\"" + k);
    put(db, "maz_sp", "mazid=\"M1\",spid=\"müller_jö\",gew=81,bem=" + t + k);
    // user_login and transfer rows belong to the installation's bookkeeping, so exports must leave
    // them out.
    put(db, "user_login", "id=\"L1\",user=\"tester\",zeit=\"2020-01-02 03:04:05\"" + k);
    put(db, "transfer", "gruppe=\"G\",spid=\"müller_jö\",senden=\"Y\"" + k);
    // normen gets no korrektur at all; no export may carry it.
    put(db, "normen", "sex=0,akl=1,gkl=2,gklbez=\"-81\",zk=300");
}


// Removes rows only, so the schema of every table listed by DatabaseTables stays in place for the
// next test.
void clearAll(TMysqlObj& db)
{
    for (const QString& t : DatabaseTables(db))
        db.Query(QStringLiteral("DELETE FROM ") + t);
}

// Every row of a table byte for byte (QUOTE tells NULL from the empty text
// and shows NUL and the line breaks), korrektur2 left out: the receiver sets
// it to its own time.
QStringList dump(TMysqlObj& db, const QString& table)
{
    // WHERE 1<>1 returns no rows, only the result's column names, which fill Columns() for the
    // list below.
    db.Query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1<>1"));
    QStringList quoted;
    for (const QString& c : std::as_const(db.Columns()))
        if (c != QLatin1String("korrektur2"))
            quoted << QStringLiteral("QUOTE(`") + c + QStringLiteral("`)");
    QStringList rows;
    // CONCAT_WS joins the QUOTE'd columns with '|'. QUOTE turns NULL into the text NULL, so
    // CONCAT_WS never skips a column and each row becomes one string.
    db.Query(QStringLiteral("SELECT CONCAT_WS('|',") + quoted.join(QLatin1Char(',')) + QStringLiteral(") FROM ") + table);
    while (db.Next())
        rows << db.Field(1);
    // SELECT without ORDER BY has no fixed order, so sorting makes two dumps of the same rows
    // compare equal.
    rows.sort();
    return rows;
}

// Dumps every table, including those that stay in the installation, so a replay can be shown to
// leave even those unchanged.
QMap<QString, QStringList> dumpAll(TMysqlObj& db)
{
    QMap<QString, QStringList> all;
    for (const QString& t : DatabaseTables(db))
        all[t] = dump(db, t);
    return all;
}

// The tables that travel between installations, dumped.
QMap<QString, QStringList> dumpData(TMysqlObj& db)
{
    // Only the tables for which StaysInInstallation is false, the ones whose rows an export
    // carries.
    QMap<QString, QStringList> all;
    for (const QString& t : DatabaseTables(db))
        if (!StaysInInstallation(t))
            all[t] = dump(db, t);
    return all;
}

// CHECKSUM TABLE of every table: what a file changed, if anything.
QStringList checksums(TMysqlObj& db)
{
    QStringList sums;
    for (const QString& t : DatabaseTables(db)) {
        // Field(2) is the checksum column of CHECKSUM TABLE, whose first column is the table name;
        // equal lists before and after a replay mean no table changed.
        db.Query(QStringLiteral("CHECKSUM TABLE ") + t);
        sums << t + QLatin1Char('=') + db.Field(2);
    }
    return sums;
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty content.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // WriteOnly truncates an existing file; the QFile closes and flushes it when it goes out of
    // scope.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Holds the state all tests share: db exports, remote is the connection to the server started in
// initTestCase, db2 receives second-hop replays, and dir is the folder every test writes its files
// into.
class TestExchange : public QObject {
    Q_OBJECT
    TMysqlObj db;   // the embedded "zudevivid"
    TMysqlObj db2;  // a second embedded database, the other installation
    // A MariaDB server that initTestCase starts and cleanupTestCase stops;
    // lostServerStopsReplayAndRerunConverges stops and restarts it in between.
    TMariaDbServer server;
    TMysqlObj remote;
    // The exchange folder below TestProgramDir, created in initTestCase.
    QString dir;

    // Builds a file name inside dir with a forward slash, whatever the platform.
    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false));
        // The second database is created through db, because db2 can only connect once zudevivid2
        // exists; latin1 is its default character set, as the tests expect from the schema.
        db.Query("CREATE DATABASE IF NOT EXISTS zudevivid2 DEFAULT CHARACTER SET latin1");
        QVERIFY(db2.Connect("localhost", "tester", "", "zudevivid2", false));
        // The schema statements run without their errors being checked; the tests that follow rely
        // on the resulting tables.
        for (const QString& stmt : SchemaStatements())
            db2.Query(stmt);
        QVERIFY2(server.Start(), qPrintable(server.Error));
        // remote connects to the database of the same name on the test server, which the import
        // tests fill from files.
        QVERIFY(remote.Connect(server.Host(), server.User, server.Password, "zudevivid", false));
        dir = TestProgramDir() + QStringLiteral("/exchange");
        QDir().mkpath(dir);
    }

    void init()
    {
        // Clearing the collected messages first lets tests assert that a run raised no message at
        // all.
        Messages().Clear();
        // Every table of all three connections is emptied, so no test sees rows from an earlier
        // one.
        for (TMysqlObj* c : {&db, &db2, &remote})
            clearAll(*c);
    }

    // embedded -> real server -> second embedded database, byte for byte;
    // the replays run on worker threads with connections of their own
    void roundTripKeepsEveryByte()
    {
        fillEveryTable(db);
        TExchangeMemo memo;
        // An empty since and empty exclusions mean every row of every travelling table; a folder
        // ending in '/' gets the database name plus .bak as its file name.
        const TExchangeResult out = ExportTables(db, &memo, dir + "/", "", "");
        QVERIFY2(out.Ok, qPrintable(out.Error));
        QCOMPARE(out.FileName, path("zudevivid.bak"));
        // The memo starts and ends with fixed texts and has one "table: rows" line per exported
        // table; normen gets no line.
        QStringList lines = memo.Lines();
        QCOMPARE(lines.first(), QString("Daten werden aus localhost exportiert!"));
        QCOMPARE(lines.last(), QString("Datenexport beendet!!!"));
        QVERIFY(lines.contains("te_ueb: 2"));
        QVERIFY(lines.filter("normen").isEmpty());
        const QByteArray file = readFile(out.FileName);
        QVERIFY(!file.contains("normen"));
        // CR LF ends every statement, and the count below shows there is no bare LF, so the CR and
        // LF of the tricky text were written as escapes.
        QVERIFY(file.endsWith("\r\n"));
        // every statement on its line: the line breaks are all CR LF ones
        QCOMPARE(file.count('\n'), file.count("\r\n"));
        // Each exported row is one INSERT IGNORE statement, so their count equals out.Rows.
        QCOMPARE(file.count("INSERT IGNORE INTO"), int(out.Rows));
        // Every value, numbers included, is written as a quoted literal, and the key is written as
        // raw Latin-1 bytes.
        QVERIFY(file.contains("INSERT IGNORE INTO te_ueb VALUES (\"m\xfcller_j\xf6\",\"2020-01-06\",\"1\",\"1\",\"2\",\"\","));

        TExchangeResult in;
        // The replay runs on a worker thread with a connection of its own, made from remote's
        // login by ConnectLike; if that connect fails, in keeps its default and the check below
        // fails.
        RunInWorker([&] {
            TMysqlObj conn;
            if (ConnectLike(conn, remote.Login()))
                in = ImportFile(conn, nullptr, out.FileName, false);
        });
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        // The server held none of the rows, so each exported row counts as inserted and none as
        // changed.
        QCOMPARE(in.Inserted, out.Rows);
        QCOMPARE(in.Changed, 0);
        const auto source = dumpData(db);
        // Only the travelling tables are compared; korrektur2 is never dumped, because the
        // receiver sets it to its own time.
        QCOMPARE(dumpData(remote), source);
        // the sender's bookkeeping stayed at home
        for (const char* t : {"transfer", "user_login", "normen"})
            QCOMPARE(dump(remote, t), QStringList());
        // QUOTE shows a stored NUL as \0. The doubled backslash would mean an escaped backslash
        // was stored instead, so the check requires the first and rules out the second.
        QVERIFY(!source.value("sp").join("").contains("\\\\0Ende") && source.value("sp").join("").contains("\\0Ende"));

        // Exporting back from the server must give a file identical to the first export, which
        // shows that the server stored the same bytes.
        const TExchangeResult back = ExportTables(remote, nullptr, path("vom_server.bak"), "", "");
        QVERIFY2(back.Ok, qPrintable(back.Error));
        QCOMPARE(readFile(back.FileName), file);
        TExchangeResult in2;
        RunInWorker([&] {
            TMysqlObj conn;
            if (ConnectLike(conn, db2.Login()))
                in2 = ImportFile(conn, nullptr, back.FileName, false);
        });
        QVERIFY2(in2.Ok && in2.FailedStatements == 0, qPrintable(in2.Summary()));
        // A full dump, bookkeeping tables included, taken to show that a second replay leaves db2
        // exactly as it is.
        auto second = dumpAll(db2);
        QCOMPARE(dumpData(db2), source);

        // a second replay changes nothing, not even korrektur2
        const QString stamps = db2.QueryValue("SELECT GROUP_CONCAT(korrektur2 ORDER BY spid) FROM sp");
        // This replay runs on the test thread with db2 itself. Every stored row has the file's
        // korrektur, so no DELETE guarded by korrektur< matches, and every INSERT IGNORE meets an
        // existing key.
        const TExchangeResult again = ImportFile(db2, nullptr, back.FileName, false);
        QCOMPARE(again.Processed, in2.Processed);
        QCOMPARE(again.Changed, 0);
        QCOMPARE(again.Inserted, 0);
        QCOMPARE(dumpAll(db2), second);
        QCOMPARE(db2.QueryValue("SELECT GROUP_CONCAT(korrektur2 ORDER BY spid) FROM sp"), stamps);
    }

    // the stock client replays the same file (one ';' per line is all it
    // needs besides) into the server and ends with the same tables
    void stockClientReplaysTheFile()
    {
        fillEveryTable(db);
        // normen is excluded by name here, and the file name is given whole instead of a folder.
        const TExchangeResult out = ExportTables(db, nullptr, path("stock.bak"), "", "normen");
        QVERIFY(out.Ok);
        QByteArray script;
        // The file has no statement terminators: each non-empty line is trimmed, which drops its
        // CR, and gets a ';' for the client.
        for (const QByteArray& line : readFile(out.FileName).split('\n'))
            if (!line.trimmed().isEmpty())
                script += line.trimmed() + ";\n";
        QProcess client;
        // findExecutable gives an empty path when no mariadb client is found; start then fails and
        // waitForStarted reports it.
        QString program = QStandardPaths::findExecutable("mariadb");
        client.start(program, {"--no-defaults", "-h127.0.0.1", QString("-P%1").arg(server.Port), "-u" + server.User,
                               "-p" + server.Password, "--default-character-set=latin1", "--binary-mode", "zudevivid"});
        // -1 waits without a timeout, both for the start and for the end of the client.
        QVERIFY(client.waitForStarted(-1));
        client.write(script);
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(-1));
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
        // The client's replay must leave the server with the same travelling tables as the source.
        QCOMPARE(dumpData(remote), dumpData(db));
    }

    void korrekturDecides_data()
    {
        // Worked cases: kOld < kNow, so the file's DELETE ... korrektur<kNow removes the older
        // copy and the INSERT replaces it (changed 1). An equal or newer copy survives the DELETE,
        // and INSERT IGNORE then skips its key. With force the receiver's korrektur no longer
        // counts, so a newer copy is overwritten too.
        QTest::addColumn<QString>("receiver");  // korrektur of the receiving copy, empty: no copy
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("incomingWins");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("inserted");
        QTest::newRow("missing row is inserted") << QString() << false << true << 0 << 1;
        QTest::newRow("older copy is replaced") << kOld << false << true << 1 << 0;
        QTest::newRow("equal copy stays") << kNow << false << false << 0 << 0;
        QTest::newRow("newer copy stays") << kNew << false << false << 0 << 0;
        QTest::newRow("force: missing row") << QString() << true << true << 0 << 1;
        QTest::newRow("force: older copy") << kOld << true << true << 1 << 0;
        QTest::newRow("force: equal copy") << kNow << true << true << 1 << 0;
        QTest::newRow("force: newer copy overwritten") << kNew << true << true << 1 << 0;
    }

    void korrekturDecides()
    {
        QFETCH(QString, receiver);
        QFETCH(bool, force);
        QFETCH(bool, incomingWins);
        QFETCH(int, changed);
        QFETCH(int, inserted);
        // korrektur2=NOW() puts both rows after the since date of the export below; korrektur is
        // kNow for both.
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-04\",bem_ist=\"von dort\",korrektur=\"" + kNow
                          + "\",korrektur2=NOW()");
        // and a row the receiver lacks, in the same statement
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-11\",korrektur=\"" + kNow + "\",korrektur2=NOW()");
        // The since date in dd.MM.yyyy form selects by korrektur2, as sinceAndExclusions shows;
        // both rows qualify, so the file holds two DELETE/INSERT pairs.
        const TExchangeResult out = ExportTables(db, nullptr, path("k.bak"), "05.07.2005", "");
        QCOMPARE(out.Rows, 2);
        // An empty receiver stamp means the row is missing on the receiving side.
        if (!receiver.isEmpty())
            put(db2, "wo", "spid=\"x_y\",wodate=\"2005-07-04\",bem_ist=\"von hier\",korrektur=\"" + receiver
                               + "\",korrektur2=\"2001-01-01 00:00:00\"");
        const TExchangeResult in = ImportFile(db2, nullptr, path("k.bak"), force);
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        // Two rows written as DELETE/INSERT pairs make four processed statements.
        QCOMPARE(in.Processed, 4);
        QCOMPARE(in.Changed, changed);
        // The +1 is the second row, for 2005-07-11, which the receiver never holds.
        QCOMPARE(in.Inserted, inserted + 1);
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM wo"), 2);
        db2.Query("SELECT bem_ist, korrektur, korrektur2 FROM wo WHERE wodate=\"2005-07-04\"");
        QCOMPARE(db2.Field(1), incomingWins ? QString("von dort") : QString("von hier"));
        // korrektur travels as written, so a received copy carries kNow and a kept one the
        // receiver's stamp.
        QCOMPARE(db2.Field(2), incomingWins ? kNow : receiver);
        // a kept copy is not touched at all; a received one counts as changed here
        if (incomingWins)
            QVERIFY(db2.Field(3) > QString("2020"));
        else
            QCOMPARE(db2.Field(3), QString("2001-01-01 00:00:00"));
    }

    void sinceAndExclusions()
    {
        // korrektur2 at 23:59:59 on 04.07. against the since date 05.07.2005: this row stays out.
        put(db, "sp", "spid=\"alt\",korrektur=\"2005-07-04 10:00:00\",korrektur2=\"2005-07-04 23:59:59\"");
        // korrektur2 at midnight of the since day: the day counts from its start, so this row goes
        // in.
        put(db, "sp", "spid=\"neu\",korrektur=\"2005-07-04 10:00:00\",korrektur2=\"2005-07-05 00:00:00\"");
        put(db, "transfer", "gruppe=\"G\",spid=\"neu\",korrektur=NULL,korrektur2=NOW()");
        put(db, "user_login", "id=\"L\",korrektur=NULL,korrektur2=NOW()");
        TExchangeMemo memo;
        const TExchangeResult out =
            ExportTables(db, &memo, path("since.bak"), "05.07.2005", "katalog;transfer;user_login");
        QCOMPARE(out.Rows, 1);
        const QByteArray file = readFile(out.FileName);
        QVERIFY(file.contains("\"neu\"") && !file.contains("\"alt\""));
        QVERIFY(!file.contains("transfer") && !file.contains("user_login"));
        QVERIFY(memo.Lines().contains("sp: 1"));
        QVERIFY(memo.Lines().filter("transfer").isEmpty());
        // without exclusions (the synchronisation) the installation's own
        // tables still stay out
        const TExchangeResult all = ExportTables(db, nullptr, path("all.bak"), "", "");
        QCOMPARE(all.Rows, 2);
        QVERIFY(!readFile(all.FileName).contains("transfer") && !readFile(all.FileName).contains("user_login"));
    }

    // a line the program does not write is refused with its number, and
    // nothing of the file runs, not even the lines before it
    void foreignLineRefused_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("other statement") << QByteArray("DROP TABLE sp");
        QTest::newRow("second statement behind") << QByteArray("INSERT IGNORE INTO sp VALUES (\"z\");DROP TABLE sp");
        QTest::newRow("subquery as value") << QByteArray("INSERT IGNORE INTO sp VALUES (\"z\",(SELECT 1))");
        QTest::newRow("other database") << QByteArray("INSERT IGNORE INTO mysql.user VALUES (\"z\")");
        QTest::newRow("open literal") << QByteArray("INSERT IGNORE INTO sp VALUES (\"z)");
        QTest::newRow("comment") << QByteArray("REPLACE sp VALUES (\"z\") /* x */");
        QTest::newRow("free update") << QByteArray("UPDATE ueb SET del=\"Y\"");
        QTest::newRow("update with other condition")
            << QByteArray("UPDATE ueb SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=\"u\" WHERE spid=\"a\" OR 1");
        QTest::newRow("delete without its insert")
            << QByteArray("DELETE FROM sp WHERE spid=\"a\" AND korrektur<\"2020-01-01 00:00:00\"");
        // a line no export can write, read only as far as that
        QTest::newRow("line longer than any export writes")
            << "INSERT IGNORE INTO sp VALUES (\"" + QByteArray(8 << 20, 'x') + "\")";
        // the server would cut the text to the column's 20 characters
        QTest::newRow("text longer than its column")
            << QByteArray("INSERT IGNORE INTO sp VALUES (\"z\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,"
                          "\"Zweiundzwanzig Zeichen\",NULL,NULL,NULL,NULL,NULL)");
        QTest::newRow("escaped text longer than its column")
            << QByteArray("REPLACE sp VALUES (\"z\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,"
                          "\"\\\"\\\\\\n12345678901234567\\0\\\"\",NULL,NULL,NULL,NULL,NULL)");
        // A DELETE has to name the same key as the INSERT that follows it; here the DELETE is for
        // b and the INSERT for a.
        QTest::newRow("delete with another key")
            << QByteArray("DELETE FROM sp WHERE spid=\"b\" AND korrektur<\"2020-01-01 00:00:00\"\r\n"
                          "INSERT IGNORE INTO sp VALUES (\"a\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,NULL,NULL,NULL,"
                          "NULL,NULL,NULL)");
    }

    void foreignLineRefused()
    {
        QFETCH(QByteArray, bad);
        writeFile(path("bad.bak"), "INSERT IGNORE INTO sp VALUES (\"davor\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,"
                                   "NULL,NULL,NULL,NULL,NULL,NULL)\r\n\r\n"
                                   + bad + "\r\nINSERT IGNORE INTO sp VALUES (\"danach\",\"N\",\"2020-01-01 00:00:00\","
                                           "NOW(),NULL,NULL,NULL,NULL,NULL,NULL,NULL)\r\n");
        TExchangeMemo memo;
        const TExchangeResult in = ImportFile(db, &memo, path("bad.bak"), false);
        QVERIFY(!in.Ok);
        QCOMPARE(in.RefusedLine, 3);
        QVERIFY(in.Summary().contains("Zeile 3"));
        QCOMPARE(memo.Lines().last(), QString("Datenimport abgebrochen!"));
        QVERIFY(in.Summary().contains("es wurde nichts verändert"));
        // The table still exists, so neither DROP TABLE line ran.
        QCOMPARE(DatabaseTables(db).contains("sp"), true);
        // sp stays empty: even the sound line before the bad one was never executed, since the
        // whole file is checked first.
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM sp"), 0);
        QCOMPARE(in.Processed, 0);
        // A refused file leaves its reason in the result and the memo, not among the messages.
        QVERIFY(Messages().Texts.isEmpty());
    }

    // a text as long as its column, escapes counted as the bytes they stand for
    void textAsLongAsItsColumnGoesIn()
    {
        writeFile(path("voll.bak"), "INSERT IGNORE INTO sp VALUES (\"z\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,"
                                    "\"\\\"\\\\\\n123456789012345\\0\\\"\",NULL,NULL,NULL,NULL,NULL)\r\n");
        const TExchangeResult in = ImportFile(db, nullptr, path("voll.bak"), false);
        QVERIFY2(in.Ok, qPrintable(in.Summary()));
        // LENGTH counts bytes, so 20 confirms that each escape was stored as one byte.
        QCOMPARE(db.QueryInt("SELECT LENGTH(name) FROM sp WHERE spid=\"z\""), 20);
    }

    // a full disk stops the import at the line it reached, with the reason
    // and the disk's folder, instead of a server waiting for space without a
    // word
    void fullDiskStopsTheImport()
    {
        writeFile(path("zwei.bak"), "INSERT IGNORE INTO sp VALUES (\"a\",\"N\",\"2020-01-01 00:00:00\",NOW(),NULL,"
                                    "NULL,NULL,NULL,NULL,NULL,NULL)\r\nINSERT IGNORE INTO sp VALUES (\"b\",\"N\","
                                    "\"2020-01-01 00:00:00\",NOW(),NULL,NULL,NULL,NULL,NULL,NULL,NULL)\r\n");
        // The seam's free-space limit is saved here and put back right after the replay.
        const qint64 minFree = TTestSeam::Db().MinFreeBytes;
        // Asking for the largest qint64 of free bytes makes every disk look full before the first
        // write.
        TTestSeam::Db().MinFreeBytes = std::numeric_limits<qint64>::max();
        TExchangeResult in;
        RunInWorker([&] {
            TMysqlObj conn;
            if (ConnectLike(conn, db.Login()))
                in = ImportFile(conn, nullptr, path("zwei.bak"), false);
        });
        // The limit is put back before any check, because a failing QVERIFY returns at once and
        // would leave every later import seeing a full disk.
        TTestSeam::Db().MinFreeBytes = minFree;
        QVERIFY(!in.Ok);
        QCOMPARE(in.RefusedLine, 1);
        // The text names the line, and the data folder below TestProgramDir in the platform's
        // separators, set in German typographic quotes.
        QVERIFY2(in.Summary().contains("in Zeile 1 angehalten: der Datenträger des Ordners „"
                                       + QDir::toNativeSeparators(TestProgramDir() + "/data") + "“ ist voll."),
                 qPrintable(in.Summary()));
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM sp"), 0);
    }

    // the macrocycle file's forms run as they stand; force changes nothing
    // there; an older file's empty values written as NULL still replay
    void macrocycleFormsReplay()
    {
        // a_b is a living athlete of the cycle, and the file's REPLACE keeps its maz_sp row.
        put(db, "sp", "spid=\"a_b\",korrektur=NULL");
        // athlete rows that go: no athlete here, a deleted athlete, a deleted row
        put(db, "maz_sp", "mazid=\"M\",spid=\"weg_da\",korrektur=NULL");
        put(db, "sp", "spid=\"tot_x\",del=\"Y\",korrektur=NULL");
        put(db, "maz_sp", "mazid=\"M\",spid=\"tot_x\",korrektur=NULL");
        put(db, "sp", "spid=\"alt_y\",korrektur=NULL");
        put(db, "maz_sp", "mazid=\"M\",spid=\"alt_y\",del=\"Y\",korrektur=NULL");
        // another cycle's row stays
        put(db, "maz_sp", "mazid=\"N\",spid=\"weg_da\",korrektur=NULL");
        // The cycle's own row, with spid equal to mazid, is kept by the condition
        // mazid<>maz_sp.spid.
        put(db, "maz_sp", "mazid=\"M\",spid=\"M\",korrektur=NULL");
        // A plan row keyed by the cycle id; the file's UPDATE marks it deleted, and its REPLACE
        // adds ueb 2.
        put(db, "ueb", "spid=\"M\",wodate=\"2020-01-06\",ueb=1,wh=5,korrektur=NULL");
        // Five lines: REPLACE maz, REPLACE maz_sp, the DELETE join, the UPDATE of ueb and REPLACE
        // ueb, all forms that only macrocycle files hold.
        writeFile(path("zyklus.maz"),
                  "REPLACE maz VALUES (\"M\",\"N\",\"2020-01-01 00:00:00\",NOW(),\"u\",\"Zyklus \\\"A\\\"\",NULL,"
                  "\"2020-01-06\",NULL,NULL,NULL,\"0\",NULL)\r\n"
                  "REPLACE maz_sp VALUES (\"M\",\"a_b\",\"N\",\"2020-01-01 00:00:00\",NOW(),\"u\",\"81\",NULL,NULL,"
                  "NULL,NULL,NULL,NULL)\r\n"
                  "DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (maz_sp.del=\"N\" AND sp.del=\"N\" AND "
                  "maz_sp.spid=sp.spid) WHERE mazid=\"M\" AND mazid<>maz_sp.spid AND sp.spid is NULL\r\n"
                  "UPDATE ueb SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=\"u\" WHERE spid=\"M\"\r\n"
                  "REPLACE ueb VALUES (\"M\",\"2020-01-13\",\"2\",\"S\",\"N\",\"2020-01-01 00:00:00\",NOW(),\"u\","
                  "\"7\",NULL,NULL,NULL,NULL)\r\n");
        // the file runs as one write: a crash leaves no target marked deleted
        QStringList ways;
        // The seam hook records every write with its name and whether it ran as one unit or record
        // by record.
        TTestSeam::Db().WriteWent = [&](TWrite write, TWriteWay way) {
            ways << QString(WriteName(write)) + (way == TWriteWay::Unit ? " unit" : " record");
        };
        // The guard clears the hook at the end of scope, even when a check returns early.
        const auto noSeam = qScopeGuard([] { TTestSeam::Db().WriteWent = nullptr; });
        // Running once without and once with force shows that force changes nothing for these
        // forms, and that a second run yields the same tables.
        for (bool force : {false, true}) {
            const TExchangeResult in = ImportFile(db, nullptr, path("zyklus.maz"), force);
            QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
            QCOMPARE(in.Processed, 5);
            QCOMPARE(db.QueryValue("SELECT bez FROM maz"), QString("Zyklus \"A\""));
            QCOMPARE(db.QueryValue("SELECT GROUP_CONCAT(CONCAT(mazid,':',spid) ORDER BY mazid,spid) FROM maz_sp"),
                     QString("M:a_b,M:M,N:weg_da"));
            // ueb 1, stored before, is marked deleted by the UPDATE; ueb 2 comes from the REPLACE
            // and is not deleted.
            QCOMPARE(db.QueryValue("SELECT GROUP_CONCAT(CONCAT(ueb,del) ORDER BY ueb) FROM ueb"), QString("1Y,2N"));
        }
        // One entry per run, both "unit": each file went in as a single write.
        QCOMPARE(ways, QStringList({"macrocycle-import unit", "macrocycle-import unit"}));
    }

    // a file of the macrocycle export replays as written, remarks with quotes,
    // line breaks and the code page's own characters („ “ – € beside
    // umlauts) included
    void macrocycleWriterFileReplays()
    {
        const QString k = ",korrektur=NULL,korrektur2=NOW()";
        // bez carries escaped quotes, an en dash and German quotes; bem carries an escaped CR LF
        // and a euro sign.
        put(db, "maz", "id=\"Z\",bez=\"Sommer \\\"A\\\" – „Süd“\",von=\"2020-01-06\",sex=0,"
                       "bem=\"zwei\\r\\nZeilen, 5 € Startgeld\"" + k);
        put(db, "maz_sp", "mazid=\"Z\",spid=\"a_b\",gew=81,bem=\"„Ziel“ – 120 kg\"" + k);
        put(db, "maz_sp", "mazid=\"Z\",spid=\"Z\"" + k);
        put(db, "ueb", "spid=\"Z\",wodate=\"2020-01-06\",ueb=1,wh=900" + k);
        put(db, "wo", "spid=\"Z\",wodate=\"2020-01-06\",bem_plan=\"Plan\"" + k);
        put(db, "te_ueb", "spid=\"Z\",wodate=\"2020-01-06\",tag=1,te=1,pos=1,spi=\"P\",lststbem=\"70/3 80/2\"" + k);
        // The receiver must know athlete a_b, or the cycle's DELETE join would drop a_b's maz_sp
        // row.
        put(db2, "sp", "spid=\"a_b\",korrektur=NULL");
        // A week of cycle Z that only the receiver holds; the file's UPDATE marks it deleted, and
        // its wh stays 5.
        put(db2, "ueb", "spid=\"Z\",wodate=\"2020-01-13\",ueb=2,wh=5,korrektur=NULL");
        QVERIFY(MazExportSchreiben(db, "Z", path("Sommer.maz")));
        // the file holds the database's bytes: 0x84 0x93 0x96 0x80, no '?'
        const QByteArray file = readFile(path("Sommer.maz"));
        QVERIFY(file.contains("\x96 \x84S\xfc" "d\x93"));
        QVERIFY(file.contains("5 \x80 Startgeld"));
        QVERIFY(!file.contains('?'));
        const TExchangeResult in = ImportFile(db2, nullptr, path("Sommer.maz"), false);
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        // ueb is left out of the row comparison because the receiver keeps its own extra, now
        // deleted, week.
        for (const char* t : {"maz", "maz_sp", "wo", "te_ueb"})
            QCOMPARE(dump(db2, t), dump(db, t));
        QCOMPARE(db2.QueryValue("SELECT bez FROM maz"), QString("Sommer \"A\" – „Süd“"));
        QCOMPARE(db2.QueryValue("SELECT bem FROM maz_sp WHERE spid=\"a_b\""), QString("„Ziel“ – 120 kg"));
        // ueb 1 arrives from the file with wh 900; ueb 2 is the receiver's own, marked deleted
        // with wh 5.
        QCOMPARE(db2.QueryValue("SELECT GROUP_CONCAT(CONCAT(ueb,del,wh) ORDER BY ueb) FROM ueb"), QString("1N900,2Y5"));
    }

    // A file whose rows the receiver mostly holds already (the same file
    // again, or replayed into the installation it came from) looks its
    // batches' rows up before writing: the outcome is the same row by row,
    // keys with the code page's own bytes (0x80..0x9F) included.
    void storedRowsMetAgain_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("time stamps count") << false;
        QTest::newRow("time stamps ignored") << true;
    }
    void storedRowsMetAgain()
    {
        QFETCH(bool, force);
        // The third key holds raw bytes of the 0x80..0x9F range, so the lookup before writing has
        // to match such keys exactly.
        const QByteArray athletes[] = {"a_b", "m\xfcller_j", "x\x80\x81\x9dy"};
        // Row i uses athlete i % 3 and week i / 3, counted in 7-day steps from 1990-01-01, so
        // every i gets a key of its own; i = 7 gives athlete 1 and 1990-01-15.
        const auto row = [&](int i, const QByteArray& korrektur, const QByteArray& text) {
            const QByteArray spid = athletes[i % 3], wodate = QDate(1990, 1, 1).addDays(7 * (i / 3)).toString(Qt::ISODate).toLatin1();
            // The same DELETE/INSERT pair as an export writes it, with bem_ist as the last of
            // twelve values.
            return "DELETE FROM wo WHERE spid=\"" + spid + "\" AND wodate=\"" + wodate + "\" AND korrektur<\"" + korrektur
                + "\"\r\nINSERT IGNORE INTO wo VALUES (\"" + spid + "\",\"" + wodate + "\",\"N\",\"" + korrektur
                + "\",NOW(),\"u\",\"1\",NULL,\"0\",NULL,NULL,\"" + text + "\")\r\n";
        };
        // the receiver: a quarter of the rows missing, a quarter older, a
        // quarter as old and a quarter newer than the file's
        const int n = 30000;
        QByteArray here, file;
        for (int i = 0; i < n; ++i) {
            // Index i % 4 chooses the receiver's stamp: 0 means the row is missing (skipped
            // below), 1 older, 2 equal and 3 newer than the file's kNow.
            const QByteArray stamps[] = {"", kOld.toLatin1(), kNow.toLatin1(), kNew.toLatin1()};
            if (i % 4 > 0)
                here += row(i, stamps[i % 4], "hier");
            file += row(i, kNow.toLatin1(), "Datei");
        }
        writeFile(path("hier.bak"), here);
        writeFile(path("datei.bak"), file);
        // Loading "hier" first gives the receiver 22500 of the 30000 rows with mixed stamps.
        QVERIFY(ImportFile(db2, nullptr, path("hier.bak"), false).Ok);
        const TExchangeResult in = ImportFile(db2, nullptr, path("datei.bak"), force);
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        // Worked numbers with n = 30000: 7500 rows are missing and get inserted.
        QCOMPARE(in.Inserted, n / 4);
        // Without force only the 7500 older copies change; with force all 22500 stored copies are
        // replaced.
        QCOMPARE(in.Changed, force ? 3 * n / 4 : n / 4);
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM wo"), n);
        // Without force the missing and the older quarters now hold "Datei", 7500 + 7500 = n / 2;
        // with force every row does.
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM wo WHERE bem_ist=\"Datei\""), force ? n : n / 2);
        // No copy older than the file's survives with its own text.
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM wo WHERE bem_ist=\"hier\" AND korrektur<\"" + kNow + "\""), 0);
        // The three keys stay three, so the bytes of the code page's range are neither lost nor
        // merged.
        QCOMPARE(db2.QueryInt("SELECT COUNT(DISTINCT spid) FROM wo"), 3);
        // and once more: nothing changes
        const QStringList sums = checksums(db2);
        const TExchangeResult again = ImportFile(db2, nullptr, path("datei.bak"), false);
        QCOMPARE(again.Inserted + again.Changed, 0);
        QCOMPARE(checksums(db2), sums);
    }

    // a DELETE whose INSERT fails leaves the old row: here the receiver
    // refuses every update of wo, after the file was found sound
    void failedInsertKeepsRow()
    {
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-04\",bem_ist=\"neu\",korrektur=\"" + kNew + "\"");
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-11\",bem_ist=\"auch neu\",korrektur=\"" + kNew + "\"");
        // The export's result goes unchecked here; the file is checked by what the import below
        // does with it.
        ExportTables(db, nullptr, path("w.bak"), "", "");
        // The receiver holds an older copy of the first row, so the first pair has to replace it.
        put(db2, "wo", "spid=\"x_y\",wodate=\"2005-07-04\",bem_ist=\"alt\",korrektur=\"" + kOld + "\"");
        // The trigger refuses any UPDATE of wo. The replacement of the stored copy fails on it,
        // while the missing second row goes in by INSERT.
        db2.Query("CREATE TRIGGER nein BEFORE UPDATE ON wo FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='nein'");
        const TExchangeResult in = ImportFile(db2, nullptr, path("w.bak"), false);
        db2.Query("DROP TRIGGER nein");
        // Ok stays true: a failed statement after the file was found sound is counted, not fatal.
        QVERIFY(in.Ok);
        QCOMPARE(in.FailedStatements, 1);
        QCOMPARE(in.Processed, 4);
        QVERIFY(in.Summary().contains("1 Anweisung(en)"));
        QVERIFY2(in.Summary().contains("Zeile 2: 1644 - nein"), qPrintable(in.Summary()));
        // The failed INSERT left the old row in place next to the new second row.
        QCOMPARE(db2.QueryValue("SELECT GROUP_CONCAT(bem_ist ORDER BY wodate) FROM wo"), QString("alt,auch neu"));
        QVERIFY(Messages().Texts.isEmpty());
    }

    // A damaged table met by a replay ends it at that statement: the
    // connection's damage report is the one message (nothing blames the
    // file, no raw error), and once the table is repaired the file replays
    // whole.
    void damagedTableStopsTheReplay()
    {
        // SpreadEntries yields the statements that store 3000 entries in te_ueb.
        for (const QString& sql : SpreadEntries(3000, "070003050"))
            db.Query(sql);
        // All stored entries are made older than the file's kNew, so its pairs would replace them.
        db.Query("UPDATE te_ueb SET korrektur=\"" + kOld + "\"");
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE korrektur=\"" + kOld + "\""), 3000);
        // newer copies of the stored entries, then weeks of another athlete
        QByteArray file;
        const QByteArray k = kNew.toLatin1();
        for (int i = 0; i < 3000; ++i) {
            // Entry i falls in week i / 35 from 2005-01-03, on day i / 5 % 7 + 1, at position i %
            // 5 + 1; 35 entries fill one week, and i = 36 gives 2005-01-10, day 1, position 2.
            const QByteArray wodate = QDate(2005, 1, 3).addDays(7 * (i / 35)).toString(Qt::ISODate).toLatin1();
            const QByteArray tag = QByteArray::number(i / 5 % 7 + 1), pos = QByteArray::number(i % 5 + 1);
            file += "DELETE FROM te_ueb WHERE spid=\"d\" AND wodate=\"" + wodate + "\" AND tag=\"" + tag
                + "\" AND te=\"1\" AND pos=\"" + pos + "\" AND spi=\"I\" AND korrektur<\"" + k
                + "\"\r\nINSERT IGNORE INTO te_ueb VALUES (\"d\",\"" + wodate + "\",\"" + tag + "\",\"1\",\"" + pos
                + "\",\"I\",\"N\",\"" + k + "\",NOW(),\"u\",\"3\",\"aus der Datei\",\"0\",NULL)\r\n";
        }
        // Ten plain INSERT lines for wo follow the te_ueb pairs, one a week from 2005-07-04.
        for (int i = 0; i < 10; ++i)
            file += "INSERT IGNORE INTO wo VALUES (\"x_y\",\"" + QDate(2005, 7, 4).addDays(7 * i).toString(Qt::ISODate).toLatin1()
                + "\",\"N\",\"" + k + "\",NOW(),\"u\",\"1\",NULL,\"0\",NULL,NULL,\"neu\")\r\n";
        writeFile(path("schaden.bak"), file);
        // FLUSH TABLES writes te_ueb out to disk before its index file is altered below.
        db.Query("FLUSH TABLES te_ueb");
        // FlipPages alters pages of te_ueb's Aria index file, so the replay meets a damaged table.
        FlipPages(TestProgramDir() + "/data/zudevivid/te_ueb.MAI", 2);
        TExchangeMemo memo;
        const TExchangeResult in = ImportFile(db, &memo, path("schaden.bak"), false);
        QVERIFY(!in.Ok);
        QVERIFY(in.TableDamaged);
        // The result carries no summary of its own: the damage report is the connection's message,
        // which only arrives with the repair.
        QVERIFY2(in.Summary().isEmpty(), qPrintable(in.Summary()));
        // stopped at the first statement that met the damage
        QCOMPARE(in.FailedStatements, 0);
        QVERIFY(in.StatementErrors.isEmpty());
        QCOMPARE(memo.Lines().last(), QString("Datenimport abgebrochen!"));
        // No message exists before the repair has run.
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        WaitForTableRepair();
        // Exactly one message, naming te_ueb in German quotes, without a raw "0 -" error text.
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts.first().contains(QString::fromUtf8("„te_ueb“")), qPrintable(Messages().Texts.first()));
        QVERIFY(!Messages().Texts.first().contains("0 -"));
        // Once repaired, the same file replays whole: all 3000 entries carry the file's text and
        // all ten wo rows are there.
        const TExchangeResult again = ImportFile(db, nullptr, path("schaden.bak"), false);
        QVERIFY2(again.Ok && again.FailedStatements == 0, qPrintable(again.Summary()));
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE lststbem=\"aus der Datei\""), 3000);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM wo"), 10);
    }

    // One line that cannot go in as it stands refuses the whole file before
    // anything runs: the line and the reason are named, no table changes.
    // Around it, ten rows that would each change the receiver.
    void badLineRefusesTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<int>("line");  // of the bad line(s), the file's first being 1
        QTest::addColumn<QString>("why");
        // Builds an INSERT for wo with spid x_y, del "N", the given wodate and korrektur, and then
        // rest.
        const auto wo = [](const QByteArray& wodate, const QByteArray& korrektur, const QByteArray& rest) {
            return "INSERT IGNORE INTO wo VALUES (\"x_y\",\"" + wodate + "\",\"N\",\"" + korrektur + "\"," + rest + ")";
        };
        const auto pair = [&](const QByteArray& wodate, const QByteArray& korrektur, const QByteArray& rest) {
            return "DELETE FROM wo WHERE spid=\"x_y\" AND wodate=\"" + wodate + "\" AND korrektur<\"" + korrektur
                + "\"\r\n" + wo(wodate, korrektur, rest);
        };
        // rest holds eight values, which with the four in front make the twelve columns of wo; the
        // "wrong number" row drops the last and gives 11.
        const QByteArray k = kNew.toLatin1(), rest = "NOW(),\"u\",\"1\",\"WK\",\"0\",NULL,NULL,\"neu\"";
        QTest::newRow("unknown table") << QByteArray("INSERT IGNORE INTO wo_alt VALUES (\"x\")") << 11
                                       << "die Tabelle wo_alt gibt es in dieser Datenbank nicht";
        QTest::newRow("unknown column")
            << QByteArray("DELETE FROM wo WHERE spid=\"x_y\" AND woche=\"2005-07-04\" AND korrektur<\"" + k + "\"\r\n"
                          + wo("2005-07-04", k, rest))
            << 11 << "die Spalte woche gibt es in der Tabelle wo nicht";
        QTest::newRow("wrong number of values") << wo("2006-01-02", k, "NOW(),\"u\",\"1\",\"WK\",\"0\",NULL,NULL") << 11
                                                << "die Zeile hat 11 Werte, die Tabelle wo hier aber 12 Spalten";
        QTest::newRow("month 13 in a key") << pair("2024-13-45", k, rest) << 12 << "kein gültiges Datum";
        QTest::newRow("30 February") << wo("2024-02-30", k, rest) << 11 << "kein gültiges Datum";
        QTest::newRow("time stamp out of the calendar")
            << pair("2006-01-02", "2026-13-40 25:61:00", rest) << 12 << "kein gültiger Zeitstempel";
        QTest::newRow("time stamp before 1970") << wo("2006-01-02", "1960-01-01 00:00:00", rest) << 11
                                                << "kein gültiger Zeitstempel";
        QTest::newRow("time stamp beyond the last") << wo("2006-01-02", "9999-12-31 23:59:59", rest) << 11
                                                    << "kein gültiger Zeitstempel";
        QTest::newRow("hour 24") << wo("2006-01-02", k, "\"2024-01-01 24:00:00\",\"u\",\"1\",NULL,\"0\",NULL,NULL,NULL")
                                 << 11 << "keine gültige Zeitangabe";
        QTest::newRow("minute 61")
            << QByteArray("INSERT IGNORE INTO te VALUES (\"x_y\",\"2005-07-04\",\"1\",\"1\",\"P\",\"N\",\"" + k
                          + "\",NOW(),\"u\",\"0\",\"10:61:00\",\"11:00:00\",NULL)")
            << 11 << "keine gültige Uhrzeit";
        QTest::newRow("word as number") << wo("2006-01-02", k, "NOW(),\"u\",\"viel\",NULL,\"0\",NULL,NULL,NULL") << 11
                                        << "keine ganze Zahl";
        // 2147483648 is one more than the largest int.
        QTest::newRow("number beyond int") << wo("2006-01-02", k, "NOW(),\"u\",\"2147483648\",NULL,\"0\",NULL,NULL,NULL")
                                           << 11 << "keine ganze Zahl im Bereich";
        QTest::newRow("fraction as whole number") << wo("2006-01-02", k, "NOW(),\"u\",\"1.5\",NULL,\"0\",NULL,NULL,NULL")
                                                  << 11 << "keine ganze Zahl";
        QTest::newRow("empty text as number") << wo("2006-01-02", k, "NOW(),\"u\",\"\",NULL,\"0\",NULL,NULL,NULL") << 11
                                              << "keine ganze Zahl";
        QTest::newRow("escape in a number") << wo("2006-01-02", k, "NOW(),\"u\",\"1\\0\",NULL,\"0\",NULL,NULL,NULL")
                                            << 11 << "keine ganze Zahl";
        QTest::newRow("NULL in a number key")
            << QByteArray("INSERT IGNORE INTO ueb VALUES (\"x_y\",\"2005-07-04\",NULL,\"S\",\"N\",\"" + k
                          + "\",NOW(),\"u\",\"7\",NULL,NULL,NULL,NULL)")
            << 11 << "NULL ist in dieser Spalte nicht erlaubt";
        QTest::newRow("NOW() as text") << wo("2006-01-02", k, "NOW(),NOW(),\"1\",NULL,\"0\",NULL,NULL,NULL") << 11
                                       << "NOW() gehört nur in eine Spalte mit Datum und Uhrzeit";
        // "zu lang" has seven characters for a column of five.
        QTest::newRow("text longer than its column")
            << pair("2006-01-02", k, "NOW(),\"u\",\"1\",\"zu lang\",\"0\",NULL,NULL,NULL") << 12
            << "länger als die Spalte (5 Zeichen)";
        QTest::newRow("NUL byte") << QByteArray(wo("2006-01-02", k, "NOW(),\"u\",\"1\",\"a") + '\0'
                                                + "b\",\"0\",NULL,NULL,NULL)")
                                  << 11 << "NUL-Zeichen";
        QTest::newRow("line cut off") << QByteArray("INSERT IGNORE INTO wo VALUES (\"x_y\",\"2005-") << 11
                                      << "die Zeile ist unvollständig (sie endet mitten in der Anweisung)";
        QTest::newRow("DELETE line cut off")
            << QByteArray("DELETE FROM wo WHERE spid=\"x_y\" AND wod") << 11 << "die Zeile ist unvollständig";
        QTest::newRow("line cut off in a word") << QByteArray("INSERT IGN") << 11 << "die Zeile ist unvollständig";
        QTest::newRow("line cut off in a value")
            << QByteArray("INSERT IGNORE INTO wo VALUES (\"x_y\",\"2006-01-02\",\"N\",\"" + k
                          + "\",NOW(),\"u\",\"1\",NULL,\"0\",NULL,NULL,NU")
            << 11 << "die Zeile ist unvollständig";
        QTest::newRow("line cut off after a value")
            << QByteArray("INSERT IGNORE INTO wo VALUES (\"x_y\",\"2006-01-02\",\"N\",\"" + k + "\",NOW()") << 11
            << "die Zeile ist unvollständig";
        // the server would store the row under the empty text, a row of no athlete
        QTest::newRow("NULL in a text key")
            << QByteArray("INSERT IGNORE INTO wo VALUES (NULL,\"2006-01-02\",\"N\",\"" + k + "\"," + rest + ")") << 11
            << "der Wert 1 ist NULL, die Spalte spid gehört aber zum Schlüssel der Tabelle wo";
        QTest::newRow("NULL in a text key of a macrocycle line")
            << QByteArray("REPLACE ueb VALUES (\"x_y\",\"2005-07-04\",\"1\",NULL,\"N\",\"" + k
                          + "\",NOW(),\"u\",\"7\",NULL,NULL,NULL,NULL)")
            << 11 << "der Wert 4 ist NULL, die Spalte spi gehört aber zum Schlüssel der Tabelle ueb";
        // the same row twice: which copy should win?
        QTest::newRow("row of line 2 again") << pair("2005-07-04", k, rest) << 12
                                             << "die Zeile nennt dieselbe Zeile der Tabelle wo wie Zeile 2 "
                                                "(spid=\"x_y\", wodate=\"2005-07-04\")";
        QTest::newRow("row of line 2 again, older")
            << wo("2005-07-04", kOld.toLatin1(), rest) << 11 << "dieselbe Zeile der Tabelle wo wie Zeile 2";
        QTest::newRow("row twice, once keyed \"\" once NULL")
            << QByteArray("DELETE FROM te_ueb WHERE spid=\"x_y\" AND wodate=\"2005-07-04\" AND tag=\"1\" AND te=\"1\" "
                          "AND pos=\"1\" AND spi=\"\" AND korrektur<\"" + k + "\"\r\n"
                          "INSERT IGNORE INTO te_ueb VALUES (\"x_y\",\"2005-07-04\",\"1\",\"1\",\"1\",NULL,\"N\",\"" + k
                          + "\",NOW(),\"u\",\"3\",\"70/3\",\"0\",NULL)\r\n"
                          "DELETE FROM te_ueb WHERE spid=\"x_y\" AND wodate=\"2005-07-04\" AND tag=\"1\" AND te=\"1\" "
                          "AND pos=\"1\" AND spi=\"\" AND korrektur<\"" + k + "\"\r\n"
                          "INSERT IGNORE INTO te_ueb VALUES (\"x_y\",\"2005-07-04\",\"1\",\"1\",\"1\",\"\",\"N\",\"" + k
                          + "\",NOW(),\"u\",\"3\",\"80/3\",\"0\",NULL)")
            << 14 << "dieselbe Zeile der Tabelle te_ueb wie Zeile 12";
    }

    void badLineRefusesTheWholeFile()
    {
        QFETCH(QByteArray, bad);
        QFETCH(int, line);
        QFETCH(QString, why);
        QByteArray file;
        // Ten stored rows kOld, each met by a pair with kNew, so every pair would change the
        // receiver; the bad line follows the fifth pair (i == 4).
        for (int i = 0; i < 10; ++i) {
            const QString wodate = QDate(2005, 7, 4).addDays(7 * i).toString(Qt::ISODate);
            put(db, "wo", "spid=\"x_y\",wodate=\"" + wodate + "\",bem_ist=\"alt\",korrektur=\"" + kOld + "\"");
            file += "DELETE FROM wo WHERE spid=\"x_y\" AND wodate=\"" + wodate.toLatin1() + "\" AND korrektur<\""
                + kNew.toLatin1() + "\"\r\nINSERT IGNORE INTO wo VALUES (\"x_y\",\"" + wodate.toLatin1() + "\",\"N\",\""
                + kNew.toLatin1() + "\",NOW(),\"u\",\"1\",NULL,\"0\",NULL,NULL,\"neu\")\r\n";
            if (i == 4)
                file += bad + "\r\n";
        }
        writeFile(path("schlecht.bak"), file);
        // Checksums before the replay; equal ones afterwards show that not a single statement ran.
        const QStringList before = checksums(db);
        TExchangeMemo memo;
        const TExchangeResult in = ImportFile(db, &memo, path("schlecht.bak"), false);
        QVERIFY(!in.Ok);
        QCOMPARE(in.RefusedLine, line);
        // The summary begins with the refused line's number.
        QVERIFY2(in.Summary().startsWith(QString("Zeile %1 der Datei").arg(line)), qPrintable(in.Summary()));
        QVERIFY2(in.Summary().contains(why), qPrintable(in.Summary()));
        QVERIFY(in.Summary().contains("es wurde nichts verändert"));
        QCOMPARE(in.Processed, 0);
        QCOMPARE(memo.Lines().last(), QString("Datenimport abgebrochen!"));
        QCOMPARE(checksums(db), before);
    }

    // Whatever the check lets through, the receiving server stores as it
    // stands: the server itself is the referee (a write it would change
    // leaves a warning, non-strict as every session runs).
    void valuesTakenAsTheServerStoresThem_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<bool>("taken");
        // Each case: a column type, a value literal as a file would carry it, and whether
        // ValueFault lets it through.
        const struct {
            const char* type;
            const char* literal;
            bool taken;
        } rows[] = {
            {"int", "\"-2147483648\"", true},
            {"int", "\"2147483647\"", true},
            {"int", "\"0042\"", true},
            {"int", "-12", true},
            {"int", "\"2147483648\"", false},
            {"int", "\"12abc\"", false},
            {"int", "\" 12\"", false},
            {"int", "\"1e3\"", false},
            {"int unsigned", "\"4294967295\"", true},
            {"int unsigned", "\"-1\"", false},
            {"tinyint", "\"-128\"", true},
            {"tinyint", "\"128\"", false},
            {"bigint", "\"-9223372036854775808\"", true},
            {"bigint", "\"9223372036854775808\"", false},
            {"bigint unsigned", "\"18446744073709551615\"", true},
            {"bigint unsigned", "\"18446744073709551616\"", false},
            {"decimal(5,2)", "\"-999.99\"", true},
            {"decimal(5,2)", "\"1000\"", false},
            {"decimal(5,2)", "\"1.235\"", false},
            {"decimal(5,2)", "\"0.5\"", true},
            {"double", "\"-1.5e300\"", true},
            {"double", "\"1e400\"", false},
            {"double", "\"zwei\"", false},
            {"float", "\"3e38\"", true},
            {"float", "\"4e38\"", false},
            {"date", "\"2024-02-29\"", true},
            {"date", "\"2023-02-29\"", false},
            {"date", "\"2024-04-31\"", false},
            {"date", "\"0000-00-00\"", true},
            {"date", "\"2024-00-00\"", true},
            {"date", "\"2024-13-01\"", false},
            {"date", "\"1900-02-29\"", false},
            {"date", "\"2000-02-29\"", true},
            {"date", "\"2024-1-5\"", false},
            {"date", "NOW()", false},
            {"datetime", "\"2024-12-31 23:59:59\"", true},
            {"datetime", "\"2024-12-31 23:60:00\"", false},
            {"datetime", "\"2024-12-31 12:00:00.5\"", false},
            {"datetime", "\"0000-00-00 00:00:00\"", true},
            {"datetime", "NOW()", true},
            {"datetime(3)", "\"2024-12-31 12:00:00.125\"", true},
            {"datetime(3)", "\"2024-12-31 12:00:00.1255\"", false},
            {"timestamp NULL", "\"2021-06-01 12:00:00\"", true},
            {"timestamp NULL", "\"0000-00-00 00:00:00\"", true},
            {"timestamp NULL", "\"2021-00-01 12:00:00\"", false},
            {"timestamp NULL", "\"1960-01-01 00:00:00\"", false},
            {"timestamp NULL", "\"9999-01-01 00:00:00\"", false},
            {"time", "\"838:59:59\"", true},
            {"time", "\"-838:59:59\"", true},
            {"time", "\"839:00:00\"", false},
            {"time", "\"12:00:60\"", false},
            {"time", "\"09:30:00\"", true},
            {"year", "\"2024\"", true},
            {"year", "\"1900\"", false},
            {"year", "\"0000\"", true},
            {"varchar(5)", "\"f\xfcnf!\"", true},
            {"varchar(5)", "\"\\\"\\\\\\n\\0\\Z\"", true},
            {"varchar(5)", "\"sechs!\"", false},
            {"varchar(5)", "\"a\\%b\\_c\"", false},
            {"varchar(5)", "12345", true},
            {"varchar(5)", "123456", false},
            {"char(1)", "\"Y\"", true},
            {"char(1)", "\"YN\"", false},
            {"enum('N','Y')", "\"Y\"", true},
            {"enum('N','Y')", "\"X\"", false},
            {"enum('N','Y')", "2", false},
            {"set('a','b')", "\"a,b\"", true},
            {"set('a','b')", "\"\"", true},
            {"set('a','b')", "\"a,c\"", false},
            {"varchar(5)", "NOW()", false},
            {"int", "NOW()", false},
        };
        // addRow names each case from its type and literal.
        for (const auto& r : rows)
            QTest::addRow("%s %s", r.type, r.literal) << QString(r.type) << QByteArray(r.literal) << r.taken;
    }

    void valuesTakenAsTheServerStoresThem()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, literal);
        QFETCH(bool, taken);
        // A one-column Aria table with latin1 to probe a single type.
        db2.Query("CREATE TABLE probe (v " + type + ") ENGINE=Aria DEFAULT CHARSET=latin1");
        // The guard drops probe even when a check returns early, so the next case can create it
        // again.
        const auto drop = qScopeGuard([&] { db2.Query("DROP TABLE probe"); });
        QVERIFY2(db2.LastError().isEmpty(), qPrintable(db2.LastError()));
        bool ok = false;
        // ReadColumnTypes reports through ok whether it could read the columns; exactly one column
        // is expected.
        const QList<TColumnType> columns = ReadColumnTypes(db2, "probe", &ok);
        QVERIFY(ok && columns.size() == 1);
        // ValueFault returns an empty text for a literal it lets through and a reason otherwise.
        const QString fault = ValueFault(columns[0], literal.constData(), int(literal.size()));
        QVERIFY2(fault.isEmpty() == taken, qPrintable(fault));
        if (!taken)
            return;
        // A literal that passed must also go in without a single warning: non-strict sessions warn
        // instead of failing when the server would change the value.
        QVERIFY(db2.Execute("INSERT INTO probe VALUES (" + literal + ")"));
        QCOMPARE(db2.QueryInt("SELECT @@warning_count"), 0);
    }

    // a replay cut off (a cut file, a cancelled run) and run again ends
    // with every row
    void interruptedReplayConverges()
    {
        fillEveryTable(db);
        const TExchangeResult out = ExportTables(db, nullptr, path("full.bak"), "", "");
        // the receiver holds older copies, so the pairs matter
        ImportFile(db2, nullptr, out.FileName, false);
        db2.Query("UPDATE sp SET korrektur=\"2019-01-01 00:00:00\",name=\"alt\"");
        db2.Query("UPDATE te SET korrektur=\"2019-01-01 00:00:00\",bem=\"alt\"");
        const QByteArray file = readFile(out.FileName);
        // The cut falls after the CR LF in front of the first te INSERT, so the file ends on that
        // INSERT's DELETE; the space after "te" keeps te_ueb from matching.
        const int cut = file.indexOf("\r\nINSERT IGNORE INTO te ") + 2;
        // indexOf gives -1 when nothing matches, so cut would be 1.
        QVERIFY(cut > 2);
        writeFile(path("half.bak"), file.left(cut));
        // a file cut off between a DELETE and its INSERT is refused whole
        const TExchangeResult half = ImportFile(db2, nullptr, path("half.bak"), false);
        QVERIFY(!half.Ok);
        QCOMPARE(db2.QueryValue("SELECT bem FROM te"), QString("alt"));
        QCOMPARE(db2.QueryValue("SELECT name FROM sp WHERE spid=\"b_a\""), QString("alt"));
        // a replay that stops before the units (cancelled here): the file's
        // tables come in the server's order, maz, maz_sp, sp, spinfo, te, ...
        int statements = 0;
        // The callback returns true from its fifth call on, which cancels the replay.
        const TExchangeResult stopped =
            ImportFile(db2, nullptr, out.FileName, false, [&] { return ++statements > 4; });
        QVERIFY(!stopped.Ok && stopped.Cancelled);
        QVERIFY(stopped.Summary().contains("abgebrochen"));
        // sp rows come before te in the file, so b_a is already replaced, while te keeps "alt".
        QVERIFY(db2.QueryValue("SELECT name FROM sp WHERE spid=\"b_a\"") == "B");
        QCOMPARE(db2.QueryValue("SELECT bem FROM te"), QString("alt"));
        // A full replay after the cut and the cancel ends with the source's tables.
        const TExchangeResult full = ImportFile(db2, nullptr, out.FileName, false);
        QVERIFY2(full.Ok && full.FailedStatements == 0, qPrintable(full.Summary()));
        QCOMPARE(dumpData(db2), dumpData(db));
    }

    // A replay whose server stops after its first statement ends there with
    // one text (what happened, that nothing was lost, to run it again), not
    // a failure per remaining row; run again, it completes the tables.
    void lostServerStopsReplayAndRerunConverges()
    {
        fillEveryTable(db);
        const TExchangeResult out = ExportTables(db, nullptr, path("verloren.bak"), "", "");
        QVERIFY(out.Ok);
        TExchangeResult in;
        {
            TMysqlObj conn;
            QVERIFY(ConnectLike(conn, remote.Login()));
            int statements = 0;
            in = ImportFile(conn, nullptr, out.FileName, false, [&] {
                if (++statements == 2)
                    server.Stop();
                return false;
            });
            QVERIFY(conn.ConnectionLost());
        }
        QVERIFY(!in.Ok);
        QVERIFY(in.ConnectionLost);
        // A lost server is neither a failed statement nor a refused line.
        QCOMPARE(in.FailedStatements, 0);
        QCOMPARE(in.RefusedLine, 0);
        const QString text = in.Summary();
        QVERIFY2(text.contains("Verbindung zum Datenbankserver " + server.Host()) && text.contains("abgebrochen")
                     && text.contains("nichts verloren") && text.contains("noch einmal"),
                 qPrintable(text));
        // None of the texts for a mismatched file, failed statements or a missing result set may
        // appear.
        QVERIFY(!text.contains("passt nicht") && !text.contains("Anweisung(en)") && !text.contains("Keine Ergebnismenge"));
        QVERIFY(Messages().Texts.isEmpty());

        QVERIFY2(server.Restart(), qPrintable(server.Error));
        // remote's connection died with the server and must be made again.
        QVERIFY(remote.Connect(server.Host(), server.User, server.Password, "zudevivid", false));
        // What went in before the stop stays: the maz row is there, and te_ueb is still empty.
        QVERIFY(remote.QueryInt("SELECT COUNT(*) FROM maz") == 1);
        QVERIFY(remote.QueryInt("SELECT COUNT(*) FROM te_ueb") == 0);
        TExchangeResult again;
        // The rerun on a worker thread completes the tables from the same file.
        RunInWorker([&] {
            TMysqlObj conn;
            if (ConnectLike(conn, remote.Login()))
                again = ImportFile(conn, nullptr, out.FileName, false);
        });
        QVERIFY2(again.Ok && again.FailedStatements == 0, qPrintable(again.Summary()));
        QCOMPARE(dumpData(remote), dumpData(db));
    }

    // A cancelled export writes no file: one written before stays as it was.
    void cancelledExportWritesNothing()
    {
        fillEveryTable(db);
        // An old file under the target name that the cancelled export must leave alone.
        writeFile(path("alt.bak"), "alt");
        TExchangeMemo memo;
        int asked = 0;
        // The callback cancels on its fourth call.
        const TExchangeResult out = ExportTables(db, &memo, path("alt.bak"), "", "", [&] { return ++asked > 3; });
        QVERIFY(!out.Ok && out.Cancelled);
        // The old content is still there, so the export never wrote the target.
        QCOMPARE(readFile(path("alt.bak")), QByteArray("alt"));
        QCOMPARE(memo.Lines().last(), QString("Datenexport abgebrochen!"));
        // A cancel leaves its trace in the memo; the summary is empty.
        QVERIFY(out.Summary().isEmpty());
    }

    // Every table of the shipped schema has its role; what stays in the
    // installation (bookkeeping, delivered tables) and the columns that are
    // one database's own never travel, in no export, synchronisation or
    // transfer, and a replay of a file that carries them leaves them alone.
    void bookkeepingNeverTravels()
    {
        QStringList schemaTables;
        for (const QString& stmt : SchemaStatements()) {
            // Table names are taken from the CREATE TABLE statements, with or without backticks.
            const QRegularExpressionMatch m =
                QRegularExpression("^\\s*CREATE TABLE `?(\\w+)`?", QRegularExpression::CaseInsensitiveOption).match(stmt);
            if (m.hasMatch())
                schemaTables << m.captured(1);
        }
        // At least twelve names show that the pattern matched the schema.
        QVERIFY(schemaTables.size() >= 12);
        QStringList classified;
        for (const TTableClass& c : TableClasses())
            classified << QString::fromLatin1(c.Table);
        for (const QString& t : schemaTables)
            QVERIFY2(classified.contains(t), qPrintable("table " + t + " has no role in tableroles.cpp"));
        const QStringList staying = {"transfer", "user_login", "normen", "katalog"};
        // StaysInInstallation holds for exactly these four tables and for no other classified one.
        for (const QString& t : classified)
            QCOMPARE(StaysInInstallation(t), staying.contains(t));
        // the transfer carries data tables only
        for (bool macrocycle : {false, true})
            for (const QString& t : TransferTables(macrocycle))
                QVERIFY2(!StaysInInstallation(t), qPrintable(t));

        fillEveryTable(db);
        // a distinctive arrival time in every row: it must not travel
        for (const QString& t : schemaTables)
            db.Query("UPDATE " + t + " SET korrektur2=\"1999-09-09 09:09:09\"");
        QCOMPARE(InstallationColumns(), QStringList{"korrektur2"});
        // Checked once without exclusions and once with the exclusion list.
        for (const QString& exclude : {QString(), QString("katalog;transfer;user_login")}) {
            const TExchangeResult out = ExportTables(db, nullptr, path("rollen.bak"), "", exclude);
            QVERIFY(out.Ok);
            const QByteArray file = readFile(out.FileName);
            for (const QString& t : staying)
                QVERIFY2(!file.contains(" " + t.toLatin1() + " "), qPrintable(t));
            QVERIFY(!file.contains("1999-09-09"));
        }
        bool complete = false;
        QString problem;
        WriteTransferScript(db, path("item.sql"), "müller_jö", false, "0000-00-00 00:00:00", QString(),
                            "2030-01-01 00:00:00", &complete, &problem);
        QVERIFY(complete);
        QVERIFY(!readFile(path("item.sql")).contains("1999-09-09"));

        // an old synchronisation file that still carries another
        // installation's bookkeeping: its data arrives, its bookkeeping not
        writeFile(path("alt_sync.bak"),
                  "DELETE FROM transfer WHERE gruppe=\"G\" AND spid=\"x\" AND korrektur<\"2030-01-01 00:00:00\"\r\n"
                  "INSERT IGNORE INTO transfer VALUES (\"G\",\"x\",\"N\",\"2030-01-01 00:00:00\",NOW(),\"u\",\"Y\","
                  "\"Y\",\"2030-01-01 00:00:00\",\"2030-01-01 00:00:00\")\r\n"
                  "INSERT IGNORE INTO user_login VALUES (\"L9\",\"u\",NULL,NULL,NULL,NULL,\"2030-01-01 00:00:00\",NOW())\r\n"
                  "DELETE FROM sp WHERE spid=\"x\" AND korrektur<\"2030-01-01 00:00:00\"\r\n"
                  "INSERT IGNORE INTO sp VALUES (\"x\",\"N\",\"2030-01-01 00:00:00\",NOW(),\"u\",\"X\",NULL,NULL,NULL,"
                  "NULL,NULL)\r\n");
        // An old file that carries transfer and user_login: only its sp row arrives.
        const TExchangeResult in = ImportFile(db2, nullptr, path("alt_sync.bak"), false);
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        // Skipped counts what was left out of the file; Inserted 1 is the sp row.
        QCOMPARE(in.Skipped, 2);
        QCOMPARE(in.Inserted, 1);
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM transfer"), 0);
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM user_login"), 0);
        QCOMPARE(db2.QueryValue("SELECT name FROM sp"), QString("X"));
    }

    // tables larger than one read slice come out whole, each row once, and
    // the incremental filter holds across the slices
    void largeTableInSlices()
    {
        // MariaDB's sequence table yields 45000 rows. tag = seq DIV 1000 and pos = seq MOD 1000
        // keep every key apart, and every third row gets an old korrektur2.
        db.Query("INSERT INTO te_ueb (spid,wodate,tag,te,pos,spi,lststbem,korrektur,korrektur2) "
                 "SELECT \"x_y\",\"2020-01-06\",seq DIV 1000,1,seq MOD 1000,\"I\",CONCAT(\"r\",seq),NULL,"
                 "IF(seq MOD 3=0,\"2001-01-01 00:00:00\",NOW()) FROM seq_0_to_44999");
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));
        TExchangeMemo memo;
        const TExchangeResult all = ExportTables(db, &memo, path("gross.bak"), "", "");
        // All 45000 rows come out once each over the slices of the read.
        QCOMPARE(all.Rows, 45000);
        QVERIFY(memo.Lines().contains("te_ueb: 45000"));
        const TExchangeResult in = ImportFile(db2, nullptr, all.FileName, false);
        QCOMPARE(in.Inserted, 45000);
        QCOMPARE(dump(db2, "te_ueb"), dump(db, "te_ueb"));
        const TExchangeResult since = ExportTables(db, nullptr, path("neu.bak"), "01.01.2010", "");
        // Worked number: the 15000 rows with seq MOD 3 = 0 lie before 2010, which leaves 30000.
        QCOMPARE(since.Rows, 30000);
        QCOMPARE(readFile(since.FileName).count("INSERT IGNORE INTO te_ueb"), 30000);
    }

    // a view offers no HANDLER: its rows come from one SELECT, and without a
    // key they travel without a guarded DELETE
    void viewWithoutHandler()
    {
        put(db, "sp", "spid=\"a_b\",korrektur=\"2020-01-01 00:00:00\",korrektur2=NOW()");
        // The view carries no key of its own.
        db.Query("CREATE VIEW sp_sicht AS SELECT spid,korrektur,korrektur2 FROM sp");
        TExchangeMemo memo;
        // sp is excluded, so only the view's row goes into the file.
        const TExchangeResult out = ExportTables(db, &memo, path("sicht.bak"), "", "sp");
        db.Query("DROP VIEW sp_sicht");
        QVERIFY2(out.Ok, qPrintable(out.Error));
        QVERIFY(memo.Lines().contains("sp_sicht: 1"));
        // A single INSERT IGNORE without a guarded DELETE; korrektur2 is written as NOW(), so the
        // receiver sets its own time.
        QCOMPARE(readFile(out.FileName), QByteArray("INSERT IGNORE INTO sp_sicht VALUES (\"a_b\",\"2020-01-01 00:00:00\",NOW())\r\n"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString d = TestProgramDir();
        // The folder with a dot has to exist for the case without a separator.
        QDir().mkpath(d + "/sich.erung");
        // A path ending in '/' is a folder and gets the database name plus .bak.
        QTest::newRow("folder with separator") << d + "/" << d + "/zudevivid.bak";
        QTest::newRow("folder with a dot") << d + "/sich.erung/" << d + "/sich.erung/zudevivid.bak";
        QTest::newRow("existing folder with a dot, no separator") << d + "/sich.erung" << d + "/sich.erung/zudevivid.bak";
        // A path that is neither a folder nor a name with an extension works as a prefix of the
        // database name.
        QTest::newRow("prefix") << d + "/local_" << d + "/local_zudevivid.bak";
        QTest::newRow("name with extension") << d + "/sich.erung/x.bak" << d + "/sich.erung/x.bak";
    }

    void fileNames()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // ExchangeFileName gets the path as given and the database's name.
        QCOMPARE(ExchangeFileName(given, "zudevivid"), expected);
    }

    void unwritableTargetWritesNothing()
    {
        // a file standing where the folder should be
        writeFile(path("kein_ordner"), "x");
        TExchangeMemo memo;
        const TExchangeResult out = ExportTables(db, &memo, path("kein_ordner/"), "", "");
        QVERIFY(!out.Ok);
        // The error names the full target path.
        QVERIFY(out.Error.contains("kein_ordner/zudevivid.bak"));
        QCOMPARE(memo.Lines().last(), QString("Datenexport abgebrochen!"));
        const TExchangeResult missing = ImportFile(db, nullptr, path("fehlt.bak"), false);
        QVERIFY(!missing.Ok);
        // A missing import file is reported with its name in one fixed text.
        QCOMPARE(missing.Error, "Datei " + path("fehlt.bak") + " nicht vorhanden!");
    }

    void athleteWeeks()
    {
        const QString k = ",korrektur=NULL,korrektur2=NOW()";
        // The athlete is deleted, yet its own row still goes into the file (sp: 1).
        put(db, "sp", "spid=\"x_y\",del=\"Y\",name=\"X\"" + k);
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-04\",bem_ist=\"drin\"" + k);
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-25\",bem_ist=\"letzte\"" + k);
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-08-01\",bem_ist=\"danach\"" + k);
        // A deleted week inside the range stays out of the file.
        put(db, "wo", "spid=\"x_y\",wodate=\"2005-07-11\",del=\"Y\",bem_ist=\"geloescht\"" + k);
        put(db, "te", "spid=\"x_y\",wodate=\"2005-07-04\",tag=1,te=1,spi=\"I\"" + k);
        // 2005-07-31, a Sunday, falls into week 30, which runs from 2005-07-25, so it goes in.
        put(db, "wk", "spid=\"x_y\",datum=\"2005-07-31\",wk=\"Sonntag\"" + k);
        put(db, "wo", "spid=\"a_b\",wodate=\"2005-07-04\",bem_ist=\"anderer\"" + k);
        // The weeks' slashes become dashes in the file name.
        QCOMPARE(AthleteWeeksFileName(dir + "/sich.erung", "x_y", "27/2005", "30/2005"),
                 dir + "/sich.erung/x_y_27-2005_30-2005.bak");
        TExchangeMemo memo;
        TExchangeResult out = ExportAthleteWeeks(db, &memo, dir, "x_y", "27/2005", "30/2005");
        QVERIFY(out.Ok);
        // Tables in alphabetical order, including those with no rows; of x_y's weeks, 2005-07-04
        // and 2005-07-25 count, since week 27 starts on 2005-07-04.
        QCOMPARE(memo.Lines(), QStringList({"sp: 1", "spinfo: 0", "te: 1", "te_ueb: 0", "ueb: 0", "wk: 1", "wo: 2"}));
        QByteArray file = readFile(path("x_y_27-2005_30-2005.bak"));
        QVERIFY(file.contains("drin") && file.contains("letzte") && file.contains("Sonntag"));
        QVERIFY(!file.contains("danach") && !file.contains("geloescht") && !file.contains("anderer"));
        // weeks the wrong way round: the athlete's own row only
        out = ExportAthleteWeeks(db, nullptr, dir, "x_y", "30/2005", "27/2005");
        QCOMPARE(out.Rows, 1);
        file = readFile(out.FileName);
        QCOMPARE(file.count("\r\n"), 2);
        QVERIFY(file.startsWith("DELETE FROM sp WHERE spid=\"x_y\" AND korrektur<\""));
        // the file replays like every exchange script
        const TExchangeResult in = ImportFile(db2, nullptr, path("x_y_27-2005_30-2005.bak"), false);
        QVERIFY2(in.Ok && in.FailedStatements == 0, qPrintable(in.Summary()));
        QCOMPARE(db2.QueryInt("SELECT COUNT(*) FROM wo"), 2);
    }

    void cleanupTestCase()
    {
        // The connection closes before the server stops, and the second database is dropped at the
        // end.
        remote.Disconnect();
        server.Stop();
        db2.Query("DROP DATABASE zudevivid2");
    }
};

LOM_TEST_MAIN(TestExchange)
#include "tst_exchange.moc"
