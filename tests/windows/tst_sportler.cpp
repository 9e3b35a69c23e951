/*
 * Drives the athlete window TFESportler, its information window TFESportlerInfo, the settings
 * window TFEinstellungen, the maintenance window TFVerwalten and the table repair against the test
 * database. Each test finds widgets by object name, types or clicks, and then checks both the
 * widgets and the rows written. Before each test, init resets the messages and empties every table
 * in kTables, so ids such as "abc_def" can be used again. Answers to dialog questions are queued
 * in Messages().Answers before the action that asks, and the questions and texts shown are
 * compared afterwards.
 */
#include "windowtestsupport.h"

#include "einstellungen.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "repair.h"
#include "sportler.h"
#include "tedateedit.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "teradiogroup.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Every table holding rows keyed by spid. init empties each one, and the rename and delete tests
// check each one for rows that moved or stayed.
const char* const kTables[] = {"sp", "maz_sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"};

// Counts the rows of table whose spid equals the given id. The id is escaped and quoted, so ids
// with quotes or backslashes, as in namesRoundTrip, still form valid SQL. The table name is pasted
// in as it is, and callers pass only entries of kTables or literals.
int rows(const QString& table, const QString& spid)
{
    return Mysql2()->QueryInt("SELECT COUNT(*) FROM " + table + " WHERE spid=\"" + TMysqlObj::Escape(spid) + "\"");
}

// One row of the athlete in every table that carries his id.
void seedRows(const QString& spid)
{
    // The quoted, escaped id is shared by all seven inserts. Each insert writes exactly one row,
    // so after seeding the tests can expect a count of 1 in each seeded table.
    const QString id = "\"" + TMysqlObj::Escape(spid) + "\"";
    Mysql2()->Query("INSERT maz_sp SET mazid=\"M1\",spid=" + id);
    Mysql2()->Query("INSERT spinfo SET spid=" + id + ",art=\"Ver\",von=\"2004-01-01\",info_text=\"SV\"");
    Mysql2()->Query("INSERT te SET spid=" + id + ",wodate=\"2005-07-04\",tag=1,te=1,spi=\"I\"");
    Mysql2()->Query("INSERT te_ueb SET spid=" + id + ",wodate=\"2005-07-04\",tag=1,te=1,pos=1,spi=\"I\",ueb=1");
    Mysql2()->Query("INSERT ueb SET spid=" + id + ",wodate=\"2005-07-04\",ueb=1,spi=\"S\"");
    Mysql2()->Query("INSERT wk SET spid=" + id + ",datum=\"2005-07-09\"");
    Mysql2()->Query("INSERT wo SET spid=" + id + ",wodate=\"2005-07-04\",bel=1");
}

// Double-clicks each entry whose id, as TTeIDListBox::ItemID extracts it from the item text,
// equals id. If no entry matches, nothing happens and the form keeps its state.
void pickInList(TTeIDListBox* list, const QString& id)
{
    for (int i = 0; i < list->count(); ++i)
        if (TTeIDListBox::ItemID(list->item(i)->text()) == id)
            DoubleClickItem(list, i);
}

}  // namespace

// QtTest runs each private slot as a test, calling init before each one and before each data row
// of the _data tests.
class TestSportler : public QObject {
    Q_OBJECT

    void enter(TFESportler& w, const QString& name, const QString& vorname)
    {
        w.findChild<QLineEdit*>("name")->setText(name);
        w.findChild<QLineEdit*>("vorname")->setText(vorname);
    }
    // Opens the record through a double-click on the AWListe list, so the list's own loading path
    // is what gets exercised.
    void loadAthlete(TFESportler& w, const QString& id)
    {
        pickInList(w.findChild<TTeIDListBox*>("AWListe"), id);
    }

private slots:
    void initTestCase()
    {
        // A failure here stops the run before any test, since every test needs the database
        // connections.
        QVERIFY(OpenTestConnections());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        Messages().Clear();
        // Deletes every row of each spid table, so every test starts with no athletes and no
        // leftover rows.
        for (const char* t : kTables)
            Mysql2()->Query(QString("DELETE FROM %1").arg(t));
    }

    void addAndEdit()
    {
        TFESportler w;
        w.show();
        // A fresh window is in add mode: the save button reads "Hinzufügen", and delete stays
        // disabled until an athlete is loaded.
        QCOMPARE(w.findChild<QPushButton*>("BSichern")->text(), QString::fromUtf8("Hinzufügen"));
        QVERIFY(!w.findChild<QPushButton*>("BLoeschen")->isEnabled());
        enter(w, "Abc", "Def");
        auto* age = w.findChild<QLabel*>("CAlter");
        // a birth year typed wrong shows no age while it waits for correction
        w.findChild<TTeDateEdit*>("geb")->setText("12.01.2099");
        QCOMPARE(age->text(), QString());
        w.findChild<TTeDateEdit*>("geb")->setText("12.01.1985");
        // The age label is "AK: " followed by the current year minus the birth year. It is
        // computed as soon as a valid date is set.
        QCOMPARE(age->text(), "AK: " + QString::number(QDate::currentDate().year() - 1985));
        w.findChild<TTeRadioGroup*>("sex")->SetItemIndex(1);
        w.findChild<QPlainTextEdit*>("adresse")->setPlainText("Hauptstr. 1\n04109 Leipzig");
        // A real click saves the record. The id comes from name and first name, so "Abc", "Def"
        // becomes "abc_def", which the query below reads back.
        QTest::mouseClick(w.findChild<QPushButton*>("BSichern"), Qt::LeftButton);
        // Field is 1-based in SELECT order: 1 is name, 3 sex, 4 geb, 5 adresse, 6 user, 7 del and
        // 8 korrektur2. The birth date is stored as year-month-day, and the new record gets del
        // "N".
        Mysql2()->Query("SELECT name, vorname, sex, geb, adresse, user, del, korrektur2 FROM sp WHERE spid=\"abc_def\"");
        QCOMPARE(Mysql2()->Field(1), QString("Abc"));
        QCOMPARE(Mysql2()->Field(3), QString("1"));
        QCOMPARE(Mysql2()->Field(4), QString("1985-01-12"));
        QCOMPARE(Mysql2()->Field(5), QString("Hauptstr. 1\n04109 Leipzig"));
        QCOMPARE(Mysql2()->Field(6), QString("tester"));
        QCOMPARE(Mysql2()->Field(7), QString("N"));
        QVERIFY(!Mysql2()->Field(8).isEmpty());
        // back to New with the athlete in the list
        QCOMPARE(w.findChild<QLineEdit*>("name")->text(), QString());
        // Anzahl shows how many athletes the list holds: one after the first save.
        QCOMPARE(w.findChild<QLabel*>("Anzahl")->text(), QString("1"));

        // Loading switches to edit mode. The button reads "Sichern", delete is enabled, and the
        // list is disabled while the record is open.
        loadAthlete(w, "abc_def");
        QCOMPARE(w.findChild<QPushButton*>("BSichern")->text(), QString("Sichern"));
        QVERIFY(w.findChild<QPushButton*>("BLoeschen")->isEnabled());
        QVERIFY(!w.findChild<TTeIDListBox*>("AWListe")->isEnabled());
        QCOMPARE(w.findChild<QLineEdit*>("vorname")->text(), QString("Def"));
        QCOMPARE(w.findChild<TTeDateEdit*>("geb")->text(), QString("12.01.1985"));
        QCOMPARE(w.findChild<TTeRadioGroup*>("sex")->ItemIndex(), 1);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void incompleteInputIsRefused()
    {
        TFESportler w;
        w.show();
        enter(w, "Abc", "");
        // The slot is called directly instead of clicking. With the first name empty, the save is
        // refused with exactly one text.
        w.BSichernClick();
        QCOMPARE(Messages().Texts, QStringList{QString::fromUtf8("Daten unvollständig!!!")});
        // what was typed stays, to be completed
        QCOMPARE(w.findChild<QLineEdit*>("name")->text(), QString("Abc"));
        // "abc_" is the id the empty first name would give, and no sp row exists under it.
        QCOMPARE(rows("sp", "abc_"), 0);
        // The first name is completed with real key events, and the click saves it. The form then
        // empties back to add mode.
        QTest::mouseClick(w.findChild<QLineEdit*>("vorname"), Qt::LeftButton);
        QTest::keyClicks(w.findChild<QLineEdit*>("vorname"), "Def");
        QTest::mouseClick(w.findChild<QPushButton*>("BSichern"), Qt::LeftButton);
        QCOMPARE(rows("sp", "abc_def"), 1);
        QCOMPARE(w.findChild<QLineEdit*>("name")->text(), QString());
    }

    // Typed and then closed, however: the window asks, saves on Yes, and
    // stays open when the record cannot be saved.
    void closingAsksForTypedData_data()
    {
        // Each row gives the first name to type, the answer queued for the save question, whether
        // to use close() instead of Esc, the expected sp row count and whether the window stays
        // visible.
        QTest::addColumn<QString>("vorname");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closeBox");  // else Esc
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("open");
        QTest::newRow("Esc, Yes: saved and closed") << "Def" << true << false << 1 << false;
        QTest::newRow("close box, No: closed, nothing saved") << "Def" << false << true << 0 << false;
        // With the first name empty, Yes leads to a refused save, so the close is cancelled and
        // the typed name must survive.
        QTest::newRow("incomplete, Yes: stays open as typed") << "" << true << true << 0 << true;
    }
    void closingAsksForTypedData()
    {
        QFETCH(QString, vorname);
        QFETCH(bool, answer);
        QFETCH(bool, closeBox);
        QFETCH(int, saved);
        QFETCH(bool, open);
        TFESportler w;
        w.show();
        QTest::mouseClick(w.findChild<QLineEdit*>("name"), Qt::LeftButton);
        QTest::keyClicks(w.findChild<QLineEdit*>("name"), "Abc");
        QTest::mouseClick(w.findChild<QLineEdit*>("vorname"), Qt::LeftButton);
        QTest::keyClicks(w.findChild<QLineEdit*>("vorname"), vorname);
        // The single queued answer is taken by the question that the close or the Esc key raises.
        Messages().Answers << answer;
        if (closeBox)
            w.close();
        else
            QTest::keyClick(w.findChild<QLineEdit*>("vorname"), Qt::Key_Escape);
        // Each case asks exactly once, including the case where the save then fails.
        QCOMPARE(Messages().Questions, QStringList{QString::fromUtf8("Sollen die Änderungen gespeichert werden?")});
        // For the incomplete row, MakeSpid("Abc", "") gives the id under which zero rows are
        // expected.
        QCOMPARE(rows("sp", MakeSpid("Abc", vorname)), saved);
        QCOMPARE(w.isVisible(), open);
        if (open)
            QCOMPARE(w.findChild<QLineEdit*>("name")->text(), QString("Abc"));
        // nothing typed: no question
        Messages().Clear();
        // A second window with nothing typed closes without asking anything.
        TFESportler quiet;
        quiet.show();
        quiet.close();
        QVERIFY(Messages().Questions.isEmpty());
        Mysql2()->Query("DELETE FROM sp WHERE name=\"Abc\"");
    }

    void renameMovesEveryRow()
    {
        TFESportler w;
        w.show();
        enter(w, "Abc", "Def");
        w.BSichernClick();
        // The rows are seeded after the athlete exists, so the rename has one row to move in every
        // table.
        seedRows("abc_def");
        w.BAbbruchClick();
        loadAthlete(w, "abc_def");
        w.findChild<QLineEdit*>("vorname")->setText("Deg");
        // the rename says what happens and may be declined: nothing moves,
        // the typed name stays
        Messages().Answers << false;
        // This first attempt is declined. The question names the old and new athlete with \r line
        // breaks, and Defaults records false for it.
        w.BSichernClick();
        const QString question = "Der Sportler „Abc, Def“ heißt künftig „Abc, Deg“.\rAlle seine Daten "
                                 "(Trainingsdaten, Pläne, Ziele, Wettkämpfe und Informationen) werden auf den neuen "
                                 "Namen umgeschrieben.\r\rSoll der Sportler umbenannt werden?";
        QCOMPARE(Messages().Questions, QStringList{question});
        QCOMPARE(Messages().Defaults, QList<bool>{false});
        QCOMPARE(w.findChild<QLineEdit*>("vorname")->text(), QString("Deg"));
        // After the refusal, every table still has its single row under the old id.
        for (const char* t : kTables)
            QVERIFY2(rows(t, "abc_def") == 1, t);
        Messages().Clear();
        Messages().Answers << true;
        // The same question is asked again. Yes moves each table's row to "abc_deg" and leaves
        // none under "abc_def".
        w.BSichernClick();
        QCOMPARE(Messages().Questions, QStringList{question});
        QVERIFY(Messages().Texts.isEmpty());
        for (const char* t : kTables) {
            QVERIFY2(rows(t, "abc_deg") == 1, t);
            QVERIFY2(rows(t, "abc_def") == 0, t);
        }
        // The seeded wo row carried no user, and after the rename it reads "tester", so rows that
        // are rewritten get the current user.
        QCOMPARE(Mysql2()->QueryValue("SELECT user FROM wo"), QString("tester"));
    }

    void renameOntoAnotherAthleteIsRefused()
    {
        TFESportler w;
        w.show();
        enter(w, "Abc", "Def");
        w.BSichernClick();
        // A second athlete is added from the same window, since each save returns the form to add
        // mode.
        enter(w, "Xyz", "Uvw");
        w.BSichernClick();
        seedRows("abc_def");
        seedRows("xyz_uvw");
        w.BAbbruchClick();
        loadAthlete(w, "abc_def");
        // Typing the other athlete's name makes the new id collide with "xyz_uvw". The save is
        // refused with one "existiert bereits" text, and no rows of either athlete move or merge.
        enter(w, "Xyz", "Uvw");
        w.BSichernClick();
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("existiert bereits"));
        for (const char* t : kTables) {
            QVERIFY2(rows(t, "abc_def") == 1, t);
            QVERIFY2(rows(t, "xyz_uvw") == 1, t);
        }
        // The other athlete's sp record keeps its own name.
        QCOMPARE(Mysql2()->QueryValue("SELECT name FROM sp WHERE spid=\"xyz_uvw\""), QString("Xyz"));
    }

    // Rows stored under an id without an athlete would become the athlete's
    // own, whether he is renamed to it or added under it: refused before
    // any question, nothing is written, and the name typed stays to be
    // changed.
    void idOverStoredRowsIsRefused_data()
    {
        // The column chooses between renaming the loaded athlete and adding a new one under the
        // taken id. The second column is the exact text expected.
        QTest::addColumn<bool>("rename");  // else a new athlete
        QTest::addColumn<QString>("told");
        QTest::newRow("rename") << true
                                << "Unter der Kennung \"xyz_uvw\" sind bereits Daten gespeichert (Übungen der "
                                   "Trainingseinheiten, Wettkämpfe), aber kein Sportler. Der Sportler wurde nicht "
                                   "umbenannt; es wurde nichts geändert!!!";
        QTest::newRow("new athlete") << false
                                     << "Unter der Kennung \"xyz_uvw\" sind bereits Daten gespeichert (Übungen der "
                                        "Trainingseinheiten, Wettkämpfe), aber kein Sportler. Der Sportler wurde nicht "
                                        "hinzugefügt; es wurde nichts geändert!!!";
    }
    void idOverStoredRowsIsRefused()
    {
        QFETCH(bool, rename);
        QFETCH(QString, told);
        TFESportler w;
        w.show();
        enter(w, "Abc", "Def");
        w.BSichernClick();
        seedRows("abc_def");
        // Only te_ueb and wk get rows under "xyz_uvw", with no sp row. These are the two kinds the
        // refusal message lists.
        Mysql2()->Query("INSERT te_ueb SET spid=\"xyz_uvw\",wodate=\"2005-07-04\",tag=1,te=1,pos=1,spi=\"I\",ueb=1");
        Mysql2()->Query("INSERT wk SET spid=\"xyz_uvw\",datum=\"2005-07-09\"");
        w.BAbbruchClick();
        // In the new-athlete row, nothing is loaded, so the form stays in add mode after the
        // cancel.
        if (rename)
            loadAthlete(w, "abc_def");
        auto* name = w.findChild<QLineEdit*>("name");
        auto* vorname = w.findChild<QLineEdit*>("vorname");
        name->clear();
        vorname->clear();
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, "Xyz");
        QTest::mouseClick(vorname, Qt::LeftButton);
        QTest::keyClicks(vorname, "Uvw");
        QTest::mouseClick(w.findChild<QPushButton*>("BSichern"), Qt::LeftButton);
        // The refusal comes before the rename question, so no question is recorded at all.
        QVERIFY(Messages().Questions.isEmpty());
        QCOMPARE(Messages().Texts, QStringList{told});
        for (const char* t : kTables)
            QVERIFY2(rows(t, "abc_def") == 1, t);
        QCOMPARE(rows("te_ueb", "xyz_uvw"), 1);
        QCOMPARE(rows("wk", "xyz_uvw"), 1);
        QCOMPARE(rows("sp", "xyz_uvw"), 0);
        // The typed name stays so that it can be changed.
        QCOMPARE(name->text(), QString("Xyz"));
        // another name goes as the window was asked before: a rename with
        // its question, a new athlete beside the first
        Messages().Clear();
        if (rename)
            Messages().Answers << true;
        vorname->clear();
        // "Uvx" gives the free id "xyz_uvx". A rename moves "abc_def" to it after the queued Yes,
        // while a new athlete is added beside "abc_def". The stray te_ueb row stays under
        // "xyz_uvw" in both cases.
        QTest::keyClicks(vorname, "Uvx");
        QTest::mouseClick(w.findChild<QPushButton*>("BSichern"), Qt::LeftButton);
        QCOMPARE(Messages().Questions.size(), rename ? 1 : 0);
        QVERIFY(Messages().Texts.isEmpty());
        QCOMPARE(rows("sp", "xyz_uvx"), 1);
        QCOMPARE(rows("sp", "abc_def"), rename ? 0 : 1);
        QCOMPARE(rows("te_ueb", "xyz_uvw"), 1);
    }

    void newAthleteWithAStoredIdIsRefused_data()
    {
        // Each row gives the name saved first and then the name and first name typed for the
        // second athlete. The second athlete must be taken as the first: identical, with a
        // trailing blank, or with an umlaut that differs only in case.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vorname");
        QTest::newRow("same name") << "Abc" << "Abc" << "Def";
        QTest::newRow("trailing blank") << "Abc" << "Abc" << "Def ";
        QTest::newRow("letter case of an umlaut") << QString::fromUtf8("äbc") << QString::fromUtf8("Äbc") << "Def";
    }
    void newAthleteWithAStoredIdIsRefused()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, vorname);
        TFESportler w;
        w.show();
        // The first athlete is saved with an address and a birth date, so the checks below can
        // show that the refused save overwrote neither.
        enter(w, stored, "Def");
        w.findChild<QPlainTextEdit*>("adresse")->setPlainText("Hauptstr. 1");
        w.findChild<TTeDateEdit*>("geb")->setText("12.01.1985");
        w.BSichernClick();
        Messages().Clear();
        enter(w, name, vorname);
        w.BSichernClick();
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("existiert bereits"));
        // One sp row remains, still holding the first athlete's address and birth date.
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM sp"), 1);
        QCOMPARE(Mysql2()->QueryValue("SELECT adresse FROM sp"), QString("Hauptstr. 1"));
        QCOMPARE(Mysql2()->QueryValue("SELECT geb FROM sp"), QString("1985-01-12"));
    }

    void hashInANameOpensItsRecord()
    {
        TFESportler w;
        w.show();
        // List entries use '#' markers, as the item texts in informationRecords show. The stored
        // id must contain no '#', and the single entry must still open the record with the name as
        // typed.
        enter(w, "Ab#Ic", "De#f");
        w.findChild<QPlainTextEdit*>("adresse")->setPlainText("Hauptstr. 1");
        w.BSichernClick();
        const QString id = Mysql2()->QueryValue("SELECT spid FROM sp");
        QVERIFY(!id.contains('#'));
        auto* list = w.findChild<TTeIDListBox*>("AWListe");
        QCOMPARE(list->count(), 1);
        DoubleClickItem(list, 0);
        QCOMPARE(w.findChild<QLineEdit*>("name")->text(), QString("Ab#Ic"));
        QCOMPARE(w.findChild<QPlainTextEdit*>("adresse")->toPlainText(), QString("Hauptstr. 1"));
    }

    void textsBoundToTheirColumns_data()
    {
        // Each row gives a control's object name and the character width its column allows.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("width");
        QTest::newRow("telephone") << "telefon" << 200;
        QTest::newRow("address") << "adresse" << 300;
        QTest::newRow("name") << "name" << 20;
    }
    void textsBoundToTheirColumns()
    {
        QFETCH(QString, control);
        QFETCH(int, width);
        TFESportler w;
        w.show();
        enter(w, "Abc", "Def");
        // Two characters past the width are typed, so "YZ" must be cut off.
        const QString typed = QString(width, 'X') + "YZ";
        QWidget* c = w.findChild<QWidget*>(control);
        c->setFocus();
        // The address memo gets one inserted block, which is cut to the width with one message.
        // The line edits get key clicks and are checked only for the text they keep.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
            memo->insertPlainText(typed);
            QCOMPARE(memo->toPlainText(), QString(width, 'X'));
            QCOMPARE(Messages().Texts.size(), 1);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(c);
            edit->clear();
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), QString(width, 'X'));
        }
        w.BSichernClick();
        // The stored column holds exactly width characters, for example 200 for telefon.
        QCOMPARE(Mysql2()->QueryValue("SELECT LENGTH(" + control + ") FROM sp"), QString::number(width));
    }

    void namesRoundTrip()
    {
        // letters A to Z are lowered, everything else stays as typed
        QCOMPARE(MakeSpid(QString::fromUtf8("Öztürk"), "Ali"), QString::fromUtf8("Öztürk_ali"));
        TFESportler w;
        w.show();
        // A double quote, a backslash and non-ASCII letters check the escaping on save and on
        // load.
        const QString name = QString::fromUtf8("O\"Brí\\en"), vorname = QString::fromUtf8("Jürgen");
        enter(w, name, vorname);
        w.BSichernClick();
        const QString id = MakeSpid(name, vorname);
        QCOMPARE(rows("sp", id), 1);
        loadAthlete(w, id);
        QCOMPARE(w.findChild<QLineEdit*>("name")->text(), name);
        // The spid label shows the id that MakeSpid builds from the two names.
        QCOMPARE(w.findChild<QLabel*>("spid")->text(), id);
        QVERIFY(Messages().Texts.isEmpty());
    }

    void removeDeletesForGood()
    {
        TFESportler w;
        w.show();
        enter(w, "Abc", "Def");
        w.BSichernClick();
        seedRows("abc_def");
        // The seeded wo row is marked deleted, so the removal below must also take rows that are
        // already marked.
        Mysql2()->Query("UPDATE wo SET del=\"Y\"");
        loadAthlete(w, "abc_def");
        // Assigning replaces any queued answers. Declining the delete leaves the wo row in place.
        Messages().Answers = {false};
        w.BLoeschenClick();
        QCOMPARE(rows("wo", "abc_def"), 1);
        loadAthlete(w, "abc_def");
        Messages().Answers = {true};
        w.BLoeschenClick();
        QCOMPARE(Messages().Questions.last(),
                 QString::fromUtf8("Sie wollen wirklich einen Sportler mit allen dazugehörigen Daten löschen?"));
        // Accepting removes the rows from each table, marked or not, and the athlete count drops
        // to 0.
        for (const char* t : kTables)
            QVERIFY2(rows(t, "abc_def") == 0, t);
        QCOMPARE(w.findChild<QLabel*>("Anzahl")->text(), QString("0"));
    }

    void informationRecords()
    {
        // The athlete row is written directly, so the information window has an owner without
        // using the athlete window.
        Mysql2()->Query("INSERT sp SET spid=\"abc_def\",name=\"Abc\",vorname=\"Def\"");
        {
            // For the kind "Kad", the value is chosen from a combo box with 13 entries.
            TFESportlerInfo info("abc_def", "Kad");
            info.show();
            auto* value = qobject_cast<QComboBox*>(info.ValueControl());
            QVERIFY(value && value->isVisible());
            QCOMPARE(value->count(), 13);
            info.findChild<TTeDateEdit*>("von")->setText("01.01.2004");
            info.findChild<TTeDateEdit*>("bis")->setText("31.12.2004");
            value->setCurrentText("A-Kader");
            info.BSichernClick();
            info.findChild<TTeDateEdit*>("von")->setText("01.01.2005");
            value->setCurrentText("B-Kader");
            info.BSichernClick();
            auto* list = info.findChild<TTeIDListBox*>("AWListe");
            QCOMPARE(list->count(), 2);
            // The newest start date comes first. Each text holds display columns after #L and,
            // after #I, the start date in database form. A record with an end date shows its
            // range.
            QCOMPARE(list->item(0)->text(), QString("#L01.01.2005#LB-Kader#I2005-01-01"));
            QCOMPARE(list->item(1)->text(), QString("#L01.01.2004 - 31.12.2004#LA-Kader#I2004-01-01"));
            QCOMPARE(Mysql2()->QueryValue("SELECT user FROM spinfo WHERE von=\"2005-01-01\""), QString("tester"));
        }
        {
            // a free-text kind edits in a line edit, the quotes kept
            TFESportlerInfo info("abc_def", "Ver");
            info.show();
            auto* edit = qobject_cast<QLineEdit*>(info.ValueControl());
            QVERIFY(edit);
            info.findChild<TTeDateEdit*>("von")->setText("01.03.2005");
            edit->setText(QString::fromUtf8("SV \"Einheit\" Weiß"));
            info.BSichernClick();
            // The double quotes and the non-ASCII letter are stored unchanged.
            QCOMPARE(Mysql2()->QueryValue("SELECT info_text FROM spinfo WHERE art=\"Ver\""), QString::fromUtf8("SV \"Einheit\" Weiß"));
            // an impossible start date is refused instead of filed under 0000-00-00
            info.findChild<TTeDateEdit*>("von")->setText("");
            edit->setText("Neu");
            info.BSichernClick();
            // An empty start date is refused with the incomplete-data message.
            QCOMPARE(Messages().Texts, QStringList{QString::fromUtf8("Daten unvollständig!!!")});
            QCOMPARE(edit->text(), QString("Neu"));  // kept as typed
        }
        // the athlete window shows the newest record of each kind first
        TFESportler w;
        w.show();
        loadAthlete(w, "abc_def");
        auto* kad = w.findChild<QComboBox*>("Kad");
        QCOMPARE(kad->count(), 2);
        // The athlete window's Kad box lists the records newest first: start date, two blanks,
        // value, then " -" and the end date if there is one. So "01.01.2005  B-Kader " ends in a
        // blank.
        QCOMPARE(kad->currentText(), QString("01.01.2005  B-Kader "));
        QCOMPARE(kad->itemText(1), QString("01.01.2004  A-Kader -31.12.2004"));

        // deleting marks the record; saving the same start date revives it
        {
            TFESportlerInfo info("abc_def", "Kad");
            info.show();
            auto* list = info.findChild<TTeIDListBox*>("AWListe");
            DoubleClickItem(list, 0);
            QCOMPARE(info.findChild<TTeDateEdit*>("von")->text(), QString("01.01.2005"));
            // korrektur is backdated and another user is set, so the delete can be seen to renew
            // korrektur to the current year while keeping user as it was.
            Mysql2()->Query("UPDATE spinfo SET korrektur=\"2001-01-01 00:00:00\",user=\"other\" WHERE von=\"2005-01-01\"");
            Messages().Answers = {true};
            info.BLoeschenClick();
            Mysql2()->Query("SELECT del, LEFT(korrektur,4), user FROM spinfo WHERE art=\"Kad\" AND von=\"2005-01-01\"");
            QCOMPARE(Mysql2()->Field(1), QString("Y"));
            QCOMPARE(Mysql2()->Field(2), QString::number(QDate::currentDate().year()));
            QCOMPARE(Mysql2()->Field(3), QString("other"));
            // The marked record drops out of the list and leaves one entry.
            QCOMPARE(list->count(), 1);
            info.findChild<TTeDateEdit*>("von")->setText("01.01.2005");
            qobject_cast<QComboBox*>(info.ValueControl())->setCurrentText("C-Kader");
            // Saving the same kind and start date again clears del and stores the new value, so
            // the query reads "N" followed by "C-Kader".
            info.BSichernClick();
            QCOMPARE(Mysql2()->QueryValue("SELECT CONCAT(del,info_text) FROM spinfo WHERE art=\"Kad\" AND von=\"2005-01-01\""),
                     QString("NC-Kader"));
        }
    }

    void kindButtonSavesAndReturnsToTheAthlete()
    {
        TFESportler w;
        w.show();
        enter(w, "Abc", "Def");
        w.BSichernClick();
        loadAthlete(w, "abc_def");
        w.findChild<QLineEdit*>("vorname")->setText("Deg");
        // the database work before the window opens lets timers run, so keep
        // looking until the information window is there
        QTimer closer;
        // Every 10 ms, the timer closes the first modal widget it finds and then stops, so the
        // modal window opened below returns control to the test.
        connect(&closer, &QTimer::timeout, [&closer] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
                closer.stop();
            }
        });
        closer.start(10);
        Messages().Answers << true;  // the rename
        // With the rename still unsaved, the kind button first saves it, and the queued Yes
        // answers the rename question. Then it opens the "BSP" window. Afterwards the athlete
        // window shows the new id in edit mode.
        w.BSpInfoClick("BSP");
        // The stopped timer shows that a modal window really appeared and was closed.
        QVERIFY(!closer.isActive());
        QCOMPARE(rows("sp", "abc_deg"), 1);
        QCOMPARE(w.findChild<QLabel*>("spid")->text(), QString("abc_deg"));
        QCOMPARE(w.findChild<QPushButton*>("BSichern")->text(), QString("Sichern"));
    }

    void settings()
    {
        // Erasing the section makes the window start from its defaults.
        IniFile()->EraseSection("FEinstellungen");
        QCOMPARE(WeightStep(), 1.0);
        {
            TFEinstellungen s;
            s.show();
            auto* kader = s.findChild<TTeIDComboBox*>("CKader");
            // The default is the first of the 19 entries, "alle Sportler", together with the
            // Challe button.
            QCOMPARE(kader->count(), 19);
            QCOMPARE(kader->currentText(), QString("alle Sportler"));
            QVERIFY(s.findChild<QRadioButton*>("Challe")->isChecked());
            // none stored: the 1,0 kg the entry windows step by
            QCOMPARE(s.findChild<TTeRadioGroup*>("steigerung_kg")->ItemIndex(), 1);
            QVERIFY(s.findChild<QRadioButton*>("steigerung_kg1")->isChecked());
            kader->setCurrentIndex(18);
            QCOMPARE(kader->currentText(), QString("Bundeswehr"));
            s.findChild<QRadioButton*>("ChFrau")->setChecked(true);
            s.findChild<TTeRadioGroup*>("steigerung_kg")->SetItemIndex(1);
            QTest::mouseClick(s.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        }
        // BSchliessen writes the four keys of the section, including the chosen entry's index 18
        // and sex 1 for ChFrau.
        QCOMPARE(IniFile()->ReadSectionValues("FEinstellungen"),
                 QStringList({"kader=%;BW", "kader_index=18", "sex=1", "steigerung_kg=1"}));
        // steigerung_kg index 1 gives a weight step of 1.0, and index 0, saved below, gives 2.5.
        QCOMPARE(WeightStep(), 1.0);
        {
            TFEinstellungen s;
            s.show();
            QVERIFY(s.findChild<QRadioButton*>("ChFrau")->isChecked());
            s.findChild<TTeIDComboBox*>("CKader")->setCurrentIndex(0);
            s.findChild<QRadioButton*>("ChMann")->setChecked(true);
            s.findChild<TTeRadioGroup*>("steigerung_kg")->SetItemIndex(0);
            s.BSchliessenClick();
        }
        QCOMPARE(IniFile()->ReadSectionValues("FEinstellungen"),
                 QStringList({"kader=alle Sportler;", "kader_index=0", "sex=0", "steigerung_kg=0"}));
        QCOMPARE(WeightStep(), 2.5);
        {
            // closing by the close box stores nothing
            TFEinstellungen s;
            s.show();
            s.findChild<QRadioButton*>("ChFrau")->setChecked(true);
            s.close();
        }
        // Closing by the close box stored nothing, so sex is still the "0" from the previous save.
        QCOMPARE(IniFile()->ReadString("FEinstellungen", "sex", "?"), QString("0"));
    }

    void damagedIndexIsRebuilt_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("Reparieren") << false;
        QTest::newRow("check at start") << true;
    }
    void damagedIndexIsRebuilt()
    {
        QFETCH(bool, atStart);
        // Three te_ueb rows at pos 1 to 3. FLUSH TABLES makes the server write and close the table
        // files before the index file is overwritten.
        for (int pos = 1; pos <= 3; ++pos)
            Mysql2()->Query(QString("INSERT te_ueb SET spid=\"abc_def\",wodate=\"2008-01-28\",tag=1,te=1,pos=%1,spi=\"I\","
                                  "ueb=1,lststbem=\"100003010\"").arg(pos));
        Mysql2()->Query("FLUSH TABLES");
        QFile index(TestProgramDir() + "/data/zudevivid/te_ueb.MAI");
        QVERIFY(index.open(QIODevice::ReadWrite));
        // The whole index file is overwritten in place with one repeated byte, at the same size,
        // while the data file is left whole.
        index.write(QByteArray(int(index.size()), '\xAB'));
        index.close();
        if (atStart) {
            // The startup scan reports exactly one table, te_ueb, as repaired, and RowsAfter
            // matches the row count the repaired table returns.
            const QList<TTableRepair> repairs = RepairCrashedTables(*Mysql2());
            QCOMPARE(repairs.size(), 1);
            QCOMPARE(repairs[0].Table, QString("te_ueb"));
            // the data file was whole: every row is kept (the damaged index
            // also lost the table's own count of them)
            QVERIFY(repairs[0].Repaired);
            QCOMPARE(repairs[0].RowsAfter, Mysql2()->QueryInt("SELECT COUNT(*) FROM te_ueb"));
        } else {
            TFVerwalten v;
            v.show();
            // Item 3 of RAktion is the repair action, and its memo shows the server's repair
            // status line for the table.
            v.findChild<TTeRadioGroup*>("RAktion")->SetItemIndex(3);
            QTest::mouseClick(v.findChild<QPushButton*>("BAktion"), Qt::LeftButton);
            const QString memo = v.findChild<QPlainTextEdit*>("Memo")->toPlainText();
            QVERIFY2(memo.contains("zudevivid.te_ueb | repair | status | OK"), qPrintable(memo));
        }
        Messages().Clear();
        // All three rows survive, and a lookup by pos finds exactly one, so the rebuilt index
        // answers queries.
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM te_ueb WHERE spid=\"abc_def\""), 3);
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM te_ueb WHERE spid=\"abc_def\" AND pos=2"), 1);
        QVERIFY(Messages().Texts.isEmpty());
        // nothing else needs a repair
        QVERIFY(RepairCrashedTables(*Mysql2()).isEmpty());
    }

    void maintenance()
    {
        TFVerwalten v;
        v.show();
        // Action 0 is the default, and clicking it runs a check over the whole database.
        QCOMPARE(v.findChild<TTeRadioGroup*>("RAktion")->ItemIndex(), 0);
        QTest::mouseClick(v.findChild<QPushButton*>("BAktion"), Qt::LeftButton);
        const QStringList lines = v.findChild<QPlainTextEdit*>("Memo")->toPlainText().split('\n');
        const int tables = Mysql2()->QueryInt("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=\"zudevivid\"");
        // The memo writes one line of 71 dashes per table, so their count must equal the schema's
        // table count.
        QCOMPARE(lines.count(QString(71, '-')), tables);
        // The second line is the check status of the first table that SHOW TABLES lists.
        QCOMPARE(lines[1], QString("zudevivid.") + Mysql2()->QueryValue("SHOW TABLES") + " | check | status | OK");
        // The memo ends with a line of 41 'x' and "Fertig!!!", and the action button is enabled
        // again afterwards.
        QCOMPARE(lines.mid(lines.size() - 2), QStringList({QString(41, 'x'), "Fertig!!!"}));
        QVERIFY(v.findChild<QPushButton*>("BAktion")->isEnabled());
        QVERIFY(Messages().Texts.isEmpty());
    }
};

LOM_WINDOW_TEST_MAIN(TestSportler)
#include "tst_sportler.moc"
