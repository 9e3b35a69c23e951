#include "windowtestsupport.h"

#include "ezusatzinfo2.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "files.h"
#include "info.h"
#include "teclickedit.h"
#include "tegrid.h"
#include "tewoedit.h"
#include "worker.h"
#include "zusatzinfo.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <thread>

namespace {

const QString kSpid = QStringLiteral("m\"ller_anna");  // a quote in the id must not break a statement
// Week 2/2005 runs from Monday 2005-01-10 to Sunday 2005-01-16.
const QString kWeek = QStringLiteral("2/2005");
const QString kMonday = QStringLiteral("2005-01-10");

QString q(const QString& s)
{
    return "\"" + TMysqlObj::Escape(s) + "\"";
}

void writeDefinitions(const QByteArray& bytes)
{
    QFile f(ZusatzinfoFileName());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The live rows of the athlete as "code|day|value", ordered.
QStringList liveRows()
{
    QStringList out;
    Mysql2()->Query("SELECT art,von,info_zahl FROM spinfo WHERE spid=" + q(kSpid) + " AND del=\"N\" ORDER BY art,von");
    while (Mysql2()->Next())
        out << Mysql2()->Field(1) + "|" + Mysql2()->Field(2) + "|" + Mysql2()->Field(3);
    return out;
}

}  // namespace

class TestZusatzinfo : public QObject {
    Q_OBJECT

    // The window's controls.
    static TTeGrid* grid(const QWidget* w) { return Child<TTeGrid>(w, "Grid"); }
    static TTeClickEdit* editor(const QWidget* w) { return Child<TTeClickEdit>(w, "EClick"); }
    static TTeWoEdit* weekEdit(const QWidget* w) { return Child<TTeWoEdit>(w, "Ewodate"); }
    static QPushButton* closeButton(const QWidget* w) { return Child<QPushButton>(w, "BSchliessen"); }

    // A shown window on the test week; the caller drives and closes it.
    std::unique_ptr<TFEZusatzinfo2> open(const QString& week = kWeek)
    {
        auto w = std::make_unique<TFEZusatzinfo2>();
        weekEdit(&*w)->setText(week);
        w->SetAthlete(kSpid);
        w->show();
        return w;
    }
    // Chooses a cell, types text into the value editor and leaves it with Enter.
    void enter(TFEZusatzinfo2& w, int col, int row, const QString& text)
    {
        QVERIFY(grid(&w)->SelectCell(col, row));
        QCOMPARE(grid(&w)->Editor(), static_cast<QWidget*>(editor(&w)));
        editor(&w)->setText(text);
        QTest::keyClick(editor(&w), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        SetWorkDir(TestProgramDir());
        Mysql2()->Query("INSERT sp SET spid=" + q(kSpid) + ",name=\"M\\\"ller\",vorname=\"Anna\"");
        QVERIFY(Mysql2()->LastError().isEmpty());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        QFile::remove(ZusatzinfoFileName());
        Mysql2()->Query("DELETE FROM spinfo");
        Messages().Clear();
    }

    void definitionsFileCreatedWithDefaults()
    {
        auto w = open();
        QByteArray expected =
            "Bezeichnung;Art;Length;Dezimal;Min;Max;Anfang;Diff;Einheit,Art\r\n"
            "K\xF6rpergewicht;KG;5;2;20;200;100,00;0,1;kg;MAX\r\n"
            "K\xF6rperh\xF6he;KH;3;0;130;220;170;1;cm;MAX\r\n"
            "K\xF6rperfett;KF;4;1;2;40;20;0,1;%;MIN\r\n"
            "Creatin;CRE;3;0;0;500;0;5;g;SUM\r\n"
            "Glutaplast;GPL;3;0;0;500;0;5;g;SUM\r\n"
            "Protiplast;PPL;3;0;0;500;0;5;g;SUM\r\n"
            "Regenaplast;RPL;3;0;0;500;0;5;g;SUM\r\n"
            "Energoplast;EPL;3;0;0;500;0;5;g;SUM\r\n"
            "Protipur;PP;3;0;0;500;0;5;g;SUM\r\n"
            "Omega 3;OM3;3;0;0;500;0;5;g;SUM\r\n"
            "CH alpha;CHA;3;0;0;500;0;5;g;SUM\r\n";
        QFile f(ZusatzinfoFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);

        QCOMPARE(w->Defs().size(), 11);
        QCOMPARE(grid(&*w)->RowCount(), 13);
        QCOMPARE(grid(&*w)->ColCount(), 8);
        QCOMPARE(grid(&*w)->Cell(0, 2), QString("Körpergewicht"));
        QCOMPARE(grid(&*w)->Cell(0, 12), QString("CH alpha"));
        QCOMPARE(grid(&*w)->Cell(1, 0), QString("Montag"));
        QCOMPARE(grid(&*w)->Cell(7, 0), QString("Sonntag"));
        QCOMPARE(grid(&*w)->Cell(1, 1), QString("10.01.2005"));
        QCOMPARE(grid(&*w)->Cell(7, 1), QString("16.01.2005"));
        QCOMPARE(grid(&*w)->ColWidth(0), 120);
        QCOMPARE(grid(&*w)->ColWidth(7), 70);
        QCOMPARE(w->windowTitle(), QString("M\"ller, Anna"));

        // an existing file is read as it stands, an empty line counting as an item
        w.reset();
        writeDefinitions("header\r\nA;AA;3;0;0;9;0;1;x;SUM\r\n\r\nB;BB\r\n");
        w = open();
        QCOMPARE(w->Defs().size(), 3);
        QCOMPARE(w->Defs()[2].Code, QString("BB"));
        QCOMPARE(w->Defs()[2].Maximum, 0);
    }

    void enteredValueStoredAndShown()
    {
        auto w = open();
        enter(*w, 2, 2, "85,5");  // body weight on Tuesday
        // Enter moved the editor one item down on the same day
        QCOMPARE(grid(&*w)->EditCol(), 2);
        QCOMPARE(grid(&*w)->EditRow(), 3);
        QCOMPARE(grid(&*w)->Cell(2, 2), QString("85,5"));
        QVERIFY(w->Changed());
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(liveRows(), QStringList({"KG|2005-01-11|8550"}));
        Mysql2()->Query("SELECT user FROM spinfo WHERE art=\"KG\"");
        QVERIFY(Mysql2()->Next());
        QCOMPARE(Mysql2()->Field(1), QString("tester"));

        w = open();
        QCOMPARE(grid(&*w)->Cell(2, 2), QString("85,50"));
        // without a chosen cell nothing is written again
        Mysql2()->Query("UPDATE spinfo SET user=\"other\"");
        w->BSchliessenClick();
        QCOMPARE(Mysql2()->QueryValue("SELECT user FROM spinfo WHERE art=\"KG\""), QString("other"));
    }

    // The close box keeps what was typed, even a value still in the editor;
    // Esc in the editor takes back what was typed into its cell, and a
    // second Esc closes the window, keeping what was typed before.
    void closedAnyWaySaves_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close box") << false;
    }
    void closedAnyWaySaves()
    {
        QFETCH(bool, escape);
        auto w = open();
        enter(*w, 3, 2, "81,5");
        QVERIFY(grid(&*w)->SelectCell(4, 2));
        QTest::keyClicks(editor(&*w), "82");
        if (escape) {
            QTest::keyClick(editor(&*w), Qt::Key_Escape);  // the cell as it was: empty
            QCOMPARE(editor(&*w)->text(), QString());
            QVERIFY(w->isVisible());
            QTest::keyClick(editor(&*w), Qt::Key_Escape);
        } else {
            w->close();
        }
        QVERIFY(!w->isVisible());
        QCOMPARE(liveRows(), escape ? QStringList({"KG|2005-01-12|8150"})
                                    : QStringList({"KG|2005-01-12|8150", "KG|2005-01-13|8200"}));
    }

    void codeLongerThanItsColumnIsRefused()
    {
        // an eleven-character code would be cut to ten by the server and its
        // values never found again
        writeDefinitions("header\r\nLang;ABCDEFGHIJK;3;0;0;999;0;1;x;SUM\r\nKurz;ABCDEFGHIJ;3;0;0;999;0;1;x;SUM\r\n");
        auto w = open();
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("ABCDEFGHIJK"));
        enter(*w, 1, 2, "5");
        enter(*w, 1, 3, "7");
        w->BSchliessenClick();
        QCOMPARE(liveRows(), QStringList({"ABCDEFGHIJ|2005-01-10|7"}));
    }

    void editorRules()
    {
        auto w = open();
        enter(*w, 1, 5, "20");   // creatine Monday
        enter(*w, 2, 5, "0");    // 0 is no value: the cell stays empty
        QCOMPARE(grid(&*w)->Cell(2, 5), QString());
        enter(*w, 1, 5, "0");    // nor does it change a filled cell
        QCOMPARE(grid(&*w)->Cell(1, 5), QString("20"));
        enter(*w, 1, 4, "1");    // below the minimum 2 of body fat
        QCOMPARE(grid(&*w)->Cell(1, 4), QString("2"));
        enter(*w, 3, 4, "99");   // above the maximum 40: the editor's bounds apply
        QCOMPARE(grid(&*w)->Cell(3, 4), QString("40"));
        enter(*w, 3, 4, "");     // deleting the text empties the cell
        QCOMPARE(grid(&*w)->Cell(3, 4), QString());

        // the first click into an empty cell puts the start value in
        QVERIFY(grid(&*w)->SelectCell(5, 2));
        editor(&*w)->StepValue(true);
        // (the typing limit of 5 characters cuts the last zero of "100,00")
        QCOMPARE(editor(&*w)->text(), QString("100,0"));
        grid(&*w)->CloseEditor();
        QCOMPARE(grid(&*w)->Cell(5, 2), QString("100,0"));
        w->BSchliessenClick();
        QCOMPARE(liveRows(), QStringList({"CRE|2005-01-10|20", "KF|2005-01-10|20", "KG|2005-01-14|10000"}));
    }

    // Values of 1000 and above keep their value however often the week is
    // saved again; codes and names with quotes round-trip.
    void largeValuesAndQuotesSurviveResaving()
    {
        writeDefinitions("Bezeichnung;Art;Length;Dezimal;Min;Max;Anfang;Diff;Einheit,Art\r\n"
                         "Schritte \"Tag\";S\"T;7;1;0;99999;0;1;x;SUM\r\n"
                         "Kalorien;KAL;5;0;0;99999;0;100;kcal;SUM\r\n");
        auto w = open();
        QCOMPARE(grid(&*w)->Cell(0, 2), QString("Schritte \"Tag\""));
        enter(*w, 1, 2, "12345,6");
        enter(*w, 1, 3, "1000");
        enter(*w, 7, 3, "25000");
        w->BSchliessenClick();
        const QStringList expected({"KAL|2005-01-10|1000", "KAL|2005-01-16|25000", "S\"T|2005-01-10|123456"});
        QCOMPARE(liveRows(), expected);

        for (int round = 0; round < 2; ++round) {
            w = open();
            QCOMPARE(grid(&*w)->Cell(1, 2), QString("12345,6"));
            QCOMPARE(grid(&*w)->Cell(1, 3), QString("1000"));
            // choosing a cell marks the week changed, so it is written again
            QVERIFY(grid(&*w)->SelectCell(4, 3));
            w->BSchliessenClick();
            QCOMPARE(liveRows(), expected);
        }
        // the rewrite left no stale live row behind
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM spinfo WHERE del=\"N\""), 3);
    }

    void emptiedCellStaysDeleted()
    {
        auto w = open();
        enter(*w, 1, 2, "80");
        enter(*w, 2, 2, "81");
        w->BSchliessenClick();
        w = open();
        enter(*w, 1, 2, "");
        w->BSchliessenClick();
        QCOMPARE(liveRows(), QStringList({"KG|2005-01-11|8100"}));
        QCOMPARE(Mysql2()->QueryValue("SELECT del FROM spinfo WHERE art=\"KG\" AND von=\"2005-01-10\""), QString("Y"));
    }

    void weekChangeSavesFirst()
    {
        auto w = open();
        enter(*w, 1, 2, "70");
        weekEdit(&*w)->setText("3/2005");
        QCOMPARE(liveRows(), QStringList({"KG|2005-01-10|7000"}));
        QCOMPARE(w->Monday(), QString("2005-01-17"));
        QCOMPARE(grid(&*w)->Cell(1, 1), QString("17.01.2005"));
        QCOMPARE(grid(&*w)->Cell(1, 2), QString());
        QVERIFY(!editor(&*w)->isVisible());
        // texts on the way to a week name none
        weekEdit(&*w)->setText("4");
        QCOMPARE(w->Monday(), QString("2005-01-17"));
        weekEdit(&*w)->setText("2/2005");
        QCOMPARE(grid(&*w)->Cell(1, 2), QString("70,00"));
    }

    void enterInLastRowMovesToNextDay()
    {
        auto w = open();
        QVERIFY(grid(&*w)->SelectCell(3, 12));
        QTest::keyClick(editor(&*w), Qt::Key_Return);
        QCOMPARE(grid(&*w)->EditCol(), 4);
        QCOMPARE(grid(&*w)->EditRow(), 2);
        QVERIFY(editor(&*w)->isVisible());
        // other keys reach the editor
        QTest::keyClick(editor(&*w), Qt::Key_5);
        QCOMPARE(editor(&*w)->text(), QString("5"));
        grid(&*w)->CloseEditor();
    }

    void gridNavigation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("toCol");
        QTest::addColumn<int>("toRow");
        // data cells are columns 1..3, rows 2..4
        QTest::newRow("down") << int(Qt::Key_Down) << 1 << 2 << 1 << 3;
        QTest::newRow("enter last row") << int(Qt::Key_Return) << 1 << 4 << 2 << 2;
        QTest::newRow("enter last cell") << int(Qt::Key_Enter) << 3 << 4 << 3 << 4;
        QTest::newRow("right") << int(Qt::Key_Right) << 1 << 2 << 2 << 2;
        QTest::newRow("right last col") << int(Qt::Key_Right) << 3 << 2 << 1 << 3;
        QTest::newRow("right last cell") << int(Qt::Key_Right) << 3 << 4 << 3 << 4;
        QTest::newRow("up") << int(Qt::Key_Up) << 2 << 3 << 2 << 2;
        QTest::newRow("up first row") << int(Qt::Key_Up) << 2 << 2 << 1 << 2;
        QTest::newRow("up first cell") << int(Qt::Key_Up) << 1 << 2 << 1 << 2;
        QTest::newRow("left") << int(Qt::Key_Left) << 3 << 3 << 2 << 3;
        QTest::newRow("left first col") << int(Qt::Key_Left) << 1 << 3 << 1 << 2;
    }
    void gridNavigation()
    {
        QFETCH(int, key);
        QFETCH(int, col);
        QFETCH(int, row);
        TTeGrid g;
        g.SetColCount(4);
        g.SetRowCount(5);
        g.SetFixedCols(1);
        g.SetFixedRows(2);
        QVERIFY(g.NextCell(key, col, row));
        QTEST(col, "toCol");
        QTEST(row, "toRow");
        QVERIFY(!g.NextCell(Qt::Key_A, col, row));
        QVERIFY(!g.SelectCell(0, 3));  // fixed cells are never current
        QVERIFY(!g.SelectCell(1, 1));
    }

    void gridClickAndScrolling()
    {
        TTeGrid g;
        g.resize(200, 100);
        g.SetColCount(10);
        g.SetRowCount(10);
        g.SetFixedCols(1);
        g.SetFixedRows(1);
        QList<QPoint> chosen;
        g.OnSelectCell = [&](int c, int r) { chosen << QPoint(c, r); };
        g.show();
        QVERIFY(WaitExposed(&g));
        const QRect cell = g.CellRect(2, 3);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(chosen, QList<QPoint>({QPoint(2, 3)}));
        // a click on a header chooses nothing
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(0, 0).center());
        QCOMPARE(chosen.size(), 1);
        // choosing a far cell scrolls it into view while the headers stay
        QVERIFY(g.SelectCell(9, 9));
        QVERIFY(g.viewport()->rect().contains(g.CellRect(9, 9)));
        QCOMPARE(g.CellRect(0, 0).topLeft(), QPoint(0, 0));
        int c, r;
        QVERIFY(g.CellAt(g.CellRect(9, 9).center(), c, r));
        QCOMPARE(QPoint(c, r), QPoint(9, 9));
        // arrow keys on the grid move the current cell
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(QPoint(g.Col(), g.Row()), QPoint(8, 9));
        g.SetWheelEnabled(false);
        const int before = g.verticalScrollBar()->value();
        QWheelEvent wheel(QPointF(50, 50), g.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &wheel);
        QCOMPARE(g.verticalScrollBar()->value(), before);
    }

    void helpers_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("kg") << qint64(8550) << 2 << "85,50";
        QTest::newRow("whole") << qint64(170) << 0 << "170";
        QTest::newRow("thousands") << qint64(1234567) << 1 << "123456,7";
        QTest::newRow("small") << qint64(5) << 2 << "0,05";
        QTest::newRow("negative") << qint64(-25) << 1 << "-2,5";
    }
    void helpers()
    {
        QFETCH(qint64, stored);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(ZusatzinfoValueText(stored, decimals), text);
        QCOMPARE(ZusatzinfoStoredValue(text, decimals), stored);
    }

    // A save that meets a report reading its table waits for the report's
    // statement: meanwhile the waiting window says what the save waits for
    // and the window still paints; once the statement is over the save runs
    // whole. The report's statement runs until a referee on a connection of
    // its own has seen the save wait in the server's process list and the
    // window has shown the wait.
    void saveWaitingForAReportSaysSo()
    {
        const QString waits = "Die Speicherung wartet, bis der Bericht seine Daten gelesen hat …";
        // rows of another athlete for the report to read
        for (const char* day : {"2005-01-10", "2005-01-11", "2005-01-12"})
            Mysql2()->Query(QString("REPLACE spinfo SET spid=\"andere\",art=\"KG\",von=\"%1\",info_zahl=7000").arg(day));
        TFInfo info;
        SetFInfo(&info);
        const auto restore = qScopeGuard([] { SetFInfo(nullptr); });
        auto w = open();
        enter(*w, 2, 2, "85,5");

        std::atomic<int> reportId{0};
        std::atomic<bool> shown{false}, reportEnded{false}, saveSeenWaiting{false};
        std::thread report([&] {
            RunInWorker([&] {
                TMysqlObj own;
                if (own.Connect("localhost", "tester", "", "zudevivid", false)) {
                    own.SetShowErrors(false);
                    reportId = own.QueryInt("SELECT CONNECTION_ID()");
                    // (until the referee ends it)
                    own.Query("SELECT SLEEP(86400), \"report\" FROM spinfo");
                }
            }, waits);
            reportEnded = true;
        });
        const auto reportRuns = [&] {
            return Mysql2()->QueryInt(QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND "
                                              "INFO LIKE '%report%' AND INFO NOT LIKE '%PROCESSLIST%'")
                                          .arg(reportId.load()));
        };
        LOM_TRY_VERIFY(reportId.load() != 0);
        LOM_TRY_COMPARE(reportRuns(), 1);
        // the referee ends the report's statement once the window has shown
        // the wait, however long that takes
        std::thread referee([&] {
            TMysqlObj::ThreadInit();
            {
                TMysqlObj own;
                if (own.Connect("localhost", "tester", "", "zudevivid", false)) {
                    own.SetShowErrors(false);
                    while (!shown) {
                        if (!saveSeenWaiting
                            && own.QueryInt("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                                            "'Waiting for table%' AND INFO LIKE '%spinfo%' AND INFO NOT LIKE '%PROCESSLIST%'")
                                > 0)
                            saveSeenWaiting = true;
                        QThread::msleep(20);
                    }
                    own.Query(QString("KILL QUERY %1").arg(reportId.load()));
                }
            }
            TMysqlObj::ThreadEnd();
        });

        // what the window shows while the save waits, looked at by a timer
        // (timers run meanwhile)
        struct TPaints : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::Paint;
                return false;
            }
        } paints;
        grid(&*w)->installEventFilter(&paints);
        int paintsAtNotice = -1;
        bool repainted = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (paintsAtNotice < 0 && info.isVisible() && info.LInfo2()->text() == waits && saveSeenWaiting) {
                paintsAtNotice = paints.count;
                grid(&*w)->update();
            } else if (paintsAtNotice >= 0 && paints.count > paintsAtNotice && !repainted) {
                repainted = true;
                shown = true;
            }
        });
        look.start(10);
        QTest::mouseClick(closeButton(&*w), Qt::LeftButton);  // saves on the way out
        look.stop();
        shown = true;
        referee.join();
        report.join();
        QVERIFY(saveSeenWaiting);
        QVERIFY(paintsAtNotice >= 0);
        QVERIFY(repainted);
        QVERIFY(reportEnded);
        QVERIFY(info.isHidden());
        QVERIFY(!w->isVisible());
        QCOMPARE(liveRows(), QStringList({"KG|2005-01-11|8550"}));
        QVERIFY(Messages().Texts.isEmpty());
    }

    void aggregateWhitelist()
    {
        QCOMPARE(ZusatzinfoAggregate("max"), QString("MAX"));
        QCOMPARE(ZusatzinfoAggregate(" Sum "), QString("SUM"));
        QCOMPARE(ZusatzinfoAggregate("MIN"), QString("MIN"));
        QCOMPARE(ZusatzinfoAggregate("AVG"), QString());
        QCOMPARE(ZusatzinfoAggregate("MAX(info_zahl));DROP TABLE sp;--"), QString());
        // a half rounds to the even neighbour
        QCOMPARE(ZusatzinfoStoredValue("0,125", 2), qint64(12));
        QCOMPARE(ZusatzinfoStoredValue("0,135", 2), qint64(14));
    }
};

LOM_WINDOW_TEST_MAIN(TestZusatzinfo)
#include "tst_zusatzinfo.moc"
