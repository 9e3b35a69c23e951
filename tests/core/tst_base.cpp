/*
 * Unit tests of the base helpers: week texts "ww/yyyy" and their dates, numbers with a decimal
 * comma written and read, half-to-even rounding, fields of separated lists, HTML border styles,
 * the work folder, the stopwatch, folder checks, and memory going back to the system after a
 * thread's work. Each data-driven test has a _data slot whose rows feed the slot of the same name
 * through QFETCH.
 */
#include "testsupport.h"

#include "dates.h"
#include "numbers.h"
#include "lists.h"
#include "files.h"
#include "stopwatch.h"
#include "html.h"
#include "memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

class TestKvrUnit : public QObject {
    Q_OBJECT
private slots:
    void weekOfDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("week");
        // Week 1 is the week holding the year's first Thursday, so Saturday 1 Jan 2005 still lies
        // in week 53 of 2004.
        QTest::newRow("Sat 1 Jan 2005 belongs to 2004") << QDate(2005, 1, 1) << "53/2004";
        QTest::newRow("Fri 31 Dec 2004") << QDate(2004, 12, 31) << "53/2004";
        // Thursday 3 Jan 2008 falls in the week that begins on Monday 31 Dec 2007, so that Monday
        // is already week 01/2008.
        QTest::newRow("Mon 31 Dec 2007 is week 1 of 2008") << QDate(2007, 12, 31) << "01/2008";
        QTest::newRow("Thu 1 Jan 2009") << QDate(2009, 1, 1) << "01/2009";
        // The first Thursday of 2010 is 7 Jan, so week 1 begins on Monday 4 Jan and Sunday 3 Jan
        // belongs to 53/2009.
        QTest::newRow("Sun 3 Jan 2010") << QDate(2010, 1, 3) << "53/2009";
        QTest::newRow("mid year") << QDate(2005, 7, 5) << "27/2005";
        // An invalid date gives an empty text, not a week.
        QTest::newRow("invalid") << QDate() << "";
    }
    void weekOfDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, week);
        QCOMPARE(WeekOfDate(date), week);
    }

    void weekOfDateIgnoresTime()
    {
        // a Sunday late in the evening stays in its own week
        QCOMPARE(WeekOfDate(QDateTime(QDate(2005, 7, 10), QTime(23, 0))), QString("27/2005"));
    }

    void week1Monday()
    {
        QCOMPARE(Week1Monday(2010), QDate(2010, 1, 4));
        // 4 Jan 2008 is a Friday, so week 1 of 2008 begins on the Monday before it, in the
        // previous year.
        QCOMPARE(Week1Monday(2008), QDate(2007, 12, 31));
        QCOMPARE(Week1Monday(2005), QDate(2005, 1, 3));
    }

    void weekToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("monday");  // invalid: the current date is expected
        QTest::newRow("one digit") << "1/2007" << QDate(2007, 1, 1);
        QTest::newRow("two digits") << "01/2007" << QDate(2007, 1, 1);
        // A two-digit year is read as 19xx, and week 27 begins 26 weeks after the Monday of week
        // 1.
        QTest::newRow("two-digit year is 19xx") << "27/05" << Week1Monday(1905).addDays(7 * 26);
        QTest::newRow("week 53") << "53/2004" << QDate(2004, 12, 27);
        QTest::newRow("no slash") << "272005" << QDate();
        QTest::newRow("empty") << "" << QDate();
        // The slash must come after one or two digits; a three-digit week is rejected.
        QTest::newRow("slash too late") << "123/2005" << QDate();
        QTest::newRow("letters") << "ab/2005" << QDate();
        QTest::newRow("week 99 of 9999") << "99/9999" << QDate();
        QTest::newRow("week 0") << "00/2008" << QDate();
        QTest::newRow("week 54") << "54/2004" << QDate();
        // Year 9999 has 52 weeks; its last one begins on 27 Dec.
        QTest::newRow("last week of 9999") << "52/9999" << QDate(9999, 12, 27);
        // A week whose Monday lies before the year 1000 is rejected, while week 2 of 1000 begins
        // on 6 Jan 1000 and is accepted.
        QTest::newRow("week 1 of 1000 begins in 999") << "1/1000" << QDate();
        // Only four digits of the year are read, so "100000" gives the year 1000, whose week 1 is
        // rejected as above.
        QTest::newRow("year read from four digits: 1000") << "1/100000" << QDate();
        QTest::newRow("week 2 of 1000") << "02/1000" << QDate(1000, 1, 6);
    }
    void weekToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, monday);
        const QDateTime d = WeekToDate(text);
        // A valid result is that Monday at midnight; a rejected text gives the current date and
        // time, checked to within five seconds.
        if (monday.isValid()) {
            QCOMPARE(d.date(), monday);
            QCOMPARE(d.time(), QTime(0, 0));
        } else {
            QVERIFY(qAbs(d.secsTo(QDateTime::currentDateTime())) < 5);
        }
    }

    void isWeekText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("week");
        QTest::newRow("week") << "49/2026" << true;
        QTest::newRow("first") << "01/2026" << true;
        QTest::newRow("53 of a 53-week year") << "53/2026" << true;
        // 2026 begins on a Thursday and has 53 weeks; 2025 has 52, so week 53 of 2025 is not a
        // week.
        QTest::newRow("53 of a 52-week year") << "53/2025" << false;
        QTest::newRow("week 0") << "00/2026" << false;
        // Only complete texts count, with two week digits and four year digits; input still being
        // typed is false.
        QTest::newRow("one digit typed") << "4" << false;
        QTest::newRow("separator placed") << "49/" << false;
        QTest::newRow("two-digit year on its way") << "49/20" << false;
        QTest::newRow("three-digit year") << "49/202" << false;
        QTest::newRow("one-digit week") << "4/2026" << false;
        QTest::newRow("year 999") << "01/0999" << false;
        QTest::newRow("first week of 1000, begun in 999") << "01/1000" << false;
        QTest::newRow("second week of 1000") << "02/1000" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "ab/2026" << false;
    }
    void isWeekText()
    {
        QFETCH(QString, text);
        QFETCH(bool, week);
        QCOMPARE(IsWeekText(text), week);
    }

    void floatToDezText_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // With decimals -1 the value is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
        QTest::newRow("truncate positive") << -1 << 2.9 << "2";
        QTest::newRow("truncate negative") << -1 << -2.9 << "-2";
        // Exact halves round away from zero here (2.25 gives 2,3, -1.25 gives -1,3, 12.5 gives
        // 13), unlike RoundHalfEven.
        QTest::newRow("one decimal of 2.25") << 1 << 2.25 << "2,3";
        QTest::newRow("NaN") << 2 << NaN << "";
        QTest::newRow("NaN truncated") << -1 << NaN << "";
        QTest::newRow("zero decimals") << 0 << 12.5 << "13";
        QTest::newRow("padding") << 2 << 3.0 << "3,00";
        QTest::newRow("small") << 1 << 0.04 << "0,0";
        // -0.04 rounds to zero and loses its sign.
        QTest::newRow("negative small is not -0") << 1 << -0.04 << "0,0";
        QTest::newRow("negative") << 1 << -1.25 << "-1,3";
        QTest::newRow("carry") << 1 << 9.96 << "10,0";
        QTest::newRow("large") << 0 << 123456.0 << "123456";
        QTest::newRow("eight significant digits") << 3 << 1234.56789 << "1234,568";
        // Cutting works past the 64-bit integer range, so 1e19 and 2^63 are written with all their
        // digits; infinity and NaN give empty text.
        QTest::newRow("truncated beyond 64 bits") << -1 << 1e19 << "10000000000000000000";
        QTest::newRow("truncated 2^63") << -1 << 9223372036854775808.0 << "9223372036854775808";
        QTest::newRow("truncated infinity") << -1 << std::numeric_limits<double>::infinity() << "";
    }
    void floatToDezText()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FloatToDezText(decimals, value), text);
    }

    void textToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // The text may use a point or a comma, and blanks are trimmed; TextToInt rounds halves to
        // even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        QTest::newRow("point") << "2.5" << 2.5 << 2;
        QTest::newRow("comma") << "2,5" << 2.5 << 2;
        QTest::newRow("half to even up") << "3,5" << 3.5 << 4;
        QTest::newRow("negative half") << "-2,5" << -2.5 << -2;
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("letters") << "abc" << 0.0 << 0;
        // Text that is not one plain number, including "inf", reads as 0.
        QTest::newRow("two separators") << "1.2,3" << 0.0 << 0;
        QTest::newRow("blanks") << " 7 " << 7.0 << 7;
        QTest::newRow("inf is no number") << "inf" << 0.0 << 0;
    }
    void textToNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(TextToFloat(text), value);
        QCOMPARE(TextToInt(text), rounded);
    }

    void roundHalfEven()
    {
        // Halves go to the even neighbour (0.5 to 0, 2.5 to 2, -1.5 to -2); values just off a half
        // go to the nearest integer.
        QCOMPARE(RoundHalfEven(0.5), 0.0);
        QCOMPARE(RoundHalfEven(1.5), 2.0);
        QCOMPARE(RoundHalfEven(2.5), 2.0);
        QCOMPARE(RoundHalfEven(-1.5), -2.0);
        QCOMPARE(RoundHalfEven(2.4999), 2.0);
        QCOMPARE(RoundHalfEven(2.5001), 3.0);
    }

    void lists()
    {
        // An empty list has no fields, while a trailing ';' adds an empty third field.
        QCOMPARE(ListCount(""), 0);
        QCOMPARE(ListCount("abc"), 1);
        QCOMPARE(ListCount("a;b;"), 3);
        // Fields count from 1; index 0 or an index past the end gives empty text, unless the flag
        // asks for the last field.
        QCOMPARE(ListField("a;b;c", 5), QString());
        QCOMPARE(ListField("a;b;c", 5, true), QString("c"));
        QCOMPARE(ListField("a;b;c", 0), QString());
        QCOMPARE(ListField("a;b;c", 2), QString("b"));
        // A field that is not a number reads as 0.
        QCOMPARE(ListFieldInt("1;x;3", 2), 0);
        QCOMPARE(ListFieldInt("1;x;3", 3), 3);
        QCOMPARE(ListFieldFloat("1;2,5", 2), 2.5);
        QCOMPARE(SepCount('#', "a#b"), 2);
        QCOMPARE(SepField('#', "a#b", 3), QString());
        QCOMPARE(SepFieldInt('/', "27/2005", 2), 2005);
        QCOMPARE(SepFieldFloat('|', "1|2.5", 2), 2.5);
    }

    void inList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("found");
        // Without a star only a whole field matches; a leading '*' looks for the rest anywhere in
        // the list text, across separators too.
        QTest::newRow("whole field") << "abcd;x" << "x" << true;
        QTest::newRow("no prefix match") << "abcd;x" << "abc" << false;
        QTest::newRow("substring with star") << "abcd;x" << "*bc" << true;
        QTest::newRow("star spans separator") << "abcd;x" << "d;*" << true;
        QTest::newRow("case sensitive") << "Admin;x" << "admin" << false;
        QTest::newRow("empty item, no empty field") << "a;b" << "" << false;
        // An empty item is found only when the list has an empty field.
        QTest::newRow("empty item, empty last field") << "a;b;" << "" << true;
    }
    void inList()
    {
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(bool, found);
        QCOMPARE(InList(list, item), found);
    }

    void htmlBorderStyle()
    {
        // No flags give no style at all; an empty colour becomes #000000, and each border is 1px
        // solid.
        QCOMPARE(HtmlBorderStyle(0, "#ff0000"), QString());
        QCOMPARE(HtmlBorderStyle(1 | 0x20, ""),
                 QString(" style=\"border-left:1px solid #000000;border-bottom:1px solid #000000;\""));
        QCOMPARE(HtmlBorderStyle(4 | 8, "red"),
                 QString(" style=\"border-right:1px solid red;border-top:1px solid red;\""));
    }

    void workDirAndGrafikUrl()
    {
        const QString old = WorkDir();
        // A trailing slash is added and backslashes become slashes; the old folder is set again
        // afterwards so the other tests keep it.
        SetWorkDir("/data/lomvira");
        QCOMPARE(WorkDir(), QString("/data/lomvira/"));
        QCOMPARE(GrafikUrl(), QString("/data/lomvira/Grafik/"));
        SetWorkDir("C:\\Lomvira\\");
        QCOMPARE(GrafikUrl(), QString("C:/Lomvira/Grafik/"));
        SetWorkDir(old);
    }

    void stopwatch()
    {
        qint64 counter = PerfCounter();
        // With true the time is given in ms; with false it is given in seconds with a decimal
        // comma.
        QVERIFY(Stopwatch(true, counter).endsWith(" ms"));
        const QString s = Stopwatch(false, counter);
        QVERIFY2(s.endsWith(" s") && s.contains(','), qPrintable(s));
        QVERIFY(counter > 0);
    }

    void dirExists()
    {
        QVERIFY(DirExists(TestProgramDir()));
        QVERIFY(!DirExists(TestProgramDir() + "/nothing"));
    }

    // Memory a thread's large work took goes back to the system once it is
    // freed, though the heaps give out blocks of up to 32 MB for the
    // database's results: 40 MB of small blocks (as a page's cells take
    // them), freed by the thread, which is done then; or freed but for one
    // block that another thread frees last, after the thread has ended (a
    // report's page built on a worker goes with its window).
    void threadsHeapGoesBack_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<bool>("lastElsewhere");
        QTest::newRow("small blocks, freed by the thread") << 64 << false;
        QTest::newRow("larger blocks, the last freed elsewhere") << 400 << true;
    }
    void threadsHeapGoesBack()
    {
#if defined(__GLIBC__)
        QFETCH(int, blockSize);
        QFETCH(bool, lastElsewhere);
        SetUpHeaps();
        size_t taken = 0, back = 0;
        void* last = nullptr;
        std::thread([&] {
            // The block count fills 40 MB including the allowance of 16 per block; for 64-byte
            // blocks that is 41943040 / 80 = 524288 blocks.
            std::vector<void*> blocks(40 * 1024 * 1024 / (blockSize + 16));
            // Writing every byte makes the blocks take real memory.
            for (void*& b : blocks)
                std::memset(b = std::malloc(blockSize), 1, blockSize);
            // a line of a page, say: more than the freeing thread keeps
            // aside for its own next blocks
            if (lastElsewhere)
                last = std::malloc(4096);
            for (void* b : blocks)
                std::free(b);
            // The arena is read after all blocks are freed but before ReturnFreeMemory, so the
            // difference shows only what that call gave back.
            taken = mallinfo2().arena;
            ReturnFreeMemory();
            back = mallinfo2().arena;
        }).join();
        // Here both readings are taken on this thread, around freeing the one block left after the
        // worker has ended.
        if (lastElsewhere) {
            taken = mallinfo2().arena;
            std::free(last);
            back = mallinfo2().arena;
        }
        // At least 30 of the 40 MB must have gone back.
        QVERIFY2(taken >= back + 30 * 1024 * 1024,
                 qPrintable(QString("%1 MB taken, %2 MB after").arg(taken >> 20).arg(back >> 20)));
#else
        // mallinfo2 and malloc.h are the GNU C library's, so on other platforms the test is
        // skipped.
        QSKIP("the heaps are the GNU C library's");
#endif
    }
};

LOM_TEST_MAIN(TestKvrUnit)
#include "tst_base.moc"
