/*
 * Qt Test cases for the unit entry window TFETE and the unit-times settings window, checked
 * against rows in the te and te_ueb tables. Before each case, init() empties both tables and
 * erases the settings sections. A case seeds rows with entry() or raw SQL and opens the window for
 * one fixed person and week through open(). It then drives the window by calls, clicks and keys,
 * and reads the result back through rows() and direct queries. Several cases depend on the delayed
 * removal of an emptied step, so they wait before checking it.
 */
#include "windowtestsupport.h"

#include "entrysupport.h"

#include "einstellungen_wochenplan.h"
#include "ete.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "teclickedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Fixed person key; every seeded row and every query in this file uses it.
const QString kSpid = QStringLiteral("anna_bauer");
const QString kWeek = QStringLiteral("2008-01-28");  // Monday of week 05/2008
// Stamp given to seeded rows; a row that still carries it afterwards was not rewritten by the
// window.
const QString kOld = QStringLiteral("2001-02-03 04:05:06");

}  // namespace

class TestETE : public QObject {
    Q_OBJECT

    TMysqlObj db;

    // Runs a statement and fails the test with the server's error text and the SQL when any error
    // is reported.
    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }
    // A stored entry with an old stamp, so that any rewrite shows.
    void entry(int tag, int te, int pos, const QString& spi, const QString& ueb, const QString& text,
               const QString& art)
    {
        // The multi-argument arg() fills %6 to %10 in order with spi, the stamp, ueb, the escaped
        // text and art. The stamp goes into two columns so that any rewrite shows in either.
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,%4,%5,\"%6\",\"N\",\"%7\",\"%7\",\"alt\",%8,\"%9\",%10,0)")
                .arg(kSpid, kWeek)
                .arg(tag)
                .arg(te)
                .arg(pos)
                .arg(spi, kOld, ueb, TMysqlObj::Escape(text), art));
    }
    // The unit's rows as "pos:del:ueb:lststbem:art", in position order.
    QString rows(int tag = 1, int te = 1, const QString& spi = "I")
    {
        // Deleted rows are not filtered out, so a removed entry shows with del "Y" instead of
        // vanishing from the result.
        db.Query(QString("SELECT pos,del,ueb,lststbem,art FROM te_ueb WHERE spid=\"%1\" AND wodate=\"%2\" AND "
                         "tag=%3 AND te=%4 AND spi=\"%5\" ORDER BY pos")
                     .arg(kSpid, kWeek)
                     .arg(tag)
                     .arg(te)
                     .arg(spi));
        QStringList out;
        // Field numbers start at 1 and follow the select list. A unit without rows yields an empty
        // string, which several cases compare against.
        while (db.Next())
            out << QStringList{db.Field(1), db.Field(2), db.Field(3), db.Field(4), db.Field(5)}.join(':');
        return out.join('|');
    }
    // The window has no parent and the unique_ptr owns it, so a case's scope end destroys it even
    // when close() was never called.
    std::unique_ptr<TFETE> open(const QString& spi, int tag = 1, int te = 1)
    {
        auto w = std::make_unique<TFETE>(nullptr);
        w->SetUnit({kSpid, kWeek, spi, tag, te});
        ShowActive(w.get());
        return w;
    }
    static void enter(QWidget* editor) { EnterEditor(editor); }
    // Yields one "Kg/Sg/Anz/Ug" string per step up to StufenAnzahl(), so a trailing empty step
    // appears as "///".
    static QStringList steps(TTEEintragObj* r)
    {
        QStringList s;
        for (int i = 0; i < r->StufenAnzahl(); ++i)
            s << QStringList{r->Kg()[i]->text(), r->Sg()[i]->text(), r->Anz()[i]->text(), r->Ug()[i]->text()}.join('/');
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        // Second connection, used by the fixture's own queries, to the local test database.
        QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false));
    }

    void cleanupTestCase() { CloseTestConnections(); }

    // Runs before each case, so default times, messages and stored rows always start from the same
    // empty state.
    void init()
    {
        Messages().Clear();
        run("DELETE FROM te");
        run("DELETE FROM te_ueb");
        IniFile()->EraseSection("FEinstellungen");
        IniFile()->EraseSection("FEinstellungen_Wochenplan");
    }

    // --- the default unit times -------------------------------------------------------

    void unitTimesWindow()
    {
        // "21:10" matches none of the quarter-hour items, so the bis_3 box shows empty below.
        IniFile()->WriteString("FEinstellungen_Wochenplan", "bis_3", "21:10");  // by hand, no quarter hour
        {
            TFEinstellungen_Wochenplan w(nullptr);
            w.show();
            QCOMPARE(w.windowTitle(), QString("Trainingszeiten"));
            auto* von1 = w.findChild<QComboBox*>("von_1");
            // 72 items are the quarter hours from 06:00 to 23:45, that is 18 hours times 4.
            QCOMPARE(von1->count(), 72);
            QCOMPARE(von1->itemText(0), QString("06:00"));
            QCOMPARE(von1->itemText(71), QString("23:45"));
            QStringList shown;
            for (const char* k : {"von_1", "bis_1", "von_2", "bis_2", "von_3", "bis_3"})
                shown << w.findChild<QComboBox*>(k)->currentText();
            // With nothing readable stored, the boxes show these defaults; bis_3 is empty because
            // its stored "21:10" matched no item.
            QCOMPARE(shown, QStringList({"09:00", "11:00", "15:30", "17:30", "19:30", ""}));
            // the window's own close button stores nothing
            von1->setCurrentIndex(von1->findText("07:00"));
            // Closing through the window frame, not BSchliessen, leaves the changed 07:00 unsaved,
            // as the next check proves.
            w.close();
        }
        QVERIFY(!IniFile()->ValueExists("FEinstellungen_Wochenplan", "von_1"));
        {
            TFEinstellungen_Wochenplan w(nullptr);
            w.show();
            auto* von1 = w.findChild<QComboBox*>("von_1");
            auto* bis1 = w.findChild<QComboBox*>("bis_1");
            von1->setCurrentIndex(von1->findText("12:00"));
            bis1->setCurrentIndex(bis1->findText("08:15"));  // before the start: stored all the same
            // BSchliessen stores every box and hides the window, even though the end 08:15 is
            // before the start 12:00.
            QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
            QVERIFY(!w.isVisible());
        }
        // bis_3 comes first because it was written at the start of the case; the button added the
        // other five keys after it.
        QCOMPARE(IniFile()->ReadSection("FEinstellungen_Wochenplan"),
                 QStringList({"bis_3", "von_1", "bis_1", "von_2", "bis_2", "von_3"}));
        // DefaultUnitTime(n, true) returns von_n and false returns bis_n, as the stored 12:00 and
        // 08:15 show.
        QCOMPARE(DefaultUnitTime(1, true), QString("12:00"));
        QCOMPARE(DefaultUnitTime(1, false), QString("08:15"));
        QCOMPARE(DefaultUnitTime(3, false), QString(""));  // the unselected list stored empty
    }

    // --- the unit record --------------------------------------------------------------

    void newUnitGetsDefaultTimes()
    {
        // Only the start of unit 2 is overridden; its end keeps the default 17:30.
        IniFile()->WriteString("FEinstellungen_Wochenplan", "von_2", "16:00");
        {
            auto w = open("I", 2, 2);
            // Day 2 is shown as Dienstag and mode "I" as Ist.
            QCOMPARE(w->windowTitle(), QString("Erfassung Dienstag 2. TE (Ist)"));
            QCOMPARE(w->findChild<QComboBox*>("von")->currentText(), QString("16:00"));
            QCOMPARE(w->findChild<QComboBox*>("bis")->currentText(), QString("17:30"));
            QCOMPARE(w->findChild<QPlainTextEdit*>("Bem")->toPlainText(), QString());
            QVERIFY(w->findChild<QPushButton*>("BChart")->isEnabled());
            w->findChild<QPushButton*>("BClose")->click();
            QVERIFY(!w->isVisible());
        }
        // Closing writes the te record with del "N", the connected user and the times as hh:mm:ss.
        // The remark is stored empty rather than NULL, since IFNULL would have given "-".
        QCOMPARE(db.QueryValue("SELECT CONCAT_WS(\"|\",del,user,art,von,bis,IFNULL(bem,\"-\")) FROM te WHERE "
                               "tag=2 AND te=2 AND spi=\"I\""),
                 QString("N|tester|0|16:00:00|17:30:00|"));
        // A unit without entries writes no te_ueb rows.
        QCOMPARE(rows(2, 2), QString());
    }

    // --- exercise rows ----------------------------------------------------------------

    void enterChangeAndRemoveSteps()
    {
        auto w = open("I");
        // The first new row gets exercise number 1 and position 1.
        w->findChild<QPushButton*>("Bueb_neu")->click();
        QCOMPARE(w->Eintraege().size(), 1);
        TTEEintragObj* r = w->Eintraege()[0];
        QCOMPARE(r->UebEdit()->text(), QString("1"));
        QCOMPARE(r->Position(), 1);
        // nothing entered, nothing shown
        for (QLabel* l : {r->MhgLabel(), r->BwLabel(), r->WhLabel(), r->SgAnzLabel()})
            QCOMPARE(l->text(), QString());

        // the first step is preset and written at once
        enter(r->Sg()[0]);
        // Entering the first SG editor presets step 100/3/1/0, appends one empty step and stores
        // the row at once as "100003010".
        QCOMPARE(steps(r), QStringList({"100/3/1/0", "///"}));
        QCOMPARE(rows(), QString("1:N:1:100003010:0"));
        QCOMPARE(db.QueryValue("SELECT user FROM te_ueb"), QString("tester"));
        // WH is SG times sets summed over the steps: 3 × 1 = 3 for this single step.
        QCOMPARE(r->WhLabel()->text(), QString("3 (3)"));
        QCOMPARE(r->MhgLabel()->text(), QString("100 (100)"));
        QCOMPARE(r->BwLabel()->text(), QString("100 (100)"));
        QCOMPARE(r->SgAnzLabel()->text(), QString("3 (3/1)"));

        // the empty second step: previous weight + 5, its SG, one set
        enter(r->Kg()[1]);
        // The preset is 100 + 5 = 105 from the step before; the stored text joins steps with ';'.
        QCOMPARE(steps(r), QStringList({"100/3/1/0", "105/3/1/0", "///"}));
        QCOMPARE(rows(), QString("1:N:1:100003010;105003010:0"));

        // a changed value is written
        r->Anz()[1]->setText("2");
        // No focus change is needed: setting the text alone writes the row.
        QCOMPARE(rows(), QString("1:N:1:100003010;105003020:0"));
        // 3 × 1 + 3 × 2 = 9 after the second step's count became 2.
        QCOMPARE(r->WhLabel()->text(), QString("9 (9)"));

        // Insert in the weight editor of step 2 puts an empty step before it
        enter(r->Kg()[1]);
        QTest::keyClick(r->Kg()[1], Qt::Key_Insert);
        // The inserted empty step is not stored; the row text stays as it was.
        QCOMPARE(steps(r), QStringList({"100/3/1/0", "///", "105/3/2/0", "///"}));
        QCOMPARE(rows(), QString("1:N:1:100003010;105003020:0"));

        // Emptying the first weight and moving on to another step before the
        // delay is over removes the emptied step, not the one entered last.
        enter(r->Kg()[0]);
        // Escape empties the weight; removing the step waits for a timer.
        QTest::keyClick(r->Kg()[0], Qt::Key_Escape);
        enter(r->Sg()[2]);
        // Sg()[2] is the old second step, now third. Removal must hit step 0, the emptied one, and
        // the check waits because removal is delayed.
        LOM_TRY_COMPARE(steps(r), QStringList({"///", "105/3/2/0", "///"}));
        QCOMPARE(rows(), QString("1:N:1:105003020:0"));

        // a value typed again within the delay keeps its step
        enter(r->Kg()[1]);
        QTest::keyClick(r->Kg()[1], Qt::Key_Escape);
        QTest::keyClicks(r->Kg()[1], "110");
        // past the delay: the window's timers have run out
        const auto timers = w->findChildren<QTimer*>();
        // Waits until no QTimer child of the window is active, so that any pending removal had its
        // chance to run.
        LOM_TRY_VERIFY(std::none_of(timers.cbegin(), timers.cend(), [](const QTimer* t) { return t->isActive(); }));
        // The retyped 110 cancels the removal and replaces 105 in the stored text.
        QCOMPARE(steps(r), QStringList({"///", "110/3/2/0", "///"}));
        QCOMPARE(rows(), QString("1:N:1:110003020:0"));

        // a new exercise number is written at the same position
        r->UebEdit()->setText("5");
        // Only ueb changes; the row keeps position 1.
        QCOMPARE(rows(), QString("1:N:5:110003020:0"));

        // all steps removed: the entry stays as a deleted row
        enter(r->Kg()[1]);
        QTest::keyClick(r->Kg()[1], Qt::Key_Escape);
        // With its last filled step emptied, the row stays as del "Y" with empty step text, and
        // the later close changes nothing.
        LOM_TRY_COMPARE(rows(), QString("1:Y:5::0"));
        w->close();
        QCOMPARE(rows(), QString("1:Y:5::0"));
    }

    void closingWithinTheDelayRemovesTheStep()
    {
        // Seeds one row with steps 100/3/1/0 and 105/3/1/0.
        entry(1, 1, 1, "I", "1", "100003010;105003010", "0");
        {
            auto w = open("I");
            TTEEintragObj* r = w->Eintraege()[0];
            enter(r->Kg()[1]);
            QTest::keyClick(r->Kg()[1], Qt::Key_Escape);
            // Closing while the removal is pending carries it out first, so the stored row loses
            // its second step.
            w->close();
            QCOMPARE(steps(r), QStringList({"100/3/1/0", "///"}));
        }
        QCOMPARE(rows(), QString("1:N:1:100003010:0"));
    }

    void tenStepsAtMost()
    {
        auto w = open("I");
        // Same slot as the Bueb_neu button, called directly.
        w->Bueb_neuClick();
        TTEEintragObj* r = w->Eintraege()[0];
        // Entering each weight editor presets that step and appends the next one until the count
        // stops at 10; the bound of 12 only ends the loop.
        for (int i = 0; i < 12 && i < r->StufenAnzahl(); ++i)
            enter(r->Kg()[i]);
        QCOMPARE(r->StufenAnzahl(), 10);
        QVERIFY(!r->Kg()[9]->text().isEmpty());  // no empty step remains
        const QString text = db.QueryValue("SELECT lststbem FROM te_ueb");
        // Ten steps of 9 characters plus 9 separators give 99. Each preset adds 5, so the tenth
        // weight is 100 + 9 × 5 = 145.
        QCOMPARE(text.size(), 99);
        QVERIFY(text.endsWith("145003010"));
        // A further insertion is refused once the row holds ten steps.
        QVERIFY(!r->Stufe_Einfuegen(99));
    }

    void planModeHidesUG()
    {
        // Day 3 is shown as Mittwoch and mode "P" as Plan.
        auto w = open("P", 3, 1);
        QCOMPARE(w->windowTitle(), QString("Erfassung Mittwoch 1. TE (Plan)"));
        w->Bueb_neuClick();
        TTEEintragObj* r = w->Eintraege()[0];
        QVERIFY(r->Ug()[0]->isHidden());
        QVERIFY(!r->Kg()[0]->isHidden());
        enter(r->Kg()[0]);
        r->Ug()[0]->setText("2");  // whatever a hidden editor holds
        r->Kg()[0]->setText("90");
        // The hidden UG value is ignored: the step is stored with 0 in its last digit.
        QCOMPARE(rows(3, 1, "P"), QString("1:N:1:090003010:0"));
        QVERIFY(r->Ug()[1]->isHidden());
    }

    void takeOverFromHistory()
    {
        auto w = open("I");
        // The history string lists steps as "kg/sg/anz" separated by ';', with a comma decimal.
        w->Laststufen_Uebernehmen("100/3/2");  // no current row: nothing
        w->Bueb_neuClick();
        TTEEintragObj* r = w->Eintraege()[0];
        enter(r->Kg()[0]);
        w->Laststufen_Uebernehmen("100/3/2;105/2/1;102,5/1/1");
        // Taken-over steps replace the preset one with an empty UG, and one empty step follows; UG
        // is stored as 0.
        QCOMPARE(steps(r), QStringList({"100/3/2/", "105/2/1/", "102,5/1/1/", "///"}));
        QCOMPARE(rows(), QString("1:N:1:100003020;105002010;102501010:0"));
    }

    // --- a whole unit as a coach records it ---------------------------------------------

    // Only through what is on screen: buttons clicked, numbers picked from the
    // catalogue, values typed, the window closed by its button.
    void recordUnitAsUser()
    {
        auto w = open("I");
        auto* tue = w->findChild<QPushButton*>("Bueb_neu");
        // Catalogue numbers for the three exercise rows, in row order.
        const int nummern[] = {1, 9, 20};
        for (int n = 0; n < 3; ++n) {
            QTest::mouseClick(tue, Qt::LeftButton);
            TTEEintragObj* r = w->Eintraege()[n];
            QVERIFY(r->UebEdit()->isVisible());
            PickFromCatalogue(r->UebEdit(), nummern[n]);
            QTest::mouseClick(r->Kg()[0], Qt::LeftButton);  // focuses it: the first step is preset
            QTest::keyClick(r->Kg()[0], Qt::Key_A, Qt::ControlModifier);
            // Weights 80, 90 and 100 replace the preset; clicking the second step then presets it
            // 5 higher (85, 95, 105).
            QTest::keyClicks(r->Kg()[0], QString::number(80 + 10 * n));
            QTest::mouseClick(r->Kg()[1], Qt::LeftButton);
            QTest::mouseClick(r->Anz()[1], Qt::LeftButton);
            QTest::keyClick(r->Anz()[1], Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(r->Anz()[1], "2");
            QVERIFY(r->WhLabel()->isVisible());
            QVERIFY(!r->WhLabel()->text().isEmpty());
        }
        QTest::mouseClick(w->findChild<QPushButton*>("Bamkt_neu"), Qt::LeftButton);
        TTEEintragObj* a = w->Eintraege()[3];
        // The fourth row is an AMKT row with number 33, a text and WH 40; the fifth is a plain
        // text row.
        PickFromCatalogue(a->UebEdit(), 33);
        QTest::mouseClick(a->TextEdit(), Qt::LeftButton);
        TypeText(a->TextEdit(), QStringLiteral("Rumpf, Bälle"));
        QTest::mouseClick(a->WhEdit(), Qt::LeftButton);
        QTest::keyClick(a->WhEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(a->WhEdit(), "40");
        QTest::mouseClick(w->findChild<QPushButton*>("Btext_neu"), Qt::LeftButton);
        TTEEintragObj* t = w->Eintraege()[4];
        QTest::mouseClick(t->TextEdit(), Qt::LeftButton);
        TypeText(t->TextEdit(), QStringLiteral("Müde nach der Schicht"));
        // a row added and left alone is no entry
        QTest::mouseClick(w->findChild<QPushButton*>("Bamkt_neu"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>("BClose"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        // Exercise rows are stored with art 0. The AMKT row is stored as "text;WH" with art 1, and
        // the text row as its text with ueb 0 and art 2. The untouched sixth row is absent.
        QCOMPARE(rows(), QString("1:N:1:080003010;085003020:0|2:N:9:090003010;095003020:0|"
                                 "3:N:20:100003010;105003020:0|4:N:33:Rumpf, Bälle;40:1|"
                                 "5:N:0:Müde nach der Schicht:2"));
    }

    // --- AMKT and text rows -------------------------------------------------------------

    void amktAndTextRowsRoundTrip()
    {
        // Quotes, a backslash and umlauts test escaping on the way in and out.
        const QString amkt = QStringLiteral("Bankdrücken \"eng\" C:\\temp 'x'");
        const QString text = QStringLiteral("Rücken \\\"locker\" ä ö ü ß");
        {
            auto w = open("I");
            w->Bamkt_neuClick();
            w->Btext_neuClick();
            w->Btext_neuClick();  // stays empty: not written
            TTEEintragObj* a = w->Eintraege()[0];
            // A new AMKT row is preset to exercise 32.
            QCOMPARE(a->UebEdit()->text(), QString("32"));
            a->TextEdit()->setText(amkt);
            a->WhEdit()->setText("12");
            w->Eintraege()[1]->TextEdit()->setText(text);
            // AMKT and text rows, unlike exercise rows, are written only when the window closes.
            QCOMPARE(rows(), QString());  // written when the window closes
            w->close();
        }
        QCOMPARE(rows(), QString("1:N:32:" + amkt + ";12:1|2:N:0:" + text + ":2"));
        // Resets every stamp so that the second close shows which rows it rewrote.
        run("UPDATE te_ueb SET korrektur=\"" + kOld + "\"");
        {
            auto w = open("I");
            QCOMPARE(w->Eintraege().size(), 2);
            QCOMPARE(w->Eintraege()[0]->TextEdit()->text(), amkt);
            QCOMPARE(w->Eintraege()[0]->WhEdit()->text(), QString("12"));
            QCOMPARE(w->Eintraege()[1]->TextEdit()->text(), text);
            // an emptied text row is not written: its stored text stays
            w->Eintraege()[1]->TextEdit()->setText("");
            w->Eintraege()[0]->WhEdit()->setText("15");
            w->close();
        }
        QCOMPARE(rows(), QString("1:N:32:" + amkt + ";15:1|2:N:0:" + text + ":2"));
        // Only the text row keeps the old stamp: the emptied text was skipped, and the AMKT row
        // was rewritten with WH 15.
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE korrektur=\"" + kOld + "\""), 1);
    }

    void tooLongAmktTextIsRefused()
    {
        auto w = open("I");
        w->Bamkt_neuClick();
        TTEEintragObj* a = w->Eintraege()[0];
        // The stored text would be 198 characters, ';' and "12", that is 201, which the message
        // names.
        a->TextEdit()->setText(QString(198, QChar(0xe4)));  // 198 umlauts, as many as the edit takes
        a->WhEdit()->setText("12");
        w->close();
        // The close is refused: the window stays visible, one message is shown and neither table
        // gets a row.
        QVERIFY(w->isVisible());
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("201 Zeichen"));
        QCOMPARE(rows(), QString());
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te"), 0);
        // With WH "1" the text is 198 + 1 + 1 = 200 characters and the close goes through.
        a->WhEdit()->setText("1");
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(db.QueryValue("SELECT lststbem FROM te_ueb"), QString(198, QChar(0xe4)) + ";1");
    }

    // --- opening and closing changes nothing ---------------------------------------------

    void openAndCloseKeepsStoredValues()
    {
        // The te row has bis NULL and a remark with CR LF.
        run("INSERT te VALUES(\"" + kSpid + "\",\"" + kWeek
            + "\",1,1,\"I\",\"N\",NOW(),NOW(),\"alt\",0,\"10:10:00\",NULL,\"Zeile 1\\r\\nZeile 2\")");
        entry(1, 1, 1, "I", "1", "102502011;090003010", "0");          // a half kilogram under the 1,0 step
        entry(1, 1, 2, "I", "5", "100003020;100003020;100003020;100003020;100003020;100003020;100003020;"
                                 "100003020;100003020;100003020;110001010", "0");  // eleven steps
        entry(1, 1, 3, "I", "33", "Sit-ups; schräg;1000", "1");          // ';' in the text, WH beyond 3 digits
        entry(1, 1, 4, "I", "0", "\"frei\" \\ text", "2");
        // Kind 7 is not one the window lists; it is not loaded but still occupies position 5.
        entry(1, 1, 5, "I", "0", "unbekannt", "7");
        const QString before = rows();
        {
            auto w = open("I");
            // Four rows, because the art 7 row is not loaded.
            QCOMPARE(w->Eintraege().size(), 4);
            QCOMPARE(w->Eintraege()[0]->Kg()[0]->text(), QString("102,5"));
            QCOMPARE(w->Eintraege()[0]->WhLabel()->text(), QString("4 (4)"));
            // Of eleven stored steps, ten fit the editors.
            QCOMPARE(w->Eintraege()[1]->StufenAnzahl(), 10);
            // An AMKT row's text is everything before the last ';', so "Sit-ups; schräg" keeps its
            // own ';' and WH is 1000.
            QCOMPARE(w->Eintraege()[2]->TextEdit()->text(), QString("Sit-ups; schräg"));
            QCOMPARE(w->findChild<QComboBox*>("von")->currentText(), QString("10:10"));
            QCOMPARE(w->findChild<QComboBox*>("bis")->currentText(), QString("11:00"));  // missing: default
            w->close();
        }
        QCOMPARE(rows(), before);
        // No te_ueb row was rewritten, yet the te record's missing end got the default 11:00.
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE korrektur<>\"" + kOld + "\""), 0);
        QCOMPARE(db.QueryValue("SELECT CONCAT_WS(\"|\",von,bis,bem) FROM te"),
                 QString("10:10:00|11:00:00|Zeile 1\r\nZeile 2"));

        // a new row goes behind every stored position, the unknown kind included
        {
            auto w = open("I");
            w->Bueb_neuClick();
            // Position 6 follows the highest stored position 5, which belongs to the unlisted art
            // 7 row.
            QCOMPARE(w->Eintraege().last()->Position(), 6);
            enter(w->Eintraege().last()->Kg()[0]);
            // changing the loaded row writes at its own position
            w->Eintraege()[0]->Anz()[1]->setText("2");
        }
        // Only the second step's count changed, and the row was written on the change, before the
        // window was destroyed without close().
        QCOMPARE(db.QueryValue("SELECT lststbem FROM te_ueb WHERE pos=1"), QString("102502011;090003020"));
        // The unlisted row is left untouched.
        QCOMPARE(db.QueryValue("SELECT CONCAT(art,lststbem) FROM te_ueb WHERE pos=5"), QString("7unbekannt"));
        QCOMPARE(db.QueryValue("SELECT lststbem FROM te_ueb WHERE pos=6"), QString("100003010"));
    }

    void changedRemarkIsWritten()
    {
        {
            auto w = open("I");
            auto* bem = w->findChild<QPlainTextEdit*>("Bem");
            bem->setPlainText("gut \"gelaufen\"\nmüde \\");
            w->close();
        }
        // The plain-text newline is stored as CR LF; the quotes and the backslash come back
        // unchanged.
        QCOMPARE(db.QueryValue("SELECT bem FROM te"), QString("gut \"gelaufen\"\r\nmüde \\"));
    }
};

LOM_WINDOW_TEST_MAIN(TestETE)
#include "tst_ete.moc"
