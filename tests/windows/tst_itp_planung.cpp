/*
 * Drives the ITP planning window (TFITP_Planung) like a user, through clicks into its grid, keys
 * in the grid's editors and its buttons, and checks the result in the grid and in the ueb, wo and
 * maz_sp tables. Before each test, init rebuilds kSpid's macrocycle with one target of exercise 1
 * in week 5 and points the awsp_maz ini section at kSpid and kMaz. Every question the window asks
 * is answered from Messages().Answers, which a test fills before the click that asks. The test
 * then compares the recorded Questions and Defaults. Modal windows that a click opens (chart
 * editor, template dialog, chooser) are handled from a 10 ms QTimer that polls
 * QApplication::activeModalWidget. Each such test checks a ran flag after the click returns.
 */
#include "entrysupport.h"
#include "itpsupport.h"

#include "itp_planung.h"
#include "itp_planung_grafik.h"
#include "awsp_maz.h"
#include "teidcombobox.h"
#include "wndinfo_itp.h"
#include "chart.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "files.h"
#include "tebeledit.h"
#include "teclickedit.h"
#include "tegrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Athlete id that init builds the macrocycle for; with it selected, the window title is expected
// to contain König.
const QString kSpid = QStringLiteral("könig_jan");

// The live targets of a code as "week:wh/mhg/bw/sg/anz", in week order.
QStringList targets(int ueb)
{
    QStringList out;
    // IFNULL keeps all five slots, so a week with only WH and MHG reads 45/820/// instead of
    // dropping them. Only rows with del N and spi S count, and spid is not filtered, so rows of
    // any athlete or framework plan with this exercise code appear.
    Mysql2()->Query(QString("SELECT wodate,CONCAT_WS('/',IFNULL(wh,''),IFNULL(mhg,''),IFNULL(bw,''),IFNULL(bwsg,''),"
                          "IFNULL(bwsganz,'')) FROM ueb WHERE ueb=%1 AND del=\"N\" AND spi=\"S\" ORDER BY wodate")
                      .arg(ueb));
    // Field(1) is wodate; right(5) keeps MM-DD, so 2024-01-29 becomes 01-29.
    while (Mysql2()->Next())
        out << Mysql2()->Field(1).right(5) + ":" + Mysql2()->Field(2);
    return out;
}

// The window opened next plans for these ids. With spid equal to mazid it opens the framework plan
// (title Rahmenorientierung), as frameworkPlanAsksBeforeSaving shows.
void choose(const QString& spid, const QString& mazid)
{
    IniFile()->WriteString("awsp_maz", "spid", spid);
    IniFile()->WriteString("awsp_maz", "mazid", mazid);
}

}  // namespace

// Grid layout as the tests use it. Row 0 holds headers that span an exercise's five columns, and
// row 2 onward are the weeks, so row 6 is week 5. Column 1 is the load, column 2 the WK/LG mark,
// and columns 5 to 9 exercise 1's WH, MHG, BW, SG and Anz. The next five columns, from 10, belong
// to exercise 3. Columns 45 and 46 hold the swap arrows. MHG and BW show a tenth of the stored
// value, so typing 80 stores 800.
class TestItpPlanungWindow : public QObject {
    Q_OBJECT

    // The planning window's controls.
    static TTeGrid* grid(const QWidget* w) { return Child<TTeGrid>(w, "Grid"); }
    // EBel takes the one-letter loads. Typing h, m and g into weeks 1 to 3 stores bel 2, 1 and 0
    // in wo.
    static TTeBelEdit* loadEditor(const QWidget* w) { return Child<TTeBelEdit>(w, "EBel"); }
    static QLineEdit* markEditor(const QWidget* w) { return Child<QLineEdit>(w, "EWKLG"); }
    static TTeClickEdit* numberEditor(const QWidget* w) { return Child<TTeClickEdit>(w, "EClick"); }
    static QComboBox* groupBox(const QWidget* w) { return Child<QComboBox>(w, "EAWUebung"); }
    // Ticking this box only changes the displayed averages, so it does not mark the plan changed.
    static QCheckBox* allWeeksBox(const QWidget* w) { return Child<QCheckBox>(w, "Challe_Wochen"); }
    static QPushButton* chartButton(const QWidget* w) { return Child<QPushButton>(w, "BChart"); }
    static QPushButton* templateButton(const QWidget* w) { return Child<QPushButton>(w, "BUebernahme"); }
    static QPushButton* undoButton(const QWidget* w) { return Child<QPushButton>(w, "Bzurueck"); }
    static QPushButton* deleteButton(const QWidget* w) { return Child<QPushButton>(w, "BLoeschen"); }
    static QPushButton* closeButton(const QWidget* w) { return Child<QPushButton>(w, "BSchliessen"); }
    static QPlainTextEdit* remarkEdit(const QWidget* w) { return Child<QPlainTextEdit>(w, "bem"); }

    // ShowActive shows and activates the window so that mouse and key events reach it. The
    // unique_ptr destroys the window when the test ends or when it is reassigned by a second open.
    std::unique_ptr<TFITP_Planung> open()
    {
        auto w = std::make_unique<TFITP_Planung>();
        ShowActive(w.get());
        return w;
    }
    // A click into a cell, as a person does.
    void click(TFITP_Planung& w, int col, int row)
    {
        // Clicking the viewport at the cell's centre goes through the grid's own mouse handling.
        // That handling is what opens the column's editor, or the chart editor in the chart row.
        const QRect r = grid(&w)->CellRect(col, row);
        QTest::mouseClick(grid(&w)->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // selectAll makes the typed text replace the cell's old value. The leave key both commits the
    // value and moves the edit cell: Return goes down a row, Right to the next column and Up a row
    // back.
    void type(QWidget* editor, const QString& text, Qt::Key leave = Qt::Key_Return)
    {
        QVERIFY(editor->isVisible());
        QVERIFY(editor->hasFocus());
        static_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, leave);
    }

private slots:
    // The connections are opened once for all tests and closed in cleanupTestCase; init supplies
    // each test's data.
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        SetWorkDir(TestProgramDir());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        ItpMacrocycle(kSpid, QString());
        // This row sits in week 5 (2024-01-29, grid row 6) with user orig. Saving must leave rows
        // nobody edited untouched, which the check of user after closing relies on.
        run("INSERT ueb SET spid=" + q(kSpid) + ",wodate=\"2024-01-29\",ueb=1,spi=\"S\",wh=20,mhg=805,bw=1025,"
            "bwsg=2,bwsganz=2,user=\"orig\"");
        choose(kSpid, kMaz);
        IniFile()->WriteBool("FEinstellungen", "steigerung_kg", true);
        // Each test starts with no recorded questions, so its comparisons see only what its own
        // clicks asked.
        Messages().Clear();
    }

    void planThreeWeeksByKeyboard()
    {
        auto w = open();
        QVERIFY(w->windowTitle().startsWith("ITP-Planung "));
        QVERIFY(w->windowTitle().contains("König"));
        // The exercise view has 47 columns; after the group change to the complexes, the window
        // has 31.
        QCOMPARE(grid(&*w)->ColCount(), 47);
        QCOMPARE(groupBox(&*w)->count(), 6);
        // week load of week 1, then down through weeks 2 and 3
        click(*w, 1, 2);
        QCOMPARE(grid(&*w)->Editor(), static_cast<QWidget*>(loadEditor(&*w)));
        type(loadEditor(&*w), "h");
        type(loadEditor(&*w), "m");
        type(loadEditor(&*w), "g");
        // WK/LG mark of week 1
        click(*w, 2, 2);
        type(markEditor(&*w), "WK Ö");
        // exercise 1: WH of weeks 1 to 3 by Enter, then right to MHG and up
        click(*w, 5, 2);
        QCOMPARE(grid(&*w)->Editor(), static_cast<QWidget*>(numberEditor(&*w)));
        type(numberEditor(&*w), "40");
        type(numberEditor(&*w), "45");
        type(numberEditor(&*w), "50", Qt::Key_Right);
        // Enter moved the edit cell from row 2 through row 3 to row 4, and Right then went from
        // column 5 to 6. The MHG values 85, 82 and 80 are therefore typed going up into weeks 3, 2
        // and 1.
        QCOMPARE(QPoint(grid(&*w)->EditCol(), grid(&*w)->EditRow()), QPoint(6, 4));
        type(numberEditor(&*w), "85", Qt::Key_Up);
        type(numberEditor(&*w), "82", Qt::Key_Up);
        type(numberEditor(&*w), "80", Qt::Key_Right);
        // BW of week 1 fills SG and Anz with 1
        type(numberEditor(&*w), "100", Qt::Key_Right);
        // A BW typed into a week with no SG and Anz gets 1 in both. Entering 3 for SG then
        // overwrites only SG.
        QCOMPARE(grid(&*w)->Cell(8, 2), QString("1"));
        QCOMPARE(grid(&*w)->Cell(9, 2), QString("1"));
        type(numberEditor(&*w), "3", Qt::Key_Right);  // SG 3
        type(numberEditor(&*w), "0", Qt::Key_Down);  // 0 is no value
        // The 0 typed into Anz is not taken, so the 1 set by the BW entry remains and is saved as
        // bwsganz 1.
        QCOMPARE(grid(&*w)->Cell(9, 2), QString("1"));
        // the average row follows at once
        QCOMPARE(grid(&*w)->Cell(5, w->Plan().AverageRow()), QString("39"));  // (40+45+50+20)/4
        remarkEdit(&*w)->setPlainText("Höhentraining in Kienbaum");
        QVERIFY(w->Changed());

        // Queued before the click because the question is asked while the close button's click is
        // still running.
        Messages().Answers << true;  // "Sollen die Daten gesichert werden?"
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QCOMPARE(Messages().Questions, QStringList({"Sollen die Daten gesichert werden?"}));
        QVERIFY(!w->isVisible());
        // Week 4 was never typed into and has no row. The week 5 row from init keeps its values,
        // and weeks 2 and 3 have empty BW, SG and Anz slots.
        QCOMPARE(targets(1), QStringList({"01-01:40/800/1000/3/1", "01-08:45/820///", "01-15:50/850///",
                                          "01-29:20/805/1025/2/2"}));
        QCOMPARE(value("SELECT user FROM ueb WHERE wodate=\"2024-01-29\""), QString("orig"));
        // CONCAT of bel and wklg per week in date order: week 1 is load 2 (h) with WK Ö, and weeks
        // 2 and 3 are loads 1 (m) and 0 (g).
        QCOMPARE(value("SELECT GROUP_CONCAT(CONCAT(bel,wklg) ORDER BY wodate) FROM wo"), QString("2WK Ö,1,0"));
        QCOMPARE(value("SELECT bem FROM maz_sp"), QString("Höhentraining in Kienbaum"));

        // reopened it shows exactly what was typed
        w = open();
        QStringList shown;
        // Reads load, WH, MHG and BW for weeks 1 to 3 (rows 2 to 4). The MHG and BW values appear
        // as typed, not as the stored 800 or 1000.
        for (int r = 2; r <= 4; ++r)
            shown << grid(&*w)->Cell(1, r) + "|" + grid(&*w)->Cell(5, r) + "|" + grid(&*w)->Cell(6, r) + "|"
                        + grid(&*w)->Cell(7, r);
        QCOMPARE(shown, QStringList({"h|40|80|100", "m|45|82|", "g|50|85|"}));
        QCOMPARE(grid(&*w)->Cell(2, 2), QString("WK Ö"));
        QCOMPARE(remarkEdit(&*w)->toPlainText(), QString("Höhentraining in Kienbaum"));
        // closing unchanged asks nothing and writes nothing
        Messages().Clear();
        // A window reopened and left untouched has nothing to save, so the close asks no question.
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QVERIFY(Messages().Questions.isEmpty());
    }

    void closingWithoutSaving()
    {
        auto w = open();
        // the averages over all weeks change no target: closing asks nothing
        QTest::mouseClick(allWeeksBox(&*w), Qt::LeftButton);
        QVERIFY(allWeeksBox(&*w)->isChecked());
        // Esc in the mark editor discards LG rather than closing the window, which the visibility
        // check confirms.
        QVERIFY(!w->Changed());
        // Esc in the mark editor takes back what was typed and keeps the
        // window open
        click(*w, 2, 3);
        QTest::keyClicks(markEditor(&*w), "LG");
        QTest::keyClick(markEditor(&*w), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        click(*w, 5, 2);
        type(numberEditor(&*w), "60");
        // Answering No to the save question closes without writing. Only init's week 5 row then
        // stays as a target.
        Messages().Answers << false;
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QCOMPARE(targets(1).size(), 1);
    }

    void groupChangeSavesAndShowsComplexes()
    {
        auto w = open();
        click(*w, 5, 3);
        type(numberEditor(&*w), "30");
        groupBox(&*w)->setFocus();
        // End picks the last group, the complexes. Changing the group saves the typed WH 30 of
        // week 2 without a question, as the following target check shows.
        QTest::keyClick(groupBox(&*w), Qt::Key_End);
        QCOMPARE(targets(1).first(), QString("01-08:30////"));
        QVERIFY(w->Plan().ComplexView());
        // The WH typed for exercise 1 shows in column 8, the column where K1 is typed below.
        QCOMPARE(grid(&*w)->ColCount(), 31);
        QCOMPARE(grid(&*w)->Cell(8, 3), QString("30"));
        // K1 60 and K2 20 in week 4
        click(*w, 8, 5);
        type(numberEditor(&*w), "60", Qt::Key_Right);
        // Each complex takes three columns, so Right from K1 in column 8 lands on K2 in column 11.
        QCOMPARE(grid(&*w)->EditCol(), 11);
        type(numberEditor(&*w), "20");
        // Column 5 holds the week's sum, 60 + 20 = 80. Columns 9 and 12 hold each complex's share
        // of it: 60/80 = 75 and 20/80 = 25.
        QCOMPARE(grid(&*w)->Cell(5, 5), QString("80"));
        QCOMPARE(grid(&*w)->Cell(9, 5), QString("75"));
        QCOMPARE(grid(&*w)->Cell(12, 5), QString("25"));
    }

    void frameworkPlanAsksBeforeSaving()
    {
        // The framework plan (spid kMaz) already has one target of exercise 3 in week 2. The
        // overwrite question must keep it unless confirmed.
        run("INSERT ueb SET spid=" + q(kMaz) + ",wodate=\"2024-01-08\",ueb=3,spi=\"S\",wh=10");
        choose(kMaz, kMaz);
        auto w = open();
        QVERIFY(w->windowTitle().startsWith("Rahmenorientierung "));
        click(*w, 10, 2);
        type(numberEditor(&*w), "25");
        Messages().Answers << false;
        // Declining the overwrite question makes Grid_Sichern return false, write nothing and keep
        // the plan marked changed. A second call asks again.
        QVERIFY(!w->Grid_Sichern());
        QCOMPARE(Messages().Questions,
                 QStringList({"Soll wirklich die Rahmenorientierung für diesen MAZ überschrieben werden???"}));
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE spid=" + q(kMaz)), QString("1"));
        QVERIFY(w->Changed());
        Messages().Answers << true;
        // Column 10 is exercise 3's WH, so the 25 typed into week 1 lands in the framework plan's
        // 2024-01-01 row.
        QVERIFY(w->Grid_Sichern());
        QCOMPARE(value("SELECT wh FROM ueb WHERE spid=" + q(kMaz) + " AND wodate=\"2024-01-01\""), QString("25"));
    }

    void undoSwapAndDelete()
    {
        auto w = open();
        click(*w, 5, 2);
        type(numberEditor(&*w), "40");
        QVERIFY(w->Grid_Sichern());
        click(*w, 5, 3);
        type(numberEditor(&*w), "44");
        QVERIFY(w->Grid_Sichern());
        // The count is three: init's week 5 row plus the two saved WH values of weeks 1 and 2.
        QCOMPARE(targets(1).size(), 3);

        // the arrow of week 1 swaps it with week 2: targets only
        Messages().Answers << true << false;
        // Column 45 is week 1's arrow to the next week. The first answer confirms the swap, and
        // the second declines swapping load and WK/LG, so only the exercise targets trade places.
        click(*w, 45, 2);
        QCOMPARE(Messages().Questions.first(),
                 QString("Woche 01/2024 mit Woche 02/2024 austauschen?\rEs werden alle Daten im ITP überschrieben!!!"));
        QCOMPARE(Messages().Questions.last(), QString("Bel. WK/LG austauschen?"));
        // After the swap, week 1 shows the 44 that was typed into week 2, and week 2 shows the 40
        // from week 1.
        QCOMPARE(grid(&*w)->Cell(5, 2), QString("44"));
        QCOMPARE(grid(&*w)->Cell(5, 3), QString("40"));
        // the last week has no next-week arrow, the first no previous-week arrow
        Messages().Clear();
        // Week 5, in row 6, is the last week, so it has no next-week arrow. Week 1 has no
        // previous-week arrow in column 46. Neither click asks anything.
        click(*w, 45, 6);
        click(*w, 46, 2);
        QVERIFY(Messages().Questions.isEmpty());

        // undo returns to the opening state
        Messages().Answers << true;
        // Undo goes back to the state at opening, past both saves, so only init's row remains and
        // week 1 is empty again.
        QTest::mouseClick(undoButton(&*w), Qt::LeftButton);
        QCOMPARE(targets(1), QStringList({"01-29:20/805/1025/2/2"}));
        QCOMPARE(grid(&*w)->Cell(5, 2), QString());

        // deletion by parts: only the exercise targets
        Messages().Clear();
        // The Delete button asks three questions in this order. Only the third (WH/MHG/BW for all
        // exercises) is confirmed, so loads, marks and complexes stay.
        Messages().Answers << false << false << true;
        QTest::mouseClick(deleteButton(&*w), Qt::LeftButton);
        QCOMPARE(Messages().Questions, QStringList({"a/g/m/h und WK/LG löschen?", "WH für K 1-5 und K 1-7 löschen?",
                                                    "WH/MHG/BW für alle TÜ löschen?"}));
        // The deletion also removes init's week 5 row, so no target of exercise 1 is left and row
        // 6 is empty.
        QVERIFY(targets(1).isEmpty());
        QCOMPARE(grid(&*w)->Cell(5, 6), QString());
    }

    // "Löschen" answered No throughout changes nothing, not even what was
    // typed; "Schliessen" asks with saving as Enter's answer.
    void typedWorkSurvivesDeleteDeclined()
    {
        auto w = open();
        click(*w, 5, 2);
        type(numberEditor(&*w), "60");
        Messages().Answers << false << false << false;
        QTest::mouseClick(deleteButton(&*w), Qt::LeftButton);
        QCOMPARE(Messages().Questions.size(), 3);
        // Every Delete question defaults to No, so Enter there deletes nothing. The save question
        // at closing defaults to Yes.
        QCOMPARE(Messages().Defaults, QList<bool>({false, false, false}));
        QCOMPARE(grid(&*w)->Cell(5, 2), QString("60"));
        QVERIFY(w->Changed());
        QCOMPARE(targets(1).size(), 1);

        Messages().Clear();
        Messages().Answers << true;
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QCOMPARE(Messages().Questions, QStringList({"Sollen die Daten gesichert werden?"}));
        QCOMPARE(Messages().Defaults, QList<bool>({true}));
        QCOMPARE(targets(1).first(), QString("01-01:60////"));
    }

    // A framework plan kept at closing keeps the window and what was typed.
    void frameworkKeptAtClosingKeepsTheWindow()
    {
        choose(kMaz, kMaz);
        auto w = open();
        click(*w, 10, 2);
        type(numberEditor(&*w), "25");
        // Closing asks to save first and then, since this is the framework plan, whether to
        // overwrite it. Answering No to the second keeps the window open.
        Messages().Answers << true << false;  // save: yes; overwrite the framework plan: no
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QVERIFY(w->isVisible());
        QCOMPARE(grid(&*w)->Cell(10, 2), QString("25"));
        // The framework plan had no rows for kMaz before this test, so a count of 0 shows nothing
        // was written.
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE spid=" + q(kMaz)), QString("0"));
        // the same for a change of the exercise group: the group stays
        Messages().Clear();
        // Changing the group also saves first, so it asks the overwrite question. Declining it
        // keeps group index 0 and the typed 25.
        Messages().Answers << false;
        groupBox(&*w)->setFocus();
        QTest::keyClick(groupBox(&*w), Qt::Key_End);
        QCOMPARE(groupBox(&*w)->currentIndex(), 0);
        QCOMPARE(grid(&*w)->Cell(10, 2), QString("25"));
        Messages().Answers << false;
        // No to the save question lets the window close without writing.
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void headerSpansAndDrawing()
    {
        auto w = open();
        // Row 0 spans exercise 1's columns 5 to 9. Column 8 reports 5 as its span start, and row 1
        // has single cells.
        QCOMPARE(grid(&*w)->Span(5, 0), 5);
        QCOMPARE(grid(&*w)->SpanStart(8, 0), 5);
        QCOMPARE(grid(&*w)->Span(5, 1), 1);
        QMap<QString, QRect> drawn;
        // Keeps the grid's own draw handler and calls it from the wrapper, so the image is still
        // painted. The wrapper only records the rects of header cells.
        auto draw = grid(&*w)->OnDrawCell;
        grid(&*w)->OnDrawCell = [&](QPainter& p, int c, int r, const QRect& rect) {
            if (r == 0)
                drawn.insert(QString::number(c), rect);
            draw(p, c, r, rect);
        };
        // Grabbing the viewport paints it, which fills drawn through the wrapped handler.
        const QImage image = grid(&*w)->viewport()->grab().toImage();
        QVERIFY(drawn.contains("5"));
        // A spanned header is drawn once, from its first column, with a rect covering all five
        // columns.
        QVERIFY(!drawn.contains("6") && !drawn.contains("9"));
        // one cell over the five columns of exercise 1
        QCOMPARE(drawn["5"].left(), grid(&*w)->CellRect(5, 0).left());
        QCOMPARE(drawn["5"].right(), grid(&*w)->CellRect(9, 0).right());
        // week rows in the colours of their exercise groups
        const QPoint even = grid(&*w)->CellRect(3, 2).center(), odd = grid(&*w)->CellRect(5, 2).center();
        // Columns 3 and 5 of the same week row are expected in two different colours.
        QCOMPARE(image.pixelColor(even + QPoint(8, 6)), QColor(0xFB, 0xFE, 0x81));
        QCOMPARE(image.pixelColor(odd + QPoint(0, 6)), QColor(0xFE, 0xFF, 0xC1));
        // the wheel does nothing
        QVERIFY(!grid(&*w)->WheelEnabled());
    }

    void chartEditorDragWithConnectedLoads()
    {
        // MHG 80 and BW 100 in week 5 of exercise 3
        run("INSERT ueb SET spid=" + q(kSpid) + ",wodate=\"2024-01-29\",ueb=3,spi=\"S\",wh=30,mhg=800,bw=1000,"
            "bwsg=2,bwsganz=3");
        // The row added here joins init's exercise 1 row, so week 5 has targets of both exercises.
        auto w = open();
        // the chart row under exercise 3's BW
        withChartEditor(*w, 12, [&](TFITP_Planung_Grafik& g) {
            QCOMPARE(g.windowTitle(), QString("MAZ 2024 ITP-Planung TÜ 3"));
            // The chart shows BW at the grid's scale, so the stored 1000 reads 100.
            QCOMPARE(g.ValueAt(g.BwSeries(), 5), 100.0);
            QCOMPARE(Child<QLabel>(&g, "LWh")->text(), QString("30 / 30 / 0,0"));
            // choose the BW line, tick "verbinden", drag week 5 up to 110
            QTest::mouseClick(Child<QCheckBox>(&g, "ChBWMHG"), Qt::LeftButton);
            // With BW and MHG tied together, dragging BW moves MHG by the same amount: BW 100 to
            // 110 takes MHG from 80 to 90.
            QVERIFY(Child<QCheckBox>(&g, "ChBWMHG")->isChecked());
            // The press at the point's pixel position picks the BW series as the one being
            // dragged.
            const QPoint from = g.PointPos(g.BwSeries(), 5);
            QTest::mousePress(Child<TKvrChart>(&g, "Chart"), Qt::LeftButton, Qt::NoModifier, from);
            QCOMPARE(g.DragSeries(), static_cast<QCPAbstractPlottable*>(g.BwSeries()));
            const QPoint to(from.x(), int(Child<TKvrChart>(&g, "Chart")->yAxis->coordToPixel(110)));
            // Sent by hand so the move event reports the left button as still held (buttons
            // Qt::LeftButton) during the drag.
            QMouseEvent move(QEvent::MouseMove, to, Child<TKvrChart>(&g, "Chart")->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(Child<TKvrChart>(&g, "Chart"), &move);
            QTest::mouseRelease(Child<TKvrChart>(&g, "Chart"), Qt::LeftButton, Qt::NoModifier, to);
            QCOMPARE(qRound(g.ValueAt(g.BwSeries(), 5)), 110);
            QCOMPARE(qRound(g.ValueAt(g.MhgSeries(), 5)), 90);
            // a double click on week 2 adds a BW point there
            const QPoint add(int(Child<TKvrChart>(&g, "Chart")->xAxis->coordToPixel(2)), int(Child<TKvrChart>(&g, "Chart")->yAxis->coordToPixel(95)));
            QTest::mouseDClick(Child<TKvrChart>(&g, "Chart"), Qt::LeftButton, Qt::NoModifier, add);
            // The double click adds a BW point of 95 in week 2. Saved, it becomes bw 950 with SG
            // and Anz 1, as the targets check shows.
            QCOMPARE(qRound(g.ValueAt(g.BwSeries(), 2)), 95);
            // Answers the take-over question asked by the editor's close button.
            Messages().Answers << true;
            QTest::mouseClick(Child<QPushButton>(&g, "BSchliessen"), Qt::LeftButton);
        });
        QCOMPARE(Messages().Questions, QStringList({"Sollen alle Änderungen übernommen werden?"}));
        // Week 5 keeps WH 30 and SG/Anz 2/3, with MHG 900 and BW 1100 from the drag.
        QCOMPARE(targets(3), QStringList({"01-08://950/1/1", "01-29:30/900/1100/2/3"}));
        // the grid shows it after the editor closed
        QCOMPARE(grid(&*w)->Cell(12, 6), QString("110"));
        QCOMPARE(grid(&*w)->Cell(11, 6), QString("90"));
    }

    // Runs drive on the chart editor once it is up, while the grid's chart
    // row cell of column col is clicked.
    void withChartEditor(TFITP_Planung& w, int col, const std::function<void(TFITP_Planung_Grafik&)>& drive)
    {
        // ran stays false if the chart editor never showed, which fails the QVERIFY after the
        // click.
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            // Only a visible TFITP_Planung_Grafik as the active modal widget counts; other ticks
            // return and wait for the next one.
            auto* g = qobject_cast<TFITP_Planung_Grafik*>(QApplication::activeModalWidget());
            if (!g || !g->isVisible())
                return;
            poll.stop();
            ran = true;
            // The destructor rejects the editor after drive, also when a failed QCOMPARE returns
            // early from drive. Without it the modal editor would stay open and the click would
            // not return.
            struct Closer {
                TFITP_Planung_Grafik* g;
                ~Closer() { g->reject(); }
            } closer{g};
            // Replotting first lays out the axes, so coordToPixel and PointPos give positions on
            // the shown chart.
            Child<TKvrChart>(g, "Chart")->replot();
            drive(*g);
        });
        poll.start();
        // The chart row's cell opens the editor for the column's exercise or complex.
        click(w, col, w.Plan().ChartRow());
        QVERIFY(ran);
    }

    // "Vorlage": the athlete's plan rebuilt from the cycle's framework plan,
    // scaled to the athlete's targets, and shown at once.
    void templateButtonRebuildsThePlan()
    {
        // With the athlete's targets set, the template scales MHG and BW by 1.2: 800 to 960 and
        // 1000 to 1200. WH, SG and Anz stay 10, 2 and 3.
        run("UPDATE maz_sp SET ziel_rei=1000,ziel_sto=1200 WHERE spid=" + q(kSpid));
        run("INSERT ueb SET spid=" + q(kMaz) + ",wodate=\"2024-01-01\",ueb=3,spi=\"S\",wh=10,mhg=800,bw=1000,"
            "bwsg=2,bwsganz=3,del=\"N\"");
        auto w = open();
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        // Waits for a modal widget other than the planning window itself, which is the template
        // dialog.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* v = QApplication::activeModalWidget();
            if (!v || v == w.get() || !v->isVisible())
                return;
            poll.stop();
            ran = true;
            auto* ro = v->findChild<QCheckBox*>("ChRO");
            // Clicks at x 6 so the click falls on the check box's indicator at its left edge.
            QTest::mouseClick(ro, Qt::LeftButton, {}, QPoint(6, ro->height() / 2));
            // Assigned, not appended, so the four answers replace anything left in the queue. Only
            // the last question is checked afterwards.
            Messages().Answers = {false, false, true, true};
            QTest::mouseClick(v->findChild<QPushButton*>("BOK"), Qt::LeftButton);
            // a template that was not taken must not leave the test waiting
            if (v->isVisible())
                static_cast<QDialog*>(v)->reject();
        });
        poll.start();
        QVERIFY(templateButton(&*w)->isEnabled());
        QTest::mouseClick(templateButton(&*w), Qt::LeftButton);
        QVERIFY(ran);
        QCOMPARE(Messages().Questions.last(), QString("WH/MHG/BW für TÜ 3 übernehmen?"));
        // The athlete's exercise 3 row now holds the scaled framework values.
        QCOMPARE(value("SELECT CONCAT_WS(\"/\",wh,mhg,bw,bwsg,bwsganz) FROM ueb WHERE ueb=3 AND del=\"N\" AND spid="
                       + q(kSpid)),
                 QString("10/960/1200/2/3"));
        // the exercise the framework plan does not hold stays as it was
        QCOMPARE(value("SELECT wh FROM ueb WHERE ueb=1 AND del=\"N\" AND spid=" + q(kSpid)), QString("20"));
    }

    void chartEditorOnAFrameworkPlanAsksTheFrameworkQuestion()
    {
        choose(kMaz, kMaz);
        auto w = open();
        withChartEditor(*w, 3, [&](TFITP_Planung_Grafik& g) {
            QCOMPARE(g.windowTitle(), QString("MAZ 2024 ITP-Planung K 1-7"));
            // a double click adds a WH bar in week 2
            const QPoint add(int(Child<TKvrChart>(&g, "Chart")->xAxis->coordToPixel(2)), int(Child<TKvrChart>(&g, "Chart")->yAxis2->coordToPixel(30)));
            QTest::mouseDClick(Child<TKvrChart>(&g, "Chart"), Qt::LeftButton, Qt::NoModifier, add);
            QCOMPARE(qRound(g.ValueAt(g.WhSeries(), 2)), 30);
            // a double click on a week that has a bar, or left of week 1, adds nothing
            QTest::mouseDClick(Child<TKvrChart>(&g, "Chart"), Qt::LeftButton, Qt::NoModifier, add + QPoint(0, -20));
            // Week 0.2 lies left of week 1, where a double click adds no bar.
            const QPoint left(int(Child<TKvrChart>(&g, "Chart")->xAxis->coordToPixel(0.2)), add.y());
            QTest::mouseDClick(Child<TKvrChart>(&g, "Chart"), Qt::LeftButton, Qt::NoModifier, left);
            QCOMPARE(g.Points(g.WhSeries()).size(), 1);
            // Take over the changes: yes. Overwrite the framework plan: no. Declining keeps the
            // editor open with its new bar.
            Messages().Answers << true << false;
            QTest::mouseClick(Child<QPushButton>(&g, "BSchliessen"), Qt::LeftButton);
            // the framework plan kept: the editor stays with the new bar
            QVERIFY(g.isVisible());
            QCOMPARE(g.Points(g.WhSeries()).size(), 1);
            // The take-over question defaults to Yes and the overwrite question to No.
            QCOMPARE(Messages().Defaults, QList<bool>({true, false}));
            // closed again, the changes are declined
        });
        // The third question comes from Closer's reject after drive, which asks the take-over
        // question again.
        QCOMPARE(Messages().Questions,
                 QStringList({"Sollen alle Änderungen übernommen werden?",
                              "Soll wirklich die Rahmenorientierung für diesen MAZ überschrieben werden???",
                              "Sollen alle Änderungen übernommen werden?"}));
        // The framework plan never received the bar, since kMaz still has no rows.
        QCOMPARE(value("SELECT COUNT(*) FROM ueb WHERE spid=" + q(kMaz)), QString("0"));
    }

    void chartEditorComparisonAlignedAtTheEnd()
    {
        // last year's three-week macrocycle with targets of exercise 3 in its
        // first and last week
        run("INSERT maz SET id=\"PREV\",bez=\"Vorjahr\",von=\"2023-01-02\",bis=\"2023-01-16\",sex=0");
        // The athlete also belongs to PREV, so PREV becomes one of the macrocycles offered for
        // comparison.
        run("INSERT maz_sp SET mazid=\"PREV\",spid=" + q(kSpid));
        run("INSERT ueb SET spid=" + q(kSpid) + ",wodate=\"2023-01-02\",ueb=3,spi=\"S\",wh=11");
        run("INSERT ueb SET spid=" + q(kSpid) + ",wodate=\"2023-01-16\",ueb=3,spi=\"S\",wh=33");
        auto w = open();
        withChartEditor(*w, 10, [&](TFITP_Planung_Grafik& g) {
            // RITP chooses the ITP comparison. No comparison series exists until a macrocycle is
            // chosen.
            QTest::mouseClick(Child<QRadioButton>(&g, "RITP"), Qt::LeftButton);
            QVERIFY(!g.ComparisonSeries());
            QCOMPARE(Child<TTeIDComboBox>(&g, "AWMazID")->count(), 3);
            Child<TTeIDComboBox>(&g, "AWMazID")->setFocus();
            QTest::keyClicks(Child<TTeIDComboBox>(&g, "AWMazID"), "03");
            // Typing into the combo box selects PREV, which creates the comparison series.
            QCOMPARE(Child<TTeIDComboBox>(&g, "AWMazID")->GetID(), QString("PREV"));
            // five weeks against three: the comparison starts two weeks
            // earlier, so both end together
            auto* bars = qobject_cast<QCPBars*>(g.ComparisonSeries());
            QVERIFY(bars);
            QStringList drawn;
            for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
                drawn << QString("%1=%2").arg(it->key).arg(it->value);
            // The comparison is shifted by 5 - 3 = 2 weeks so both plans end together. PREV's week
            // 1 (11) is drawn at week 3 and its week 3 (33) at week 5.
            QCOMPARE(drawn, QStringList({"3=11", "5=33"}));
            QTest::mouseClick(Child<QPushButton>(&g, "BSchliessen"), Qt::LeftButton);
        });
        // nothing moved: no question, nothing written
        QVERIFY(Messages().Questions.isEmpty());
    }

    void openedThroughTheChooserWithInfoChart()
    {
        // Stale ids force the chooser to show. Its choice of athlete must replace them.
        choose("stale", "stale");
        QStringList seen;
        QTimer poll;
        poll.setInterval(10);
        // The timer keeps running through both modals. The seen entries make each modal handled
        // once, in order.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* c = qobject_cast<TFAWSp_MAZ*>(modal); c && !seen.contains("chooser")) {
                seen << "chooser";
                // Selecting the athlete fills in the macrocycle kMaz.
                c->awspid()->SelectID(kSpid);
                QCOMPARE(c->awmazid()->GetID(), kMaz);
                QTest::mouseClick(c->findChild<QPushButton*>("BOK"), Qt::LeftButton);
            } else if (auto* w = qobject_cast<TFITP_Planung*>(modal); w && !seen.contains("grid")) {
                // The poll stops here, since no modal follows the planning window.
                seen << "grid";
                poll.stop();
                // Rejecting through the destructor closes the planning window even if a check
                // below fails, so OpenItpPlanung returns.
                struct Closer {
                    TFITP_Planung* w;
                    ~Closer() { w->reject(); }
                } closer{w};
                QCOMPARE(w->Spid(), kSpid);
                // The info window exists from the start but stays hidden until the chart button is
                // clicked.
                QVERIFY(w->InfoWindow() && !w->InfoWindow()->isVisible());
                // the info chart shows the chosen exercise's week 5 BW with its sets
                click(*w, 7, 6);
                // Column 7 row 6 is exercise 1's BW in week 5, so the info chart shows TÜ 1.
                QTest::mouseClick(chartButton(&*w), Qt::LeftButton);
                QVERIFY(w->InfoWindow()->isVisible());
                QCOMPARE(w->InfoWindow()->windowTitle(), QString("ITP-Planung TÜ 1"));
                QTest::mouseClick(chartButton(&*w), Qt::LeftButton);
                QVERIFY(!w->InfoWindow()->isVisible());
                QTest::mouseClick(chartButton(&*w), Qt::LeftButton);
                // The chart button toggles the info window. The close button also hides it when it
                // is showing.
                QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
                QVERIFY(!w->InfoWindow()->isVisible());
            }
        });
        poll.start();
        OpenItpPlanung(nullptr);
        // Both modals were seen, the chooser before the planning window.
        QCOMPARE(seen, QStringList({"chooser", "grid"}));
    }
};

LOM_WINDOW_TEST_MAIN(TestItpPlanungWindow)
#include "tst_itp_planung.moc"
