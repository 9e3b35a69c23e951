/*
 * Tests the long-term analysis: conversion of R1C1 formulas to A1, the workbook helper calls, the
 * workbook built from athletes and macrocycles in the database, and the window that picks
 * athletes. Before each test, init empties the tables; the test then fills them through run and
 * cycle and reads the result back through ExcelCell. initTestCase replaces the Excel viewer, so
 * ExcelShow only records the file name in m_shown. One test hands the saved file to LibreOffice
 * and checks that recalculated values equal the cached ones. The window test opens a second
 * instance to check that the chosen athletes were kept.
 */
#include "windowtestsupport.h"

#include "excel.h"
#include "llaworkbook.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "files.h"
#include "llaanalyse.h"
#include "teidlistbox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// LibreOffice as the referee: a fresh profile that either recalculates every
// formula on loading or keeps the results cached in the file, and every
// sheet converted to CSV as shown ("<base>-<sheet>.csv").
QMap<QString, QList<QStringList>> spreadsheetCsv(const QString& xlsx, bool recalculate, QString& error)
{
    QMap<QString, QList<QStringList>> sheets;
    // QTemporaryDir removes itself on destruction by default, so the profile and the CSV output
    // vanish when the function returns.
    QTemporaryDir dir;
    // QFile does not create directories, so the profile path must exist before the registry file
    // is written into it.
    QDir().mkpath(dir.filePath("profile/user"));
    QFile registry(dir.filePath("profile/user/registrymodifications.xcu"));
    registry.open(QIODevice::WriteOnly);
    // The value is 0 for a recalculating load and 1 for keeping cached results; soffice reads it
    // from the profile passed with -env:UserInstallation.
    registry.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                           "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
                           "oor:op=\"fuse\"><value>%1</value></prop></item>\n</oor:items>\n")
                       .arg(recalculate ? 0 : 1)
                       .toUtf8());
    registry.close();
    QProcess lo;
    // Merged channels let the error path below report stderr and stdout together.
    lo.setProcessChannelMode(QProcess::MergedChannels);
    // the sheets' names ("TÜ 1") become file names: in a plain C locale (a
    // fresh root, a bare CI environment) the referee cannot write them
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    lo.setProcessEnvironment(environment);
    lo.start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(), "--headless",
                         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                         "--outdir", dir.filePath("out"), xlsx});
    // No timeout: the wait fails only when soffice cannot be started or crashes.
    if (!lo.waitForFinished(-1)) {
        error = "soffice did not run";
        return sheets;
    }
    // The output file names are "<base>-<sheet>.csv", so the base name is needed to cut the sheet
    // name back out.
    const QString base = QFileInfo(xlsx).completeBaseName();
    for (const QFileInfo& f : QDir(dir.filePath("out")).entryInfoList({"*.csv"})) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        QList<QStringList> rows;
        // Lines are trimmed, which drops any '\r'; a trailing newline yields a last row holding
        // one empty field.
        for (const QByteArray& line : file.readAll().split('\n'))
            rows << QString::fromUtf8(line).trimmed().split(',');
        // For example "referee-TÜ 1.csv" has the complete base name "referee-TÜ 1"; with the base
        // "referee", mid(8) leaves "TÜ 1".
        sheets.insert(f.completeBaseName().mid(base.size() + 1), rows);
    }
    // Only an empty result counts as an error; a conversion that wrote some sheets returns without
    // an error.
    if (sheets.isEmpty())
        error = "no CSV: " + QString::fromUtf8(lo.readAll());
    return sheets;
}

// Takes 1-based row and column like the workbook calls; value() turns out-of-range indices into an
// empty string, and quotes around text fields are stripped.
QString cellOf(const QList<QStringList>& rows, int row, int column)
{
    return rows.value(row - 1).value(column - 1).remove('"');
}

}  // namespace

// The test class; m_shown collects every file handed to the replaced Excel viewer and is cleared
// in init.
class TestLlaAnalyse : public QObject {
    Q_OBJECT

    QStringList m_shown;

    // Writes through the Mysql2 connection and fails with both the error and the statement, so a
    // broken INSERT is easy to find.
    void run(const QString& sql)
    {
        Mysql2()->Query(sql);
        QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " " + sql));
    }
    // A macrocycle of twelve weeks before bis with the athlete selected, a
    // competition result and two entries of snatch (1) in every week.
    void cycle(const QString& spid, const QString& id, const QDate& bis, int snatch, const QString& steps, int te = 1)
    {
        // Monday of bis's week: bis 2004-03-28 is a Sunday (dayOfWeek 7), so monday is 2004-03-22.
        const QDate monday = bis.addDays(1 - bis.dayOfWeek());
        // Eleven weeks back, so the loop below covers twelve Mondays, von through monday.
        const QDate von = monday.addDays(-7 * 11);
        run(QString("INSERT maz SET id=\"%1\",bez=\"Titel %1\",kbez=\"K%1\",von=\"%2\",bis=\"%3\",del=\"N\"")
                .arg(id, von.toString(Qt::ISODate), bis.toString(Qt::ISODate)));
        // wk_sto is snatch plus 255; for snatch 1100 that gives 1355, the sum the MAZ check
        // divides by 10.
        run(QString("INSERT maz_sp SET mazid=\"%1\",spid=\"%2\",del=\"N\",auswahl=\"Y\",wk_rei=%3,wk_sto=%4")
                .arg(id, spid)
                .arg(snatch)
                .arg(snatch + 255));
        // Each week gets two training days with the same steps string; te lets a cycle use a
        // different training unit.
        for (QDate w = von; w <= monday; w = w.addDays(7))
            for (int tag = 1; tag <= 2; ++tag)
                run(QString("INSERT te_ueb SET spid=\"%1\",wodate=\"%2\",tag=%3,te=%4,pos=1,spi=\"I\",del=\"N\",ueb=1,"
                            "lststbem=\"%5\",art=0,kombi=0")
                        .arg(spid, w.toString(Qt::ISODate))
                        .arg(tag)
                        .arg(te)
                        .arg(steps));
    }

private slots:
    // The viewer returns true, so ExcelShow succeeds without starting any program.
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        // The work directory decides where an unnamed workbook is saved; workbookCalls expects
        // Mappe1.xlsx there.
        SetWorkDir(TestProgramDir());
        SetExcelViewer([this](const QString& file) {
            m_shown << file;
            return true;
        });
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }
    void init()
    {
        Messages().Clear();
        m_shown.clear();
        // Query is used instead of run, so a failing DELETE does not stop the test.
        for (const char* t : {"sp", "maz", "maz_sp", "te_ueb", "wk"})
            Mysql2()->Query(QString("DELETE FROM %1").arg(t));
    }

    void r1c1ToA1_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("a1");
        QTest::newRow("absolute range of a row") << "=SUM(R5C2:R5C22)" << 9 << 9 << "=SUM($B$5:$V$5)";
        // The formula sits in row 3, column 3: R[1]C[-1] is row 4, column 2 (B4), and RC is the
        // cell itself (C3); relative references get no dollar signs.
        QTest::newRow("relative, from the formula's cell") << "=R[1]C[-1]+RC" << 3 << 3 << "=B4+C3";
        QTest::newRow("columns 27 and 32 are AA and AF") << "=R1C27+R1C32" << 1 << 1 << "=$AA$1+$AF$1";
        QTest::newRow("text constants stay as they are")
            << "=IF(COUNT(R2C2:R9C2)>1,\"R1C1\",\"\")" << 1 << 1 << "=IF(COUNT($B$2:$B$9)>1,\"R1C1\",\"\")";
        QTest::newRow("function names are no references") << "=ROUND(R1C1,0)" << 1 << 1 << "=ROUND($A$1,0)";
    }
    void r1c1ToA1()
    {
        QFETCH(QString, formula);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, a1);
        QCOMPARE(R1C1ToA1(formula, row, column), a1);
    }

    void workbookCalls()
    {
        QCOMPARE(ExcelFormula("AVERAGE", 5, 2, 5, 22), QString("IF(SUM(R5C2:R5C22)>0,AVERAGE(R5C2:R5C22),\"\")"));
        // An empty name opens a new workbook, which ExcelShow later saves as Mappe1.xlsx in the
        // work directory.
        ExcelOpen(QString());
        ExcelAddSheet("A");
        ExcelAddSheet("B");
        ExcelAddSheet("C");
        // each new sheet goes before the active one
        QCOMPARE(ExcelSheetNames(), QStringList({"C", "B", "A"}));
        // The format is kept and applied to the cells written after it: centred, size 8, shaded,
        // "0,0".
        ExcelSetFormat(xlCenter, 8, true, "0,0");
        ExcelWriteCell("B", 1, 1, 2.5);
        // A one-cell range gets the outer medium line on all four sides.
        ExcelBorders(1, 1, 1, 1, xlMedium, xlThin, false);
        TExcelCell c = ExcelCell("B", 1, 1);
        QCOMPARE(c.value.toDouble(), 2.5);
        QCOMPARE(c.numberFormat, QString("0,0"));
        QCOMPARE(c.fontSize, 8);
        QCOMPARE(QList<int>({c.left, c.top, c.right, c.bottom}), QList<int>({xlMedium, xlMedium, xlMedium, xlMedium}));
        // one row of several columns: inside verticals, no horizontal lines
        ExcelBorders(2, 1, 2, 3, xlMedium, xlThin, true);
        c = ExcelCell("B", 2, 2);
        QCOMPARE(QList<int>({c.left, c.top, c.right, c.bottom}), QList<int>({xlThin, xlMedium, xlThin, xlMedium}));
        QVERIFY(c.shaded);
        // a range number 0: the cell is formatted, no formula written
        ExcelSetFormat(xlRight, 9, false, QString());
        // The range arguments are ignored when the range number is 0.
        ExcelFormulaCell("B", 3, 1, "AVERAGE", 0, 1, 2, 1, "0");
        c = ExcelCell("B", 3, 1);
        QVERIFY(c.formula.isEmpty());
        QCOMPARE(c.alignment, int(xlRight));
        ExcelAutoFit("B", 1, 1, 3, 3);
        QVERIFY(ExcelColumnWidth("B", 1) > 0);
        QVERIFY(ExcelShow());
        QCOMPARE(m_shown, QStringList{QDir(TestProgramDir()).filePath("Mappe1.xlsx")});
    }

    // A spreadsheet program opens the file and computes what the workbook
    // shows: the same figures as the results cached in the file.
    void spreadsheetProgramComputesTheFormulas()
    {
        // The referee test needs soffice on the PATH and is skipped without it.
        if (QStandardPaths::findExecutable("soffice").isEmpty())
            QSKIP("LibreOffice is not installed (scripts/test installs it)");
        // A named file, so ExcelFileName points at it after ExcelShow has saved.
        ExcelOpen(QDir(TestProgramDir()).filePath("referee.xlsx"));
        ExcelAddSheet("TÜ 1");
        ExcelSetFormat(xlCenter, 8, false, "0");
        const QList<double> values = {80, 90, 100};
        for (int i = 0; i < values.size(); ++i)
            ExcelWriteCell("TÜ 1", 2, 2 + i, values[i]);
        // Row 3 holds only 70 in column 5, so its variance formula has a single value to work
        // with.
        ExcelWriteCell("TÜ 1", 3, 5, 70);  // a row with one value
        ExcelSetFormat(xlCenter, 8, false, "0,0");
        ExcelWriteCell("TÜ 1", 4, 2, 2.46);
        ExcelWriteCell("TÜ 1", 5, 2, "Müller");
        for (int r = 2; r <= 3; ++r) {
            // Column 23 averages and column 24 takes VAR over columns 2 to 22 of the same row.
            ExcelFormulaCell("TÜ 1", r, 23, "AVERAGE", r, 2, r, 22, "0,0");
            ExcelFormulaCell("TÜ 1", r, 24, "VAR", r, 2, r, 22, "0");
        }
        // The average of W2:W3 is (90 + 70) / 2 = 80.
        ExcelFormulaCell("TÜ 1", 6, 23, "AVERAGE", 2, 23, 3, 23, "0,0");
        QVERIFY(ExcelShow());

        QString error;
        // The CSV holds the displayed text, so the "0,0" format shows as one decimal ("90.0").
        const auto recalculated = spreadsheetCsv(ExcelFileName(), true, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<QStringList> rows = recalculated.value("TÜ 1");
        QCOMPARE(cellOf(rows, 2, 23), QString("90.0"));
        // standard deviation 10 of the mean 90 in per cent
        QCOMPARE(cellOf(rows, 2, 24), QString("11"));
        QCOMPARE(cellOf(rows, 3, 23), QString("70.0"));
        QCOMPARE(cellOf(rows, 3, 24), QString(""));
        // 2.46 written under the "0,0" format shows as "2.5".
        QCOMPARE(cellOf(rows, 4, 2), QString("2.5"));
        QCOMPARE(cellOf(rows, 5, 2), QString("Müller"));
        QCOMPARE(cellOf(rows, 6, 23), QString("80.0"));
        // Loading without recalculation must give identical sheets, so the cached results equal
        // what LibreOffice computes.
        QCOMPARE(spreadsheetCsv(ExcelFileName(), false, error), recalculated);
    }

    void workbookOfASquad()
    {
        // Anna is born 1985-03-01, Jan 1991-03-01, and "o" has no birth date and no cycle.
        run("INSERT sp SET spid=\"a\",name=\"Alt\",vorname=\"Anna\",geb=\"1985-03-01\",del=\"N\"");
        run("INSERT sp SET spid=\"j\",name=\"Jung\",vorname=\"Jan\",geb=\"1991-03-01\",del=\"N\"");
        run("INSERT sp SET spid=\"o\",name=\"Ohne\",vorname=\"Geb\",del=\"N\"");
        cycle("a", "M1", QDate(2004, 3, 28), 1000, "080003020;090002010");   // age 19
        cycle("a", "M2", QDate(2004, 12, 26), 1050, "085003010");            // age 19 again: stacked
        cycle("a", "M3", QDate(2006, 12, 31), 1100, "090002020");            // age 21, the last day counted
        cycle("a", "M4", QDate(2007, 1, 1), 1200, "100001010", 2);           // not counted
        cycle("j", "J1", QDate(2005, 6, 26), 700, "050005010");              // age 14: no column

        // Only three of a's four cycles are listed, latest first.
        QCOMPARE(LlaMacrocycles(*Mysql(), "a"), QStringList({"M3", "M2", "M1"}));
        // Items take the form "name#I<spid>"; "o", who has no cycle, is not listed.
        QCOMPARE(LlaAthleteItems(*Mysql()), QStringList({"Alt, Anna#Ia", "Jung, Jan#Ij"}));

        QStringList infos;
        QList<int> selected;
        // The callbacks collect the info texts and the selected indices that the writer reports.
        QVERIFY(WriteLongTermWorkbook(*Mysql(), {{"Alt, Anna", "a"}, {"Jung, Jan", "j"}},
                                      [&](const QString& t) { infos << t; }, [&](int i) { selected << i; }));
        QCOMPARE(ExcelSheetNames(),
                 QStringList({"TÜ 1", "TÜ 3", "TÜ 7", "TÜ 13", "TÜ 14", "TÜ 19", "TÜ 20", "TÜ 25", "TÜ 26", "MAZ"}));
        QVERIFY(infos.contains("MHG 5er Satz in % zur WK-Leistung"));
        QVERIFY(selected.contains(1));

        // overview: two cycles at 19 stack, the athlete's frame spans six rows
        QCOMPARE(ExcelCell("MAZ", 4, 1).value.toString(), QString("Alt"));
        QCOMPARE(ExcelCell("MAZ", 4, 8).value.toString(), QString("KM3"));   // 21 -> column 8
        // (1100 + 1355) / 10 = 245.
        QCOMPARE(ExcelCell("MAZ", 5, 8).value.toInt(), (1100 + 1355) / 10);
        // twelve weeks of training, the competition week left out
        QCOMPARE(ExcelCell("MAZ", 6, 8).value.toInt(), 11);
        QCOMPARE(ExcelCell("MAZ", 4, 6).value.toString(), QString("KM2"));   // 19 -> column 6
        QCOMPARE(ExcelCell("MAZ", 7, 6).value.toString(), QString("KM1"));
        // A's frame covers rows 4 to 9 and closes with a medium bottom line.
        QCOMPARE(ExcelCell("MAZ", 9, 1).bottom, int(xlMedium));
        QVERIFY(!ExcelCell("MAZ", 4, 9).value.isValid());  // 22: the 2007 cycle stays out
        // the young athlete's cycle has no column; his name is not overwritten
        QCOMPARE(ExcelCell("MAZ", 10, 1).value.toString(), QString("Jung"));
        for (int c = 2; c <= 22; ++c)
            QVERIFY(!ExcelCell("MAZ", 10, c).value.isValid());

        // the blocks hold the engine's figures, as numbers
        TMazObj maz(TSharedConnection{Mysql()});
        maz.SetBezug("wk");
        maz.OpenMaz("a", "0", "I", "M3", false);
        const double whPerWeek = TextToFloat(maz.KeyFigureText(TKeyFigure::avgwh, "1", 0));
        const double setSize = maz.KeyFigure(TKeyFigure::avgsg, "1");
        QCOMPARE(ExcelCell("TÜ 1", 1, 1).value.toString(), QString("Wh/Wo"));
        TExcelCell wh = ExcelCell("TÜ 1", 3, 8);
        // The cell must hold a number, not text.
        QCOMPARE(wh.value.typeId(), int(QMetaType::Double));
        QCOMPARE(wh.value.toDouble(), whPerWeek);
        QCOMPARE(wh.numberFormat, QString("0"));
        // block 4 starts at row 1 + 3 * 7: title, header, two athletes, MW, V[%], gap
        TExcelCell sg = ExcelCell("TÜ 1", 22 + 2, 8);
        QCOMPARE(ExcelCell("TÜ 1", 22, 1).value.toString(), QString("Durchschnittliche Seriengröße"));
        QCOMPARE(sg.value.toDouble(), setSize);
        QCOMPARE(sg.numberFormat, QString("0,0"));
        QCOMPARE(ExcelCell("TÜ 1", 3, 23).formula, QString("=IF(SUM(R3C2:R3C22)>0,AVERAGE(R3C2:R3C22),\"\")"));
        // Row 5 (MW) averages the two athlete rows 3 and 4 in column 2.
        QCOMPARE(ExcelCell("TÜ 1", 5, 2).formula, QString("=IF(SUM(R3C2:R4C2)>0,AVERAGE(R3C2:R4C2),\"\")"));
        // Row 6 (V[%]) divides the standard deviation of column 24 by its mean, and only when more
        // than one value is present.
        QCOMPARE(ExcelCell("TÜ 1", 6, 24).formula,
                 QString("=IF(COUNT(R3C24:R4C24)>1,STDEV(R3C24:R4C24)/AVERAGE(R3C24:R4C24)*100,\"\")"));
        QVERIFY(QFile::exists(ExcelFileName()));
    }

    void windowKeepsTheChosenAthletes()
    {
        // Sorted by name, row 0 is Alt (a) and row 1 is Bär (b).
        run("INSERT sp SET spid=\"a\",name=\"Alt\",vorname=\"Anna\",geb=\"1985-03-01\",del=\"N\"");
        run("INSERT sp SET spid=\"b\",name=\"Bär\",vorname=\"Björn\",geb=\"1986-03-01\",del=\"N\"");
        {
            TFLLAanalyse w(nullptr);
            w.show();
            QVERIFY(WaitExposed(&w));
            auto* all = w.findChild<TTeIDListBox*>("AWSportler1");
            auto* chosen = w.findChild<TTeIDListBox*>("awsportler");
            QCOMPARE(all->count(), 2);
            // Double-clicking rows 1, 0, 1 adds b, a, b: the chosen list accepts the duplicate, so
            // it holds three items.
            for (int row : {1, 0, 1}) {
                const QRect r = all->visualItemRect(all->item(row));
                QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(all->viewport(), Qt::LeftButton, {}, r.center());
            }
            QCOMPARE(chosen->count(), 3);
            // Double-clicking the third item (the second b) removes it and leaves b, a.
            const QRect r = chosen->visualItemRect(chosen->item(2));
            QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(chosen->viewport(), Qt::LeftButton, {}, r.center());
            QCOMPARE(chosen->count(), 2);
            // The table button produces exactly one shown workbook and is enabled again
            // afterwards.
            QTest::mouseClick(w.findChild<QPushButton*>("BTabelle"), Qt::LeftButton);
            QCOMPARE(m_shown.size(), 1);
            QVERIFY(w.findChild<QPushButton*>("BTabelle")->isEnabled());
            // The window is closed here and destroyed at the end of the block, before the second
            // instance opens.
            QTest::mouseClick(w.findChild<QPushButton*>("BSchliessen"), Qt::LeftButton);
        }
        TFLLAanalyse again(nullptr);
        again.show();
        QVERIFY(WaitExposed(&again));
        auto* chosen = again.findChild<TTeIDListBox*>("awsportler");
        // The new window restores b and a in the chosen order, and the full list still offers both
        // athletes.
        QCOMPARE(chosen->count(), 2);
        QCOMPARE(TTeIDListBox::ItemID(chosen->item(0)->text()), QString("b"));
        QCOMPARE(TTeIDListBox::ItemID(chosen->item(1)->text()), QString("a"));
        QCOMPARE(again.findChild<TTeIDListBox*>("AWSportler1")->count(), 2);
    }
};

// Builds the test runner for this window test class.
LOM_WINDOW_TEST_MAIN(TestLlaAnalyse)
#include "tst_llaanalyse.moc"
