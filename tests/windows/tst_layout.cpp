#include "windowtestsupport.h"

#include "entrysupport.h"
// the benchmarks' squad generator: years of realistic training data
#include "../../bench/bench_support.h"

#include "dates.h"
#include "datexport.h"
#include "datimport.h"
#include "datsynchron.h"
#include "einstellungen.h"
#include "wndinfo_itp.h"
#include "wndinfo.h"
#include "maz_export.h"
#include "llaanalyse.h"
#include "itp_planung_grafik.h"
#include "itp_planung.h"
#include "importlomvira.h"
#include "ewettkampf.h"
#include "emaz.h"
#include "awsp_maz.h"
#include "einstellungen_drucken.h"
#include "einstellungen_wochenplan.h"
#include "ete.h"
#include "eueb.h"
#include "ezusatzinfo2.h"
#include "haupt.h"
#include "htmlviewer.h"
#include "pagepreview.h"
#include "pagereferee.h"
#include "pageview.h"
#include "individualanalyse.h"
#include "individualgrafik.h"
#include "gruppenanalyse.h"
#include "itp_vorlage.h"
#include "itp_laststufen.h"
#include "dattransfer.h"
#include "edattransfer.h"
#include "trainingsdaten.h"
#include "anaaktuell.h"
#include "info.h"
#include "html.h"
#include "htmlpaginator.h"
#include "printer.h"
#include "report.h"
#include "kalender.h"
#include "inifile.h"
#include "mysqlobj.h"
#include "previewhtml.h"
#include "sportler.h"
#include "tedatefield.h"
#include "tedateedit.h"
#include "teuebedit.h"
#include "tegrid.h"
#include "teidcombobox.h"
#include "teidlistbox.h"
#include "tewoedit.h"
#include "uebkatalog.h"
#include "wndhtml.h"
#include "wochenplan.h"
#include "wochenplanliste.h"
#include "zusatzinfo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

// Every window of the program, opened offscreen at its designed size and
// filled with a fixture, is checked as a person would look at it: each
// control he works with is shown, lies within its window, is not covered by
// a sibling, and is wide enough for the text it shows in the font in use.
// A new window is one more row of kWindows: how to make it, how to fill it.

namespace {

const QString kSpid = QStringLiteral("müller-lüdenscheidt_karl-heinz");
const QString kWeek = QStringLiteral("2008-01-28");  // Monday of week 05/2008

void run(const QString& sql)
{
    Mysql2()->Query(sql);
    QVERIFY2(Mysql2()->LastError().isEmpty(), qPrintable(Mysql2()->LastError() + " " + sql));
}

// --- what the checks look at ----------------------------------------------------------

// Parts of Qt's own composite widgets are judged with their owner.
bool innerPart(const QWidget* w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QLineEdit*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

bool isControl(const QWidget* w)
{
    if (innerPart(w))
        return false;
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QTextBrowser*>(w);
}

QString nameOf(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

bool inScrolledContents(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && p->parentWidget() && qobject_cast<const QAbstractScrollArea*>(p->parentWidget())
        && static_cast<const QAbstractScrollArea*>(p->parentWidget())->viewport() == p;
}

// Shown by its parent, but never shown itself: the parent was visible when
// it was made and nobody showed it since.
bool neverShown(const QWidget* w)
{
    return w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->parentWidget()
        && w->parentWidget()->isVisible();
}

// Pixels the text needs beyond the room the control gives it (<= 0: fits).
int textExcess(const QWidget* w)
{
    const QFontMetrics fm(w->font());
    auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()) || !l->pixmap().isNull())
            return 0;
        const QRect room = l->contentsRect();
        if (l->wordWrap())
            return l->heightForWidth(l->width()) - l->height();
        const QSize need = fm.size(Qt::TextShowMnemonic, l->text());
        return qMax(need.width() - room.width(), need.height() - room.height());
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return 0;
        // the edit scrolls a text that does not fit: the caret at the end
        // then lies less than the text's width right of its start
        // (the scrolling is settled when the edit paints)
        auto* edit = const_cast<QLineEdit*>(e);
        const int cursor = edit->cursorPosition();
        edit->setCursorPosition(0);
        edit->grab();
        const int x0 = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        edit->setCursorPosition(int(e->text().size()));
        edit->grab();
        const int x1 = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        const int right = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().right();
        edit->setCursorPosition(cursor);
        edit->grab();
        const int excess = fm.horizontalAdvance(e->text()) - (x1 - x0) - 1;
        return qMax(excess, right - e->width() + 1);
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.currentText = c->currentText();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // every item may be chosen, so every item must fit
        int widest = fm.horizontalAdvance(c->currentText());
        for (int i = 0; i < c->count(); ++i)
            widest = qMax(widest, fm.horizontalAdvance(c->itemText(i)));
        return widest + 4 - field.width();
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return 0;
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)
            || qobject_cast<const QToolButton*>(b))
            return b->sizeHint().width() - b->width();
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return fm.horizontalAdvance(plain(b->text())) + icon + 8 - b->width();
    }
    return 0;
}

QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    const QRect inWindow = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !isControl(w))
            continue;
        if (neverShown(w)) {
            faults << nameOf(w) + QStringLiteral(": never shown");
            continue;
        }
        if (!w->isVisible())
            continue;  // hidden on purpose
        for (QWidget* a = w; a != window; a = a->parentWidget()) {
            if (inScrolledContents(a))
                continue;  // reached by scrolling
            const QWidget* p = a->parentWidget();
            if (!p->rect().contains(a->geometry())) {
                faults << nameOf(w) + QStringLiteral(": outside its window");
                break;
            }
        }
        bool scrolled = false;
        for (QWidget* a = w; a != window && !scrolled; a = a->parentWidget())
            scrolled = inScrolledContents(a);
        if (!scrolled && !inWindow.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            faults << nameOf(w) + QStringLiteral(": outside the window's area");
        if (QWidget* p = w->parentWidget()) {
            const QObjectList siblings = p->children();
            for (int i = int(siblings.indexOf(w)) + 1; i < siblings.size(); ++i) {
                auto* s = qobject_cast<QWidget*>(siblings[i]);
                if (s && !s->isWindow() && s->isVisible() && s->geometry().intersects(w->geometry()))
                    faults << nameOf(w) + QStringLiteral(": covered by ") + nameOf(s);
            }
        }
        const int excess = textExcess(w);
        if (excess > 0)
            faults << nameOf(w) + QStringLiteral(": text cut by %1 px").arg(excess);
        // an id list's rows are read to their ends, by scrolling if need be
        if (auto* list = qobject_cast<TTeIDListBox*>(w)) {
            static_cast<void>(
                LOM_WAIT(list->viewport()->width() + list->horizontalScrollBar()->maximum() >= list->ContentWidth()));
            const int beyond = list->ContentWidth() - list->viewport()->width() - list->horizontalScrollBar()->maximum();
            if (beyond > 0)
                faults << nameOf(w) + QStringLiteral(": rows reach %1 px beyond the list").arg(beyond);
        }
    }
    return faults;
}

// Cells of report tables whose number is broken over two lines.
QStringList brokenNumbers(QTextDocument& doc, int width)
{
    doc.setTextWidth(width);
    doc.size();  // lays it out
    QStringList broken;
    static const QRegularExpression number(QStringLiteral("\\d"));
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().contains(number) || !QTextCursor(b).currentTable())
            continue;
        QTextLayout* l = b.layout();
        for (int i = 1; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            const int at = line.textStart();
            // a break inside a number: digits, '.' or ',' on both sides
            const QString t = b.text();
            auto numeric = [](QChar c) { return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.'); };
            if (at > 0 && at < t.size() && numeric(t.at(at - 1)) && numeric(t.at(at)))
                broken << t;
        }
    }
    return broken;
}

// Lines of a page that break where they must not: a table cell keeps its
// text on one line (line breaks of the page aside), so that no number, name
// or mark is split; only prose, a remark of some length, wraps, and only
// after a blank. What the page shows for each fault: the block's text.
QStringList wrapFaults(QTextDocument& doc)
{
    QStringList faults;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l || l->lineCount() < 2)
            continue;
        const QString t = b.text();
        const bool inCell = QTextCursor(b).currentTable() != nullptr;
        for (int i = 1; i < l->lineCount(); ++i) {
            const int at = l->lineAt(i).textStart();
            if (at <= 0 || at > t.size())
                continue;
            const QChar before = t.at(at - 1);
            if (before == QChar::LineSeparator)
                continue;  // a line break of the page
            if (inCell && t.size() < 40)
                faults << QStringLiteral("cell wraps: ") + t;
            else if (!before.isSpace())
                faults << QStringLiteral("breaks inside a word: ") + t;
        }
    }
    return faults;
}

// Text lines between top and bottom of a laid-out page that an edge x runs
// through.
QStringList linesThrough(QTextDocument& doc, qreal top, qreal bottom, qreal x)
{
    QStringList cut;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l)
            continue;
        const QRectF block = doc.documentLayout()->blockBoundingRect(b);
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            const QRectF r = line.naturalTextRect().translated(block.topLeft());
            if (r.left() < x && x < r.right() && r.top() >= top - 1 && r.bottom() <= bottom + 1)
                cut << b.text().mid(line.textStart(), line.textLength());
        }
    }
    return cut;
}

// --- the windows and their fixtures ----------------------------------------------------

struct TWindowCase {
    const char* name;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> fill;  // after the window is shown
};

template <class T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// A unit with three exercises of long figures, an AMKT entry and a free text.
void fillUnit(QWidget* w)
{
    auto* ete = static_cast<TFETE*>(w);
    QCOMPARE(ete->Eintraege().size(), 5);
    QTest::mouseClick(child<QPushButton>(w, "Bueb_neu"), Qt::LeftButton);
}

// The board's boxes are painted, not controls: their texts are checked the
// same way, each within its box and clear of the others.
void boardTexts(QWidget* w)
{
    auto* plan = static_cast<TFWochenplan*>(w);
    QVERIFY(plan->Board().Items().size() > 14);
    QStringList faults;
    for (const TWochenplanEintragObj* b : plan->Board().Items()) {
        const QVector<TBoxText> texts = b->Texte();
        const QRect box(QPoint(b->Left, b->Top), QPoint(b->Right - 1, b->Bottom - 1));
        for (int i = 0; i < texts.size(); ++i) {
            if (!box.contains(texts[i].Rect))
                faults << texts[i].Text + QStringLiteral(": outside its box");
            for (int k = i + 1; k < texts.size(); ++k)
                if (texts[i].Rect.intersects(texts[k].Rect))
                    faults << texts[i].Text + QStringLiteral(" runs into ") + texts[k].Text;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
}

// A popup opens from an edit of a shown window; the window goes when the
// popup goes.
template <class TEdit>
TEdit* popupHost(const QString& text)
{
    auto* host = new QWidget;
    auto* e = new TEdit(host);
    e->setText(text);
    (new QVBoxLayout(host))->addWidget(e);
    host->show();
    return e;
}

// The popup an edit with this text opens.
template <class TEdit, class TPopup>
std::function<QWidget*()> popupOf(const char* text, TPopup* (TEdit::*open)())
{
    return [text, open] { return static_cast<QWidget*>((popupHost<TEdit>(QString::fromUtf8(text))->*open)()); };
}

const QList<TWindowCase>& windows()
{
    static const QList<TWindowCase> cases = {
        {"Hauptfenster", [] { return new TFHaupt; },
         [](QWidget* w) { static_cast<TFHaupt*>(w)->FormActivate(); }},
        {"Wartefenster",
         [] {
             auto* i = new TFInfo;
             i->LInfo1()->setText(QStringLiteral("Index wird erneuert ..."));
             i->LInfo2()->setText(QStringLiteral("Bitte warten Sie einen Moment!"));
             return i;
         },
         {}},
        {"Sportler", [] { return new TFESportler; },
         [](QWidget* w) {
             auto* list = child<TTeIDListBox>(w, "AWListe");
             QVERIFY(list && list->count() > 0);
             DoubleClickItem(list, 0);
         }},
        {"Sportlerinformation", [] { return new TFESportlerInfo(kSpid, QStringLiteral("Kad")); }, {}},
        {"Einstellungen", [] { return new TFEinstellungen; }, {}},
        {"Verwalten", [] { return new TFVerwalten; }, {}},
        {"Druckeinstellungen", [] { return new TFEinstellungen_Drucken(nullptr); }, {}},
        {"Trainingszeiten", [] { return new TFEinstellungen_Wochenplan(nullptr); }, {}},
        {"Wochenplan", [] { return new TFWochenplan(nullptr); }, boardTexts},
        {"Trainingseinheit",
         [] {
             auto* w = new TFETE(nullptr);
             w->SetUnit({kSpid, kWeek, QStringLiteral("I"), 4, 1});
             return w;
         },
         fillUnit},
        {"Trainingsübung",
         [] {
             auto* w = new TFEUeb(nullptr);
             w->SetExercise({kSpid, kWeek, QStringLiteral("I")}, 1);
             return w;
         },
         [](QWidget* w) { QTest::mouseClick(child<QPushButton>(w, "Bueb_neu"), Qt::LeftButton); }},
        {"Zusatzinformationen",
         [] {
             auto* w = new TFEZusatzinfo2;
             w->SetWeek(QStringLiteral("05/2008"));
             w->SetAthlete(kSpid);
             return w;
         },
         [](QWidget* w) { QVERIFY(child<TTeGrid>(w, "Grid")->SelectCell(4, 2)); }},
        {"Individualanalyse", [] { return new TFIndividualanalyse(nullptr); }, {}},
        {"Bericht",
         [] {
             auto* w = new TFWndHtml(nullptr);
             w->Build(TWochenplanParams{kSpid, kWeek, QStringLiteral("I")});
             return w;
         },
         {}},
        {"Seitenansicht",
         [] {
             auto* report = new TFWndHtml(nullptr);
             report->Build(TWochenplanParams{kSpid, kWeek, QStringLiteral("I")});
             auto* w = new TFPreviewHtml(nullptr, report->VHtml);
             report->setParent(w, report->windowFlags());
             return w;
         },
         {}},
        {"Makrozyklen", [] { return new TFEMaz; }, {}},
        {"Makrozyklus-Sportler", [] { return new TFEMaz_Sp(QStringLiteral("M1")); }, {}},
        {"Makrozyklus-Export", [] { return new TFMaz_Export(QStringLiteral("M1")); }, {}},
        {"Wettkämpfe", [] { return new TFEWettkampf; }, {}},
        {"ITP-Auswahl", [] { return new TFAWSp_MAZ; }, {}},
        {"ITP-Planung", [] { return new TFITP_Planung; }, {}},
        {"ITP-Grafik", [] { return new TFITP_Planung_Grafik; }, {}},
        {"ITP-Info", [] { return new TFWndInfo_ITP; }, {}},
        {"Individualgrafik", [] { return new TFIndividualgrafik(nullptr); }, {}},
        {"Leistungsaufbau", [] { return new TFLLAanalyse(nullptr); }, {}},
        {"ITP-Vorlage", [] { return new TFITP_Vorlage(nullptr); }, {}},
        {"ITP-Laststufen", [] { return new TFITP_Laststufen(nullptr); }, {}},
        {"Import", [] { return new TFImportLomvira(nullptr); }, {}},
        {"Gruppenanalyse", [] { return new TFGruppenanalyse(nullptr); }, {}},
        {"Trainingsdaten", [] { return new TFTrainingsdaten(nullptr); }, {}},
        {"Trainingsstand", [] { return new TFAnaAktuell(nullptr); }, {}},
        {"Datenexport", [] { return new TFDatExport(nullptr); }, {}},
        {"Datenimport", [] { return new TFDatImport(nullptr); }, {}},
        {"Synchronisieren", [] { return new TFDatSynchron(nullptr); }, {}},
        {"Transfer", [] { return new TFTransfer(nullptr); }, {}},
        {"Transferplan", [] { return new TFETransfer(nullptr); }, {}},
        {"Anwendung einer Übung",
         [] {
             // a use of eight steps besides the week's shorter ones
             run("REPLACE te_ueb VALUES(" + TMysqlObj::Quote(kSpid) + ",\"2007-12-24\",5,1,1,\"I\",\"N\",NOW(),NOW(),"
                 "\"t\",1,\"100003020;110003020;120002020;125001020;130001010;135001010;140001010;145001010\",0,0)");
             auto* ete = new TFETE(nullptr);
             ete->SetUnit({kSpid, kWeek, QStringLiteral("I"), 4, 1});
             TFWndInfo2* history = ete->VerlaufFenster();
             history->Historie_Laden(kSpid, 1, 1);
             return static_cast<QWidget*>(history);
         },
         {}},
        {"Infofenster",
         [] {
             auto* ete = new TFETE(nullptr);
             ete->SetUnit({kSpid, kWeek, QStringLiteral("I"), 4, 1});
             TFWndInfo* chart = ete->InfoFenster();
             chart->Info_Laden(kWeek, kSpid, 1);
             return static_cast<QWidget*>(chart);
         },
         {}},
        {"Tageskalender", popupOf("29.02.2008", &TTeDateEdit::OpenKalender), {}},
        {"Wochenkalender", popupOf("52/2008", &TTeWoEdit::OpenKalender), {}},
        {"Übungskatalog", popupOf("23", &TTeUebEdit::OpenKatalog), {}},
        {"AMKT-Katalog", popupOf("33", &TTeAMKTEdit::OpenKatalog), {}},
    };
    return cases;
}

// --- the report kinds on generated data ------------------------------------------------

// Three athletes over twenty years (2005 to 2024) of the benchmarks'
// generator, yearly macrocycles of 52 weeks. The first athlete's name, the
// 2006 macrocycle's title and his competition marks carry markup, which every
// page must show as typed.
const QString kAthlete = BenchAthleteId(0);
const QString kMaz = BenchMazId(2006);
const QString kName = QStringLiteral("Athlet<b>000");
const QString kMark = QStringLiteral("<b>WK");  // the column holds five characters
const QString kTitle = QStringLiteral("MAZ <b>2006");

// Asked by the build for the rows of its tests (test_entries.cmake), the
// program needs their names, not their data; it has no connection then.
bool listingRows()
{
    return QCoreApplication::arguments().contains(QLatin1String("-datatags"));
}

// Whether the squad is in the database: generated in this process or
// brought along by a kept folder that holds it (squadOfYears).
bool squadThere()
{
    return Mysql2()->QueryInt("SELECT COUNT(*) FROM sp WHERE spid=" + TMysqlObj::Quote(kAthlete)) > 0;
}

void generateSquad()
{
    if (listingRows() || squadThere())
        return;
    TSquadSize squad;
    squad.athletes = 3;
    squad.years = 20;
    squad.firstYear = 2005;
    GenerateSquad(*Mysql2(), squad);
    run("UPDATE sp SET name=" + TMysqlObj::Quote(kName) + " WHERE spid=" + TMysqlObj::Quote(kAthlete));
    run("UPDATE wo SET wklg=" + TMysqlObj::Quote(kMark) + " WHERE wklg=\"WK\" AND spid=" + TMysqlObj::Quote(kAthlete));
    run("UPDATE maz SET bez=" + TMysqlObj::Quote(kTitle) + " WHERE id=" + TMysqlObj::Quote(kMaz));
    for (int a = 0; a < squad.athletes; ++a)
        run("INSERT spinfo SET spid=" + TMysqlObj::Quote(BenchAthleteId(a))
            + ",art=\"Kad\",von=\"2005-01-01\",del=\"N\",info_text=\"A-Kader\"");
}

// A weekly plan's Monday: a competition week of 2006 of the first athlete.
QString planMonday()
{
    if (listingRows())
        return QString();
    return Mysql2()->QueryValue("SELECT MIN(wodate) FROM wo WHERE spid=" + TMysqlObj::Quote(kAthlete) + " AND wklg="
                                + TMysqlObj::Quote(kMark) + " AND verletzt=0 AND wodate>=\"2006-01-01\"");
}

struct TReportCase {
    const char* name;
    TReportParams params;
    QStringList shown;  // stored texts with markup the page shows as typed
    // What every printed sheet shows to be read on its own: the page's
    // caption (texts of its lines in their order, the first on the sheet's
    // first line), the table's header rows and its label columns, and,
    // where the weeks run over more than one year, weeks with their year
    // (none without).
    QStringList caption;
    QString header;
    QString labels;
    bool years = false;
    // texts printed exactly as often as the page shows them (a table that
    // fits one sheet is not printed again beside it)
    QStringList once = {};
};

TIndividualanalyseParams individual(bool summary = false)
{
    TIndividualanalyseParams p;
    p.Spid = kAthlete;
    p.Mazid = kMaz;
    p.Spi = "I";
    p.Reference = "kg";
    p.Summary = summary;
    return p;
}

TIndividualanalyseParams compared(TIndividualanalyseParams p, const QString& mazid, const QString& spi)
{
    p.ComparisonMazid = mazid;
    p.ComparisonSpi = spi;
    return p;
}

TGruppenanalyseParams group(const QString& kind, const QString& exercise = QString(), bool complexes = false)
{
    TGruppenanalyseParams p;
    p.Mazid = kMaz;
    p.Spi = "I";
    p.Reference = "kg";
    p.Kind = kind;
    p.Exercise = exercise;
    p.Complexes = complexes;
    return p;
}

// The analysis of a period of weeks over three years.
TIndividualanalyseParams overYears()
{
    TIndividualanalyseParams p;
    p.Spid = kAthlete;
    p.From = "40/2005";
    p.To = "20/2007";
    p.Spi = "I";
    p.Reference = "kg";
    return p;
}

// The analysis of a period of weeks that holds no entries.
TIndividualanalyseParams withoutEntries()
{
    TIndividualanalyseParams p = overYears();
    p.From = "40/2025";
    p.To = "20/2026";
    return p;
}

// The squad over two years of weeks.
TTrainingsdatenParams squad(bool competitions)
{
    return {competitions, "A-Kader", "Kad", QString(), "01/2005", "52/2006"};
}

const QList<TReportCase>& reportCases()
{
    static const QList<TReportCase> cases = [] {
        generateSquad();
        TIndividualanalyseParams allMaz = individual();
        allMaz.AllMaz = true;
        allMaz.Exercise = "1";
        TIndividualanalyseParams allComplexes = individual();
        allComplexes.AllMaz = true;
        allComplexes.AllMazComplexes = true;
        TIndividualanalyseParams allSummary = individual();
        allSummary.AllMazSummary = true;
        TIndividualanalyseParams levels = individual();
        levels.LoadLevels = true;
        levels.LoadLevelExercise = "1";
        const QString monday = planMonday();
        const QString weeks = QStringLiteral("TÜ\\s+Wo\\.");
        const QString measures = QStringLiteral("\\b(Wh|Mhg|BW|SG/Anz|MHG|K 1-5|K 1-7)\\b");
        const QString athletes = QStringLiteral("Athlet");
        const QString summary = QStringLiteral("(?m)^\\s*(\\d+|Reissen|Stossen|K \\d)\\s");
        const QString istTitle = kTitle + QStringLiteral(" (Ist ");
        const QStringList section{QStringLiteral("Abschnittsanalyse"), kName, istTitle};
        const QStringList comparison = section + QStringList{QStringLiteral("Vergleich ")};
        const QStringList groupCaption{QStringLiteral("Abschnittsanalyse"), kTitle};
        return QList<TReportCase>{
            {"Wochenplan Plan", TWochenplanParams{kAthlete, monday, "P"}, {kMark}, {"Trainer:", kName, "Woche:"},
             "WOCHENPLAN", "Woche:"},
            {"Wochenplan Ist", TWochenplanParams{kAthlete, monday, "I"}, {kMark}, {"Trainer:", kName, "Woche:"},
             "WOCHENPLAN", "Woche:"},
            {"Abschnittsanalyse", individual(), {kName, kTitle, kMark}, section, weeks, measures},
            {"Abschnittsanalyse mit Vergleich", compared(individual(), BenchMazId(2005), "I"), {kName, kTitle, kMark},
             comparison, weeks, measures},
            {"Abschnittsanalyse gegen ITP", compared(individual(), kMaz, "S"), {kName, kTitle, kMark},
             section + QStringList{QStringLiteral("Vergleich ") + kTitle + QStringLiteral(" (ITP)")}, weeks, measures},
            {"Abschnittsanalyse über Jahre", overYears(), {kName},
             {"Abschnittsanalyse", kName, "40/2005 - 20/2007 (Ist "}, weeks, measures, true},
            // a table of weeks without rows of entries, and so without labels
            {"Abschnittsanalyse ohne Einträge", withoutEntries(), {kName},
             {"Abschnittsanalyse", kName, "40/2025 - 20/2026 (Ist "}, weeks, QString(), true},
            {"Zusammenfassung pro TÜ", individual(true), {kName, kTitle}, section, "Anw", summary},
            {"Zusammenfassung pro TÜ mit Vergleich", compared(individual(true), BenchMazId(2005), "I"),
             {kName, kTitle}, comparison, "Anw", summary},
            {"Alle Makrozyklen TÜ", allMaz, {kName}, section, "Wo->WK", "\\bM\\d+\\b"},
            {"Alle Makrozyklen Komplexe", allComplexes, {kName}, section, "Wo->WK", "\\bM\\d+\\b"},
            {"Zusammenfassung alle Makrozyklen", allSummary, {kName}, {"Abschnittsanalyse", kName}, "MAZ",
             "\\bWH\\b"},
            {"Laststufenanalyse", levels, {kName, kTitle, kMark}, {"Laststufenanalyse TÜ 1", kName, istTitle}, "Woche",
             "\\d+kg"},
            {"Gruppenanalyse Komplexe", group("gesamt", QString(), true), {kName}, groupCaption, "Sportler", athletes},
            // the reference weight beside the athlete labels his rows as his name does
            {"Gruppenanalyse Übung", group("gesamt", "1"), {kName}, groupCaption, "Sportler\\s+Ziel", athletes, false,
             {"WH/WO TÜ 1"}},
            {"Gruppenanalyse Umfang", group("umfang"), {kName}, groupCaption, "Name", athletes},
            {"Gruppenanalyse Intensität", group("intensitaet", "1;3"), {kName}, groupCaption, "Name", athletes},
            {"Trainingsdaten", squad(false), {kName}, {"Trainingsdaten A-Kader", "01/2005 - 52/2006"}, "Name",
             athletes, true},
            {"Wettkämpfe", squad(true), {kName}, {"Wettkämpfe A-Kader", "01/2005 - 52/2006"}, "Name", athletes, true},
            {"ITP Übungen", TItpParams{kAthlete, kMaz, "1;3;5;26;13;14;19;20"}, {kName, kTitle, kMark},
             {"Individueller Trainingsplan", kName, kTitle + " (ITP "}, "Tr\\.-", "Datum"},
            {"ITP Komplexe", TItpParams{kAthlete, kMaz, "K1;K2;K3;K4;K5;K6;K7"}, {kName, kTitle, kMark},
             {"Individueller Trainingsplan", kName, kTitle + " (ITP "}, "Tr\\.-", "Datum"},
            {"Rahmenorientierung", TItpParams{kMaz, kMaz, "1;3"}, {kTitle}, {"Rahmenorientierung", kTitle + " (RO "},
             "Tr\\.-", "Datum"},
            {"Trainingsstand",
             TTrainingsstandParams{kAthlete, kMaz, Week1Monday(2006).toString(Qt::ISODate),
                                 Week1Monday(2006).addDays(51 * 7).toString(Qt::ISODate)},
             {kName, kTitle}, {"Aktueller Trainingsstand", kName, kTitle, "IST: "}, "IST", "Woche"},
        };
    }();
    return cases;
}

// The row of a table whose name (the member key) is name; nullptr for none.
template <class T>
const T* findRow(const QList<T>& rows, const char* T::*key, const QString& name)
{
    for (const T& r : rows)
        if (QString::fromUtf8(r.*key) == name)
            return &r;
    return nullptr;
}

const TReportCase* findReport(const QString& name)
{
    return findRow(reportCases(), &TReportCase::name, name);
}

// A window of the table, shown and filled as a person finds it; it goes,
// with the host of a popup, when this does.
// The window is at least as large as its layout needs.
bool fitsLayout(const QWidget* w)
{
    return w->width() >= w->minimumWidth() && w->height() >= w->minimumHeight();
}

struct TShownWindow {
    explicit TShownWindow(const TWindowCase& c) : w(c.make())
    {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // the size the native window is made at, before the layout grows it
        const QSize made = w->size();
        w->show();
        exposed = WaitExposed(w);
        if (exposed && c.fill)
            c.fill(w);
        // as X does: the made size reported back after the layout's growth,
        // taken in while the window loads its records
        if (exposed && w->windowHandle()) {
            ReportWindowGeometry(w->windowHandle(), QRect(w->windowHandle()->geometry().topLeft(), made));
            // (one that never grows back to its layout waits here, named
            // every minute, until ctest ends the entry)
            static_cast<void>(LOM_WAIT(!w || fitsLayout(w)));
        }
        QCoreApplication::processEvents();
    }
    ~TShownWindow()
    {
        if (!w)
            return;
        w->hide();
        QWidget* popupOwner = w->isWindow() && w->parentWidget() ? w->parentWidget()->window() : nullptr;
        delete w;
        delete popupOwner;
    }
    QPointer<QWidget> w;
    bool exposed = false;
};

const TWindowCase* findCase(const QString& name)
{
    return findRow(windows(), &TWindowCase::name, name);
}

bool inUse(const TTeDateField* f)
{
    return f->isVisible() && f->isEnabled() && !f->isReadOnly();
}

// Where a window uses its dates and weeks: the button that takes them (a
// report, a table, a save, an export), after prepare has shown them; no
// button where the window follows the field as it is typed (it takes only a
// whole week of a year its kind allows: HoldsAllowedValue).
struct TDateUse {
    const char* window;
    const char* button;
    std::function<void(QWidget*)> prepare = {};
    const char* login = "tester";  // some fields show only to privileged users
};

// A person's click on the tab of that page.
void showTab(QWidget* w, const char* tabs, const char* page)
{
    auto* t = w->findChild<QTabWidget*>(QLatin1String(tabs));
    QVERIFY(t);
    const int i = t->indexOf(w->findChild<QWidget*>(QLatin1String(page)));
    QVERIFY(i >= 0);
    QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(i).center());
    QCOMPARE(t->currentIndex(), i);
}

// A person's choice from a list: focused, moved with the arrow keys.
void chooseIndex(QComboBox* box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->currentIndex(), index);
}

// The individual analysis without a macrocycle: the period decides.
void noCycle(QWidget* w)
{
    chooseIndex(Child<TTeIDComboBox>(w, "awmazid"), 0);
}

const QList<TDateUse>& dateUses()
{
    static const QList<TDateUse> uses = {
        {"Sportler", "BSichern"},
        {"Sportlerinformation", "BSichern"},
        {"Wochenplan", ""},
        {"Zusatzinformationen", ""},
        {"Individualanalyse", "BTabelle", noCycle},
        {"Makrozyklen", "BSichern"},
        {"Wettkämpfe", "BSichern"},
        {"Import", "BImport", {}, "admin"},
        {"Trainingsdaten", "BTabelle"},
        {"Trainingsstand", "BTabelle"},
        {"Datenexport", "BExport"},
        {"Datenexport", "BExport", [](QWidget* w) { showTab(w, "PageControl", "TabZeitstempel"); }},
        {"Synchronisieren", "BExport"},
        {"Transfer", "BTransfer"},
        {"Transferplan", "BSichern"},
    };
    return uses;
}

const TDateUse* findUse(const QString& window)
{
    return findRow(dateUses(), &TDateUse::window, window);
}

// Logged in under another name while one lives.
struct TLoggedInAs {
    explicit TLoggedInAs(const char* user) : before(Mysql()->User()) { Mysql()->SetUser(QString::fromUtf8(user)); }
    ~TLoggedInAs() { Mysql()->SetUser(before); }
    const QString before;
};

// The buttons of the windows with date and week fields that leave without
// using what was typed: cancel, which empties the record and keeps the
// window, and close.
struct TLeave {
    const char* window;
    const char* button;
    bool closes;
    std::function<void(QWidget*)> prepare = {};
    const char* login = "tester";
};

const QList<TLeave>& leaves()
{
    const auto timestamps = [](QWidget* w) { showTab(w, "PageControl", "TabZeitstempel"); };
    static const QList<TLeave> rows = {
        {"Sportler", "BAbbruch", false},
        {"Sportler", "BSchliessen", true},
        {"Sportlerinformation", "BAbbruch", false},
        {"Sportlerinformation", "BSchliessen", true},
        {"Wochenplan", "BClose", true},
        {"Zusatzinformationen", "BSchliessen", true},
        {"Individualanalyse", "BSchliessen", true, noCycle},
        {"Makrozyklen", "BAbbruch", false},
        {"Makrozyklen", "BSchliessen", true},
        {"Wettkämpfe", "BAbbruch", false},
        {"Wettkämpfe", "BSchliessen", true},
        {"Import", "BClose", true, {}, "admin"},
        {"Trainingsdaten", "BClose", true},
        {"Trainingsstand", "BSchliessen", true},
        {"Datenexport", "BSchliessen", true},
        {"Datenexport", "BSchliessen", true, timestamps},
        {"Synchronisieren", "BSchliessen", true},
        {"Transfer", "BClose", true},
        {"Transferplan", "BAbbruch", false},
        {"Transferplan", "BSchliessen", true},
    };
    return rows;
}

// The names of the date and week fields a person can use in the window as
// it opens (after prepare).
QStringList fieldsInUse(const TWindowCase& c, const std::function<void(QWidget*)>& prepare)
{
    const TShownWindow shown(c);
    if (!shown.exposed)
        return {};
    if (prepare)
        prepare(shown.w);
    QStringList names;
    for (const TTeDateField* f : shown.w->findChildren<TTeDateField*>())
        if (inUse(f))
            names << f->objectName();
    return names;
}

// A year far off that every field refuses, typed over the field's text.
QString refusedKeys(const TTeDateField* f)
{
    return qobject_cast<const TTeWoEdit*>(f) ? QStringLiteral("019999") : QStringLiteral("01019999");
}
QString refusedText(const TTeDateField* f)
{
    return qobject_cast<const TTeWoEdit*>(f) ? QStringLiteral("01/9999") : QStringLiteral("01.01.9999");
}

// While one lives, every window that another opens modally is closed again
// and its title noted: what a use that should not happen would show.
class TOtherWindows : public QObject {
public:
    explicit TOtherWindows(QWidget* own) : m_own(own)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m != m_own && m->isVisible()) {
                Opened << m->windowTitle();
                m->close();
            }
        });
        m_timer.start();
    }
    QStringList Opened;

private:
    QWidget* m_own;
    QTimer m_timer;
};

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT

    // The athlete with long names, a week with units of every kind of entry
    // and long figures, a day of extra information.
    void fixture()
    {
        run("DELETE FROM sp");
        run("DELETE FROM te");
        run("DELETE FROM te_ueb");
        run("DELETE FROM spinfo");
        run("DELETE FROM maz");
        run("DELETE FROM maz_sp");
        run("INSERT sp SET spid=" + TMysqlObj::Quote(kSpid)
            + ",name=\"Müller-Lüdenscheidt\",vorname=\"Karl-Heinz\",sex=0,geb=\"1985-01-12\"");
        run("INSERT maz SET id=\"M1\",von=\"2007-11-05\",bis=\"2008-03-02\",bez=\"Vorbereitung Deutsche Meisterschaft\","
            "kbez=\"DM08\",sex=0");
        run("INSERT maz_sp SET mazid=\"M1\",spid=" + TMysqlObj::Quote(kSpid) + ",del=\"N\"");
        const QString head = "INSERT te_ueb VALUES(" + TMysqlObj::Quote(kSpid) + ",\"" + kWeek + "\",";
        for (const char* spi : {"P", "I"}) {
            for (int tag = 1; tag <= 7; ++tag) {
                run(QString("INSERT te VALUES(%1,\"%2\",%3,1,\"%4\",\"N\",NOW(),NOW(),\"t\",0,\"09:00\",\"11:00\","
                            "\"Technik, danach Kraft\")")
                        .arg(TMysqlObj::Quote(kSpid), kWeek)
                        .arg(tag)
                        .arg(spi));
                // the widest figures a box shows: heavy weights, sets with failed lifts
                run(head + QString("%1,1,1,\"%2\",\"N\",NOW(),NOW(),\"t\",%3,\"220003020;220002031;215001010\",0,0)")
                               .arg(tag)
                               .arg(spi)
                               .arg(tag + 20));
                run(head + QString("%1,1,2,\"%2\",\"N\",NOW(),NOW(),\"t\",1,\"110005030;115004020;120003011\",0,0)")
                               .arg(tag)
                               .arg(spi));
                run(head + QString("%1,1,3,\"%2\",\"N\",NOW(),NOW(),\"t\",9,\"080005050;090005040;110002031\",0,0)")
                               .arg(tag)
                               .arg(spi));
                run(head + QString("%1,1,4,\"%2\",\"N\",NOW(),NOW(),\"t\",33,\"Rumpfstabilisation mit Medizinball;120\",1,0)")
                               .arg(tag)
                               .arg(spi));
                run(head + QString("%1,1,5,\"%2\",\"N\",NOW(),NOW(),\"t\",0,\"Lockerer Dauerlauf über 5 km, danach Dehnen\",2,0)")
                               .arg(tag)
                               .arg(spi));
            }
        }
        run("INSERT spinfo SET spid=" + TMysqlObj::Quote(kSpid) + ",art=\"KG\",von=\"2008-01-31\",del=\"N\",info_zahl=10250");
        run("INSERT spinfo SET spid=" + TMysqlObj::Quote(kSpid) + ",art=\"Kad\",von=\"2008-01-01\",del=\"N\",info_text=\"A-Kader\"");
        IniFile()->WriteString("wochenplan", "spid", kSpid);
        IniFile()->WriteString("wochenplan", "wodate", "05/2008");
        IniFile()->WriteString("individualanalyse", "spid", kSpid);
        IniFile()->WriteString("individualanalyse", "mazid", "M1");
        QVERIFY(EnsureZusatzinfoFile());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        // a kept folder with the squad was made on top of the fixture
        if (!squadThere())
            fixture();
    }

    void cleanupTestCase() { CloseTestConnections(); }

    void window_data()
    {
        QTest::addColumn<QString>("name");
        for (const TWindowCase& c : windows())
            QTest::newRow(c.name) << QString::fromUtf8(c.name);
    }
    // Each window opened twice: first (in a fresh process, see windowCold:
    // the first window after a start) and again, as a coach opens it later.
    void window()
    {
        QFETCH(QString, name);
        const TWindowCase* c = findCase(name);
        QVERIFY(c);
        for (const char* opening : {"first", "again"}) {
            Messages().Clear();
            const TShownWindow shown(*c);
            QVERIFY(shown.exposed);
            QVERIFY2(fitsLayout(shown.w), qPrintable(QStringLiteral("%1 (%2): %3 x %4, its layout needs %5 x %6")
                                                          .arg(name, QLatin1String(opening))
                                                          .arg(shown.w->width())
                                                          .arg(shown.w->height())
                                                          .arg(shown.w->minimumWidth())
                                                          .arg(shown.w->minimumHeight())));
            const QStringList faults = layoutFaults(shown.w);
            QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(" (") + QLatin1String(opening)
                                                  + QStringLiteral("):\n  ") + faults.join(QStringLiteral("\n  "))));
            QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        }
    }

    // Every window as it opens first after a start: each in a process of
    // its own with fresh settings and a fresh database, as window does it.
    void windowCold()
    {
        if (qEnvironmentVariableIsSet("LOM_LAYOUT_COLD"))
            QSKIP("inside a cold start");
        QStringList names;
        for (const TWindowCase& c : windows())
            names << QString::fromUtf8(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOM_LAYOUT_COLD"), QStringLiteral("1"));
        const int atOnce = qMax(2, QThread::idealThreadCount() / 2);
        QStringList failed;
        std::vector<std::unique_ptr<QProcess>> running;
        auto finish = [&](QProcess& p) {
            QVERIFY(p.waitForFinished(-1));
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                const QStringList lines = QString::fromLocal8Bit(p.readAll()).split(QLatin1Char('\n'));
                QStringList faults;
                for (const QString& l : lines)
                    if (l.startsWith(QLatin1String("FAIL")) || l.startsWith(QLatin1String("   Loc")) || l.startsWith(QLatin1String("  ")))
                        faults << l;
                failed << p.arguments().join(QLatin1Char(' ')) + QStringLiteral(":\n") + faults.join(QLatin1Char('\n'));
            }
        };
        for (const QString& name : names) {
            if (int(running.size()) >= atOnce) {
                finish(*running.front());
                running.erase(running.begin());
            }
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("window:") + name});
            running.push_back(std::move(p));
        }
        for (auto& p : running)
            finish(*p);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("\n"))));
    }

    // Stored text is shown as it stands in every window: a name that looks
    // like markup is never read as such by a label or a tool tip (a picture
    // tag would have Qt read the file). Only a label its form marks as rich
    // text keeps markup, and that is the program's own.
    void storedTextAsItStands_data() { window_data(); }
    void storedTextAsItStands()
    {
        QFETCH(QString, name);
        const TWindowCase* c = findCase(name);
        QVERIFY(c);
        // a label that took markup would read /dev/zero for good: the walk
        // runs only where labels are plain
        {
            QWidget holder;
            auto* probe = new QLabel(QStringLiteral("<b>x</b>"), &holder);
            probe->ensurePolished();
            QCOMPARE(probe->textFormat(), Qt::PlainText);
        }
        const QString markup = QStringLiteral("<img src=/dev/zero>");
        struct TNames {
            TNames(const QString& m)
            {
                run("UPDATE sp SET name=" + TMysqlObj::Quote(m) + ",vorname=" + TMysqlObj::Quote(m));
                run("UPDATE maz SET bez=" + TMysqlObj::Quote(m));
            }
            ~TNames()
            {
                Mysql2()->Query("UPDATE sp SET name=\"Müller-Lüdenscheidt\",vorname=\"Karl-Heinz\"");
                Mysql2()->Query("UPDATE maz SET bez=\"Vorbereitung Deutsche Meisterschaft\"");
            }
        } names(markup);
        const TShownWindow shown(*c);
        QVERIFY(shown.exposed);
        QStringList faults;
        for (QWidget* x : shown.w->findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(x))
                if (l->textFormat() != Qt::PlainText && (l->textFormat() != Qt::RichText || l->text().contains(markup)))
                    faults << nameOf(l) + QStringLiteral(": may read markup");
            if (x->toolTip().contains(markup))
                faults << nameOf(x) + QStringLiteral(": tool tip reads markup");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(":\n  ") + faults.join(QStringLiteral("\n  "))));
    }

    // Every date and week field of every window refuses a typed year far
    // off its kind, says so and keeps what was typed for correction; every
    // period's end names a start edit of its window; every window with
    // such fields names where it uses them (dateUses).
    void dateFields_data() { window_data(); }
    void dateFields()
    {
        QFETCH(QString, name);
        const TWindowCase* c = findCase(name);
        QVERIFY(c);
        const TShownWindow shown(*c);
        QVERIFY(shown.exposed);
        // where a choice decides the period, the fields as they are typed
        if (const TDateUse* u = findUse(name); u && u->prepare)
            u->prepare(shown.w);
        const QList<TTeDateField*> fields = shown.w->findChildren<TTeDateField*>();
        for (TTeDateField* f : fields) {
            if (!f->PeriodStartName().isEmpty())
                QVERIFY2(shown.w->findChild<TTeDateField*>(f->PeriodStartName()),
                         qPrintable(f->objectName() + ": no start " + f->PeriodStartName()));
            if (!inUse(f))
                continue;
            QVERIFY2(findUse(name), qPrintable(name + ": its dates are used nowhere in dateUses"));
            QVERIFY2(findRow(leaves(), &TLeave::window, name), qPrintable(name + ": no way out in leaves"));
            const QString before = f->text();
            const bool week = qobject_cast<TTeWoEdit*>(f);
            Messages().Clear();
            f->setFocus();
            f->selectAll();
            QTest::keyClicks(f, week ? "019999" : "01019999");
            f->clearFocus();
            QCOMPARE(Messages().Texts.size(), 1);
            QVERIFY2(Messages().Texts.first().startsWith("Das Jahr 9999 ist hier nicht möglich"),
                     qPrintable(f->objectName() + ": " + Messages().Texts.first()));
            LOM_TRY_VERIFY2(f->hasFocus(), qPrintable(f->objectName()));
            QCOMPARE(f->selectedText(), week ? QString("01/9999") : QString("01.01.9999"));
            f->setText(before);
        }
    }

    // Where a window uses its dates (a report, a table, a save, an export),
    // a year typo is not taken, and a period is checked as a whole: its
    // ends moved by twenty years in either order without a word, an end
    // before the start refused, a period longer than its bound asked about
    // (No keeps the window as it is). Nothing is used in between: no other
    // message, no window opened.
    void datesAtUse_data()
    {
        QTest::addColumn<int>("use");
        for (int i = 0; i < dateUses().size(); ++i)
            if (*dateUses()[i].button)
                QTest::newRow(qPrintable(QString::fromUtf8(dateUses()[i].window) + QLatin1Char(' ')
                                         + QString::fromUtf8(dateUses()[i].button) + QLatin1Char(' ')
                                         + QString::number(i)))
                    << i;
    }
    void datesAtUse()
    {
        QFETCH(int, use);
        const TDateUse& u = dateUses()[use];
        const TWindowCase* c = findCase(QString::fromUtf8(u.window));
        QVERIFY(c);
        struct TAsUser {
            explicit TAsUser(const char* user) : before(Mysql()->User()) { Mysql()->SetUser(QString::fromUtf8(user)); }
            ~TAsUser() { Mysql()->SetUser(before); }
            const QString before;
        } login(u.login);
        const TShownWindow shown(*c);
        QVERIFY(shown.exposed);
        if (u.prepare)
            u.prepare(shown.w);
        auto* button = Child<QPushButton>(shown.w, u.button);
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QList<TTeDateField*> fields;
        for (TTeDateField* f : shown.w->findChildren<TTeDateField*>())
            if (inUse(f))
                fields << f;
        QVERIFY(!fields.isEmpty());
        TOtherWindows others(shown.w);
        // a person's click: the focus goes to the button, then it is pressed
        auto click = [&] {
            button->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        auto type = [](TTeDateField* f, const QString& keys) {
            f->setFocus();
            f->selectAll();
            QTest::keyClicks(f, keys);
        };
        for (TTeDateField* f : fields) {
            const bool week = qobject_cast<TTeWoEdit*>(f);
            const QString before = f->text();
            Messages().Clear();
            type(f, week ? "019999" : "01019999");
            click();
            QCOMPARE(Messages().Texts.size(), 1);
            QVERIFY2(Messages().Texts.first().startsWith("Das Jahr 9999"), qPrintable(Messages().Texts.join('|')));
            QVERIFY2(others.Opened.isEmpty(), qPrintable(others.Opened.join('|')));
            LOM_TRY_VERIFY2(f->hasFocus(), qPrintable(f->objectName()));
            QCOMPARE(f->selectedText(), week ? QString("01/9999") : QString("01.01.9999"));
            f->setText(before);
        }
        for (TTeDateField* end : fields) {
            TTeDateField* start = end->PeriodStart();
            if (!start || !fields.contains(start))
                continue;
            const bool week = qobject_cast<TTeWoEdit*>(end);
            auto text = [week](int day, int month, int year) {
                return week ? WeekOfDate(QDate(year, month, day)) : DateToStr(QDate(year, month, day));
            };
            auto keys = [&](int day, int month, int year) { return text(day, month, year).remove('/').remove('.'); };
            // as the window shows it: autumn 2026
            start->setText(text(1, 10, 2026));
            end->setText(text(10, 12, 2026));
            Messages().Clear();
            // twenty years back, the end first, then forward, the start first
            type(end, keys(27, 12, 2006));
            type(start, keys(2, 1, 2006));
            type(start, keys(1, 10, 2026));
            type(end, keys(10, 12, 2026));
            end->clearFocus();
            QCOMPARE(Messages().Texts + Messages().Questions, QStringList());
            // the start moved behind the end
            type(start, keys(2, 1, 2030));
            click();
            QCOMPARE(Messages().Texts, QStringList{QStringLiteral("Das Ende (%1) liegt vor dem Beginn (%2).")
                                                       .arg(text(10, 12, 2026), text(2, 1, 2030))});
            QCOMPARE(Messages().Questions, QStringList());
            QVERIFY2(others.Opened.isEmpty(), qPrintable(others.Opened.join('|')));
            LOM_TRY_VERIFY(start->hasFocus());
            QCOMPARE(start->selectedText(), text(2, 1, 2030));
            if (end->PeriodMaxWeeks() > 0) {
                // twenty years: asked, and No keeps the window
                Messages().Clear();
                type(start, keys(2, 1, 2006));
                type(end, keys(27, 12, 2026));
                click();
                QCOMPARE(Messages().Texts, QStringList());
                QCOMPARE(Messages().Questions.size(), 1);
                QVERIFY2(Messages().Questions.first().startsWith(QStringLiteral("Der Zeitraum von %1 bis %2 umfasst")
                                                                     .arg(text(2, 1, 2006), text(27, 12, 2026))),
                         qPrintable(Messages().Questions.first()));
                QCOMPARE(Messages().Defaults, QList<bool>{false});
                QVERIFY2(others.Opened.isEmpty(), qPrintable(others.Opened.join('|')));
                LOM_TRY_VERIFY(end->hasFocus());
            }
            start->setText(text(1, 10, 2026));
            end->setText(text(10, 12, 2026));
        }
    }

    // Cancel and close always leave, whatever a date or week field holds:
    // a year typed far off, refused when the field was left (its message
    // shown, the text selected for correction) or not yet, is dropped
    // without a further word; cancel empties the record, close closes the
    // window (a record changed by hand asks whether to save it first, and
    // No leaves), and the window opens again without the refused text.
    void leavingDropsWhatWasTyped_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("refusedFirst");
        for (int i = 0; i < leaves().size(); ++i)
            for (bool refusedFirst : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3%4")
                                             .arg(QString::fromUtf8(leaves()[i].window),
                                                  QString::fromUtf8(leaves()[i].button))
                                             .arg(i)
                                             .arg(refusedFirst ? " refused first" : "")))
                    << i << refusedFirst;
    }
    void leavingDropsWhatWasTyped()
    {
        QFETCH(int, row);
        QFETCH(bool, refusedFirst);
        const TLeave& l = leaves()[row];
        const TWindowCase* c = findCase(QString::fromUtf8(l.window));
        QVERIFY(c);
        const TLoggedInAs login(l.login);
        const QStringList names = fieldsInUse(*c, l.prepare);
        QVERIFY(!names.isEmpty());
        const QString saveQuestion = QStringLiteral("Sollen die Änderungen gespeichert werden?");
        for (const QString& name : names) {
            QString typed;
            {
                const TShownWindow shown(*c);
                QVERIFY(shown.exposed);
                if (l.prepare)
                    l.prepare(shown.w);
                auto* f = shown.w->findChild<TTeDateField*>(name);
                QVERIFY(f && inUse(f));
                auto* button = Child<QPushButton>(shown.w, l.button);
                QVERIFY(button && button->isVisible() && button->isEnabled());
                TOtherWindows others(shown.w);
                Messages().Clear();
                f->setFocus();
                f->selectAll();
                QTest::keyClicks(f, refusedKeys(f));
                typed = f->text();
                QCOMPARE(typed, refusedText(f));
                if (refusedFirst) {
                    f->clearFocus();
                    QCOMPARE(Messages().Texts.size(), 1);
                    LOM_TRY_VERIFY2(f->hasFocus(), qPrintable(name));
                    QCOMPARE(f->selectedText(), typed);
                    Messages().Clear();
                }
                // a person's click: the focus goes to the button, then it is pressed
                button->setFocus(Qt::MouseFocusReason);
                QTest::mouseClick(button, Qt::LeftButton);
                QVERIFY2(Messages().Texts.isEmpty(), qPrintable(name + ": " + Messages().Texts.join('|')));
                for (const QString& q : Messages().Questions)
                    QVERIFY2(q == saveQuestion, qPrintable(name + ": " + q));
                QVERIFY2(others.Opened.isEmpty(), qPrintable(name + ": " + others.Opened.join('|')));
                if (l.closes)
                    LOM_TRY_VERIFY2(!shown.w->isVisible(), qPrintable(name));
                else
                    QVERIFY2(shown.w->isVisible(), qPrintable(name));
                QVERIFY2(f->text() != typed, qPrintable(name));
                QVERIFY(!f->Refused());
            }
            if (!l.closes)
                continue;
            // nothing of it was kept for the next opening
            const TShownWindow again(*c);
            QVERIFY(again.exposed);
            if (l.prepare)
                l.prepare(again.w);
            auto* f = again.w->findChild<TTeDateField*>(name);
            QVERIFY(f);
            QVERIFY2(f->text() != typed, qPrintable(name));
            Messages().Clear();
        }
    }

    // Esc in a week field puts back the last valid week: the window's own,
    // or the last whole week typed; in a date field it empties the date.
    // Neither says a word nor closes the window, and a window that follows
    // its week keeps showing one.
    void escapeInAField_data()
    {
        QTest::addColumn<int>("use");
        for (int i = 0; i < dateUses().size(); ++i)
            QTest::newRow(qPrintable(QString::fromUtf8(dateUses()[i].window) + QLatin1Char(' ') + QString::number(i)))
                << i;
    }
    void escapeInAField()
    {
        QFETCH(int, use);
        const TDateUse& u = dateUses()[use];
        const TWindowCase* c = findCase(QString::fromUtf8(u.window));
        QVERIFY(c);
        const TLoggedInAs login(u.login);
        const TShownWindow shown(*c);
        QVERIFY(shown.exposed);
        if (u.prepare)
            u.prepare(shown.w);
        auto type = [](TTeDateField* f, const QString& keys) {
            f->setFocus();
            f->selectAll();
            QTest::keyClicks(f, keys);
        };
        int fields = 0;
        for (TTeDateField* f : shown.w->findChildren<TTeDateField*>()) {
            if (!inUse(f))
                continue;
            ++fields;
            const bool week = qobject_cast<TTeWoEdit*>(f);
            const QString before = f->text();
            Messages().Clear();
            type(f, refusedKeys(f));
            QTest::keyClick(f, Qt::Key_Escape);
            QCOMPARE(f->text(), week ? before : QString());
            QVERIFY(shown.w->isVisible());
            if (auto* plan = qobject_cast<TFWochenplan*>(shown.w.data()))
                QVERIFY(!plan->Board().Items().isEmpty());
            if (week) {
                // a whole week typed, then a typo
                const QString other = before == QLatin1String("05/2008") ? QStringLiteral("06/2008") : QStringLiteral("05/2008");
                type(f, QString(other).remove('/'));
                QCOMPARE(f->text(), other);
                type(f, refusedKeys(f));
                QTest::keyClick(f, Qt::Key_Escape);
                QCOMPARE(f->text(), other);
                QVERIFY(shown.w->isVisible());
            }
            f->setText(before);
            f->clearFocus();
            QCOMPARE(Messages().Texts + Messages().Questions, QStringList());
        }
        QVERIFY(fields > 0);
    }

    // Where a choice decides the period, its fields show what is used and
    // take no typing that would be ignored: in the individual analysis a
    // macrocycle chosen, or the overview of all macrocycles.
    void periodShowsWhatDecides()
    {
        const TShownWindow shown(*findCase(QStringLiteral("Individualanalyse")));
        QVERIFY(shown.exposed);
        auto* athlete = Child<TTeIDComboBox>(shown.w, "awspid");
        auto* cycle = Child<TTeIDComboBox>(shown.w, "awmazid");
        auto* from = Child<TTeWoEdit>(shown.w, "wovon");
        auto* to = Child<TTeWoEdit>(shown.w, "wobis");
        const auto choose = chooseIndex;
        choose(athlete, athlete->findText(QStringLiteral("Müller-Lüdenscheidt, Karl-Heinz")));
        choose(cycle, 0);
        QVERIFY(from->isEnabled() && to->isEnabled());
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, "012008");
        choose(cycle, 1);
        QCOMPARE(cycle->GetID(), QString("M1"));
        // the cycle's weeks: 05.11.2007 to 02.03.2008
        QCOMPARE(from->text(), QString("45/2007"));
        QCOMPARE(to->text(), QString("09/2008"));
        QVERIFY(!from->isEnabled() && !to->isEnabled());
        // no cycle: the period is typed again
        choose(cycle, 0);
        QVERIFY(from->isEnabled() && to->isEnabled());
        QCOMPARE(from->text(), QString("45/2007"));
        // the overview of all macrocycles goes over each one's weeks
        auto* all = Child<QCheckBox>(shown.w, "alle_maz");
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(all->isChecked());
        QVERIFY(!from->isEnabled() && !to->isEnabled());
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(from->isEnabled() && to->isEnabled());
        QCOMPARE(Messages().Texts, QStringList());
    }

    // Report pages at the width of a portrait page: no number broken in its cell.
    void reportNumbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Wochenplan") << "Wochenplan";
        QTest::newRow("Individualanalyse") << "Individualanalyse";
    }
    void reportNumbers()
    {
        QFETCH(QString, kind);
        TFWndHtml w(nullptr);
        if (kind == "Wochenplan") {
            QVERIFY(w.Build(TWochenplanParams{kSpid, kWeek, QStringLiteral("I")}));
        } else {
            TIndividualanalyseParams p;
            p.Spid = kSpid;
            p.From = "03/2008";
            p.To = "06/2008";
            p.Spi = "I";
            p.Reference = "kg";
            QVERIFY(w.Build(p));
        }
        QVERIFY(w.CurrentPage().join("").contains("220"));
        QTextDocument doc;
        doc.setHtml(THtmlViewer::NormalizeHtml(w.CurrentPage()));
        for (int width : {500, 650, 900}) {
            const QStringList broken = brokenNumbers(doc, width);
            QVERIFY2(broken.isEmpty(), qPrintable(QString::number(width) + ": " + broken.join(" | ")));
        }
    }

    // The squad of years on top of the fixture. The build runs this once and
    // keeps the folder, which the report checks start on (tests/CMakeLists.txt):
    // copying the folder is far cheaper than generating the squad for each.
    void squadOfYears()
    {
        generateSquad();
        QCOMPARE(Mysql2()->QueryInt("SELECT COUNT(*) FROM sp WHERE spid LIKE \"athlet%_bench\""), 3);
        QCOMPARE(Mysql2()->QueryValue("SELECT CONCAT(YEAR(MIN(wodate)),'-',YEAR(MAX(wodate))) FROM te_ueb WHERE spid="
                                      + TMysqlObj::Quote(kAthlete)),
                 QStringLiteral("2005-2024"));
        KeepTestFolder();
    }

    // Every report kind on years of generated data, shown as the report
    // window shows it at the size it remembers from an earlier report and
    // as the paper gets it: no number, name or mark breaks inside its cell,
    // a table wider than the view can be scrolled to its right edge, and
    // stored texts show as typed.
    // A new report kind cannot miss the table of report cases.
    void everyReportKindIsACase()
    {
        QSet<quint8> kinds;
        for (const TReportCase& c : reportCases())
            kinds << ReportKind(c.params);
        QCOMPARE(kinds.size(), int(std::variant_size_v<TReportParams>));
    }

    void reportCells_data()
    {
        QTest::addColumn<QString>("name");
        for (const TReportCase& c : reportCases())
            QTest::newRow(c.name) << QString::fromUtf8(c.name);
    }
    void reportCells()
    {
        QFETCH(QString, name);
        const TReportCase* c = findReport(name);
        QVERIFY(c);
        Messages().Clear();
        TFWndHtml w(nullptr);
        w.resize(800, 800);
        w.show();
        QVERIFY(WaitExposed(&w));
        QVERIFY(w.Build(c->params));
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        // on screen as a text browser showed the page, at the top and at the
        // far end, and scrolling exactly to the page's end
        {
            TPageReferee referee(w.VHtml, WorkDir());
            LOM_TRY_VERIFY(w.VHtml->IsPageShown());
            QCOMPARE(referee.Differing({0, 0}), 0);
            QCOMPARE(referee.Differing({INT_MAX, INT_MAX}), 0);
            QCOMPARE(w.VHtml->verticalScrollBar()->maximum(),
                     qMax(0, int(w.VHtml->document()->size().height()) - w.VHtml->viewport()->height()));
            w.VHtml->horizontalScrollBar()->setValue(0);
            w.VHtml->verticalScrollBar()->setValue(0);
        }
        // a long page's first screen, drawn from its preview while the page
        // is read, is the page's own, in this window and on a large screen
        for (const QSize& view : {w.VHtml->viewport()->size(), QSize(1900, 950)}) {
            TPagePreview preview;
            QCOMPARE(PreviewDiffers(w.VHtml->Lines(), WorkDir(), view, preview), 0);
        }
        QTextDocument* doc = w.VHtml->document();
        const QString shown = doc->toPlainText();
        QVERIFY2(shown.count(QRegularExpression(QStringLiteral("\\d"))) > 20, qPrintable(shown));
        for (const QString& text : c->shown)
            QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" not shown:\n") + shown.left(2000)));
        QCoreApplication::processEvents();
        QStringList faults = wrapFaults(*doc);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("on screen:\n  ") + faults.join(QStringLiteral("\n  "))));
        const int reach = w.VHtml->viewport()->width() + w.VHtml->horizontalScrollBar()->maximum();
        QVERIFY2(doc->size().width() <= reach + 1,
                 qPrintable(QStringLiteral("%1 wide, %2 reached").arg(doc->size().width()).arg(reach)));
        // on paper
        ApplyPrintSettings(Printer());
        const THtmlPaginator pages(doc, Printer());
        QVERIFY(pages.PageCount() > 0);
        auto* paper = const_cast<QTextDocument*>(pages.Document());
        faults = wrapFaults(*paper);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("on paper:\n  ") + faults.join(QStringLiteral("\n  "))));
        // sheets side by side meet between the columns
        for (const THtmlPaginator::TSheetBand& band : pages.Bands())
            for (int i = 1; i + 1 < band.Edges.size(); ++i) {
                const QStringList cut = linesThrough(*paper, band.Top, band.Bottom, band.Edges[i]);
                QVERIFY2(cut.isEmpty(),
                         qPrintable(QStringLiteral("sheet edge through: ") + cut.join(QStringLiteral(" | "))));
            }
        // LOM_REPORT_SHOTS=<folder>: the window and the print-out of every
        // report kind into that folder, to look at them
        if (const QByteArray dir = qgetenv("LOM_REPORT_SHOTS"); !dir.isEmpty()) {
            const QString base = QString::fromLocal8Bit(dir) + QLatin1Char('/') + name;
            w.grab().save(base + QStringLiteral(".png"));
            Printer()->setOutputFormat(QPrinter::PdfFormat);
            Printer()->setOutputFileName(base + QStringLiteral(".pdf"));
            QVERIFY(WorkOnPages(PrintPageOf(*w.VHtml), Printer(), QStringLiteral("Ausdruck"),
                                [](TPrintPages& sheets, const std::function<bool(int, int)>& progress) {
                                    return sheets.Print(progress);
                                }));
            qInfo("%s: %d pages, %d across, scale %.2f, %s", qPrintable(name), pages.PageCount(), pages.Columns(),
                  pages.Scale(), Printer()->pageLayout().orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
        }
    }

    // Every report kind printed, and a page of a table of years of weeks,
    // printed in blocks of a year's weeks: each sheet, beside the first or
    // below it, begins with the page's caption, shows the header rows and
    // the label columns of its table, weeks with their year where the
    // weeks run over more than one year, and ends with its number of the
    // print-out's sheets (read back from the PDF file by pdftotext). Every
    // cell of the table of weeks is on exactly one sheet, the legend is
    // printed once, and a table's weeks are spread over its sheets: none
    // holds a week or two beside sheets that have room. Five years and a
    // week end in a block one column wider than the first, which decides
    // how many weeks a sheet holds. No sheet ends with the heading of a
    // table that begins on the next one: tables of many heights under
    // headings bring every place of a page's end.
    void reportSheets_data()
    {
        reportCells_data();
        QTest::newRow("Wochen von fünf Jahren") << QString("5 years");
        QTest::newRow("Wochen von fünf Jahren und einer") << QString("5 years and a week");
        QTest::newRow("Tabellen unter Überschriften") << QString("headed tables");
    }
    void reportSheets()
    {
        QFETCH(QString, name);
        static const TReportCase weeksOfYears{"Wochen von fünf Jahren", {}, {}, {"Übersicht Müller"}, "Woche",
                                              "Übung \\d+", true};
        static const TReportCase headedTables{"Tabellen unter Überschriften", {}, {}, {"Übersicht Müller"}, "Woche",
                                              "Übung \\d+"};
        const bool weeksOfYearsPage = name.startsWith(QLatin1String("5 years"));
        const TReportCase* c = weeksOfYearsPage ? &weeksOfYears
                               : name == QLatin1String("headed tables") ? &headedTables
                                                                        : findReport(name);
        QVERIFY(c);
        TFWndHtml w(nullptr);
        w.resize(800, 800);
        QStringList page;
        if (c == &headedTables) {
            HtmlHead(page);
            page << QStringLiteral("<div class=g_fett>Übersicht Müller</div>");
            for (int t = 1; t <= 24; ++t) {
                page << QStringLiteral("<BR><div class=n_fett_left>Tabelle %1</div>").arg(t);
                page << QStringLiteral("<table bgcolor=\"#000000\" cellspacing=1 cellpadding=1>");
                QString head = QStringLiteral("<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Woche</td>");
                for (int k = 1; k <= 10; ++k)
                    head += QStringLiteral("<td class=n_fett>%1.</td>").arg(k, 2, 10, QLatin1Char('0'));
                page << head + QStringLiteral("</tr>");
                for (int r = 0; r < 2 + t % 7; ++r) {
                    QString row = QStringLiteral("<tr class=n bgcolor=\"#FFFFFF\"><td class=n_fett_left>Übung %1</td>")
                                      .arg(r + 1);
                    for (int k = 1; k <= 10; ++k)
                        row += QStringLiteral("<td class=n>%1</td>").arg(t * 100 + k);
                    page << row + QStringLiteral("</tr>");
                }
                page << QStringLiteral("</table>");
            }
            HtmlFoot(page);
            w.ShowPage(page);
        } else if (weeksOfYearsPage) {
            page = WeeksOfYearsPage(20, 5);
            if (name.endsWith(QLatin1String("a week"))) {
                // 01/2010 after the fifth year's weeks, each row's figure
                // numbered on as WeeksOfYearsPage numbers them
                const QString exercise = QStringLiteral(">Übung ");
                for (QString& line : page) {
                    QString cell;
                    if (line.contains(QLatin1String("<td class=n_fett>52/2009</td>")))
                        cell = QStringLiteral("<td class=n_fett>01/2010</td>");
                    else if (line.contains(exercise))
                        cell = QStringLiteral("<td class=n>%1</td>")
                                   .arg(line.section(exercise, 1).section(QLatin1Char('<'), 0, 0).toInt() * 1000 + 260);
                    if (!cell.isEmpty())
                        line.replace(QLatin1String("</tr>"), cell + QStringLiteral("</tr>"));
                }
            }
            w.ShowPage(page);
        } else {
            QVERIFY(w.Build(c->params));
            page = w.CurrentPage();
        }
        const QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sheets.pdf"));
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->setOutputFileName(file);
        ApplyPrintSettings(Printer());
        int count = 0, parts = 0;
        QVERIFY(WorkOnPages(PrintPageOf(*w.VHtml), Printer(), QStringLiteral("Ausdruck"),
                            [&](TPrintPages& pages, const std::function<bool(int, int)>& progress) {
                                count = pages.PageCount();
                                parts = pages.Parts();
                                return pages.Print(progress);
                            }));
        if (weeksOfYearsPage)
            QVERIFY(parts > 1);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(-1));
        QStringList sheets = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (sheets.size() > 1 && sheets.last().trimmed().isEmpty())
            sheets.removeLast();
        QCOMPARE(sheets.size(), count);
        const QRegularExpression header(c->header), labels(c->labels);
        static const QRegularExpression withYear(QStringLiteral("\\b\\d\\d/20\\d\\d\\b"));
        static const QRegularExpression bareWeek(QStringLiteral("(^|\\s)\\d\\d\\.(\\s|$)"));
        for (int i = 0; i < sheets.size(); ++i) {
            const QString& sheet = sheets[i];
            const QString where = QStringLiteral("sheet %1 of %2 (%3 parts):\n").arg(i + 1).arg(sheets.size())
                                      .arg(parts) + sheet.left(600);
            QStringList lines = sheet.split(QLatin1Char('\n'));
            lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
            QVERIFY2(!lines.isEmpty(), qPrintable(QStringLiteral("nothing on ") + where));
            QVERIFY2(lines.first().contains(c->caption.first()),
                     qPrintable(QStringLiteral("no caption at the top of ") + where));
            qsizetype at = 0;
            for (const QString& part : c->caption) {
                at = sheet.indexOf(part, at);
                QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" not in the caption of ").arg(part) + where));
            }
            QCOMPARE(lines.last().trimmed(), QStringLiteral("Seite %1 von %2").arg(i + 1).arg(sheets.size()));
            QVERIFY2(sheet.contains(header), qPrintable(QStringLiteral("no header rows on ") + where));
            QVERIFY2(sheet.contains(labels), qPrintable(QStringLiteral("no label columns on ") + where));
            if (c->years) {
                QVERIFY2(sheet.contains(withYear), qPrintable(QStringLiteral("no week with its year on ") + where));
                QVERIFY2(!sheet.contains(bareWeek), qPrintable(QStringLiteral("a week without its year on ") + where));
            }
        }
        const QString all = sheets.join(QLatin1Char('\n'));
        // the legend and what fits one sheet as often as on the page; no
        // sheet ends with the heading of a table (the line right above the
        // table's header) that goes on on the next
        {
            QTextDocument doc;
            doc.setHtml(THtmlViewer::NormalizeHtml(page));
            const QString shown = doc.toPlainText();
            QSet<QString> headings;
            QStringList plain = shown.split(QLatin1Char('\n'));
            plain.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
            for (int i = 0; i + 1 < plain.size(); ++i)
                if (plain[i + 1].contains(header) && !plain[i].contains(header))
                    headings << plain[i].simplified();
            for (int i = 0; i + 1 < sheets.size(); ++i) {
                QStringList lines = sheets[i].normalized(QString::NormalizationForm_KC).split(QLatin1Char('\n'));
                lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
                const QString last = lines.value(lines.size() - 2).simplified();
                QVERIFY2(!headings.contains(last),
                         qPrintable(QStringLiteral("sheet %1 ends with the heading \"%2\"").arg(i + 1).arg(last)));
            }
            QStringList once = c->once;
            once << QStringLiteral("Wh: 1)") << QStringLiteral("Mhg: 1)") << QStringLiteral("BW: 1)")
                 << QStringLiteral("SG: 1)");
            for (const QString& caption : std::as_const(once))
                QVERIFY2(all.count(caption) == shown.count(caption),
                         qPrintable(QStringLiteral("\"%1\" printed %2 times, on the page %3 times")
                                        .arg(caption).arg(all.count(caption)).arg(shown.count(caption))));
        }
        // the weeks of a table of years spread over its sheets
        if (c->years) {
            static const QRegularExpression week(QStringLiteral("\\b\\d\\d/\\d{4}\\b"));
            QList<int> weeks;
            for (const QString& sheet : std::as_const(sheets)) {
                QSet<QString> on;
                for (auto it = week.globalMatch(sheet); it.hasNext();)
                    on << it.next().captured();
                if (!on.isEmpty())
                    weeks << int(on.size());
            }
            const auto [fewest, most] = std::minmax_element(weeks.begin(), weeks.end());
            QVERIFY2(weeks.isEmpty() || *fewest * 2 >= *most,
                     qPrintable(QStringLiteral("weeks on the sheets: ") + [&] {
                         QStringList n;
                         for (const int k : std::as_const(weeks))
                             n << QString::number(k);
                         return n.join(QLatin1Char(' '));
                     }()));
        }
        if (weeksOfYearsPage) {
            // each week and each figure once: none lost or doubled where
            // the blocks or the sheets beside each other meet
            static const QRegularExpression week(QStringLiteral("\\b\\d\\d/\\d{4}\\b"));
            static const QRegularExpression figure(QStringLiteral("(?<![\\d/])\\d{4,5}(?![\\d/])"));
            QHash<QString, int> seen;
            for (const QRegularExpression& re : {week, figure})
                for (auto it = re.globalMatch(all); it.hasNext();)
                    ++seen[it.next().captured()];
            QStringList wrong;
            int cells = 0;
            for (const QRegularExpression& re : {week, figure})
                for (auto it = re.globalMatch(page.join(QLatin1Char('\n'))); it.hasNext(); ++cells)
                    if (const QString cell = it.next().captured(); seen.value(cell) != 1)
                        wrong << QStringLiteral("%1 (%2 times)").arg(cell).arg(seen.value(cell));
            QCOMPARE(cells, 21 * (5 * 52 + (name.endsWith(QLatin1String("a week")) ? 1 : 0)));
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QStringLiteral(", "))));
            QCOMPARE(seen.size(), cells);
        }
    }
};

LOM_WINDOW_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
