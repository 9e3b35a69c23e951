#include "itpsupport.h"
#include "windowtestsupport.h"

#include "pageview.h"
#include "inifile.h"
#include "reportsections.h"
#include "mysqlobj.h"
#include "wndhtml.h"

namespace {

const QString A = QStringLiteral("muster_max");
const QString M = QStringLiteral("000000000000000000000000000000D1");  // 3 weeks, no ABP

// The lines from the first that contains `from`, count lines long.
QStringList linesFrom(const QStringList& page, const QString& from, int count)
{
    for (int i = 0; i < page.size(); ++i)
        if (page[i].contains(from))
            return page.mid(i, count);
    return {};
}

bool hasLine(const QStringList& page, const QString& text)
{
    for (const QString& l : page)
        if (l.contains(text))
            return true;
    return false;
}

}  // namespace

class TestItpReport : public QObject {
    Q_OBJECT

    QStringList build(const QString& spid, const QString& awuebung)
    {
        if (awuebung.isNull())
            IniFile()->EraseSection("itp");
        else
            WriteParamSection(IniFile(), TItpParams{spid, M, awuebung});
        TFWndHtml report(nullptr);
        if (!report.Build(TItpParams{spid, M, ReadParamSection<TItpParams>(IniFile()).Columns}))
            return {};
        return report.CurrentPage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        for (const char* t : {"maz", "maz_sp", "ueb", "wo", "sp"})
            run(QString("DELETE FROM %1").arg(t));
        run("INSERT sp SET spid=\"muster_max\",del=\"N\",name=\"Muster\",vorname=\"Max\",sex=0");
        run("INSERT maz SET id=\"" + M + "\",del=\"N\",bez=\"Herbst 28\",von=\"2028-09-04\",bis=\"2028-09-18\","
            "abp_von=\"2028-09-11\",lap_von=\"2028-09-11\",sex=0");
        run("INSERT maz_sp SET mazid=\"" + M + "\",spid=\"" + A
            + "\",del=\"N\",ziel_rei=1200,ziel_sto=1500,bem=\"Ziel: <b>DM</b>\\nzweite Zeile\"");
        for (const QString& spid : {A, M}) {
            run("INSERT ueb VALUES(\"" + spid + "\",\"2028-09-04\",1,\"S\",\"N\",NOW(),NOW(),\"t\",40,850,1000,2,1)");
            run("INSERT ueb VALUES(\"" + spid + "\",\"2028-09-11\",1,\"S\",\"N\",NOW(),NOW(),\"t\",30,800,950,3,3)");
            run("INSERT ueb VALUES(\"" + spid + "\",\"2028-09-04\",102,\"S\",\"N\",NOW(),NOW(),\"t\",55,NULL,NULL,NULL,NULL)");
            for (const char* d : {"2028-09-04", "2028-09-11", "2028-09-18"}) {
                run("INSERT ueb VALUES(\"" + spid + "\",\"" + d + "\",117,\"S\",\"N\",NOW(),NOW(),\"t\",300,NULL,NULL,NULL,NULL)");
                run("INSERT ueb VALUES(\"" + spid + "\",\"" + d + "\",115,\"S\",\"N\",NOW(),NOW(),\"t\",200,NULL,NULL,NULL,NULL)");
            }
        }
        run("INSERT wo VALUES(\"" + A + "\",\"2028-09-18\",\"N\",NOW(),NOW(),\"t\",3,\"WK\",0,NULL,NULL,NULL)");
    }
    void cleanupTestCase()
    {
        CloseTestConnections();
    }

    void athletePlan()
    {
        const QStringList page = build(A, QString());
        QCOMPARE(linesFrom(page, "class=g_fett>", 3).mid(1, 1), QStringList{"Individueller Trainingsplan"});
        QVERIFY(hasLine(page, "<TD class=n_fett>Max Muster</TD></TR><TR><TD class=n_fett>Herbst 28 (ITP 3 Wochen)</TD>"));
        // exercise 1 only: eight columns, the last closing the table
        QVERIFY(hasLine(page, "<TD class=\"n_fett b_right_2 b_top_2 b_bottom_2\" nowrap>&nbsp;TÜ 1&nbsp;</TD>"));
        // one week: WH, MHG, bold BW / SG, sets only above one
        // (one line of the page: a line break would read as a blank)
        QCOMPARE(linesFrom(page, "<TR><TD class=\"n b_right_2 b_bottom\" nowrap>", 3),
                 (QStringList{"<TR><TD class=\"n b_right_2 b_bottom\" nowrap>", "40&nbsp;85&nbsp;<B>100</B>/2",
                              "</TD></TR>"}));
        QCOMPARE(linesFrom(page, "30&nbsp;", 1), (QStringList{"30&nbsp;80&nbsp;<B>95</B>/3/3"}));
        // the week without a target prints a space; the mark is bold
        QVERIFY(hasLine(page, "<TR><TD class=\"n b_right b_bottom\">&nbsp;</TD></TR>"));
        QVERIFY(hasLine(page, "<TR><TD class=\"n_fett b_right b_bottom\" nowrap>WK</TD></TR>"));
        // footer: K1-7 and K1-5 per week, then the exercise's figures
        QCOMPARE(linesFrom(page, "colspan=5>insgesamt", 3).mid(1),
                 (QStringList{"<TD class=\"k b_right b_bottom_2\">300</TD>", "<TD class=\"k b_right b_bottom_2\">200</TD>"}));
        // phases beside the remark; the phase cell keeps its table's width
        QVERIFY(page.contains("<TABLE border=0 width=100%><TR><TD>"));
        // phases: no ABP weeks, so no ABP line
        QVERIFY(hasLine(page, "<TD class=n_fett>GLP</TD><TD>1</TD><TD>300</TD><TD>200</TD>"));
        QVERIFY(!hasLine(page, ">ABP<"));
        QVERIFY(hasLine(page, "<TD class=n_fett>LAP</TD><TD>2</TD>"));
        QVERIFY(hasLine(page, "<TD class=n_fett>MAZ</TD><TD>3</TD><TD>300</TD><TD>200</TD>"));
        // the remark as the coach wrote it: typed text, shown as typed
        QCOMPARE(linesFrom(page, ">Bemerkung:<", 3).mid(1),
                 (QStringList{"Ziel: &lt;b&gt;DM&lt;/b&gt;<BR>", "zweite Zeile<BR>"}));
    }

    // What the report window shows of a week: the sets follow the
    // repetitions without a blank.
    void weekShownAsWritten()
    {
        TFWndHtml report(nullptr);
        QVERIFY(report.Build(TItpParams{A, M, "1"}));
        const QString shown = report.VHtml->toPlainText();
        QVERIFY2(shown.contains("30 80 95/3/3"), qPrintable(shown));
    }

    void complexesAndFrameworkPlan()
    {
        const QStringList page = build(M, "K1;K2;K3;K4;K5;K6;K7");
        QCOMPARE(linesFrom(page, "class=g_fett>", 2).mid(1), QStringList{"Rahmenorientierung"});
        QVERIFY(hasLine(page, "<TD class=n_fett></TD></TR><TR><TD class=n_fett>Herbst 28 (RO 3 Wochen)</TD>"));
        QVERIFY(hasLine(page, "nowrap>&nbsp;K2&nbsp;</TD>"));
        QVERIFY(hasLine(page, "<TR><TD class=\"n b_right b_bottom\">55</TD></TR>"));
        QVERIFY(!hasLine(page, "TÜ "));
        // no remark of the framework row: only the closing line
        QVERIFY(!hasLine(page, "Bemerkung:"));
    }
};

LOM_WINDOW_TEST_MAIN(TestItpReport)
#include "tst_itpreport.moc"
