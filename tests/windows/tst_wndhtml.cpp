#include "squadsupport.h"

#include "einstellungen_drucken.h"
#include "htmlviewer.h"
#include "pageview.h"
#include "html.h"
#include "info.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "htmlpaginator.h"
#include "printer.h"
#include "report.h"
#include "teunit.h"
#include "numbers.h"
#include "pagereferee.h"
#include "files.h"
#include "previewhtml.h"
#include "wndhtml.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPicture>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

#include <functional>
#include <memory>

using namespace squad;

namespace {

const QString kSection = QStringLiteral("FEinstellungen_Drucken");

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct TPdfInfo {
    int pages = 0;
    double width = 0;
    double height = 0;
};

TPdfInfo pdfInfo(const QString& file)
{
    TPdfInfo info;
    const QString out = run("pdfinfo", {file});
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(out);
    info.pages = pages.captured(1).toInt();
    info.width = size.captured(1).toDouble();
    info.height = size.captured(2).toDouble();
    return info;
}

// Top left corner (points) of the first occurrence of word on a page.
QPointF wordPosition(const QString& file, const QString& word, int page = 1)
{
    const QString p = QString::number(page);
    const QString out = run("pdftotext", {"-bbox", "-f", p, "-l", p, file, "-"});
    const QRegularExpression re("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>" + word + "</word>");
    const auto m = re.match(out);
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

// A page for the printing tests: a heading, rows enough for several pages,
// and on request a table of two cells as wide as wide pixels.
QStringList testPage(int rows, int wide = 0)
{
    QStringList page;
    HtmlHead(page);
    page << "<div>Anfang &#216</div>";
    page << "<table bgcolor=\"#000000\" cellspacing=1 cellpadding=1>";
    for (int i = 0; i < rows; ++i)
        page << QString("<tr bgcolor=\"#FFFFFF\"><td class=n>Zeile %1</td></tr>").arg(i);
    page << "</table>";
    if (wide)  // its right edge must be printed
        page << QString("<table width=%1 cellspacing=0><tr><td width=%2>Links</td><td class=n>Rechts</td></tr></table>")
                    .arg(wide)
                    .arg(wide - 100);
    HtmlFoot(page);
    return page;
}

TWochenplanParams weeklyPlan()
{
    return {"alpha_a", "2008-01-28", "P"};
}

TTrainingsdatenParams squadReport(bool competitions)
{
    TTrainingsdatenParams p;
    p.Competitions = competitions;
    p.Label = "A-Kader";
    p.Code = "Kad";
    p.From = "05/2008";
    p.To = "08/2008";
    return p;
}

// Every report kind and variant on the squad of squadsupport.h, with the
// name its print-outs get.
struct TKindCase {
    QString name;
    TReportParams params;
    QString printName;
};

QList<TKindCase> everyKind()
{
    TIndividualanalyseParams individual;
    individual.Spid = "alpha_a";
    individual.Mazid = "G1";
    individual.Spi = "I";
    individual.Reference = "kg";
    TGruppenanalyseParams group;
    group.Mazid = "G1";
    group.Complexes = true;
    group.Reference = "kg";
    group.Spi = "I";
    group.Kind = "gesamt";
    return {{"weekly plan", weeklyPlan(), "Wochenplan"},
            {"individual analysis", individual, "Individualanalyse"},
            {"group analysis", group, "Gruppenanalyse"},
            {"squad training data", squadReport(false), "Trainingsdaten"},
            {"squad competitions", squadReport(true), "Wettkämpfe"},
            {"ITP", TItpParams{"alpha_a", "G1", "1;3"}, "ITP"},
            {"framework plan", TItpParams{"G1", "G1", "1"}, "ITP"},
            {"current training state", TTrainingsstandParams{"alpha_a", "G1", "2008-01-28", "2008-02-11"},
             "Trainingsstand"}};
}

// The connections the server has open under the program's login (the
// server's own connection, which settles its tables once writes pause,
// comes at any moment and stays).
int connections()
{
    TMysqlObj db;
    db.Connect("localhost", "tester", "", "zudevivid", false);
    return db.QueryInt("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER=\"tester\"") - 1;
}

}  // namespace

class TestWndHtml : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    int m_created = 0;
    int m_printed = 0;
    int m_freed = 0;
    int m_reopened = 0;
    int m_engineStore = 0;  // the address stands in for an engine

    QString pdfFile(const QString& name)
    {
        const QString f = m_tmp.filePath(name);
        QFile::remove(f);
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->setOutputFileName(f);
        return f;
    }
    // A printer-less system: the next print-out goes into a new file of
    // this name, chosen in the file dialog (a name chosen before would make
    // the dialog ask whether to replace it).
    QString printTo(const QString& name)
    {
        const QString f = pdfFile(QString::number(++m_printed) + " " + name);
        ChooseFileInDialog(f);
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        QVERIFY(Create(*Mysql()));
        SetWorkDir(TestProgramDir());
        SetFXTime(0);
    }
    void cleanupTestCase()
    {
        FreePrinter();
        CloseTestConnections();
    }
    void init()
    {
        IniFile()->EraseSection(kSection);
        Messages().Clear();
    }

    void pageBuiltAndShown()
    {
        TFWndHtml w(nullptr);
        QCOMPARE(w.windowTitle(), QString("Trainingsanalyse des Qez/Xelt"));
        QCOMPARE(w.ReportType, quint8(0));
        w.show();
        TGruppenanalyseParams group;
        group.Mazid = "G1";
        group.Kind = "umfang";
        QVERIFY(w.Build(group));
        QCOMPARE(w.ReportType, quint8(rkGruppenanalyse));
        QCOMPARE(int(w.Pages.size()), 1);
        QCOMPARE(w.PageIndex, 0);
        const QStringList page = w.CurrentPage();
        QCOMPARE(page.first(), QString("<html>"));
        QCOMPARE(page.last(), QString("</html>"));
        QVERIFY(LineWith(page, {"<TD>&#216</TD>"}).size());  // builders' lines kept as written
        QVERIFY(w.VHtml->toPlainText().contains(QString::fromUtf8("Ø")));  // "&#216" completed for the viewer
        QCOMPARE(w.VHtml->Lines(), page);
        QVERIFY(!QFile::exists(WorkDir() + ".htm"));
        QVERIFY(Messages().Texts.isEmpty());
    }

    void rebuildBeforeTheFirstBuildDoesNothing()
    {
        TFWndHtml fresh(nullptr);
        QVERIFY(!fresh.Rebuild());
        QVERIFY(fresh.Pages.empty());
        QVERIFY(fresh.CurrentPage().isEmpty());
        QVERIFY(!fresh.Params());
    }

    void rebuildAfterSettingsKeepsArguments()
    {
        TFWndHtml w(nullptr);
        w.show();
        QVERIFY(w.Build(weeklyPlan()));
        QVERIFY(w.CurrentPage().contains("<TD class=\"n_fett_left\">Anton Alpha</TD>"));
        QVERIFY(w.CurrentPage().contains("<TD class=\"n_fett_right\">Woche:05/2008</TD></TR>"));
        QVERIFY(w.CurrentPage().join("\n").contains("font-size:9pt"));
        OnModal<QWidget>([](QWidget* dlg) {
            child<QLineEdit>(dlg, "Font_normal")->setText("12");
            QTest::mouseClick(child<QPushButton>(dlg, "BSchliessen"), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QPushButton*>("BEinstellungen"), Qt::LeftButton);
        QCOMPARE(int(w.Pages.size()), 2);
        QCOMPARE(w.PageIndex, 1);
        QVERIFY(w.CurrentPage().contains("<TD class=\"n_fett_right\">Woche:05/2008</TD></TR>"));
        QVERIFY(w.CurrentPage().join("\n").contains("font-size:12pt"));
        QVERIFY(w.Pages[0]->join("\n").contains("font-size:9pt"));  // earlier pages stay as built
        QCOMPARE(w.VHtml->Lines(), w.CurrentPage());
        QVERIFY(FInfo() == nullptr || FInfo()->isHidden());
    }

    // Closing the window, or Esc, while a rebuild runs cancels it: the page
    // shown stays, no page is added, and the window stays open.
    void closingDuringARebuildCancelsIt_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("closing") << false;
        QTest::newRow("Esc") << true;
    }
    void closingDuringARebuildCancelsIt()
    {
        QFETCH(bool, escape);
        TFWndHtml w(nullptr);
        w.show();
        QVERIFY(w.Build(squadReport(true)));
        const QStringList first = w.CurrentPage();
        THeldBuilds held;
        bool acted = false;
        OnModal<QWidget>([&](QWidget* dlg) {
            QTimer::singleShot(0, [&] {
                const auto release = qScopeGuard([&] { held.Release(); });
                LOM_TRY_VERIFY(held.Held());
                if (escape)
                    QTest::keyClick(&w, Qt::Key_Escape);
                else
                    QVERIFY(!w.close());
                acted = true;
            });
            QTest::mouseClick(child<QPushButton>(dlg, "BSchliessen"), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QPushButton*>("BEinstellungen"), Qt::LeftButton);
        QVERIFY(acted);
        QVERIFY(w.isVisible());
        QCOMPARE(int(w.Pages.size()), 1);
        QCOMPARE(w.CurrentPage(), first);
        QCOMPARE(w.VHtml->Lines(), first);
        QVERIFY(Messages().Texts.isEmpty());
        w.BSchliessenClick();
        QVERIFY(!w.isVisible());
    }

    void rebuildRepeatsTheBuilderOfTheShownPage()
    {
        TFWndHtml w(nullptr);
        QVERIFY(w.Build(squadReport(true)));
        for (int i = 0; i < 3; ++i)
            QVERIFY(w.Rebuild());
        QCOMPARE(int(w.Pages.size()), 4);
        QCOMPARE(w.PageIndex, 3);
        QVERIFY(w.CurrentPage().contains("<TR><TD class=g_fett>Wettkämpfe A-Kader</TD></TR>"));
        QVERIFY(w.Build(squadReport(false)));
        QVERIFY(w.Rebuild());
        QVERIFY(w.CurrentPage().contains("<TR><TD class=g_fett>Trainingsdaten A-Kader</TD></TR>"));
    }

    // Every report kind builds on a worker the page a build on this thread
    // gives, with connections of its own: the shared ones are not used, and
    // neither the parameter sections nor the login of the configuration
    // file are read.
    // A new report kind cannot miss the table of every kind.
    void everyKindIsInTheTable()
    {
        QSet<quint8> kinds;
        for (const TKindCase& c : everyKind())
            kinds << ReportKind(c.params);
        QCOMPARE(kinds.size(), int(std::variant_size_v<TReportParams>));
    }

    void everyKindBuildsOnAWorker_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < everyKind().size(); ++i)
            QTest::newRow(qPrintable(everyKind()[i].name)) << i;
    }
    void everyKindBuildsOnAWorker()
    {
        QFETCH(int, kind);
        const TReportParams params = everyKind()[kind].params;
        const QStringList here = ReportPage(params, *Mysql(), ReadPageSettings());
        const int before = connections();
        const QStringList sections = {"individualanalyse", "gruppenanalyse", "trainingsdaten", "trainingsstand",
                                      "itp", "Login"};
        for (const QString& section : sections)
            for (const char* key : {"spid", "mazid", "kader", "art", "awuebung", "Host", "User", "Password"})
                IniFile()->WriteString(section, key, "nirgends");
        const auto erase = qScopeGuard([&] {
            for (const QString& section : sections)
                IniFile()->EraseSection(section);
        });
        Mysql()->Query("SELECT 1");
        Mysql2()->Query("SELECT 2");
        TFWndHtml w(nullptr);
        QVERIFY(w.Build(params));
        QCOMPARE(w.ReportType, ReportKind(params));
        QCOMPARE(w.PrintName(), everyKind()[kind].printName);
        QCOMPARE(w.CurrentPage(), here);
        QVERIFY(here.size() > 60);
        QCOMPARE(Mysql()->LastSql(), QString("SELECT 1"));
        QCOMPARE(Mysql2()->LastSql(), QString("SELECT 2"));
        QCOMPARE(connections(), before);  // and their temporary tables with them
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
    }

    // Esc cancels a build of every kind: no page, no message, and the
    // build's connections, with their temporary tables, are gone.
    void everyKindCancels_data() { everyKindBuildsOnAWorker_data(); }
    void everyKindCancels()
    {
        QFETCH(int, kind);
        const TReportParams params = everyKind()[kind].params;
        const int before = connections();
        TFWndHtml w(nullptr);
        w.show();
        THeldBuilds held;
        int statements = -1;
        QTimer::singleShot(0, [&] {
            const auto release = qScopeGuard([&] { held.Release(); });
            LOM_TRY_VERIFY(held.Held());
            QVERIFY(connections() > before);
            QTest::keyClick(&w, Qt::Key_Escape);
            statements = held.Statements();
        });
        QVERIFY(!w.Build(params));
        QVERIFY(statements > 0);
        QCOMPARE(held.Statements(), statements);  // none after the Esc
        QVERIFY(w.Pages.empty());
        QCOMPARE(w.ReportType, quint8(rkNone));
        QVERIFY(!w.Params());
        QVERIFY(w.VHtml->Lines().isEmpty());
        QCOMPARE(connections(), before);
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        // the statements of this thread were never stopped
        QCOMPARE(Mysql()->QueryValue("SELECT 7"), QString("7"));
    }

    void geometryPersists()
    {
        {
            TFWndHtml w(nullptr);
            w.resize(700, 500);
        }
        QCOMPARE(IniFile()->ReadInteger("FWndHtml", "Width", 0), 700);
        TFWndHtml again(nullptr);
        QCOMPARE(again.width(), 700);
        QCOMPARE(again.height(), 500);
    }

    void geometryFromTheFileStaysOnTheDesktop()
    {
        IniFile()->WriteInteger("FWndHtml", "Width", 2000000000);
        IniFile()->WriteInteger("FWndHtml", "Height", 2000000000);
        IniFile()->WriteInteger("FWndHtml", "Left", -2000000000);
        IniFile()->WriteInteger("FWndHtml", "Top", 2000000000);
        TFWndHtml w(nullptr);
        const QRect desk = QGuiApplication::primaryScreen()->availableVirtualGeometry();
        QVERIFY(w.width() <= desk.width());
        QVERIFY(w.height() <= desk.height());
        QVERIFY(desk.intersects(w.geometry()));
    }

    void settingsDefaultsOnEmptySection()
    {
        TFEinstellungen_Drucken s(nullptr);
        QCOMPARE(s.windowTitle(), QString("Einstellungen Drucken"));
        s.show();
        QCOMPARE(child<QLineEdit>(&s, "Font_klein")->text(), QString("7"));
        QCOMPARE(child<QLineEdit>(&s, "Font_normal")->text(), QString("9"));
        QCOMPARE(child<QLineEdit>(&s, "Font_gross")->text(), QString("11"));
        for (const char* m : {"ROben", "RLinks", "RRechts", "RUnten"})
            QCOMPARE(TextToFloat(child<QLineEdit>(&s, m)->text()), 1.0);
        QVERIFY(!child<QCheckBox>(&s, "Querformat")->isChecked());
        QVERIFY(child<QCheckBox>(&s, "Kennziffern")->isChecked());
        QVERIFY(child<QCheckBox>(&s, "WoBem_zentriert")->isChecked());
        QVERIFY(child<QCheckBox>(&s, "TEBem_zentriert")->isChecked());
        QVERIFY(child<QRadioButton>(&s, "Variante1")->isChecked());
        QVERIFY(!child<QCheckBox>(&s, "Logo")->isChecked());
        QCOMPARE(s.TEColour(), QColor(255, 255, 255));
    }

    void settingsKeysWrittenExactly()
    {
        IniFile()->WriteString(kSection, "Fremd", "1");
        IniFile()->WriteString(kSection, "Font_klein", "8");
        IniFile()->WriteString(kSection, "Variante2", "1");
        IniFile()->WriteString(kSection, "Color_TE", "#12ab9f");
        TFEinstellungen_Drucken s(nullptr);
        s.show();
        QCOMPARE(child<QLineEdit>(&s, "Font_klein")->text(), QString("8"));
        QVERIFY(child<QRadioButton>(&s, "Variante2")->isChecked());
        QCOMPARE(s.TEColour(), QColor(0x12, 0xAB, 0x9F));
        child<QLineEdit>(&s, "ROben")->setText("2,5");
        child<QLineEdit>(&s, "Trainer")->setText("Hans Huber");
        child<QCheckBox>(&s, "Querformat")->setChecked(true);
        child<QLineEdit>(&s, "Leer_2")->setText("3");
        QTest::mouseClick(child<QPushButton>(&s, "BSchliessen"), Qt::LeftButton);
        QCOMPARE(s.result(), int(QDialog::Accepted));
        const QStringList expected{"Font_klein=8",      "Font_normal=9", "Font_gross=11",       "ROben=2,5",
                                   "RLinks=1,0",        "RRechts=1,0",   "RUnten=1,0",          "Querformat=1",
                                   "Trainer=Hans Huber", "Kennziffern=1", "Bemerkung=1",         "WoBem_zentriert=1",
                                   "TEBem_zentriert=1", "Variante1=0",   "Variante2=1",         "Leer_1=0",
                                   "Leer_2=3",          "Leer_3=0",      "Logo=0",              "Color_TE=#12AB9F"};
        QCOMPARE(IniFile()->ReadSectionValues(kSection), expected);
    }

    void colourDialogSetsThePanel()
    {
        TFEinstellungen_Drucken s(nullptr);
        s.show();
        child<QLineEdit>(&s, "Trainer")->setText("typed before");
        OnModal<QWidget>([](QWidget* dlg) {
            auto* colours = qobject_cast<QColorDialog*>(dlg);
            QVERIFY(colours);
            colours->setCurrentColor(QColor(255, 128, 0));
            colours->accept();
        });
        QTest::mouseClick(child<QLabel>(&s, "Color_TE"), Qt::LeftButton);
        QCOMPARE(s.TEColour(), QColor(255, 128, 0));
        QCOMPARE(child<QLineEdit>(&s, "Trainer")->text(), QString("typed before"));
        QTest::mouseClick(child<QPushButton>(&s, "BSchliessen"), Qt::LeftButton);
        QCOMPARE(IniFile()->ReadString(kSection, "Color_TE", ""), QString("#FF8000"));
    }

    void printerChoiceClosesWithoutStoring()
    {
        IniFile()->WriteString(kSection, "Font_klein", "8");
        TFEinstellungen_Drucken s(nullptr);
        OnModal<QWidget>([](QWidget* settings) {
            child<QLineEdit>(settings, "Font_klein")->setText("15");
            OnModal<QWidget>([](QWidget* printDialog) {
                QVERIFY(qobject_cast<QPrintDialog*>(printDialog));
                printDialog->close();
            });
            QTest::mouseClick(child<QPushButton>(settings, "BDrucker"), Qt::LeftButton);
        });
        QCOMPARE(s.exec(), int(QDialog::Rejected));
        QCOMPARE(IniFile()->ReadSectionValues(kSection), QStringList({"Font_klein=8"}));
    }

    void printToPdf_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("portrait, default margins") << false << QString() << QString() << 595.28 << 841.89;
        QTest::newRow("portrait, 3 and 2,5 cm") << false << "3" << "2,5" << 595.28 << 841.89;
        QTest::newRow("landscape, 0,5 and 4 cm") << true << "0,5" << "4" << 841.89 << 595.28;
    }
    void printToPdf()
    {
        QFETCH(bool, landscape);
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(double, width);
        QFETCH(double, height);
        if (landscape)
            IniFile()->WriteString(kSection, "Querformat", "1");
        if (!top.isEmpty())
            IniFile()->WriteString(kSection, "ROben", top);
        if (!left.isEmpty())
            IniFile()->WriteString(kSection, "RLinks", left);
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(120));
        const QString file = printTo("druck.pdf");
        w.show();  // as the program shows it
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        const TPdfInfo info = pdfInfo(file);
        QCOMPARE(qRound(info.width), qRound(width));
        QCOMPARE(qRound(info.height), qRound(height));
        // the same paginator lays out the preview: the page counts agree
        ApplyPrintSettings(Printer());
        const THtmlPaginator pages(w.VHtml->document(), Printer());
        QVERIFY(info.pages > 1);
        QCOMPARE(info.pages, pages.PageCount());
        // the first text starts at the margins (cm to points)
        const QPointF at = wordPosition(file, "Anfang");
        const double cm = 72.0 / 2.54;
        QVERIFY2(qAbs(at.x() - TextToFloat(left.isEmpty() ? "1" : left) * cm) < 4, qPrintable(QString::number(at.x())));
        QVERIFY2(qAbs(at.y() - TextToFloat(top.isEmpty() ? "1" : top) * cm) < 4, qPrintable(QString::number(at.y())));
        QCOMPARE(Messages().Texts, QStringList("Der Ausdruck steht in der PDF-Datei\r" + file));
    }

    // Without a printer the user chooses the file: the dialog proposes the
    // report's name and the date in the folder chosen last; the message
    // names the file, whose text is the report's.
    void printWithoutPrinterAsksWhere()
    {
        FreePrinter();  // a fresh printer, as at the program's start
        if (!PrintsToFile())
            QSKIP("this system has a printer");
        TFWndHtml w(nullptr);
        QVERIFY(w.Build(weeklyPlan()));
        w.show();
        const QString file = m_tmp.filePath("Wochenplan Müller.pdf");
        QFile::remove(file);
        ChooseFileInDialog(file);
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        QCOMPARE(Messages().Texts, QStringList("Der Ausdruck steht in der PDF-Datei\r" + file));
        const QString paper = run("pdftotext", {file, "-"});
        QVERIFY2(paper.contains("WOCHENPLAN") && paper.contains("Woche:05/2008"), qPrintable(paper));
        QVERIFY(!QFile::exists(WorkDir() + "Ausdruck.pdf"));
        // the next print-out proposes the folder chosen now, today's date and the report
        const QString next = ProposedPdfFile(w.PrintName());
        QCOMPARE(next, m_tmp.filePath("Wochenplan " + QDate::currentDate().toString("yyyy-MM-dd") + ".pdf"));
    }

    // A long print-out is made on a worker: the window goes on (its timers
    // fire), and the waiting window tells how far it is.
    void longPrintShowsProgress()
    {
        TFInfo info;
        SetFInfo(&info);
        const auto restore = qScopeGuard([] { SetFInfo(nullptr); });
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(4000, 3000));
        w.show();
        QStringList told;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            if (info.isVisible())
                told << info.LInfo2()->text();
        });
        timer.start();
        const QString file = printTo("lang.pdf");
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        timer.stop();
        QCOMPARE(Messages().Texts, QStringList("Der Ausdruck steht in der PDF-Datei\r" + file));
        const int pages = pdfInfo(file).pages;
        QVERIFY(pages > 2);
        QVERIFY2(told.contains(QString("Seite 1 von %1 \u2013 Esc bricht ab").arg(pages)), qPrintable(told.join(" | ")));
        QVERIFY(info.isHidden());
    }

    // A page is read and laid out on threads of their own, a table of years
    // of weeks a year's block at a time: Esc while a page or block is read
    // ends the print-out or the preview at once, while it is still being
    // read (held back here), leaving no file, no sheet and no message. What
    // was held back is dropped when it is done.
    void escWhileThePageIsReadEnds_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<bool>("preview");
        QTest::newRow("a long page, print-out") << testPage(4000, 3000) << false;
        QTest::newRow("years of weeks, print-out") << WeeksOfYearsPage(60, 20) << false;
        QTest::newRow("years of weeks, preview") << WeeksOfYearsPage(60, 20) << true;
    }

    void escWhileThePageIsReadEnds()
    {
        QFETCH(QStringList, page);
        QFETCH(bool, preview);
        TFInfo info;
        SetFInfo(&info);
        const auto restore = qScopeGuard([] { SetFInfo(nullptr); });
        TFWndHtml w(nullptr);
        w.ShowPage(page);
        w.show();
        LOM_TRY_VERIFY(w.VHtml->IsPageShown());
        QStringList told;
        bool pressed = false;
        THeldPrintParts held;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            if (!info.isVisible())
                return;
            const QString text = info.LInfo2()->text();
            if (told.isEmpty() || told.last() != text)
                told << text;
            if (!pressed && held.Held() > 0 && text.contains("Esc bricht ab")) {
                pressed = true;
                QTest::keyClick(&w, Qt::Key_Escape);
            }
        });
        timer.start();
        QString file;
        int sheets = -1;
        if (preview) {
            TFPreviewHtml p(&w, w.VHtml);
            p.show();
            sheets = int(p.PageBitmaps.size());
        } else {
            file = printTo("abgebrochen.pdf");
            QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        }
        timer.stop();
        // ended while what is read is still held back
        const int stillHeld = held.Held();
        held.Release();
        QVERIFY2(pressed, qPrintable(told.join(" | ")));
        QVERIFY(stillHeld > 0);
        QVERIFY(file.isEmpty() || !QFile::exists(file));
        QCOMPARE(sheets, preview ? 0 : -1);
        QCOMPARE(Messages().Texts, QStringList());
        QVERIFY(info.isHidden());
        QVERIFY2(told.filter(QRegularExpression("^Seite \\d")).isEmpty(), qPrintable(told.join(" | ")));
    }

    // The waiting window of a print-out from the report window, shown
    // modally as the program shows it, takes the keyboard as it appears
    // after the file dialog: Esc pressed as a person presses it, on the
    // window that has the keyboard and with no click on the waiting window
    // first, ends the print-out (no file, no message), and the report
    // window has the keyboard again, so that Esc closes it.
    void escWithoutAClickEndsThePrint()
    {
        TFInfo info;
        SetFInfo(&info);
        const auto restore = qScopeGuard([] { SetFInfo(nullptr); });
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(4000, 3000));
        bool pressed = false;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            if (pressed || !info.isVisible() || !info.LInfo2()->text().contains("Esc bricht ab"))
                return;
            // to the window that has the keyboard when the key comes
            pressed = true;
            QueueKey(static_cast<QWindow*>(nullptr), Qt::Key_Escape);
        });
        QString file;
        bool printed = true, backToTheReport = false;
        OnModal<QWidget>([&](QWidget* report) {
            QCOMPARE(report, &w);
            file = printTo("ohne Klick.pdf");
            timer.start();
            QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
            timer.stop();
            printed = QFile::exists(file);
            // what the window system reported meanwhile arrives; then Esc
            // on the window that has the keyboard closes the report window
            QCoreApplication::processEvents();
            backToTheReport = QGuiApplication::focusWindow() == w.windowHandle();
            if (backToTheReport)
                QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
            else
                w.reject();
        });
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        QVERIFY(pressed);
        QVERIFY(!printed);
        QCOMPARE(Messages().Texts, QStringList());
        QVERIFY(info.isHidden());
        QVERIFY(backToTheReport);
    }

    void proposedNameIsNeverAnExistingFile()
    {
        IniFile()->WriteString("Ausdruck", "Verzeichnis", m_tmp.path());
        const QString first = ProposedPdfFile("Gruppenanalyse");
        QCOMPARE(QFileInfo(first).fileName(), "Gruppenanalyse " + QDate::currentDate().toString("yyyy-MM-dd") + ".pdf");
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(QFileInfo(ProposedPdfFile("Gruppenanalyse")).fileName(),
                 "Gruppenanalyse " + QDate::currentDate().toString("yyyy-MM-dd") + " (2).pdf");
        QFile::remove(first);
    }

    // Choosing a file that exists asks before it is replaced; No keeps it.
    void existingFileIsNotReplacedSilently()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(3));
        w.show();
        const QString file = pdfFile("alt.pdf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("alt");
        f.close();
        bool asked = false;
        ChooseFileInDialog(file);
        // the file dialog's own question: keep the file, then give up
        OnModal<QMessageBox>([&asked](QMessageBox* question) {
            asked = true;
            QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
            OnModal<QWidget>([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        });
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        QVERIFY(asked);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("alt"));
        QVERIFY(Messages().Texts.isEmpty());
    }

    void cancelledChoicePrintsNothing()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(3));
        w.show();
        const QString file = pdfFile("nichts.pdf");
        OnModal<QWidget>([](QWidget* dialog) {
            QVERIFY(qobject_cast<QFileDialog*>(dialog));
            static_cast<QDialog*>(dialog)->reject();
        });
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        QVERIFY(!QFile::exists(file));
        QVERIFY(Messages().Texts.isEmpty());
    }

    void unwritableFileIsReported()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(3));
        w.show();
        const QString file = m_tmp.filePath("fehlt/druck.pdf");  // a folder that is not there
        pdfFile("x.pdf");
        ChooseFileInDialog(file);
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        QCOMPARE(Messages().Texts, QStringList("Die Datei \"" + file + "\" konnte nicht geschrieben werden."));
    }

    // A table wider than the page: a little too wide, it is drawn smaller
    // on the paper as set; much too wide, the paper turns to landscape; it
    // is drawn smaller, but not below a readable size, and what is still too
    // wide goes on a sheet beside. Its right edge is printed in every case.
    void widePageKeepsItsRightEdge_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("a little too wide for portrait") << false << 800 << false << 1 << true;
        QTest::newRow("portrait page, landscape fits") << false << 1000 << true << 1 << false;
        QTest::newRow("portrait page, smaller on landscape") << false << 1400 << true << 1 << true;
        QTest::newRow("landscape, smaller") << true << 1400 << true << 1 << true;
        QTest::newRow("portrait page, two sheets") << false << 2400 << true << 2 << true;
        QTest::newRow("landscape, three sheets") << true << 4000 << true << 3 << true;
    }
    void widePageKeepsItsRightEdge()
    {
        QFETCH(bool, landscape);
        QFETCH(int, width);
        QFETCH(bool, turned);
        QFETCH(int, sheets);
        QFETCH(bool, smaller);
        if (landscape)
            IniFile()->WriteString(kSection, "Querformat", "1");
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(3, width));
        const QString file = printTo("breit.pdf");
        w.show();  // as the program shows it
        QTest::mouseClick(w.findChild<QPushButton*>("BDrucken"), Qt::LeftButton);
        const TPdfInfo info = pdfInfo(file);
        QCOMPARE(info.pages, sheets);
        QCOMPARE(info.width > info.height, turned);
        const QPointF left = wordPosition(file, "Links");
        const QPointF right = wordPosition(file, "Rechts", sheets);
        const double cm = 72.0 / 2.54;
        QVERIFY(qAbs(left.x() - cm) < 4);
        QVERIFY2(right.x() > cm && right.x() < info.width - cm,
                 qPrintable(QString("%1 of %2").arg(right.x()).arg(info.width)));
        // the same decisions in the preview's paginator
        ApplyPrintSettings(Printer());
        const THtmlPaginator pages(w.VHtml->document(), Printer());
        QCOMPARE(pages.Columns(), sheets);
        QCOMPARE(pages.Scale() < 1, smaller);
        QVERIFY(pages.Scale() >= THtmlPaginator::MinScale);
        // on the next print the stored orientation holds again
        ApplyPrintSettings(Printer());
        QCOMPARE(Printer()->pageLayout().orientation() == QPageLayout::Landscape, landscape);
    }

    void widerMarginsGiveMorePages()
    {
        TFWndHtml w(nullptr);
        // two sheets at the narrow margins, three at the wide ones
        w.ShowPage(testPage(100));
        ApplyPrintSettings(Printer());
        const int narrow = THtmlPaginator(w.VHtml->document(), Printer()).PageCount();
        IniFile()->WriteString(kSection, "ROben", "5");
        IniFile()->WriteString(kSection, "RUnten", "5");
        ApplyPrintSettings(Printer());
        const int wide = THtmlPaginator(w.VHtml->document(), Printer()).PageCount();
        QVERIFY2(wide > narrow, qPrintable(QString("%1 %2").arg(wide).arg(narrow)));
        IniFile()->WriteString(kSection, "ROben", "kein Wert");  // reads as 0
        ApplyPrintSettings(Printer());
        QCOMPARE(Printer()->pageLayout().margins(QPageLayout::Millimeter).top(), 0.0);
    }

    void imagesOfTheGrafikFolderArePrinted()
    {
        // the folder is "grafik", the links say "Grafik/"
        QDir(WorkDir()).mkpath("grafik");
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(WorkDir() + "grafik/wplogo.jpg"));
        QStringList page;
        HtmlHead(page);
        page << "<IMG src=\"" + GrafikUrl() + "wplogo.jpg\" width=100>";
        HtmlFoot(page);
        TFWndHtml w(nullptr);
        w.ShowPage(page);
        const QString file = printTo("bild.pdf");
        w.BDruckenClick();
        const QString images = run("pdfimages", {"-list", file});
        QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size(), 3);  // two heading lines, one image
    }

    void buildEndsAtTheFirstDatabaseError()
    {
        // as when a table vanished under the build: its first statement fails
        // with one message, every later one of the build without
        QVERIFY(Run(*Mysql2(), "RENAME TABLE te_ueb TO te_ueb_weg"));
        const auto back = qScopeGuard([] { Run(*Mysql2(), "RENAME TABLE te_ueb_weg TO te_ueb"); });
        {
            TFWndHtml w(nullptr);
            TGruppenanalyseParams group;
            group.Mazid = "G1";
            group.Complexes = true;
            group.Kind = "gesamt";
            QVERIFY(w.Build(group));  // what there is of the page is shown
            QVERIFY(w.CurrentPage().contains("<TR><TD class=n>MAZ Gruppe Männer</TD></TR>"));
        }
        QCOMPARE(Messages().Texts.size(), 1);
        QVERIFY(Messages().Texts[0].contains("te_ueb"));
        Messages().Clear();
        // the statements after the build run again
        QCOMPARE(Mysql()->QueryValue("SELECT 7"), QString("7"));
        TMysqlObj after;
        QVERIFY(after.Connect("localhost", "tester", "", "zudevivid", false));
        QCOMPARE(after.QueryValue("SELECT 7"), QString("7"));
    }

    void onlyPicturesOfTheGrafikFolderAreLoaded_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("picture folder") << "Grafik/bild.png" << true;
        QTest::newRow("picture folder, absolute") << "@Grafik/bild.png" << true;
        QTest::newRow("working folder") << "@bild.png" << false;
        QTest::newRow("climbing out of the picture folder") << "Grafik/../bild.png" << false;
        QTest::newRow("absolute path elsewhere") << "@elsewhere" << false;
        QTest::newRow("file url elsewhere") << "file://@elsewhere" << false;
        QTest::newRow("symbolic link in the picture folder") << "Grafik/link.png" << false;
    }
    void onlyPicturesOfTheGrafikFolderAreLoaded()
    {
        QFETCH(QString, src);
        QFETCH(bool, loaded);
        QTemporaryDir other;
        QDir(WorkDir()).mkpath("grafik");
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(WorkDir() + "grafik/bild.png"));
        QVERIFY(picture.save(WorkDir() + "bild.png"));
        QVERIFY(picture.save(other.path() + "/fremd.png"));
        QFile::remove(WorkDir() + "grafik/link.png");
        QVERIFY(QFile::link(other.path() + "/fremd.png", WorkDir() + "grafik/link.png"));
        src.replace("@elsewhere", other.path() + "/fremd.png").replace("@", WorkDir());
        THtmlViewer viewer;
        viewer.LoadLines({"<html><body><IMG src=\"" + src + "\"></body></html>"}, WorkDir());
        const QUrl url(src);
        const QImage shown = viewer.document()->resource(QTextDocument::ImageResource, url).value<QImage>();
        QCOMPARE(shown.width() == 30, loaded);
        // the printer lays out a copy of the page that asks the viewer again
        std::unique_ptr<QTextDocument> copy(viewer.document()->clone(viewer.document()->parent()));
        const QImage printed = copy->resource(QTextDocument::ImageResource, url).value<QImage>();
        QCOMPARE(printed.width() == 30, loaded);
        // a style sheet from elsewhere is not read either
        const QVariant sheet = viewer.document()->resource(QTextDocument::StyleSheetResource,
                                                           QUrl::fromLocalFile(other.path() + "/fremd.png"));
        QVERIFY(!sheet.toByteArray().startsWith("\x89PNG"));
    }

    void previewRendersAgainOnActivation()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(100));
        TFPreviewHtml p(&w, w.VHtml);
        p.show();
        const int before = p.PageBitmaps.size();
        IniFile()->WriteString(kSection, "ROben", "5");
        IniFile()->WriteString(kSection, "RUnten", "5");
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&p, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&p, &activate);
        QVERIFY(p.PageBitmaps.size() > before);
        QVERIFY(p.WholePage);
    }

    void previewNavigationStopsAtTheEnds()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(250));
        pdfFile("vorschau.pdf");
        ApplyPrintSettings(Printer());
        const int count = THtmlPaginator(w.VHtml->document(), Printer()).PageCount();
        QVERIFY(count >= 3);
        TFPreviewHtml p(&w, w.VHtml);
        QCOMPARE(p.windowTitle(), QString("Seitenvorschau"));
        p.show();
        QCOMPARE(p.PageBitmaps.size(), count);
        // an A4 page at screen resolution, about 794 x 1123 at 96 dpi
        const QImage& first = p.PageBitmaps.first();
        QVERIFY(qAbs(double(first.height()) / first.width() - 297.0 / 210.0) < 0.01);
        auto* label = p.findChild<QLabel*>("LSeite");
        QCOMPARE(label->text(), QString("1"));
        QTest::mouseClick(p.findChild<QToolButton*>("BBack"), Qt::LeftButton);
        QCOMPARE(label->text(), QString("1"));
        for (int i = 0; i < count + 2; ++i)
            QTest::mouseClick(p.findChild<QToolButton*>("BNext"), Qt::LeftButton);
        QCOMPARE(label->text(), QString::number(count));
        for (int i = 0; i < count + 2; ++i)
            QTest::mouseClick(p.findChild<QToolButton*>("BBack"), Qt::LeftButton);
        QCOMPARE(label->text(), QString("1"));
        // the first page, drawn again after the last were looked at
        while (p.PageBitmaps.first().isNull())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // whole page: a portrait page fills the height, grey beside it
        QWidget* box = p.findChild<QWidget*>("Box");
        const QImage shot = box->grab().toImage();
        QCOMPARE(shot.pixelColor(2, shot.height() / 2), QColor(128, 128, 128));
        QCOMPARE(shot.pixelColor(shot.width() / 2, 2), QColor(Qt::white));
        // natural size: the page at its own size, centred when narrower
        QTest::mouseClick(p.findChild<QToolButton*>("BBreite"), Qt::LeftButton);
        QCOMPARE(p.PanX, first.width() < p.BackBuffer.width() ? (p.BackBuffer.width() - first.width()) / 2 : 0);
        QCOMPARE(p.PanY, 0);
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(box, QPoint(130, 80));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(130, 80));
        QVERIFY(!p.Panning);
    }

    // The preview of a table of years shows the first page while the other
    // blocks are read (held back here), without its foot line and as the
    // only page until all are counted; then it is drawn again with
    // its foot line, and every other page when it is looked at, as printed:
    // the last page and one in another block drawn the same as the
    // print-out's sheets drawn one after the other. It holds the pages
    // beside the one shown, not all of them.
    void previewDrawsThePagesOfALongPageAsTheyAreLookedAt()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(WeeksOfYearsPage(20, 5));
        pdfFile("jahre vorschau.pdf");
        ApplyPrintSettings(Printer());
        TPrintPages pages(w.VHtml->Lines(), w.VHtml->BaseDir(), w.VHtml->FontFamily(), w.VHtml->ExtraRules(),
                          Printer());
        QVERIFY(pages.Count({}, {}));
        QVERIFY(pages.Parts() > 1);
        const int count = pages.PageCount();
        THeldPrintParts held(1);
        TFPreviewHtml p(&w, w.VHtml);
        p.show();
        auto* label = p.findChild<QLabel*>("LSeite");
        // shown while the parts held back cannot be done
        QCOMPARE(p.PageBitmaps.size(), 1);
        const QImage early = p.PageBitmaps.first();
        QTest::mouseClick(p.findChild<QToolButton*>("BNext"), Qt::LeftButton);
        QCOMPARE(label->text(), QString("1"));
        held.Release();
        while (p.PageBitmaps.size() == 1 || p.PageBitmaps.first() == early)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCOMPARE(p.PageBitmaps.size(), count);
        const QSize size = p.PageBitmaps.first().size();
        const auto sheet = [&](int index) {
            QImage bitmap(size, QImage::Format_RGB32);
            bitmap.fill(Qt::white);
            QPainter painter(&bitmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(bitmap.width() / pages.PaperSize().width(), bitmap.height() / pages.PaperSize().height());
            painter.translate(pages.BodyOffset());
            pages.DrawPage(&painter, index);
            painter.end();
            return bitmap;
        };
        QCOMPARE(p.PageBitmaps.first(), sheet(0));
        // the same sheet before, but for its foot line
        QCOMPARE(early.size(), size);
        QCOMPARE(early.copy(0, 0, size.width(), size.height() / 2), sheet(0).copy(0, 0, size.width(), size.height() / 2));
        for (const int page : {count, count / 2, 1}) {
            while (label->text().toInt() < page)
                QTest::mouseClick(p.findChild<QToolButton*>("BNext"), Qt::LeftButton);
            while (label->text().toInt() > page)
                QTest::mouseClick(p.findChild<QToolButton*>("BBack"), Qt::LeftButton);
            // drawn on the preview's own thread, it comes when it is done
            while (p.PageBitmaps[page - 1].isNull())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QVERIFY2(p.PageBitmaps[page - 1] == sheet(page - 1), qPrintable(QString("page %1").arg(page)));
            const qsizetype kept = std::count_if(p.PageBitmaps.begin(), p.PageBitmaps.end(),
                                                 [](const QImage& b) { return !b.isNull(); });
            QVERIFY2(kept <= 5, qPrintable(QString("%1 pages held").arg(kept)));
        }
    }

    void previewLandscapeFillsTheWidth()
    {
        IniFile()->WriteString(kSection, "Querformat", "1");
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(3));
        TFPreviewHtml p(&w, w.VHtml);
        p.resize(862, 800);  // a box high enough for the width to decide
        p.show();
        QVERIFY(!p.PageBitmaps.isEmpty());
        QVERIFY(p.PageBitmaps.first().width() > p.PageBitmaps.first().height());
        QWidget* box = p.findChild<QWidget*>("Box");
        const QImage shot = box->grab().toImage();
        QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 2), QColor(128, 128, 128));
    }

    void previewOpensFromTheReportWindow()
    {
        TFWndHtml w(nullptr);
        w.ShowPage(testPage(3));
        int pages = 0;
        OnModal<QWidget>([&pages](QWidget* dlg) {
            auto* preview = qobject_cast<TFPreviewHtml*>(dlg);
            QVERIFY(preview);
            pages = preview->PageBitmaps.size();
            QTest::mouseClick(child<QPushButton>(dlg, "BSchliessen"), Qt::LeftButton);
        });
        w.show();  // as the program shows it
        QTest::mouseClick(w.findChild<QPushButton*>("BAnsicht"), Qt::LeftButton);
        QCOMPARE(pages, 1);
    }
};

LOM_WINDOW_TEST_MAIN(TestWndHtml)
#include "tst_wndhtml.moc"
