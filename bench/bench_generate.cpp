// Fills a database with a generated squad for benchmarks and manual trials.
//   bench_generate <program folder> [--athletes N] [--years Y] [--first-year Y]
//                  [--host H --user U --password P]
// The embedded server keeps its data below the program folder; with --host the
// rows go to that server's database "zudevivid" instead.

#include "bench_support.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchCommandLine line = BenchCommandLine(
        app, {"bench_generate <program folder> [--athletes N] [--years Y] [--first-year Y]\n"
              "                      [--host H --user U --password P]",
              BenchSquadOptionNames() << "--host" << "--user" << "--password", 1, 1});
    const QString folder = line.positional.first();
    TSquadSize squad;
    TBenchLogin login;
    BenchSquadOptions(line.options, squad, login);
    if (!BenchSetup(folder, login))
        return 1;
    int rc = 0;
    {
        TMysqlObj db;
        if (!db.Connect(login.host, login.user, login.password, QStringLiteral("zudevivid"), false)) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        const TSquadStats s = GenerateSquad(db, squad, [](const QString& m) {
            std::fprintf(stderr, "\r%s", qPrintable(m));
        });
        std::printf("\n%d athletes x %d years: %lld entries, %lld units, %lld targets, %lld competitions in %.1f s\n",
                    squad.athletes, squad.years, s.entries, s.units, s.targets, s.competitions, t.elapsed() / 1000.0);
        rc = db.LastError().isEmpty() ? 0 : 1;
    }
    StopServer();
    return rc;
}
