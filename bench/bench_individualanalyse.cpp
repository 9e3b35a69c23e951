// The individual analysis on a large squad: the complete report of one
// athlete's 52-week macrocycle with the previous year's macrocycle as
// comparison, from the keys of section "individualanalyse" to the finished
// HTML page, in the variants section analysis, summary and load-level
// analysis (and the two without comparison for reference), the three
// overviews over all macrocycles of the athlete (one exercise, the complexes,
// the summary), and the window: from a press of "Tabelle" in the individual
// analysis window to the report's page painted on the (offscreen) screen,
// and the longest time the window stood still meanwhile; the memory the
// program holds after twenty reports; the same window over every week of
// the athlete's years (first screen and whole page, beside the last year's
// 52 weeks the same way, the memory while it is shown and once its
// window is closed, beside the memory before it), and that page
// printed (and the memory after it) and previewed from its report window
// (the first sheet, the most memory meanwhile, and after it is closed);
// last, the section analysis of the last year's 52 weeks and of
// every week of the years, built and read and laid out, each beside the
// other and beside the bare SELECT of its entries. The machine's load is
// printed at the start, with the print-out and at the end.
//   bench_individualanalyse [program folder] [--athletes N] [--years Y] [--runs R] [--dump FILE]
//                           [--grab PNG] [--print PDF]
// --dump writes the pages of all variants, --grab and --print the window's
// page as shown and as printed, to compare the results of two builds.
// The folder (default /tmp/lomviraxp_bench) keeps its generated database, so a
// second run skips the generation.

#include "bench_support.h"
#include "testseam.h"
#include "pagepreview.h"
#include "pageview.h"
#include "individualanalyse.h"
#include "info.h"
#include "memory.h"
#include "previewhtml.h"
#include "printer.h"
#include "reportsections.h"
#include "start.h"
#include "teidcombobox.h"
#include "wndhtml.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QFile>
#include <QPrinter>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

enum TOverview { ovNone, ovExercise, ovComplexes, ovSummary };

void writeKeys(const QString& spid, const QString& maz, const QString& comparison, bool summary, bool levels,
               TOverview overview = ovNone)
{
    const QString s = QStringLiteral("individualanalyse");
    IniFile()->BeginUpdate();
    IniFile()->WriteString(s, QStringLiteral("spid"), spid);
    IniFile()->WriteString(s, QStringLiteral("mazid"), maz);
    IniFile()->WriteString(s, QStringLiteral("vergleich_mazid"), comparison);
    IniFile()->WriteString(s, QStringLiteral("wovon"), QString());
    IniFile()->WriteString(s, QStringLiteral("wobis"), QString());
    IniFile()->WriteBool(s, QStringLiteral("wkwo"), true);
    IniFile()->WriteBool(s, QStringLiteral("laststufen"), levels);
    IniFile()->WriteString(s, QStringLiteral("ueb_laststufen"), QStringLiteral("1"));
    IniFile()->WriteString(s, QStringLiteral("intvers"), QStringLiteral("0"));
    IniFile()->WriteString(s, QStringLiteral("spi"), QStringLiteral("I"));
    IniFile()->WriteString(s, QStringLiteral("bezug"), QStringLiteral("ziel"));
    IniFile()->WriteBool(s, QStringLiteral("zusammenfassung"), summary);
    IniFile()->WriteBool(s, QStringLiteral("alle_maz"), overview == ovExercise || overview == ovComplexes);
    IniFile()->WriteBool(s, QStringLiteral("maz_komplexe"), overview == ovComplexes);
    IniFile()->WriteBool(s, QStringLiteral("zusammenfassung_alle_maz"), overview == ovSummary);
    IniFile()->WriteString(s, QStringLiteral("uebung"), QStringLiteral("1"));
    IniFile()->WriteString(s, QStringLiteral("vergleich_spi"), QStringLiteral("I"));
    IniFile()->EndUpdate();
}

// A memory figure of the program's status, in MB: "VmRSS" what it holds
// (resident set), "VmHWM" the most it held since resetPeakMb.
double statusMb(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

double residentMb()
{
    return statusMb("VmRSS");
}

double peakMb()
{
    return statusMb("VmHWM");
}

// From now on peakMb tells the most held from here.
void resetPeakMb()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The machine's load (the averages over 1, 5 and 15 minutes): timings of a
// run are read beside it and beside their anchors of the same run.
QString machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// A page's size against its anchor's: the ratio, and the goal for pages that
// grow linearly with their weeks (1,043 weeks at most 25 times 52).
QString ratio(double large, double small)
{
    return small > 0 ? QStringLiteral("%1x the 52 weeks (goal <= 25x)").arg(large / small, 0, 'f', 1) : QString();
}

// Reads page and lays it out for width, on this thread, as one document or
// as the views read it (a table of years in blocks of columns, one after
// the other here); the time in ms.
double readAndLayOut(const QStringList& page, int width, bool whole = false)
{
    QElapsedTimer t;
    t.start();
    const TPageBlocks blocks = whole ? TPageBlocks() : PageBlocks(page);
    for (const QStringList& part : blocks.pages.isEmpty() ? QVector<QStringList>{page} : blocks.pages) {
        std::unique_ptr<QTextDocument> doc = ReadPage(part, WorkDir(), QStringLiteral("Times New Roman"),
                                                      QStringLiteral("pre { font-family: \"Courier New\"; }"));
        doc->setPageSize(QSizeF(width, -1));
        doc->documentLayout()->documentSize();
    }
    return t.nsecsElapsed() / 1e6;
}

// The bare SELECT of an athlete's entries of a period, read whole: the
// anchor of the engine's and the builder's work.
qint64 bareSelect(TMysqlObj& db, const QString& spid, const QString& from, const QString& to)
{
    db.Query(QStringLiteral("SELECT wodate,ueb,lststbem FROM te_ueb WHERE spid=\"") + spid
             + QStringLiteral("\" AND spi=\"I\" AND art=0 AND del=\"N\" AND wodate>=\"") + from
             + QStringLiteral("\" AND wodate<=\"") + to + QStringLiteral("\""));
    qint64 n = 0;
    while (db.Next()) {
        db.Field(3);
        ++n;
    }
    return n;
}

struct TPageTimes {
    // the first screen on the screen as it stays (from the page's preview
    // or the page), and the whole page read and laid out
    double firstScreen = -1;
    double shown = -1;
    // the longest time the window's thread dispatched no event
    double longestStill = 0;
    // the memory the program holds while the whole page is shown, and the
    // most it held from the first screen on (sampled every 50 ms), in MB
    double shownMb = -1;
    double mostMb = -1;
};

// Presses "Tabelle" and waits until the report window shows its first
// screen and then the whole page; the times in ms, the report window closed
// again. Given file names, the page as shown is saved as a picture (PNG)
// and as printed (PDF), to compare two builds. A limit in ms gives up
// waiting for the whole page (the time stays -1).
TPageTimes tableToPage(TFIndividualanalyse& window, const QString& grab = QString(), const QString& pdf = QString(),
                       double limit = 0)
{
    QElapsedTimer t;
    TPageTimes times;
    qint64 last = 0, sampled = 0;
    QTimer poll;
    // a timer that fires at once would keep the main thread busy while a worker builds
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 now = t.nsecsElapsed();
        times.longestStill = std::max(times.longestStill, (now - last) / 1e6);
        last = now;
        // the report window is up once it is the active modal window with its page
        auto* report = qobject_cast<TFWndHtml*>(QApplication::activeModalWidget());
        if (!report || !report->isVisible())
            return;
        if (times.firstScreen < 0 && report->VHtml->IsViewDrawn())
            times.firstScreen = now / 1e6;
        if (times.firstScreen >= 0 && now - sampled >= 50000000) {
            times.mostMb = std::max(times.mostMb, residentMb());
            sampled = now;
        }
        const bool given = limit > 0 && now / 1e6 > limit;
        if (!report->VHtml->IsPageShown() && !given)
            return;
        if (!given)
            times.shown = now / 1e6;
        times.shownMb = residentMb();
        times.mostMb = std::max(times.mostMb, times.shownMb);
        poll.stop();
        if (!grab.isEmpty())
            report->VHtml->viewport()->grab().save(grab);
        if (!pdf.isEmpty()) {
            QPrinter* printer = Printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            ApplyPrintSettings(printer);
            WorkOnPages(PrintPageOf(*report->VHtml), printer, QStringLiteral("Ausdruck"),
                        [](TPrintPages& pages, const std::function<bool(int, int)>& progress) {
                            return pages.Print(progress);
                        });
        }
        report->reject();
    });
    poll.start();
    t.start();
    window.findChild<QPushButton*>(QStringLiteral("BTabelle"))->click();
    poll.stop();
    return times;
}

// Lets the program rest: events run until the views' threads have ended.
void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// Messages to stderr, a question about a long period answered "yes".
class TLongPeriodMessages : public TBenchMessages {
public:
    bool Question(const QString& text, bool) override
    {
        std::fprintf(stderr, "question (answered yes): %s\n", qPrintable(text.left(60)));
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // the heaps as the program sets them up (the memory after twenty reports)
    SetUpHeaps();
    QApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(
        app, {"bench_individualanalyse [program folder] [--athletes N] [--years Y] [--runs R] [--dump FILE] [--grab PNG] "
              "[--print PDF]",
              BenchSquadOptionNames() << "--runs" << "--dump" << "--grab" << "--print"});
    const QString& folder = a.folder;
    const TSquadSize& squad = a.squad;
    const QMap<QString, QString>& options = a.options;
    const int runs = a.Count(QStringLiteral("--runs"), 5);
    std::printf("load at the start: %s\n", qPrintable(machineLoad()));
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
            TOverview overview;
        };
        const TCase cases[] = {{"section analysis with comparison", true, false, false, ovNone},
                               {"section analysis alone", false, false, false, ovNone},
                               {"summary with comparison", true, true, false, ovNone},
                               {"load-level analysis with comparison", true, false, true, ovNone},
                               {"all macrocycles: one exercise", false, false, false, ovExercise},
                               {"all macrocycles: complexes", false, false, false, ovComplexes},
                               {"all macrocycles: summary", false, false, false, ovSummary}};
        // the statements a build sends, on every connection
        static std::atomic<int> statements{0};
        TTestSeam::Db().AfterStatement = [] { ++statements; };
        for (const TCase& c : cases) {
            writeKeys(spid, maz, c.comparison ? prev : QString(), c.summary, c.levels, c.overview);
            std::vector<double> times;
            qint64 lines = 0;
            int sent = 0;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                statements = 0;
                t.start();
                const QStringList page = ReportPage(ReadParamSection<TIndividualanalyseParams>(IniFile()), db, ReadPageSettings());
                times.push_back(t.nsecsElapsed() / 1e6);
                sent = statements;
                lines = page.size();
                if (r == 0 && dump.isOpen())
                    dump.write(page.join(QLatin1Char('\n')).toUtf8() + "\n");
            }
            const char* goal = c.overview != ovNone ? "  (goal < 300 ms)"
                : c.comparison && !c.summary && !c.levels ? "  (goal <= 100 ms)"
                                                          : "";
            std::printf("  %-38s %8.1f ms median of %d (first %.1f ms), %lld lines, %d statements%s\n", c.name,
                        BenchMedian(times), runs, times.front(), lines, sent, goal);
        }
        TTestSeam::Db().AfterStatement = nullptr;

        // the anchors: the bare SELECT of the entries of the macrocycle and
        // of its comparison, and the one SELECT of the athlete's entries of
        // all macrocycles, each read whole
        auto bare = [&](const QString& from, const QString& to) { return bareSelect(db, spid, from, to); };
        auto period = [&](const QString& id) {
            return std::make_pair(db.QueryValue(QStringLiteral("SELECT von FROM maz WHERE id=\"") + id + QStringLiteral("\"")),
                                  db.QueryValue(QStringLiteral("SELECT bis FROM maz WHERE id=\"") + id + QStringLiteral("\"")));
        };
        const auto current = period(maz), earlier = period(prev);
        std::vector<double> two, all;
        qint64 allRows = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            bare(current.first, current.second);
            bare(earlier.first, earlier.second);
            two.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            allRows = bare(QStringLiteral("0000-00-00"), QStringLiteral("9999-12-31"));
            all.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  %-38s %8.1f ms median of %d\n", "anchor: 2 bare SELECTs of the entries", BenchMedian(two), runs);
        std::printf("  %-38s %8.1f ms median of %d, %lld rows\n", "anchor: 1 SELECT of all entries", BenchMedian(all),
                    runs, allRows);
    }
    {
        // the window as a coach uses it, on the program's shared connections
        BenchOpenShared();
        const int athletes = Mysql()->QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const int lastYear =
            Mysql()->QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString spid = BenchAthleteId(athletes / 2);
        const QString maz = BenchMazId(lastYear - 1), prev = BenchMazId(lastYear - 2);
        // what the main window does after every closed window
        std::vector<double> activation;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            FillUserTags(*Mysql());
            activation.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms)  (goal < 20 ms)\n", "activation run (user tags)",
                    BenchMedian(activation), runs, activation.front());

        writeKeys(spid, maz, prev, false, false);
        TFIndividualanalyse window(nullptr);
        window.show();
        window.findChild<TTeIDComboBox*>(QStringLiteral("vergleich_awmazid"))->SelectID(prev);
        const double startMb = residentMb();
        std::vector<double> first, times, still;
        for (int r = 0; r < runs; ++r) {
            const TPageTimes page = r == 0 ? tableToPage(window, options.value(QStringLiteral("--grab")),
                                                         options.value(QStringLiteral("--print")))
                                           : tableToPage(window);
            first.push_back(page.firstScreen);
            times.push_back(page.shown);
            still.push_back(page.longestStill);
        }
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms)  (goal < 250 ms)\n",
                    "window: \"Tabelle\" to the first screen", BenchMedian(first), runs, first.front());
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms)\n", "window: \"Tabelle\" to the whole page",
                    BenchMedian(times), runs, times.front());
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms, longest %.1f ms)  (goal < 50 ms)\n",
                    "window: longest stand-still meanwhile", BenchMedian(still), runs, still.front(),
                    *std::max_element(still.begin(), still.end()));

        // memory: twenty reports, each shown whole and closed, then at rest
        for (int r = runs; r < 20; ++r)
            tableToPage(window);
        // at rest: past the time the program waits before it walks its heaps
        idle(RestBeforeTrimMs + 3000);
        std::printf("  %-38s %8.1f MB (%.1f MB before the first report)  (goal <= 150 MB)\n",
                    "memory after 20 reports, at rest", residentMb(), startMb);

        // the same window over every week of the athlete's years
        const int firstYear = Mysql()->QueryInt(
            QStringLiteral("SELECT MIN(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString from = WeekOfDate(Week1Monday(firstYear)), to = WeekOfDate(Week1Monday(lastYear).addDays(7 * 51));
        window.findChild<TTeIDComboBox*>(QStringLiteral("vergleich_awmazid"))->SelectID(QString());
        window.findChild<TTeIDComboBox*>(QStringLiteral("awmazid"))->SelectID(QString());
        window.findChild<QLineEdit*>(QStringLiteral("wovon"))->setText(from);
        window.findChild<QLineEdit*>(QStringLiteral("wobis"))->setText(to);
        TLongPeriodMessages yes;
        TMessageService* before = SetMessageService(&yes);
        // the anchor: the last year's 52 weeks the same way
        window.findChild<QLineEdit*>(QStringLiteral("wovon"))->setText(WeekOfDate(Week1Monday(lastYear)));
        std::vector<double> yearWhole;
        for (int r = 0; r < runs; ++r) {
            yearWhole.push_back(tableToPage(window).shown);
            idle(500);
        }
        window.findChild<QLineEdit*>(QStringLiteral("wovon"))->setText(from);
        const int longRuns = std::min(runs, 3);
        std::vector<double> longFirst, longWhole, longStill, longMb, mostMb, closedMb;
        // the memory before the first long page and after each, at rest
        idle(RestBeforeTrimMs + 3000);
        const double beforeLongMb = residentMb();
        for (int r = 0; r < longRuns; ++r) {
            const TPageTimes page = tableToPage(window, QString(), QString(), 120000);
            longFirst.push_back(page.firstScreen);
            longWhole.push_back(page.shown);
            longStill.push_back(page.longestStill);
            longMb.push_back(page.shownMb);
            mostMb.push_back(page.mostMb);
            idle(RestBeforeTrimMs + 3000);
            closedMb.push_back(residentMb());
        }
        SetMessageService(before);
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms)\n", "window: 52 weeks' period, whole page",
                    BenchMedian(yearWhole), runs, yearWhole.front());
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms)  (goal < 1000 ms)\n",
                    qPrintable(QStringLiteral("%1 - %2: first screen").arg(from, to)), BenchMedian(longFirst), longRuns,
                    longFirst.front());
        std::printf("  %-38s %8.1f ms median of %d (first %.1f ms; -1: more than two minutes)  %s\n",
                    "  the whole page", BenchMedian(longWhole), longRuns, longWhole.front(),
                    qPrintable(ratio(BenchMedian(longWhole), BenchMedian(yearWhole))));
        std::printf("  %-38s %8.1f MB median of %d (the first page %.1f MB, most %.1f MB)  (goal <= 300 MB)\n",
                    "  memory while it is shown", BenchMedian(longMb), longRuns, longMb.front(),
                    *std::max_element(longMb.begin(), longMb.end()));
        std::printf("  %-38s %8.1f MB median of %d (the first page %.1f MB, most %.1f MB)  (goal <= 300 MB)\n",
                    "  most from the first screen on", BenchMedian(mostMb), longRuns, mostMb.front(),
                    *std::max_element(mostMb.begin(), mostMb.end()));
        std::printf("  %-38s %8.1f MB median of %d (most %.1f MB), %.1f MB before it  (goal <= %.1f MB)\n",
                    "  memory after the long page is closed", BenchMedian(closedMb), longRuns,
                    *std::max_element(closedMb.begin(), closedMb.end()), beforeLongMb, beforeLongMb + 20);
        std::printf("  %-38s %8.1f ms median of %d (longest %.1f ms)  (goal < 50 ms)\n", "  longest stand-still",
                    BenchMedian(longStill), longRuns, *std::max_element(longStill.begin(), longStill.end()));

        // a long print-out: the weeks of the athlete's years into a PDF file,
        // with the waiting window the program shows meanwhile: when its bar
        // first moves, and how soon Esc ends a print-out while the page is
        // still read
        {
            TIndividualanalyseParams params = window.Params();
            const TPrintPage page{ReportPage(params, *Mysql(), ReadPageSettings()), WorkDir(), QStringLiteral("Times New Roman"),
                                  QStringLiteral("pre { font-family: \"Courier New\"; }")};
            const QString pdf = QDir(folder).filePath(QStringLiteral("long print.pdf"));
            QPrinter* printer = Printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            ApplyPrintSettings(printer);
            TFInfo info;
            SetFInfo(&info);
            auto* bar = info.findChild<QProgressBar*>();
            QElapsedTimer t;
            double moved = -1, escaped = -1;
            bool watchEsc = false;
            QTimer watch;
            watch.setInterval(1);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!watchEsc && moved < 0 && info.isVisible() && bar && bar->isVisible() && bar->value() > 0)
                    moved = t.nsecsElapsed() / 1e6;
                // Esc once the second block is read, as a person presses it
                if (watchEsc && escaped < 0 && info.LInfo2()->text().startsWith(QStringLiteral("Die Seite wird gelesen, Teil 2"))) {
                    escaped = t.nsecsElapsed() / 1e6;
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(&info, &esc);
                }
            });
            int pages = 0, parts = 0;
            double laidOut = 0, printMb = 0;
            const double beforeMb = residentMb();
            watch.start();
            t.start();
            WorkOnPages(page, printer, QStringLiteral("Ausdruck"),
                        [&](TPrintPages& pages_, const std::function<bool(int, int)>& progress) {
                            laidOut = t.nsecsElapsed() / 1e6;
                            printMb = residentMb();
                            pages = pages_.PageCount();
                            parts = pages_.Parts();
                            return pages_.Print(progress);
                        });
            const double whole = t.nsecsElapsed() / 1e6;
            std::printf("  %-38s %8.1f ms, %d pages of %d parts (laid out in %.1f ms; load %s)\n",
                        "long print-out into a PDF file", whole, pages, parts, laidOut, qPrintable(machineLoad()));
            std::printf("  %-38s %8.1f ms (goal < 1000 ms)\n", "  the bar first moved after", moved);
            std::printf("  %-38s %8.1f MB while the sheets are drawn, %.1f MB before\n", "  memory", printMb, beforeMb);
            // at rest: past the time the program waits before it walks its heaps
            idle(RestBeforeTrimMs + 3000);
            std::printf("  %-38s %8.1f MB (%.1f MB before it)  (goal: within 20 MB of before)\n",
                        "  memory after the print-out, at rest", residentMb(), beforeMb);
            QFile::remove(pdf);
            // once more, with Esc
            watchEsc = true;
            escaped = -1;
            bool worked = false;
            t.restart();
            printer->setOutputFileName(pdf);
            const bool printed = WorkOnPages(page, printer, QStringLiteral("Ausdruck"),
                                             [&](TPrintPages& pages_, const std::function<bool(int, int)>& progress) {
                                                 worked = true;
                                                 return pages_.Print(progress);
                                             });
            const double ended = t.nsecsElapsed() / 1e6;
            watch.stop();
            SetFInfo(nullptr);
            if (escaped >= 0 && !printed && !worked)
                std::printf("  %-38s %8.1f ms after it (load %s)\n", "Esc while the page is read: ended",
                            ended - escaped, qPrintable(machineLoad()));
            else
                std::printf("  %-38s (no Esc while the page was read)\n", "Esc while the page is read:");
            QFile::remove(pdf);
        }
        // the preview of the long page from its report window, as a coach
        // opens it: the time to its first sheet, the most memory meanwhile,
        // when all sheets are counted, the last sheet looked at, and the
        // memory once it is closed
        {
            TIndividualanalyseParams params = window.Params();
            TFWndHtml report(nullptr);
            report.ShowPage(ReportPage(params, *Mysql(), ReadPageSettings()));
            report.show();
            while (!report.VHtml->IsPageShown())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            idle(RestBeforeTrimMs + 3000);
            const double beforeMb = residentMb();
            resetPeakMb();
            QElapsedTimer t;
            double firstSheet = -1, counted = -1, last = -1, firstPeak = -1;
            int sheets = 0;
            QTimer watch;
            watch.setInterval(1);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* preview = qobject_cast<TFPreviewHtml*>(QApplication::activeModalWidget());
                if (!preview || preview->PageBitmaps.isEmpty())
                    return;
                if (firstSheet < 0) {
                    firstSheet = t.nsecsElapsed() / 1e6;
                    firstPeak = peakMb();
                }
                // the first sheet is the only one until all are counted
                if (counted < 0 && preview->PageBitmaps.size() > 1) {
                    counted = t.nsecsElapsed() / 1e6;
                    sheets = preview->PageBitmaps.size();
                    // to the last sheet, as fast as the button is pressed
                    t.restart();
                    for (int i = 1; i < sheets; ++i)
                        preview->findChild<QToolButton*>(QStringLiteral("BNext"))->click();
                }
                if (counted < 0)
                    return;
                if (last < 0 && !preview->PageBitmaps.last().isNull()) {
                    last = t.nsecsElapsed() / 1e6;
                    preview->reject();
                }
            });
            watch.start();
            t.start();
            report.findChild<QPushButton*>(QStringLiteral("BAnsicht"))->click();
            watch.stop();
            const double peak = peakMb();
            idle(RestBeforeTrimMs + 3000);
            std::printf("  %-38s %8.1f ms to the first of %d sheets (goal < 3000 ms on a quiet machine), most %.1f MB "
                        "(%.1f MB by the first sheet; goal <= 500 MB; load %s)\n",
                        "preview of the long page", firstSheet, sheets, peak, firstPeak, qPrintable(machineLoad()));
            std::printf("  %-38s %8.1f ms\n", "  all sheets counted after", counted);
            std::printf("  %-38s %8.1f ms to the last sheet\n", "  paged to its end", last);
            std::printf("  %-38s %8.1f MB (%.1f MB before it)  (goal: back to before)\n",
                        "  memory after the preview is closed", residentMb(), beforeMb);
            report.reject();
        }
        // one athlete's section analysis over a period of weeks, without a
        // comparison: the last year's 52 weeks and every week of the years,
        // built and then read and laid out as the report window's view does
        // (for a window 1000 pixels wide), beside the bare SELECT of each
        // period's entries; last, since a page of years leaves the heaps large
        writeKeys(spid, QString(), QString(), false, false);
        TIndividualanalyseParams params = ReadParamSection<TIndividualanalyseParams>(IniFile());
        struct TPeriodTimes {
            double select = 0, build = 0, page = 0, whole = 0;
            qint64 weeks = 0;
            int blocks = 1;
        };
        auto periodTimes = [&](int fromYear) {
            TPeriodTimes p;
            const QDate monday = Week1Monday(fromYear), lastMonday = Week1Monday(lastYear).addDays(7 * 51);
            p.weeks = monday.daysTo(lastMonday) / 7 + 1;
            params.From = WeekOfDate(monday);
            params.To = WeekOfDate(lastMonday);
            std::vector<double> select, build, page;
            const int n = fromYear == lastYear ? runs : std::min(runs, 3);
            for (int r = 0; r < n; ++r) {
                QElapsedTimer t;
                t.start();
                bareSelect(*Mysql(), spid, monday.toString(Qt::ISODate), lastMonday.toString(Qt::ISODate));
                select.push_back(t.nsecsElapsed() / 1e6);
                t.restart();
                const QStringList lines = ReportPage(params, *Mysql(), ReadPageSettings());
                build.push_back(t.nsecsElapsed() / 1e6);
                page.push_back(readAndLayOut(lines, 1000));
                // the anchor: the page as one document, once
                if (r == 0) {
                    p.whole = readAndLayOut(lines, 1000, true);
                    p.blocks = qMax(1, int(PageBlocks(lines).pages.size()));
                }
            }
            p.select = BenchMedian(select);
            p.build = BenchMedian(build);
            p.page = BenchMedian(page);
            return p;
        };
        const TPeriodTimes year = periodTimes(lastYear), years = periodTimes(firstYear);
        std::printf("  %-38s %8.1f ms median, %lld weeks: %8.1f ms\n", "period: bare SELECT, 52 weeks", year.select,
                    years.weeks, years.select);
        std::printf("  %-38s %8.1f ms median, %lld weeks: %8.1f ms  %s\n", "period: built page, 52 weeks", year.build,
                    years.weeks, years.build, qPrintable(ratio(years.build, year.build)));
        std::printf("  %-38s %8.1f ms median, %lld weeks: %8.1f ms  %s, in %d blocks\n",
                    "period: page read and laid out, 52 weeks", year.page, years.weeks, years.page,
                    qPrintable(ratio(years.page, year.page)), years.blocks);
        std::printf("  %-38s %8.1f ms once,   %lld weeks: %8.1f ms  %s\n", "  anchor: as one document, 52 weeks",
                    year.whole, years.weeks, years.whole, qPrintable(ratio(years.whole, year.whole)));
        window.close();
        CloseSharedConnections();
    }
    std::printf("load at the end: %s\n", qPrintable(machineLoad()));
    StopServer();
    return 0;
}
