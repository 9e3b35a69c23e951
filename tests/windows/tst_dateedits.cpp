/*
 * Tests the date, week and time line edits, their calendar popups, popup placement and the period
 * check of a form. One shared Window, built in initTestCase, holds a plain line edit first and
 * then the three edits; init gives that plain edit the focus before every test, so giving it the
 * focus again is how a test leaves an edit and runs the edit's checks on leaving. Tests drive the
 * edits by keys, mouse clicks and StepAt, then compare the text and the selection. Messages are
 * read from what Messages() collected, which tests clear first and can feed scripted answers to
 * questions. Data-driven tests pair each _data slot with the slot of the same name.
 */
#include "windowtestsupport.h"

#include "kalender.h"
#include "dates.h"
#include "paintbox.h"
#include "tedateedit.h"
#include "testepedit.h"
#include "tetimeedit.h"
#include "tewoedit.h"

#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// The one window all tests share; taking the focus from one of its edits to its plain line edit is
// what makes that edit act as left.
class Window : public QWidget {
public:
    Window()
    {
        auto* l = new QVBoxLayout(this);
        other = new QLineEdit(this);
        date = new TTeDateEdit(this);
        week = new TTeWoEdit(this);
        time = new TTeTimeEdit(this);
        l->addWidget(other);
        l->addWidget(date);
        l->addWidget(week);
        l->addWidget(time);
        show();
        activateWindow();
    }
    // A plain edit with no checks of its own, used only to take the focus.
    QLineEdit* other;
    TTeDateEdit* date;
    TTeWoEdit* week;
    TTeTimeEdit* time;
};

// x of a date part: 0 day, 1 month, 2 year
static int datePartX(const QLineEdit* e, int part)
{
    // The day starts at the left edge, the month after the width of "888" in the edit's font, and
    // the year after the width of "88.888"; the added pixel puts the point inside the part, not on
    // its border.
    const QFontMetrics fm(e->font());
    return part == 0 ? 1 : part == 1 ? fm.horizontalAdvance("888") + 1 : fm.horizontalAdvance("88.888") + 1;
}

// The window is created once for the whole test object and deleted in cleanupTestCase, so rows and
// tests must leave the edits in a state the next one can use.
class TestDateEdits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        w = new Window;
        QVERIFY(WaitActive(w));
    }
    void cleanupTestCase() { delete w; }
    // Each test starts with the focus away from the three edits, so setting the focus on one of
    // them is a real focus change.
    void init() { w->other->setFocus(); }

    void creation()
    {
        // A fresh edit shows today; 10 is the length of dd.mm.yyyy and 7 the length of ww/yyyy.
        TTeDateEdit d;
        QCOMPARE(d.text(), DateToStr(QDate::currentDate()));
        QCOMPARE(d.maxLength(), 10);
        TTeWoEdit k;
        QCOMPARE(k.text(), WeekOfDate(QDate::currentDate()));
        QCOMPARE(k.maxLength(), 7);
    }

    // A month step adds or takes the days of a month instead of keeping the day. Going up adds the
    // days of the month being left: 31.01.2007 plus 31 days is 03.03.2007. Going down takes the
    // days of the month before: 31.03.2007 minus 28 days is 03.03.2007. A year step from
    // 29.02.2008 adds 366 days and lands on 01.03.2009.
    void dateStep_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("part");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after");
        QTest::newRow("month of 31.01. up adds 31 days") << "31.01.2007" << 1 << true << "03.03.2007";
        QTest::newRow("month of 31.03. down takes 28") << "31.03.2007" << 1 << false << "03.03.2007";
        QTest::newRow("month keeps day") << "15.12.2007" << 1 << true << "15.01.2008";
        QTest::newRow("month down over new year") << "15.01.2008" << 1 << false << "15.12.2007";
        QTest::newRow("month leap February") << "15.02.2008" << 1 << true << "15.03.2008";
        QTest::newRow("month 1900 is no leap year") << "15.02.1900" << 1 << true << "15.03.1900";
        // 29.02.2009 does not exist, so the result moves on into March instead of being clamped to
        // 28.02.
        QTest::newRow("year over 29.02.") << "29.02.2008" << 2 << true << "01.03.2009";
        QTest::newRow("year down over 29.02.") << "15.03.2008" << 2 << false << "15.03.2007";
        QTest::newRow("year plain") << "10.06.2006" << 2 << true << "10.06.2007";
        QTest::newRow("year into leap") << "10.06.2007" << 2 << true << "10.06.2008";
        QTest::newRow("day over year end") << "31.12.2007" << 0 << true << "01.01.2008";
        QTest::newRow("day back over month end") << "01.03.2008" << 0 << false << "29.02.2008";
    }
    void dateStep()
    {
        QFETCH(QString, start);
        QFETCH(int, part);
        QFETCH(bool, up);
        QFETCH(QString, after);
        TTeDateEdit* e = w->date;
        e->setText(start);
        e->deselect();
        // The first StepAt on an unselected text only selects. In dd.mm.yyyy the parts start at 0,
        // 3 and 6, which is where part * 3 comes from. The year part is four characters wide and
        // the others two.
        const int x = datePartX(e, part);
        e->StepAt(x, up);  // first: only selects the part
        QCOMPARE(e->text(), start);
        QCOMPARE(e->selectionStart(), part * 3);
        e->StepAt(x, up);
        QCOMPARE(e->text(), after);
        QCOMPARE(e->selectionStart(), part * 3);
        QCOMPARE(e->selectedText().size(), part == 2 ? 4 : 2);
    }

    void dateKeysAndTyping()
    {
        TTeDateEdit* e = w->date;
        e->setFocus();
        e->clear();
        // The letter is dropped and the dots come out where the date needs them, whatever
        // separator was typed.
        QTest::keyClicks(e, "12a05/2007");
        QCOMPARE(e->text(), QString("12.05.2007"));
        e->setCursorPosition(10);
        QTest::keyClick(e, '+');  // selects the day first
        QCOMPARE(e->text(), QString("12.05.2007"));
        QCOMPARE(e->selectedText(), QString("12"));
        // With the day part selected, each '+' adds a day and each '-' takes one back.
        QTest::keyClick(e, '+');
        QTest::keyClick(e, '+');
        QCOMPARE(e->text(), QString("14.05.2007"));
        QTest::keyClick(e, '-');
        QCOMPARE(e->text(), QString("13.05.2007"));
        // In the date edit Escape empties the text, unlike the week edit further down.
        QTest::keyClick(e, Qt::Key_Escape);
        QCOMPARE(e->text(), QString());
        // paste filtered
        QApplication::clipboard()->setText("3x1.12/-2020");
        // A paste keeps digits and dots only: "3x1.12/-2020" loses x, / and -, and no dot is added
        // between month and year, giving "31.122020".
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QString("31.122020"));
    }

    // People type the separators themselves; the edit has placed them already.
    void separatorsAsTyped_data()
    {
        QTest::addColumn<int>("edit");  // 0 date, 1 week, 2 time
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date with its dots") << 0 << "12.01.1995" << "12.01.1995";
        QTest::newRow("date digits only") << 0 << "12011995" << "12.01.1995";
        // While typing, a short date stays as typed; it is completed to full form only on leaving,
        // as dateLeaving shows.
        QTest::newRow("short date keeps its own dots") << 0 << "1.2.07" << "1.2.07";
        // The dot typed right after the dot the edit placed is dropped, and a dot follows the
        // month as well.
        QTest::newRow("a dot typed twice is one dot") << 0 << "12..01" << "12.01.";
        QTest::newRow("week with its slash") << 1 << "05/2007" << "05/2007";
        QTest::newRow("week digits only") << 1 << "052007" << "05/2007";
        QTest::newRow("time with its colons") << 2 << "08:30:15" << "08:30:15";
        QTest::newRow("time digits only") << 2 << "083015" << "08:30:15";
    }
    void separatorsAsTyped()
    {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Picks the edit by the row's number; all three are line edits.
        QLineEdit* e = edit == 0 ? static_cast<QLineEdit*>(w->date)
                                 : edit == 1 ? static_cast<QLineEdit*>(w->week) : static_cast<QLineEdit*>(w->time);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), shown);
    }

    // On leaving, a text that is no date or cannot be read turns into today, a short date is
    // completed, and an empty text stays empty.
    void dateLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("31.02. is no date") << "31.02.2007" << DateToStr(QDate::currentDate());
        QTest::newRow("garbage") << "99.9" << DateToStr(QDate::currentDate());
        QTest::newRow("valid stays") << "29.02.2008" << "29.02.2008";
        // "07" is completed to 2007 and the day and month get leading zeros.
        QTest::newRow("short form completed") << "1.2.07" << "01.02.2007";
        QTest::newRow("empty stays") << "" << "";
    }
    void dateLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TTeDateEdit* e = w->date;
        e->setFocus();
        e->setText(typed);
        w->other->setFocus();
        QCOMPARE(e->text(), after);
        // Runs the events still queued from the focus change before the next row sets its text.
        QCoreApplication::processEvents();
    }

    // The first click only gives the focus with nothing selected. The second selects the part
    // under the mouse. The third steps it up, like StepAt: 31.01.2007 plus 31 days is 03.03.2007.
    void dateMouse()
    {
        TTeDateEdit* e = w->date;
        e->setText("31.01.2007");
        const int y = e->height() / 2;
        const int mx = datePartX(e, 1) + 3;  // textOriginX() is a few pixels
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(mx, y));
        QVERIFY(e->hasFocus());
        QVERIFY(!e->hasSelectedText());
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(mx, y));
        QCOMPARE(e->selectedText(), QString("01"));
        QCOMPARE(e->text(), QString("31.01.2007"));
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(mx, y));
        QCOMPARE(e->text(), QString("03.03.2007"));
    }

    // Week steps follow ISO weeks: 2008 has 52 weeks and 2004 has 53, so stepping past the last
    // week goes to 01 of the next year, and stepping back from 01 returns to 52 or 53. A year step
    // keeps the week number even where that week does not exist, as in 53/2005.
    void weekStep_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("yearPart");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after");
        QTest::newRow("52/2008 forward") << "52/2008" << false << true << "01/2009";
        QTest::newRow("01/2009 back") << "01/2009" << false << false << "52/2008";
        QTest::newRow("53/2004 forward") << "53/2004" << false << true << "01/2005";
        QTest::newRow("01/2005 back to 53") << "01/2005" << false << false << "53/2004";
        QTest::newRow("year keeps week number") << "53/2004" << true << true << "53/2005";
        QTest::newRow("year down") << "10/2008" << true << false << "10/2007";
    }
    void weekStep()
    {
        QFETCH(QString, start);
        QFETCH(bool, yearPart);
        QFETCH(bool, up);
        QFETCH(QString, after);
        TTeWoEdit* e = w->week;
        // The year part starts after "ww/", here the width of "888" plus 2 pixels; the week part
        // is at the left edge.
        const int x = yearPart ? QFontMetrics(e->font()).horizontalAdvance("888") + 2 : 1;
        e->setText(start);
        e->deselect();
        e->StepAt(x, up);
        QCOMPARE(e->text(), start);
        e->StepAt(x, up);
        QCOMPARE(e->text(), after);
        // After the step the part stays selected: the first two characters for the week, or
        // everything from index 3 for the year.
        QCOMPARE(e->selectedText(), yearPart ? after.mid(3) : after.left(2));
    }

    void weekTypingAndLeaving()
    {
        TTeWoEdit* e = w->week;
        e->setFocus();
        e->clear();
        // Any non-digit separator is shown as the slash.
        QTest::keyClicks(e, "05x2007");
        QCOMPARE(e->text(), QString("05/2007"));
        // an empty text steps from the current week
        e->clear();
        e->StepAt(1, true);
        QCOMPARE(e->text(), WeekOfDate(QDate::currentDate()));
        // normalised on leaving
        e->setText("53/2005");
        w->other->setFocus();
        // 2005 has only 52 weeks, so 53/2005 is normalised on leaving to the week after 52, which
        // is 01/2006.
        QCOMPARE(e->text(), QString("01/2006"));
        e->setFocus();
        e->setText("1/2009");
        w->other->setFocus();
        QCOMPARE(e->text(), QString("01/2009"));
        e->setFocus();
        e->setText("7");
        w->other->setFocus();
        // A text that cannot be read as a week falls back to the current week.
        QCOMPARE(e->text(), WeekOfDate(QDate::currentDate()));
        // Esc puts back the last valid week instead of emptying the edit;
        // on that week it has nothing to undo and goes on to the window
        Messages().Clear();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "019999");
        QTest::keyClick(e, Qt::Key_Escape);
        QCOMPARE(e->text(), WeekOfDate(QDate::currentDate()));
        // A plain Escape sent directly must stay unaccepted, so the window holding the edit can
        // act on it.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &esc);
        QVERIFY(!esc.isAccepted());
        w->other->setFocus();
        QCOMPARE(e->text(), WeekOfDate(QDate::currentDate()));
        // Escape had already put back a valid week, so leaving says nothing about the refused
        // 01/9999 that was typed.
        QVERIFY(Messages().Texts.isEmpty());
    }

    void weekSql()
    {
        TTeWoEdit* e = w->week;
        e->setText("01/2008");
        // The SQL date of a week is its Monday: week 01/2008 starts on Monday 31.12.2007.
        QCOMPARE(e->AsSqlDate(), QString("2007-12-31"));
        e->setText("");
        // For an empty edit the SQL date is today itself, not the Monday of its week.
        QCOMPARE(e->AsSqlDate(), QDate::currentDate().toString("yyyy-MM-dd"));
        e->SetSqlDate("2005-01-01");
        // Saturday 01.01.2005 belongs to ISO week 53 of 2004.
        QCOMPARE(e->text(), QString("53/2004"));
        e->SetSqlDate("2005-01");
        // A malformed SQL date and an impossible one both leave the edit empty.
        QCOMPARE(e->text(), QString());
        e->SetSqlDate("2005-02-31");
        QCOMPARE(e->text(), QString());
    }

    void dayCalendar()
    {
        TTeDateEdit* e = w->date;
        e->setText("15.03.2008");
        // OpenKalender returns the popup it opened for this edit; its title is the month name in
        // German and the year.
        TFTagKalender* k = e->OpenKalender();
        QVERIFY(k->isVisible());
        QVERIFY(k->windowFlags() & Qt::Popup);
        QCOMPARE(k->findChild<QLabel*>("LTitel")->text(), QString("März 2008"));
        // below the edit (the platform may add a window frame offset)
        QVERIFY(qAbs(k->y() - (e->mapToGlobal(QPoint(0, e->height())).y() + 3)) <= 4);
        // March 2008 starts on a Saturday: the first row is the week of the 1st
        QCOMPARE(k->FirstMonday(), QDate(2008, 2, 25));
        TPaintBox* box = k->findChild<TPaintBox*>("Box");
        // The box is divided into 8 columns and 6 rows. Row 0 is a header and rows 1 to 5 are week
        // rows. Columns 1 to 7 run from Monday to Sunday, since column 7 gives the Sunday.
        const int cw = box->width() / 8, rh = box->height() / 6;
        // row 5 (the fifth week row), Sunday column: 30 March; 31 is not offered
        QTest::mouseMove(box, QPoint(7 * cw + 2, 5 * rh + 2));
        // With rows starting on 25 February, row 5 holds 24 to 30 March, so its Sunday is the
        // 30th.
        k->BoxMouseMove(QPoint(7 * cw + 2, 5 * rh + 2));
        QCOMPARE(k->DateUnderMouse(), QDate(2008, 3, 30));
        // a point beyond the last row counts as the last row
        k->BoxMouseMove(QPoint(7 * cw + 2, box->height() + 20));
        QCOMPARE(k->DateUnderMouse(), QDate(2008, 3, 30));
        // the month and year buttons
        k->findChild<QToolButton*>("BMonth_Back")->click();
        k->findChild<QToolButton*>("BMonth_Back")->click();
        k->findChild<QToolButton*>("BMonth_Back")->click();
        QCOMPARE(k->ShownMonth(), 12);
        QCOMPARE(k->ShownYear(), 2007);
        k->findChild<QToolButton*>("BMonth_Next")->click();
        QCOMPARE(k->ShownMonth(), 1);
        QCOMPARE(k->ShownYear(), 2008);
        // One year forward and two back go from January 2008 to January 2007; the month stays the
        // same.
        k->findChild<QToolButton*>("BYear_Next")->click();
        k->findChild<QToolButton*>("BYear_Back")->click();
        k->findChild<QToolButton*>("BYear_Back")->click();
        QCOMPARE(k->ShownYear(), 2007);
        QCOMPARE(k->findChild<QLabel*>("LTitel")->text(), QString("Januar 2007"));
        box->grab();  // paints without trouble
        // the header row chooses nothing; a day does and closes the calendar
        QPointer<TFTagKalender> guard(k);
        // A click in the header row chooses no date, so the popup must still exist.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3 * cw + 2, 2));
        QVERIFY(guard);
        // 1 January 2007 is a Monday, so the first week row runs from 1 to 7 January and its
        // Wednesday is the 3rd. The popup closes itself, which sets the QPointer to null.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3 * cw + 2, rh + 2));  // Wednesday of the first row
        LOM_TRY_VERIFY(!guard);
        QCOMPARE(e->text(), QString("03.01.2007"));
    }

    void calendarsStartAndClose()
    {
        TTeDateEdit* e = w->date;
        e->clear();
        // With an empty edit the calendar opens on the current month and year.
        QPointer<TFTagKalender> k = e->OpenKalender();
        QCOMPARE(k->ShownMonth(), QDate::currentDate().month());
        QCOMPARE(k->ShownYear(), QDate::currentDate().year());
        // Escape closes the popup and leaves the edit's text as it was.
        QTest::keyClick(k, Qt::Key_Escape);
        LOM_TRY_VERIFY(!k);
        QCOMPARE(e->text(), QString());
        TTeWoEdit* we = w->week;
        we->clear();
        QPointer<TFWoKalender> wk = we->OpenKalender();
        QCOMPARE(wk->ShownMonth(), QDate::currentDate().month());
        wk->close();
        LOM_TRY_VERIFY(!wk);
    }

    // PlacePopup normally puts the popup 3 pixels right of and 3 pixels below the anchor's lower
    // left corner.
    void popupStaysOnScreen()
    {
        const QRect area = w->screen()->availableGeometry();
        QWidget anchor;
        anchor.resize(100, 20);
        QWidget popup(nullptr, Qt::Popup);
        popup.resize(186, 134);
        anchor.move(area.left() + 50, area.top() + 40);
        PlacePopup(&popup, &anchor);
        QCOMPARE(popup.pos(), anchor.mapToGlobal(QPoint(3, anchor.height() + 3)));
        // at the bottom right corner: above the edit and moved left
        anchor.move(area.right() - 60, area.bottom() - 30);
        PlacePopup(&popup, &anchor);
        // Near the right edge the popup is moved left so that its right edge stays 3 pixels inside
        // the area. area.right() + 1 is the first x outside the area, minus the width of 186,
        // minus 3.
        QCOMPARE(popup.x(), area.right() + 1 - 186 - 3);
        // Near the bottom the popup goes above the anchor, with its bottom at the anchor's top.
        QCOMPARE(popup.y(), anchor.mapToGlobal(QPoint(0, 0)).y() - 134);
    }

    void weekCalendar()
    {
        TTeWoEdit* e = w->week;
        e->setText("10/2008");
        // the field button opens the calendar
        e->ButtonAction()->trigger();
        auto* k = e->findChild<TFWoKalender*>();
        QVERIFY(k);
        // Week 10/2008 starts on Monday 3 March 2008, so the calendar shows March 2008.
        QCOMPARE(k->ShownMonth(), 3);
        QCOMPARE(k->ShownYear(), 2008);
        TPaintBox* box = k->findChild<TPaintBox*>("Box");
        const int rh = box->height() / 6;
        // March 2008 starts on a Saturday, so week row 1 is the week of 25 February and row 2 the
        // week of 3 March. In the week calendar the column does not matter.
        k->BoxMouseMove(QPoint(100, 2 * rh + 2));  // second week row, any column
        QCOMPARE(k->WeekUnderMouse(), QDate(2008, 3, 3));
        box->grab();
        QPointer<TFWoKalender> guard(k);
        // Row 3 is the week of 10 March, ISO week 11, which the edit takes on when the popup
        // closes.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(30, 3 * rh + 2));
        LOM_TRY_VERIFY(!guard);
        QCOMPARE(e->text(), QString("11/2008"));
    }

    // Typed dates and weeks are checked where they are typed: a text that
    // is no date, or a year outside its kind's span, is refused with a
    // message and stays, selected, for correction; leaving it again says so
    // again.
    void typedYearsChecked_data()
    {
        // For training weeks a year up to ten years ahead stands and eleven years ahead is
        // refused; both bounds are computed from today's year.
        const int now = QDate::currentDate().year();
        const QString later = QString::number(now + 10), tooLate = QString::number(now + 11);
        QTest::addColumn<bool>("week");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");  // a part of the message; empty: none
        QTest::newRow("week 99/9999 is no week") << true << "Training" << "999999" << "99/9999" << "„99/9999“ ist keine Woche";
        QTest::newRow("week 01/9999") << true << "Training" << "019999" << "01/9999" << "Das Jahr 9999 ist hier nicht möglich";
        QTest::newRow("week 50/4020") << true << "Training" << "504020" << "50/4020" << "Das Jahr 4020";
        QTest::newRow("week 12/2207") << true << "Training" << "122207" << "12/2207" << "Das Jahr 2207";
        QTest::newRow("week ten years ahead") << true << "Training" << "10" + later << "10/" + later << "";
        QTest::newRow("week eleven years ahead") << true << "Training" << "10" + tooLate << "10/" + tooLate << "bis " + later;
        QTest::newRow("week of 1980") << true << "Training" << "021980" << "02/1980" << "";
        // A two-digit year is completed to 1979 first, and the completed year is then refused for
        // this kind.
        QTest::newRow("week 27/79 is of 1979") << true << "Training" << "27/79" << "27/1979" << "Das Jahr 1979";
        QTest::newRow("week 1/2009 in full") << true << "Training" << "1/2009" << "01/2009" << "";
        // A week that does not exist in its year is normalised to the next week without a message,
        // unlike a refused year.
        QTest::newRow("week 53 of a 52-week year") << true << "Training" << "532005" << "01/2006" << "";
        QTest::newRow("date 31.02. is no date") << false << "Training" << "31022007" << "31.02.2007" << "„31.02.2007“ ist kein Datum";
        QTest::newRow("birth 1085") << false << "Birth" << "12051085" << "12.05.1085" << "Das Jahr 1085";
        QTest::newRow("birth 1985") << false << "Birth" << "12051985" << "12.05.1985" << "";
        QTest::newRow("birth next year") << false << "Birth" << "0101" + QString::number(now + 1)
                                         << "01.01." + QString::number(now + 1)
                                         << "für Geburtsdaten gelten die Jahre 1900 bis " + QString::number(now);
        QTest::newRow("competition 1949") << false << "Competition" << "01011949" << "01.01.1949" << "für Wettkämpfe";
        QTest::newRow("competition next year") << false << "Competition" << "0101" + QString::number(now + 1)
                                               << "01.01." + QString::number(now + 1) << "";
        QTest::newRow("training date 1975") << false << "Training" << "01011975" << "01.01.1975" << "Trainings- und Plandaten";
        QTest::newRow("short date completed") << false << "Training" << "1.2.07" << "01.02.2007" << "";
    }
    // The row's kind is set first, and the whole known text is selected, so the typed keys replace
    // it and leaving the edit runs the check.
    void typedYearsChecked()
    {
        QFETCH(bool, week);
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        TTeDateField* e = week ? static_cast<TTeDateField*>(w->week) : static_cast<TTeDateField*>(w->date);
        e->SetDateKindName(kind);
        e->setText(week ? "07/2008" : "15.03.2008");
        e->setFocus();
        e->selectAll();
        Messages().Clear();
        QTest::keyClicks(e, typed);
        w->other->setFocus();
        QCOMPARE(e->text(), shown);
        if (message.isEmpty()) {
            QCOMPARE(Messages().Texts, QStringList());
            QVERIFY(!e->Unsettled());
        } else {
            // A refused text gives exactly one message per leave.
            QCOMPARE(Messages().Texts.size(), 1);
            QVERIFY2(Messages().Texts.first().contains(message), qPrintable(Messages().Texts.first()));
            // the edit has the focus back, the typed text chosen for typing over
            LOM_TRY_VERIFY(e->hasFocus());
            QCOMPARE(e->selectedText(), shown);
            // it stays refused: leaving it again says so again
            w->other->setFocus();
            QCOMPARE(Messages().Texts.size(), 2);
            LOM_TRY_VERIFY(e->hasFocus());
            QCOMPARE(e->text(), shown);
            // typed over, it stands
            QCOMPARE(e->selectedText(), shown);
            // The selected, refused text is typed over with a valid value; that one passes without
            // a new message.
            QTest::keyClicks(e, week ? "012009" : "01022007");
            w->other->setFocus();
            QCOMPARE(Messages().Texts.size(), 2);
            QCOMPARE(e->text(), week ? QString("01/2009") : QString("01.02.2007"));
            QVERIFY(!e->Unsettled());
        }
        // The shared edit is put back to the Training kind with an empty text, so the next row or
        // test does not inherit this row's kind.
        e->SetKind(TDateKind::Training);
        e->setText(QString());
    }

    // Enter with a refused text goes no further: no default button acts on it.
    void enterWithRefusedText()
    {
        QDialog d;
        auto* l = new QVBoxLayout(&d);
        auto* e = new TTeWoEdit(&d);
        auto* ok = new QPushButton("Tabelle", &d);
        l->addWidget(e);
        l->addWidget(ok);
        ok->setDefault(true);
        int pressed = 0;
        connect(ok, &QPushButton::clicked, &d, [&] { ++pressed; });
        d.show();
        QVERIFY(WaitActive(&d));
        e->setText("20/2008");
        e->setFocus();
        e->selectAll();
        Messages().Clear();
        QTest::keyClicks(e, "99/9999");
        // Return on a refused week is stopped at the edit: the default button is not clicked, the
        // text stays and one message is shown.
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(pressed, 0);
        QCOMPARE(e->text(), QString("99/9999"));
        QCOMPARE(Messages().Texts.size(), 1);
        // a week that stands is passed on, in its full form
        e->selectAll();
        QTest::keyClicks(e, "1/2009");
        // Return on a valid week reaches the default button, and the edit shows the week in full
        // form.
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(pressed, 1);
        QCOMPARE(e->text(), QString("01/2009"));
    }

    // Backspace takes the separators like any character, down to nothing.
    void backspaceEmpties_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::newRow("week") << 1 << "502026";
        QTest::newRow("date") << 0 << "12052007";
    }
    void backspaceEmpties()
    {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QLineEdit* e = edit == 0 ? static_cast<QLineEdit*>(w->date) : static_cast<QLineEdit*>(w->week);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, typed);
        // The edit inserts its separators while digits are typed, so 8 date digits become 10
        // characters and 6 week digits become 7.
        QVERIFY(e->text().size() > typed.size());
        // Twelve presses are more than the longest text has characters.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString());
        w->other->setFocus();
        // An empty text stays empty on leaving instead of falling back to today.
        QCOMPARE(e->text(), QString());
    }

    // A period is checked as a whole when its window uses it: its ends may
    // be moved in either order without a word on the way; an end before the
    // start is refused, one longer than four years asks first (No keeps the
    // window as it is), and what the window set itself is its own.
    void periods_data()
    {
        QTest::addColumn<QString>("from");   // as the window set them
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("typed");  // "<edit>=<keys>", edit "von" or "bis", in order
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("said");   // message or question
        QTest::addColumn<QString>("mend");   // the edit to correct
        const QString before = "Das Ende (52/2006) liegt vor dem Beginn (40/2026).";
        // The question asked for a period of more than four years; it is matched only as the start
        // of what was asked.
        const QString longer = "Der Zeitraum von 01/2026 bis 50/2030 umfasst 259 Wochen";
        // Both ends move back twenty years. Whichever end is typed first, the period is not
        // checked on the way, and the final order is valid.
        QTest::newRow("twenty years back, end first") << "40/2026" << "50/2026" << QStringList{"bis=522006", "von=012006"}
                                                       << QList<bool>() << true << "" << "";
        QTest::newRow("twenty years back, start first") << "40/2026" << "50/2026" << QStringList{"von=012006", "bis=522006"}
                                                         << QList<bool>() << true << "" << "";
        // Moving only the end back leaves it before the start of 40/2026, so the end edit is the
        // one to correct.
        QTest::newRow("only the end moved back") << "40/2026" << "50/2026" << QStringList{"bis=522006"} << QList<bool>()
                                                 << false << before << "bis";
        QTest::newRow("start after end") << "01/2027" << "10/2027" << QStringList{"von=012028"} << QList<bool>() << false
                                         << "Das Ende (10/2027) liegt vor dem Beginn (01/2028)." << "von";
        QTest::newRow("four years") << "01/2026" << "10/2026" << QStringList{"bis=522029"} << QList<bool>() << true << ""
                                    << "";
        QTest::newRow("longer, answered No") << "01/2026" << "10/2027" << QStringList{"bis=502030"} << QList<bool>{false}
                                             << false << longer << "bis";
        QTest::newRow("longer, answered Yes") << "01/2026" << "10/2027" << QStringList{"bis=502030"} << QList<bool>{true}
                                              << true << longer << "";
        // The window's own values are not checked, so a period of more than four years set by the
        // window passes without a question.
        QTest::newRow("longer as the window set it") << "01/2000" << "50/2030" << QStringList() << QList<bool>() << true
                                                     << "" << "";
    }
    void periods()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, typed);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, accepted);
        QFETCH(QString, said);
        QFETCH(QString, mend);
        QWidget form;
        auto* l = new QVBoxLayout(&form);
        auto* start = new TTeWoEdit(&form);
        start->setObjectName("von");
        auto* end = new TTeWoEdit(&form);
        end->setObjectName("bis");
        // The end edit names its start edit by object name; that link is what lets
        // AcceptDateFields check the two as one period.
        end->SetPeriodStartName("von");
        auto* other = new QLineEdit(&form);
        for (QWidget* x : {static_cast<QWidget*>(start), static_cast<QWidget*>(end), static_cast<QWidget*>(other)})
            l->addWidget(x);
        form.show();
        form.activateWindow();
        QVERIFY(WaitActive(&form));
        start->setText(from);
        end->setText(to);
        Messages().Clear();
        // Scripted replies to the questions that will be asked, in order: false answers No.
        Messages().Answers = answers;
        for (const QString& t : typed) {
            TTeWoEdit* e = t.startsWith("von=") ? start : end;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, t.mid(4));
            // Leaving each edit after typing runs that edit's own checks; the period check happens
            // only in AcceptDateFields.
            other->setFocus();
        }
        // nothing is said while the ends are moved
        QCOMPARE(Messages().Texts + Messages().Questions, QStringList());
        other->setFocus();
        QCOMPARE(AcceptDateFields(&form), accepted);
        const QStringList saidAll = Messages().Texts + Messages().Questions;
        if (said.isEmpty()) {
            QCOMPARE(saidAll, QStringList());
        } else {
            QCOMPARE(saidAll.size(), 1);
            QVERIFY2(saidAll.first().startsWith(said), qPrintable(saidAll.first()));
        }
        // The question about a long period has No as its default.
        if (!answers.isEmpty())
            QCOMPARE(Messages().Defaults, QList<bool>{false});
        if (!mend.isEmpty()) {
            // what was typed stays, chosen for correction
            TTeWoEdit* e = mend == "von" ? start : end;
            LOM_TRY_VERIFY(e->hasFocus());
            QCOMPARE(e->selectedText(), e->text());
        }
        if (accepted) {
            // asked once: the period stands until it is changed again
            Messages().Clear();
            // Once a period has been accepted, a second check asks nothing until an end is changed
            // again.
            QVERIFY(AcceptDateFields(&form));
            QCOMPARE(Messages().Texts + Messages().Questions, QStringList());
        }
    }

private:
    // Created in initTestCase and deleted in cleanupTestCase.
    Window* w = nullptr;
};

LOM_WINDOW_TEST_MAIN(TestDateEdits)
#include "tst_dateedits.moc"
