/*
 * Tests the form binding, which matches controls to table columns by object name. WriteSetList
 * builds an SQL SET list from a form and hands it to a callback. LoadRecord fills a form from a
 * fetched row, and ClearFields empties the bound controls. TBindForm holds one control of each
 * bindable kind, and the scratch table bindtest is created once with matching columns. The tests
 * compare the exact SET text, write it with REPLACE and load it into a fresh form to see each
 * value come back in its display form.
 */
#include "windowtestsupport.h"

#include "binding.h"
#include "mysqlobj.h"
#include "te_dezlabel.h"
#include "teclickedit.h"
#include "tedateedit.h"
#include "teidcombobox.h"
#include "teradiogroup.h"
#include "tetimeedit.h"
#include "tewoedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

// A form with one control of every bindable kind, named like the columns of
// the scratch table "bindtest".
class TBindForm : public QWidget {
public:
    // The label named Korrektur still gets the korrektur column on load, so case does not matter
    // in the match.
    TBindForm()
    {
        make<QLineEdit>("id");
        make<QLabel>("Korrektur");
        make<TTe_DezLabel>("korrektur2");
        make<QLabel>("user");
        make<QLabel>("caption");
        dez = make<TTe_DezLabel>("dez");
        // With two decimals, "12,34" is stored as 1234 and shown again as 12,34.
        dez->SetDezimal(2);
        make<QLineEdit>("txt");
        make<QLineEdit>("num");
        make<QPlainTextEdit>("memo");
        make<TTeDateEdit>("datum");
        make<TTeWoEdit>("woche");
        click1 = make<TTeClickEdit>("kg");
        click1->SetDezimal(1);
        click2 = make<TTeClickEdit>("gew");
        click2->SetDezimal(2);
        make<TTeTimeEdit>("zeit");
        ids = make<TTeIDComboBox>("wahl");
        ids->AddItem("Eins", "1");
        ids->AddItem("Zwei", "2");
        combo = make<QComboBox>("liste");
        combo->addItems({"rot", "grün"});
        make<QCheckBox>("flag");
        make<QRadioButton>("knopf");
        group = make<TTeRadioGroup>("gruppe");
        group->AddItem("a");
        group->AddItem("b");
        make<QLineEdit>("no_column");  // ignored: the table has no such column
    }
    template <class T>
    T* make(const char* name)
    {
        // Each control is a child of the form, so findChild finds it and the form deletes it.
        auto* w = new T(this);
        w->setObjectName(name);
        return w;
    }
    template <class T>
    T* get(const char* name) { return findChild<T*>(name); }
    TTe_DezLabel* dez;
    TTeClickEdit *click1, *click2;
    TTeIDComboBox* ids;
    QComboBox* combo;
    TTeRadioGroup* group;
};

class TestBinding : public QObject {
    Q_OBJECT
    TMysqlObj db;

    // The SET list the form's write is handed.
    QString setList(TBindForm& f)
    {
        QString set;
        // The callback only keeps the text and reports success; nothing reaches the table here.
        WriteSetList(db, "bindtest", &f, [&set](const QString& built) {
            set = built;
            return true;
        });
        return set;
    }

private slots:
    void initTestCase()
    {
        // The user name contains quotes, and it shows up escaped in the user column of the SET
        // list.
        QVERIFY(db.Connect("localhost", "Trainer \"X\"", "", "zudevivid", false));
        // Both korrektur and korrektur2 are written as NOW(), whether the column is a defaulted
        // timestamp or a plain datetime.
        db.Query("CREATE TABLE bindtest (id varchar(32) NOT NULL PRIMARY KEY, korrektur timestamp NOT NULL "
                 "DEFAULT CURRENT_TIMESTAMP, korrektur2 datetime, user varchar(30), caption varchar(30), dez int, "
                 "txt varchar(30), num int, memo text, datum date, woche date, kg int, gew int, zeit time, "
                 "wahl int, liste varchar(10), flag char(1), knopf char(1), gruppe int) ENGINE=MyISAM");
        QVERIFY(db.LastError().isEmpty());
    }

    void buildSetList()
    {
        TBindForm f;
        f.get<QLineEdit>("id")->setText("A1");
        f.get<QLabel>("caption")->setText("Über \"uns\"");
        f.dez->setText("12,34");
        f.get<QLineEdit>("txt")->setText("a\\b");
        f.get<QPlainTextEdit>("memo")->setPlainText("Zeile 1\nZeile 2");
        f.get<TTeDateEdit>("datum")->setText("05.07.2005");
        f.get<TTeWoEdit>("woche")->setText("27/2005");
        f.click1->setText("102,5");
        f.click2->setText("82,75");
        f.get<TTeTimeEdit>("zeit")->setText("08:30:00");
        f.ids->SelectID("2");
        f.combo->setCurrentIndex(1);
        f.get<QCheckBox>("flag")->setChecked(true);
        f.group->SetItemIndex(1);
        // Worked values: dez 12,34 with 2 decimals becomes 1234, kg 102,5 with 1 decimal becomes
        // 1025, and week 27/2005 becomes its Monday, 2005-07-04. The date turns into ISO order.
        // The empty num becomes NULL. The QComboBox stores its text and the ID combo its id. The
        // check box stores Y and the unchecked radio button N.
        QCOMPARE(setList(f),
                 QString::fromUtf8("id=\"A1\",korrektur=NOW(),korrektur2=NOW(),user=\"Trainer \\\"X\\\"\","
                                   "caption=\"Über \\\"uns\\\"\",dez=\"1234\",txt=\"a\\\\b\",num=NULL,"
                                   "memo=\"Zeile 1\\nZeile 2\",datum=\"2005-07-05\",woche=\"2005-07-04\",kg=\"1025\","
                                   "gew=\"8275\",zeit=\"08:30:00\",wahl=\"2\",liste=\"grün\",flag=\"Y\",knopf=\"N\","
                                   "gruppe=\"1\""));
        // REPLACE lets a second run overwrite row A1.
        db.Query("REPLACE bindtest SET " + setList(f));
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));

        // loading shows the stored values again
        TBindForm g;
        // The empty id passes no key, so the SELECT just run on db supplies the row that fills g.
        db.Query("SELECT * FROM bindtest WHERE id=\"A1\"");
        LoadRecord(db, "bindtest", QString(), &g);
        QCOMPARE(g.get<QLabel>("caption")->text(), QString::fromUtf8("Über \"uns\""));
        QCOMPARE(g.dez->text(), QString("12,34"));
        QCOMPARE(g.get<QLineEdit>("num")->text(), QString());
        QCOMPARE(g.get<QPlainTextEdit>("memo")->toPlainText(), QString("Zeile 1\nZeile 2"));
        QCOMPARE(g.get<TTeDateEdit>("datum")->text(), QString("05.07.2005"));
        QCOMPARE(g.get<TTeWoEdit>("woche")->text(), QString("27/2005"));
        QCOMPARE(g.click1->text(), QString("102,5"));
        QCOMPARE(g.click2->text(), QString("82,75"));
        QCOMPARE(g.ids->GetID(), QString("2"));
        QCOMPARE(g.combo->currentText(), QString::fromUtf8("grün"));
        QVERIFY(g.get<QCheckBox>("flag")->isChecked());
        QCOMPARE(g.group->ItemIndex(), 1);
        QCOMPARE(g.get<QLabel>("Korrektur")->text().size(), 19);  // dd.mm.yyyy hh:mm:ss
        // The datetime label starts with a two-digit day and a dot, so it is shown in day-first
        // order.
        QCOMPARE(g.get<TTe_DezLabel>("korrektur2")->text().mid(2, 1), QString("."));
    }

    void emptyValues()
    {
        TBindForm f;
        f.get<QLineEdit>("id")->setText("B1");
        f.dez->setText("");
        // Index -1 leaves no entry chosen, which is written as liste=NULL.
        f.combo->setCurrentIndex(-1);
        // The all-zero date, the week with a two-digit year and midnight all count as empty and
        // become NULL.
        f.get<TTeDateEdit>("datum")->setText("00.00.0000");
        f.get<TTeWoEdit>("woche")->setText("27/20");
        f.get<TTeTimeEdit>("zeit")->setText("00:00:00");
        f.group->SetItemIndex(-1);
        const QString set = setList(f);
        // empty text columns keep "", numbers, dates and times get NULL
        for (const char* part : {"caption=NULL", "dez=NULL", "txt=\"\"", "num=NULL", "memo=NULL", "datum=NULL",
                                 "woche=NULL", "kg=NULL", "zeit=NULL", "wahl=NULL", "liste=NULL"})
            QVERIFY2(set.contains(QString(part) + ",") || set.endsWith(part), part);
        db.Query("REPLACE bindtest SET " + set);
        QVERIFY(db.LastError().isEmpty());
        // IFNULL shows that datum is stored as a real NULL.
        QCOMPARE(db.QueryValue("SELECT IFNULL(datum,\"null\") FROM bindtest WHERE id=\"B1\""), QString("null"));
    }

    // A record whose columns cannot be read has no values to write: its
    // write is never called, and the read's failure is the one message.
    void unreadColumnsWriteNothing()
    {
        TBindForm f;
        f.get<QLineEdit>("id")->setText("C1");
        Messages().Clear();
        bool called = false;
        // With no such table, WriteSetList returns false and MySQL's error 1146 is the only
        // message.
        QVERIFY(!WriteSetList(db, "bindtest_gone", &f, [&called](const QString&) {
            called = true;
            return true;
        }));
        QVERIFY(!called);
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY2(Messages().Texts[0].startsWith("1146 - "), qPrintable(Messages().Texts[0]));
    }

    void loadUnknownIdEmptiesControls()
    {
        TBindForm f;
        f.get<QLineEdit>("txt")->setText("alt");
        f.get<QCheckBox>("flag")->setChecked(true);
        f.group->SetItemIndex(1);
        // An unknown id empties every bound control and leaves the radio group at -1.
        LoadRecord(db, "bindtest", "no such id", &f);
        QCOMPARE(f.get<QLineEdit>("txt")->text(), QString());
        QVERIFY(!f.get<QCheckBox>("flag")->isChecked());
        QCOMPARE(f.group->ItemIndex(), -1);
    }

    void clearFields()
    {
        TBindForm f;
        f.get<QLineEdit>("txt")->setText("x");
        f.get<QLabel>("caption")->setText("x");
        f.combo->setCurrentIndex(1);
        f.get<QPlainTextEdit>("memo")->setPlainText("x");
        f.get<QCheckBox>("flag")->setChecked(true);
        f.group->SetItemIndex(1);
        f.get<QLineEdit>("no_column")->setText("stays");
        ClearFields(db, "bindtest", &f);
        QCOMPARE(f.get<QLineEdit>("txt")->text(), QString());
        QCOMPARE(f.get<QLabel>("caption")->text(), QString());
        QCOMPARE(f.combo->currentIndex(), -1);
        QCOMPARE(f.get<QPlainTextEdit>("memo")->toPlainText(), QString());
        QVERIFY(!f.get<QCheckBox>("flag")->isChecked());
        // ClearFields sets the group to index 0, while loading an unknown id leaves -1.
        QCOMPARE(f.group->ItemIndex(), 0);
        // no_column has no matching column, so ClearFields leaves it alone.
        QCOMPARE(f.get<QLineEdit>("no_column")->text(), QString("stays"));
    }
};

LOM_WINDOW_TEST_MAIN(TestBinding)
#include "tst_binding.moc"
