/*
 * Tests the data-import window by feeding it backup files built here from SQL lines. After each
 * import it checks the wo table, the Memo, the collected messages and the button states. woLine
 * writes one week as a DELETE guarded by a korrektur comparison, followed by an INSERT IGNORE.
 * init leaves one wo row for x_y in the week of 2005-07-04, with korrektur 2006-01-01, which is
 * newer than the 2005-08-01 stamps in the files. Whether that row changes therefore shows whether
 * the time stamps were respected. The tests cover normal import, rejected and missing files, a
 * large file that must keep the window responsive, and cancelling an import while it runs.
 */
#include "entrysupport.h"

#include "datimport.h"
#include "exchange.h"
#include "mysqlobj.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Unlike the export test, this only needs the plain Ctrl+A and Delete way of clearing an edit.
void typeInto(QLineEdit* edit, const QString& text)
{
    EnterEditor(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // On failure, QVERIFY returns only from this helper, so the calling test carries on with a
    // missing or partly written file.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Week i falls on 2005-07-04 plus 7*i days, so i=1 gives 2005-07-11. The DELETE removes the
// receiver's row only if its korrektur is older than the line's stamp. The INSERT IGNORE then adds
// the row and is skipped if a row is still there, so a newer local row survives. Each call adds
// two lines ending in \r\n, which the file line numbers in the messages count.
QByteArray woLine(int i, const char* korrektur, const char* text)
{
    return QByteArray("DELETE FROM wo WHERE spid=\"x_y\" AND wodate=\"") + QDate(2005, 7, 4).addDays(7 * i).toString(Qt::ISODate).toLatin1()
        + "\" AND korrektur<\"" + korrektur + "\"\r\nINSERT IGNORE INTO wo VALUES (\"x_y\",\""
        + QDate(2005, 7, 4).addDays(7 * i).toString(Qt::ISODate).toLatin1() + "\",\"N\",\"" + korrektur
        + "\",NOW(),\"u\",\"1\",NULL,\"0\",NULL,NULL,\"" + text + "\")\r\n";
}

// 40000 weeks, each a row new to the receiver.
void writeBigFile(const QString& name)
{
    QByteArray big;
    // Weeks start at i=100, that is 700 days after the seeded week, so none of them meets the
    // seeded row. All 40000 rows are inserted, giving 40001 rows in the table.
    for (int i = 0; i < 40000; ++i)
        big += woLine(i + 100, "2005-08-01 10:00:00", "viel");
    writeFile(name, big);
}

}  // namespace

class TestDatImport : public QObject {
    Q_OBJECT

    QString path(const QString& name) const { return TestProgramDir() + "/" + name; }

private slots:
    void initTestCase() { QVERIFY(OpenTestConnections()); }
    void cleanupTestCase() { CloseTestConnections(); }
    void init()
    {
        Messages().Clear();
        Mysql2()->Query("DELETE FROM wo");
        Mysql2()->Query("INSERT wo SET spid=\"x_y\",wodate=\"2005-07-04\",bem_ist=\"hier neuer\","
                      "korrektur=\"2006-01-01 00:00:00\"");
    }

    // the file's rows arrive; a newer local row stays unless the time stamps
    // are to be ignored
    void importWithAndWithoutTimestamps_data()
    {
        QTest::addColumn<bool>("ignoreStamps");
        QTest::addColumn<QString>("firstWeek");
        QTest::addColumn<QString>("counters");
        // Two woLine pairs make 4 processed lines. With the stamps respected, only the 2005-07-11
        // week is inserted. With the stamps ignored, the seeded week is also overwritten and
        // counted as changed.
        QTest::newRow("time stamps count") << false << "hier neuer" << "bearbeitet: 4\ngeändert: 0\neingefügt: 1";
        QTest::newRow("time stamps ignored") << true << "aus Datei" << "bearbeitet: 4\ngeändert: 1\neingefügt: 1";
    }

    void importWithAndWithoutTimestamps()
    {
        QFETCH(bool, ignoreStamps);
        QFETCH(QString, firstWeek);
        QFETCH(QString, counters);
        writeFile(path("wochen.bak"), woLine(0, "2005-08-01 10:00:00", "aus Datei")
                                          + woLine(1, "2005-08-01 10:00:00", "neu \\\"da\\\""));
        TFDatImport w;
        ShowActive(&w);
        typeInto(w.findChild<QLineEdit*>("ELW"), path("wochen.bak"));
        auto* force = w.findChild<QCheckBox*>("ChNoKorrektur");
        if (ignoreStamps)
            QTest::mouseClick(force, Qt::LeftButton, {}, QPoint(8, force->height() / 2));
        // The box starts unticked and is ticked only in the row that ignores the stamps.
        QCOMPARE(force->isChecked(), ignoreStamps);
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join("|")));
        QCOMPARE(w.findChild<QPlainTextEdit*>("Memo")->toPlainText(),
                 "Daten werden in localhost importiert!\n" + counters + "\nDatenimport beendet!!!");
        QCOMPARE(Mysql2()->QueryValue("SELECT bem_ist FROM wo WHERE wodate=\"2005-07-04\""), firstWeek);
        QCOMPARE(Mysql2()->QueryValue("SELECT bem_ist FROM wo WHERE wodate=\"2005-07-11\""), QString("neu \"da\""));
        // A finished import stores a value in the import column of user_login for the current
        // login.
        QVERIFY(!Mysql2()->QueryValue("SELECT import FROM user_login WHERE id=\"" + Mysql()->LoginId() + "\"").isEmpty());
        QVERIFY(w.findChild<QPushButton*>("BImport")->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("BSchliessen")->isEnabled());
    }

    // a file with foreign lines gives one message naming the line and
    // changes nothing, not even with its lines before the foreign one; a
    // missing file its own message
    void badAndMissingFiles()
    {
        writeFile(path("fremd.bak"), woLine(1, "2005-08-01 10:00:00", "davor") + "DROP TABLE wo\r\nDROP TABLE sp\r\n");
        TFDatImport w;
        ShowActive(&w);
        typeInto(w.findChild<QLineEdit*>("ELW"), path("fremd.bak"));
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts.first().contains("Zeile 3 der Datei"));
        QVERIFY(Messages().Texts.first().contains("nichts verändert"));
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM wo"), 1);
        QVERIFY(w.findChild<QPlainTextEdit*>("Memo")->toPlainText().endsWith("Datenimport abgebrochen!"));
        // a key date that is none, after rows that would change the table:
        // the server would store 0000-00-00; the file changes nothing
        Messages().Clear();
        // The table is captured both as a checksum and as its joined texts, to compare after the
        // rejected import.
        const QString before = Mysql2()->QueryValue("SELECT GROUP_CONCAT(bem_ist) FROM wo");
        Mysql2()->Query("CHECKSUM TABLE wo");
        const QString sum = Mysql2()->Field(2);
        QByteArray rows;
        for (int i = 0; i < 10; ++i)
            rows += woLine(i, "2007-01-01 10:00:00", "neu");
        // replace() changes both the DELETE's date and the INSERT's date to one with month 13.
        writeFile(path("datum.bak"), rows + woLine(0, "2007-01-01 10:00:00", "neu").replace("2005-07-04", "2024-13-45"));
        typeInto(w.findChild<QLineEdit*>("ELW"), path("datum.bak"));
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts.first().startsWith("Zeile 22 der Datei " + path("datum.bak")), qPrintable(Messages().Texts.first()));
        QVERIFY(Messages().Texts.first().contains("kein gültiges Datum"));
        Mysql2()->Query("CHECKSUM TABLE wo");
        QCOMPARE(Mysql2()->Field(2), sum);
        QCOMPARE(Mysql2()->QueryValue("SELECT GROUP_CONCAT(bem_ist) FROM wo"), before);
        Messages().Clear();
        typeInto(w.findChild<QLineEdit*>("ELW"), path("fehlt.bak"));
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QCOMPARE(Messages().Texts, QStringList("Datei " + path("fehlt.bak") + " existiert nicht!"));
    }

    // while a large file runs the window keeps handling events and cannot
    // be closed; the memo counts along
    void staysResponsive()
    {
        writeBigFile(path("gross.bak"));
        TFDatImport w;
        ShowActive(&w);
        typeInto(w.findChild<QLineEdit*>("ELW"), path("gross.bak"));
        int ticksWhileBusy = 0;
        QStringList countsSeen;
        QTimer timer;
        // The timer fires during the click only if the import lets events through. On each busy
        // tick it tries reject(), which must leave the window open, and records the Memo's second
        // line, which holds the running count.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (!w.Busy())
                return;
            ++ticksWhileBusy;
            w.reject();
            const QString memo = w.findChild<QPlainTextEdit*>("Memo")->toPlainText();
            const QString counted = memo.section('\n', 1, 1);
            if (!countsSeen.contains(counted))
                countsSeen << counted;
        });
        timer.start(10);
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        // mouseClick returns only after the whole import has finished.
        timer.stop();
        QVERIFY(ticksWhileBusy > 0);
        QVERIFY(w.isVisible());
        QVERIFY2(countsSeen.size() >= 2, qPrintable(countsSeen.join("|")));
        // All 40000 file rows plus the seeded row.
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM wo"), 40001);
        QVERIFY(w.findChild<QPlainTextEdit*>("Memo")->toPlainText().contains("eingefügt: 40000"));
    }

    // "Abbrechen" ends a running import between two statements: the rows
    // before stay (each whole), one message says so, the window is ready
    // again, and importing the file once more completes it
    void cancelWhileRunning()
    {
        writeBigFile(path("abbruch.bak"));
        TFDatImport w;
        ShowActive(&w);
        auto* cancel = w.findChild<QPushButton*>("BAbbrechen");
        // Cancelling is possible only while an import is running.
        QVERIFY(!cancel->isEnabled());
        typeInto(w.findChild<QLineEdit*>("ELW"), path("abbruch.bak"));
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            // once some rows are in
            if (w.Busy() && cancel->isEnabled() && Mysql2()->QueryInt("SELECT COUNT(*) FROM wo") > 1)
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        timer.start(5);
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        timer.stop();
        const int rows = Mysql2()->QueryInt("SELECT COUNT(*) FROM wo");
        // Some file rows, but not all of them, are in the table.
        QVERIFY2(rows > 1 && rows < 40001, qPrintable(QString::number(rows)));
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("abgebrochen") && Messages().Texts[0].contains("noch einmal"));
        QVERIFY(w.findChild<QPlainTextEdit*>("Memo")->toPlainText().endsWith("Datenimport abgebrochen!"));
        QVERIFY(!cancel->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("BImport")->isEnabled());
        Messages().Clear();
        // Rows that are already in the table are neither deleted nor inserted again by their
        // lines, so the second run adds only the missing rows and reaches 40001.
        QTest::mouseClick(w.findChild<QPushButton*>("BImport"), Qt::LeftButton);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join("|")));
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM wo"), 40001);
    }
};

LOM_WINDOW_TEST_MAIN(TestDatImport)
#include "tst_datimport.moc"
