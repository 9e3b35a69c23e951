#include "windowtestsupport.h"

#include "fillathletes.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "files.h"
#include "html.h"
#include "teidcombobox.h"
#include "teidlistbox.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

class TestIdLists : public QObject {
    Q_OBJECT
private slots:
    // The window must be shown and active so the key clicks in comboKeys reach the combo.
    void initTestCase()
    {
        w = new QWidget;
        auto* l = new QVBoxLayout(w);
        list = new TTeIDListBox(w);
        combo = new TTeIDComboBox(w);
        l->addWidget(list);
        l->addWidget(combo);
        w->show();
        w->activateWindow();
        QVERIFY(WaitActive(w));
        // The ini file stays open for the whole run because fillAthletes writes its settings
        // through IniFile(); cleanupTestCase closes it.
        OpenIniFile(ConfigFileName());
    }
    void cleanupTestCase()
    {
        delete w;
        CloseIniFile();
    }

    // Texts in their columns, in the plain and the bold of a selected row:
    // one that is too long for the room the next column's text leaves ends
    // short of it with "…"; one that fits there is drawn whole (a week in
    // its narrow column, a name alone before the id); the last column's
    // text is drawn whole and the list scrolls to its end.
    void textsInTheirColumns_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("tabStops");
        QTest::addColumn<QStringList>("shown");  // "…" at the end: shortened there
        // Thirty wide W's cannot fit before the next column, so the first letter followed by '…'
        // is expected. The check accepts any text ending in '…' that is longer than that one
        // character.
        const QString name = QString(30, QChar('W'));
        // Every row comes twice, plain and selected; textsInTheirColumns picks the bold font from
        // the ", selected" ending of the data tag.
        for (const bool bold : {false, true}) {
            const char* kind = bold ? ", selected" : "";
            QTest::newRow(qPrintable(QString("macrocycle name%1").arg(kind)))
                << "#L50/2026#L" + name + "#LWMWMWM#LMänner#Iid" << "12;35;15;15"
                << QStringList{"50/2026", name.left(1) + "…", "WMWMWM", "Männer"};
            QTest::newRow(qPrintable(QString("exercise history%1").arg(kind)))
                << "#L52/2008#ZMo#Z120#Z105#Z18#L#L100/3/2 110/3/2 120/2/2 125/1/2 130/1/1 135/1/1 140/1/1 "
                   "145/1/1#I100/3/2"
                << "8;6;4;6;4;2;50"
                << QStringList{"52/2008", "Mo", "120", "105", "18",
                               "100/3/2 110/3/2 120/2/2 125/1/2 130/1/1 135/1/1 140/1/1 145/1/1"};
            QTest::newRow(qPrintable(QString("name before the id%1").arg(kind)))
                << "Athlet002, Bench#Ibench_athlet002" << "" << QStringList{"Athlet002, Bench"};
        }
    }
    void textsInTheirColumns()
    {
        QFETCH(QString, item);
        QFETCH(QString, tabStops);
        QFETCH(QStringList, shown);
        const bool bold = QString(QTest::currentDataTag()).endsWith("selected");
        // 60 is the right edge passed to LayoutItem; in listLayout the id is placed one past such
        // an edge.
        const auto segs = TTeIDListBox::LayoutItem(item, tabStops, 60);
        QFont f = list->font();
        // The unit is taken from the plain font before setBold, so plain and bold variants get the
        // same column positions and differ only in measured text widths.
        const int a = QFontMetrics(f).averageCharWidth();
        f.setBold(bold);
        const QFontMetrics fm(f);
        const QVector<TIDSegmentDraw> drawn = TTeIDListBox::DrawItem(segs, fm, a);
        QCOMPARE(drawn.size(), shown.size());
        for (int i = 0; i < drawn.size(); ++i) {
            if (shown[i].endsWith("…"))
                QVERIFY2(drawn[i].Text.endsWith("…") && drawn[i].Text.size() > 1, qPrintable(drawn[i].Text));
            else
                QCOMPARE(drawn[i].Text, shown[i]);
            // Each reported width must equal the drawn text's measured advance, '…' included.
            QCOMPARE(drawn[i].Width, fm.horizontalAdvance(drawn[i].Text));
            // The strict comparison leaves at least one pixel between a text's end and the next
            // text's start.
            if (i + 1 < drawn.size())
                QVERIFY2(drawn[i].Left + drawn[i].Width < drawn[i + 1].Left,
                         qPrintable(drawn[i].Text + " runs into " + drawn[i + 1].Text));
        }
        // the list scrolls over its widest item's text, bold as selected
        list->clear();
        // The list must be at least as wide as the drawn texts. Halving its width forces a
        // horizontal scroll bar, and maximum plus viewport width must reach ContentWidth, so the
        // end of the text can be scrolled into view.
        list->SetTabStops(tabStops);
        list->addItem(item);
        QVERIFY(list->ContentWidth() >= drawn.last().Left + drawn.last().Width);
        list->resize(list->ContentWidth() / 2, list->height());
        LOM_TRY_VERIFY2(list->horizontalScrollBar()->maximum() + list->viewport()->width() >= list->ContentWidth(),
                     qPrintable(QString("%1 + %2 for %3").arg(list->horizontalScrollBar()->maximum())
                                    .arg(list->viewport()->width()).arg(list->ContentWidth())));
        list->clear();
    }

    void listLayout()
    {
        using S = QVector<TIDSegmentLayout>;
        // Each expected tuple holds code, text, X and alignment, compared segment by segment in
        // order.
        auto check = [](const S& segs, const QList<std::tuple<QChar, QString, int, int>>& expected) {
            QCOMPARE(segs.size(), expected.size());
            for (int i = 0; i < segs.size(); ++i) {
                QCOMPARE(segs[i].Code, std::get<0>(expected[i]));
                QCOMPARE(segs[i].Text, std::get<1>(expected[i]));
                QCOMPARE(segs[i].X, std::get<2>(expected[i]));
                QCOMPARE(segs[i].Align, std::get<3>(expected[i]));
            }
        };
        // surname one width from the left, first name 25 further, id beyond the edge
        check(TTeIDListBox::LayoutItem("#LMeier#LAnna#Imeier_anna", "25;25", 40),
              {{'L', "Meier", 1, sfLeft}, {'L', "Anna", 26, sfLeft}, {'I', "meier_anna", 41, sfLeft}});
        // without '#': one left-aligned column
        check(TTeIDListBox::LayoutItem("plain", "25;25", 40), {{'L', "plain", 1, sfLeft}});
        // colour takes no column; right at the right edge of column 1
        const S blue = TTeIDListBox::LayoutItem("#CclBlue#R12,5", "10", 40);
        check(blue, {{'R', "12,5", 11, sfRight}});
        QCOMPARE(blue[0].Colour, QColor(0, 0, 255));
        // Lower-case codes are read like upper-case ones.
        QCOMPARE(TTeIDListBox::LayoutItem("#cclPink#lx", "", 40)[0].Colour, QColor(255, 0, 0));
        // missing tab stops give 20 widths; Z centres; unknown codes take a column
        check(TTeIDListBox::LayoutItem("#Za#Qb#Lc#Zd", "6", 40),
              {{'Z', "a", 5, sfCenter}, {'L', "c", 27, sfLeft}, {'Z', "d", 47 + 11, sfCenter}});
        // the id runs to the end, '#' included
        QCOMPARE(TTeIDListBox::ItemID("#Lx#Ia#b"), QString("a#b"));
        QCOMPARE(TTeIDListBox::ItemID("#Lx"), QString());
    }

    void listSelectedId()
    {
        list->clear();
        list->SetTabStops("25;25");
        list->addItems({"#LMeier#LAnna#Imeier_anna", "ohne id", "#LZ#I"});
        QCOMPARE(list->SelectedID(), QString());
        list->setCurrentRow(0);
        QCOMPARE(list->SelectedID(), QString("meier_anna"));
        list->setCurrentRow(1);
        QCOMPARE(list->SelectedID(), QString());
        list->setCurrentRow(2);
        QCOMPARE(list->SelectedID(), QString());
        list->setCurrentRow(0);
        // Grabbing paints every item through the owner drawing, including the ones without an id.
        list->grab();  // the owner drawing runs over every kind of item
    }

    // AddItem splits "caption;id" at ';' and ignores any third part; "Ohne Id" gets an empty id.
    void comboIds()
    {
        combo->ClearItems();
        QSignalSpy changed(combo, &QComboBox::currentIndexChanged);
        combo->AddItem("Meier, Anna;meier_anna");
        combo->AddItem("Müller, Udo;müller_udo;extra");
        combo->AddItem("Ohne Id");
        combo->addItem("plain");  // added past AddItem: no id
        // Adding items neither selects one nor emits currentIndexChanged.
        QCOMPARE(combo->currentIndex(), -1);  // adding selects nothing
        QCOMPARE(changed.count(), 0);
        QCOMPARE(combo->GetID(), QString());
        QCOMPARE(combo->IdAt(1), QString("müller_udo"));
        combo->SelectID("müller_udo");
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(combo->GetID(), QString("müller_udo"));
        // SelectID emits currentIndexChanged exactly once.
        QCOMPARE(changed.count(), 1);  // the program's choice raises the change
        // An id that does not match exactly, here one that differs only in letter case, leaves
        // nothing selected.
        combo->SelectID("MEIER_ANNA");  // letter case counts
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->GetID(), QString());
        combo->SelectID("unknown");
        QCOMPARE(combo->currentIndex(), -1);
        // Index 3 is "plain", added through addItem, so it has no id.
        combo->setCurrentIndex(3);
        QCOMPARE(combo->GetID(), QString());
        combo->ClearItems();
        QCOMPARE(combo->count(), 0);
    }

    void comboKeys()
    {
        combo->ClearItems();
        for (const char* s : {"Maier, Max;1", "Meier, Anna;2", "Mai, Udo;3", "Zorn, Eva;4", "2te Wahl;5"})
            combo->AddItem(QString::fromLatin1(s));
        combo->setFocus();
        // Keys search by caption prefix in item order: M picks Maier (id 1), and ME narrows the
        // search to Meier (id 2).
        QTest::keyClick(combo, Qt::Key_M);
        QCOMPARE(combo->GetID(), QString("1"));
        QTest::keyClick(combo, Qt::Key_E);
        QCOMPARE(combo->GetID(), QString("2"));
        QCOMPARE(combo->SearchText(), QString("ME"));
        // no caption begins with MEX: nothing selected, the search starts anew
        QTest::keyClick(combo, Qt::Key_X);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->SearchText(), QString());
        QTest::keyClick(combo, Qt::Key_Z);
        QCOMPARE(combo->GetID(), QString("4"));
        // Escape clears the selection.
        QTest::keyClick(combo, Qt::Key_Escape);
        QCOMPARE(combo->currentIndex(), -1);
        QTest::keyClick(combo, Qt::Key_2);
        QCOMPARE(combo->GetID(), QString("5"));
        // keypad + and -: from nothing the first, the last stays last
        QTest::keyClick(combo, Qt::Key_Backspace);
        QTest::keyClick(combo, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(combo->currentIndex(), -1);
        QTest::keyClick(combo, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(combo->currentIndex(), 0);
        // At the last index plus stays put and minus steps back to 3; at index 0 minus stays at 0.
        combo->setCurrentIndex(4);
        QTest::keyClick(combo, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(combo->currentIndex(), 4);
        QTest::keyClick(combo, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(combo->currentIndex(), 3);
        combo->setCurrentIndex(0);
        QTest::keyClick(combo, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(combo->currentIndex(), 0);
        // other characters are dropped and forget the search
        QTest::keyClick(combo, Qt::Key_M);
        QTest::keyClick(combo, Qt::Key_Space);
        QCOMPARE(combo->SearchText(), QString());
        // Delete clears both the selection and the shown text.
        QTest::keyClick(combo, Qt::Key_Delete);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString());
    }

    void fillAthletes()
    {
        TMysqlObj db;
        // A connection of its own to the embedded database, independent of any main window.
        QVERIFY(db.Connect("localhost", "", "", "zudevivid", false));
        db.Query("DELETE FROM sp");
        db.Query("DELETE FROM spinfo");
        // Columns are spid, surname, first name and sex; alt_otto alone is written with del Y.
        const char* athletes[][4] = {{"meier_anna", "Meier", "Anna", "1"}, {"adam_bert", "Adam", "Bert", "0"},
                                     {"zorn_eva", "Zorn", "Eva", "1"},    {"alt_otto", "Alt", "Otto", "0"}};
        for (auto& a : athletes)
            db.Query(QString("INSERT sp SET spid=\"%1\",name=\"%2\",vorname=\"%3\",sex=%4,del=\"%5\"")
                         .arg(a[0], a[1], a[2], a[3], QString(a[0]) == "alt_otto" ? "Y" : "N"));
        // current squad records; Zorn's A-Kader record has ended
        db.Query("INSERT spinfo SET spid=\"meier_anna\",art=\"Kad\",von=\"2007-01-01\",info_text=\"A-Kader\"");
        db.Query("INSERT spinfo SET spid=\"adam_bert\",art=\"Kad\",von=\"2007-01-01\",info_text=\"A-Kader\"");
        db.Query("INSERT spinfo SET spid=\"zorn_eva\",art=\"Kad\",von=\"2006-01-01\",bis=\"2006-12-31\","
                 "info_text=\"A-Kader\"");
        db.Query("INSERT spinfo SET spid=\"zorn_eva\",art=\"Kad\",von=\"2007-01-01\",info_text=\"B-Kader\"");
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError()));

        auto ids = [](TTeIDComboBox& b) {
            QStringList out;
            for (int i = 0; i < b.count(); ++i)
                out << b.itemText(i) + "=" + b.IdAt(i);
            return out;
        };
        // With "alle Sportler", every athlete not marked deleted is listed in name order, even
        // though sex is set to 1; Otto is left out.
        IniFile()->WriteString("FEinstellungen", "kader", "alle Sportler;");
        IniFile()->WriteString("FEinstellungen", "sex", "1");
        TTeIDComboBox all;
        FillAthletes(&all, db);
        QCOMPARE(ids(all), (QStringList{"Adam, Bert=adam_bert", "Meier, Anna=meier_anna", "Zorn, Eva=zorn_eva"}));
        // A second fill appends the same three again, giving six entries.
        FillAthletes(&all, db);  // not emptied first
        QCOMPARE(all.count(), 6);

        // The setting reads squad text, then art. Only Anna remains: Adam has sex 0, and Zorn's
        // A-Kader record ended in 2006.
        IniFile()->WriteString("FEinstellungen", "kader", "A-Kader;Kad");
        TTeIDComboBox women;
        FillAthletes(&women, db);
        QCOMPARE(ids(women), (QStringList{"Meier, Anna=meier_anna"}));

        IniFile()->WriteString("FEinstellungen", "sex", "");
        // '%' matches every squad text, and an empty sex setting drops the sex filter.
        IniFile()->WriteString("FEinstellungen", "kader", "%;Kad");
        TTeIDComboBox squad;
        FillAthletes(&squad, db);  // men first, then by name
        QCOMPARE(ids(squad), (QStringList{"Adam, Bert=adam_bert", "Meier, Anna=meier_anna", "Zorn, Eva=zorn_eva"}));

        // quotes in the settings cannot change the statement
        IniFile()->WriteString("FEinstellungen", "kader", "x\" OR \"\"=\";Kad");
        TTeIDComboBox none;
        FillAthletes(&none, db);
        // An empty LastError means the quoted input was matched as plain text rather than breaking
        // the statement.
        QVERIFY(db.LastError().isEmpty());
        QCOMPARE(none.count(), 0);
        IniFile()->WriteString("FEinstellungen", "kader", "A-Kader;Kad");
        // A sex setting carrying extra SQL finds no rows instead of widening the match.
        IniFile()->WriteString("FEinstellungen", "sex", "1 OR 1=1");
        FillAthletes(&none, db);
        QCOMPARE(none.count(), 0);
    }

private:
    QWidget* w = nullptr;
    TTeIDListBox* list = nullptr;
    TTeIDComboBox* combo = nullptr;
};

LOM_WINDOW_TEST_MAIN(TestIdLists)
#include "tst_idlists.moc"
