/*
 * Exercises TStatistikObj, which keeps named series of numbers. Add appends to a series whose name
 * matches without regard to case. Mean and MeanText summarise one series, and Slope fits a
 * least-squares line through two series of equal length. Unknown series and degenerate input give
 * 0 or an empty text instead of failing.
 */
#include "testsupport.h"

#include "statistik.h"

class TestStatistik : public QObject {
    Q_OBJECT
private slots:
    void mean()
    {
        TStatistikObj s;
        QCOMPARE(s.Mean("none"), 0.0);
        QCOMPARE(s.MeanText("none", 1), QString());
        s.Add("k1", 2);
        s.Add("K1", 4);
        QCOMPARE(s.SeriesCount(), 1);
        QCOMPARE(s.Mean("k1"), 3.0);
        s.Add("avg", 2.5);
        s.Add("AVG", 3.0);
        // (2.5 + 3.0) / 2 = 2.75, shown with one decimal and a decimal comma as 2,8.
        QCOMPARE(s.MeanText("Avg", 1), QString("2,8"));
        QCOMPARE(s.MeanText("avg", -1), QString("2"));  // truncated
        s.Clear();
        QCOMPARE(s.SeriesCount(), 0);
        QCOMPARE(s.MeanText("k1", 0), QString());
    }

    void slope_data()
    {
        QTest::addColumn<QVector<double>>("xs");
        QTest::addColumn<QVector<double>>("ys");
        QTest::addColumn<double>("slope");
        QTest::newRow("line") << QVector<double>{1, 2, 3} << QVector<double>{2, 4, 6} << 2.0;
        QTest::newRow("single point") << QVector<double>{1} << QVector<double>{5} << 0.0;
        QTest::newRow("equal x") << QVector<double>{5, 5} << QVector<double>{1, 3} << 0.0;
        QTest::newRow("falling") << QVector<double>{997, 998, 999} << QVector<double>{30, 20, 10} << -10.0;
        // Both means are 2.5; the summed products of deviations (2.25 - 0.25 - 0.25 + 2.25 = 4)
        // over the squared x deviations (5) give 0.8.
        QTest::newRow("noisy") << QVector<double>{1, 2, 3, 4} << QVector<double>{1, 3, 2, 4} << 0.8;
    }
    void slope()
    {
        QFETCH(QVector<double>, xs);
        QFETCH(QVector<double>, ys);
        QFETCH(double, slope);
        TStatistikObj s;
        for (int i = 0; i < xs.size(); ++i)
            s.AddPoint(xs[i], ys[i]);
        // AddPoint's pairs are read back as the series "x" and "y".
        QVERIFY(qAbs(s.Slope("x", "y") - slope) < 1e-12);
    }

    void slopeEdges()
    {
        TStatistikObj s;
        for (double v : {1.0, 2.0, 3.0})
            s.Add("a", v);
        for (double v : {1.0, 2.0, 3.0, 4.0})
            s.Add("b", v);
        QCOMPARE(s.Slope("a", "b"), 0.0);       // different counts
        QCOMPARE(s.Slope("a", "missing"), 0.0);
        TStatistikObj p;
        for (double v : {2.0, 4.0, 6.0})
            p.Add("y", v);
        QCOMPARE(p.Slope("", "y"), 2.0);         // positions 1..n
        // The empty x name filled the series "X" with the positions 1, 2 and 3, whose mean is 2.
        QCOMPARE(p.Count("X"), 3);
        QCOMPARE(p.Mean("x"), 2.0);
        QCOMPARE(p.Slope("", "y"), 0.0);         // "X" now holds 6 values
        QCOMPARE(p.Count("x"), 6);
    }
};

LOM_TEST_MAIN(TestStatistik)
#include "tst_statistik.moc"
