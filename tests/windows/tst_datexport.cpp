/*
 * Drives the data-export window the way a user would, against test database connections that are
 * reset before each test. Each test builds a TFDatExport, types into its line edits through
 * typeInto, and clicks its tabs and buttons. It then checks the labels, the Memo log, the messages
 * collected by Messages() and the backup file written to disk. initTestCase opens the connections
 * and creates the sicherung.neu folder that the exports write into. init seeds one athlete row in
 * each of sp, wo and transfer, so every test starts from the same data.
 */
#include "entrysupport.h"

#include "datexport.h"
#include "mysqlobj.h"
#include "teidcombobox.h"
#include "testepedit.h"
#include "tewoedit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Replaces the whole text of an edit by typing, and clears it in a way that depends on the edit's
// class. A TTeWoEdit has its text selected with Home and Shift+End so the keystrokes overwrite it.
// A TTeStepEdit is emptied with Esc. Any other QLineEdit is cleared with Ctrl+A and Delete.
void typeInto(QLineEdit* edit, const QString& text)
{
    EnterEditor(edit);
    if (qobject_cast<TTeWoEdit*>(edit)) {
        // a week edit puts its last week back on Esc: typed over instead
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    } else if (qobject_cast<TTeStepEdit*>(edit)) {
        QTest::keyClick(edit, Qt::Key_Escape);  // the program's edits empty themselves
    } else {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    QTest::keyClicks(edit, text);
}

void showPage(TFDatExport& w, int index)
{
    QTabBar* bar = w.findChild<QTabWidget*>("PageControl")->tabBar();
    // Clicks the centre of the tab's rectangle rather than setting the index, so the page change
    // goes through the tab bar as a user's click would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    // A missing or unreadable file gives an empty array, so the later contains() checks fail
    // instead of the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestDatExport : public QObject {
    Q_OBJECT
    QString folder;

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        folder = TestProgramDir() + "/sicherung.neu";
        // mkpath also succeeds when the folder already exists, so repeated runs reuse it.
        QDir().mkpath(folder);
    }
    void cleanupTestCase() { CloseTestConnections(); }
    void init()
    {
        Messages().Clear();
        // transfer is cleared and seeded too, so fullExport can show that this table stays out of
        // the export.
        for (const char* t : {"sp", "wo", "transfer"})
            Mysql2()->Query(QString("DELETE FROM %1").arg(t));
        Mysql2()->Query("INSERT sp SET spid=\"weiß_jö\",name=\"Weiß\",vorname=\"Jö\",korrektur=NULL,korrektur2=NOW()");
        Mysql2()->Query("INSERT wo SET spid=\"weiß_jö\",wodate=\"2005-07-04\",bem_ist=\"Woche 27\",korrektur=NULL,"
                      "korrektur2=NOW()");
        Mysql2()->Query("INSERT transfer SET gruppe=\"G\",spid=\"weiß_jö\",korrektur=NULL,korrektur2=NOW()");
    }

    // the full export a coach makes as a backup
    void fullExport()
    {
        QFile::remove(folder + "/zudevivid.bak");
        TFDatExport w;
        ShowActive(&w);
        // The window opens on page 1; the test then switches to page 0 and works there.
        QCOMPARE(w.findChild<QTabWidget*>("PageControl")->currentIndex(), 1);
        showPage(w, 0);
        auto* korrvon = w.findChild<QLineEdit*>("EKorrvon");
        auto* zeit = w.findChild<QLineEdit*>("EKorrZeitvon");
        // The start date is already filled in before anything is typed.
        QCOMPARE(korrvon->text(), QString("05.07.2005"));
        // Only digits are typed; the edit inserts the separators itself, so "123000" is shown as
        // 12:30:00.
        typeInto(zeit, "123000");
        QCOMPARE(zeit->text(), QString("12:30:00"));
        typeInto(korrvon, "01012006");
        QCOMPARE(korrvon->text(), QString("01.01.2006"));
        // Typing a new date resets the time to 00:00:00, so the time has to be entered after the
        // date.
        QCOMPARE(zeit->text(), QString("00:00:00"));
        auto* komplett = w.findChild<QCheckBox*>("Chkomplett");
        // The click lands at x=8 and half the height so it hits the check indicator. Ticking the
        // box empties both the date field and the time field.
        QTest::mouseClick(komplett, Qt::LeftButton, {}, QPoint(8, komplett->height() / 2));
        QVERIFY(komplett->isChecked());
        QCOMPARE(korrvon->text(), QString());
        QCOMPARE(zeit->text(), QString());
        typeInto(w.findChild<QLineEdit*>("ELW"), folder);
        QTest::mouseClick(w.findChild<QPushButton*>("BExport"), Qt::LeftButton);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join("|")));
        // The export appends a trailing slash to the folder that was typed.
        QCOMPARE(w.findChild<QLineEdit*>("ELW")->text(), folder + "/");
        QCOMPARE(w.findChild<QLabel*>("FName")->text(), folder + "/zudevivid.bak");
        const QStringList memo = w.findChild<QPlainTextEdit*>("Memo")->toPlainText().split('\n');
        // The first line names the source host, the per-table counts follow, and the last line
        // reports the end of the export.
        QCOMPARE(memo.first(), QString("Daten werden aus localhost exportiert!"));
        QVERIFY(memo.contains("sp: 1") && memo.contains("wo: 1"));
        QCOMPARE(memo.last(), QString("Datenexport beendet!!!"));
        const QByteArray file = readFile(folder + "/zudevivid.bak");
        // The file is checked as raw bytes, so this also fixes the byte encoding of the non-ASCII
        // spid in the output.
        QVERIFY(file.contains("INSERT IGNORE INTO wo VALUES (\"wei\xdf_j\xf6\""));
        QVERIFY(!file.contains("transfer") && !file.contains("user_login"));
        // A finished export stores a value in the export column of user_login for the current
        // login.
        QVERIFY(!Mysql2()->QueryValue("SELECT export FROM user_login WHERE id=\"" + Mysql()->LoginId() + "\"").isEmpty());
        QVERIFY(w.findChild<QPushButton*>("BExport")->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("BSchliessen")->isEnabled());
    }

    void missingFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        // An empty entry is reported as empty, while a typed path is reported with the trailing
        // slash appended.
        QTest::newRow("missing") << "/gibt/es/nicht" << "/gibt/es/nicht/";
    }

    void missingFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TFDatExport w;
        ShowActive(&w);
        showPage(w, 0);
        typeInto(w.findChild<QLineEdit*>("ELW"), typed);
        QTest::mouseClick(w.findChild<QPushButton*>("BExport"), Qt::LeftButton);
        QCOMPARE(Messages().Texts, QStringList("Laufwerk bzw. Verzeichnis \"" + shown + "\" existiert nicht!"));
        QVERIFY(w.findChild<QPushButton*>("BExport")->isEnabled());
    }

    // one athlete's weeks; the folder and the choices are there again when
    // the window reopens
    void athleteWeeksAndReopen()
    {
        {
            TFDatExport w;
            ShowActive(&w);
            auto* box = w.findChild<TTeIDComboBox*>("awspid");
            // The combo box lists only the one seeded athlete, and typing "W" selects it by its
            // displayed text.
            QCOMPARE(box->count(), 1);
            EnterEditor(box);
            QTest::keyClicks(box, "W");
            QCOMPARE(box->GetID(), QString("weiß_jö"));
            // "302005" means week 30 of 2005; on reopening the window it is shown as "30/2005".
            typeInto(w.findChild<QLineEdit*>("wobis"), "302005");
            typeInto(w.findChild<QLineEdit*>("ELW"), folder + "/");
            QTest::mouseClick(w.findChild<QPushButton*>("BExport"), Qt::LeftButton);
            QVERIFY(Messages().Texts.isEmpty());
            // The file name is built from the spid and the range of weeks, from week 27-2005 to
            // the typed week 30-2005.
            const QString name = folder + "/weiß_jö_27-2005_30-2005.bak";
            QCOMPARE(w.findChild<QLabel*>("FName")->text(), name);
            // For a single athlete the Memo holds only one count per table, including the empty
            // tables. It has no header or footer line, unlike the full export.
            QCOMPARE(w.findChild<QPlainTextEdit*>("Memo")->toPlainText(),
                     QString("sp: 1\nspinfo: 0\nte: 0\nte_ueb: 0\nueb: 0\nwk: 0\nwo: 1"));
            QVERIFY(readFile(name).contains("Woche 27"));
            QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
            // The inner block destroys this window before the second one is built, so the second
            // window can only get its values from what the first one stored.
            QVERIFY(!w.isVisible());
        }
        TFDatExport again;
        ShowActive(&again);
        QCOMPARE(again.findChild<QLineEdit*>("ELW")->text(), folder + "/");
        QCOMPARE(again.findChild<TTeIDComboBox*>("awspid")->GetID(), QString("weiß_jö"));
        QCOMPARE(again.findChild<QLineEdit*>("wobis")->text(), QString("30/2005"));
        QVERIFY(again.findChild<QPlainTextEdit*>("Memo")->toPlainText().isEmpty());
    }
};

LOM_WINDOW_TEST_MAIN(TestDatExport)
#include "tst_datexport.moc"
