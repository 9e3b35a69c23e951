// The analysis engine on a large squad: one athlete's 52-week macrocycle is
// opened and all 43 key figures computed, without and with a comparison
// engine (the previous year's macrocycle); beside it the bare SELECT of the
// same entries, so the ratio shows the engine's own work.
//   bench_mazobj [program folder] [--athletes N] [--years Y] [--runs R] [--detail 1] [--dump FILE]
// --dump writes every key figure and difference at full precision, so a
// change of the engine can be checked for equal results byte by byte.
// The folder (default /tmp/lomviraxp_bench) keeps its generated database, so a
// second run skips the generation.

#include "bench_support.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Reads the process's resident set size from /proc/self/status, in the kB unit that file uses. For
// a line "VmRSS:\t  123456 kB", mid(6) drops the label, trimmed() drops the tab and spaces, and
// the first space-separated token "123456" is returned. It returns 0 when the file cannot be
// opened or has no VmRSS line.
qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Picks the parameter string for a key figure from its name alone. The tests run in order, so the
// first match wins: a name that starts with "wk" and also contains "k_" gets the empty string, not
// "101". With weight "1000", "sumsg" gets "1;1000". Names that no test catches get "1".
QString paramOf(TKeyFigure figure, const QString& weight)
{
    const QString name = TMazObj::Name(figure);
    if (name == QLatin1String("bwsg"))
        return QStringLiteral("1;3");
    if (name == QLatin1String("sumsg") || name == QLatin1String("maxsg"))
        return QStringLiteral("1;") + weight;
    if (name.startsWith(QLatin1String("wk")) || name == QLatin1String("anzte") || name == QLatin1String("anzueb"))
        return QString();
    if (name.contains(QLatin1String("k_")))
        return QStringLiteral("101");
    return QStringLiteral("1");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(
        app, {"bench_mazobj [program folder] [--athletes N] [--years Y] [--runs R] [--detail 1] [--dump FILE]",
              BenchSquadOptionNames() << "--runs" << "--detail" << "--dump"});
    const QString& folder = a.folder;
    const TSquadSize& squad = a.squad;
    const QMap<QString, QString>& options = a.options;
    // Seven runs unless --runs says otherwise; the medians below are taken over these runs.
    const int runs = a.Count(QStringLiteral("--runs"), 7);
    // Only the exact text "1" turns the per-figure breakdown on.
    const bool detail = options.value(QStringLiteral("--detail")) == QLatin1String("1");
    if (!BenchSetup(folder, TBenchLogin()))
        return 1;
    {
        // The block scope destroys this connection and every engine before StopServer runs.
        TMysqlObj db;
        db.Connect(QStringLiteral("localhost"), QString(), QString(), QStringLiteral("zudevivid"), false);
        EnsureBenchSquad(db, squad);
        const qint64 entries = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te_ueb"));
        const int athletes = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const int years = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        // Takes the text after the eight-character "BENCHMAZ" prefix and keeps its maximum. The
        // timed macrocycle is the one before it, and the comparison is the one before that.
        const int lastYear = db.QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        std::printf("database: %d athletes, %d macrocycles, %lld entries (te_ueb rows)\n", athletes, years, entries);

        // Takes the athlete in the middle of the squad; with 40 athletes that is index 20.
        const QString spid = BenchAthleteId(athletes / 2);
        const QString maz = BenchMazId(lastYear - 1), prev = BenchMazId(lastYear - 2);
        // The macrocycle's first and last dates bound the bare SELECT further down.
        const QString von = db.QueryValue(QStringLiteral("SELECT von FROM maz WHERE id=\"") + maz + QStringLiteral("\""));
        const QString bis = db.QueryValue(QStringLiteral("SELECT bis FROM maz WHERE id=\"") + maz + QStringLiteral("\""));
        const QVector<TKeyFigure> figures = TMazObj::KeyFigures();
        std::printf("athlete %s, macrocycle %s (%s to %s), comparison %s; %d key figures\n", qPrintable(spid),
                    qPrintable(maz), qPrintable(von), qPrintable(bis), qPrintable(prev), int(figures.size()));

        // The weight for "sumsg" and "maxsg" is the first distinct weight the athlete's macrocycle
        // holds, or "1000" when it has none. The probe engine sits in its own block, so it is gone
        // before any timing starts.
        QString weight;
        {
            TMazObj probe(TSharedConnection{Mysql()});
            probe.OpenMaz(spid, QStringLiteral("1"), QStringLiteral("I"), maz, true);
            QStringList w;
            probe.DistinctWeights(w, QStringLiteral("1"));
            weight = w.isEmpty() ? QStringLiteral("1000") : w.first();
        }

        if (detail) {
            // where the time goes: the engine's connection, the load, then
            // each key figure
            QElapsedTimer t;
            t.start();
            // This timer measures only the engine's construction, which is its connection.
            TMazObj e(TSharedConnection{Mysql()});
            std::printf("  connection %.2f ms\n", t.nsecsElapsed() / 1e6);
            e.SetBezug(QStringLiteral("kg"));
            t.restart();
            e.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("I"), maz, true);
            std::printf("  load %.1f ms\n", t.nsecsElapsed() / 1e6);
            for (const TKeyFigure f : figures) {
                t.restart();
                const double v = e.KeyFigure(f, paramOf(f, weight));
                std::printf("  %-11s %10.3f  %.2f ms\n", qPrintable(TMazObj::Name(f)), v, t.nsecsElapsed() / 1e6);
            }
        }

        const QString dump = options.value(QStringLiteral("--dump"));
        if (!dump.isEmpty()) {
            QFile out(dump);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                TMazObj e(TSharedConnection{Mysql()});
                e.SetBezug(QStringLiteral("kg"));
                // Opened with "99", as in the timed pair run, so the dumped values come from the
                // same setup as that run.
                e.OpenMaz(spid, QStringLiteral("99"), QStringLiteral("I"), maz, true);
                for (const TKeyFigure f : figures)
                    out.write(QStringLiteral("%1 %2\n")
                                  .arg(TMazObj::Name(f))
                                  .arg(e.KeyFigure(f, paramOf(f, weight)), 0, 'g', 17)
                                  .toUtf8());
                // The plain figures are written before the comparison is set; only the differences
                // follow it.
                e.SetComparison(prev, QStringLiteral("I"));
                for (const TKeyFigure f : figures)
                    out.write(QStringLiteral("diff %1 %2\n")
                                  .arg(TMazObj::Name(f))
                                  .arg(e.KeyFigureDiff(f, paramOf(f, weight)), 0, 'g', 17)
                                  .toUtf8());
            }
        }

        // Each run adds one time in ms to each series; BenchMedian reduces every series to one
        // value.
        std::vector<double> bare, single, pair;
        qint64 rows = 0;
        // Memory is sampled before the first run, so the closing line shows how much the repeated
        // engines grow the process.
        const qint64 rss0 = rssKb();
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            db.Query(QStringLiteral("SELECT wodate,ueb,lststbem FROM te_ueb WHERE spid=\"") + spid
                     + QStringLiteral("\" AND spi=\"I\" AND art=0 AND del=\"N\" AND wodate>=\"") + von
                     + QStringLiteral("\" AND wodate<=\"") + bis + QStringLiteral("\""));
            // Reset on each run, so the printed count is that of the last run.
            rows = 0;
            while (db.Next()) {
                // One field is read per row so the loop does real work on each row instead of only
                // stepping through the result.
                db.Field(3);
                ++rows;
            }
            bare.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            // Every result is summed into sink so the key-figure calls produce a value that is
            // used. Q_UNUSED below only silences the warning.
            double sink = 0;
            {
                // The engine is built inside the timed span, so "single" covers the connection,
                // the load and all figures, and also the engine's destruction at the closing
                // brace.
                TMazObj e(TSharedConnection{Mysql()});
                e.SetBezug(QStringLiteral("kg"));
                e.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("I"), maz, true);
                for (const TKeyFigure f : figures)
                    sink += e.KeyFigure(f, paramOf(f, weight));
            }
            single.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            {
                TMazObj e(TSharedConnection{Mysql()});
                e.SetBezug(QStringLiteral("kg"));
                e.OpenMaz(spid, QStringLiteral("99"), QStringLiteral("I"), maz, true);
                e.SetComparison(prev, QStringLiteral("I"));
                for (const TKeyFigure f : figures)
                    sink += e.KeyFigureDiff(f, paramOf(f, weight));
            }
            pair.push_back(t.nsecsElapsed() / 1e6);
            // Only run 0 is printed on its own; the medians hide its cold cost.
            if (r == 0)
                std::printf("first run (cold): bare SELECT %.1f ms, engine %.1f ms, with comparison %.1f ms\n",
                            bare.back(), single.back(), pair.back());
            Q_UNUSED(sink);
        }
        std::printf("median of %d runs over %lld entries:\n", runs, rows);
        std::printf("  bare SELECT of the entries        %8.1f ms\n", BenchMedian(bare));
        std::printf("  engine + 43 key figures           %8.1f ms\n", BenchMedian(single));
        std::printf("  with comparison + 43 differences  %8.1f ms\n", BenchMedian(pair));
        // Sum of the two medians, measured against the 300 ms goal.
        std::printf("  the pair                          %8.1f ms (goal < 300 ms)\n", BenchMedian(single) + BenchMedian(pair));
        // The divisor never drops below 0.001 ms, so a bare time of 0 gives a large ratio instead
        // of a division by zero.
        std::printf("  ratio engine / bare SELECT        %8.1f (goal <= 3)\n", BenchMedian(single) / std::max(0.001, BenchMedian(bare)));
        std::printf("resident memory %lld kB before the runs, %lld kB after\n", rss0, rssKb());
    }
    // This runs after the block has closed the connection, so no client is open when the server
    // stops.
    StopServer();
    return 0;
}
