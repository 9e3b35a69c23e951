/*
 * Checks a load-step text codec. Each step is nine digits: the weight in tenths of a kilogram (4),
 * SG (2), Anz (2) and UG (1), with steps separated by ';'. EncodeLoadSteps writes this text and
 * DecodeLoadSteps reads it back. ScaleLoadSteps and RescaleLoadSteps change the weights, and
 * LoadStepSummary reduces a text to WH, MHG, BW and set figures in four variants.
 */
#include "testsupport.h"

#include "laststufen.h"

class TestLaststufen : public QObject {
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<QVector<TLoadStepEdit>>("edits");
        QTest::addColumn<QString>("text");
        // A NaN UG is written as 0. The second step, 102,5 kg, becomes 1025 tenths.
        QTest::newRow("two steps") << QVector<TLoadStepEdit>{{100, 3, 2, NaN}, {102.5, 2, 1, 1}}
                                   << "100003020;102502011";
        // An all-NaN step at the end leaves no trailing separator.
        QTest::newRow("trailing empty step left out") << QVector<TLoadStepEdit>{{80, 5, 1, 0}, {NaN, NaN, NaN, NaN}}
                                                      << "080005010";
        QTest::newRow("300 kg") << QVector<TLoadStepEdit>{{300, 1, 1, 0}} << "300001010";
        // Neither step yields any digits here, so the whole text is empty.
        QTest::newRow("no sets, no step") << QVector<TLoadStepEdit>{{100, 3, 0, 0}, {0.4, 1, 1, 0}} << "";
        // 100,25 kg is 1002,5 tenths, which rounds half to even to 1002.
        QTest::newRow("tenths rounded half to even") << QVector<TLoadStepEdit>{{100.25, 1, 1, 0}} << "100201010";
        // 2,6 becomes 3, 1,4 becomes 1, and 0,5 becomes 0 (half to even).
        QTest::newRow("counts rounded") << QVector<TLoadStepEdit>{{50, 2.6, 1.4, 0.5}} << "050003010";
        // a field wider than its digits would shift into the next one
        QTest::newRow("1000 kg, comma forgotten") << QVector<TLoadStepEdit>{{1000, 3, 1, 0}} << "999903010";
        QTest::newRow("1025 kg, comma forgotten") << QVector<TLoadStepEdit>{{1025, 3, 1, 0}} << "999903010";
        QTest::newRow("weight beyond 32 bits") << QVector<TLoadStepEdit>{{3e9, 1, 1, 0}} << "999901010";
        // The counts are capped at 99, 99 and 9.
        QTest::newRow("counts beyond their digits") << QVector<TLoadStepEdit>{{100, 150, 120, 12}} << "100099999";
        QVector<TLoadStepEdit> ten(10, TLoadStepEdit{90, 1, 1, 0});
        // Ten steps of nine digits plus nine separators make 99 characters.
        QTest::newRow("ten steps are 99 characters") << ten << QStringList(10, "090001010").join(';');
    }
    void encode()
    {
        QFETCH(QVector<TLoadStepEdit>, edits);
        QFETCH(QString, text);
        QCOMPARE(EncodeLoadSteps(edits), text);
        if (edits.size() == 10)
            QCOMPARE(text.size(), 99);
    }

    void decode()
    {
        const QVector<TLoadStep> s = DecodeLoadSteps("100003020;102502011");
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].kg, 1000);
        QCOMPARE(s[0].sg, 3);
        QCOMPARE(s[0].anz, 2);
        QCOMPARE(s[0].ug, 0);
        QCOMPARE(s[1].kg, 1025);
        QCOMPARE(s[1].ug, 1);
        QVERIFY(DecodeLoadSteps("").isEmpty());
        // Eight digits cannot make a step, so the text decodes to nothing.
        QVERIFY(DecodeLoadSteps("10000302").isEmpty());  // incomplete step
        // damaged text: fields count their leading digits only
        const QVector<TLoadStep> d = DecodeLoadSteps("1x0003020");
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].kg, 1);
        QCOMPARE(d[0].sg, 3);
        // round trip through the encoder
        QCOMPARE(LoadStepText(s[1]), QString("102502011"));
    }

    void rescale()
    {
        // ratio 0,9: 102,5 kg becomes 92,0 kg with the 1 kg step, 90,0 kg with 2,5 kg
        QCOMPARE(ScaleLoadSteps("102503020;080001011", 0.9, 10), QString("092003020;072001011"));
        // 92,25 / 2,5 = 36,9 steps rounds down to 36, which gives 90,0.
        QCOMPARE(ScaleLoadSteps("102503020", 0.9, 25), QString("090003020"));
        QCOMPARE(ScaleLoadSteps("", 0.9, 10), QString());
        // a weight that no longer fits four digits keeps its step
        QCOMPARE(ScaleLoadSteps("300001010;100001010", 4.0, 10), QString("300001010;400001010"));
        // The callback maps tenths to tenths: 1000 + 25 = 1025.
        QCOMPARE(RescaleLoadSteps("100003020", [](int k) { return k + 25; }), QString("102503020"));
        // ratios without a usable value leave every step as it was
        QCOMPARE(ScaleLoadSteps("100003020", NaN, 10), QString("100003020"));
        QCOMPARE(ScaleLoadSteps("100003020", 1e300, 10), QString("100003020"));
        QCOMPARE(ScaleLoadSteps("100003020", -2.0, 10), QString("100003020"));
    }

    void summary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("wh");
        QTest::addColumn<QString>("mhg");
        QTest::addColumn<QString>("bw");
        QTest::addColumn<QString>("sets");
        const int E = int(TSummaryVariant::EntryRow), W = int(TSummaryVariant::WeekBox),
                  H = int(TSummaryVariant::History), X = int(TSummaryVariant::Engine);
        const QString two = "100003020;102502011";
        // WH is SG x Anz minus UG: 3x2 + 2x1 - 1 = 7. MHG is 702,5 / 7 = 100,4, shown as 100. BW
        // 102,5 shows as 102 because it is truncated.
        QTest::newRow("entry two steps") << two << E << 7 << "100" << "102" << "2/-1";
        // The week box does not subtract UG: WH 8 and 805 / 8 = 100,6, shown as 101.
        QTest::newRow("week box counts failed") << two << W << 8 << "101" << "102" << "2/-1";
        QTest::newRow("history") << two << H << 8 << "101" << "103" << "2/-1";
        QTest::newRow("engine") << two << X << 7 << "100" << "102" << "2/-1";
        // UG >= SG*ANZ: negative contribution in the entry row, never the BW step
        const QString failed = "100003010;110001012";
        // 3 + 1 - 2 = 2, and (300 - 110) / 2 = 95. The failed 110 kg step never becomes BW.
        QTest::newRow("entry failed step") << failed << E << 2 << "95" << "100" << "3";
        // The week box gives 3 + 1 = 4 and 410 / 4 = 102,5, shown as 103.
        QTest::newRow("week box failed step") << failed << W << 4 << "103" << "100" << "3";
        QTest::newRow("history failed step is BW") << failed << H << 4 << "103" << "110" << "1/-2";
        QTest::newRow("engine ignores failed") << failed << X << 3 << "100" << "100" << "3";
        // equally heavy steps: the first one gives BW and the set text
        const QString tie = "090002030;090005010";
        // 2x3 + 5x1 = 11. The earlier of two equal weights gives the set text.
        QTest::newRow("entry tie first") << tie << E << 11 << "90" << "90" << "2/3";
        QTest::newRow("week box tie first") << tie << W << 11 << "90" << "90" << "2/3";
        // placeholder step (load level without sets)
        const QString placeholder = "120000000";
        QTest::newRow("entry placeholder") << placeholder << E << 0 << "0" << "" << "";
        QTest::newRow("week box placeholder") << placeholder << W << 0 << "" << "" << "";
        QTest::newRow("engine placeholder") << placeholder << X << 0 << "" << "" << "";
        QTest::newRow("empty") << "" << E << 0 << "0" << "" << "";
        // truncation of BW, rounding of MHG
        QTest::newRow("entry BW truncated") << "097501010" << E << 1 << "98" << "97" << "1";
        QTest::newRow("history BW rounded") << "097501010" << H << 1 << "98" << "98" << "1";
    }
    void summary()
    {
        QFETCH(QString, text);
        QFETCH(int, variant);
        QFETCH(int, wh);
        QFETCH(QString, mhg);
        QFETCH(QString, bw);
        QFETCH(QString, sets);
        const TLoadStepSummary s = LoadStepSummary(text, TSummaryVariant(variant));
        QCOMPARE(s.wh, wh);
        QCOMPARE(s.mhgText, mhg);
        QCOMPARE(s.bwText, bw);
        QCOMPARE(s.setText, sets);
    }

    void engineFigures()
    {
        // the worked example of the aggregates
        const TLoadStepSummary s = LoadStepSummary("100003020;102502011", TSummaryVariant::Engine);
        // sets is the sum of Anz (2 + 1). t is 100 x 6 + 102,5 x (2 - 1) = 702,5, and mhg is 702,5
        // / 7 = 100,4 to one decimal.
        QCOMPARE(s.sets, 3);
        QCOMPARE(s.t, 702.5);
        QCOMPARE(s.mhg, 100.4);
        QCOMPARE(s.bw, 102.5);
        QCOMPARE(s.bwsg, 2);
        QCOMPARE(s.bwsganz, 1);
        QCOMPARE(s.bwug, 1);
        // 100,5 kg x 1 and 100,0 kg x 3: BW 100,5, best set of the whole kilogram has SG 3
        const TLoadStepSummary t = LoadStepSummary("100501010;100003010", TSummaryVariant::Engine);
        QCOMPARE(t.bw, 100.5);
        QCOMPARE(t.bwsg, 3);
    }
};

LOM_TEST_MAIN(TestLaststufen)
#include "tst_laststufen.moc"
