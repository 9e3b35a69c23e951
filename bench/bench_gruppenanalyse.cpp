// The squad reports on a large database: the group analysis of a squad of
// --squad athletes (default 20) over a 52-week macrocycle with the framework
// plan as reference row, in its four kinds, next to the individual analysis
// of one of them with the previous macrocycle as comparison; then the squad
// training-data and competitions reports over eleven weeks and the current
// training state of one athlete.
//   bench_gruppenanalyse [program folder] [--athletes N] [--years Y] [--squad S] [--runs R]
// The folder (default /tmp/lomviraxp_bench) keeps its generated database. The
// squad is chosen by the selection flag of the macrocycle's athletes, which
// the benchmark sets for the run and sets back for all afterwards.

#include "bench_support.h"
#include "report.h"
#include "reportsections.h"

#include <algorithm>
#include <vector>

namespace {

void write(const QString& section, const QList<QPair<QString, QString>>& keys)
{
    IniFile()->BeginUpdate();
    IniFile()->EraseSection(section);
    for (const auto& kv : keys)
        IniFile()->WriteString(section, kv.first, kv.second);
    IniFile()->EndUpdate();
}

// Times a page builder: the median of runs, the first run, the page's lines.
double timed(const char* name, int runs, const std::function<QStringList()>& build, const char* note = "")
{
    std::vector<double> times;
    qint64 lines = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QStringList page = build();
        times.push_back(t.nsecsElapsed() / 1e6);
        lines = page.size();
    }
    const double m = BenchMedian(times);
    std::printf("  %-44s %8.1f ms median of %d (first %.1f ms), %lld lines%s\n", name, m, runs, times.front(), lines,
                note);
    return m;
}

QStringList groupPage()
{
    return ReportPage(ReadParamSection<TGruppenanalyseParams>(IniFile()), *Mysql(), ReadPageSettings());
}

QStringList squadPage(bool competitions)
{
    TTrainingsdatenParams params = ReadParamSection<TTrainingsdatenParams>(IniFile());
    params.Competitions = competitions;
    return ReportPage(params, *Mysql(), ReadPageSettings());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(
        app, {"bench_gruppenanalyse [program folder] [--athletes N] [--years Y] [--squad S] [--runs R]",
              BenchSquadOptionNames() << "--squad" << "--runs"});
    const QString& folder = a.folder;
    const TSquadSize& squad = a.squad;
    const int runs = a.Count(QStringLiteral("--runs"), 3);
    const int size = a.Count(QStringLiteral("--squad"), 20);
    if (!BenchSetup(folder, TBenchLogin()))
        return 1;
    {
        BenchOpenShared();
        TMysqlObj& db = *Mysql();
        EnsureBenchSquad(db, squad);
        const qint64 entries = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te_ueb"));
        const int athletes = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const int lastYear =
            db.QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString maz = BenchMazId(lastYear - 1), prev = BenchMazId(lastYear - 2);
        // the squad: every fifth athlete, the rest of the macrocycle not selected
        QStringList members;
        for (int i = 0; i < athletes && members.size() < size; i += std::max(1, athletes / size))
            members << TMysqlObj::Quote(BenchAthleteId(i));
        const QString mazQ = TMysqlObj::Quote(maz);
        db.Query(QStringLiteral("UPDATE maz_sp SET auswahl=IF(spid IN (") + members.join(QLatin1Char(','))
                 + QStringLiteral("),\"Y\",\"N\") WHERE mazid=") + mazQ + QStringLiteral(" AND spid<>") + mazQ);
        const int selected = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM maz_sp WHERE auswahl=\"Y\" AND mazid=") + mazQ);
        const QString spid = BenchAthleteId(0);
        std::printf("database: %d athletes, %lld entries; macrocycle %s with %d selected athletes\n", athletes, entries,
                    qPrintable(maz), selected);

        const QString group = QStringLiteral("gruppenanalyse");
        auto groupKeys = [&](const QString& art, bool komplex, const QString& bezug) {
            write(group, {{"mazid", maz}, {"wkwo", "1"}, {"uebung", "1"}, {"komplex", komplex ? "1" : "0"},
                          {"bezug", bezug}, {"itp", "I"}, {"art", art}});
        };
        groupKeys(QStringLiteral("gesamt"), true, QStringLiteral("kg"));
        const double complexes = timed("group: complex week tables (with RO)", runs, groupPage, "  (goal < 200 ms)");
        groupKeys(QStringLiteral("gesamt"), false, QStringLiteral("ziel"));
        timed("group: exercise week tables (with RO)", runs, groupPage);
        groupKeys(QStringLiteral("umfang"), false, QStringLiteral("kg"));
        timed("group: volume key figures", runs, groupPage);
        groupKeys(QStringLiteral("intensitaet"), false, QStringLiteral("ziel"));
        timed("group: intensity key figures", runs, groupPage);

        write(QStringLiteral("individualanalyse"),
              {{"spid", spid}, {"mazid", maz}, {"vergleich_mazid", prev}, {"wkwo", "1"}, {"laststufen", "0"},
               {"spi", "I"}, {"bezug", "ziel"}, {"zusammenfassung", "0"}, {"alle_maz", "0"}, {"uebung", "1"},
               {"vergleich_spi", "I"}});
        const double single = timed("individual analysis with comparison", runs, [] {
            return ReportPage(ReadParamSection<TIndividualanalyseParams>(IniFile()), *Mysql(), ReadPageSettings());
        });
        std::printf("  group (complex tables) / individual analysis: %.1f\n", single > 0 ? complexes / single : 0.0);

        // the squad reports select athletes by their current information record
        if (db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM spinfo WHERE bis IS NULL AND del=\"N\"")) == 0)
            db.Query(QStringLiteral("INSERT IGNORE INTO spinfo (spid,art,von,del,korrektur2,user,info_text) SELECT spid,"
                                    "\"Kad\",\"2000-01-01\",\"N\",NOW(),\"bench\",\"A-Kader\" FROM sp"));
        const QDate end = Week1Monday(lastYear - 1).addDays(7 * 40);
        write(QStringLiteral("trainingsdaten"), {{"kader", ";"}, {"sex", ""}, {"wovon", WeekOfDate(end.addDays(-70))},
                                                 {"wobis", WeekOfDate(end)}});
        timed("squad training data, all athletes, 11 weeks", runs, [] { return squadPage(false); });
        timed("squad competitions, all athletes, 11 weeks", runs, [] { return squadPage(true); });
        write(QStringLiteral("trainingsstand"), {{"spid", spid}, {"mazid", maz},
                                                 {"wovon", end.addDays(-70).toString(Qt::ISODate)},
                                                 {"wobis", end.toString(Qt::ISODate)}});
        timed("current training state", runs,
              [] { return ReportPage(ReadParamSection<TTrainingsstandParams>(IniFile()), *Mysql(), ReadPageSettings()); });

        db.Query(QStringLiteral("UPDATE maz_sp SET auswahl=\"Y\" WHERE mazid=") + mazQ + QStringLiteral(" AND spid<>")
                 + mazQ);
                 CloseSharedConnections();
    }
    StopServer();
    return 0;
}
