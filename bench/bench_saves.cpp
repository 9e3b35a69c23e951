// The saves a coach makes, timed on a large squad: an ITP column of a 52-week
// macrocycle, the weekly plan board (an entry moved, the week's remark with
// it), plan to actual, an exercise entry's change, and a single-row
// statement. Each with the syncs of the engine's log it took (the server's
// count) and the way it went (one unit of the engine, or recorded).
//
// A single-row save after a pause, when the tables were settled into their
// files (it marks the folder first and opens the tables again), beside the
// same save right after another, and how long after the last write the
// folder was recorded settled.
//
// Saves made while a worker reads for a report (a long statement over every
// entry, as the longest report statements are), beside that statement's own
// time and the machine's load: a daily-information save (another table) and
// an exercise entry (the statement's own table, which waits for it), and
// whether the waiting window said so.
//
// Anchors in the same run: one synced 4 KB write beside the data folder
// (what one sync costs), and every save again the way a save of several
// statements went before it was one unit: recorded, each statement its own
// unit with its own sync. A second connection holds the tables open
// (HANDLER), which leaves the engine's unit no way, so the same code takes
// the recorded way.
//   bench_saves [program folder] [--runs R]
// The folder must hold a generated database (bench_generate makes one); use
// a copy, the embedded server locks its data folder.

#include "bench_support.h"
#include "testseam.h"

#include "datafolder.h"
#include "intent.h"
#include "itpplanung.h"
#include "terows.h"
#include "wochenplanliste.h"
#include "worker.h"
#include "wochenuebersicht.h"
#include "zusatzinfo.h"
#include "worows.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct TTiming {
    std::vector<double> ms, syncs;
    QString way;
};

qint64 logSyncs(TMysqlObj& db)
{
    db.Query(QStringLiteral("SHOW GLOBAL STATUS LIKE \"Aria_transaction_log_syncs\""));
    return db.Next() ? db.Field(2).toLongLong() : 0;
}

// The save's time and syncs; prepare runs before it, untimed.
void timeSave(TMysqlObj& db, TTiming& t, const std::function<void()>& save)
{
    QString way = QStringLiteral("one statement");
    TTestSeam::Db().WriteWent = [&way](TWrite, TWriteWay w) { way = w == TWriteWay::Unit ? QStringLiteral("unit") : QStringLiteral("recorded"); };
    const qint64 before = logSyncs(db);
    QElapsedTimer e;
    e.start();
    save();
    t.ms.push_back(e.nsecsElapsed() / 1e6);
    t.syncs.push_back(double(logSyncs(db) - before));
    TTestSeam::Db().WriteWent = nullptr;
    t.way = way;
}

// One 4 KB write to a file beside the data folder, synced.
double syncedWrite(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/bench_sync.tmp"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 0;
    const QByteArray block(4096, 'x');
    QElapsedTimer e;
    e.start();
    const bool ok = ::write(fd, block.constData(), size_t(block.size())) == block.size() && ::fdatasync(fd) == 0;
    const double ms = e.nsecsElapsed() / 1e6;
    ::close(fd);
    ::unlink(path.constData());
    return ok ? ms : 0;
}

// The machine's load (the averages over 1, 5 and 15 minutes).
QString benchLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

void print(const char* what, const TTiming& unit, const TTiming& recorded, const char* goal)
{
    std::printf("  %-38s %8.1f ms %4.0f syncs (%s)   recorded: %8.1f ms %4.0f syncs   %5.1fx  %s\n", what,
                BenchMedian(unit.ms), BenchMedian(unit.syncs), qPrintable(unit.way), BenchMedian(recorded.ms),
                BenchMedian(recorded.syncs), BenchMedian(unit.ms) > 0 ? BenchMedian(recorded.ms) / BenchMedian(unit.ms) : 0.0,
                goal);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchArgs a = BenchArguments(app, {"bench_saves [program folder] [--runs R]", {"--runs"}});
    const int runs = a.Count(QStringLiteral("--runs"), 15);
    if (!BenchSetup(a.folder, TBenchLogin()))
        return 1;
    {
        BenchOpenShared();
        TMysqlObj& db = *Mysql();
        EnsureBenchSquad(db, a.squad);
        const int athletes = db.QueryInt(QStringLiteral("SELECT COUNT(*) FROM sp"));
        const qint64 entries = db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM te_ueb")).toLongLong();
        const int lastYear = db.QueryInt(QStringLiteral("SELECT MAX(SUBSTRING(id,9)) FROM maz WHERE id LIKE \"BENCHMAZ%\""));
        const QString spid = BenchAthleteId(athletes / 2);
        const QString maz = BenchMazId(lastYear - 1);
        // a planned week of the athlete with a unit on Monday, its first entry
        const QString monday = db.QueryValue(QStringLiteral("SELECT MAX(wodate) FROM te_ueb WHERE spid=") + TMysqlObj::Quote(spid)
                                             + QStringLiteral(" AND spi=\"P\" AND del=\"N\" AND tag=1 AND te=1 AND pos=1"));
        std::printf("database: %d athletes, %lld entries; athlete %s, macrocycle %s, week %s; %d runs (median)\n", athletes,
                    entries, qPrintable(spid), qPrintable(maz), qPrintable(monday), runs);

        TMazObj engine(TSharedConnection{Mysql()});
        TItpGrid grid;
        grid.Load(engine, spid, maz, ItpDefaultGroups().first(), false);
        int whColumn = 0;
        while (whColumn < grid.ColCount() && !(grid.ExerciseIndex(whColumn) == 0 && grid.ExerciseField(whColumn) == 0))
            ++whColumn;
        TWoRow week;
        ReadWo(db, spid, monday, week);
        const QList<TTeUebRow> unit = ReadUnitEntries(db, TUnitKey{spid, monday, QStringLiteral("P"), 1, 1});
        const TTeUebRow stored = unit.value(0);

        // the anchor: the tables held open by a second connection
        TMysqlObj holder;
        holder.Connect(QStringLiteral("localhost"), QString(), QString(), QStringLiteral("zudevivid"), false);
        const QStringList tables = {QStringLiteral("te"), QStringLiteral("te_ueb"), QStringLiteral("ueb"),
                                    QStringLiteral("wo"), QStringLiteral("maz_sp")};
        const auto hold = [&](bool on) {
            for (const QString& t : tables)
                holder.Query(QStringLiteral("HANDLER ") + t + (on ? QStringLiteral(" OPEN") : QStringLiteral(" CLOSE")));
        };

        TTiming itp[2], board[2], transfer[2], exercise[2], single[2];
        std::vector<double> disk;
        int statements[2] = {0, 0};
        for (int r = 0; r < runs; ++r) {
            for (int recorded = 0; recorded < 2; ++recorded) {
                hold(recorded == 1);
                const int v = 2 * r + recorded;
                // the repetitions of the group's first exercise in every week
                for (int row = grid.FirstWeekRow(); row <= grid.LastWeekRow(); ++row)
                    grid.EnterNumber(whColumn, row, QString::number(20 + (row + v) % 30));
                statements[0] = int(grid.SaveStatements(QStringLiteral("bench")).size());
                timeSave(db, itp[recorded], [&] { grid.Save(db, QStringLiteral("bench")); });

                // the first Monday entry to Tuesday or back, the remark with it
                TWochenplanEintragList boxes(700, 400, 3);
                boxes.Laden(db, spid, monday, QStringLiteral("P"));
                const int from = v % 2 == 0 ? 1 : 2;
                TWochenplanEintragObj* moved = boxes.Finden(from, 1, 1);
                TWochenplanEintragObj* target = boxes.Finden(3 - from, 1, 0);
                if (moved && target)
                    boxes.TUe_Verschieben(moved, target);
                week.bemPlan = QStringLiteral("Lauf %1").arg(v);
                week.user = QStringLiteral("bench");
                QStringList boardWrites;
                db.StartCapture(&boardWrites);
                boxes.Sichern(db, spid, monday, QStringLiteral("P"), QStringLiteral("bench"));
                db.StopCapture();
                boxes.Laden(db, spid, monday, QStringLiteral("P"));
                moved = boxes.Finden(from, 1, 1);
                target = boxes.Finden(3 - from, 1, 0);
                if (moved && target)
                    boxes.TUe_Verschieben(moved, target);
                statements[1] = int(boardWrites.size()) + 1;
                timeSave(db, board[recorded],
                         [&] { boxes.SichernAlsEins(db, spid, monday, QStringLiteral("P"), QStringLiteral("bench"), &week); });

                timeSave(db, transfer[recorded], [&] { TransferPlanToActual(db, spid, monday); });

                TTeUebRow row = stored;
                row.user = QStringLiteral("bench");
                row.lststbem = QStringLiteral("%1003020").arg(100 + v % 50);
                timeSave(db, exercise[recorded], [&] { RewriteTeUeb(db, row.key, row.pos, row); });

                week.bemSoll = QStringLiteral("Einzeln %1").arg(v);
                timeSave(db, single[recorded], [&] { WriteWo(db, week); });
                hold(false);
            }
            disk.push_back(syncedWrite(a.folder));
        }
        // A save after a pause: the tables were settled into their files
        // before it, so it marks the folder first and opens them again.
        TTiming afterPause;
        std::vector<double> settled;
        const QString dataDir = a.folder + QStringLiteral("/data");
        for (int r = 0; r < runs; ++r) {
            week.bemSoll = QStringLiteral("Pause %1").arg(r);
            WriteWo(db, week);
            QElapsedTimer e;
            e.start();
            while (!TablesSettled(dataDir) && e.elapsed() < 60000)
                QThread::usleep(500);
            settled.push_back(e.nsecsElapsed() / 1e6);
            week.bemSoll = QStringLiteral("Nach Pause %1").arg(r);
            timeSave(db, afterPause, [&] { WriteWo(db, week); });
        }
        // Saves made while a report's worker reads (a long statement over
        // every entry, as the longest report statements are), each a moment
        // into the statement, as a coach's click would come (300 ms, or half
        // the statement on a small folder): the daily information writes a
        // table the statement does not read, and runs on its own connection
        // beside it; an exercise entry writes the table the statement reads
        // and waits for it, with the waiting window saying so (the notice
        // seen here).
        const QString longRead = QStringLiteral(
            "SELECT spid, wodate, COUNT(*), SUM(LENGTH(lststbem)) FROM te_ueb WHERE del=\"N\" GROUP BY spid, wodate");
        EnsureZusatzinfoFile();
        QVector<TZusatzinfoDef> defs;
        ReadZusatzinfoDefs(defs);
        TZusatzinfoWeek info = LoadZusatzinfoWeek(db, spid, monday, defs);
        QString noticeText;
        SetSaveWaitNotice([&noticeText](const QString&, const QString& line2) {
            if (!line2.isEmpty())
                noticeText = line2;
        });
        // the statement on a worker's own connection; its time in ms
        const auto runReport = [&](const std::function<void(const std::atomic<int>&)>& meanwhile) {
            const TLogin like = db.Login();
            std::atomic<int> phase{0};
            double readMs = 0;
            std::thread reader([&] {
                RunInWorker([&] {
                    TMysqlObj conn;
                    conn.Connect(like, false);
                    QElapsedTimer e;
                    e.start();
                    phase = 1;
                    conn.Query(longRead);
                    readMs = e.nsecsElapsed() / 1e6;
                }, QStringLiteral("Die Speicherung wartet, bis der Bericht seine Daten gelesen hat …"));
                phase = 2;
            });
            while (phase.load() == 0)
                QThread::usleep(100);
            if (meanwhile)
                meanwhile(phase);
            reader.join();
            return readMs;
        };
        std::vector<double> readAlone, readBeside[2], saveBeside[2];
        int noticed[2] = {0, 0};
        const int readRuns = qMax(1, runs / 5);
        for (int r = 0; r < readRuns; ++r) {
            readAlone.push_back(runReport({}));
            for (int kind = 0; kind < 2; ++kind) {
                double saveMs = 0;
                bool readStillRan = false;
                noticeText.clear();
                const double readMs = runReport([&](const std::atomic<int>& phase) {
                    QThread::msleep(ulong(qBound(1.0, BenchMedian(readAlone) / 2, 300.0)));
                    QElapsedTimer e;
                    e.start();
                    if (kind == 0) {
                        if (!info.isEmpty() && !info[0].isEmpty())
                            info[0][0] = QString::number(r % 9 + 1);
                        SaveZusatzinfoWeek(db, spid, monday, defs, info, QStringLiteral("bench"));
                    } else {
                        TTeUebRow row = stored;
                        row.user = QStringLiteral("bench");
                        row.lststbem = QStringLiteral("%1003020").arg(100 + r % 50);
                        RewriteTeUeb(db, row.key, row.pos, row);
                    }
                    saveMs = e.nsecsElapsed() / 1e6;
                    readStillRan = phase.load() == 1;
                });
                readBeside[kind].push_back(readMs);
                // the exercise entry ends after the statement by design
                saveBeside[kind].push_back(readStillRan || kind == 1 ? saveMs : -saveMs);
                noticed[kind] += noticeText.isEmpty() ? 0 : 1;
            }
        }
        SetSaveWaitNotice({});
        std::printf("saves into a report's statement (the statement alone %.1f ms; load %s; for the daily "
                    "information a negative time: the statement had ended first):\n", BenchMedian(readAlone),
                    qPrintable(benchLoad()));
        std::printf("  daily information (another table): %.1f ms, the statement beside it %.1f ms, waiting shown %d of %d "
                    "(goal <= 250 ms)\n",
                    BenchMedian(saveBeside[0]), BenchMedian(readBeside[0]), noticed[0], readRuns);
        std::printf("  exercise entry (the statement's table): %.1f ms, the statement beside it %.1f ms, waiting shown %d of "
                    "%d (waits for the statement; goal: the window says so)\n",
                    BenchMedian(saveBeside[1]), BenchMedian(readBeside[1]), noticed[1], readRuns);
        std::printf("one synced 4 KB write beside the data folder: %.1f ms\n", BenchMedian(disk));
        std::printf("save (as the program saves it, and recorded as before; the ratio of the two)\n");
        const QByteArray itpName = QStringLiteral("ITP column, %1 weeks (%2 statements)").arg(grid.Weeks()).arg(statements[0]).toUtf8();
        print(itpName.constData(), itp[0], itp[1], "(goal < 30 ms)");
        const QByteArray boardName = QStringLiteral("board, an entry moved (%1 statements)").arg(statements[1]).toUtf8();
        print(boardName.constData(), board[0], board[1], "(goal < 10 ms)");
        print("plan to actual", transfer[0], transfer[1], "(goal < 10 ms)");
        print("exercise entry changed", exercise[0], exercise[1], "(goal: one sync)");
        print("single-row statement", single[0], single[1], "(one sync)");
        std::printf("  %-38s %8.1f ms %4.0f syncs (right after another: %.1f ms); settled %.0f ms after the last "
                    "write (goal < 1000 ms)\n",
                    "single-row statement after a pause", BenchMedian(afterPause.ms), BenchMedian(afterPause.syncs),
                    BenchMedian(single[0].ms), BenchMedian(settled));
        CloseSharedConnections();
    }
    StopServer();
    return 0;
}
