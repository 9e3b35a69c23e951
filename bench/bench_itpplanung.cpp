// The ITP planning grid on a large squad: opening one athlete's 52-week
// macrocycle (engine, undo copies and the grid of each exercise group and of
// the complexes) and saving it after one edit; then the planning window as a
// person opens it, on macrocycles of 52 to 9,403 weeks (the grid's filling must
// grow with the weeks, not with their square).
//   bench_itpplanung [program folder] [--runs R]
// The folder must hold a generated database (bench_mazobj makes one); use a
// copy, the embedded server locks its data folder.

#include "bench_support.h"

#include "itpplanung.h"
#include "itp_planung.h"
#include "tegrid.h"

#include <QApplication>

namespace {

// Opens the planning window on a macrocycle of the athlete of the given
// weeks from the first generated year on; the median time until it shows
// its grid.
double windowOpen(TMysqlObj& db, const QString& spid, int firstYear, int weeks, int runs, int& rows)
{
    const QString id = QStringLiteral("BENCHLONG%1").arg(weeks);
    const QDate von = Week1Monday(firstYear);
    const QDate bis = von.addDays(7 * (weeks - 1));
    db.Query(QStringLiteral("REPLACE maz SET id=\"%1\",del=\"N\",bez=\"Lang\",kbez=\"L\",von=\"%2\",bis=\"%3\","
                            "abp_von=\"%2\",lap_von=\"%3\",sex=0")
                 .arg(id, von.toString(Qt::ISODate), bis.toString(Qt::ISODate)));
    db.Query(QStringLiteral("REPLACE maz_sp SET mazid=\"%1\",spid=\"%2\",del=\"N\"").arg(id, spid));
    IniFile()->WriteString(QStringLiteral("awsp_maz"), QStringLiteral("spid"), spid);
    IniFile()->WriteString(QStringLiteral("awsp_maz"), QStringLiteral("mazid"), id);
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        TFITP_Planung w;
        w.show();
        times.push_back(t.nsecsElapsed() / 1e6);
        rows = w.findChild<TTeGrid*>(QStringLiteral("Grid"))->RowCount();
        w.hide();
    }
    db.Query(QStringLiteral("DELETE FROM maz WHERE id=\"%1\"").arg(id));
    db.Query(QStringLiteral("DELETE FROM maz_sp WHERE mazid=\"%1\"").arg(id));
    return BenchMedian(times);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(app, {"bench_itpplanung [program folder] [--runs R]", {"--runs"}});
    const QString folder = a.folder;
    const TSquadSize squad = a.squad;
    const int runs = a.Count(QStringLiteral("--runs"), 7);
    if (!BenchSetup(folder, TBenchLogin()))
        return 1;
    {
        TMysqlObj db;
        db.Connect(QStringLiteral("localhost"), QString(), QString(), QStringLiteral("zudevivid"), false);
        EnsureBenchSquad(db, squad);
        const int athletes = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const int lastYear = db.QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString spid = BenchAthleteId(athletes / 2);
        const QString maz = BenchMazId(lastYear - 1);
        const int targets = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM ueb"));
        std::printf("database: %d athletes, %d target rows; athlete %s, macrocycle %s\n", athletes, targets,
                    qPrintable(spid), qPrintable(maz));

        QStringList groups = ItpDefaultGroups();
        groups << ItpComplexGroup;
        std::vector<double> open, loads, save;
        int weeks = 0, rows = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            // what the window does when it opens: engine, undo copies, first group
            TMazObj e(TSharedConnection{Mysql()});
            e.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("S"), maz, true);
            ItpMakeBackup(e.Db1(), spid, e.Datvon(), e.Datbis());
            TItpGrid g;
            g.Load(e, spid, maz, groups.first(), false);
            open.push_back(t.nsecsElapsed() / 1e6);
            weeks = g.Weeks();

            // every other group, as the user switches through them
            t.restart();
            for (const QString& group : groups.mid(1)) {
                TItpGrid other;
                other.Load(e, spid, maz, group, false);
            }
            loads.push_back(t.nsecsElapsed() / 1e6 / (groups.size() - 1));

            // one edit, then the save
            const QString old = g.Cell(5, 10);
            g.EnterNumber(5, 10, old == QLatin1String("45") ? QStringLiteral("50") : QStringLiteral("45"));
            t.restart();
            rows = int(g.SaveStatements(QStringLiteral("bench")).size());
            g.Save(db, QStringLiteral("bench"));
            save.push_back(t.nsecsElapsed() / 1e6);
            ItpRestoreBackup(e.Db1(), spid, e.Datvon(), e.Datbis());
            ItpDropBackup(e.Db1());
        }
        std::printf("%d weeks, %d runs (median ms)\n", weeks, runs);
        std::printf("  open (engine, undo copies, first group): %8.1f\n", BenchMedian(open));
        std::printf("  load of another group (mean of %d):      %8.1f\n", int(groups.size() - 1), BenchMedian(loads));
        std::printf("  save after one edit (%d statement):       %8.1f\n", rows, BenchMedian(save));

        BenchOpenShared();
        const int firstYear =
            db.QueryInt(QStringLiteral("SELECT MIN(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        std::printf("the planning window, opened until its grid shows (median ms of %d)\n", runs);
        for (const int span : {52, 500, 2000, 9403}) {
            int gridRows = 0;
            const double ms = windowOpen(db, spid, firstYear, span, runs, gridRows);
            std::printf("  %4d weeks (%4d grid rows):              %8.1f%s\n", span, gridRows, ms,
                        span == 500 ? "  (goal < 1000 ms)" : "");
        }
        CloseSharedConnections();
    }
    StopServer();
    return 0;
}
