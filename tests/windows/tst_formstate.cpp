/*
 * Tests how window state is stored in the configuration file, and the ticker thread that shows
 * elapsed time. Each test starts from a removed and reopened file, so keys left by one test never
 * reach the next. The INI tests fix how keys match, how values round-trip and when batched writes
 * reach the disk. roundTrip saves a Designer form, reads the raw keys through a second TIniFile,
 * then loads them into a fresh form; loadEdgeCases feeds hand-written keys to LoadFormState. The
 * ticker tests call TMyThread's display rule directly, then let it run against a busy main thread.
 */
#include "windowtestsupport.h"

#include "formstate.h"
#include "inifile.h"
#include "numbers.h"
#include "files.h"
#include "tmythread.h"
#include "ui_formstatetest.h"

#include <QFile>
#include <QProgressBar>

namespace {

// Wraps the Designer form so each test gets its controls, including the program's own widget
// classes, as members of ui; these tests build it fresh each time and never show it.
class Form : public QWidget {
public:
    Form() { ui.setupUi(this); }
    Ui::FFormStateTest ui;
};

// Reads the configuration file as it is on disk, apart from the open TIniFile object; if the file
// cannot be opened it gives an empty string, so every contains() check on it is false.
QString fileText()
{
    QFile f(ConfigFileName());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestFormState : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Removing the file before reopening gives each test an empty configuration; loadEdgeCases
        // depends on this, because its defaults only appear when no earlier test left those keys
        // behind.
        QFile::remove(ConfigFileName());
        OpenIniFile(ConfigFileName());
    }
    void cleanupTestCase()
    {
        CloseIniFile();
    }

    void iniRules()
    {
        TIniFile& ini = *IniFile();
        ini.WriteString("FEinstellungen", "Font_normal", "9");
        // Section and key names match regardless of case: written as
        // "FEinstellungen"/"Font_normal", read back as "feinstellungen"/"FONT_NORMAL".
        QCOMPARE(ini.ReadString("feinstellungen", "FONT_NORMAL", "x"), QString("9"));
        ini.WriteString("Sec", "LB ItemIndex", "3");
        // values that blanks or quotes around them would change read back as written
        const QStringList values{"  eingerückt", "hinten  ", "\"zitiert\"", "'a'", "\"", "a \"b\" c", "", "x=y;z"};
        for (int i = 0; i < values.size(); ++i)
            ini.WriteString("Sec", QString("Memo%1").arg(i), values[i]);
        // A second TIniFile over the same file must read what the first one wrote, so these checks
        // go through the disk and not through the first object.
        TIniFile again(ConfigFileName());
        QCOMPARE(again.ReadInteger("sec", "lb itemindex", -1), 3);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(again.ReadString("Sec", QString("Memo%1").arg(i), "none"), values[i]);
        // a hand-made file: blanks around '=' and quoted values, as Windows reads them
        QFile f(ConfigFileName());
        QVERIFY(f.open(QIODevice::Append));
        f.write("[Hand]\nVerz = \"C:\\Daten\\ \" \nName= x \n");
        f.close();
        // Reload makes the second object read the file again, so it sees the section appended by
        // hand.
        again.Reload();
        // The quoted value keeps its backslashes and its trailing blank inside the quotes, while
        // the blanks outside the quotes and around the unquoted "x" are dropped.
        QCOMPARE(again.ReadString("Hand", "Verz", ""), QString("C:\\Daten\\ "));
        QCOMPARE(again.ReadString("Hand", "Name", ""), QString("x"));
        // EraseSection also matches case-insensitively: "SEC" removes the section written as
        // "Sec", fresh readers no longer find it, and "Hand" stays.
        QVERIFY(again.EraseSection("SEC"));
        QVERIFY(!TIniFile(ConfigFileName()).SectionExists("Sec"));
        QVERIFY(TIniFile(ConfigFileName()).SectionExists("Hand"));
    }

    void iniBatch()
    {
        IniFile()->BeginUpdate();
        IniFile()->WriteString("A", "k", "1");
        // Updates nest: the inner EndUpdate writes nothing, and both keys reach the file together
        // only when the outermost EndUpdate returns.
        IniFile()->BeginUpdate();
        IniFile()->WriteString("A", "l", "2");
        QVERIFY(IniFile()->EndUpdate());
        QVERIFY(!fileText().contains("k=1"));  // nothing on disk before the outer end
        QVERIFY(IniFile()->EndUpdate());
        QVERIFY(fileText().contains("k=1"));
        QVERIFY(fileText().contains("l=2"));
    }

    void roundTrip()
    {
        {
            // The form lives in its own block and is destroyed before the file is read below, so
            // every key checked afterwards was written by SaveFormState.
            Form f;
            auto& u = f.ui;
            u.CBPlain->addItems({"eins", "zwei"});
            u.CBPlain->setEditText("getippt");
            u.LBSingle->addItems({"a", "b", "c"});
            u.LBSingle->setCurrentRow(2);
            u.LBMulti->addItems({"#LMeier#Imeier", "#LAdam#Iadam", "#LZorn#Izorn"});
            u.LBMulti->item(0)->setSelected(true);
            u.LBMulti->item(2)->setSelected(true);
            u.CheckA->setChecked(true);
            u.RGArt->SetItemIndex(1);
            u.Memo->setPlainText("erste\n\n  dritte eingerückt\nvierte");
            u.EName->setText("Müller");
            u.EGewicht->setText("102,5");
            u.EDatum->setText("29.02.2008");
            u.EWoche->setText("53/2004");
            u.EZeit->setText("10:20:30");
            u.EBel->setText("m");
            u.EUeb->setText("23");
            u.EAMKT->setText("40");
            u.CBSportler->AddItem("Meier, Anna;meier_anna");
            u.CBSportler->AddItem("Zorn, Eva;zorn_eva");
            u.CBSportler->SelectID("zorn_eva");
            u.LSumme->SetValue(250);
            u.RBExtra->setChecked(true);
            u.SBAnzahl->setValue(7);
            // a key of an earlier save that no control writes any more
            IniFile()->WriteString("FTest", "Veraltet", "1");
            // Saving rewrites the whole section: "Veraltet", written just before the save, must be
            // gone afterwards, as checked below.
            SaveFormState(&f, "FTest");
            // the typed text became an item and is selected
            QCOMPARE(u.CBPlain->count(), 3);
            QCOMPARE(u.CBPlain->currentIndex(), 2);
            QCOMPARE(u.EGewicht->Dezimal(), 1);  // Designer properties arrived
            QCOMPARE(u.EGewicht->ClkDiff(), QString("2,5"));
        }
        TIniFile ini(ConfigFileName());
        const QStringList keys = ini.ReadSection("FTest");
        QVERIFY(!keys.contains("Veraltet"));
        // An editable combo box stores its current index under its own name and its items under
        // the name plus a number; "getippt" was appended as item 2, so it is stored as CBPlain2
        // and the index as 2.
        QCOMPARE(ini.ReadString("FTest", "CBPlain", ""), QString("2"));
        QCOMPARE(ini.ReadString("FTest", "CBPlain2", ""), QString("getippt"));
        QCOMPARE(ini.ReadString("FTest", "LBSingle ItemIndex", ""), QString("2"));
        QVERIFY(!keys.contains("LBMulti ItemIndex"));
        // A multi-selection list stores the texts of its selected items joined by ';' in place of
        // an ItemIndex key; its items are stored next to it as LBMulti0 to LBMulti2.
        QCOMPARE(ini.ReadString("FTest", "LBMulti MultiSelect", ""), QString("#LMeier#Imeier;#LZorn#Izorn"));
        QCOMPARE(ini.ReadString("FTest", "LBMulti1", ""), QString("#LAdam#Iadam"));
        QCOMPARE(ini.ReadString("FTest", "CheckA", ""), QString("1"));
        QCOMPARE(ini.ReadString("FTest", "RGArt", ""), QString("1"));
        QVERIFY(!keys.contains("RB1"));  // the group's buttons are its items
        // The memo is stored one line per key, starting at Memo0: its second line is empty, and
        // its four lines use Memo0 to Memo3, so there is no Memo4.
        QCOMPARE(ini.ReadString("FTest", "Memo1", "x"), QString());
        QVERIFY(!keys.contains("Memo4"));
        QCOMPARE(ini.ReadString("FTest", "EGewicht", ""), QString("102,5"));
        // The athlete combo is stored only as the id of its selection, without its items; the
        // label LSumme is not stored at all.
        QCOMPARE(ini.ReadString("FTest", "CBSportler", ""), QString("zorn_eva"));
        QVERIFY(!keys.contains("CBSportler0"));
        QVERIFY(!keys.contains("LSumme"));
        QCOMPARE(ini.ReadString("FTest", "RBExtra", ""), QString("1"));
        // No key may come from Qt's internal child widgets (named "qt_…") or from an object
        // without a name.
        for (const QString& k : keys)
            QVERIFY2(!k.startsWith("qt_") && !k.isEmpty(), qPrintable(k));

        Form g;
        auto& u = g.ui;
        // Athlete items are not part of the saved state, so the loading form has to add them
        // before LoadFormState can select "zorn_eva" by its id.
        u.CBSportler->AddItem("Meier, Anna;meier_anna");
        u.CBSportler->AddItem("Zorn, Eva;zorn_eva");
        // The stale item shows that loading replaces a list's items and does not append to them:
        // afterwards the list holds exactly the three saved items.
        u.LBSingle->addItems({"stale"});
        LoadFormState(&g, "FTest");
        QCOMPARE(u.CBPlain->count(), 3);
        QCOMPARE(u.CBPlain->currentText(), QString("getippt"));
        QCOMPARE(u.LBSingle->count(), 3);
        QCOMPARE(u.LBSingle->currentRow(), 2);
        QCOMPARE(u.LBMulti->count(), 3);
        QVERIFY(u.LBMulti->item(0)->isSelected());
        QVERIFY(!u.LBMulti->item(1)->isSelected());
        QVERIFY(u.LBMulti->item(2)->isSelected());
        QVERIFY(u.CheckA->isChecked());
        QCOMPARE(u.RGArt->ItemIndex(), 1);
        QCOMPARE(u.Memo->toPlainText(), QString("erste\n\n  dritte eingerückt\nvierte"));
        QCOMPARE(u.EName->text(), QString("Müller"));
        QCOMPARE(u.EGewicht->text(), QString("102,5"));
        QCOMPARE(u.EDatum->text(), QString("29.02.2008"));
        QCOMPARE(u.EWoche->text(), QString("53/2004"));
        QCOMPARE(u.EZeit->text(), QString("10:20:30"));
        QCOMPARE(u.EBel->text(), QString("m"));
        QCOMPARE(u.EUeb->text(), QString("23"));
        QCOMPARE(u.EAMKT->text(), QString("40"));
        QCOMPARE(u.CBSportler->GetID(), QString("zorn_eva"));
        QVERIFY(u.RBExtra->isChecked());
        QCOMPARE(u.SBAnzahl->value(), 7);
    }

    void loadEdgeCases()
    {
        TIniFile& ini = *IniFile();
        // memo: a "qqqq" line ends it; lists end at the first empty item;
        // a vanished item of a multi-selection selects only the others
        ini.WriteString("FTest", "Memo0", "a");
        ini.WriteString("FTest", "Memo1", "");
        ini.WriteString("FTest", "Memo2", "qqqq");
        ini.WriteString("FTest", "Memo3", "d");
        ini.WriteString("FTest", "LBSingle0", "x");
        ini.WriteString("FTest", "LBSingle1", "");
        ini.WriteString("FTest", "LBSingle2", "z");
        ini.WriteString("FTest", "LBSingle ItemIndex", "7");
        ini.WriteString("FTest", "LBMulti0", "p");
        ini.WriteString("FTest", "LBMulti1", "q");
        ini.WriteString("FTest", "LBMulti MultiSelect", "weg;q");
        ini.WriteString("FTest", "CBSportler", "unbekannt");
        Form f;
        f.ui.CBSportler->AddItem("Meier, Anna;meier_anna");
        f.ui.CBSportler->setCurrentIndex(0);
        f.ui.RGArt->SetItemIndex(2);
        f.ui.CheckA->setChecked(true);
        LoadFormState(&f, "FTest");
        // Memo0 "a" and the empty Memo1 give "a\n"; the "qqqq" line stops the reading, so Memo3
        // "d" never appears.
        QCOMPARE(f.ui.Memo->toPlainText(), QString("a\n"));
        // LBSingle1 is empty, so only "x" is loaded and "z" is dropped; the stored index 7 then
        // lies outside the one-item list, so no row is current.
        QCOMPARE(f.ui.LBSingle->count(), 1);
        QCOMPARE(f.ui.LBSingle->currentRow(), -1);
        // "weg" names no item, so only "q", item 1, is selected.
        QVERIFY(!f.ui.LBMulti->item(0)->isSelected());
        QVERIFY(f.ui.LBMulti->item(1)->isSelected());
        // An id the combo does not hold clears its selection, even though item 0 was current
        // before loading.
        QCOMPARE(f.ui.CBSportler->currentIndex(), -1);
        // missing keys give the defaults
        QCOMPARE(f.ui.RGArt->ItemIndex(), 0);
        QVERIFY(!f.ui.CheckA->isChecked());
        QCOMPARE(f.ui.EDatum->text(), QString());
        QCOMPARE(f.ui.CBPlain->currentIndex(), -1);
    }

    void capFirstChar()
    {
        QLineEdit e;
        // These pairs fix the rule as tested: only the lone ASCII letter "m" is raised; a lone
        // umlaut, a longer text starting with a lower-case letter, the empty text and a digit stay
        // as they are.
        for (auto [in, out] : {std::pair{"m", "M"}, {"ä", "ä"}, {"mü", "mü"}, {"", ""}, {"1", "1"}}) {
            e.setText(QString::fromUtf8(in));
            e.selectAll();
            CapFirstChar(&e);
            QCOMPARE(e.text(), QString::fromUtf8(out));
        }
        // With the cursor before the single letter and nothing selected, the call leaves the
        // cursor after the letter and nothing selected.
        e.setText("k");
        e.setCursorPosition(0);
        CapFirstChar(&e);
        QCOMPARE(e.cursorPosition(), 1);
        QVERIFY(!e.hasSelectedText());
    }

    void tickerDisplay()
    {
        QLabel label;
        QProgressBar bar;
        QPointer<TMyThread> t = new TMyThread(5, &label, &bar);
        // Five seconds per cycle give a bar range of 500, one step per hundredth of a second.
        QCOMPARE(bar.maximum(), 500);
        t->Stop();
        // The QPointer turning null shows that the stopped ticker was destroyed; the bar is then
        // left full.
        LOM_TRY_VERIFY(!t);
        QCOMPARE(bar.value(), 500);  // filled when it ends
        // the display rule, by elapsed seconds
        TMyThread* u = new TMyThread(5, &label, &bar);
        u->Stop();
        // Display is called by hand after Stop, with elapsed seconds chosen by the test.
        u->Display(2.5);
        // The expected values fit hundredths of a second modulo 500, plus one: 2.5 s is 250,
        // giving 251; 5.0 s is 500, wrapping to 0, giving 1; 12.34 s is 1234, wrapping to 234,
        // giving 235.
        QCOMPARE(bar.value(), 251);
        QCOMPARE(label.text(), QString("2,5s"));
        u->Display(2.505);  // 250,5 hundredths: halves to even
        QCOMPARE(bar.value(), 251);
        u->Display(5.0);  // the bar runs round every cycle
        QCOMPARE(bar.value(), 1);
        u->Display(12.34);
        QCOMPARE(bar.value(), 235);
        // The label shows one decimal with the decimal comma, so 12.34 s reads "12,3s".
        QCOMPARE(label.text(), QString("12,3s"));
        QPointer<TMyThread> g(u);
        // The ticker stopped before these Display calls must still be destroyed afterwards.
        LOM_TRY_VERIFY(!g);
    }

    void tickerRuns()
    {
        // the main thread is busy but dispatches events now and then, as a
        // long report does through the database connection
        QLabel label;
        QProgressBar bar;
        QPointer<TMyThread> ticker = new TMyThread(5, &label, &bar);
        // until it shows a tenth of a second, however long the machine takes
        while (!label.text().endsWith("s") || TextToFloat(label.text().chopped(1)) < 0.1) {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        // While running, the bar has moved past its start value 1 but stays within its range of
        // 500.
        QVERIFY(bar.value() > 1 && bar.value() <= 500);
        ticker->Stop();
        LOM_TRY_VERIFY(!ticker);
        QCOMPARE(bar.value(), 500);
        // bar and label may go before the ticker does
        auto* l2 = new QLabel;
        auto* b2 = new QProgressBar;
        QPointer<TMyThread> t = new TMyThread(5, l2, b2);
        QTest::qWait(50);
        // Deleting the label and bar while the ticker still runs must not keep it from being
        // stopped and destroyed later.
        delete l2;
        delete b2;
        QTest::qWait(50);
        t->Stop();
        LOM_TRY_VERIFY(!t);
    }
};

LOM_WINDOW_TEST_MAIN(TestFormState)
#include "tst_formstate.moc"
