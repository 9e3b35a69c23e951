#include "writerows.h"

#include "exchange.h"
#include "files.h"
#include "inifile.h"
#include "itpplanung.h"
#include "itpvorlage.h"
#include "laststufenplanung.h"
#include "makrozyklus.h"
#include "message.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "sportlerdaten.h"
#include "start.h"
#include "storage.h"
#include "terows.h"
#include "testsupport.h"
#include "wettkampf.h"
#include "wochenplanliste.h"
#include "wochenuebersicht.h"
#include "worker.h"
#include "worows.h"
#include "zusatzinfo.h"

#include <QDate>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

const QString kMonday = QStringLiteral("2008-01-28");
const QString kNextMonday = QStringLiteral("2008-02-04");
// the macrocycle file the seed writes into the program folder
QString macrocycleFile()
{
    return ProgramDir() + QStringLiteral("/M4.maz");
}
const QStringList kTables = {"sp", "maz", "maz_sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"};

void run(const QString& sql)
{
    Mysql()->Query(sql);
    if (!Mysql()->LastError().isEmpty())
        std::fprintf(stderr, "seed failed: %s\n", qPrintable(sql));
}

void unit(const QString& spid, const QString& wodate, const QString& spi, int tag, int te, const QString& bem)
{
    run(QString("REPLACE te SET spid=\"%1\",wodate=\"%2\",spi=\"%3\",tag=%4,te=%5,art=0,von=\"09:00:00\",bis=\"10:30:00\","
                "bem=\"%6\",del=\"N\",user=\"seed\"")
            .arg(spid, wodate, spi)
            .arg(tag)
            .arg(te)
            .arg(bem));
}

void entry(const QString& spid, const QString& wodate, const QString& spi, int tag, int te, int pos, int ueb,
           const QString& text)
{
    run(QString("REPLACE te_ueb SET spid=\"%1\",wodate=\"%2\",spi=\"%3\",tag=%4,te=%5,pos=%6,ueb=%7,art=0,kombi=0,"
                "lststbem=\"%8\",del=\"N\",user=\"seed\"")
            .arg(spid, wodate, spi)
            .arg(tag)
            .arg(te)
            .arg(pos)
            .arg(ueb)
            .arg(text));
}

// Two athletes with plan and actual weeks, daily information and rows in
// every athlete table.
void seed()
{
    // a framework plan: its weeks are keyed by the macrocycle's id
    run("INSERT maz SET id=\"M1\",bez=\"Saison\",von=\"2008-01-07\",bis=\"2008-06-30\",del=\"N\"");
    run("INSERT ueb SET spid=\"M1\",wodate=\"" + kMonday + "\",ueb=1,spi=\"S\",del=\"N\",wh=30");
    run("INSERT wo SET spid=\"M1\",wodate=\"" + kMonday + "\",bel=3,del=\"N\"");
    // a cycle whose last week both athletes end with targets and a competition
    run("INSERT maz SET id=\"M2\",bez=\"Vorbereitung\",von=\"2008-06-02\",bis=\"2008-06-30\",sex=1,del=\"N\"");
    // a short one, for a plan made from a template
    run("INSERT maz SET id=\"M3\",bez=\"Kurz\",von=\"2008-06-23\",bis=\"2008-06-30\",sex=1,del=\"N\"");
    run("INSERT maz_sp SET spid=\"kraft_paul\",mazid=\"M3\",del=\"N\",ziel_rei=1000,ziel_sto=1300");
    for (const QString& id : {QStringLiteral("kraft_paul"), QStringLiteral("stark_eva")}) {
        const QString n = id.section('_', 0, 0), v = id.section('_', 1, 1);
        run("INSERT sp SET spid=\"" + id + "\",name=\"" + n + "\",vorname=\"" + v + "\",adresse=\"Weg 1\",sex=1");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"2008-06-30\",ueb=1,spi=\"S\",del=\"N\",bw=1200");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"2008-06-30\",ueb=3,spi=\"S\",del=\"N\",bw=1500");
        run("INSERT wo SET spid=\"" + id + "\",wodate=\"2008-06-30\",wklg=\"DM\",del=\"N\"");
        run("INSERT maz_sp SET spid=\"" + id + "\",mazid=\"M1\",del=\"N\"");
        // targets in the last cycle, for the plans made from them
        run("INSERT maz_sp SET spid=\"" + id + "\",mazid=\"M2\",del=\"N\",ziel_rei=1000,ziel_sto=1300");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"" + kMonday + "\",ueb=1,spi=\"S\",del=\"N\",wh=20");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"" + kMonday + "\",ueb=2,spi=\"S\",del=\"N\",wh=12");
        run("INSERT ueb SET spid=\"" + id + "\",wodate=\"" + kNextMonday + "\",ueb=1,spi=\"S\",del=\"N\",wh=25");
        run("INSERT wk SET spid=\"" + id + "\",datum=\"2008-03-01\",del=\"N\"");
        run("INSERT wo SET spid=\"" + id + "\",wodate=\"" + kMonday + "\",bel=2,del=\"N\"");
        for (int day = 0; day < 5; ++day)
            run("INSERT spinfo SET spid=\"" + id + "\",art=\"KG\",von=DATE_ADD(\"" + kMonday + "\",INTERVAL " + QString::number(day)
                + " DAY),info_zahl=" + QString::number(8000 + day) + ",del=\"N\",user=\"seed\"");
        // plan: Monday two entries, Wednesday one; actual: Tuesday one
        unit(id, kMonday, "P", 1, 1, "Plan Montag");
        entry(id, kMonday, "P", 1, 1, 1, 1, "100003020;105002010");
        entry(id, kMonday, "P", 1, 1, 2, 3, "120003010");
        unit(id, kMonday, "P", 3, 1, "");
        entry(id, kMonday, "P", 3, 1, 1, 2, "080005030");
        unit(id, kMonday, "I", 2, 1, "alt");
        entry(id, kMonday, "I", 2, 1, 1, 1, "090003010");
        entry(id, kMonday, "I", 2, 1, 2, 6, "050003010");
        // the week a plan is copied into
        unit(id, kNextMonday, "P", 4, 2, "vorher");
        entry(id, kNextMonday, "P", 4, 2, 1, 1, "070003010");
    }
    // a cycle with a framework plan of 104 targets and its macrocycle file,
    // as it comes back from another installation: since it was written,
    // targets changed here, one came that the file does not have (the file
    // marks it deleted), and an athlete row of an athlete unknown here (the
    // file drops it)
    run("INSERT maz SET id=\"M4\",bez=\"Jahr\",von=\"2010-01-04\",bis=\"2010-12-27\",sex=1,del=\"N\"");
    run("INSERT maz_sp SET mazid=\"M4\",spid=\"M4\",del=\"N\"");
    run("INSERT maz_sp SET mazid=\"M4\",spid=\"kraft_paul\",del=\"N\",ziel_rei=1100");
    for (int week = 0; week < 52; ++week) {
        const QString monday = QDate(2010, 1, 4).addDays(7 * week).toString(Qt::ISODate);
        run("INSERT wo SET spid=\"M4\",wodate=\"" + monday + "\",bel=" + QString::number(week % 4) + ",del=\"N\"");
        for (int ueb : {1, 3})
            run("INSERT ueb SET spid=\"M4\",wodate=\"" + monday + "\",ueb=" + QString::number(ueb)
                + ",spi=\"S\",del=\"N\",wh=" + QString::number(20 + week));
    }
    if (!MazExportSchreiben(*Mysql(), "M4", macrocycleFile()))
        std::fprintf(stderr, "seed failed: the macrocycle file\n");
    run("UPDATE ueb SET wh=wh+100 WHERE spid=\"M4\" AND wodate<\"2010-02-01\"");
    run("INSERT ueb SET spid=\"M4\",wodate=\"2011-01-03\",ueb=1,spi=\"S\",del=\"N\",wh=5");
    run("INSERT maz_sp SET mazid=\"M4\",spid=\"fremd_x\",del=\"N\"");
}

// The tables as an older program folder has them: MyISAM, which the
// program converts at its next start.
void makeOlder()
{
    for (const QString& table : kTables + QStringList{"normen", "transfer", "user_login"})
        run("ALTER TABLE " + table + " ENGINE=MyISAM");
}

// The program folder this child works on.
QString rowFolder;

// The program's start as the main window makes it: the server on the folder
// (which lays down what the database lacks), the login row, the start check.
void startAsTheProgram()
{
    if (!StartChildServer(rowFolder))
        return;
    OpenIniFile(ConfigFileName());
    if (OpenSharedConnections(TLogin("localhost", "tester", "", "zudevivid"), true))
        PrepareTables(*Mysql2());
}

TWriteRun entryRewrite(int tag)
{
    // the first Monday entry: new steps where it is, or to another day
    TTeUebRow row;
    row.key = TUnitKey{"kraft_paul", kMonday, "P", tag, 1};
    row.pos = tag == 1 ? 1 : 99;
    row.user = "tester";
    row.ueb = "1";
    row.lststbem = "110003020";
    row.art = row.kombi = "0";
    return [row] { RewriteTeUeb(*Mysql(), TUnitKey{"kraft_paul", kMonday, "P", 1, 1}, 1, row); };
}

// Every recorded write has a row at least.
const TWriteRow kRows[] = {
    {"plan-to-actual", TWrite::PlanToActual,
     [] { return TWriteRun([] { TransferPlanToActual(*Mysql(), "kraft_paul", kMonday); }); }},
    {"plan-copy", TWrite::PlanCopy, [] {
         // another athlete's plan: weights scaled by the two athletes' loads
         return TWriteRun(
             [] { InsertPlan(*Mysql(), TPlanSource{"stark_eva", kMonday, "P"}, "kraft_paul", kNextMonday, 10); });
     }},
    {"board-save", TWrite::BoardSave, [] {
         auto board = std::make_shared<TWochenplanEintragList>(700, 400, 3);
         board->Laden(*Mysql(), "kraft_paul", kMonday, "P");
         // the first Monday entry to Wednesday, then Wednesday's unit to Friday
         TWochenplanEintragObj* moved = board->Finden(1, 1, 1);
         TWochenplanEintragObj* target = board->Finden(3, 1, 0);
         if (moved && target)
             board->TUe_Verschieben(moved, target);
         // and the week's remark with it
         auto week = std::make_shared<TWoRow>();
         ReadWo(*Mysql(), "kraft_paul", kMonday, *week);
         week->bemPlan = "Knie schonen";
         week->user = "tester";
         return TWriteRun([board, week] { board->SichernAlsEins(*Mysql(), "kraft_paul", kMonday, "P", "tester", week.get()); });
     }},
    {"exercise-edit", TWrite::ExerciseEntry, [] { return entryRewrite(1); }},
    {"exercise-move", TWrite::ExerciseEntry, [] { return entryRewrite(2); }},
    {"unit-close", TWrite::UnitClose, [] {
         // an AMKT entry and a text line, then the unit's times and remark
         TTeRow unit;
         unit.key = TUnitKey{"kraft_paul", kMonday, "P", 1, 1};
         unit.user = "tester";
         unit.art = "0";
         unit.von = "16:00:00";
         unit.bis = "17:30:00";
         unit.bem = "Technik";
         QList<TTeUebRow> entries;
         for (int art : {1, 2}) {
             TTeUebRow r;
             r.key = unit.key;
             r.pos = 2 + art;
             r.user = "tester";
             r.ueb = art == 1 ? "120" : "0";
             r.lststbem = art == 1 ? "Sprünge;30" : "locker auslaufen";
             r.art = QString::number(art);
             r.kombi = "0";
             entries << r;
         }
         return TWriteRun([unit, entries] { WriteUnit(*Mysql(), unit, entries); });
     }},
    {"daily-info", TWrite::DailyInfo, [] {
         QVector<TZusatzinfoDef> defs;
         for (const QString& line : ZusatzinfoDefaultLines())
             defs << TZusatzinfoDef::FromLine(line);
         TZusatzinfoWeek week(defs.size(), QStringList(7, QString()));
         for (int day = 0; day < 7; ++day)
             week[0][day] = QString::number(90 + day) + ",5";  // body weight every day
         week[1][2] = "181";                                   // height on Wednesday
         return TWriteRun([defs, week] { SaveZusatzinfoWeek(*Mysql(), "kraft_paul", kMonday, defs, week, "tester"); });
     }},
    {"rename", TWrite::Rename, [] {
         return TWriteRun([] {
             RenameAndSaveAthlete(*Mysql(), "kraft_paul", "kraft_peter", "tester",
                                  "spid=\"kraft_peter\",name=\"Kraft\",vorname=\"Peter\",adresse=\"Weg 2\"");
         });
     }},
    {"removal", TWrite::Removal, [] { return TWriteRun([] { RemoveAthlete(*Mysql(), "stark_eva"); }); }},
    {"week-removal", TWrite::WeekRemoval, [] { return TWriteRun([] { RemoveWeek(*Mysql(), "kraft_paul", kMonday, "P"); }); }},
    {"week-stamp", TWrite::WeekStamp,
     [] { return TWriteRun([] { StampWeek(*Mysql(), "kraft_paul", kMonday, "P", "tester"); }); }},
    {"competition-move", TWrite::CompetitionMove, [] {
         return TWriteRun([] {
             CompetitionSave(*Mysql(), "kraft_paul", "2008-03-08", "2008-03-01",
                             "spid=\"kraft_paul\",datum=\"2008-03-08\",del=\"N\",gew=9150,rei1=1000");
         });
     }},
    {"macrocycle-removal", TWrite::MacrocycleRemoval, [] { return TWriteRun([] { MazLoeschen(*Mysql(), "M1"); }); }},
    {"macrocycle-takeover", TWrite::MacrocycleTakeover,
     [] { return TWriteRun([] { MazUebernahme(*Mysql(), *Mysql2(), "M2"); }); }},
    {"itp-save", TWrite::ItpSave, [] {
         auto engine = std::make_shared<TMazObj>(TSharedConnection{Mysql()});
         auto grid = std::make_shared<TItpGrid>();
         grid->Load(*engine, "kraft_paul", "M1", "1;3;5;26;13;14;19;20", false);
         // the week loads of the first five weeks
         for (int row = grid->FirstWeekRow(); row < grid->FirstWeekRow() + 5 && row <= grid->LastWeekRow(); ++row)
             grid->EnterText(1, row, QString::number(30 + row));
         return TWriteRun([engine, grid] { grid->Save(*Mysql(), "tester"); });
     }},
    {"itp-undo", TWrite::ItpUndo, [] {
         // the copies as the grid made them on opening, before the edits the
         // seeded tables hold: one target lower, one row that came later
         ItpMakeBackup(*Mysql(), "kraft_paul", kMonday, "2008-06-30");
         run("UPDATE bakup_ueb SET wh=wh-1 WHERE ueb=1");
         run("DELETE FROM bakup_ueb WHERE ueb=2");
         run("UPDATE bakup_wo SET bel=1");
         return TWriteRun([] { ItpRestoreBackup(*Mysql(), "kraft_paul", kMonday, "2008-06-30"); });
     }},
    {"itp-week-swap", TWrite::ItpWeekSwap,
     [] { return TWriteRun([] { ItpSwapWeeks(*Mysql(), "kraft_paul", kMonday, kNextMonday, true); }); }},
    {"itp-delete", TWrite::ItpDelete, [] {
         return TWriteRun([] { ItpDeleteParts(*Mysql(), "kraft_paul", kMonday, "2008-06-30", "tester", true, true, true); });
     }},
    {"itp-chart", TWrite::ItpChart, [] {
         // the first exercise's repetitions dragged in both weeks, a BW added
         const TItpChartSeries wh = {{1, 35, 20}, {2, 40, 25}};
         const TItpChartSeries bw = {{1, 105, qQNaN()}};
         const QStringList sql =
             ItpChartSaveStatements("kraft_paul", 1, {kMonday, kNextMonday}, wh, TItpChartSeries(), bw, "tester");
         return TWriteRun([sql] { ItpChartSave(*Mysql(), sql); });
     }},
    {"itp-template", TWrite::ItpTemplate, [] {
         // the short cycle's plan from the first cycle's framework plan
         return TWriteRun([] { ItpAusVorlage(*Mysql(), "kraft_paul", "M3", {ItpVorlageRahmen, "M1"}); });
     }},
    {"load-levels", TWrite::LoadLevels, [] {
         auto maz = std::make_shared<TMazObj>(TSharedConnection{Mysql()});
         auto table = std::make_shared<TLaststufenTabelle>();
         LaststufenLaden(*maz, *Mysql(), "kraft_paul", "M2", "3", *table);
         table->Eingabe(LsColKg, LsHeaderRows, "120");
         table->Eingabe(5, LsHeaderRows, "3");
         table->Eingabe(4, LsHeaderRows, "7");
         table->InsertBelow(LsHeaderRows);
         return TWriteRun([maz, table] { LaststufenSichern(*maz, *Mysql(), "kraft_paul", "M2", "3", *table); });
     }},
    {"macrocycle-import", TWrite::MacrocycleImport, [] {
         // as the import window runs it: on a worker, with a connection of
         // its own, and what the run says afterwards
         return TWriteRun([] {
             const TLogin like = Mysql()->Login();
             TExchangeResult result;
             RunInWorker([like, &result] {
                 TMysqlObj conn;
                 if (ConnectLike(conn, like))
                     result = ImportFile(conn, nullptr, macrocycleFile(), false);
             });
             if (!result.Summary().isEmpty())
                 ShowMsg(result.Summary());
         });
     }},
    // the first start on an older folder converts its tables
    {"conversion", std::nullopt, [] { return TWriteRun([] { PrepareTables(*Mysql()); }); }},
    // the first start on an empty program folder lays down the database
    {"first-start", std::nullopt, [] { return TWriteRun(startAsTheProgram); }, true},
};

}  // namespace

QList<const TWriteRow*> WriteRows(bool recordedOnly)
{
    QList<const TWriteRow*> out;
    for (const TWriteRow& r : kRows)
        if (r.write || !recordedOnly)
            out << &r;
    return out;
}

const TWriteRow* FindWriteRow(const QString& name)
{
    for (const TWriteRow& r : kRows)
        if (name == QLatin1String(r.name))
            return &r;
    return nullptr;
}

int ListWriteRows(bool recordedOnly)
{
    QStringList names, faults;
    for (const TWriteRow* r : WriteRows(recordedOnly)) {
        if (names.contains(QLatin1String(r->name)))
            faults << QStringLiteral("two rows named %1").arg(QLatin1String(r->name));
        names << QLatin1String(r->name);
    }
    for (TWrite w : RecordedWrites()) {
        bool found = false;
        for (const TWriteRow& r : kRows)
            found = found || r.write == w;
        if (!found)
            faults << QStringLiteral("the recorded write %1 has no row").arg(QLatin1String(WriteName(w)));
    }
    if (!faults.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(faults.join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("%s\n", qPrintable(names.join(QLatin1Char('\n'))));
    return 0;
}

bool OpenRowFolder(const QString& folder, const TWriteRow* row)
{
    rowFolder = folder;
    // the program's own start is the row itself
    if (row && row->start)
        return true;
    if (!StartChildServer(folder))
        return false;
    OpenIniFile(ConfigFileName());
    return OpenSharedConnections(TLogin("localhost", "tester", "", "zudevivid"), false) && Mysql2()->Connected();
}

void CloseRowFolder()
{
    CloseSharedConnections();
    StopServer();
}

void SeedRowFolder(bool older)
{
    seed();
    if (older)
        makeOlder();
}

// Prints every table that a check finds damaged, then starts as the program
// does and prints every row of the athlete tables (without the change
// times, which a completed write sets anew), the records still waiting and
// the tables not yet in the crash-safe engine.
void DumpRowFolder()
{
    QStringList all;
    Mysql2()->Query("SHOW TABLES");
    while (Mysql2()->Next())
        all << Mysql2()->Field(1);
    for (const QString& table : all) {
        Mysql2()->SetShowErrors(false);
        Mysql2()->Query("CHECK TABLE `" + table + "` EXTENDED");
        Mysql2()->SetShowErrors(true);
        QString status;
        QStringList lines;
        while (Mysql2()->Next()) {
            lines << Mysql2()->FieldByName("msg_type") + ": " + Mysql2()->FieldByName("msg_text");
            status = Mysql2()->FieldByName("msg_text");
        }
        if (!Mysql2()->LastError().isEmpty() || status != "OK")
            std::printf("damaged: %s %s %s\n", qPrintable(table), qPrintable(Mysql2()->LastError()),
                        qPrintable(lines.join(" / ")));
    }
    PrepareTables(*Mysql2());
    // every table the program has, as the schema defines it
    QStringList tables;
    Mysql()->Query("SHOW TABLES");
    while (Mysql()->Next())
        tables << Mysql()->Field(1);
    for (const QString& table : tables) {
        Mysql()->Query("SHOW CREATE TABLE `" + table + "`");
        if (Mysql()->Next())
            std::printf("schema: %s\n", qPrintable(Mysql()->Field(2).simplified()));
    }
    for (const QString& table : kTables) {
        QStringList columns;
        Mysql()->Query("SHOW COLUMNS FROM " + table);
        while (Mysql()->Next()) {
            const QString c = Mysql()->Field(1);
            if (!c.startsWith("korrektur"))
                columns << "IFNULL(`" + c + "`,\"<null>\")";
        }
        Mysql()->Query("SELECT CONCAT_WS(\"|\"," + columns.join(',') + ") AS r FROM " + table + " ORDER BY r");
        while (Mysql()->Next())
            std::printf("%s: %s\n", qPrintable(table), qPrintable(Mysql()->Field(1)));
    }
    std::printf("pending: %d\n", int(QDir(PendingWritesDir()).entryList({"*.json"}, QDir::Files).size()));
    for (const TTableToConvert& t : TablesToConvert(*Mysql()))
        std::printf("not converted: %s\n", qPrintable(t.Name));
}

