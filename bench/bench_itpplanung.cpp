// The ITP planning grid on a large squad: opening one athlete's 52-week
// macrocycle (engine, undo copies and the grid of each exercise group and of
// the complexes) and saving it after one edit.
//   bench_itpplanung [program folder] [--runs R]
// The folder must hold a generated database (bench_mazobj makes one); use a
// copy, the embedded server locks its data folder.

#include "bench_support.h"

#include "itpplanung.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(app);
    const QString folder = a.folder;
    const TSquadSpec squad = a.squad;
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
            TMazObj e;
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
    }
    StopServer();
    return 0;
}
