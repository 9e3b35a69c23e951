// The chart window on a large squad: the weekly chart of two athletes over a
// 52-week macrocycle (volume bars, MHG and BW lines with their trend lines,
// the second athlete as comparison), from the controls' change to the drawn
// chart, and the competition chart of one athlete over all years with the
// norms. Runs the real window offscreen.
//   bench_individualgrafik [program folder] [--runs R]
// The folder must hold a generated database (bench_individualanalyse makes
// one); use a copy, as the embedded server locks its data folder.

#include "bench_support.h"

#include "individualgrafik.h"
#include "chart.h"
#include "teclickedit.h"
#include "teidcombobox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void choose(QWidget* w, const char* name, const QString& id)
{
    auto* box = w->findChild<TTeIDComboBox*>(QString::fromLatin1(name));
    for (int i = 0; i < box->count(); ++i)
        if (box->IdAt(i) == id)
            box->setCurrentIndex(i);
}

template <class T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(app, {"bench_individualgrafik [program folder] [--runs R]", {"--runs"}});
    const QString folder = a.folder;
    const TSquadSize squad = a.squad;
    const int runs = a.Count(QStringLiteral("--runs"), 7);
    if (!BenchSetup(folder, TBenchLogin()))
        return 1;
    BenchOpenShared();
    EnsureBenchSquad(*Mysql(), squad);
    {
        const int athletes = Mysql()->QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const int lastYear =
            Mysql()->QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString spid1 = BenchAthleteId(athletes / 2), spid2 = BenchAthleteId(athletes / 2 + 1);
        const QString maz = BenchMazId(lastYear - 1);
        std::printf("database: %d athletes; athletes %s and %s, macrocycle %s\n", athletes, qPrintable(spid1),
                    qPrintable(spid2), qPrintable(maz));

        TFIndividualgrafik w(nullptr);
        w.resize(1024, 768);
        w.show();
        choose(&w, "spid_1", spid1);
        choose(&w, "mazid_1", maz);
        child<QComboBox>(&w, "umfang_1")->setCurrentIndex(1);
        child<QTabWidget>(&w, "PageControl")->setCurrentIndex(1);
        choose(&w, "spid_2", spid2);
        choose(&w, "mazid_2", maz);
        child<QComboBox>(&w, "umfang_2")->setCurrentIndex(1);
        child<QCheckBox>(&w, "anzeigen_2")->setChecked(true);
        child<QTabWidget>(&w, "PageControl")->setCurrentIndex(0);

        const auto time = [&](const char* name, const char* goal) {
            std::vector<double> times;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                w.AktualisierenClick();
                times.push_back(t.nsecsElapsed() / 1e6);
            }
            QStringList drawn;
            for (int i = 0; i < w.Chart()->plottableCount(); ++i)
                drawn << w.Chart()->plottable(i)->objectName();
            std::printf("  %-44s %8.1f ms median of %d (first %.1f ms)%s\n    series: %s\n", name, median(times), runs,
                        times.front(), goal, qPrintable(drawn.join(QStringLiteral(", "))));
        };
        time("two athletes, 52 weeks, bars, lines, trends", "  (goal < 500 ms)");

        child<QTabWidget>(&w, "PageControl")->setCurrentIndex(2);
        choose(&w, "spid_wk", spid1);
        child<TTeClickEdit>(&w, "von")->setText(QString::number(squad.firstYear));
        child<TTeClickEdit>(&w, "bis")->setText(QString::number(lastYear));
        child<QCheckBox>(&w, "ChNorm")->setChecked(true);
        child<QCheckBox>(&w, "wk_regression")->setChecked(true);
        time("competitions of all years with norms", "");
    }
    CloseSharedConnections();
    StopServer();
    return 0;
}
