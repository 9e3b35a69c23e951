/*
 * Exercises the training-cycle windows on the local test database: the cycle editor TFEMaz, its
 * athlete window TFEMaz_Sp and the export window TFMaz_Export. The helpers in the anonymous
 * namespace act as a person would, clicking only visible and enabled controls, typing key by key
 * and double-clicking list entries by their id. TOnModal covers windows that open modally, because
 * the click that opens one returns only after it closes. initTestCase adds two athletes once; init
 * clears Messages and empties maz, maz_sp, ueb, wo and wk before every test.
 */
#include "windowtestsupport.h"

#include "emaz.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "makrozyklus.h"
#include "maz_export.h"
#include "wndhtml.h"
#include "teclickedit.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "teradiogroup.h"
#include "tewoedit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Fails the test with the database error and the statement whenever LastError is set afterwards.
void run(const QString& sql)
{
    Mysql2()->Query(sql);
    QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " in " + sql));
}

// Returns the first value as text, so counts are compared as strings such as "0".
QString value(const QString& sql)
{
    return Mysql2()->QueryValue(sql);
}

// Warns with the control's name when it is missing and returns null, which click then reports as
// not clickable.
template <class T>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// A person's click: only on a visible, enabled control.
bool click(QWidget* w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    // Clicks 6 px from the left edge at half height, so check boxes and radio buttons are hit on
    // their indicator.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    return true;
}

void type(QWidget* w, const QString& text)
{
    // Line and text edits are emptied first, so the typed text replaces what they held.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->clear();
    w->setFocus();
    // key by key with the typed text, so umlauts arrive as typed
    for (const QChar c : text) {
        // A newline becomes Return, so a remark such as "Höhepunkt: DM\nzweite Zeile" keeps its
        // line break.
        if (c == QLatin1Char('\n'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Double-clicks the list item of the id, as a person does.
bool pick(QWidget* w, const QString& id)
{
    // Compares only the id part of each line through TTeIDListBox::ItemID and returns false when
    // no line carries the id.
    auto* list = child<TTeIDListBox>(w, "AWListe");
    for (int i = 0; i < list->count(); ++i) {
        if (TTeIDListBox::ItemID(list->item(i)->text()) != id)
            continue;
        DoubleClickItem(list, i);
        return true;
    }
    return false;
}

// Sets the index directly rather than by keyboard, and returns the index or -1 when the id is not
// listed.
int selectAthlete(TTeIDComboBox* box, const QString& id)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->IdAt(i) == id) {
            box->setCurrentIndex(i);
            return i;
        }
    return -1;
}

// Runs action on the next modal window as soon as it is up; the database
// work before it opens lets timers run, so the timer keeps looking.
class TOnModal {
public:
    // Polls every 10 ms. It must be created before the click that opens the modal, because that
    // click blocks inside the modal's event loop, where the timer keeps firing.
    explicit TOnModal(std::function<void(QWidget*)> action)
    {
        // The lambda captures this, so the object must outlive the click. done is set only after
        // the action has returned.
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                action(modal);
                done = true;
            }
        });
        m_timer.start(10);
    }
    // Lets the test confirm afterwards that a modal window actually appeared.
    bool done = false;

private:
    QTimer m_timer;
};

}  // namespace

class TestEMaz : public QObject {
    Q_OBJECT

    void enterCycle(QWidget* w, const QString& bez, const QString& kbez, const QString& von, const QString& bis)
    {
        type(child<QLineEdit>(w, "bez"), bez);
        type(child<QLineEdit>(w, "kbez"), kbez);
        type(child<TTeWoEdit>(w, "von"), von);
        type(child<TTeWoEdit>(w, "bis"), bis);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        // Athletes are seeded only once: init does not empty the athlete table.
        run("INSERT sp SET spid=\"adler_anna\",name=\"Adler\",vorname=\"Anna\",sex=1,del=\"N\"");
        run("INSERT sp SET spid=\"brandt_ben\",name=\"Brandt\",vorname=\"Ben\",sex=0,del=\"N\"");
        // Removes stored window settings so that earlier runs cannot change what the window shows.
        IniFile()->EraseSection("FEinstellungen");
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        Messages().Clear();
        for (const char* t : {"maz", "maz_sp", "ueb", "wo", "wk"})
            Mysql2()->Query(QString("DELETE FROM %1").arg(t));
    }

    // Add, refuse, edit and delete a cycle as a coach does.
    void cycleLifecycle()
    {
        TFEMaz w;
        w.show();
        auto* sichern = child<QPushButton>(&w, "BSichern");
        // A fresh window starts in the add state, with the buttons that need a saved cycle
        // disabled.
        QCOMPARE(sichern->text(), QString("Hinzufügen"));
        QVERIFY(!child<QPushButton>(&w, "BSportler")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "BRO")->isEnabled());

        // incomplete input is refused and stays for completing
        enterCycle(&w, "Frühjahr \"Süd\" 2027", "", "022027", "172027");
        QVERIFY(click(sichern));
        QCOMPARE(Messages().Texts, QStringList{"Daten unvollständig!!!"});
        QCOMPARE(child<QLineEdit>(&w, "bez")->text(), QString("Frühjahr \"Süd\" 2027"));
        QCOMPARE(value("SELECT COUNT(*) FROM maz"), QString("0"));

        type(child<QLineEdit>(&w, "kbez"), "FJ27");
        // Week 14/2027 begins on Monday 2027-04-05. In the same way, 02/2027 and 17/2027 are
        // stored as 2027-01-11 and 2027-04-26.
        type(child<TTeWoEdit>(&w, "lap_von"), "142027");
        QVERIFY(click(child<QRadioButton>(&w, "sexFrauen")));
        type(child<QPlainTextEdit>(&w, "bem"), "Höhepunkt: DM\nzweite Zeile");
        QVERIFY(click(sichern));
        const QString id = value("SELECT id FROM maz");
        // The new id is 32 hexadecimal characters.
        QVERIFY(QRegularExpression("^[0-9A-Fa-f]{32}$").match(id).hasMatch());
        // abp_von was never entered and is NULL, shown as "-". sex is 1 from Frauen, and user is
        // the test login tester.
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",bez,kbez,von,bis,IFNULL(abp_von,\"-\"),lap_von,sex,bem,user,del) FROM maz"),
                 QString("Frühjahr \"Süd\" 2027|FJ27|2027-01-11|2027-04-26|-|2027-04-05|1|Höhepunkt: DM\nzweite Zeile|tester|N"));
        QCOMPARE(child<QLabel>(&w, "Anzahl")->text(), QString("1"));
        // After an add the form is emptied again.
        QCOMPARE(child<QLineEdit>(&w, "bez")->text(), QString());

        QVERIFY(pick(&w, id));
        QCOMPARE(sichern->text(), QString("Sichern"));
        QVERIFY(child<QPushButton>(&w, "BSportler")->isEnabled());
        QCOMPARE(child<TTeWoEdit>(&w, "bis")->text(), QString("17/2027"));
        // The sex radio group returns index 1 for Frauen.
        QCOMPARE(child<TTeRadioGroup>(&w, "sex")->ItemIndex(), 1);
        type(child<QLineEdit>(&w, "bez"), "Frühjahr 2027");
        // a pasted remark longer than the column holds is cut where it ends
        auto* bem = child<QPlainTextEdit>(&w, "bem");
        bem->moveCursor(QTextCursor::End);
        // 600 characters are appended after the existing remark, and the box cuts the whole text
        // to 500 while keeping its start.
        bem->insertPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(bem->toPlainText().size(), 500);
        QVERIFY(bem->toPlainText().startsWith("Höhepunkt: DM"));
        QVERIFY(click(sichern));
        // Still one row: saving in edit mode updates the row and adds none.
        QCOMPARE(value("SELECT COUNT(*) FROM maz"), QString("1"));
        QCOMPARE(value("SELECT bez FROM maz"), QString("Frühjahr 2027"));

        // A maz_sp row and a ueb row that refer to the cycle id, so the delete can be seen
        // reaching both.
        run("INSERT maz_sp SET mazid=\"" + id + "\",spid=\"adler_anna\",del=\"N\"");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"2027-01-11\",ueb=1,spi=\"S\",del=\"N\",bw=800");
        QVERIFY(pick(&w, id));
        Messages().Answers << true;
        QVERIFY(click(child<QPushButton>(&w, "BLoeschen")));
        QCOMPARE(Messages().Questions, QStringList{"Sie wollen wirklich einen Datensatz löschen?"});
        // All three tables hold one row each, so the cross join yields one line. Deleting sets del
        // to Y in each of them and removes none.
        QCOMPARE(value("SELECT CONCAT(m.del,s.del,u.del) FROM maz m, maz_sp s, ueb u"), QString("YYY"));
        QCOMPARE(child<QLabel>(&w, "Anzahl")->text(), QString("0"));
    }

    // Two athletes with their targets go into a new cycle; back in the cycle
    // window the cycle is still chosen, so "Sichern" updates the same row.
    void athletesOfANewCycle()
    {
        TFEMaz w;
        w.show();
        enterCycle(&w, "Herbst", "HB", "362026", "482026");
        // The athletes' button stays disabled until the cycle has been saved.
        QCOMPARE(child<QPushButton>(&w, "BSportler")->isEnabled(), false);
        // the athletes' button is reachable from the new state only after a save
        QVERIFY(click(child<QPushButton>(&w, "BSichern")));
        const QString id = value("SELECT id FROM maz");
        // Loading the saved row switches to edit mode, which enables BSportler.
        QVERIFY(pick(&w, id));

        QStringList listed;
        bool bemKept = false;
        // Runs inside the athlete window while the click on BSportler is still blocked.
        TOnModal athletes([&](QWidget* sp) {
            QCOMPARE(sp->windowTitle(), QString("Herbst"));
            QVERIFY(!child<QToolButton>(sp, "BAutomatik")->isVisible());
            QVERIFY(child<QCheckBox>(sp, "auswahl")->isChecked());
            // refused without an athlete; the typed lift stays
            type(child<TTeClickEdit>(sp, "ziel_rei"), "102,5");
            QVERIFY(click(child<QPushButton>(sp, "BSichern")));
            QCOMPARE(Messages().Texts.value(0), QString("Daten unvollständig!!!"));
            QCOMPARE(child<TTeClickEdit>(sp, "ziel_rei")->text(), QString("102,5"));

            QVERIFY(selectAthlete(child<TTeIDComboBox>(sp, "spid"), "adler_anna") >= 0);
            type(child<TTeClickEdit>(sp, "gew"), "63");
            type(child<TTeClickEdit>(sp, "ziel_sto"), "125");
            QVERIFY(click(child<QPushButton>(sp, "BSichern")));
            QVERIFY(selectAthlete(child<TTeIDComboBox>(sp, "spid"), "brandt_ben") >= 0);
            type(child<TTeClickEdit>(sp, "gew"), "77");
            type(child<TTeClickEdit>(sp, "ziel_rei"), "140");
            type(child<TTeClickEdit>(sp, "ziel_sto"), "170");
            type(child<TTeClickEdit>(sp, "wk_rei"), "137,5");
            QVERIFY(click(child<QPushButton>(sp, "BSichern")));
            auto* list = child<TTeIDListBox>(sp, "AWListe");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();

            // the ITP remark of a row stays when the row is saved again
            Mysql2()->Query("UPDATE maz_sp SET bem=\"ITP-Notiz\" WHERE spid=\"adler_anna\"");
            QVERIFY(pick(sp, "adler_anna"));
            QCOMPARE(child<TTeClickEdit>(sp, "ziel_rei")->text(), QString("102,5"));
            type(child<TTeClickEdit>(sp, "gew"), "64");
            QVERIFY(click(child<QPushButton>(sp, "BSichern")));
            // Recorded here and checked after the window closes, because a failed QVERIFY in the
            // lambda only leaves it.
            bemKept = value("SELECT CONCAT(gew,bem) FROM maz_sp WHERE spid=\"adler_anna\"") == "64ITP-Notiz";
            QVERIFY(click(child<QPushButton>(sp, "BSchliessen")));
        });
        QVERIFY(click(child<QPushButton>(&w, "BSportler")));
        QVERIFY(athletes.done);
        // Each line shows the weight with kg and the targets as whole numbers (137,5 appears as
        // 137), ends with Y for the ticked selection, and carries the athlete id after #I.
        QCOMPARE(listed, (QStringList{"#LAdler, Anna#Z63kg#Z102#Z125#Z#Z#ZY#Iadler_anna",
                                      "#LBrandt, Ben#Z77kg#Z140#Z170#Z137#Z#ZY#Ibrandt_ben"}));
        QVERIFY(bemKept);
        QCOMPARE(value("SELECT CONCAT_WS(\"|\",ziel_rei,ziel_sto,wk_rei,IFNULL(wk_sto,\"-\"),auswahl) FROM maz_sp WHERE "
                       "spid=\"brandt_ben\""),
                 QString("1400|1700|1375|-|Y"));

        // After the athlete window closes, the cycle is still loaded, so Sichern updates it.
        QCOMPARE(child<QPushButton>(&w, "BSichern")->text(), QString("Sichern"));
        type(child<QLineEdit>(&w, "kbez"), "HB26");
        QVERIFY(click(child<QPushButton>(&w, "BSichern")));
        // One row with the new short name proves an update rather than a second insert.
        QCOMPARE(value("SELECT CONCAT(COUNT(*),MAX(kbez)) FROM maz"), QString("1HB26"));
    }

    // The framework button: the others see the plan's report, a privileged
    // login plans its load levels.
    void frameworkButton()
    {
        // A framework plan R1 with one training row, whose bw of 800 appears as 80 in the report.
        run("INSERT maz SET id=\"R1\",del=\"N\",bez=\"Rahmen 27\",kbez=\"R27\",sex=0,von=\"2027-01-04\",bis=\"2027-01-18\"");
        run("INSERT ueb SET spid=\"R1\",wodate=\"2027-01-04\",ueb=1,spi=\"S\",del=\"N\",wh=20,mhg=700,bw=800");
        TFEMaz w;
        w.show();
        QVERIFY(pick(&w, "R1"));
        QStringList report;
        // Only an HTML window has its page captured, but any modal is closed so that the click
        // returns.
        TOnModal shown([&](QWidget* modal) {
            if (auto* html = qobject_cast<TFWndHtml*>(modal))
                report = html->CurrentPage();
            modal->close();
        });
        QVERIFY(click(child<QPushButton>(&w, "BRO")));
        QVERIFY(shown.done);
        QVERIFY(report.contains("Rahmenorientierung"));
        QVERIFY(report.join("\n").contains("<B>80</B>/"));
        // Read with a default of true, a false result shows that the report wrote the setting.
        QVERIFY(!IniFile()->ReadBool("FEinstellungen_Drucken", "Querformat", true));

        const QString login = Mysql()->User();
        // Under the login qez the button first asks whether to plan load levels. The login is
        // restored right after the click.
        Mysql()->SetUser("qez");
        QString title;
        TOnModal planning([&](QWidget* modal) {
            title = modal->windowTitle();
            QVERIFY(click(child<QPushButton>(modal, "BSchliessen")));
        });
        // Yes opens the load-level planning window, which stores R1 as the chosen plan in the ini
        // file.
        Messages().Answers << true;
        QVERIFY(click(child<QPushButton>(&w, "BRO")));
        Mysql()->SetUser(login);
        QVERIFY(planning.done);
        QCOMPARE(Messages().Questions, QStringList{"Laststufenplanung aufrufen?"});
        QCOMPARE(title, QString("Rahmenorientierung Laststufen Rahmen 27"));
        QCOMPARE(ReadAwspMaz(IniFile()).spid, QString("R1"));

        // "No" opens the framework plan's ITP grid
        Mysql()->SetUser("qez");
        TOnModal grid([&](QWidget* modal) {
            title = modal->windowTitle();
            modal->close();
        });
        // No opens a different window, whose title still names the plan.
        Messages().Answers << false;
        QVERIFY(click(child<QPushButton>(&w, "BRO")));
        Mysql()->SetUser(login);
        QVERIFY(grid.done);
        QVERIFY2(title.contains("Rahmen 27"), qPrintable(title));
    }

    void athleteWindowDeleteAndTakeOver()
    {
        // The maz_sp row whose spid is the cycle id itself is the framework row. The ueb and wo
        // rows of adler_anna lie in the cycle's last week and are what the take-over picks up.
        run("INSERT maz SET id=\"T1\",del=\"N\",bez=\"Winter\",sex=1,von=\"2025-01-06\",bis=\"2025-03-31\"");
        run("INSERT maz_sp SET mazid=\"T1\",spid=\"T1\",del=\"N\",bem=\"Rahmen\"");
        run("INSERT ueb SET spid=\"adler_anna\",wodate=\"2025-03-31\",ueb=1,spi=\"S\",del=\"N\",bw=900");
        run("INSERT ueb SET spid=\"adler_anna\",wodate=\"2025-03-31\",ueb=3,spi=\"S\",del=\"N\",bw=1100");
        run("INSERT wo SET spid=\"adler_anna\",wodate=\"2025-03-31\",del=\"N\",wklg=\"DM\"");
        const QString login = Mysql()->User();
        Mysql()->SetUser("qez");  // a privileged login sees the take-over
        {
            TFEMaz_Sp sp("T1");
            sp.show();
            // The take-over adds adler_anna next to the framework row, giving two lines.
            QVERIFY(click(child<QToolButton>(&sp, "BAutomatik")));
            // the taken-over athlete and the framework row
            QCOMPARE(child<QLabel>(&sp, "Anzahl")->text(), QString("2"));
            QVERIFY(pick(&sp, "adler_anna"));
            QCOMPARE(child<TTeClickEdit>(&sp, "ziel_sto")->text(), QString("110,0"));
            // with the athlete choice cleared, deleting removes the framework row
            auto* athlete = child<TTeIDComboBox>(&sp, "spid");
            athlete->setFocus();
            // Delete empties the athlete choice, so the delete below applies to the framework row
            // and not to the loaded athlete.
            QTest::keyClick(athlete, Qt::Key_Delete);
            QCOMPARE(athlete->GetID(), QString());
            Messages().Answers << true;
            QVERIFY(click(child<QPushButton>(&sp, "BLoeschen")));
            // The framework row is marked deleted with its remark kept, while the athlete's row
            // stays N.
            QCOMPARE(value("SELECT CONCAT(del,bem) FROM maz_sp WHERE spid=\"T1\""), QString("YRahmen"));
            QCOMPARE(value("SELECT del FROM maz_sp WHERE spid=\"adler_anna\""), QString("N"));

            QVERIFY(pick(&sp, "adler_anna"));
            Messages().Answers << true;
            QVERIFY(click(child<QPushButton>(&sp, "BLoeschen")));
            QCOMPARE(child<QLabel>(&sp, "Anzahl")->text(), QString("0"));
            // Each of the two deletions asked once.
            QCOMPARE(Messages().Questions.size(), 2);
            QCOMPARE(value("SELECT del FROM maz_sp WHERE spid=\"adler_anna\""), QString("Y"));
        }
        Mysql()->SetUser(login);
    }

    void exportWindow()
    {
        // A name containing a slash, which the export file name must not keep.
        run("INSERT maz SET id=\"E1\",del=\"N\",bez=\"Sommer/Herbst\",sex=0,von=\"2025-06-02\",bis=\"2025-09-29\"");
        run("INSERT maz_sp SET mazid=\"E1\",spid=\"brandt_ben\",del=\"N\",ziel_rei=1400");
        // The temporary folder and everything written into it are removed when the test ends.
        QTemporaryDir dir;
        {
            TFMaz_Export w("E1");
            w.show();
            QCOMPARE(w.windowTitle(), QString("Sommer/Herbst (Männer)"));
            // Without a stored folder the home directory is proposed.
            QCOMPARE(child<QLineEdit>(&w, "ELW")->text(), QDir::homePath());
            QCOMPARE(child<QLineEdit>(&w, "EFilename")->text(), QString("Sommer/Herbst Männer"));
            type(child<QLineEdit>(&w, "ELW"), dir.path());
            QVERIFY(click(child<QPushButton>(&w, "BExport")));
            QVERIFY(Messages().Texts.isEmpty());
            // The slash becomes an underscore, so the file stays inside the chosen folder.
            QFile f(dir.filePath("Sommer_Herbst Männer.maz"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = f.readAll().split('\n');
            QVERIFY(lines.value(0).startsWith("REPLACE maz VALUES (\"E1\""));
            QVERIFY(lines.value(1).startsWith("REPLACE maz_sp VALUES (\"E1\",\"brandt_ben\""));
            QVERIFY(lines.value(3).startsWith("UPDATE ueb SET"));
            // A trailing newline makes split return an empty fifth element.
            QCOMPARE(lines.size(), 5);  // four lines, each ended by CR LF

            // a name typed as a path stays in the folder
            type(child<QLineEdit>(&w, "EFilename"), "../ausserhalb");
            QVERIFY(click(child<QPushButton>(&w, "BExport")));
            QVERIFY(QFile::exists(dir.filePath(".._ausserhalb.maz")));
            QVERIFY(!QFile::exists(QDir(dir.path()).absoluteFilePath("../ausserhalb.maz")));

            // A folder that does not exist gives one message, and the export button stays usable.
            type(child<QLineEdit>(&w, "ELW"), dir.filePath("fehlt"));
            QVERIFY(click(child<QPushButton>(&w, "BExport")));
            QCOMPARE(Messages().Texts.size(), 1);
            QVERIFY(Messages().Texts.first().contains("konnte nicht geschrieben werden"));
            QVERIFY(child<QPushButton>(&w, "BExport")->isEnabled());
            // The working folder is typed back in, so that the folder remembered on closing is the
            // temporary one.
            type(child<QLineEdit>(&w, "ELW"), dir.path());
        }
        // the folder is remembered, the name proposed anew
        TFMaz_Export again("E1");
        again.show();
        QCOMPARE(child<QLineEdit>(&again, "ELW")->text(), dir.path());
        QCOMPARE(child<QLineEdit>(&again, "EFilename")->text(), QString("Sommer/Herbst Männer"));
    }

};

LOM_WINDOW_TEST_MAIN(TestEMaz)
#include "tst_emaz.moc"
