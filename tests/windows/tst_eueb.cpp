/*
 * Qt Test cases for TFEUeb, the window that lists one exercise's entries over all days and units
 * of a fixed week. Rows are checked against te_ueb, and the week totals and ITP comparison against
 * ueb. Before each case, init() empties te_ueb and ueb; cases seed rows with entry() and open the
 * window for one exercise and mode. rows() joins every stored row of the week as
 * "tag/te/pos:del:ueb:lststbem:art" in key order. Moving an entry marks its old key deleted and
 * writes a new key; the new positions seen here start at 99.
 */
#include "windowtestsupport.h"

#include "entrysupport.h"

#include "eueb.h"
#include "htmlviewer.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "teclickedit.h"
#include "teidcombobox.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

const QString kSpid = QStringLiteral("anna_bauer");
const QString kWeek = QStringLiteral("2008-01-28");  // Monday of week 05/2008
// Stamp given to seeded rows; a row still carrying it was not rewritten.
const QString kOld = QStringLiteral("2001-02-03 04:05:06");
const QColor kRot(255, 0, 0);
// Colours the ITP comparison labels take: red where the week differs from the ITP value, green
// where it fits.
const QColor kGruen(0, 0x80, 0);

}  // namespace

class TestEUeb : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        db.Query(sql);
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }
    void entry(int tag, int te, int pos, const QString& spi, int ueb, const QString& text)
    {
        // Same column layout as the unit window's fixture, except that ueb is an int and art is
        // fixed at 0.
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,%4,%5,\"%6\",\"N\",\"%7\",\"%7\",\"alt\",%8,\"%9\",0,0)")
                .arg(kSpid, kWeek)
                .arg(tag)
                .arg(te)
                .arg(pos)
                .arg(spi, kOld)
                .arg(ueb)
                .arg(text));
    }
    // All rows of the week as "tag/te/pos:del:ueb:lststbem:art".
    QString rows(const QString& spi = "I")
    {
        // Covers every day and unit of the week for one mode, deleted rows included.
        db.Query(QString("SELECT tag,te,pos,del,ueb,lststbem,art FROM te_ueb WHERE spid=\"%1\" AND wodate=\"%2\" AND "
                         "spi=\"%3\" ORDER BY tag,te,pos")
                     .arg(kSpid, kWeek, spi));
        QStringList out;
        while (db.Next())
            out << QStringList{db.Field(1) + "/" + db.Field(2) + "/" + db.Field(3), db.Field(4), db.Field(5),
                               db.Field(6), db.Field(7)}
                       .join(':');
        return out.join('|');
    }
    std::unique_ptr<TFEUeb> open(const QString& spi, int ueb = 1)
    {
        auto w = std::make_unique<TFEUeb>(nullptr);
        // The window lists the rows of exercise ueb under the person, week and mode key.
        w->SetExercise({kSpid, kWeek, spi}, ueb);
        ShowActive(w.get());
        return w;
    }
    static void enter(QWidget* editor) { EnterEditor(editor); }
    // Reads the label's WindowText palette colour, the one the ITP checks compare.
    static QColor colour(QWidget* w, const char* name)
    {
        return w->findChild<QLabel*>(name)->palette().color(QPalette::WindowText);
    }
    static QString label(QWidget* w, const char* name) { return w->findChild<QLabel*>(name)->text(); }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        QVERIFY(db.Connect("localhost", "tester", "", "zudevivid", false));
    }

    void cleanupTestCase() { CloseTestConnections(); }

    void init()
    {
        Messages().Clear();
        run("DELETE FROM te_ueb");
        run("DELETE FROM ueb");
        IniFile()->EraseSection("FEinstellungen");
    }

    void loadingShowsAndWritesNothing()
    {
        entry(1, 1, 1, "I", 1, "102502011;090003010");
        entry(3, 2, 4, "I", 1, "080005020");
        // This row belongs to exercise 2 and is not listed.
        entry(1, 2, 1, "I", 2, "050003010");  // another exercise
        const QString before = rows();
        {
            auto w = open("I");
            // Week 05/2008 is derived from the Monday 2008-01-28; TÜ is the exercise number.
            QCOMPARE(w->windowTitle(), QString("Erfassung TÜ: 1  WO: 05/2008 (Ist)"));
            QCOMPARE(w->Eintraege().size(), 2);
            TUebEintragObj* r = w->Eintraege()[0];
            QCOMPARE(r->TagBox()->currentText(), QString("Montag"));
            QCOMPARE(r->TeBox()->currentText(), QString("1. TE"));
            QCOMPARE(r->Kg()[0]->text(), QString("102,5"));
            QCOMPARE(r->StufenAnzahl(), 3);
            QCOMPARE(r->WhLabel()->text(), QString("4"));
            QCOMPARE(r->BwLabel()->text(), QString("102"));
            QCOMPARE(r->SgAnzLabel()->text(), QString("2/-1"));
            QCOMPARE(w->Eintraege()[1]->TagBox()->currentText(), QString("Mittwoch"));
            QVERIFY(w->findChild<QWidget*>("Panel_KZWo")->isVisible());
            // The week WH 14 adds the first row's 4 and 10 for 080005020.
            QCOMPARE(label(w.get(), "LWoWh"), QString("14"));
            w->close();
        }
        QCOMPARE(rows(), before);
        // Loading rewrote nothing: all stamps are still the old one.
        QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM te_ueb WHERE korrektur<>\"" + kOld + "\""), 0);
    }

    void moveEntryToAnotherUnit()
    {
        entry(1, 1, 1, "I", 1, "100003010");
        auto w = open("I");
        TUebEintragObj* r = w->Eintraege()[0];
        r->TeBox()->SelectID("2");
        // Changing the unit to 2 deletes key 1/1/1, with its fields emptied, and writes the entry
        // as 1/2/99.
        QCOMPARE(rows(), QString("1/1/1:Y:::|1/2/99:N:1:100003010:0"));
        r->TagBox()->SelectID("2");
        // The day change then deletes 1/2/99 and writes 2/2/99 under the connected user.
        QCOMPARE(rows(), QString("1/1/1:Y:::|1/2/99:Y:::|2/2/99:N:1:100003010:0"));
        QCOMPARE(db.QueryValue("SELECT user FROM te_ueb WHERE tag=2"), QString("tester"));

        // only the steps changed: the key is rewritten in place
        r->Anz()[0]->setText("2");
        // Only the count changed, so key 2/2/99 is updated in place.
        QCOMPARE(rows(), QString("1/1/1:Y:::|1/2/99:Y:::|2/2/99:N:1:100003020:0"));
        // 3 × 2 = 6.
        QCOMPARE(r->WhLabel()->text(), QString("6"));
    }

    void twoEntriesIntoOneUnitKeepBoth()
    {
        entry(1, 1, 1, "I", 1, "100003010");
        entry(2, 1, 1, "I", 1, "110003010");
        entry(4, 1, 3, "I", 7, "050003010");  // the unit's own entry of another exercise
        auto w = open("I");
        w->Eintraege()[0]->TagBox()->SelectID("4");
        w->Eintraege()[1]->TagBox()->SelectID("4");
        w->Bueb_neuClick();
        TUebEintragObj* n = w->Eintraege()[2];
        n->TagBox()->SelectID("4");
        n->TeBox()->SelectID("1");  // chosen before it has steps: nothing to write yet
        enter(n->Kg()[0]);
        // Both moved rows land in day 4 unit 1 next to the unit's own position 3 and get distinct
        // positions 99 and 100. The new row gets 101 once its first step is preset.
        QCOMPARE(rows(), QString("1/1/1:Y:::|2/1/1:Y:::|4/1/3:N:7:050003010:0|4/1/99:N:1:100003010:0|"
                                 "4/1/100:N:1:110003010:0|4/1/101:N:1:100003010:0"));
    }

    void copiedRowWaitsForDayAndUnit()
    {
        entry(1, 1, 1, "I", 1, "102503020;105002011");
        auto w = open("I");
        w->BKopierenClick();  // no current row: nothing
        QCOMPARE(w->Eintraege().size(), 1);
        // Makes row 0 the current row, which the copy needs.
        enter(w->Eintraege()[0]->Sg()[1]);
        w->findChild<QPushButton*>("BKopieren")->click();
        QCOMPARE(w->Eintraege().size(), 2);
        TUebEintragObj* c = w->Eintraege()[1];
        // The copy is appended and becomes the current row.
        QCOMPARE(w->ZeilenIndex(w->AktuelleZeile()), 1);
        QStringList s;
        for (int i = 0; i < c->StufenAnzahl(); ++i)
            s << c->Kg()[i]->text() + "/" + c->Sg()[i]->text() + "/" + c->Anz()[i]->text() + "/" + c->Ug()[i]->text();
        // The copy keeps weights, SG and counts but not UG, and adds an empty step.
        QCOMPARE(s, QStringList({"102,5/3/2/", "105/2/1/", "///"}));
        QCOMPARE(rows(), QString("1/1/1:N:1:102503020;105002011:0"));
        c->TagBox()->SelectID("5");
        // With only the day chosen, nothing is written.
        QCOMPARE(rows(), QString("1/1/1:N:1:102503020;105002011:0"));
        c->TeBox()->SelectID("3");
        // Once the unit is chosen too, the copy is stored with UG 0.
        QCOMPARE(rows(), QString("1/1/1:N:1:102503020;105002011:0|5/3/99:N:1:102503020;105002010:0"));
    }

    // A new row as a person fills it: day and unit chosen by keyboard in
    // their combo boxes, a weight typed; it is there after reopening.
    void newRowAsUser()
    {
        {
            auto w = open("I", 9);
            QTest::mouseClick(w->findChild<QPushButton*>("Bueb_neu"), Qt::LeftButton);
            TUebEintragObj* r = w->Eintraege()[0];
            QTest::mouseClick(r->TagBox(), Qt::LeftButton);
            // Typing into the combo boxes selects by keyboard search: "Di" gives Dienstag and "2"
            // gives "2. TE".
            QTest::keyClicks(r->TagBox(), "Di");
            QTest::mouseClick(r->TeBox(), Qt::LeftButton);
            QTest::keyClicks(r->TeBox(), "2");
            QCOMPARE(r->TagBox()->currentText(), QString("Dienstag"));
            QCOMPARE(r->TeBox()->currentText(), QString("2. TE"));
            QTest::mouseClick(r->Kg()[0], Qt::LeftButton);
            QTest::keyClick(r->Kg()[0], Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(r->Kg()[0], "70");
            QTest::mouseClick(w->findChild<QPushButton*>("BClose"), Qt::LeftButton);
        }
        // The new row is written at 2/2/99 under exercise 9 and is loaded again on reopening.
        QCOMPARE(rows(), QString("2/2/99:N:9:070003010:0"));
        auto w = open("I", 9);
        QCOMPARE(w->Eintraege().size(), 1);
        QCOMPARE(w->Eintraege()[0]->TagBox()->currentText(), QString("Dienstag"));
        QCOMPARE(w->Eintraege()[0]->Kg()[0]->text(), QString("70"));
    }

    void weightTypedWithoutCommaThenClosed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Typed text against the stored step: 1000 and 1025 without a comma end up as the same
        // stored step, while "102,5" is stored as 1025.
        QTest::newRow("1000") << "1000" << "300003010";
        QTest::newRow("1025") << "1025" << "300003010";
        QTest::newRow("102,5 as meant") << "102,5" << "102503010";
    }
    void weightTypedWithoutCommaThenClosed()
    {
        // the window is closed while the cursor is still in the field: the
        // step is saved as the field would show it after leaving
        QFETCH(QString, typed);
        // The typed text replaces the whole weight, and the window is closed with the cursor still
        // in the field.
        QFETCH(QString, stored);
        entry(1, 1, 1, "I", 1, "100003010");
        auto w = open("I");
        TUebEintragObj* r = w->Eintraege()[0];
        enter(r->Kg()[0]);
        r->Kg()[0]->selectAll();
        QTest::keyClicks(r->Kg()[0], typed);
        w->close();
        QCOMPARE(rows(), "1/1/1:N:1:" + stored + ":0");
    }

    void stepsBeyondTheEditorsAreKept()
    {
        // twelve steps, stored by another program: the row shows ten
        QStringList steps;
        // i = 0 gives "0500" + "03010" = "050003010", and i = 11 gives "061003010".
        for (int i = 0; i < 12; ++i)
            steps << QString::number(500 + 10 * i).rightJustified(4, '0') + "03010";
        entry(1, 1, 1, "I", 1, steps.join(';'));
        auto w = open("I");
        TUebEintragObj* r = w->Eintraege()[0];
        enter(r->Sg()[0]);
        r->Sg()[0]->selectAll();
        QTest::keyClicks(r->Sg()[0], "4");
        w->close();
        steps[0] = "050004010";
        // Only the first step's SG changed; steps 11 and 12, which no editor holds, are written
        // back unchanged.
        QCOMPARE(rows(), "1/1/1:N:1:" + steps.join(';') + ":0");
    }

    void removingAllStepsLeavesTheOldKeyDeleted()
    {
        entry(2, 1, 2, "I", 1, "100003010");
        auto w = open("I");
        TUebEintragObj* r = w->Eintraege()[0];
        enter(r->Kg()[0]);
        QTest::keyClick(r->Kg()[0], Qt::Key_Escape);
        // The delayed removal deletes key 2/1/2, but the row keeps one empty step.
        LOM_TRY_COMPARE(rows(), QString("2/1/2:Y:::"));
        QCOMPARE(r->StufenAnzahl(), 1);
        // steps typed again go back to the row's key
        enter(r->Kg()[0]);
        // The preset step revives the same key 2/1/2 with del "N" rather than taking a new
        // position.
        QCOMPARE(rows(), QString("2/1/2:N:1:100003010:0"));
    }

    void weekBoxAgainstTheITP()
    {
        // ITP week values for exercise 1 in mode "S"; the labels below show 6, 110, 120 and 3/2
        // from this row.
        run("INSERT ueb VALUES(\"" + kSpid + "\",\"" + kWeek + "\",1,\"S\",\"N\",NOW(),NOW(),\"t\",6,1100,1200,3,2)");
        auto w = open("I");
        // Both the panel and the page stay empty while the window has no rows.
        QVERIFY(!w->findChild<QWidget*>("Panel_KZWo")->isVisible());
        QCOMPARE(w->findChild<THtmlViewer*>("VHtml")->Lines(), QStringList());
        w->Bueb_neuClick();
        TUebEintragObj* r = w->Eintraege()[0];
        QVERIFY(w->findChild<QWidget*>("Panel_KZWo")->isVisible());
        r->TagBox()->SelectID("1");
        r->TeBox()->SelectID("1");
        enter(r->Kg()[0]);  // 100 kg 3x1
        QCOMPARE(label(w.get(), "LWoWh"), QString("3"));
        QCOMPARE(label(w.get(), "LITPWoWH"), QString("6"));
        QCOMPARE(label(w.get(), "LITPWoMHG"), QString("110"));
        QCOMPARE(label(w.get(), "LITPWoBW"), QString("120"));
        QCOMPARE(label(w.get(), "LITPWoSGAnz"), QString("3/2"));
        // Week WH 3 against ITP 6.
        QCOMPARE(colour(w.get(), "LITPWoWH"), kRot);
        QCOMPARE(colour(w.get(), "LITPWoSGAnz"), kRot);  // 3/1 against 3/2
        r->Kg()[0]->setText("120");
        r->Anz()[0]->setText("2");
        // 3 × 2 = 6 now matches the ITP WH, so the WH, MHG and SG labels all turn green.
        QCOMPARE(label(w.get(), "LWoWh"), QString("6"));
        QCOMPARE(colour(w.get(), "LITPWoWH"), kGruen);
        QCOMPARE(colour(w.get(), "LITPWoMHG"), kGruen);
        QCOMPARE(colour(w.get(), "LITPWoSGAnz"), kGruen);
        // a week without ITP load levels shows the heading alone
        const QStringList page = w->findChild<THtmlViewer*>("VHtml")->Lines();
        // The week has no "S" te_ueb rows, so the page holds the heading without level lines.
        QVERIFY(page.contains("<FONT class=\"gr9 left\">&nbsp;&nbsp;&nbsp;Laststufen ITP:<BR></FONT>"));
        QVERIFY(!page.join("").contains("gr10 fett"));
    }

    void itpLoadLevelStrip()
    {
        // Mode "S" rows supply the ITP load levels; the "I" row is the window's own.
        entry(1, 1, 1, "S", 1, "100000000;100003020");  // placeholder, then the level's sets
        entry(2, 1, 1, "S", 1, "120502010");
        entry(1, 1, 1, "I", 1, "100003010");
        auto w = open("I");
        const QStringList page = w->findChild<THtmlViewer*>("VHtml")->Lines();
        QStringList levels;
        for (const QString& l : page)
            if (l.startsWith("<FONT class=\"gr10 fett left\">"))
                levels << l.mid(QString("<FONT class=\"gr10 fett left\">&nbsp;&nbsp;&nbsp;").size()).chopped(7);
        // Each level line is cut after the prefix and three &nbsp;, and chopped(7) drops
        // "</FONT>". The two "S" rows give these two levels, while ItpStufen holds three entries.
        QCOMPARE(levels, QStringList({"100/3/2", "120/2"}));
        QCOMPARE(w->ItpStufen().size(), 3);
    }

    void planModeHidesUG()
    {
        auto w = open("P", 4);
        QCOMPARE(w->windowTitle(), QString("Erfassung TÜ: 4  WO: 05/2008 (Plan)"));
        w->Bueb_neuClick();
        TUebEintragObj* r = w->Eintraege()[0];
        QVERIFY(r->Ug()[0]->isHidden());
        r->TagBox()->SelectID("6");
        r->TeBox()->SelectID("1");
        enter(r->Kg()[0]);
        r->Ug()[0]->setText("3");
        // In plan mode the hidden UG value 3 is ignored and stored as 0.
        QCOMPARE(rows("P"), QString("6/1/99:N:4:100003010:0"));
    }
};

LOM_WINDOW_TEST_MAIN(TestEUeb)
#include "tst_eueb.moc"
