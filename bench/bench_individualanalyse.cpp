// The individual analysis on a large squad: the complete report of one
// athlete's 52-week macrocycle with the previous year's macrocycle as
// comparison, from the keys of section "individualanalyse" to the finished
// HTML page, in the variants section analysis, summary and load-level
// analysis (and the two without comparison for reference).
//   bench_individualanalyse [program folder] [--athletes N] [--years Y] [--runs R] [--dump FILE]
// --dump writes the pages of all variants, to compare the results of two builds.
// The folder (default /tmp/lomviraxp_bench) keeps its generated database, so a
// second run skips the generation.

#include "bench_support.h"
#include "kvr_individualreport.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

void writeKeys(const QString& spid, const QString& maz, const QString& comparison, bool summary, bool levels)
{
    const QString s = QStringLiteral("individualanalyse");
    IniFile->BeginUpdate();
    IniFile->WriteString(s, QStringLiteral("spid"), spid);
    IniFile->WriteString(s, QStringLiteral("mazid"), maz);
    IniFile->WriteString(s, QStringLiteral("vergleich_mazid"), comparison);
    IniFile->WriteString(s, QStringLiteral("wovon"), QString());
    IniFile->WriteString(s, QStringLiteral("wobis"), QString());
    IniFile->WriteBool(s, QStringLiteral("wkwo"), true);
    IniFile->WriteBool(s, QStringLiteral("laststufen"), levels);
    IniFile->WriteString(s, QStringLiteral("ueb_laststufen"), QStringLiteral("1"));
    IniFile->WriteString(s, QStringLiteral("intvers"), QStringLiteral("0"));
    IniFile->WriteString(s, QStringLiteral("spi"), QStringLiteral("I"));
    IniFile->WriteString(s, QStringLiteral("bezug"), QStringLiteral("ziel"));
    IniFile->WriteBool(s, QStringLiteral("zusammenfassung"), summary);
    IniFile->WriteBool(s, QStringLiteral("alle_maz"), false);
    IniFile->WriteBool(s, QStringLiteral("maz_komplexe"), false);
    IniFile->WriteBool(s, QStringLiteral("zusammenfassung_alle_maz"), false);
    IniFile->WriteString(s, QStringLiteral("uebung"), QStringLiteral("1"));
    IniFile->WriteString(s, QStringLiteral("vergleich_spi"), QStringLiteral("I"));
    IniFile->EndUpdate();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString folder = QStringLiteral("/tmp/lomviraxp_bench");
    if (!args.isEmpty() && !args.first().startsWith(QLatin1String("--")))
        folder = args.takeFirst();
    TSquadSpec squad;
    TBenchLogin login;
    const QMap<QString, QString> options = BenchOptions(args, squad, login);
    const int runs = std::max(1, options.value(QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    QFile dump(options.value(QStringLiteral("--dump")));
    if (!dump.fileName().isEmpty() && !dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    if (!BenchSetup(folder, TBenchLogin()))
        return 1;
    {
        TMysqlObj db;
        db.Connect(QStringLiteral("localhost"), QString(), QString(), QStringLiteral("zudevivid"), false);
        EnsureBenchSquad(db, squad);
        const qint64 entries = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM te_ueb"));
        const int athletes = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const int lastYear =
            db.QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString spid = BenchAthleteId(athletes / 2);
        const QString maz = BenchMazId(lastYear - 1), prev = BenchMazId(lastYear - 2);
        std::printf("database: %d athletes, %lld entries; athlete %s, macrocycle %s, comparison %s\n", athletes,
                    entries, qPrintable(spid), qPrintable(maz), qPrintable(prev));

        struct TCase {
            const char* name;
            bool comparison, summary, levels;
        };
        const TCase cases[] = {{"section analysis with comparison", true, false, false},
                               {"section analysis alone", false, false, false},
                               {"summary with comparison", true, true, false},
                               {"load-level analysis with comparison", true, false, true}};
        for (const TCase& c : cases) {
            writeKeys(spid, maz, c.comparison ? prev : QString(), c.summary, c.levels);
            std::vector<double> times;
            qint64 lines = 0;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                const QStringList page = IndividualAnalysisPage();
                times.push_back(t.nsecsElapsed() / 1e6);
                lines = page.size();
                if (r == 0 && dump.isOpen())
                    dump.write(page.join(QLatin1Char('\n')).toUtf8() + "\n");
            }
            std::printf("  %-38s %8.1f ms median of %d (first %.1f ms), %lld lines%s\n", c.name, BenchMedian(times), runs,
                        times.front(), lines, c.comparison && !c.summary && !c.levels ? "  (goal < 1000 ms)" : "");
        }
    }
    StopServer();
    return 0;
}
