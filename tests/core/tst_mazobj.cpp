/*
 * A Qt Test suite for TMazObj, the training-load engine, run against a MySQL database. Before each
 * test, `init` empties the tables the engine reads. A test then inserts rows with the helpers
 * `entry`, `target`, `maz`, `mazsp` and `competition`, opens an engine over a period of weeks or
 * over a macrocycle, and checks its steps, aggregates, key figures and weekly series. Expected
 * values are either literal text or the answers of TMazReference, the engine's definition as SQL.
 * `steps`, `aggregates` and `joined` flatten results into text, with columns joined by ',' and
 * rows by '|'. `cleanup` fails any test that left an engine message behind.
 */
#include "testsupport.h"
#include "testseam.h"

#include "mazobj.h"
#include "mazreference.h"
#include "mysqlobj.h"
#include "laststufen.h"

#include <cmath>

// Mondays of 2008: week 5 is 2008-01-28.
static const char* const W4 = "2008-01-21";
static const char* const W5 = "2008-01-28";
static const char* const W6 = "2008-02-04";
static const char* const W7 = "2008-02-11";
static const char* const W8 = "2008-02-18";
static const char* const W9 = "2008-02-25";

// The test class. The `db` member is a connection of its own and is used only by `run` to insert
// and delete rows. Every engine under test is built on the shared connection that `Mysql()`
// returns, so fixture statements do not change what `LastSql` reports for the engine.
class TestMazObj : public QObject {
    Q_OBJECT

    TMysqlObj db;

    void run(const QString& sql)
    {
        // Runs one statement on the test's own connection.
        db.Query(sql);
        // A failed statement fails the test, and the message carries both the server's error and
        // the statement that caused it.
        QVERIFY2(db.LastError().isEmpty(), qPrintable(db.LastError() + " " + sql));
    }
    // Inserts one training entry into `te_ueb`. The arguments fill the placeholders in order:
    // spid, wodate, day (tag), te, pos, data kind (spi), del, two timestamps, a fixed "t",
    // exercise (ueb), load text, `art` and a trailing 0. Non-zero `art` marks general-strength
    // text such as "Liegestütz;25".
    void entry(const QString& spid, const QString& wodate, int tag, int te, int pos, const QString& spi, int ueb,
               const QString& text, int art = 0, const QString& del = "N")
    {
        run(QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,%4,%5,\"%6\",\"%7\",NOW(),NOW(),\"t\",%8,\"%9\",%10,0)")
                .arg(spid, wodate)
                .arg(tag)
                .arg(te)
                .arg(pos)
                .arg(spi, del)
                .arg(ueb)
                .arg(TMysqlObj::Escape(text))
                .arg(art));
    }
    // Inserts one target row into `ueb` for the data kind "S" with WH, MHG and BW. The trailing 2
    // and 3 come back as `bwsg` and `bwsganz` of the aggregate, as `itpTargets` expects
    // ("1,30,2400,80,90,2,3").
    void target(const QString& spid, const QString& wodate, int ueb, int wh, int mhg = 0, int bw = 0)
    {
        run(QString("INSERT ueb VALUES(\"%1\",\"%2\",%3,\"S\",\"N\",NOW(),NOW(),\"t\",%4,%5,%6,2,3)")
                .arg(spid, wodate)
                .arg(ueb)
                .arg(wh)
                .arg(mhg)
                .arg(bw));
    }
    // Inserts a macrocycle. Its title becomes "Titel <id>" and its short title "K<id>", which
    // `MazTitle` and `MazShortTitle` return. Empty `abp` or `lap` leave that phase start empty.
    void maz(const QString& id, const QString& von, const QString& bis, const QString& abp = "",
             const QString& lap = "")
    {
        run(QString("INSERT maz SET id=\"%1\",bez=\"Titel %1\",kbez=\"K%1\",von=\"%2\",bis=\"%3\",abp_von=\"%4\","
                    "lap_von=\"%5\"")
                .arg(id, von, bis, abp, lap));
    }
    // Links an athlete (or a group id) to a macrocycle. `refs` is pasted as a raw SET fragment, so
    // callers write column assignments such as "ziel_rei=1200,...".
    void mazsp(const QString& mazid, const QString& spid, const QString& refs)
    {
        run(QString("INSERT maz_sp SET mazid=\"%1\",spid=\"%2\",del=\"N\",%3").arg(mazid, spid, refs));
    }
    // Inserts a competition row. `attempts` is a raw SET fragment; negative attempt values and
    // zeros are written as given.
    void competition(const QString& spid, const QString& datum, const QString& attempts)
    {
        run(QString("INSERT wk SET spid=\"%1\",datum=\"%2\",del=\"N\",%3").arg(spid, datum, attempts));
    }
    // The rows of a load as text: columns joined by ',', rows by '|'.
    static QString joined(const QVector<QStringList>& rows)
    {
        // An empty `rows` gives the empty string, which several comparisons use to mean "no row".
        QStringList out;
        for (const QStringList& r : rows)
            out << r.join(',');
        return out.join('|');
    }
    // Flattens step rows into text, one column per name in `columns`. Any name other than id,
    // wodate, ueb, kg, sg and anz falls through to `ug`.
    static QString steps(const QVector<TMazObj::TStepRow>& list, const QString& columns)
    {
        QVector<QStringList> rows;
        for (const TMazObj::TStepRow& r : list) {
            QStringList row;
            for (const QString& c : columns.split(','))
                row << (c == "id" ? QString::number(r.id)
                        : c == "wodate" ? r.wodate
                        : c == "ueb" ? QString::number(r.ueb)
                        : c == "kg" ? QString::number(r.step.kg)
                        : c == "sg" ? QString::number(r.step.sg)
                        : c == "anz" ? QString::number(r.step.anz)
                                     : QString::number(r.step.ug));
            rows << row;
        }
        return joined(rows);
    }
    // The aggregates of one exercise (or all, ueb -1), the columns named.
    static QString aggregates(const QVector<QStringList>& all, int ueb, const QString& columns)
    {
        // The column order of one aggregate row: index 0 is the exercise, which the filter below
        // reads.
        static const QStringList names = {"ueb", "wodate", "wh", "anz", "t", "mhg", "bw", "bwsg", "bwsganz", "bwug"};
        QVector<QStringList> rows;
        for (const QStringList& r : all) {
            // A negative `ueb` keeps every row. Otherwise the first column is compared as an
            // integer.
            if (ueb >= 0 && r[0].toInt() != ueb)
                continue;
            QStringList row;
            for (const QString& c : columns.split(','))
                row << r.value(int(names.indexOf(c)));
            rows << row;
        }
        return joined(rows);
    }
    // Positions the engine on the series for `key` and `param`, then returns its per-week texts,
    // one element per week of the load.
    QStringList series(TMazObj& e, TSeries key, const QString& param, int decimals = 0)
    {
        e.FirstValue(key, param, decimals);
        return e.Werteliste();
    }

    // The key-figure fixture: exercise 1 in 3 of 4 training weeks with WH 30, 40, 50.
    void keyFigureFixture()
    {
        // Step texts read as kg (tenths, 4 digits), sg (2), anz (2) and ug (1). "080005060" is 80
        // kg, 5 repetitions, 6 sets and no failures, so WH 30. The W6 entry "085004100" gives 4×10
        // = 40 and the W8 entry "090005100" gives 5×10 = 50. Together that is the 120 of `sumwh`
        // and the MHG sum 2400 + 3400 + 4500 = 10300 of `avgmhg`.
        const QString a = "kf_a";
        entry(a, W5, 1, 1, 1, "I", 1, "080005060");
        entry(a, W5, 2, 1, 1, "I", 4, "060010010");
        entry(a, W5, 2, 1, 2, "I", 2, "070004030");
        // Exercise 6 at 110 kg: one set of 4 with ug 1, which `keyFigures` expects as "3 valid of
        // 4" for `bwsg` "6;3".
        entry(a, W5, 3, 1, 1, "I", 6, "110004011;100003010");
        entry(a, W5, 3, 1, 2, "I", 31, "Liegestütz;25", 1);
        entry(a, W6, 1, 1, 1, "I", 1, "085004100");
        entry(a, W6, 1, 1, 2, "I", 4, "060010020");
        entry(a, W6, 2, 1, 1, "I", 2, "120008010");
        entry(a, W7, 1, 1, 1, "I", 3, "100005020");
        entry(a, W7, 2, 1, 1, "I", 4, "060010030");
        entry(a, W8, 1, 1, 1, "I", 1, "090005100");
        entry(a, W8, 1, 1, 2, "P", 1, "200001010");              // plan: another data kind
        entry(a, W8, 1, 1, 3, "I", 1, "250001010", 0, "Y");      // deleted
        // The negative third snatch attempt does not count. The best snatch here is the 1025 of
        // the second attempt.
        competition(a, "2008-02-09", "rei1=1000,rei2=1025,rei3=-1050,sto1=1200,sto2=1250,sto3=1300,zk=2325");
        competition(a, "2008-02-17", "rei1=1050,rei2=0,rei3=0,sto1=0,sto2=0,sto3=0,zk=0");  // a Sunday: week 7
    }

    // A year of training as generated data holds it, with what makes numbers
    // fall on their edges: weights of equal kilograms and halves and beyond
    // 900 kg, SG that compare as text (9 above 10), failed repetitions (some
    // steps without a valid one), general strength with odd texts, plan and
    // deleted entries, an entry on a day other than Monday, and competitions
    // on every day.
    void manyEntries(const QString& spid)
    {
        // A fixed seed with a linear congruential step makes the generated year identical on every
        // run. Each call to `rnd` advances the seed, so adding, removing or reordering a call
        // changes every value drawn after it.
        quint32 seed = 20240601;
        auto rnd = [&seed](int lo, int hi) {
            seed = seed * 1664525u + 1013904223u;
            // Shifting out the low 8 bits avoids the short cycles of an LCG's low bits. The result
            // lies in [lo, hi], both ends included.
            return lo + int((seed >> 8) % quint32(hi - lo + 1));
        };
        static const int exercises[] = {1, 2, 3, 4, 6, 9, 13, 15, 22, 27, 101};
        static const char* const strength[] = {"Kniebeuge;25", "Liegestütz;12.5", "Sprünge;1e1", "Text;", "abc",
                                               "Klimmzug; 7", "Dips;3.5x"};
        QStringList tuples, comps;
        // A Monday: W5 is this date plus 28 days, so weeks 0..51 cover all Mondays up to
        // 2008-12-22.
        const QDate first(2007, 12, 31);
        for (int w = 0; w < 52; ++w) {
            const QDate monday = first.addDays(7 * w);
            for (int tag = 1; tag <= 4; ++tag) {
                // Each of 4 training days per week gets 3 to 6 entries.
                const int n = rnd(3, 6);
                for (int pos = 1; pos <= n; ++pos) {
                    // In week 20 the first day's entries fall on the Wednesday, giving the entry
                    // on a day other than Monday.
                    const QString day = (w == 20 && tag == 1 ? monday.addDays(2) : monday).toString(Qt::ISODate);
                    // About one entry in ten is a plan entry ("P") and about one in twenty is
                    // deleted, so both exclusions are exercised.
                    const QString spi = rnd(0, 9) == 0 ? "P" : "I";
                    const QString del = rnd(0, 19) == 0 ? "Y" : "N";
                    // Half of the days end with a general-strength entry (`art` 1, exercise
                    // 30..35) whose text is drawn from the odd texts above.
                    if (pos == n && rnd(0, 1) == 0) {
                        tuples << QString("(\"%1\",\"%2\",%3,2,%4,\"%5\",\"%6\",NOW(),NOW(),\"t\",%7,\"%8\",1,0)")
                                      .arg(spid, day)
                                      .arg(tag)
                                      .arg(pos)
                                      .arg(spi, del)
                                      .arg(30 + rnd(0, 5))
                                      .arg(TMysqlObj::Escape(QString::fromUtf8(strength[rnd(0, 6)])));
                        continue;
                    }
                    QStringList stepTexts;
                    const int count = rnd(1, 5);
                    for (int k = 0; k < count; ++k) {
                        TLoadStep s;
                        // weights from 900 kg on have a key of four digits
                        // before the point, which no longer sorts as a number
                        const int kind = rnd(0, 40);
                        // About 1 step in 41 weighs 899.0..999.9 kg. Six in 41 take any tenth from
                        // 60 to 140 kg; the rest are multiples of 2.5 kg from 60 to 140 kg.
                        s.kg = kind == 0 ? rnd(8990, 9999) : kind < 7 ? rnd(600, 1400) : rnd(24, 56) * 25;
                        // One step in eight gets SG 10, which compares below 9 as text.
                        s.sg = rnd(0, 7) == 0 ? 10 : rnd(1, 9);
                        s.anz = rnd(1, 5);
                        // About one step in six has failed repetitions (ug 1..9), so some steps
                        // can have no valid repetition.
                        s.ug = rnd(0, 5) == 0 ? rnd(1, 9) : 0;
                        stepTexts << LoadStepText(s);
                    }
                    // The generated step texts come from `LoadStepText` in the same format the
                    // engine reads.
                    tuples << QString("(\"%1\",\"%2\",%3,2,%4,\"%5\",\"%6\",NOW(),NOW(),\"t\",%7,\"%8\",0,0)")
                                  .arg(spid, day)
                                  .arg(tag)
                                  .arg(pos)
                                  .arg(spi, del)
                                  .arg(exercises[rnd(0, 10)])
                                  .arg(stepTexts.join(';'));
                }
            }
            // Weeks 2, 7, 12, … get one competition on a random day of that week, with some
            // attempts negative or zero.
            if (w % 5 == 2)
                comps << QString("(\"%1\",\"%2\",\"N\",%3,%4,%5,%6,%7,%8,%9)")
                             .arg(spid, monday.addDays(rnd(0, 6)).toString(Qt::ISODate))
                             .arg(rnd(900, 1100))
                             .arg(rnd(0, 3) == 0 ? -1000 : rnd(900, 1100))
                             .arg(rnd(0, 3) == 0 ? 0 : rnd(900, 1100))
                             .arg(rnd(1000, 1300))
                             .arg(rnd(0, 2) == 0 ? -1300 : rnd(1000, 1300))
                             .arg(rnd(0, 3) == 0 ? 0 : rnd(1000, 1300))
                             .arg(rnd(0, 4) == 0 ? 0 : rnd(2000, 2400));
        }
        // All entries go in one multi-row INSERT, which keeps the fixture fast for the
        // many-entries case.
        run("INSERT INTO te_ueb VALUES " + tuples.join(','));
        // The column list lets the competition rows leave the other columns of `wk` to their
        // defaults.
        run("INSERT INTO wk (spid,datum,del,rei1,rei2,rei3,sto1,sto2,sto3,zk) VALUES " + comps.join(','));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(db.Connect("localhost", "", "", "zudevivid", false));
        // Opens the shared connections that `Mysql()` returns; every engine below is built on
        // them.
        QVERIFY(OpenTestConnections());
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        // Every test starts from empty tables, so rows of one test never reach another.
        for (const char* t : {"te_ueb", "ueb", "wo", "wk", "maz", "maz_sp", "sp"})
            run(QString("DELETE FROM %1").arg(t));
        // Messages are cleared here because `cleanup` treats any leftover message as a failure.
        Messages().Clear();
    }
    void cleanup()
    {
        // Any message the engine recorded during the test, such as a failed statement, fails that
        // test, and the failure lists the texts.
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join(" | ")));
    }

    void loadsStepsAndAggregates()
    {
        const QString a = "a_x";
        entry(a, W6, 1, 1, 1, "I", 1, "100003020;102502011");
        entry(a, W6, 1, 1, 2, "I", 1, "");                        // no steps
        entry(a, W6, 1, 1, 3, "I", 2, "120000000");               // load-level placeholder
        entry(a, W6, 1, 1, 4, "I", 31, "Liegestütz;25", 1);
        entry(a, W6, 1, 1, 5, "I", 32, "Text;", 1);               // empty WH counts 0
        entry(a, W6, 1, 1, 6, "I", 1, "200001010", 0, "Y");
        entry(a, W6, 1, 1, 7, "P", 1, "200001010");
        entry(a, W6, 1, 1, 8, "I", 3, "1x0003020;\"),(9");        // damaged text: read, not pasted
        TMazObj e(TSharedConnection{Mysql()});
        // "0" opens without an exercise filter for data kind "I". The period is given as week
        // labels from week 5 to week 7.
        e.Open(a, "0", "I", "05/2008", "07/2008");
        QVector<TMazObj::TStepRow> list = e.Steps();
        list.erase(std::remove_if(list.begin(), list.end(), [](const TMazObj::TStepRow& r) { return r.ueb != 1; }),
                   list.end());
        // Only the two steps of the first entry remain. The empty text gives none, and the deleted
        // and plan entries are left out.
        QCOMPARE(steps(list, "id,wodate,ueb,kg,sg,anz,ug"), QString("1,2008-02-04,1,1000,3,2,0|2,2008-02-04,1,1025,2,1,1"));
        // Four steps: the two above, the placeholder of exercise 2, and one step read from the
        // damaged text of exercise 3.
        QCOMPARE(e.Steps().size(), 4);
        // 1000,3,2 and 1025,2,1 with ug 1 give WH 7 (3×2 + 2×1 − 1), 3 sets, T 100×6 + 102.5×1 =
        // 702.5, and MHG 702.5/7 = 100.36, shown as 100.4. The best weight is 102.5 with sg 2, one
        // set and ug 1.
        QCOMPARE(aggregates(e.Aggregates(), 1, "ueb,wodate,wh,anz,t,mhg,bw,bwsg,bwsganz,bwug"),
                 QString("1,2008-02-04,7,3,702.5,100.4,102.5,2,1,1"));
        // The placeholder with zero repetitions produces a step but no aggregate row, so exercise
        // 2 is also absent from `Uebliste`.
        QCOMPARE(aggregates(e.Aggregates(), 2, "ueb"), QString());
        // General strength counts its number as WH and has no sets. "Text;" has an empty number
        // and counts 0.
        QCOMPARE(aggregates(e.Aggregates(), 31, "ueb,wh,anz") + "|" + aggregates(e.Aggregates(), 32, "ueb,wh,anz"),
                 QString("31,25,0|32,0,0"));
        QCOMPARE(e.Uebliste().join(';'), QString("1;3;31;32"));
        // One row per week of the period with its Monday and week label. Weeks without entries,
        // such as week 5, still appear.
        QCOMPARE(joined(e.Weeks()), QString("2008-01-28,05/2008,3|2008-02-04,06/2008,2|2008-02-11,07/2008,1"));
        // For a plain period the title is built from the two week labels.
        QCOMPARE(e.MazTitle(), QString("05/2008 - 07/2008"));
        // `ges` counts all weeks of the period, while `k17` counts here only week 6, the one with
        // training.
        QCOMPARE(e.WeekCount(TWeekCount::ges), 3);
        QCOMPARE(e.WeekCount(TWeekCount::k17), 1);
        QStringList weights;
        // Called twice with the same exercise, yet the list holds each weight once, heaviest
        // first.
        e.DistinctWeights(weights, "1");
        e.DistinctWeights(weights, "1");
        QCOMPARE(weights.join(';'), QString("1025;1000"));

        // the same period given as Mondays, and with an exercise filter
        e.Open(a, "3", "I", W5, W7);
        // The start comes back as a week label and the end as a date, whichever form `Open` was
        // given.
        QCOMPARE(e.Wovon(), QString("05/2008"));
        QCOMPARE(e.Datbis(), QString(W7));
        // The damaged text "1x0003020;…" is read as 1 kg with sg 3. The text after it adds no
        // step.
        QCOMPARE(steps(e.Steps(), "ueb,kg,sg"), QString("3,1,3"));
        QCOMPARE(aggregates(e.Aggregates(), 31, "ueb"), QString("31"));  // AMKT without filter
    }

    // The engine's aggregates and the notation's engine variant agree.
    void aggregatesMatchSummary_data()
    {
        QTest::addColumn<QString>("text");
        // Each row is one step text for exercise 5. The names say which edge of the summary it
        // tests.
        QTest::newRow("worked example") << "100003020;102502011";
        QTest::newRow("half kilogram best, set of the whole kilogram") << "100501010;100003010";
        QTest::newRow("SG compared as text") << "090010010;090009010";
        QTest::newRow("failed and valid") << "110001011;105002022;100003011";
        QTest::newRow("mean rounds half up") << "100001010;100101010";
        QTest::newRow("many sets") << "060005050;070004040;080003030;085002020;090001010";
        QTest::newRow("ug picks the largest") << "100003011;100003012";
    }
    void aggregatesMatchSummary()
    {
        QFETCH(QString, text);
        // Exercise 5 in a single week, so the engine's aggregate has exactly one row to compare.
        entry("sum_a", W6, 1, 1, 1, "I", 5, text);
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("sum_a", "0", "I", W6, W6);
        // The notation's own summary of the same text, in its engine variant, gives the expected
        // columns.
        const TLoadStepSummary s = LoadStepSummary(text, TSummaryVariant::Engine);
        const QString expected = QString("%1,%2,%3,%4,%5,%6,%7,%8")
                                     .arg(s.wh)
                                     .arg(s.sets)
                                     .arg(s.t)
                                     .arg(s.mhg)
                                     .arg(s.bw)
                                     .arg(s.bwsg)
                                     .arg(s.bwsganz)
                                     .arg(s.bwug);
        // The column order matches the `expected` format above: wh, sets, t, mhg, bw, bwsg,
        // bwsganz, bwug.
        QCOMPARE(aggregates(e.Aggregates(), 5, "wh,anz,t,mhg,bw,bwsg,bwsganz,bwug"), expected);
    }

    void itpTargets()
    {
        const QString a = "itp_a";
        // Target rows for exercises 1, 3 and 4 and for the codes 101 and 115, which carry only a
        // WH.
        target(a, W5, 1, 30, 800, 900);
        target(a, W5, 3, 40, 1000, 1100);
        target(a, W5, 4, 20, 1000, 1000);
        target(a, W5, 101, 100);
        target(a, W5, 115, 200);
        // A load-level entry with no repetitions in the ITP data kind "S".
        entry(a, W5, 1, 1, 1, "S", 1, "120000000");
        TMazObj e(TSharedConnection{Mysql()});
        e.Open(a, "0", "S", W5, W6);
        // The entry yields a step at 120 kg with SG 0.
        QCOMPARE(steps(e.Steps(), "kg,sg"), QString("1200,0"));
        // The aggregate comes from the target row: WH 30, T = 30 × 80 = 2400, and MHG and BW from
        // 800 and 900 in tenths.
        QCOMPARE(aggregates(e.Aggregates(), 1, "ueb,wh,t,mhg,bw,bwsg,bwsganz"), QString("1,30,2400,80,90,2,3"));
        // Every target row appears among the aggregates, the codes 101 and 115 included.
        QCOMPARE(aggregates(e.Aggregates(), -1, "ueb").replace('|', ','), QString("1,3,4,101,115"));
        // `Uebliste` leaves out 101 and 115 and lists only 1, 3 and 4.
        QCOMPARE(e.Uebliste().join(';'), QString("1;3;4"));
        // 60 is the WH of exercise 3 (40) plus exercise 4 (20), both members of group 3 in
        // `namesAndGroups`.
        QCOMPARE(e.KeyFigure(TKeyFigure::sumk_wh, "3"), 60.0);   // the clean-and-jerk exercises' targets
        QCOMPARE(e.KeyFigure(TKeyFigure::sumk_wh, "101"), 100.0);  // the complex's own target
        QCOMPARE(e.KeyFigure(TKeyFigure::sumk_wh, "115"), 200.0);
        // Code 102 has no target row, so the figure is NaN, not 0.
        QVERIFY(std::isnan(e.KeyFigure(TKeyFigure::sumk_wh, "102")));
        // The second week of the load has no target, so its series text is empty.
        QCOMPARE(series(e, TSeries::k_wh, "101"), QStringList({"100", ""}));
        QCOMPARE(series(e, TSeries::k_wh, "1"), QStringList({"30", ""}));
        QCOMPARE(series(e, TSeries::k_ant15, "101"), QStringList({"50", ""}));
        // Data kind "S" is shown as ITP.
        QCOMPARE(e.DataKindText(), QString("ITP"));
    }

    void macrocycleReferences()
    {
        // M1 runs from W5 to W9, with the second phase from W6 and the third from W8.
        maz("M1", W5, W9, W6, W8);
        TMazObj e(TSharedConnection{Mysql()});
        // "99" opens without an exercise filter, as "0" does in the other tests; `true` keeps the
        // last week in the series.
        e.OpenMaz("ref_a", "99", "I", "M1", true);
        // Without a row in `maz_sp` all four reference values are 1000.
        QCOMPARE(QList<int>({e.ZielRei(), e.ZielSto(), e.WkRei(), e.WkSto()}), QList<int>({1000, 1000, 1000, 1000}));
        // 5 weeks in all: `glp` is W5 alone, `abp` is W6 and W7, `lap` is W8 and W9.
        QCOMPARE(e.WeekCount(TWeekCount::ges), 5);
        QCOMPARE(e.WeekCount(TWeekCount::glp), 1);
        QCOMPARE(e.WeekCount(TWeekCount::abp), 2);
        QCOMPARE(e.WeekCount(TWeekCount::lap), 2);
        QCOMPARE(e.MazTitle(), QString("Titel M1"));
        QCOMPARE(e.MazShortTitle(), QString("KM1"));
        // A week label inside the cycle finds M1.
        QCOMPARE(e.MazAt("07/2008"), QString("M1"));

        mazsp("M1", "ref_a", "ziel_rei=1200,ziel_sto=1500,wk_rei=1100,wk_sto=0");
        e.OpenMaz("ref_a", "99", "I", "M1", true);
        // `wk_sto=0` still gives 1000, so a zero reference is treated like a missing one.
        QCOMPARE(QList<int>({e.ZielRei(), e.ZielSto(), e.WkRei(), e.WkSto()}), QList<int>({1200, 1500, 1100, 1000}));

        TMazObj f(TSharedConnection{Mysql()});  // a plain period finds the macrocycle through the athlete's row
        f.Open("ref_a", "99", "I", W5, W6);
        // A date, a week label, a date after the cycle and an empty text: only the first two lie
        // within M1.
        QCOMPARE(f.MazAt("2008-02-13"), QString("M1"));
        QCOMPARE(f.MazAt("06/2008"), QString("M1"));
        QCOMPARE(f.MazAt("2008-03-10"), QString());
        QCOMPARE(f.MazAt(""), QString());
        f.SetSpid("o\"ther");  // escaped, finds nothing
        QCOMPARE(f.MazAt("06/2008"), QString());
        // The lookup ran on the shared connection, so its statement is the connection's last.
        QVERIFY(Mysql()->LastSql().contains("maz_sp.del"));  // asked on the shared connection

        // an engine's end is a statement on the shared connection
        {
            // The block destroys `g` before the check below.
            TMazObj g(TSharedConnection{Mysql()});
        }
        QCOMPARE(Mysql()->LastSql(), QString("SELECT NOW()"));
    }

    void competitionWeekAndEmptyPeriods()
    {
        maz("M2", W5, W9);
        entry("cw_a", W9, 1, 1, 1, "I", 1, "100005010");
        entry("cw_a", W8, 1, 1, 1, "I", 1, "090005010");
        TMazObj e(TSharedConnection{Mysql()});
        // `false` leaves the last week (W9) out of the series but not out of the week count.
        e.OpenMaz("cw_a", "0", "I", "M2", false);
        QCOMPARE(e.WeekCount(TWeekCount::ges), 5);
        // Only W8 shows a value, 5 × 1 = 5 repetitions. W9's data is hidden.
        QCOMPARE(series(e, TSeries::wh, "1"), QStringList({"", "", "", "5", ""}));
        // Week labels of the series take the form "NN.".
        QCOMPARE(series(e, TSeries::wo, ""), QStringList({"05.", "06.", "07.", "08.", "09."}));
        e.OpenMaz("cw_a", "0", "I", "M2", true);
        // With `true` the W9 entry shows as well.
        QCOMPARE(series(e, TSeries::wh, "1"), QStringList({"", "", "", "5", "5"}));

        // five weeks: five steps, then false, then the first week again
        int steps = 0;
        // `NextValue` steps through the weeks and returns false after the last one, resetting for
        // the next pass.
        while (e.NextValue(TSeries::wonr, ""))
            ++steps;
        QCOMPARE(steps, 5);
        // After the false, the next call starts again at the first week, whose number is 5.
        QVERIFY(e.NextValue(TSeries::wonr, ""));
        QCOMPARE(e.ValueInt(), 5);
        // Runs the series to its end so the next part starts from a reset cursor.
        while (e.NextValue(TSeries::wonr, "")) {
        }

        // the last week before the first: no weeks, every series empty
        e.Open("cw_a", "0", "I", W9, W5);
        QCOMPARE(e.WeekCount(TWeekCount::ges), 0);
        // An empty load yields no first value, and the first text is empty.
        QVERIFY(!e.NextValue(TSeries::wh, "1"));
        QCOMPARE(e.FirstValue(TSeries::wo, "", 0), QString());
    }

    void trailingWeeksWithoutData()
    {
        entry("bw_a", "2008-02-25", 1, 1, 1, "I", 1, "100005010");  // nr 3 of weeks 2..11
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("bw_a", "0", "I", "02/2008", "11/2008");
        // Weeks 2 to 11 inclusive give 10 weeks.
        QCOMPARE(e.WeekCount(TWeekCount::ges), 10);
        QCOMPARE(e.WeekCount(TWeekCount::bis_wk), 2);
        e.Open("nobody", "0", "I", "02/2008", "11/2008");
        QCOMPARE(e.WeekCount(TWeekCount::bis_wk), 9);
    }

    void heaviestThirty()
    {
        // 100 kg in 4 sets of 5 (20 repetitions) and 95 kg in 5 sets of 3 (15), then 90 kg in 1
        // set of 3.
        entry("top_a", W6, 1, 1, 1, "I", 1, "100005040;095003050");
        entry("top_a", W6, 1, 1, 2, "I", 1, "090003010");
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("top_a", "0", "I", W6, W6);
        // Collects the heaviest 30 repetitions, filling whole sets from the heaviest weight down.
        e.BuildTopN(30, false);
        // All 20 repetitions at 100 kg, then 4 sets of 3 at 95 kg. The last set takes the count
        // past 30, to 32.
        QCOMPARE(steps(e.TopSteps(), "ueb,kg,sg,anz,ug"), QString("1,1000,5,4,0|1,950,3,4,0"));
        // WH 32 and MHG (2000 + 1140) / 32 = 98.125, shown as 98.1.
        QCOMPARE(aggregates(e.TopAggregates(), -1, "wh,mhg"), QString("32,98.1"));
        QCOMPARE(e.KeyFigure(TKeyFigure::bw30, "1"), (2000 + 1140) / 32.0);
        // Average set size over the 8 sets: (4×5 + 4×3) / 8 = 4.
        QCOMPARE(e.KeyFigure(TKeyFigure::sg30, "1"), 4.0);
    }

    // Where weights are equal the server's sort left the choice to chance
    // (its quicksort is not stable), so a page could change with the rows'
    // order on disk. The heaviest 30 repetitions take equal weights in entry
    // order; the set size of the heaviest weekly best set is the earliest
    // week's. Both are asked in either order of the entries.
    void equalWeightsFallInEntryOrder_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("singles first") << false;
        QTest::newRow("fives first") << true;
    }
    void equalWeightsFallInEntryOrder()
    {
        QFETCH(bool, reversed);
        // 100 kg in sets of 1 (28 repetitions) and of 5 (10), in two weeks
        const QString ones = "100001280", fives = "100005020";
        entry("tie_a", W6, 1, 1, 1, "I", 1, reversed ? fives : ones);
        entry("tie_a", W7, 1, 1, 1, "I", 1, reversed ? ones : fives);
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("tie_a", "0", "I", W6, W7);
        e.BuildTopN(30, false);
        // the first 28 or 10 repetitions whole, then the other's sets up to 30
        QCOMPARE(steps(e.TopSteps(), "sg,anz"), reversed ? QString("5,2|1,20") : QString("1,28|5,1"));
        // Shown to one decimal: (28 + 5) / 29 sets = 1.14 becomes 1.1, and (10 + 20) / 22 = 1.36
        // becomes 1.4.
        QCOMPARE(e.KeyFigure(TKeyFigure::sg30, "1"), reversed ? 1.4 : 1.1);
        // The heaviest weekly best set takes its size from the earlier week: 1 when singles come
        // first, 5 when fives do.
        QCOMPARE(e.KeyFigure(TKeyFigure::maxbwsg, "1"), reversed ? 5.0 : 1.0);
    }

    void weeklySeries()
    {
        const QString a = "ser_a";
        maz("M3", W5, W9);
        // The athlete's references for M3: targets 120 and 150 kg, competition 100 and 125 kg.
        mazsp("M3", a, "ziel_rei=1200,ziel_sto=1500,wk_rei=1000,wk_sto=1250");
        entry(a, W6, 1, 1, 1, "I", 1, "090005010");            // MHG 90
        entry(a, W6, 1, 1, 2, "I", 3, "090005010");
        // 102.5 × 1 + 80 × 2 = 262.5 over 3 repetitions gives MHG 87.5.
        entry(a, W7, 1, 1, 1, "I", 1, "102501010;080002010");  // BW 102,5
        entry(a, W7, 1, 1, 2, "I", 2, "080010040");            // 40 WH in K1
        entry(a, W7, 1, 1, 3, "I", 7, "080010060");            // 60 WH in K2
        // Week rows carrying a load value, a competition mark and an injury flag for W6 and W7.
        run(QString("INSERT wo SET spid=\"%1\",wodate=\"%2\",del=\"N\",bel=2,wklg=\"WK\",verletzt=0").arg(a, W6));
        run(QString("INSERT wo SET spid=\"%1\",wodate=\"%2\",del=\"N\",bel=-1,wklg=\"TL\",verletzt=1").arg(a, W7));
        competition(a, "2008-02-09", "rei1=1000,rei2=1025,rei3=-1050,sto1=1200,sto2=1250,sto3=1300,zk=2325");
        competition(a, "2008-02-16", "rei1=950,rei2=0,rei3=0,sto1=-1100,sto2=0,sto3=0,zk=0");
        // A second competition on the same day, with its own time, holding 1000 where the row
        // above holds 950.
        run(QString("INSERT wk SET spid=\"%1\",datum=\"2008-02-16\",zeit=\"15:00\",del=\"N\",rei1=1000,zk=0").arg(a));
        TMazObj e(TSharedConnection{Mysql()});
        e.OpenMaz(a, "0", "I", "M3", true);

        e.SetBezug("ziel");
        // Against the snatch target of 120 kg: 90 is 75 per cent and 87.5 is 72.9, shown as 73.
        QCOMPARE(series(e, TSeries::mhg, "1"), QStringList({"", "75", "73", "", ""}));
        // Exercise 3 is compared with the clean-and-jerk target of 150 kg: 90 is 60 per cent.
        QCOMPARE(series(e, TSeries::mhg, "3"), QStringList({"", "60", "", "", ""}));
        QCOMPARE(e.TargetText("1"), QString("120"));
        e.SetBezug("wk");
        // Against the competition clean and jerk of 125 kg, 90 is 72 per cent.
        QCOMPARE(series(e, TSeries::mhg, "3"), QStringList({"", "72", "", "", ""}));
        QCOMPARE(e.TargetText("3"), QString("125"));
        e.SetBezug("kg");
        QCOMPARE(e.TargetText("1"), QString("kg"));
        QCOMPARE(series(e, TSeries::mhg, "1"), QStringList({"", "90", "88", "", ""}));  // 87,5: a double, half to even
        // 102.5 is shown as 102, consistent with the half-to-even rounding noted above.
        QCOMPARE(series(e, TSeries::bw, "1"), QStringList({"", "90", "102", "", ""}));
        QCOMPARE(series(e, TSeries::bw_sg_anz, "1"), QStringList({"", "90/5", "102/1", "", ""}));
        QCOMPARE(series(e, TSeries::bwsg_anz_ug, "1"), QStringList({"", "5;1;0", "1;1;0", "", ""}));
        QCOMPARE(series(e, TSeries::wh_mhg_bw_sg, "1"), QStringList({";;;;", "5;90;90;5;1", "3;88;102;1;1", ";;;;", ";;;;"}));
        // The parameter "1;1025" picks the weight 102.5 kg of exercise 1: one set of one in W7.
        QCOMPARE(series(e, TSeries::kg_wh_sg, "1;1025"), QStringList({"", "", "1/1", "", ""}));
        // W7's average set size is (1 + 2) / 2 = 1.5, with a decimal comma.
        QCOMPARE(series(e, TSeries::avgsg, "1", 1), QStringList({"", "5,0", "1,5", "", ""}));
        // W7: the 3 repetitions of exercise 1 plus the 40 of exercise 2. W6: 5 of exercise 1 plus
        // 5 of exercise 3.
        QCOMPARE(series(e, TSeries::k_wh, "101"), QStringList({"", "10", "43", "", ""}));
        // 60 of W7's 103 repetitions is 58 per cent.
        QCOMPARE(series(e, TSeries::k_ant15, "102"), QStringList({"", "", "58", "", ""}));
        QCOMPARE(series(e, TSeries::k_ant17, "101"), QStringList({"", "100", "42", "", ""}));
        // (262.5 + 80 × 40) / 43 = 80.5, shown as 81.
        QCOMPARE(series(e, TSeries::k_mhg, "101"), QStringList({"", "90", "81", "", ""}));
        // 80 kg × 60 repetitions = 4800 kg, shown as 4.8 tonnes.
        QCOMPARE(series(e, TSeries::k_t, "102", 1), QStringList({"", "", "4,8", "", ""}));
        QCOMPARE(series(e, TSeries::bel, ""), QStringList({"", "h", "", "", ""}));
        // W7's injury flag shows as "v" instead of its competition mark.
        QCOMPARE(series(e, TSeries::wklg, ""), QStringList({"", "WK", "v", "", ""}));
        QCOMPARE(series(e, TSeries::bel_wklg, ""), QStringList({";", "2;WK", "-1;TL", ";", ";"}));
        QCOMPARE(series(e, TSeries::wodatum, ""), QStringList({"28.01.", "04.02.", "11.02.", "18.02.", "25.02."}));
        // The Saturday of the first week, 2008-02-02.
        QCOMPARE(e.FirstValue(TSeries::wodatumsa, "", 0), QString("02.02."));
        QCOMPARE(e.FirstValue(TSeries::wodate, "", 0), QString(W5));
        // competitions: the Saturday of week 6; week 7 holds 950 and 1000, compared as numbers
        QCOMPARE(series(e, TSeries::wkrei, "", 1), QStringList({"", "102,5", "100,0", "", ""}));
        // W7's only clean and jerk is negative, so that week stays empty.
        QCOMPARE(series(e, TSeries::wksto, "", 0), QStringList({"", "130", "", "", ""}));
        QCOMPARE(series(e, TSeries::wkzk, "", 1), QStringList({"", "232,5", "", "", ""}));
        // This combined series uses a decimal point where the others use a comma.
        QCOMPARE(series(e, TSeries::wkreistozk, ""), QStringList({"", "102.5/130/232.5", "", "", ""}));
        QCOMPARE(e.KeyFigure(TKeyFigure::wkrei, ""), 102.5);

        QCOMPARE(TMazObj::DiffHtml(-3.0, 0), QString("<FONT class=minus>-3</FONT>"));
        QCOMPARE(TMazObj::DiffHtml(4.0, 0), QString("<FONT class=plus>4</FONT>"));
        QCOMPARE(TMazObj::DiffHtml(0.0, 0), QString("0"));
        // NaN gives an empty text, and 0 gives a plain number without a class.
        QCOMPARE(TMazObj::DiffHtml(NaN, 0), QString());
    }

    // Every key figure and every weekly series, for every kind of parameter,
    // gives what the statement it is defined as gives on the server over the
    // temporary tables of its definition (mazreference.h), at full precision:
    // in each kind of load and of comparison.
    void engineAnswersAsItsDefinition_data()
    {
        QTest::addColumn<QString>("load");
        QTest::newRow("actual in kg") << "kg";
        QTest::newRow("actual against the targets") << "ziel";
        QTest::newRow("actual against the competition, last week left out") << "wk";
        QTest::newRow("ITP with a group's own row") << "itp";
        QTest::newRow("compared with the earlier macrocycle") << "compared";
        QTest::newRow("compared with the framework plan") << "framework";
        QTest::newRow("a period of many entries") << "many";
    }
    void engineAnswersAsItsDefinition()
    {
        QFETCH(QString, load);
        // The shared fixture plus targets, a framework group "KF", two macrocycles and three
        // earlier weeks for the comparison cycle KF0.
        keyFigureFixture();
        target("kf_a", W5, 1, 30, 800, 900);
        target("kf_a", W6, 4, 20, 1000, 1000);
        target("kf_a", W5, 101, 100);
        target("kf_a", W6, 115, 200);
        target("KF", W6, 1, 30, 805, 915);
        target("KF", W7, 3, 25, 701, 799);
        maz("KF", W5, W8);
        mazsp("KF", "kf_a", "ziel_rei=1150,ziel_sto=1400,wk_rei=1100,wk_sto=1350");
        maz("KF0", "2007-12-31", W4);
        entry("kf_a", "2007-12-31", 1, 1, 1, "I", 1, "085003030;087502020");
        entry("kf_a", "2008-01-07", 1, 1, 1, "I", 1, "090002020;090003011");
        entry("kf_a", "2008-01-14", 1, 1, 1, "I", 3, "110002011");
        if (load == "many")
            manyEntries("kf_a");
        // Week rows for W6 and W7, so the week series have values.
        run("INSERT wo SET spid=\"kf_a\",wodate=\"" + QString(W6) + "\",del=\"N\",bel=1,wklg=\"WK\",verletzt=0");
        run("INSERT wo SET spid=\"kf_a\",wodate=\"" + QString(W7) + "\",del=\"N\",bel=3,verletzt=1");

        const QString spi = load == "itp" ? "S" : "I";
        // ITP, framework and kg loads are compared in kg, "wk" against the competition, and the
        // rest against the targets.
        const QString bezug = load == "itp" || load == "kg" || load == "framework" ? "kg" : load == "wk" ? "wk" : "ziel";
        // Only the "wk" case leaves the last week out.
        const bool wkwo = load != "wk";
        // Here the engine is built on the connection itself, where the other tests pass a
        // `TSharedConnection`.
        TMazObj e(*Mysql());
        TMazReference r(*Mysql());
        e.SetBezug(bezug);
        r.SetBezug(bezug);
        if (load == "many") {
            e.Open("kf_a", "0", spi, "2007-12-31", "2008-12-29");
            r.Open("kf_a", "0", spi, "2007-12-31", "2008-12-29");
        } else {
            e.OpenMaz("kf_a", load == "compared" || load == "framework" ? "99" : "0", spi, "KF", wkwo);
            r.OpenMaz("kf_a", load == "compared" || load == "framework" ? "99" : "0", spi, "KF", wkwo);
        }
        if (load == "compared" || load == "framework") {
            e.SetComparison(load == "compared" ? "KF0" : "KF", load == "compared" ? "I" : "R");
            r.SetComparison(load == "compared" ? "KF0" : "KF", load == "compared" ? "I" : "R");
            QCOMPARE(e.Datvon(), r.Datvon());
        }

        // Plain exercises, group codes, weight- and set-qualified parameters, and codes outside
        // the groups, including an empty one.
        const QStringList params = {"", "1", "2", "3", "4", "6", "31", "32", "101", "102", "1;850", "1;900", "6;3",
                                    "1;2", "107", "115", "117", "120", "200"};
        // Runs a series through `NextValue`. NaN weeks give their text and the rest 17 significant
        // digits, which is the form the reference answers in.
        auto engineSeries = [](TMazObj& m, TSeries key, const QString& param) {
            QStringList out;
            while (m.NextValue(key, param))
                out << (std::isnan(m.Value()) ? m.ValueText(0) : QString::number(m.Value(), 'g', 17));
            return out;
        };
        const std::pair<TWeekCount, const char*> counts[] = {{TWeekCount::ges, "ges"}, {TWeekCount::glp, "glp"},
                                                             {TWeekCount::abp, "abp"}, {TWeekCount::lap, "lap"},
                                                             {TWeekCount::k17, "k17"}, {TWeekCount::bis_wk, "bis_wk"}};
        // Each week count is checked against the reference under the count's name.
        for (const auto& [count, name] : counts)
            QCOMPARE(e.WeekCount(count), r.WeekCount(name));
        int compared = 0;
        for (const bool comparison : {false, true}) {
            // The second pass covers the comparison load, and only when one was set.
            if (comparison && !e.Vergleich())
                break;
            TMazObj& m = comparison ? *e.Vergleich() : e;
            TMazReference& d = comparison ? *r.Vergleich() : r;
            for (const TKeyFigure figure : TMazObj::KeyFigures())
                for (const QString& param : params) {
                    const QString name = TMazObj::Name(figure);
                    const QString mine = QString::number(m.KeyFigure(figure, param), 'g', 17);
                    const QString defined = d.KeyFigure(name, param);
                    QVERIFY2(mine == defined, qPrintable(QString("%1(%2): engine %3, definition %4").arg(name, param, mine, defined)));
                    // Counts figures that gave a value, so the check at the end can reject a
                    // fixture that yields only NaN.
                    compared += mine != "nan";
                }
            for (const TSeries series : TMazObj::AllSeries())
                for (const QString& param : params) {
                    const QString key = TMazObj::Name(series);
                    const QStringList mine = engineSeries(m, series, param), defined = d.Series(key, param);
                    QVERIFY2(mine == defined, qPrintable(QString("%1(%2): engine %3, definition %4")
                                                              .arg(key, param, mine.join('|'), defined.join('|'))));
                    // A series counts when at least one week has a value other than "nan".
                    compared += !mine.join("").remove("nan").isEmpty();
                }
        }
        QVERIFY(compared > 100);  // the fixture gives values, not only gaps
    }

    void namesAndGroups()
    {
        // A name with a non-ASCII letter, to check it survives the round trip.
        run("INSERT sp SET spid=\"mü_a\",name=\"Mü\",vorname=\"Anna\",geb=\"1990-12-31\"");
        TMazObj e(TSharedConnection{Mysql()});
        // Data kind "P" shows as "Plan".
        e.Open("mü_a", "99", "P", W5, W6);
        QCOMPARE(e.FullName(), QString("Anna Mü"));
        QCOMPARE(e.LastName(), QString("Mü"));
        // 18 matches the period's year 2008 less the birth year 1990, although the birthday on 31
        // December lies after the period.
        QCOMPARE(e.Age(), 18);
        QCOMPARE(e.DataKindText(), QString("Plan"));
        auto members = [](const QString& code) {
            QStringList in;
            // Scans codes −1 to 130 to list each group's members.
            for (int u = -1; u <= 130; ++u)
                if (TMazObj::InGroup(code, u))
                    in << QString::number(u);
            return in.join(',');
        };
        QCOMPARE(members("104"), QString("15,16,17"));
        QCOMPARE(members("1"), QString("1,2,6,7,8,13,15,18,22,23"));
        QCOMPARE(members("3"), QString("3,4,5,9,10,11,12,14,16,17,19,20,21,24,25,26,27,28,29"));
        // Groups 120 and 122 have the same members.
        QCOMPARE(members("120"), members("122"));
        QCOMPARE(members("1 OR 1=1"), QString("0"));  // not a number: the exercise 0
        QCOMPARE(members("31"), QString("31"));
        // The engine defines 43 key figures.
        QCOMPARE(TMazObj::KeyFigures().size(), 43);
    }

    void keyFigures_data()
    {
        QTest::addColumn<TKeyFigure>("figure");
        QTest::addColumn<QString>("param");
        QTest::addColumn<double>("expected");
        QTest::newRow("anzte") << TKeyFigure::anzte << "" << 2.0;
        QTest::newRow("anzueb") << TKeyFigure::anzueb << "" << 5.0;
        QTest::newRow("sumanw") << TKeyFigure::sumanw << "1" << 3.0;
        // 3 training weeks of exercise 1 out of the 4 in the period.
        QTest::newRow("avganw") << TKeyFigure::avganw << "1" << 0.75;
        QTest::newRow("anzk_ueb") << TKeyFigure::anzk_ueb << "101" << 4.0;
        QTest::newRow("sumk_anw") << TKeyFigure::sumk_anw << "101" << 9.0;
        QTest::newRow("avgk_anw") << TKeyFigure::avgk_anw << "101" << 2.25;
        QTest::newRow("sumwh") << TKeyFigure::sumwh << "1" << 120.0;
        // 120 WH over 4 training weeks gives 30.
        QTest::newRow("avgwh over 4 training weeks") << TKeyFigure::avgwh << "1" << 30.0;
        QTest::newRow("regwh") << TKeyFigure::regwh << "1" << 30.0 * 9 / 42;
        QTest::newRow("regwh 10 20 30") << TKeyFigure::regwh << "4" << 10.0;
        QTest::newRow("maxmhg ignores 8 reps") << TKeyFigure::maxmhg << "2" << 70.0;
        // (2400 + 3400 + 4500) / 120.
        QTest::newRow("avgmhg") << TKeyFigure::avgmhg << "1" << 10300.0 / 120;
        QTest::newRow("regmhg") << TKeyFigure::regmhg << "1" << 15.0 * 9 / 42;
        QTest::newRow("maxbw") << TKeyFigure::maxbw << "1" << 90.0;
        QTest::newRow("bwsg 3 valid of 4") << TKeyFigure::bwsg << "6;3" << 110.0;
        // No step of exercise 6 with SG 4 has a valid repetition, so the figure is NaN.
        QTest::newRow("bwsg none") << TKeyFigure::bwsg << "6;4" << NaN;
        QTest::newRow("maxbwsg") << TKeyFigure::maxbwsg << "1" << 5.0;
        QTest::newRow("avgbw") << TKeyFigure::avgbw << "1" << 85.0;
        QTest::newRow("regbw") << TKeyFigure::regbw << "1" << 15.0 * 9 / 42;
        QTest::newRow("sumsg") << TKeyFigure::sumsg << "1;850" << 40.0;
        QTest::newRow("maxsg") << TKeyFigure::maxsg << "1;850" << 4.0;
        QTest::newRow("avgsg") << TKeyFigure::avgsg << "1" << 4.6;
        QTest::newRow("regsg") << TKeyFigure::regsg << "1" << (1.0 / 3) * 9 / 42;
        QTest::newRow("ug") << TKeyFigure::ug << "6" << 1.0;
        QTest::newRow("sumk_wh") << TKeyFigure::sumk_wh << "101" << 210.0;
        // The half-up case noted in the row name.
        QTest::newRow("avgk_wh rounds half up") << TKeyFigure::avgk_wh << "101" << 53.0;
        QTest::newRow("maxk_mhg") << TKeyFigure::maxk_mhg << "101" << 90.0;
        QTest::newRow("maxk_mhg without repetitions") << TKeyFigure::maxk_mhg << "107" << NaN;
        QTest::newRow("avgk_mhg") << TKeyFigure::avgk_mhg << "101" << 80.0;
        QTest::newRow("sumk_t") << TKeyFigure::sumk_t << "101" << 16.7;
        QTest::newRow("maxk_ant15") << TKeyFigure::maxk_ant15 << "102" << 10.0;
        QTest::newRow("avgk_ant15") << TKeyFigure::avgk_ant15 << "102" << 3.0;
        QTest::newRow("maxk_ant17") << TKeyFigure::maxk_ant17 << "102" << 10.0;
        QTest::newRow("wkrei: Sunday competition in week 7") << TKeyFigure::wkrei << "" << 105.0;
        QTest::newRow("wksto") << TKeyFigure::wksto << "" << 130.0;
        // 2325 is cut to 232, not rounded to 233.
        QTest::newRow("wkzk cut") << TKeyFigure::wkzk << "" << 232.0;
    }
    void keyFigures()
    {
        QFETCH(TKeyFigure, figure);
        QFETCH(QString, param);
        QFETCH(double, expected);
        keyFigureFixture();
        TMazObj e(TSharedConnection{Mysql()});
        e.SetBezug("kg");
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        // All four weeks of the period count for `k17` here.
        QCOMPARE(e.WeekCount(TWeekCount::k17), 4);
        const double v = e.KeyFigure(figure, param);
        // NaN never equals NaN, so the missing case is tested with `isnan`. Other values may
        // differ by at most 1e-9.
        if (std::isnan(expected))
            QVERIFY2(std::isnan(v), qPrintable(QString::number(v)));
        else
            QVERIFY2(std::fabs(v - expected) < 1e-9, qPrintable(QString("%1 != %2").arg(v).arg(expected)));
    }

    // Figures that one load computes once (entry counts, training weeks, the
    // heaviest thirty, the competitions) follow every change of the tables:
    // a reload over another period or athlete, the removal of weeks, and a
    // reload after the database changed; each equals a fresh engine's value.
    void keyFiguresFollowReloads()
    {
        keyFigureFixture();
        entry("kf_b", W6, 1, 1, 1, "I", 1, "150002030;140003020");
        competition("kf_b", "2008-02-06", "rei1=1400,rei2=0,rei3=0,sto1=1700,sto2=0,sto3=0,zk=3100");
        const TKeyFigure once[] = {TKeyFigure::anzte,   TKeyFigure::anzueb,  TKeyFigure::sumanw,   TKeyFigure::avganw,
                                   TKeyFigure::anzk_ueb, TKeyFigure::sumk_anw, TKeyFigure::avgk_anw, TKeyFigure::avgwh,
                                   TKeyFigure::avgk_wh, TKeyFigure::avgk_t,  TKeyFigure::bw30,     TKeyFigure::sg30,
                                   TKeyFigure::wkrei,   TKeyFigure::wksto,   TKeyFigure::wkzk};
        auto figures = [&](TMazObj& e) {
            QStringList out;
            for (const TKeyFigure f : once)
                out << QString::number(e.KeyFigure(f, TMazObj::Name(f).contains("k_") ? "101" : "1"), 'g', 17);
            out << QString::number(e.WeekCount(TWeekCount::k17));
            return out;
        };
        auto fresh = [&](const QString& spid, const QString& von, const QString& bis) {
            TMazObj f(TSharedConnection{Mysql()});
            f.Open(spid, "0", "I", von, bis);
            return figures(f);
        };
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        const QStringList whole = figures(e);
        // Asking twice within one load must not change figures computed once.
        QCOMPARE(figures(e), whole);  // asked twice within one load
        QCOMPARE(whole, fresh("kf_a", "05/2008", "08/2008"));

        e.Open("kf_a", "0", "I", "05/2008", "06/2008");
        const QStringList part = figures(e);
        // Weeks 5 and 6 alone give different figures from weeks 5 to 8, so a stale value would be
        // seen.
        QVERIFY(part != whole);
        QCOMPARE(part, fresh("kf_a", "05/2008", "06/2008"));

        e.Open("kf_b", "0", "I", "05/2008", "08/2008");
        QCOMPARE(figures(e), fresh("kf_b", "05/2008", "08/2008"));
        // kf_b's total of 3100 gives 310.
        QCOMPARE(e.KeyFigure(TKeyFigure::wkzk, ""), 310.0);

        // the data of week 8 goes: training weeks and the heaviest sets follow
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        QCOMPARE(figures(e), whole);
        // Removing weeks 6 to 8 leaves only week 5 in the load.
        e.RemoveWeeks("06/2008", "08/2008");
        QCOMPARE(e.WeekCount(TWeekCount::k17), 1);
        // Only W5 remains: 80 kg in 30 repetitions.
        QCOMPARE(e.KeyFigure(TKeyFigure::bw30, "1"), 80.0);
        QCOMPARE(e.KeyFigure(TKeyFigure::avgwh, "1"), 30.0);

        // a reload reads the entries and competitions anew
        entry("kf_a", W8, 2, 1, 1, "I", 1, "300001010");
        competition("kf_a", "2008-02-20", "rei1=1100,rei2=0,rei3=0,sto1=0,sto2=0,sto3=0,zk=0");
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        const QStringList changed = figures(e);
        QVERIFY(changed != whole);
        QCOMPARE(changed, fresh("kf_a", "05/2008", "08/2008"));
        // The new day raises the count from 3 to 4.
        QCOMPARE(e.KeyFigure(TKeyFigure::sumanw, "1"), 4.0);
        // The new competition's snatch of 1100 gives 110.
        QCOMPARE(e.KeyFigure(TKeyFigure::wkrei, ""), 110.0);
    }

    // The overviews read an athlete's entries once for all macrocycles: each
    // load then has what a read of its own gives, other athletes and data
    // kinds are read as before, and after ForgetReadAhead a load reads anew.
    void readAheadLoadsLikeAReadOfItsOwn()
    {
        keyFigureFixture();
        entry("kf_a", "2007-12-31", 1, 1, 1, "I", 1, "085003030;087502020");
        entry("kf_b", W6, 1, 1, 1, "I", 1, "150002030");
        maz("KF", W5, W8);
        maz("KF0", "2007-12-31", W4);
        auto figures = [](TMazObj& e, const QString& spid, const QString& spi, const QString& maz) {
            e.OpenMaz(spid, "0", spi, maz, true);
            QStringList out;
            for (const TKeyFigure f : TMazObj::KeyFigures())
                out << QString::number(e.KeyFigure(f, TMazObj::Name(f).contains("k_") ? "101" : "1"), 'g', 17);
            while (e.NextValue(TSeries::wh, "1"))
                out << e.ValueText(0);
            return out;
        };
        TMazObj plain(TSharedConnection{Mysql()}), ahead(TSharedConnection{Mysql()});
        // Reads athlete kf_a's entries of kind "I" once, ahead of the macrocycle loads below.
        ahead.ReadAhead("kf_a", "I");
        int statements = 0;
        // Counts statements from here on, to show the loads reuse what was read ahead.
        TTestSeam::Db().AfterStatement = [&] { ++statements; };
        for (const char* m : {"KF", "KF0"}) {
            statements = 0;
            const QStringList read = figures(ahead, "kf_a", "I", m);
            QVERIFY(statements <= 3);  // the macrocycle, the athlete's targets, the competitions
            QCOMPARE(read, figures(plain, "kf_a", "I", m));
        }
        // Removes the counter before the other comparisons.
        TTestSeam::Db().AfterStatement = nullptr;
        // Another athlete and another data kind are read as usual and match a plain engine.
        QCOMPARE(figures(ahead, "kf_b", "I", "KF"), figures(plain, "kf_b", "I", "KF"));
        QCOMPARE(figures(ahead, "kf_a", "P", "KF"), figures(plain, "kf_a", "P", "KF"));
        entry("kf_a", W7, 3, 1, 1, "I", 1, "300001010");
        // After a new entry the read-ahead still gives the old data, so the two engines differ.
        QVERIFY(figures(ahead, "kf_a", "I", "KF") != figures(plain, "kf_a", "I", "KF"));
        ahead.ForgetReadAhead();
        // After `ForgetReadAhead` the load reads the tables again and matches once more.
        QCOMPARE(figures(ahead, "kf_a", "I", "KF"), figures(plain, "kf_a", "I", "KF"));
    }

    // Callers run statements of their own on the engine's connection (the
    // ITP grid keeps its backup tables there): they do not touch what the
    // engine loaded, and the next load reads afresh.
    void callersStatementsLeaveTheLoadAlone()
    {
        keyFigureFixture();
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        const double sumwh = e.KeyFigure(TKeyFigure::sumwh, "1");
        const double bw30 = e.KeyFigure(TKeyFigure::bw30, "1");
        // Table names the engine could use for itself. Each is replaced by an unrelated table on
        // the engine's own connection.
        for (const char* t : {"tmp", "tmp_zf", "tmp_zf2", "tmp_wo", "tmp30", "tmp_steps"}) {
            e.Db1().Query(QString("DROP TEMPORARY TABLE IF EXISTS %1").arg(t));
            e.Db1().Query(QString("CREATE TEMPORARY TABLE %1 (x int)").arg(t));
        }
        // Figures already loaded keep their values.
        QCOMPARE(e.KeyFigure(TKeyFigure::sumwh, "1"), sumwh);
        // A reload after the caller's tables exist gives the same figures again.
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        QCOMPARE(e.KeyFigure(TKeyFigure::sumwh, "1"), sumwh);
        QCOMPARE(e.WeekCount(TWeekCount::ges), 4);
        QCOMPARE(e.KeyFigure(TKeyFigure::bw30, "1"), bw30);
    }

    void keyFigureForms()
    {
        keyFigureFixture();
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("kf_a", "0", "I", "05/2008", "08/2008");
        // 10300 / 120 = 85.83: one decimal gives "85,8", −1 gives "85" and the integer form 86.
        QCOMPARE(e.KeyFigureText(TKeyFigure::avgmhg, "1", 1), QString("85,8"));
        QCOMPARE(e.KeyFigureText(TKeyFigure::avgmhg, "1", -1), QString("85"));
        // Exercise 5 has no data: the text is empty and the integer 0.
        QCOMPARE(e.KeyFigureText(TKeyFigure::maxbw, "5", 0), QString());
        QCOMPARE(e.KeyFigureInt(TKeyFigure::avgmhg, "1"), 86);
        QCOMPARE(e.KeyFigureInt(TKeyFigure::maxbw, "5"), 0);
        e.SetBezug("ziel");
        // The snatch reference is changed directly: 90 kg is 90 per cent of 100 and 75 per cent of
        // 120.
        e.SetReferenceValues(1000, e.ZielSto(), e.WkRei(), e.WkSto());
        QCOMPARE(e.KeyFigure(TKeyFigure::maxbw, "1"), 90.0);
        e.SetReferenceValues(1200, e.ZielSto(), e.WkRei(), e.WkSto());
        QCOMPARE(e.KeyFigure(TKeyFigure::maxbw, "1"), 75.0);
    }

    // A period with weeks but no training: NaN where the value is missing,
    // 0 for counts, slopes and the per-week complex figures.
    void keyFiguresWithoutTraining()
    {
        // The only competition lies in week 12, outside weeks 5 to 8, and has no valid attempt.
        competition("nt_a", "2008-03-20", "rei1=0,rei2=0,rei3=0,sto1=0,sto2=0,sto3=0,zk=0");
        TMazObj e(TSharedConnection{Mysql()});
        e.Open("nt_a", "0", "I", "05/2008", "08/2008");
        const QStringList zero = {"anzte", "anzueb", "sumanw", "anzk_ueb", "sumk_anw", "regwh", "regmhg", "regbw",
                                  "regsg", "avgk_wh", "regk_wh", "regk_mhg", "avgk_t", "regk_t", "regk_ant15",
                                  "regk_ant17"};
        for (const TKeyFigure f : TMazObj::KeyFigures()) {
            const QString n = TMazObj::Name(f);
            // SG-based figures need an SG after the exercise; complex figures take 101.
            const QString param = n == "bwsg" || n == "sumsg" || n == "maxsg" ? "1;3" : n.contains("k_") ? "101" : "1";
            const double v = e.KeyFigure(f, param);
            if (zero.contains(n))
                QVERIFY2(v == 0, qPrintable(n + " " + QString::number(v)));
            else
                QVERIFY2(std::isnan(v), qPrintable(n + " " + QString::number(v)));
        }
    }

    void comparisonAlignment()
    {
        const QString a = "cmp_a";
        // The earlier cycle, with data in all of its 12 weeks at WH 5.
        maz("OLD", "2007-01-01", "2007-03-19");   // 12 weeks
        maz("NEW", "2007-12-31", "2008-04-14");   // 16 weeks
        for (int w = 0; w < 12; ++w)
            entry(a, QDate(2007, 1, 1).addDays(7 * w).toString(Qt::ISODate), 1, 1, 1, "I", 1, "090005010");
        // 13 weeks of WH 6 from 2007-12-31 on, that is, up to week 13.
        for (int w = 0; w < 13; ++w)            // data up to the 9th of the last 12 weeks
            entry(a, QDate(2007, 12, 31).addDays(7 * w).toString(Qt::ISODate), 1, 1, 1, "I", 1, "100006010");
        TMazObj e(TSharedConnection{Mysql()});
        e.SetBezug("kg");
        e.OpenMaz(a, "99", "I", "NEW", true);
        // The comparison cycle is shorter, so the current cycle is cut to its last 12 weeks,
        // starting at week 5.
        e.SetComparison("OLD", "I");
        QVERIFY(e.Vergleich());
        QCOMPARE(e.Wovon(), QString("05/2008"));
        QCOMPARE(e.Datvon(), QString("2008-01-28"));
        QCOMPARE(e.WeekCount(TWeekCount::ges), 12);
        QCOMPARE(e.Vergleich()->WeekCount(TWeekCount::ges), 12);
        QCOMPARE(e.Vergleich()->Wovon(), QString("01/2007"));
        // Weeks 14 to 16 of the current cycle have no data. The comparison gets the same 3
        // trailing weeks.
        QCOMPARE(e.WeekCount(TWeekCount::bis_wk), 3);
        QCOMPARE(e.Vergleich()->WeekCount(TWeekCount::bis_wk), 3);
        // 9 weeks × 6 = 54 now; the comparison counts its first 9 weeks, 9 × 5 = 45.
        QCOMPARE(e.KeyFigure(TKeyFigure::sumwh, "1"), 54.0);
        QCOMPARE(e.Vergleich()->KeyFigure(TKeyFigure::sumwh, "1"), 45.0);
        QCOMPARE(e.KeyFigureDiff(TKeyFigure::sumwh, "1"), 9.0);
        QCOMPARE(e.KeyFigureDiffHtml(TKeyFigure::sumwh, "1", 0), QString("<FONT class=plus>9</FONT>"));
        QVERIFY(std::isnan(e.KeyFigureDiff(TKeyFigure::ug, "1")));     // 0 on both sides
        QVERIFY(std::isnan(e.KeyFigureDiff(TKeyFigure::sumwh, "2")));  // no value
        QStringList diffs;
        while (e.NextValue(TSeries::wh, "1"))
            diffs << FloatToDezText(0, e.Diff());
        // 6 − 5 = 1 in the 9 weeks with data, empty in the 3 without.
        QCOMPARE(diffs, QStringList({"1", "1", "1", "1", "1", "1", "1", "1", "1", "", "", ""}));
    }

    void frameworkComparison()
    {
        const QString a = "rah_a";
        maz("F1", W5, W8);
        // The framework's own row for its group id F1, with no snatch target.
        mazsp("F1", "F1", "ziel_rei=NULL");
        mazsp("F1", a, "ziel_rei=1200,ziel_sto=1500,wk_rei=1100,wk_sto=1400");
        // Exercise 1 targets 80 per cent for MHG and 90 for BW; exercise 3 targets 70 and 80.
        target("F1", W6, 1, 30, 800, 900);   // per cent of the target, in tenths
        target("F1", W6, 3, 20, 700, 800);
        entry(a, W6, 1, 1, 1, "I", 1, "090005010");
        TMazObj e(TSharedConnection{Mysql()});
        e.SetBezug("kg");
        e.OpenMaz(a, "0", "I", "F1", true);
        // "R" loads the framework plan of F1 as the comparison.
        e.SetComparison("F1", "R");
        TMazObj& r = *e.Vergleich();
        QCOMPARE(r.DataKindText(), QString("RO"));
        QCOMPARE(r.Spid(), QString("F1"));
        // The framework load takes the athlete's target of 1200, since its own row has none.
        QCOMPARE(r.ZielRei(), 1200);
        QCOMPARE(r.KeyFigure(TKeyFigure::maxbw, "1"), 108.0);  // 90 % of 120 kg
        QStringList own, framework;
        // Stepping the main engine also positions the comparison, which is read here without a
        // call of its own.
        while (e.NextValue(TSeries::mhg, "1")) {
            own << e.ValueText(0);
            framework << r.ValueText(0);
        }
        QCOMPARE(own, QStringList({"", "90", "", ""}));
        // 80 per cent of 120 kg is 96.
        QCOMPARE(framework, QStringList({"", "96", "", ""}));
        // 80 per cent of the 150 kg clean-and-jerk target is 120.
        QCOMPARE(series(r, TSeries::bw, "3"), QStringList({"", "120", "", ""}));
        r.SetBezug("ziel");  // framework loads stay per cent
        // Switched to "ziel", the framework shows its per cent value of 80 unchanged.
        QCOMPARE(series(r, TSeries::mhg, "1"), QStringList({"", "80", "", ""}));
    }
};

LOM_TEST_MAIN(TestMazObj)
#include "tst_mazobj.moc"
