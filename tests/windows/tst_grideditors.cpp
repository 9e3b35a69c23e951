#include "entrysupport.h"
#include "itpsupport.h"

#include "ezusatzinfo2.h"
#include "itp_laststufen.h"
#include "itp_planung.h"
#include "inifile.h"
#include "makrozyklus.h"
#include "files.h"
#include "tegrid.h"
#include "tewoedit.h"
#include "zusatzinfo.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>

#include <functional>

// Every grid of the program edited in place, as a person types into it: the
// editor opens with the cell's text selected, so typing replaces it; Esc
// takes back what was typed into the cell -- the cell keeps the value it
// had, nothing is stored empty, the window stays -- and with nothing to take
// back goes on to the window, which closes as Esc does everywhere (the ITP
// plan keeps its own rule: Esc never closes it). A new grid window is one
// more row.

namespace {

const QString kAthlete = QStringLiteral("könig_jan");

struct TGridCase {
    std::function<QWidget*()> open;  // a shown window holding the stored value
    std::function<TTeGrid*(QWidget*)> grid;
    int col, row;
    QString stored;  // what the cell shows
    QString typed;   // a person's new value
    bool escCloses = true;  // Esc with nothing to take back closes the window
};

TTeGrid* itpGrid(QWidget* w)
{
    return Child<TTeGrid>(w, "Grid");
}

TTeGrid* levelGrid(QWidget* w)
{
    return static_cast<TFITP_Laststufen*>(w)->Grid();
}

TTeGrid* infoGrid(QWidget* w)
{
    return Child<TTeGrid>(w, "Grid");
}

// The ITP of the five-week cycle with targets and a week record in week 1.
QWidget* openItp()
{
    ItpMacrocycle(kAthlete, QString());
    run("INSERT ueb SET spid=" + q(kAthlete) + ",wodate=\"2024-01-01\",ueb=1,spi=\"S\",wh=20,mhg=805,bw=1025,"
        "bwsg=2,bwsganz=2,del=\"N\"");
    run("INSERT wo SET spid=" + q(kAthlete) + ",wodate=\"2024-01-01\",bel=2,wklg=\"WK\",del=\"N\"");
    WriteAwspMaz(IniFile(), {kAthlete, kMaz});
    auto* w = new TFITP_Planung;
    ShowActive(w);
    return w;
}

// The load levels of exercise 1: 120 kg lifted 6 times at 3 per set in week 1.
QWidget* openLevels()
{
    ItpMacrocycle(kAthlete, "ziel_rei=1200,ziel_sto=1500,del=\"N\"");
    run("DELETE FROM te_ueb");
    run("INSERT te_ueb VALUES(" + q(kAthlete)
        + ",\"2024-01-01\",4,4,1,\"S\",\"N\",NOW(),NOW(),\"t\",1,\"120003020\",0,0)");
    WriteAwspMaz(IniFile(), {kAthlete, kMaz});
    auto* w = new TFITP_Laststufen;
    ShowActive(w);
    return w;
}

// The extra information of week 1/2024 with a body weight on Tuesday.
QWidget* openInfo()
{
    QFile::remove(ZusatzinfoFileName());
    run("DELETE FROM spinfo");
    run("INSERT spinfo SET spid=" + q(kAthlete) + ",art=\"KG\",von=\"2024-01-02\",del=\"N\",info_zahl=8150");
    auto* w = new TFEZusatzinfo2;
    w->SetWeek(QStringLiteral("01/2024"));
    w->SetAthlete(kAthlete);
    ShowActive(w);
    return w;
}

const QList<QPair<const char*, TGridCase>>& cases()
{
    static const QList<QPair<const char*, TGridCase>> list = {
        {"ITP, week load", {openItp, itpGrid, 1, 2, "h", "m", false}},
        {"ITP, WK/LG", {openItp, itpGrid, 2, 2, "WK", "LG", false}},
        {"ITP, WH", {openItp, itpGrid, 5, 2, "20", "45", false}},
        {"load levels, kg", {openLevels, levelGrid, LsColKg, 4, "120", "90"}},
        {"load levels, SG", {openLevels, levelGrid, 5, 4, "3", "4"}},
        {"load levels, WH", {openLevels, levelGrid, 4, 4, "6", "9"}},
        {"extra information", {openInfo, infoGrid, 2, 2, "81,50", "82"}},
    };
    return list;
}

}  // namespace

class TestGridEditors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        SetWorkDir(TestProgramDir());
    }
    void cleanupTestCase() { CloseTestConnections(); }
    void init() { Messages().Clear(); }

    void typingAndEsc_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].first) << i;
    }
    void typingAndEsc()
    {
        QFETCH(int, index);
        const TGridCase& c = cases()[index].second;
        QPointer<QWidget> w = c.open();
        TTeGrid* grid = c.grid(w);
        QCOMPARE(grid->Cell(c.col, c.row), c.stored);
        QStringList before;
        for (int col = 0; col < grid->ColCount(); ++col)
            before << grid->Cell(col, c.row);
        const QPoint cell = grid->CellRect(c.col, c.row).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->Editor());
        QVERIFY(editor);
        EnterEditor(editor);
        QCOMPARE(editor->text(), c.stored);
        QCOMPARE(editor->selectedText(), c.stored);
        // typing replaces the cell's text
        QTest::keyClicks(editor, c.typed);
        QCOMPARE(editor->text(), c.typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(editor->text(), c.stored);
        QVERIFY(w && w->isVisible());
        // leaving the cell keeps its value, and its row's other values
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(grid->Cell(c.col, c.row), c.stored);
        QStringList after;
        for (int col = 0; col < grid->ColCount(); ++col)
            after << grid->Cell(col, c.row);
        QCOMPARE(after, before);
        // back in the cell, with nothing typed, Esc goes on to the window
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        editor = qobject_cast<QLineEdit*>(grid->Editor());
        QVERIFY(editor);
        EnterEditor(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        if (c.escCloses) {
            LOM_TRY_VERIFY(!w || !w->isVisible());
        } else {
            QVERIFY(w && w->isVisible());
            QCOMPARE(editor->text(), c.stored);
        }
        QCOMPARE(grid->Cell(c.col, c.row), c.stored);
        QVERIFY2(Messages().Texts.isEmpty() && Messages().Questions.isEmpty(),
                 qPrintable((Messages().Texts + Messages().Questions).join('|')));
        delete w;
    }
};

LOM_WINDOW_TEST_MAIN(TestGridEditors)
#include "tst_grideditors.moc"
