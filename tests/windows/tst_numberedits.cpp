/*
 * Exercises the number edits through real input on a shown, active window: the click edit's
 * stepping, rounding, key and paste filtering, clamping on leaving, mouse steps and font state;
 * the time edit's stepping of one part; the bel edit's letter cycle; and the label's decimals. One
 * Window is built in initTestCase and shared by every slot. Before each slot, init moves focus to
 * the plain line edit and resets the click edit to 0 decimals, range 0 to 100 and step "1". The
 * expected texts show a comma as the decimal separator, and a dot only where a case says so.
 */
#include "windowtestsupport.h"

#include "numbers.h"
#include "te_dezlabel.h"
#include "tebeledit.h"
#include "teclickedit.h"
#include "tetimeedit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QVBoxLayout>

// A window with one of each number edit, shown and active, as the user sees them.
class Window : public QWidget {
public:
    // Builds the edits as children laid out in one column, then shows and activates the window so
    // that focus, key and mouse events reach them as they would for a user.
    Window()
    {
        auto* l = new QVBoxLayout(this);
        // A plain line edit that takes focus away from the edits, so tests can check what happens
        // when an edit is left.
        other = new QLineEdit(this);
        click = new TTeClickEdit(this);
        time = new TTeTimeEdit(this);
        bel = new TTeBelEdit(this);
        label = new TTe_DezLabel(this);
        for (QWidget* w : {static_cast<QWidget*>(other), static_cast<QWidget*>(click),
                           static_cast<QWidget*>(time), static_cast<QWidget*>(bel),
                           static_cast<QWidget*>(label)})
            l->addWidget(w);
        show();
        activateWindow();
    }
    QLineEdit* other;
    TTeClickEdit* click;
    TTeTimeEdit* time;
    TTeBelEdit* bel;
    TTe_DezLabel* label;
};

class TestNumberEdits : public QObject {
    Q_OBJECT
private slots:
    // The window is built once for the whole run, and the run stops here if it never becomes
    // active, since focus-dependent checks would fail otherwise.
    void initTestCase()
    {
        w = new Window;
        QVERIFY(WaitActive(w));
    }
    void cleanupTestCase() { delete w; }

    void init()
    {
        // Focus moves away first so each slot starts with the edits unfocused; clickEditMouse
        // relies on this when its first click only focuses.
        w->other->setFocus();
        w->click->SetDezimal(0);
        w->click->SetAnfWert("0");
        w->click->SetMinimum(0);
        w->click->SetMaximum(100);
        w->click->SetClkDiff("1");
    }

    // Each row sets the decimals, AnfWert, range and step, then steps from start and expects each
    // text in turn. In "near max", 299 + 2,5 = 301,5 is clamped to 300,0 and stays there. In "into
    // negatives", 1 - 2,5 = -1,5, then -4,0. In "body weight", 70,1 + 0,05 = 70,15, then 70,20.
    void clickEditStep_data()
    {
        QTest::addColumn<int>("dez");
        QTest::addColumn<QString>("anf");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("diff");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("near max") << 1 << "100" << -300 << 300 << "2,5" << "299" << true
                                  << QStringList{"300,0", "300,0"};
        // An empty edit's first step, in either direction, shows AnfWert as it is; only the second
        // step adds or subtracts the step.
        QTest::newRow("empty takes AnfWert unchanged") << 1 << "100" << -300 << 300 << "2,5" << "" << true
                                                      << QStringList{"100", "102,5"};
        QTest::newRow("empty down also AnfWert") << 1 << "100" << -300 << 300 << "2,5" << "" << false
                                                << QStringList{"100", "97,5"};
        QTest::newRow("down to min") << 0 << "0" << 0 << 100 << "1" << "1" << false << QStringList{"0", "0"};
        QTest::newRow("into negatives") << 1 << "0" << -300 << 300 << "2,5" << "1" << false
                                        << QStringList{"-1,5", "-4,0"};
        QTest::newRow("above max falls to max") << 0 << "0" << 0 << 300 << "1" << "400" << true
                                                << QStringList{"300"};
        QTest::newRow("body weight") << 2 << "0" << 0 << 300 << "0,05" << "70,1" << true
                                     << QStringList{"70,15", "70,20"};
        // A step that cannot be read as a number counts as 1, so 5 becomes 6.
        QTest::newRow("unreadable step is 1") << 0 << "0" << 0 << 100 << "x" << "5" << true << QStringList{"6"};
        QTest::newRow("dot accepted in step") << 1 << "0" << 0 << 5 << "0.1" << "1" << true
                                              << QStringList{"1,1"};
    }
    void clickEditStep()
    {
        QFETCH(int, dez);
        QFETCH(QString, anf);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, diff);
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QStringList, steps);
        TTeClickEdit* e = w->click;
        e->SetDezimal(dez);
        e->SetAnfWert(anf);
        e->SetMinimum(min);
        e->SetMaximum(max);
        e->SetClkDiff(diff);
        e->setText(start);
        for (const QString& expected : steps) {
            e->StepValue(up);
            QCOMPARE(e->text(), expected);
            // After every step the whole text is selected, so the next typed digit replaces it.
            QCOMPARE(e->selectedText(), expected);  // whole text selected
        }
    }

    // Empty or unreadable text reads as 0. SetValue rounds to the set decimals: 2.25 with 1
    // decimal shows 2,3. NaN empties the edit.
    void clickEditValues()
    {
        TTeClickEdit* e = w->click;
        e->SetDezimal(1);
        e->SetClkDiff("2,5");
        QCOMPARE(e->ClkDiff(), QString("2,5"));
        e->setText("");
        QCOMPARE(e->Value(), 0.0);
        e->setText("abc");
        QCOMPARE(e->Value(), 0.0);
        e->SetValue(2.25);
        QCOMPARE(e->text(), QString("2,3"));
        e->SetValue(NaN);
        QCOMPARE(e->text(), QString());
        // IntValue's expected results send exact halves to the even neighbour: 2,5 gives 2, 3,5
        // gives 4, -2,5 gives -2, and 2,6 gives 3.
        for (auto [text, expected] : {std::pair{"2,5", 2}, {"3,5", 4}, {"-2,5", -2}, {"2,6", 3}}) {
            e->setText(text);
            QCOMPARE(e->IntValue(), expected);
        }
        w->label->SetDezimal(2);
        // A label made fresh, with no value set, shows 0.
        QCOMPARE(TTe_DezLabel().text(), QString("0"));
        w->label->SetValue(12.5);
        QCOMPARE(w->label->text(), QString("12,50"));
        QCOMPARE(w->label->Value(), 12.5);
    }

    void clickEditKeysAndFilter()
    {
        TTeClickEdit* e = w->click;
        e->SetDezimal(1);
        e->SetMaximum(300);
        e->SetClkDiff("2,5");
        e->setFocus();
        e->clear();
        // Only the digits 1, 2 and 3 are kept, giving 123. The '-' key then steps down by 2,5
        // instead of being typed.
        QTest::keyClicks(e, "1a2.3-");
        // '.' and letters dropped; '-' stepped down from 123 by 2,5
        QCOMPARE(e->text(), QString("120,5"));
        e->clear();
        // 7,5 plus one step of 2,5 gives 10,0, shown with the one decimal set.
        QTest::keyClicks(e, "7,5+");
        QCOMPARE(e->text(), QString("10,0"));
        QTest::keyClick(e, Qt::Key_Escape);
        QCOMPARE(e->text(), QString());

        // pasting drops what cannot belong to a number
        QApplication::clipboard()->setText("1.2a3,4 -5");
        e->clear();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QString("123,45"));
        e->clear();
        QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(e->text(), QString("123,45"));
        // a middle click pastes nothing either
        e->clear();
        QTest::mouseClick(e, Qt::MiddleButton);
        QCOMPARE(e->text(), QString());
        // an input method commits through the filter as well
        QInputMethodEvent im;
        // The letter and the dot of the committed string are dropped, leaving 99.
        im.setCommitString("9x.9");
        QApplication::sendEvent(e, &im);
        QCOMPARE(e->text(), QString("99"));
    }

    // Leaving the edit clamps its value to the range 10 to 300 set in the test: 400 becomes 300, 5
    // becomes 10, a value inside stays, and empty text is left empty.
    void clickEditLeavingClamps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("above") << "400" << "300";
        QTest::newRow("inside") << "250,5" << "250,5";
        QTest::newRow("below") << "5" << "10";
        QTest::newRow("empty stays") << "" << "";
    }
    void clickEditLeavingClamps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TTeClickEdit* e = w->click;
        e->SetDezimal(1);
        e->SetMinimum(10);
        e->SetMaximum(300);
        e->setFocus();
        e->setText(typed);
        // Moving focus to the other edit is what triggers the clamp.
        w->other->setFocus();
        QCOMPARE(e->text(), after);
    }

    void clickEditMouse()
    {
        TTeClickEdit* e = w->click;
        e->setText("50");
        QVERIFY(!e->hasFocus());
        // Once the edit has focus, a left click steps up by 1 and a right click steps down by 1,
        // so 50 becomes 51, and two right clicks then give 49.
        QTest::mouseClick(e, Qt::LeftButton);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->text(), QString("50"));  // the first click only focuses
        QTest::mouseClick(e, Qt::LeftButton);
        QCOMPARE(e->text(), QString("51"));
        QTest::mouseClick(e, Qt::RightButton);
        QTest::mouseClick(e, Qt::RightButton);
        QCOMPARE(e->text(), QString("49"));
        // the second click of a double click steps like any other
        QTest::mouseDClick(e, Qt::LeftButton);
        QCOMPARE(e->text(), QString("50"));
        // the right button opens no context menu
        QContextMenuEvent cme(QContextMenuEvent::Mouse, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e, &cme);
        QVERIFY(!QApplication::activePopupWidget());
        // unfocused again: a right click only focuses
        w->other->setFocus();
        QTest::mouseClick(e, Qt::RightButton);
        QCOMPARE(e->text(), QString("50"));
    }

    void clickEditFontState()
    {
        // a window shows the edit bold and coloured; entering and stepping show
        // it plain, typing and leaving give the window's look back
        TTeClickEdit e(w);
        QFont f = e.font();
        f.setBold(true);
        e.setFont(f);
        QPalette p = e.palette();
        p.setColor(QPalette::Text, Qt::red);
        e.setPalette(p);
        w->layout()->addWidget(&e);
        e.show();
        e.setFocus();
        QVERIFY(!e.font().bold());
        // Stepping keeps the plain look; only typing brings back the bold font and red text.
        e.StepValue(true);
        QVERIFY(!e.font().bold());
        QTest::keyClicks(&e, "5");
        QVERIFY(e.font().bold());
        QCOMPARE(e.palette().color(QPalette::Text), QColor(Qt::red));
        e.StepValue(true);
        QVERIFY(!e.font().bold());
        w->other->setFocus();
        QVERIFY(e.font().bold());
        QCOMPARE(e.palette().color(QPalette::Text), QColor(Qt::red));
    }

    // Each row steps one part of a time, such as 23:59:59 plus one second giving 00:00:00. Hours
    // stop at 0 going down but wrap from 23 to 0 going up. Empty or unreadable text counts as
    // midnight, so 99:99 with one hour up gives 01:00:00.
    void timeEditStep_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("part");  // 0 hours, 1 minutes, 2 seconds
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after");
        QTest::newRow("hour below 0 stays 0") << "00:10:00" << 0 << false << "00:10:00";
        QTest::newRow("second before midnight") << "23:59:59" << 2 << true << "00:00:00";
        QTest::newRow("seconds borrow") << "10:00:00" << 2 << false << "09:59:59";
        QTest::newRow("minutes carry") << "10:59:30" << 1 << true << "11:00:30";
        QTest::newRow("hour 23 wraps") << "23:00:00" << 0 << true << "00:00:00";
        QTest::newRow("empty is midnight") << "" << 1 << true << "00:01:00";
        QTest::newRow("unreadable is midnight") << "99:99" << 0 << true << "01:00:00";
    }
    void timeEditStep()
    {
        QFETCH(QString, start);
        QFETCH(int, part);
        QFETCH(bool, up);
        QFETCH(QString, after);
        TTeTimeEdit* e = w->time;
        // Each part with its colon is as wide as "88:", so part * width + 1 lies just inside the
        // hours, minutes or seconds.
        const int width = QFontMetrics(e->font()).horizontalAdvance("88:");
        const int x = part * width + 1;
        e->setText(start);
        // The first call only selects the two digits of the part. Each part with its colon takes
        // three characters, so the selection starts at 0, 3 or 6. The second call then steps that
        // part.
        e->StepAt(x, up);  // first: selects the part
        QCOMPARE(e->selectionStart(), part * 3);
        QCOMPARE(e->selectedText().size(), 2);
        const QString selectedOnly = e->text();
        e->StepAt(x, up);
        QCOMPARE(e->text(), after);
        QCOMPARE(e->selectionStart(), part * 3);
        // The text before stepping is compared only for readable starts.
        if (!start.isEmpty() && start != "99:99")
            QCOMPARE(selectedOnly, start);
    }

    void timeEditKeys()
    {
        TTeTimeEdit* e = w->time;
        e->setFocus();
        e->setText("10:20:30");
        // Position 4 lies in the minutes, so the first '+' selects characters 3 and 4 without
        // changing them, and only the second '+' steps. Both later '-' presses step, because the
        // minutes are still selected: 21 goes to 19.
        e->setCursorPosition(4);  // inside the minutes
        QTest::keyClick(e, '+');
        QCOMPARE(e->selectionStart(), 3);
        QCOMPARE(e->text(), QString("10:20:30"));
        QTest::keyClick(e, '+');
        QCOMPARE(e->text(), QString("10:21:30"));
        QTest::keyClick(e, '-');
        QTest::keyClick(e, '-');
        QCOMPARE(e->text(), QString("10:19:30"));
        // typing inserts the colons; letters are dropped
        e->clear();
        // The colons are put in while typing, so six digits give 12:34:56.
        QTest::keyClicks(e, "1x2345a6");
        QCOMPARE(e->text(), QString("12:34:56"));
        // Backspace takes the colon away like any character, down to nothing
        e->setText("12:");
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString("12"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString());
        // leaving with no time gives midnight; a valid one stays
        e->setText("25:00:00");
        w->other->setFocus();
        QCOMPARE(e->text(), QString("00:00:00"));
        e->setFocus();
        e->setText("07:05:00");
        w->other->setFocus();
        QCOMPARE(e->text(), QString("07:05:00"));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Escape);
        QCOMPARE(e->text(), QString());
    }

    void timeEditMouse()
    {
        TTeTimeEdit* e = w->time;
        e->setText("10:20:30");
        // A click near the right edge of an unfocused edit only gives it focus. The next click, at
        // x = 5, selects the hours, and a right click there steps them down.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
        QVERIFY(e->hasFocus());
        QVERIFY(!e->hasSelectedText());  // focus only
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
        QCOMPARE(e->selectedText(), QString("10"));
        QTest::mouseClick(e, Qt::RightButton, {}, QPoint(5, e->height() / 2));
        QCOMPARE(e->text(), QString("09:20:30"));
    }

    // Stepping cycles through empty, a, g, m, h and back to empty; stepping down runs the same
    // cycle in reverse. Text outside the cycle, such as x, does not step.
    void belEdit()
    {
        TTeBelEdit* e = w->bel;
        e->clear();
        QStringList forward;
        for (int i = 0; i < 5; ++i) {
            e->StepValue(true);
            forward << e->text();
        }
        QCOMPARE(forward, (QStringList{"a", "g", "m", "h", ""}));
        QStringList back;
        for (int i = 0; i < 5; ++i) {
            e->StepValue(false);
            back << e->text();
        }
        QCOMPARE(back, (QStringList{"h", "m", "g", "a", ""}));
        e->setText("x");
        e->StepValue(true);
        QCOMPARE(e->text(), QString("x"));

        e->setFocus();
        e->clear();
        // Typing keeps only the letters a and g, giving "ag". That text is not one of the cycle's
        // values, so leaving the edit clears it.
        QTest::keyClicks(e, "zag1");
        QCOMPARE(e->text(), QString("ag"));
        w->other->setFocus();
        QCOMPARE(e->text(), QString());  // two letters vanish on leaving
        e->setFocus();
        // With focus, '+' steps up and a right click steps back down, here from a to empty. Once
        // focus has moved away, a left click only focuses the edit.
        QTest::keyClick(e, '+');
        QCOMPARE(e->text(), QString("a"));
        QTest::mouseClick(e, Qt::RightButton);
        QCOMPARE(e->text(), QString());
        w->other->setFocus();
        QTest::mouseClick(e, Qt::LeftButton);
        QCOMPARE(e->text(), QString());  // focus only
    }

private:
    Window* w = nullptr;
};

LOM_WINDOW_TEST_MAIN(TestNumberEdits)
#include "tst_numberedits.moc"
