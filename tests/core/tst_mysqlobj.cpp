/*
 * Runs Qt Test cases against TMysqlObj. Most cases use the embedded database "zudevivid"; the
 * remote cases use a MariaDB server started for them. One shared connection, db, is opened once in
 * initTestCase. Before every test, init clears the message sink, turns error display back on,
 * turns streaming off and empties four tables, so each test starts from a known state. Results are
 * read either with Query followed by Next/Field/FieldByName, or with the
 * QueryValue/QueryInt/QueryFloat/QueryBool shortcuts. Error boxes are checked through
 * Messages().Texts. Some tests change a TTestSeam::Db() setting around a single call and put the
 * old value back before their checks.
 */
#include "testsupport.h"
#include "testseam.h"

#include "damage.h"
#include "mysqlobj.h"
#include "worker.h"
#include "windows1252.h"
#include "mariadbserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

// A window that notes the text of every key it gets.
class TKeyWindow : public QWindow {
public:
    // Collects the text of each key in the order the keys arrive, so a test can check both that
    // keys came and their order, e.g. "49".
    QString Typed;

protected:
    // Appends the event's text rather than its key code, so an event whose text is empty leaves
    // Typed unchanged.
    void keyPressEvent(QKeyEvent* e) override { Typed += e->text(); }
};

// Each private slot is one test case run by the Qt Test framework. db is the single connection
// they all share, so option changes carry over between tests unless init resets them. init resets
// only error display and streaming.
class TestMysqlObj : public QObject {
    Q_OBJECT
    TMysqlObj db;

private slots:
    // Qt Test runs this once before all tests, and a failed check here means no test runs. LoginId
    // has 32 characters, the same length as NewID's output.
    void initTestCase()
    {
        QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false));
        QCOMPARE(db.Database(), QString("zudevivid"));
        QCOMPARE(db.LoginId().size(), 32);
    }

    // Qt Test calls this before every test function. Only sp, wk, spinfo and user_login are
    // emptied here; other tables keep whatever rows earlier tests left in them.
    void init()
    {
        Messages().Clear();
        db.SetShowErrors(true);
        db.SetStreaming(false);
        for (const char* t : {"sp", "wk", "spinfo", "user_login"})
            db.Query(QString("DELETE FROM %1").arg(t));
    }

    // The session must run with an empty sql_mode, implicit timestamp defaults and a latin1
    // connection character set. schemaRules relies on the first two, and the Windows-1252 tests
    // rely on the third.
    void sessionOptions()
    {
        QCOMPARE(db.QueryValue("SELECT @@sql_mode"), QString());
        QCOMPARE(db.QueryValue("SELECT @@session.explicit_defaults_for_timestamp"), QString("0"));
        QCOMPARE(db.QueryValue("SELECT @@character_set_connection"), QString("latin1"));
    }

    void fieldReads()
    {
        // One row where name is the empty text, vorname is NULL and sex is 1, so the reads below
        // can compare how empty and NULL values come back.
        db.Query("INSERT sp SET spid=\"a\",name=\"\",vorname=NULL,sex=1");
        // a field read right after Query reads the first row; Next then moves on
        db.Query("SELECT spid, name, vorname, sex FROM sp");
        // FieldByName finds "SPID" in a column named "spid", so name lookup ignores case. The read
        // also triggers the implicit fetch of the first row.
        QCOMPARE(db.FieldByName("SPID"), QString("a"));
        QCOMPARE(db.Columns(), QStringList({"spid", "name", "vorname", "sex"}));
        // The implicit fetch already consumed the only row, so Next has nothing left and returns
        // false.
        QVERIFY(!db.Next());
        db.Query("SELECT spid, name, vorname, sex FROM sp");
        // After a fresh Query with no field read in between, the first Next lands on row one.
        QVERIFY(db.Next());
        // Field is 1-based here: with four columns, index 0 and index 5 are out of range and read
        // as the empty text, while index 4 is sex.
        QCOMPARE(db.Field(0), QString());
        QCOMPARE(db.Field(5), QString());
        QCOMPARE(db.Field(4), QString("1"));
        QCOMPARE(db.FieldByName("nothing"), QString());
        // NULL and the empty text read alike
        QCOMPARE(db.Field(2), QString());
        QCOMPARE(db.Field(3), QString());
        // FieldInt gives -1 both for the empty text and for NULL, so -1 cannot tell these two
        // apart from each other.
        QCOMPARE(db.FieldInt(2), -1);
        QCOMPARE(db.FieldInt(3), -1);
        QVERIFY(std::isnan(db.FieldFloat(2)));
        QCOMPARE(db.FieldIntByName("sex"), 1);
        // FieldBoolByName gives false for the stored "1". QueryBool("SELECT 1") in typedQueries
        // gives true.
        QVERIFY(!db.FieldBoolByName("sex"));
        // After this one-row SELECT, AffectedRows reports 1.
        QCOMPARE(db.AffectedRows(), 1);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void typedQueries()
    {
        // sp is empty at this point. An empty result gives the empty text from QueryValue and 0
        // from QueryInt, unlike the -1 that FieldInt gives for an empty field.
        QCOMPARE(db.QueryValue("SELECT spid FROM sp"), QString());
        QCOMPARE(db.QueryInt("SELECT spid FROM sp"), 0);
        QVERIFY(std::isnan(db.QueryFloat("SELECT NULL")));
        QCOMPARE(db.QueryFloat("SELECT 2.5"), 2.5);
        QCOMPARE(db.QueryInt("SELECT SUM(3)"), 3);
        // QueryBool treats both "Y" and 1 as true, and "N" as false.
        QVERIFY(db.QueryBool("SELECT \"Y\""));
        QVERIFY(db.QueryBool("SELECT 1"));
        QVERIFY(!db.QueryBool("SELECT \"N\""));
    }

    void errorsAreShownAndKept()
    {
        // The table does not exist, so the server answers with code 1146. LastError then holds
        // "code - text".
        db.Query("SELECT nonsense FROM nowhere");
        QVERIFY(db.LastError().startsWith("1146 - "));
        // With no result set, Next fails, and that failure adds a message of its own.
        QVERIFY(!db.Next());
        // With errors shown, each failure becomes one message: its text, then a carriage return,
        // then the statement. The server's error comes first and Next's "Keine Ergebnismenge"
        // second.
        QCOMPARE(Messages().Texts.size(), 2);
        QVERIFY(Messages().Texts[0].startsWith("1146 - "));
        QVERIFY(Messages().Texts[0].endsWith("\rSELECT nonsense FROM nowhere"));
        QCOMPARE(Messages().Texts[1], QString("Keine Ergebnismenge\rSELECT nonsense FROM nowhere"));
        // LastError keeps only the most recent failure, so Next's text replaces the server's.
        QCOMPARE(db.LastError(), QString("Keine Ergebnismenge"));

        Messages().Clear();
        // With display off, failures still set LastError but add nothing to Messages.
        db.SetShowErrors(false);
        QCOMPARE(db.QueryValue("SELECT * FROM nowhere"), QString());
        QVERIFY(!db.LastError().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
        db.Query("SELECT 1");
        // A statement that succeeds clears LastError.
        QVERIFY(db.LastError().isEmpty());
    }

    // A statement that fails for want of room, whatever says so (the
    // server's codes for a full disk or table, a system error 28 under
    // another code, what reads like a damaged table while the disk has no
    // room, the program's own refusal before the server is asked), is told
    // in one box in the coach's words with the folder and what to do; the
    // server's text and the statement go to the log.
    void fullDiskIsToldInTheCoachsWords_data()
    {
        QTest::addColumn<int>("code");  // the server's (-1: none, the program refuses the write)
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("noRoom");  // the data folder's disk below the program's limit
        // The first five rows report lack of room through the server's own codes or an errno 28
        // inside the text. None of them needs the folder to be low on space.
        QTest::newRow("disk full") << 1021 << "Disk got full writing 'information_schema.(temporary)' (Errcode: 28 "
                                              "\"No space left on device\")"
                                   << false;
        QTest::newRow("table full") << 1114 << "The table 'wo' is full" << false;
        QTest::newRow("record file full") << 135 << "No more room in record file" << false;
        QTest::newRow("errno 28 with a write error")
            << 3 << "Error writing file './zudevivid/wo.MAD' (Errcode: 28 \"No space left on device\")" << false;
        QTest::newRow("errno 28 from the engine") << 1030 << "Got error 28 \"No space left on device\" from storage engine Aria"
                                                  << false;
        // A corrupt-index error counts as a full disk only because noRoom makes the data folder
        // look short of space.
        QTest::newRow("a damaged table without room")
            << 126 << "Index for table './zudevivid/wo.MAI' is corrupt; try to repair it" << true;
        QTest::newRow("refused beforehand") << -1 << "Der Datenträger ist voll" << true;
    }
    void fullDiskIsToldInTheCoachsWords()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, noRoom);
        // a statement the server fails with the error as it raises it
        // itself; a write that the program refuses before it is sent
        const QString sql = code >= 0 ? FailingStatement("DO 0", "HY000", code, text, false)
                                      : QString("INSERT wk SET spid=\"x\",datum=\"2008-01-01\"");
        // qMax clamps -1 to 0, so the refusal row is logged with code 0.
        const QString error = QString::number(qMax(code, 0)) + " - " + text;
        // Qt Test fails the test if this warning is never emitted. The log entry must begin with
        // the "code - text" error and end with the statement in parentheses.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(error) + ".* \\("
                                                              + QRegularExpression::escape(sql) + "\\)$"));
        // Raising MinFreeBytes to the largest qint64 makes any disk look below the limit.
        const qint64 minFree = TTestSeam::Db().MinFreeBytes;
        if (noRoom)
            TTestSeam::Db().MinFreeBytes = std::numeric_limits<qint64>::max();
        // the server's statement goes to the server while the disk has no
        // room, as a write's whose room was looked at before it began
        db.SetRoomChecked(code >= 0);
        db.Query(sql);
        // Both settings are restored before any check, because a failed QCOMPARE returns from the
        // test and would otherwise leave them changed for later tests.
        db.SetRoomChecked(false);
        TTestSeam::Db().MinFreeBytes = minFree;
        QVERIFY(!db.LastError().isEmpty());
        // The expected folder is the program folder's "data" subfolder, written with native
        // separators.
        const QString data = QDir::toNativeSeparators(TestProgramDir() + "/data");
        // Exactly one box appears, in the program's wording. The server's text goes only to the
        // log.
        QCOMPARE(Messages().Texts, QStringList{"Der Datenträger des Ordners „" + data + "“ ist voll. Es wurde nichts "
                                               "gespeichert; bitte schaffen Sie dort Platz und versuchen Sie es dann noch "
                                               "einmal."});
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM wk"), 0);
        // a table of the program met by the statement is not taken for damaged
        QVERIFY(!TableDamagePending());
    }

    void temporaryFolderInTheProgramFolder()
    {
        // temp cleaners leave the program folder alone
        db.Query("CREATE TEMPORARY TABLE t_big (a TEXT)");
        QVERIFY(db.LastError().isEmpty());
        // The folder is listed while the temporary table still exists, so its #sql file must be
        // present in the program's tmp folder. If not, the failure message shows @@tmpdir.
        const QStringList files = QDir(TestProgramDir() + "/tmp").entryList({"#sql*"}, QDir::Files);
        db.Query("DROP TEMPORARY TABLE t_big");
        QVERIFY2(!files.isEmpty(), qPrintable(db.QueryValue("SELECT @@tmpdir")));
    }

    void statementRunsInItsDatabase()
    {
        // The session is switched to another database, yet the next statement still reports
        // zudevivid.
        db.Query("USE mysql");
        QCOMPARE(db.QueryValue("SELECT DATABASE()"), QString("zudevivid"));
    }

    void escapeRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("double quote") << "Hans \"Hanne\" Müller";
        QTest::newRow("backslash") << "C:\\Lomvira\\";
        QTest::newRow("single quote and umlauts") << "O'Neil Ä Ö Ü ß é";
        QTest::newRow("line breaks") << "eins\r\nzwei";
        QTest::newRow("injection attempt") << "x\"; DELETE FROM sp; -- ";
        QTest::newRow("NUL inside") << QString("ab") + QChar(0) + "cd";
        QTest::newRow("Windows-1252 letters") << QString::fromUtf8("€ – — „Zitat“ ‚x‘ … Š ž Ÿ ™ •");
    }
    void escapeRoundTrip()
    {
        QFETCH(QString, text);
        // Escape prepares text for use between double quotes. A NUL, a backslash or a "; must
        // survive the trip unchanged.
        db.Query("REPLACE sp SET spid=\"x\",adresse=\"" + TMysqlObj::Escape(text) + "\"");
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));
        QCOMPARE(db.QueryValue("SELECT adresse FROM sp WHERE spid=\"x\""), text);
        // Exactly one row shows that the injection row's DELETE did not run, and that REPLACE on
        // spid "x" kept a single row.
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM sp"), 1);
    }

    void windows1252AsTheServerSeesIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("euro sign") << QString::fromUtf8("€") << "80";
        QTest::newRow("en dash and em dash") << QString::fromUtf8("–—") << "9697";
        QTest::newRow("typographic quotes") << QString::fromUtf8("„“‚‘”’") << "849382919492";
        QTest::newRow("Latin-1 umlaut") << QString::fromUtf8("ä") << "E4";
        QTest::newRow("free byte 0x81") << QString(QChar(0x81)) << "81";
    }
    void windows1252AsTheServerSeesIt()
    {
        // the server's own conversion to UTF-8 is the referee: what the
        // program stores is what every other client reads
        QFETCH(QString, text);
        QFETCH(QString, hex);
        // Quote supplies the quotes around the text itself. HEX then shows the bytes stored in the
        // latin1 column, e.g. € as byte 80.
        db.Query("REPLACE sp SET spid=\"x\",adresse=" + TMysqlObj::Quote(text));
        QCOMPARE(db.QueryValue("SELECT HEX(adresse) FROM sp WHERE spid=\"x\""), hex);
        // The server's own conversion must match Qt's UTF-8 encoding, e.g. € becomes E282AC in
        // both. This makes other clients read the same characters.
        QCOMPARE(db.QueryValue("SELECT HEX(CONVERT(adresse USING utf8mb4)) FROM sp WHERE spid=\"x\""),
                 QString::fromLatin1(text.toUtf8().toHex().toUpper()));
        // U+0081 is stored as byte 81 and read back as U+0081.
        QCOMPARE(db.QueryValue("SELECT adresse FROM sp WHERE spid=\"x\""), text);
    }

    void storableCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first");
        QTest::newRow("German text") << QString::fromUtf8("Größe: 5 € – „gut“") << -1;
        QTest::newRow("emoji") << QString::fromUtf8("ab😀") << 2;
        QTest::newRow("Cyrillic") << QString::fromUtf8("Жим") << 0;
        QTest::newRow("NUL") << QString("a") + QChar(0) << 1;
        QTest::newRow("C1 control the code page lacks") << QString("x") + QChar(0x80) << 1;
    }
    void storableCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, first);
        // FirstUnstorableChar returns the QString index of the first character the column cannot
        // hold, or -1. The emoji starts at index 2 as a surrogate pair, each Cyrillic letter fails
        // so the answer is 0, and NUL or U+0080 after one letter gives 1.
        QCOMPARE(int(FirstUnstorableChar(text)), first);
        // Whatever StorableText returns has no unstorable character left.
        QCOMPARE(FirstUnstorableChar(StorableText(text)), qsizetype(-1));
    }

    void escapeKeepsNul()
    {
        // Escape writes NUL as backslash-zero and puts a backslash before a double quote or a
        // backslash.
        QCOMPARE(TMysqlObj::Escape(QString("ab") + QChar(0) + "cd"), QString("ab\\0cd"));
        QCOMPARE(TMysqlObj::Escape("a\"b\\c"), QString("a\\\"b\\\\c"));
    }

    void newId()
    {
        // Two calls in a row must give different values, each of 32 uppercase hex digits.
        const QString a = TMysqlObj::NewID(), b = TMysqlObj::NewID();
        QCOMPARE(a.size(), 32);
        QVERIFY(a != b);
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(a).hasMatch());
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("DateToSql long") << "DateToSql" << "05.07.2005" << "2005-07-05";
        // A two-digit year up to 49 falls in the 2000s and 50 falls in the 1900s. A 9-character
        // date is not accepted, so the result is empty.
        QTest::newRow("DateToSql 49") << "DateToSql" << "05.07.49" << "2049-07-05";
        QTest::newRow("DateToSql 50") << "DateToSql" << "05.07.50" << "1950-07-05";
        QTest::newRow("DateToSql 9 chars") << "DateToSql" << "5.07.2005" << "";
        QTest::newRow("SqlToDate") << "SqlToDate" << "2005-07-05 10:11:12" << "05.07.2005";
        QTest::newRow("SqlToDate short") << "SqlToDate" << "2005-07-5" << "";
        // Weeks are written as week/year, and WeekToSql gives that week's Monday, e.g. 27/2005
        // gives 2005-07-04.
        QTest::newRow("SqlToWeek") << "SqlToWeek" << "2005-07-05" << "27/2005";
        QTest::newRow("SqlToWeek empty") << "SqlToWeek" << "" << "";
        QTest::newRow("SqlToDateTime") << "SqlToDateTime" << "2005-07-05 10:11:12" << "05.07.2005 10:11:12";
        QTest::newRow("SqlToDateTime date only") << "SqlToDateTime" << "2005-07-05" << "2005-07-05";
        QTest::newRow("DateTimeToSql date") << "DateTimeToSql" << "05.07.2005" << "2005-07-05 00:00:00";
        QTest::newRow("DateTimeToSql time") << "DateTimeToSql" << "05.07.2005 10:11:12" << "2005-07-05 10:11:12";
        QTest::newRow("WeekToSql") << "WeekToSql" << "27/2005" << "2005-07-04";
        // NextWeek of a week gives the next week's Monday. NextWeek of a date adds seven days,
        // crossing the year from 2005-12-30 to 2006-01-06.
        QTest::newRow("NextWeek of week") << "NextWeek" << "27/2005" << "2005-07-11";
        QTest::newRow("NextWeek of date") << "NextWeek" << "2005-12-30" << "2006-01-06";
        QTest::newRow("PrevWeek") << "PrevWeek" << "2005-01-03" << "2004-12-27";
    }
    void conversions()
    {
        QFETCH(QString, fn);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QString r;
        // NextWeek and PrevWeek are called on the db instance, while the other conversions are
        // static. An unknown name would leave r empty.
        if (fn == "DateToSql") r = TMysqlObj::DateToSql(in);
        else if (fn == "SqlToDate") r = TMysqlObj::SqlToDate(in);
        else if (fn == "SqlToWeek") r = TMysqlObj::SqlToWeek(in);
        else if (fn == "SqlToDateTime") r = TMysqlObj::SqlToDateTime(in);
        else if (fn == "DateTimeToSql") r = TMysqlObj::DateTimeToSql(in);
        else if (fn == "WeekToSql") r = TMysqlObj::WeekToSql(in);
        else if (fn == "NextWeek") r = db.NextWeek(in);
        else if (fn == "PrevWeek") r = db.PrevWeek(in);
        QCOMPARE(r, out);
    }

    void loginRows()
    {
        TMysqlObj logged;
        // With the last argument true, Connect writes a user_login row. The user name, quotes and
        // all, goes in unchanged.
        QVERIFY(logged.Connect("localhost", "Trainer \"A\"", "", "zudevivid", true));
        const QString first = logged.LoginId();
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM user_login"), 1);
        QCOMPARE(db.QueryValue("SELECT user FROM user_login"), QString("Trainer \"A\""));
        // An open login row has no dauer yet, but korrektur2 is already set.
        QVERIFY(db.QueryValue("SELECT dauer FROM user_login").isEmpty());
        QVERIFY(!db.QueryValue("SELECT korrektur2 FROM user_login").isEmpty());
        // a second Connect closes the first row and opens a new one
        QVERIFY(logged.Connect("localhost", "Trainer \"A\"", "", "zudevivid", true));
        QVERIFY(logged.LoginId() != first);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM user_login"), 2);
        // The first row is closed with its duration, here under a second, so it reads 00:00:00.
        QCOMPARE(db.QueryValue("SELECT dauer FROM user_login WHERE id=\"" + first + "\""), QString("00:00:00"));
        logged.Disconnect();
        // Disconnect clears database, host and user, and closes the open row, so no row is left
        // with a NULL dauer.
        QVERIFY(logged.Database().isEmpty() && logged.Host().isEmpty() && logged.User().isEmpty());
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM user_login WHERE dauer IS NULL"), 0);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void streamingReadsAllRows()
    {
        db.Query("INSERT sp (spid) VALUES (\"a\"),(\"b\"),(\"c\")");
        // In streaming mode, Next must still walk every row, in the order the query asks for.
        db.SetStreaming(true);
        db.Query("SELECT spid FROM sp ORDER BY spid");
        QStringList ids;
        while (db.Next())
            ids << db.Field(1);
        db.SetStreaming(false);
        QCOMPARE(ids, QStringList({"a", "b", "c"}));
    }

    // A long statement keeps windows alive: timers fire while it runs, and a
    // statement sent from one (on another connection) gets its own answer
    // without disturbing the long one's result. Keys wait for its end and
    // are all delivered then; a statement from a destructor lets nothing run.
    void longStatementLetsTimersButNoInputRun()
    {
        TMysqlObj other;
        QVERIFY(other.Connect("localhost", "tester", "", "zudevivid", false));
        TKeyWindow window;
        window.show();
        int ticks = 0;
        QString fromTimer;
        QTimer timer;
        // A 5 ms timer during a 300 ms statement should tick well over 3 times if events are
        // processed while it runs.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        // the database thread takes one statement at a time: this one waits
        // for the long one, and the ticks go on meanwhile
        QTimer::singleShot(0, [&] {
            QueueKey(&window, Qt::Key_4, "4");
            QueueKey(&window, Qt::Key_9, "9");
            fromTimer = other.QueryValue("SELECT 6*7");
        });
        // QueryValue returns the first column, SLEEP's 0. The long statement's result stays
        // intact: column 2 still reads "long".
        QCOMPARE(db.QueryValue("SELECT SLEEP(0.3), \"long\""), QString("0"));
        QCOMPARE(db.Field(2), QString("long"));
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QCOMPARE(fromTimer, QString("42"));
        // The keys are not delivered while the statement runs. The check after it finds them
        // delivered as "49", in the order they were queued.
        QCOMPARE(window.Typed, QString());
        LOM_TRY_COMPARE(window.Typed, QString("49"));

        ticks = 0;
        // QueryInDestructor processes no events, so the timer cannot tick during it.
        db.QueryInDestructor("SELECT SLEEP(0.1)");
        QCOMPARE(ticks, 0);
        QVERIFY(Messages().Texts.isEmpty());
    }

    // Connections made and used on a thread other than the main thread.
    void statementsFromAnotherThread()
    {
        int answer = 0;
        // The connection is both made and used inside the thread. answer is read only after join,
        // so the two threads never touch it at once.
        std::thread t([&answer] {
            TMysqlObj own;
            if (own.Connect("localhost", "tester", "", "zudevivid", false))
                answer = own.QueryInt("SELECT 6*7");
        });
        t.join();
        QCOMPARE(answer, 42);
    }

    // A report's worker runs its statements beside the window's: a save of
    // the window does not wait for the worker's long statement to end.
    void workerStatementLeavesTheWindowsSavesFree()
    {
        // These values are atomic because the main thread polls them while the worker writes them.
        std::atomic<bool> started{false}, finished{false};
        std::atomic<int> workerId{0};
        std::thread worker([&] {
            // ThreadInit and ThreadEnd bracket the worker's use of the database. The inner block
            // makes own go out of scope before ThreadEnd.
            TMysqlObj::ThreadInit();
            {
                TMysqlObj own;
                if (own.Connect("localhost", "tester", "", "zudevivid", false)) {
                    // Errors are hidden because the KILL QUERY below makes the worker's statement
                    // fail, and that must not add a box.
                    own.SetShowErrors(false);
                    workerId = own.QueryInt("SELECT CONNECTION_ID()");
                    started = true;
                    own.Query("SELECT SLEEP(86400), \"worker\"");  // until the test ends it
                }
            }
            TMysqlObj::ThreadEnd();
            finished = true;
        });
        LOM_TRY_VERIFY(started);
        // The count is limited to the worker's connection ID and is 1 while its sleeping statement
        // runs.
        const QString running = QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 "
                                        "AND INFO LIKE '%worker%' AND INFO NOT LIKE '%PROCESSLIST%'")
                                    .arg(workerId.load());
        LOM_TRY_COMPARE(db.QueryInt(running), 1);
        // The save runs while the worker's statement is still running, as the following checks on
        // finished and on the process list confirm.
        db.Query("REPLACE spinfo SET spid=\"a\",art=\"t\",von=\"2024-01-01\",zeit=\"00:00:00\"");
        QVERIFY(db.LastError().isEmpty());
        QVERIFY(!finished);
        QCOMPARE(db.QueryInt(running), 1);
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM spinfo WHERE spid=\"a\""), 1);
        // KILL QUERY ends only the worker's statement. The worker then leaves its block and
        // finishes.
        db.Query(QString("KILL QUERY %1").arg(workerId.load()));
        worker.join();
        QVERIFY(finished);
        QVERIFY(Messages().Texts.isEmpty());
    }

    // The defaults and stamps every writer relies on.
    void schemaRules()
    {
        // The row starts with del "Y" and an old korrektur.
        db.Query("INSERT sp SET spid=\"a\",del=\"Y\",korrektur=\"2001-01-01 00:00:00\"");
        db.Query("REPLACE sp SET spid=\"a\",name=\"Neu\",korrektur=NOW(),korrektur2=NOW()");
        // REPLACE deletes and then inserts, so the omitted del column takes its default, "N".
        QCOMPARE(db.QueryValue("SELECT del FROM sp WHERE spid=\"a\""), QString("N"));
        // korrektur never changes by itself ...
        db.Query("UPDATE sp SET korrektur=\"2001-01-01 00:00:00\" WHERE spid=\"a\"");
        db.Query("UPDATE sp SET name=\"Anders\" WHERE spid=\"a\"");
        QCOMPARE(db.QueryValue("SELECT korrektur FROM sp"), QString("2001-01-01 00:00:00"));
        // ... and NULL stores the current time
        db.Query("UPDATE sp SET del=\"Y\",korrektur=NULL WHERE spid=\"a\"");
        // With implicit timestamp defaults, setting korrektur to NULL stores the current time.
        QCOMPARE(db.QueryValue("SELECT LEFT(korrektur,10) FROM sp"), QDate::currentDate().toString("yyyy-MM-dd"));
        // omitted columns: del N, zeit 00:00:00, NULL elsewhere
        db.Query("INSERT wk SET spid=\"a\",datum=\"2005-07-05\"");
        db.Query("SELECT del, zeit, wkart, bem FROM wk");
        QCOMPARE(db.Field(1), QString("N"));
        QCOMPARE(db.Field(2), QString("00:00:00"));
        // bem is NULL, and FieldInt turns NULL into -1.
        QCOMPARE(db.FieldInt(3), -1);
        // non-strict: an empty text into a numeric column is accepted
        db.Query("UPDATE wk SET gew=\"\" WHERE spid=\"a\"");
        QVERIFY(db.LastError().isEmpty());
        // primary keys are the first columns of every stamped table
        for (const char* t : {"sp", "spinfo", "wk", "wo", "ueb", "te", "te_ueb", "maz", "maz_sp", "transfer"}) {
            db.Query(QString("SHOW COLUMNS FROM %1").arg(t));
            QStringList cols;
            while (db.Next())
                cols << db.FieldByName("field") + ":" + db.FieldByName("key");
            int keyCount = 0;
            while (keyCount < cols.size() && cols[keyCount].endsWith(":PRI"))
                ++keyCount;
            QVERIFY2(keyCount > 0, t);
            for (int i = keyCount; i < cols.size(); ++i)
                QVERIFY2(!cols[i].endsWith(":PRI"), t);
            // All key columns must come first with none after them, and the column right after the
            // keys must be del.
            QCOMPARE(cols[keyCount].section(':', 0, 0), QString("del"));
        }
    }

    void tablesAreCrashSafeLatin1()
    {
        db.Query("SELECT table_name, engine, table_collation, create_options FROM information_schema.tables "
                 "WHERE table_schema=\"zudevivid\" ORDER BY table_name");
        QStringList names;
        while (db.Next()) {
            names << db.Field(1);
            // Every table must use the Aria engine with a latin1 collation, and its create options
            // must contain transactional=1.
            QCOMPARE(db.Field(2), QString("Aria"));
            QVERIFY(db.Field(3).startsWith("latin1"));
            QVERIFY2(db.Field(4).contains("transactional=1"), qPrintable(db.Field(4)));
        }
        // Rows come back ordered by table_name, so this is the exact set of tables, in
        // alphabetical order. normen must be empty.
        QCOMPARE(names, QStringList({"maz", "maz_sp", "normen", "sp", "spinfo", "te", "te_ueb", "transfer", "ueb",
                                     "user_login", "wk", "wo"}));
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM normen"), 0);
    }

    void silentHostEndsInAnError()
    {
        // a host that takes the connection and never says a word
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const int before = TTestSeam::Db().ConnectTimeout;
        // A 1 keeps the wait short. The old value is restored before the checks so later tests
        // keep it.
        TTestSeam::Db().ConnectTimeout = 1;
        TMysqlObj remote;
        QElapsedTimer t;
        t.start();
        // The server accepts the TCP connection but never sends anything, so Connect can end only
        // through its timeout.
        const bool connected = remote.Connect("127.0.0.1:" + QString::number(silent.serverPort()), "coach", "x",
                                              "zudevivid", false);
        TTestSeam::Db().ConnectTimeout = before;
        QVERIFY(!connected);
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
    }

    void serverThatStopsAnsweringEndsInAMessage()
    {
        TMariaDbServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error));
        const int before = TTestSeam::Db().ReadTimeout;
        // The read timeout is lowered only around Connect and restored before the statement. The
        // 30-second sleep is still expected to end in under 20 seconds with exactly one message.
        TTestSeam::Db().ReadTimeout = 1;
        TMysqlObj remote;
        const bool connected = remote.Connect(server.Host(), server.User, server.Password, "zudevivid", false);
        TTestSeam::Db().ReadTimeout = before;
        QVERIFY(connected);
        Messages().Clear();
        QElapsedTimer t;
        t.start();
        remote.Query("SELECT SLEEP(30)");
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!remote.LastError().isEmpty());
        QCOMPARE(Messages().Texts.size(), 1);
        remote.Disconnect();
    }

    void remoteServer()
    {
        TMariaDbServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error));
        TMysqlObj remote;
        // A wrong password fails without a message box and leaves Database empty.
        QVERIFY(!remote.Connect(server.Host(), server.User, "wrong", "zudevivid", true));
        QVERIFY(remote.Database().isEmpty());
        QVERIFY(Messages().Texts.isEmpty());
        QVERIFY(remote.Connect(server.Host(), server.User, server.Password, "zudevivid", true));
        QCOMPARE(remote.QueryValue("SELECT @@sql_mode"), QString());
        QCOMPARE(remote.QueryInt("SELECT COUNT(*) FROM user_login"), 1);
        const QString text = QString::fromUtf8("Jürgen \"Jo\" Weiß\\");
        remote.Query("REPLACE sp SET spid=\"x\",name=\"" + TMysqlObj::Escape(text) + "\",korrektur=NULL");
        QCOMPARE(remote.QueryValue("SELECT name FROM sp"), text);
        QVERIFY(!remote.QueryValue("SELECT korrektur FROM sp").isEmpty());
        // another server's full disk is named by the server, with whom to ask
        const QString full = FailingStatement("DO 0", "HY000", 1021, "Disk full (./zudevivid/sp.MAD); waiting for someone "
                                                                    "to free some space...", false);
        const QByteArray logged = "1021 - Disk full (./zudevivid/sp.MAD); waiting for someone to free some space... ("
            + full.toUtf8() + ")";
        QTest::ignoreMessage(QtWarningMsg, logged.constData());
        remote.Query(full);
        QCOMPARE(Messages().Texts, QStringList{"Der Datenträger des Datenbankservers „" + server.Host()
                                               + "“ ist voll. Es wurde nichts gespeichert; bitte lassen Sie den Verwalter "
                                                 "des Servers dort Platz schaffen und versuchen Sie es dann noch einmal."});
        // the embedded database is a different one
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM sp WHERE spid=\"x\""), 0);
        // a connection made like this one logs in with the login it was made
        // with, not with the name its rows are stamped with
        remote.SetUser("xxx");
        TMysqlObj like;
        like.SetShowErrors(false);
        QVERIFY(like.ConnectLike(remote, server.Host(), false));
        QCOMPARE(like.QueryValue("SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1)"), server.User);
        // the login taken from a connection stands on its own: a worker that
        // never sees the connection opens one with it, after it has closed
        const TLogin login = remote.Login();
        remote.Disconnect();
        QCOMPARE(login.Host(), server.Host());
        QCOMPARE(login.User(), server.User);
        QCOMPARE(login.Database(), QString("zudevivid"));
        QString user;
        RunInWorker([&] {
            TMysqlObj own;
            own.SetShowErrors(false);
            if (own.Connect(login, false))
                user = own.QueryValue("SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1)");
        });
        QCOMPARE(user, server.User);
    }
};

// Because the Q_OBJECT class is declared in this .cpp file, the generated meta-object file must be
// included after it.
LOM_TEST_MAIN(TestMysqlObj)
#include "tst_mysqlobj.moc"
