/*
 * Tests the competition entry window and the two computations it uses: the total from six attempts
 * and the preset for the next attempt. Before each test the wk and sp tables are emptied, two
 * athletes are added and the 1 kg step setting is switched on. The window is then driven like a
 * user would drive it: an athlete is chosen by typing into its combo box, edits are typed over,
 * and buttons and list items are clicked. The rows that end up in wk are read back over the second
 * connection. The class helpers find controls by object name and end the run if one is missing.
 */
#include "entrysupport.h"

#include "ewettkampf.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "te_dezlabel.h"
#include "teclickedit.h"
#include "tedateedit.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "wettkampf.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Values are passed through TMysqlObj::Quote. Every athlete here is added with sex 0.
void addAthlete(const QString& spid, const QString& name, const QString& vorname)
{
    Mysql2()->Query("INSERT sp SET spid=" + TMysqlObj::Quote(spid) + ",name=" + TMysqlObj::Quote(name)
                  + ",vorname=" + TMysqlObj::Quote(vorname) + ",sex=0");
}

// The attempt arguments are in the stored unit, tenths of a kilogram, so 1000 is 100 kg. The total
// is their plain sum, for example 1000 + 1200 stored as 2200. The body weight is fixed at 9000,
// which is 90 kg in the hundredths the window stores.
void addCompetition(const QString& spid, const QString& datum, int rei1, int sto1)
{
    Mysql2()->Query("INSERT wk SET spid=" + TMysqlObj::Quote(spid) + ",datum=\"" + datum
                  + QString("\",wkart=1,wk=\"DM\",gew=9000,rei1=%1,sto1=%2,zk=%3").arg(rei1).arg(sto1).arg(rei1 + sto1));
}

// The live competitions of an athlete as "date:total", oldest first.
QStringList liveCompetitions(const QString& spid)
{
    QStringList out;
    // Only rows with del="N" count, so a deleted competition disappears from the result. Field
    // numbers start at 1, so Field(1) is the date and Field(2) the stored total, for example
    // "2006-06-12:2200".
    Mysql2()->Query("SELECT datum,zk FROM wk WHERE del=\"N\" AND spid=" + TMysqlObj::Quote(spid) + " ORDER BY datum");
    while (Mysql2()->Next())
        out << Mysql2()->Field(1) + ":" + Mysql2()->Field(2);
    return out;
}

// Types like a keyboard, umlauts included.
void typeText(QWidget* w, const QString& text)
{
    // ASCII goes through keyClick; other characters such as ü are sent as Qt::Key_unknown carrying
    // only their text.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

}  // namespace

class TestWettkampf : public QObject {
    Q_OBJECT

    template <class T>
    T* c(QWidget& w, const char* name)
    {
        // qFatal ends the whole process, because every later step would run against a control that
        // does not exist.
        auto* x = w.findChild<T*>(name);
        if (!x)
            qFatal("no control %s", name);
        return x;
    }
    TTeClickEdit* edit(QWidget& w, const char* name) { return c<TTeClickEdit>(w, name); }

    // Types a value into an edit the way a user does: focus it, type over.
    void type(QWidget& w, const char* name, const QString& text)
    {
        QLineEdit* e = c<QLineEdit>(w, name);
        // The edit gets focus by mouse reason, and pending events are processed, so that its
        // focus-in handling has run before the first key is typed.
        e->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY2(e->hasFocus(), name);
        // Selecting all makes the typed text replace what the edit held, as typing over does.
        e->selectAll();
        // the date edit puts in the dots itself as the digits come
        typeText(e, qobject_cast<TTeDateEdit*>(e) ? QString(text).remove('.') : text);
    }
    void chooseAthlete(TFEWettkampf& w, const QString& caption)
    {
        // Ends by checking that the combo box now shows an entry that begins with the typed
        // caption.
        auto* box = c<TTeIDComboBox>(w, "spid");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);  // a new search
        typeText(box, caption);
        QCOMPARE(box->currentText().left(caption.size()), caption);
    }
    void loadCompetition(TFEWettkampf& w, const QString& id)
    {
        // Items are matched by the ID that ItemID takes from their text, such as
        // "abc_def;2006-06-10". A click and then a double click on the item's centre load the
        // competition, and the save button then reads "Sichern" instead of "Hinzufügen". A missing
        // ID fails the test.
        auto* list = c<TTeIDListBox>(w, "AWListe");
        for (int i = 0; i < list->count(); ++i)
            if (TTeIDListBox::ItemID(list->item(i)->text()) == id) {
                const QRect r = list->visualItemRect(list->item(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
                QCOMPARE(c<QPushButton>(w, "BSichern")->text(), QString("Sichern"));
                return;
            }
        QFAIL(qPrintable("not in the list: " + id));
    }
    void click(QWidget& w, const char* button)
    {
        auto* b = c<QPushButton>(w, button);
        // Requiring the button to be visible and enabled keeps a click on a disabled button from
        // passing unnoticed.
        QVERIFY(b->isVisible() && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        Messages().Clear();
        // Both tables are emptied so that each test sees only the rows it adds.
        Mysql2()->Query("DELETE FROM wk");
        Mysql2()->Query("DELETE FROM sp");
        addAthlete("mueller_max", QString::fromUtf8("Müller"), "Max");
        addAthlete("abc_def", "Abc", "Def");
        // True selects the 1,0 kg step for presets, as the rows of presetInWindow_data show.
        IniFile()->WriteBool("FEinstellungen", "steigerung_kg", true);
    }

    void total_data()
    {
        // A negative attempt is failed and 0 is not made. The total takes the last valid snatch
        // plus the last valid clean and jerk, for example 105 + 130 = 235 in the first row.
        QTest::addColumn<QList<double>>("attempts");  // snatch 1..3, clean and jerk 1..3
        QTest::addColumn<QString>("datum");
        QTest::addColumn<double>("total");
        QTest::newRow("failed attempts between valid ones") << QList<double>{100, -105, 105, 125, 130, -135}
                                                            << "2006-01-01" << 235.0;
        // 103 + 121 = 224 before 2005-05-01 is rounded down to a multiple of 2,5, giving 222,5.
        // From that day on the plain sum 224 is kept.
        QTest::newRow("before May 2005 rounded down to 2,5") << QList<double>{100, 102, 103, 121, 0, 0} << "2005-03-15"
                                                             << 222.5;
        QTest::newRow("from May 2005 the plain sum") << QList<double>{100, 102, 103, 121, 0, 0} << "2005-05-15"
                                                     << 224.0;
        QTest::newRow("the day of the change counts as new") << QList<double>{100, 0, 0, 121, 0, 0} << "2005-05-01"
                                                            << 221.0;
        // Without a date, 100 + 121 = 221 is rounded down as under the old rule, giving 220.
        QTest::newRow("an empty date rounds as the old rule") << QList<double>{100, 0, 0, 121, 0, 0} << "" << 220.0;
        QTest::newRow("already a multiple of 2,5") << QList<double>{100, 0, 0, 122.5, 0, 0} << "2004-01-01" << 222.5;
        // Without a valid snatch, or without any clean and jerk, the total is 0 and not the other
        // lift alone.
        QTest::newRow("snatch all failed") << QList<double>{-100, -100, -100, 120, 125, 130} << "2006-01-01" << 0.0;
        QTest::newRow("clean and jerk all empty") << QList<double>{100, 105, 110, 0, 0, 0} << "2006-01-01" << 0.0;
        QTest::newRow("only the first attempt valid") << QList<double>{90, -95, -95, 110, -115, -115} << "2006-01-01"
                                                      << 200.0;
        QTest::newRow("half kilograms") << QList<double>{100.5, 0, 0, 120.5, 0, 0} << "2006-01-01" << 221.0;
    }
    void total()
    {
        QFETCH(QList<double>, attempts);
        QFETCH(QString, datum);
        QFETCH(double, total);
        // mid() makes temporary lists whose data() stays valid until the end of this full
        // expression, long enough for the call.
        QCOMPARE(CompetitionTotal(attempts.mid(0, 3).data(), attempts.mid(3, 3).data(), datum), total);
    }

    void preset_data()
    {
        QTest::addColumn<double>("previous");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("preset");
        // A valid lift raises the second attempt by two steps, 100 + 2 × 2,5 = 105, and the third
        // by one, 105 + 2,5 = 107,5. A failed one is repeated at its absolute weight.
        QTest::newRow("second after valid, 2,5") << 100.0 << 2 << 2.5 << 105.0;
        QTest::newRow("second after valid, 1,0") << 100.0 << 2 << 1.0 << 102.0;
        QTest::newRow("third after valid, 2,5") << 105.0 << 3 << 2.5 << 107.5;
        QTest::newRow("third after valid, 1,0") << 105.0 << 3 << 1.0 << 106.0;
        QTest::newRow("failed is repeated") << -100.0 << 2 << 2.5 << 100.0;
        QTest::newRow("not made gives nothing") << 0.0 << 3 << 1.0 << 0.0;
    }
    void preset()
    {
        QFETCH(double, previous);
        QFETCH(int, attempt);
        QFETCH(double, step);
        QFETCH(double, preset);
        QCOMPARE(AttemptPreset(previous, attempt, step), preset);
    }

    // The step the window presets with: the settings', except on days of
    // the old rule, and an emptied date does not override the settings.
    void presetInWindow_data()
    {
        QTest::addColumn<bool>("oneKg");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QString>("rei2");
        QTest::addColumn<QString>("rei3");
        // With the 1,0 step and no date, the second attempt is preset to 100 + 2 = 102 and the
        // third to 102 + 1 = 103.
        QTest::newRow("settings 1,0, no date yet") << true << "" << "102,0" << "103,0";
        QTest::newRow("settings 1,0, new rule") << true << "10.06.2006" << "102,0" << "103,0";
        // A date under the old rule overrides the 1,0 setting with the 2,5 step, giving 105,0 and
        // 107,5.
        QTest::newRow("settings 1,0, old rule") << true << "15.03.2005" << "105,0" << "107,5";
        QTest::newRow("settings 2,5, new rule") << false << "10.06.2006" << "105,0" << "107,5";
    }
    void presetInWindow()
    {
        QFETCH(bool, oneKg);
        QFETCH(QString, datum);
        QFETCH(QString, rei2);
        QFETCH(QString, rei3);
        IniFile()->WriteBool("FEinstellungen", "steigerung_kg", oneKg);
        TFEWettkampf w;
        ShowActive(&w);
        chooseAthlete(w, "Abc");
        if (!datum.isEmpty())
            type(w, "datum", datum);
        type(w, "rei1", "100");
        // The preset appears in an edit when it is entered, so each attempt edit is entered before
        // its text is read.
        EnterEditor(edit(w, "rei2"));
        QCOMPARE(edit(w, "rei2")->text(), rei2);
        EnterEditor(edit(w, "rei3"));
        QCOMPARE(edit(w, "rei3")->text(), rei3);
        // a failed second attempt is repeated, whatever the step
        type(w, "rei2", "104");
        // Space marks 104 as failed, so the third attempt is preset to the same 104,0 whatever the
        // step.
        QTest::keyClick(edit(w, "rei2"), Qt::Key_Space);
        EnterEditor(edit(w, "rei3"));
        QCOMPARE(edit(w, "rei3")->text(), QString("104,0"));
    }

    void enterCompetition()
    {
        TFEWettkampf w;
        ShowActive(&w);
        // A fresh window is in New mode: the save button adds and nothing can be deleted.
        QCOMPARE(c<QPushButton>(w, "BSichern")->text(), QString::fromUtf8("Hinzufügen"));
        QVERIFY(!c<QPushButton>(w, "BLoeschen")->isEnabled());
        chooseAthlete(w, QString::fromUtf8("Mü"));
        type(w, "datum", "15.03.2005");
        QCOMPARE(c<TTeDateEdit>(w, "datum")->text(), QString("15.03.2005"));
        auto* kind = c<TTeIDComboBox>(w, "wkart");
        kind->setFocus();
        // Typing "Deu" into the kind combo box selects the kind with ID 1.
        QTest::keyClicks(kind, "Deu");
        QCOMPARE(kind->GetID(), QString("1"));
        type(w, "wk", QString::fromUtf8("Deutsche Meisterschaft Männer"));
        type(w, "ort", QString::fromUtf8("Schönebeck"));
        type(w, "gew", "94,35");
        type(w, "rei1", "100");
        type(w, "rei2", "102");
        type(w, "rei3", "103");
        type(w, "sto1", "121");
        type(w, "sto2", "125");
        type(w, "sto3", "140");
        // the third clean and jerk fails: space negates it and moves on
        QTest::keyClick(edit(w, "sto3"), Qt::Key_Space);
        QCOMPARE(edit(w, "sto3")->text(), QString("-140,0"));
        QVERIFY(!edit(w, "sto3")->hasFocus());
        QCOMPARE(c<TTe_DezLabel>(w, "zk")->text(), QString("227,5"));  // 103 + 125 down to 2,5
        type(w, "bem", QString::fromUtf8("Knie getapt, 3. Versuch Stoßen ungültig (Ellbogen) – zählt nicht"));
        click(w, "BSichern");
        QVERIFY(Messages().Texts.isEmpty());

        // Field numbers start at 1, so the loop reads all 16 selected columns in order.
        Mysql2()->Query("SELECT datum,wkart,wk,ort,gew,rei1,rei2,rei3,sto1,sto2,sto3,zk,bem,del,user,zeit FROM wk");
        QVERIFY(Mysql2()->Next());
        QStringList row;
        for (int i = 1; i <= 16; ++i)
            row << Mysql2()->Field(i);
        // The body weight is stored in hundredths (94,35 as 9435) and attempts and total in tenths
        // (227,5 as 2275). The remark comes back as its first 40 characters.
        QCOMPARE(row, (QStringList{"2005-03-15", "1", QString::fromUtf8("Deutsche Meisterschaft Männer"),
                                   QString::fromUtf8("Schönebeck"), "9435", "1000", "1020", "1030", "1210", "1250",
                                   "-1400", "2275", QString::fromUtf8("Knie getapt, 3. Versuch Stoßen ungültig "),
                                   "N", "tester", "00:00:00"}));
        // back to New, the athlete kept, the competition listed
        QCOMPARE(c<TTeIDComboBox>(w, "spid")->GetID(), QString("mueller_max"));
        QCOMPARE(c<QLabel>(w, "Anzahl")->text(), QString("1"));
        const QString item = c<TTeIDListBox>(w, "AWListe")->item(0)->text();
        // The item shows the values with dots as the decimal separator and ends with its ID, the
        // athlete and the date joined by a semicolon, which loadCompetition matches.
        QCOMPARE(item, QString("#L15.03.2005#ZDM#Z94.35#Z#Z100.0#Z102.0#Z103.0#Z#Z121.0#Z125.0#Z-140.0#Z#Z227.5"
                               "#Imueller_max;2005-03-15"));

        // loading shows it as stored, and the total follows an edit
        loadCompetition(w, "mueller_max;2005-03-15");
        // While a loaded competition is edited, the list cannot be used to pick another one.
        QVERIFY(!c<TTeIDListBox>(w, "AWListe")->isEnabled());
        QCOMPARE(c<QLineEdit>(w, "gew")->text(), QString("94,35"));
        QCOMPARE(edit(w, "sto3")->text(), QString("-140,0"));
        QCOMPARE(c<TTe_DezLabel>(w, "zk")->text(), QString("227,5"));
        QCOMPARE(c<QLabel>(w, "korrektur")->text().isEmpty(), false);
        // Moving the date into May 2005 switches the total to the plain sum, 103 + 125 = 228,0.
        type(w, "datum", "15.05.2005");
        QCOMPARE(c<TTe_DezLabel>(w, "zk")->text(), QString("228,0"));
        click(w, "BAbbruch");
        // Cancelling leaves the stored row as it was, with the total still 2275 and not 2280.
        QCOMPARE(liveCompetitions("mueller_max"), QStringList{"2005-03-15:2275"});
    }

    void incompleteIsRefused()
    {
        TFEWettkampf w;
        ShowActive(&w);
        chooseAthlete(w, "Abc");
        type(w, "datum", "10.06.2006");
        type(w, "rei1", "100");
        click(w, "BSichern");  // no kind
        QCOMPARE(Messages().Texts, QStringList{QString::fromUtf8("Daten unvollständig!!!")});
        QCOMPARE(liveCompetitions("abc_def"), QStringList());
        // After the refusal the first snatch edit is expected to be empty.
        QCOMPARE(edit(w, "rei1")->text(), QString());
    }

    // A competition's day is part of its key: an edit moves it, never copies
    // it, and never overwrites another one.
    void editOfTheDay_data()
    {
        QTest::addColumn<QString>("newDay");
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<bool>("refused");
        // Each row starts from the same two competitions, with totals 2200 and 2300. Only moving
        // the first one to a free day changes the stored dates.
        QTest::newRow("to a free day") << "12.06.2006" << QStringList{"2006-06-12:2200", "2006-07-01:2300"} << false;
        QTest::newRow("to the other competition's day")
            << "01.07.2006" << QStringList{"2006-06-10:2200", "2006-07-01:2300"} << true;
        QTest::newRow("unchanged") << "10.06.2006" << QStringList{"2006-06-10:2200", "2006-07-01:2300"} << false;
    }
    void editOfTheDay()
    {
        QFETCH(QString, newDay);
        QFETCH(QStringList, live);
        QFETCH(bool, refused);
        addCompetition("abc_def", "2006-06-10", 1000, 1200);
        addCompetition("abc_def", "2006-07-01", 1000, 1300);
        TFEWettkampf w;
        ShowActive(&w);
        chooseAthlete(w, "Abc");
        QCOMPARE(c<QLabel>(w, "Anzahl")->text(), QString("2"));
        loadCompetition(w, "abc_def;2006-06-10");
        type(w, "datum", newDay);
        click(w, "BSichern");
        QCOMPARE(liveCompetitions("abc_def"), live);
        // A refused move leaves exactly one message.
        QCOMPARE(Messages().Texts.size(), refused ? 1 : 0);
        if (refused) {
            // what was typed stays for a correction, the edit goes on
            QCOMPARE(c<TTeDateEdit>(w, "datum")->text(), newDay);
            QCOMPARE(c<QPushButton>(w, "BSichern")->text(), QString("Sichern"));
        }
        // a new competition on a taken day is refused too
        click(w, "BAbbruch");
        type(w, "datum", "01.07.2006");
        auto* kind = c<TTeIDComboBox>(w, "wkart");
        kind->setFocus();
        QTest::keyClicks(kind, "Bu");
        type(w, "rei1", "50");
        // Clearing first makes the count below hold only this save's message.
        Messages().Clear();
        click(w, "BSichern");
        QCOMPARE(Messages().Texts.size(), 1);
        QCOMPARE(liveCompetitions("abc_def"), live);
    }

    void deleteTakesTheLoadedOne()
    {
        addCompetition("abc_def", "2006-06-10", 1000, 1200);
        addCompetition("abc_def", "2006-07-01", 1000, 1300);
        TFEWettkampf w;
        ShowActive(&w);
        chooseAthlete(w, "Abc");
        loadCompetition(w, "abc_def;2006-06-10");
        // The recorder answers the confirmation with No, so both competitions stay.
        Messages().Answers = {false};
        click(w, "BLoeschen");
        QCOMPARE(liveCompetitions("abc_def").size(), 2);
        loadCompetition(w, "abc_def;2006-06-10");
        // Even with the other competition's day typed in, the delete removes the loaded 2006-06-10
        // one.
        type(w, "datum", "01.07.2006");  // the other one's day
        Messages().Answers = {true};
        click(w, "BLoeschen");
        // Each of the two clicks asked one confirmation question.
        QCOMPARE(Messages().Questions.size(), 2);
        QCOMPARE(liveCompetitions("abc_def"), QStringList{"2006-07-01:2300"});
        // The deleted row is kept, marked with del "Y" and the user, and korrektur2 is no longer
        // NULL, which the comparison shows as 1.
        QCOMPARE(Mysql2()->QueryValue("SELECT CONCAT(del,user,korrektur2 IS NOT NULL) FROM wk WHERE datum=\"2006-06-10\""),
                 QString("Ytester1"));
        QCOMPARE(c<QLabel>(w, "Anzahl")->text(), QString("1"));
    }

    void athleteChoiceShowsHisCompetitions()
    {
        addCompetition("abc_def", "2006-06-10", 1000, 1200);
        addCompetition("mueller_max", "2006-06-10", 1100, 1400);
        addCompetition("mueller_max", "2007-06-10", 1100, 1400);
        TFEWettkampf w;
        ShowActive(&w);
        // Before an athlete is chosen, no competitions are counted.
        QCOMPARE(c<QLabel>(w, "Anzahl")->text(), QString("0"));
        chooseAthlete(w, "Abc");
        QCOMPARE(c<QLabel>(w, "Anzahl")->text(), QString("1"));
        chooseAthlete(w, QString::fromUtf8("Mü"));
        QCOMPARE(c<QLabel>(w, "Anzahl")->text(), QString("2"));
        // newest first; loading does not reload the list
        QCOMPARE(TTeIDListBox::ItemID(c<TTeIDListBox>(w, "AWListe")->item(0)->text()), QString("mueller_max;2007-06-10"));
        loadCompetition(w, "mueller_max;2006-06-10");
        QCOMPARE(c<TTeIDListBox>(w, "AWListe")->count(), 2);
        QCOMPARE(c<TTeDateEdit>(w, "datum")->text(), QString("10.06.2006"));
    }
};

LOM_WINDOW_TEST_MAIN(TestWettkampf)
#include "tst_wettkampf.moc"
