// Every report kind of the report window, in its variants, on a generated
// database: the weekly plan (plan and actual, with its layout options), the
// individual analysis (section analysis with every comparison kind, data
// kind and reference, a period of weeks, the summary per exercise, the
// load-level analysis, the overviews over all macrocycles), the group
// analysis in its kinds, the squad training data and competitions, the ITP
// and framework-plan report and the current training state. Each page is
// timed and, with --dump, written whole, so that two builds of the program
// can be shown to give the same pages byte for byte:
//   cp -a /work/gen/small /tmp/reports && bench_reports /tmp/reports --dump pages.txt
//   bench_reports <program folder> [--runs R] [--dump FILE] [--only TEXT]
// The folder must hold a database made by bench_generate (its athletes and
// macrocycles are found by their generated ids); the program adds what the
// generator leaves out and the reports show (a squad record per athlete,
// remarks with markup, text entries) to that folder's database, so give it
// a copy. --only builds the cases whose name contains TEXT.

#include "bench_support.h"
#include "report.h"
#include "reportsections.h"

#include <QFile>

#include <vector>

namespace {

using TKeys = QList<QPair<QString, QString>>;

// Replaces the whole section: it is erased first, so keys left from an earlier case cannot leak
// into the next. With an empty list the section is simply left empty. BeginUpdate and EndUpdate
// bracket the erase and all the writes.
void writeSection(const QString& section, const TKeys& keys)
{
    IniFile()->BeginUpdate();
    IniFile()->EraseSection(section);
    for (const auto& kv : keys)
        IniFile()->WriteString(section, kv.first, kv.second);
    IniFile()->EndUpdate();
}

// A failing statement is reported on stderr and does not stop the program; the failure is detected
// by a non-empty LastError after the call.
void run(const QString& sql)
{
    Mysql()->Query(sql);
    if (!Mysql()->LastError().isEmpty())
        std::fprintf(stderr, "failed: %s\n", qPrintable(sql));
}

// What the generator leaves out and the reports show: every athlete in a
// squad with a current record, remarks (with characters that are markup) on
// the units, the week and the ITP, and a text entry in the weekly plan.
void completeData(const QString& spid, const QString& monday, const QString& maz)
{
    // Gives each athlete in sp one "Kad" record dated 2000-01-01. The text is "B-Kader" when sex
    // is nonzero and "A-Kader" otherwise, which the squad cases below filter on. With IGNORE, rows
    // whose key already exists are skipped.
    run(QStringLiteral("INSERT IGNORE INTO spinfo (spid,art,von,del,korrektur2,user,info_text) SELECT spid,\"Kad\","
                       "\"2000-01-01\",\"N\",NOW(),\"bench\",IF(sex,\"B-Kader\",\"A-Kader\") FROM sp"));
    // The athlete-and-week condition is shared by the next three statements; both values go
    // through Quote.
    const QString week = QStringLiteral(" WHERE spid=") + TMysqlObj::Quote(spid) + QStringLiteral(" AND wodate=")
        + TMysqlObj::Quote(monday);
    // The remark holds HTML-like tags, an ampersand and a CR LF pair, so the pages must show
    // markup characters and line breaks.
    run(QStringLiteral("UPDATE te SET bem=\"Technik <b>sauber</b>\\r\\nZweite Zeile & mehr\"") + week
        + QStringLiteral(" AND tag=1"));
    // Contains "<" and a non-ASCII letter, and sets wklg for the same week.
    run(QStringLiteral("UPDATE wo SET bem_plan=\"Wochenziel: 5 < 6\\nGrüße\",wklg=\"LG\"") + week);
    // Copies each unit of day 2 into te_ueb as a text entry: pos 99, art 2, no exercise and a free
    // text in lststbem. REPLACE overwrites a row whose key is already present.
    run(QStringLiteral("REPLACE INTO te_ueb (spid,wodate,tag,te,pos,spi,del,korrektur2,user,ueb,lststbem,art,kombi) "
                       "SELECT spid,wodate,tag,te,99,spi,\"N\",NOW(),\"bench\",NULL,\"Dehnen <10 min>\",2,0 FROM te")
        + week + QStringLiteral(" AND tag=2"));
    // The remark is set only on the athlete's row of the timed macrocycle.
    run(QStringLiteral("UPDATE maz_sp SET bem=\"<b>Ziel</b> erreicht\\r\\nZeile 2\" WHERE mazid=") + TMysqlObj::Quote(maz)
        + QStringLiteral(" AND spid=") + TMysqlObj::Quote(spid));
}

// One report variant: its name is printed and matched by --only, and page builds the whole page
// again on every call.
struct TCase {
    QString name;
    std::function<QStringList()> page;
};

// --- the builds ---------------------------------------------------------------------------------

// Each case writes its parameters into the window's section, as the window
// does, and builds the page from what the section holds.

QStringList weeklyPlan(const QString& spid, const QString& monday, const QString& spi)
{
    // Reads the print settings through ReadPageSettings; each caller writes the print section
    // first.
    return ReportPage(TWochenplanParams{spid, monday, spi}, *Mysql(), ReadPageSettings());
}

QStringList itp(const QString& spid, const QString& maz, const QString& columns)
{
    // The columns are written and then read back through ReadParamSection, so they are parsed the
    // way a saved window setting would be.
    writeSection(QStringLiteral("itp"), {{QStringLiteral("awuebung"), columns}});
    return ReportPage(TItpParams{spid, maz, ReadParamSection<TItpParams>(IniFile()).Columns}, *Mysql(), ReadPageSettings());
}

QStringList individual(const TKeys& keys)
{
    writeSection(QStringLiteral("individualanalyse"), keys);
    return ReportPage(ReadParamSection<TIndividualanalyseParams>(IniFile()), *Mysql(), ReadPageSettings());
}

QStringList group(const TKeys& keys)
{
    writeSection(QStringLiteral("gruppenanalyse"), keys);
    return ReportPage(ReadParamSection<TGruppenanalyseParams>(IniFile()), *Mysql(), ReadPageSettings());
}

QStringList squad(const TKeys& keys, bool competitions)
{
    // Competitions is set after the section is read, so the flag does not depend on what the
    // section holds.
    writeSection(QStringLiteral("trainingsdaten"), keys);
    TTrainingsdatenParams params = ReadParamSection<TTrainingsdatenParams>(IniFile());
    params.Competitions = competitions;
    return ReportPage(params, *Mysql(), ReadPageSettings());
}

QStringList currentState(const TKeys& keys)
{
    writeSection(QStringLiteral("trainingsstand"), keys);
    return ReportPage(ReadParamSection<TTrainingsstandParams>(IniFile()), *Mysql(), ReadPageSettings());
}

// --- the cases ------------------------------------------------------------------------------------

std::vector<TCase> cases(const QString& spid, const QString& maz, const QString& prev, int lastYear)
{
    // The Monday of week 30 of the last year; main passes the same date to completeData, so the
    // added remarks and text entry show up in the weekly plan cases.
    const QString monday = Week1Monday(lastYear).addDays(7 * 30).toString(Qt::ISODate);
    const QString print = QStringLiteral("FEinstellungen_Drucken");
    std::vector<TCase> list;

    // weekly plan: plan and actual, default layout and every option changed
    for (const char* spi : {"P", "I"}) {
        const QString k = QString::fromLatin1(spi);
        // Captures by value, and each case empties the print section before building, so the
        // layout changed by the next case cannot affect this one.
        list.push_back({QStringLiteral("weekly plan ") + k, [=] {
                            writeSection(print, {});
                            return weeklyPlan(spid, monday, k);
                        }});
        list.push_back({QStringLiteral("weekly plan ") + k + QStringLiteral(" other layout"), [=] {
                            // Every print option is changed from its default; the trainer name
                            // holds markup characters.
                            writeSection(print, {{"Trainer", "Jürgen <Coach>"}, {"Logo", "1"}, {"Kennziffern", "0"},
                                                 {"Leer_1", "2"}, {"Leer_2", "1"}, {"Leer_3", "3"},
                                                 {"Color_TE", "#12ab9f"}, {"Variante1", "0"},
                                                 {"TEBem_zentriert", "0"}, {"WoBem_zentriert", "0"},
                                                 {"Font_klein", "8"}, {"Font_normal", "10"}, {"Font_gross", "30"}});
                            return weeklyPlan(spid, monday, k);
                        }});
    }
    list.push_back({QStringLiteral("weekly plan I key figures stacked steps"), [=] {
                        writeSection(print, {{"Variante1", "0"}});
                        return weeklyPlan(spid, monday, QStringLiteral("I"));
                    }});
    // A week decades before the generated data, so the plan is built with no entries.
    list.push_back({QStringLiteral("weekly plan of an empty week"), [=] {
                        writeSection(print, {});
                        return weeklyPlan(spid, QStringLiteral("1990-01-01"), QStringLiteral("P"));
                    }});

    // individual analysis
    auto ia = [=](const TKeys& changes) {
        // The default settings for an individual analysis. A change replaces the value of the key
        // with the same name; a change whose key is not in this list is dropped. {"spi","P"}, for
        // example, turns "I" into "P".
        TKeys keys = {{"spid", spid},       {"mazid", maz},         {"vergleich_mazid", ""}, {"wovon", ""},
                      {"wobis", ""},        {"wkwo", "1"},          {"laststufen", "0"},     {"ueb_laststufen", "1"},
                      {"intvers", "0"},     {"spi", "I"},           {"bezug", "kg"},         {"zusammenfassung", "0"},
                      {"alle_maz", "0"},    {"maz_komplexe", "0"},  {"zusammenfassung_alle_maz", "0"},
                      {"uebung", "1"},      {"vergleich_spi", "I"}};
        for (const auto& c : changes)
            for (auto& k : keys)
                if (k.first == c.first)
                    k.second = c.second;
        // Returns a closure over the finished keys; on each call it empties the print section and
        // then writes and reads the individual-analysis section.
        return [keys] {
            writeSection(QStringLiteral("FEinstellungen_Drucken"), {});
            return individual(keys);
        };
    };
    // The period runs from week 3 to week 22 after week 1 of the last year, each given by
    // WeekOfDate.
    const QString from = WeekOfDate(Week1Monday(lastYear).addDays(7 * 3));
    const QString to = WeekOfDate(Week1Monday(lastYear).addDays(7 * 22));
    struct TIa {
        const char* name;
        TKeys changes;
    };
    // Each entry is a name plus the keys that differ from the defaults above.
    const TIa ias[] = {
        {"section analysis", {}},
        {"section analysis reference target", {{"bezug", "ziel"}}},
        {"section analysis without competition week", {{"wkwo", "0"}, {"bezug", "wk"}}},
        {"section analysis plan", {{"spi", "P"}}},
        {"section analysis ITP reference competition", {{"spi", "S"}, {"bezug", "wk"}}},
        {"section analysis compared with actual", {{"vergleich_mazid", prev}, {"bezug", "ziel"}}},
        {"section analysis compared with plan", {{"vergleich_mazid", prev}, {"vergleich_spi", "P"}}},
        {"section analysis compared with ITP", {{"vergleich_mazid", prev}, {"vergleich_spi", "S"}}},
        {"section analysis compared with framework plan", {{"vergleich_mazid", maz}, {"vergleich_spi", "R"}}},
        {"section analysis ITP compared with actual", {{"spi", "S"}, {"vergleich_mazid", maz}}},
        {"section analysis of a period", {{"mazid", ""}, {"wovon", from}, {"wobis", to}}},
        {"summary per exercise", {{"zusammenfassung", "1"}}},
        {"summary per exercise compared", {{"zusammenfassung", "1"}, {"vergleich_mazid", prev}, {"bezug", "ziel"}}},
        {"load-level analysis", {{"laststufen", "1"}, {"bezug", "ziel"}}},
        {"load-level analysis compared", {{"laststufen", "1"}, {"bezug", "ziel"}, {"vergleich_mazid", prev}}},
        {"load-level analysis ITP exercise 3", {{"laststufen", "1"}, {"spi", "S"}, {"bezug", "wk"},
                                                {"ueb_laststufen", "3"}}},
        {"load-level analysis without weights", {{"laststufen", "1"}, {"ueb_laststufen", "28"}}},
        {"all macrocycles exercise 1", {{"alle_maz", "1"}}},
        {"all macrocycles exercise 3", {{"alle_maz", "1"}, {"uebung", "3"}}},
        {"all macrocycles complexes", {{"alle_maz", "1"}, {"maz_komplexe", "1"}}},
        {"all macrocycles summary", {{"alle_maz", "1"}, {"zusammenfassung_alle_maz", "1"}}},
        {"individual analysis without athlete", {{"spid", ""}, {"mazid", ""}}},
    };
    for (const TIa& c : ias)
        list.push_back({QStringLiteral("individual: ") + QString::fromLatin1(c.name), ia(c.changes)});

    // group analysis
    auto ga = [=](const QString& art, const QString& uebung, bool komplex, const QString& bezug, const QString& kind,
                  const QString& id) {
        // The closure writes a full group-analysis section on each call; the bool komplex is
        // written as "1" or "0".
        return [=] {
            return group({{"mazid", id}, {"wkwo", "1"}, {"uebung", uebung}, {"komplex", komplex ? "1" : "0"},
                          {"bezug", bezug}, {"itp", kind}, {"art", art}});
        };
    };
    list.push_back({"group: complex week tables", ga("gesamt", "1", true, "kg", "I", maz)});
    list.push_back({"group: exercise 1 week tables", ga("gesamt", "1", false, "ziel", "I", maz)});
    list.push_back({"group: exercise 3 week tables ITP", ga("gesamt", "3", false, "wk", "S", maz)});
    list.push_back({"group: no exercise", ga("gesamt", " ", false, "kg", "I", maz)});
    list.push_back({"group: volume key figures", ga("umfang", "1", false, "kg", "I", maz)});
    list.push_back({"group: volume key figures ITP", ga("umfang", "1", false, "kg", "S", prev)});
    list.push_back({"group: intensity reference target", ga("intensitaet", "1", false, "ziel", "I", maz)});
    list.push_back({"group: intensity reference competition", ga("intensitaet", "1", false, "wk", "I", prev)});
    list.push_back({"group: intensity kg", ga("intensitaet", "1", false, "kg", "I", maz)});
    // "KEINMAZ" is not among the generated BENCHMAZ ids, so this case builds a page for a
    // macrocycle without athletes.
    list.push_back({"group: macrocycle without athletes", ga("umfang", "1", false, "kg", "I", "KEINMAZ")});

    // squad reports
    const QString sqFrom = WeekOfDate(Week1Monday(lastYear).addDays(7 * 20));
    const QString sqTo = WeekOfDate(Week1Monday(lastYear).addDays(7 * 30));
    struct TSq {
        const char* name;
        const char* kader;
        const char* sex;
    };
    // Each kader value matches the spinfo text written in completeData; sex is "" for both sexes,
    // or "0" or "1".
    const TSq sqs[] = {{"everybody", ";", ""},
                       {"A squad men", "A-Kader;Kad", "0"},
                       {"B squad women", "B-Kader;Kad", "1"},
                       {"army", "%;BW", ""}};
    // Each squad is built twice, once as training data and once as competitions: eight cases in
    // all.
    for (const TSq& s : sqs)
        for (const bool competitions : {false, true}) {
            const TKeys keys = {{"kader", s.kader}, {"sex", s.sex}, {"wovon", sqFrom}, {"wobis", sqTo}};
            list.push_back({QStringLiteral("squad ") + (competitions ? "competitions " : "training data ")
                                + QString::fromLatin1(s.name),
                            [=] { return squad(keys, competitions); }});
        }

    // ITP and framework plan
    list.push_back({"ITP exercise 1", [=] { return itp(spid, maz, QStringLiteral("1")); }});
    list.push_back({"ITP exercises 1 3 6 9", [=] { return itp(spid, maz, QStringLiteral("1;3;6;9")); }});
    list.push_back({"ITP complexes", [=] { return itp(spid, maz, QStringLiteral("K1;K2;K3;K4;K5;K6;K7")); }});
    list.push_back({"ITP of the earlier macrocycle", [=] { return itp(spid, prev, QStringLiteral("3;1")); }});
    // Passes the macrocycle id in the athlete's place.
    list.push_back({"framework plan", [=] { return itp(maz, maz, QStringLiteral("1;3")); }});

    // current training state
    const QString stFrom = Week1Monday(lastYear).addDays(7 * 20).toString(Qt::ISODate);
    const QString stTo = Week1Monday(lastYear).addDays(7 * 30).toString(Qt::ISODate);
    list.push_back({"current training state", [=] {
                        return currentState({{"spid", spid}, {"mazid", maz}, {"wovon", stFrom}, {"wobis", stTo}});
                    }});
    list.push_back({"current training state of the earlier macrocycle", [=] {
                        return currentState({{"spid", spid}, {"mazid", prev}, {"wovon", stFrom}, {"wobis", stTo}});
                    }});
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TBenchArgs a =
        BenchArguments(app, {"bench_reports <program folder> [--runs R] [--dump FILE] [--only TEXT]",
                             {QStringLiteral("--runs"), QStringLiteral("--dump"), QStringLiteral("--only")}, 1, 1});
    // One build per case unless --runs says otherwise.
    const int runs = a.Count(QStringLiteral("--runs"), 1);
    const QString only = a.options.value(QStringLiteral("--only"));
    QFile dump(a.options.value(QStringLiteral("--dump")));
    // The dump file is opened only when a name was given, and a name that cannot be opened ends
    // the program before the server starts.
    if (!dump.fileName().isEmpty() && !dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    if (!BenchSetup(a.folder, TBenchLogin()))
        return 1;
    {
        // Opens the shared connections that Mysql() returns; they are closed again before
        // StopServer.
        BenchOpenShared();
        TMysqlObj& db = *Mysql();
        const int athletes = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp WHERE spid LIKE \"athlet%_bench\""));
        const int lastYear =
            db.QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        // Without generated athletes or macrocycles there is nothing to build, so the program
        // stops here.
        if (athletes == 0 || lastYear == 0) {
            std::fprintf(stderr, "no generated squad in %s (see bench_generate)\n", qPrintable(a.folder));
            return 1;
        }
        const QString spid = BenchAthleteId(athletes / 2);
        // Here the timed macrocycle is the last year itself and the earlier one is the year before
        // it.
        const QString maz = BenchMazId(lastYear), prev = BenchMazId(lastYear - 1);
        // Writes the missing data into the folder's database before any page is built.
        completeData(spid, Week1Monday(lastYear).addDays(7 * 30).toString(Qt::ISODate), maz);
        std::printf("database: %d athletes; athlete %s, macrocycle %s, earlier %s\n", athletes, qPrintable(spid),
                    qPrintable(maz), qPrintable(prev));
        // --only keeps the cases whose name contains the text; the match is case-sensitive.
        for (const TCase& c : cases(spid, maz, prev, lastYear)) {
            if (!only.isEmpty() && !c.name.contains(only))
                continue;
            std::vector<double> times;
            QStringList page;
            // Each run builds the whole page again; only the page from the last run is counted and
            // dumped.
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                page = c.page();
                times.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf("  %-52s %9.1f ms median of %d, %lld lines\n", qPrintable(c.name), BenchMedian(times), runs,
                        qint64(page.size()));
            // Each page goes into the dump after a "=== name" line, with its lines joined by
            // newlines.
            if (dump.isOpen())
                dump.write("=== " + c.name.toUtf8() + "\n" + page.join(QLatin1Char('\n')).toUtf8() + "\n");
        }
        CloseSharedConnections();
    }
    StopServer();
    return 0;
}
