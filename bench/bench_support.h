#pragma once
// Shared by the benchmark programs: a scratch or given program folder with
// its embedded server (or a remote host), and a generator that fills the
// database with a realistic squad -- athletes, yearly macrocycles with
// targets and framework plan, ITP targets, plan and actual units with their
// exercise entries in the load-step notation, week records and competitions.
// Header-only so that every bench_*.cpp can include it without build changes.

#include "bench_args.h"

#include "inifile.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "start.h"
#include "dates.h"
#include "files.h"
#include "laststufen.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

// The median of timings (the upper one of an even count); 0 for none.
inline double BenchMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct TBenchLogin {
    QString host = QStringLiteral("localhost");
    QString user;
    QString password;
};

// Messages of the program go to stderr instead of boxes.
class TBenchMessages : public TMessageService {
public:
    void Message(const QString& text, bool) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool Question(const QString& text, bool) override
    {
        std::fprintf(stderr, "question (answered no): %s\n", qPrintable(text));
        return false;
    }
};

// What the program's start does to the tables before anything reads them:
// a folder of an older program (the generated ones are such) is converted
// to the crash-safe engine once, so every benchmark times the engine the
// program works on.
inline bool BenchPrepareTables()
{
    TMysqlObj db;
    if (!db.Connect(QStringLiteral("localhost"), QString(), QString(), QStringLiteral("zudevivid"), false))
        return true;  // a folder without a database yet: the generator lays it down
    PrepareTables(db, [](const QString& line, int percent) {
        if (!line.isEmpty())
            std::fprintf(stderr, "%s (%d %%)\n", qPrintable(line), percent);
    });
    return true;
}

// Points the program at folder (created when missing); for the embedded host
// starts the server there, for another host writes the login into the
// folder's configuration file so that every connection of the program uses it.
inline bool BenchSetup(const QString& folder, const TBenchLogin& login)
{
    static TBenchMessages messages;
    SetMessageService(&messages);
    SetMainMessages(true);
    QDir().mkpath(folder);
    SetProgramPath(QDir(folder).absoluteFilePath(QStringLiteral("lomviraxp")));
    SetWorkDir(QDir(folder).absolutePath());
    OpenIniFile(ConfigFileName());
    IniFile()->WriteString(QStringLiteral("Login"), QStringLiteral("Host"), login.host);
    IniFile()->WriteString(QStringLiteral("Login"), QStringLiteral("User"), login.user);
    IniFile()->WriteString(QStringLiteral("Login"), QStringLiteral("Password"), login.password);
    if (login.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return StartServer() && BenchPrepareTables();
    return true;
}

struct TSquadSize {
    int athletes = 100;
    int years = 20;
    int firstYear = 2005;
    unsigned seed = 20240601;
};

struct TSquadStats {
    qint64 entries = 0;  // te_ueb rows
    qint64 units = 0;    // te rows
    qint64 targets = 0;  // ueb rows
    qint64 competitions = 0;
};

// Collects the value tuples of one table and sends them as multi-row INSERTs.
class TBulkInsert {
public:
    TBulkInsert(TMysqlObj& db, const QString& table) : m_db(db), m_head(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ")) {}
    ~TBulkInsert() { Flush(); }
    void Add(const QString& tuple)
    {
        if (!m_sql.isEmpty())
            m_sql += QLatin1Char(',');
        m_sql += tuple;
        ++Rows;
        if (m_sql.size() > 400000)
            Flush();
    }
    void Flush()
    {
        if (m_sql.isEmpty())
            return;
        m_db.Query(m_head + m_sql);
        m_sql.clear();
    }
    qint64 Rows = 0;

private:
    TMysqlObj& m_db;
    QString m_head;
    QString m_sql;
};

// The squad's size and the login from the options that name them.
inline void BenchSquadOptions(const QMap<QString, QString>& o, TSquadSize& squad, TBenchLogin& login)
{
    squad.athletes = o.value(QStringLiteral("--athletes"), QString::number(squad.athletes)).toInt();
    squad.years = o.value(QStringLiteral("--years"), QString::number(squad.years)).toInt();
    squad.firstYear = o.value(QStringLiteral("--first-year"), QString::number(squad.firstYear)).toInt();
    login.host = o.value(QStringLiteral("--host"), login.host);
    login.user = o.value(QStringLiteral("--user"), login.user);
    login.password = o.value(QStringLiteral("--password"), login.password);
}

// The options of the generated squad, for programs that generate one.
inline QStringList BenchSquadOptionNames()
{
    return {QStringLiteral("--athletes"), QStringLiteral("--years"), QStringLiteral("--first-year")};
}

// What every benchmark reads from its command line: the program folder, the
// squad, the login and the remaining "--name value" options.
struct TBenchArgs {
    QString folder;
    TSquadSize squad;
    TBenchLogin login;
    QMap<QString, QString> options;
    // An option as a number of at least 1.
    int Count(const QString& name, int def) const
    {
        return std::max(1, options.value(name, QString::number(def)).toInt());
    }
};
// The command line as cmd describes it (--help and mistakes end the program
// there); the folder is the first positional argument, else
// /tmp/lomviraxp_bench.
inline TBenchArgs BenchArguments(const QCoreApplication& app, const TBenchCommand& cmd)
{
    const TBenchCommandLine line = BenchCommandLine(app, cmd);
    TBenchArgs a;
    a.folder = line.positional.value(0, QStringLiteral("/tmp/lomviraxp_bench"));
    a.options = line.options;
    BenchSquadOptions(a.options, a.squad, a.login);
    return a;
}

// The program's two shared connections on the embedded server, as the main
// window opens them, for benchmarks of code that uses Mysql and Mysql2.
inline void BenchOpenShared()
{
    OpenSharedConnections(TLogin(QStringLiteral("localhost"), QString(), QString(), QStringLiteral("zudevivid")), false);
}

inline QString BenchAthleteId(int i)
{
    return QStringLiteral("athlet%1_bench").arg(i, 3, 10, QLatin1Char('0'));
}

inline QString BenchMazId(int year)
{
    return QStringLiteral("BENCHMAZ%1").arg(year);
}

// Fills the database behind db. Each year has one macrocycle of 52 weeks
// shared by the squad (with a framework plan); each athlete trains five units
// a week in plan and actual, each unit with 4 to 8 entries.
inline TSquadStats GenerateSquad(TMysqlObj& db, const TSquadSize& squad,
                                 const std::function<void(const QString&)>& progress = {})
{
    TSquadStats stats;
    std::mt19937 rng(squad.seed);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto q = [](const QString& s) { return QLatin1Char('"') + TMysqlObj::Escape(s) + QLatin1Char('"'); };
    const QString stamp = QStringLiteral("NOW(),NOW(),\"bench\"");
    static const int snatchEx[] = {1, 2, 6, 7, 8, 13, 15, 18, 22, 23};
    static const int otherEx[] = {3, 4, 5, 9, 10, 11, 12, 14, 16, 17, 19, 20, 21, 24, 25, 26, 27, 28, 29};

    // macrocycles with their framework plan
    {
        TBulkInsert maz(db, QStringLiteral("maz")), mazsp(db, QStringLiteral("maz_sp")), ueb(db, QStringLiteral("ueb"));
        for (int y = 0; y < squad.years; ++y) {
            const int year = squad.firstYear + y;
            const QDate von = Week1Monday(year);
            const QDate bis = von.addDays(7 * 51);
            const QString id = BenchMazId(year);
            const QStringList mazRow = {q(id), QStringLiteral("\"N\""), stamp, q(QStringLiteral("MAZ %1").arg(year)),
                                        q(QStringLiteral("M%1").arg(year % 100)), q(von.toString(Qt::ISODate)),
                                        q(bis.toString(Qt::ISODate)), q(von.addDays(7 * 20).toString(Qt::ISODate)),
                                        q(von.addDays(7 * 40).toString(Qt::ISODate)), QStringLiteral("0"),
                                        QStringLiteral("\"\"")};
            maz.Add(QLatin1Char('(') + mazRow.join(QLatin1Char(',')) + QLatin1Char(')'));
            mazsp.Add(QStringLiteral("(%1,%1,\"N\",%2,NULL,NULL,NULL,NULL,NULL,\"N\",\"\")").arg(q(id), stamp));
            for (int w = 0; w < 52; ++w) {
                const QString wd = q(von.addDays(7 * w).toString(Qt::ISODate));
                for (int ex : {1, 3}) {
                    const int wh = rnd(40, 120);
                    ueb.Add(QStringLiteral("(%1,%2,%3,\"S\",\"N\",%4,%5,%6,%7,1,2)")
                                .arg(q(id), wd).arg(ex).arg(stamp).arg(wh).arg(rnd(700, 800)).arg(rnd(850, 950)));
                }
            }
        }
        stats.targets += ueb.Rows;
    }

    for (int a = 0; a < squad.athletes; ++a) {
        const QString spid = BenchAthleteId(a);
        const QString qs = q(spid);
        const int sex = a % 3 == 0 ? 1 : 0;
        const int snatch = sex ? rnd(700, 1100) : rnd(1000, 1700);  // tenths
        const int cj = snatch * 122 / 100;
        db.Query(QStringLiteral("LOCK TABLES sp WRITE,maz_sp WRITE,wo WRITE,ueb WRITE,te WRITE,te_ueb WRITE,wk WRITE"));
        {
            TBulkInsert sp(db, QStringLiteral("sp")), mazsp(db, QStringLiteral("maz_sp")), wo(db, QStringLiteral("wo")),
                ueb(db, QStringLiteral("ueb")), te(db, QStringLiteral("te")), teueb(db, QStringLiteral("te_ueb")),
                wk(db, QStringLiteral("wk"));
            sp.Add(QStringLiteral("(%1,\"N\",%2,\"Athlet%3\",\"Bench\",%4,\"1990-05-17\",\"\",\"\")")
                       .arg(qs, stamp).arg(a, 3, 10, QLatin1Char('0')).arg(sex));
            for (int y = 0; y < squad.years; ++y) {
                const int year = squad.firstYear + y;
                const int zr = snatch + y * 10, zs = cj + y * 12;
                mazsp.Add(QStringLiteral("(%1,%2,\"N\",%3,%4,%5,%6,%7,%8,\"Y\",\"\")")
                              .arg(q(BenchMazId(year)), qs, stamp)
                              .arg(rnd(600, 1050))
                              .arg(zr)
                              .arg(zs)
                              .arg(zr - rnd(0, 50))
                              .arg(zs - rnd(0, 60)));
                const QDate first = Week1Monday(year);
                for (int w = 0; w < 52; ++w) {
                    const QDate monday = first.addDays(7 * w);
                    const QString wd = q(monday.toString(Qt::ISODate));
                    const bool compWeek = w % 6 == 5;
                    wo.Add(QStringLiteral("(%1,%2,\"N\",%3,%4,%5,%6,\"\",\"\",\"\")")
                               .arg(qs, wd, stamp)
                               .arg(rnd(-1, 3))
                               .arg(compWeek ? QStringLiteral("\"WK\"") : QStringLiteral("\"\""))
                               .arg(rnd(0, 40) == 0 ? 1 : 0));
                    // ITP targets: main exercises and two complexes
                    for (int ex : {1, 3, 6, 9, 101, 115}) {
                        const bool sn = TMazObj::IsSnatchExercise(ex);
                        const int ref = sn ? zr : zs;
                        ueb.Add(QStringLiteral("(%1,%2,%3,\"S\",\"N\",%4,%5,%6,%7,%8,%9)")
                                    .arg(qs, wd)
                                    .arg(ex)
                                    .arg(stamp)
                                    .arg(ex > 100 ? rnd(150, 400) : rnd(30, 120))
                                    .arg(ref * rnd(70, 80) / 100)
                                    .arg(ref * rnd(85, 95) / 100)
                                    .arg(rnd(1, 3))
                                    .arg(rnd(1, 5)));
                    }
                    if (compWeek) {
                        const QDate day = monday.addDays(5);
                        const int r = zr - rnd(0, 80), s = zs - rnd(0, 90);
                        const int r3 = rnd(0, 3) == 0 ? -r - 10 : r;
                        const int s3 = rnd(0, 3) == 0 ? -s - 10 : s;
                        wk.Add(QStringLiteral("(%1,%2,\"10:00:00\",\"N\",%3,%4,\"Wettkampf\",\"Ort\",%5,%6,%7,%8,%9,%10,%11,%12,\"\")")
                                   .arg(qs, q(day.toString(Qt::ISODate)), stamp)
                                   .arg(rnd(0, 6))
                                   .arg(rnd(6000, 10500))  // body weight in hundredths of a kilogram
                                   .arg(r - 40)
                                   .arg(r - 20)
                                   .arg(r3)
                                   .arg(s - 50)
                                   .arg(s - 20)
                                   .arg(s3)
                                   .arg((r3 > 0 ? r3 : r - 20) + (s3 > 0 ? s3 : s - 20)));
                        ++stats.competitions;
                    }
                    for (const char* kind : {"P", "I"}) {
                        const QString k = QLatin1Char('"') + QLatin1String(kind) + QLatin1Char('"');
                        int unit = 0;
                        for (int tag = 1; tag <= 6; ++tag) {
                            if (tag == 3)
                                continue;  // five training days, one unit each
                            ++unit;
                            te.Add(QStringLiteral("(%1,%2,%3,1,%4,\"N\",%5,1,\"09:00:00\",\"11:00:00\",\"\")")
                                       .arg(qs, wd)
                                       .arg(tag)
                                       .arg(k, stamp));
                            const int n = rnd(4, 8);
                            for (int pos = 1; pos <= n; ++pos) {
                                if (pos == n && rnd(0, 2) == 0) {
                                    // a general-strength (AMKT) entry
                                    teueb.Add(QStringLiteral("(%1,%2,%3,1,%4,%5,\"N\",%6,%7,\"Kniebeuge;%8\",1,0)")
                                                  .arg(qs, wd)
                                                  .arg(tag)
                                                  .arg(pos)
                                                  .arg(k, stamp)
                                                  .arg(rnd(30, 45))
                                                  .arg(rnd(10, 60)));
                                    continue;
                                }
                                const bool sn = pos % 2 == 1;
                                const int ex = sn ? snatchEx[rnd(0, 9)] : otherEx[rnd(0, 18)];
                                const int ref = sn ? zr : zs;
                                const int steps = rnd(2, 6);
                                QVector<TLoadStep> st;
                                int pct = rnd(55, 70);
                                for (int s = 0; s < steps; ++s) {
                                    TLoadStep l;
                                    l.kg = std::min(9999, (ref * pct / 100) / 25 * 25);
                                    l.sg = std::max(1, rnd(1, 5) - s / 2);
                                    l.anz = rnd(1, 4);
                                    l.ug = rnd(0, 12) == 0 ? 1 : 0;
                                    st << l;
                                    pct += rnd(3, 8);
                                }
                                QStringList parts;
                                for (const TLoadStep& l : st)
                                    parts << LoadStepText(l);
                                teueb.Add(QStringLiteral("(%1,%2,%3,1,%4,%5,\"N\",%6,%7,\"%8\",0,0)")
                                              .arg(qs, wd)
                                              .arg(tag)
                                              .arg(pos)
                                              .arg(k, stamp)
                                              .arg(ex)
                                              .arg(parts.join(QLatin1Char(';'))));
                            }
                        }
                    }
                }
            }
            teueb.Flush();
            te.Flush();
            stats.entries += teueb.Rows;
            stats.units += te.Rows;
            stats.targets += ueb.Rows;
        }
        db.Query(QStringLiteral("UNLOCK TABLES"));
        if (progress)
            progress(QStringLiteral("athlete %1 of %2, %3 entries").arg(a + 1).arg(squad.athletes).arg(stats.entries));
    }
    return stats;
}

// Generates the squad into the benchmark database unless it is there already.
inline void EnsureBenchSquad(TMysqlObj& db, const TSquadSize& squad)
{
    if (db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp WHERE spid LIKE \"athlet%_bench\"")) != 0)
        return;
    QElapsedTimer t;
    t.start();
    const TSquadStats s = GenerateSquad(db, squad, [](const QString& m) { std::fprintf(stderr, "\r%s", qPrintable(m)); });
    std::printf("\ngenerated %d athletes x %d years: %lld entries in %.1f s\n", squad.athletes, squad.years, s.entries,
                t.elapsed() / 1000.0);
}
