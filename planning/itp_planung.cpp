/*
 * Binds one ITP plan (TItpGrid m_plan) to a grid control, three in-place editors, a remark memo,
 * an HTML page of key figures and an optional chart info window. The constructor connects the
 * grid's draw, select, editor-exit and navigation callbacks to m_plan and this window, reads spid
 * and mazid from section awsp_maz, opens the engine and takes a backup copy. The first show fills
 * the group combo and calls Grid_Laden, which reloads m_plan and rebuilds columns and spans;
 * refreshCells then copies every cell, the figures and the chart. Changing the group, swapping
 * weeks, the report and the chart editor each call Grid_Sichern first and stop when it returns
 * false, so unwritten edits stay on screen.
 */
#include "itp_planung.h"
#include "itp_vorlage.h"

#include "htmlviewer.h"
#include "itp_planung_grafik.h"
#include "forms.h"
#include "inifile.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "report.h"
#include "files.h"
#include "tebeledit.h"
#include "teclickedit.h"
#include "tegrid.h"
#include "ui_itp_planung.h"
#include "itpreportfenster.h"
#include "reportsections.h"
#include "wndinfo_itp.h"
#include "awsp_maz.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QPushButton>

#include <cmath>

namespace {

// Ini section holding the five editable group names under the keys "0" to "4"; the destructor
// writes them and FormShow reads them back.
const QString kSection = QStringLiteral("FITP_Planung");
// Header rows and average rows use kHeadColour; body cells alternate between the other two by
// colour group.
const QColor kHeadColour(0xFB, 0xCC, 0x40);
const QColor kEvenColour(0xFB, 0xFE, 0x81);
const QColor kOddColour(0xFE, 0xFF, 0xC1);
// The textChanged handler cuts the memo to this many characters.
constexpr int kRemarkLength = 1000;

// The arrow of a swap column: pointing down (with the next week) or up.
void drawArrow(QPainter& p, const QRect& cell, bool down)
{
    const QPointF c = QRectF(cell).center();
    QPainterPath path;
    // w and h are half sizes, so the triangle is 10 by 9 pixels, centred in the cell.
    const double w = 5, h = 4.5;
    if (down) {
        path.moveTo(c.x() - w, c.y() - h);
        path.lineTo(c.x() + w, c.y() - h);
        path.lineTo(c.x(), c.y() + h);
    } else {
        path.moveTo(c.x() - w, c.y() + h);
        path.lineTo(c.x() + w, c.y() + h);
        path.lineTo(c.x(), c.y() - h);
    }
    path.closeSubpath();
    // The hint stays set on the painter for anything drawn after the arrow in the same cell.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, QColor(0x80, 0x40, 0x00));
}

// The symbol of a chart-row cell: three bars and a line.
void drawChartSymbol(QPainter& p, const QRect& cell)
{
    // o is the symbol's lower-left corner, 9 pixels left of and 8 below the centre; the bars start
    // at x offsets 1, 7 and 13 and are 8, 13 and 10 pixels high, so the symbol is about 17 pixels
    // wide.
    const QPoint o(cell.center().x() - 9, cell.center().y() + 8);
    p.fillRect(QRect(o.x() + 1, o.y() - 8, 4, 8), QColor(0x33, 0x66, 0xCC));
    p.fillRect(QRect(o.x() + 7, o.y() - 13, 4, 13), QColor(0x33, 0x66, 0xCC));
    p.fillRect(QRect(o.x() + 13, o.y() - 10, 4, 10), QColor(0x33, 0x66, 0xCC));
    p.setPen(QPen(QColor(0xCC, 0x00, 0x00), 2));
    p.drawLine(o.x() + 2, o.y() - 12, o.x() + 9, o.y() - 16);
    p.drawLine(o.x() + 9, o.y() - 16, o.x() + 16, o.y() - 13);
}

}  // namespace

TFITP_Planung::TFITP_Planung(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      ui(new Ui::TFITP_Planung)
{
    ui->setupUi(this);
    // These pointers only alias widgets the form owns.
    Grid = ui->Grid;
    EAWUebung = ui->EAWUebung;
    Challe_Wochen = ui->Challe_Wochen;
    BChart = ui->BChart;
    BUebernahme = ui->BUebernahme;
    BAnsicht = ui->BAnsicht;
    Bzurueck = ui->Bzurueck;
    BLoeschen = ui->BLoeschen;
    BSchliessen = ui->BSchliessen;
    VHtml = ui->VHtml;
    bem = ui->bem;

    // The three editors are hidden children of the grid until Grid->OpenEditor places one over a
    // cell.
    EBel = new TTeBelEdit(Grid);
    EBel->setObjectName(QStringLiteral("EBel"));
    EWKLG = new QLineEdit(Grid);
    EWKLG->setObjectName(QStringLiteral("EWKLG"));
    // GridSelectCell sets the length again from each cell's editor description.
    EWKLG->setMaxLength(5);
    EClick = new TTeClickEdit(Grid);
    EClick->setObjectName(QStringLiteral("EClick"));
    EClick->SetMinimum(0);
    EClick->SetMaximum(999);
    for (QLineEdit* e : {static_cast<QLineEdit*>(EBel), EWKLG, static_cast<QLineEdit*>(EClick)}) {
        e->setAlignment(Qt::AlignCenter);
        e->setFrame(false);
        e->hide();
    }

    // Rows 0 and 1 are the header: GridDrawCell colours them as such and Wochen_Tauschen counts
    // weeks from row 2.
    Grid->SetFixedRows(2);
    Grid->SetFixedCols(0);
    Grid->SetDefaultRowHeight(21);
    Grid->SetWheelEnabled(false);
    Grid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) { GridDrawCell(p, c, r, rect); };
    Grid->OnSelectCell = [this](int c, int r) { GridSelectCell(c, r); };
    Grid->OnEditorExit = [this](QWidget* e, int c, int r) { EditorExit(e, c, r); };
    // The plan decides where a key moves the selection, changing col and row through their
    // references.
    Grid->OnNavigate = [this](int key, int& c, int& r) { return m_plan.Navigate(key, c, r); };

    connect(EAWUebung, QOverload<int>::of(&QComboBox::activated), this, [this] { EAWUebungChange(); });
    // The checkbox only recomputes the figures of the loaded plan; nothing is reloaded.
    connect(Challe_Wochen, &QCheckBox::toggled, this, [this](bool on) {
        m_plan.AllWeeks = on;
        m_plan.KeyFigures();
        refreshCells();
    });
    // Cutting the text calls setPlainText, which runs this handler once more; that pass finds 1000
    // characters and only stores them. Pasting 1200 characters leaves the first 1000.
    connect(bem, &QPlainTextEdit::textChanged, this, [this] {
        QString t = bem->toPlainText();
        if (t.size() > kRemarkLength) {
            t.truncate(kRemarkLength);
            bem->setPlainText(t);
            bem->moveCursor(QTextCursor::End);
        }
        m_plan.Remark = t;
    });
    // Enter belongs to the grid's editors, never to a button
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Bzurueck, &QPushButton::clicked, this, &TFITP_Planung::BzurueckClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFITP_Planung::BLoeschenClick);
    connect(BAnsicht, &QPushButton::clicked, this, &TFITP_Planung::BAnsichtClick);
    connect(BUebernahme, &QPushButton::clicked, this, &TFITP_Planung::BUebernahmeClick);
    connect(BSchliessen, &QPushButton::clicked, this, &TFITP_Planung::BSchliessenClick);
    connect(BChart, &QPushButton::clicked, this, &TFITP_Planung::BChartClick);

    // FormCreate: the plan, the weight step, the engine and the undo copies
    if (IniFile()) {
        // Without an ini file spid and mazid stay empty and m_step25 keeps false.
        m_spid = IniFile()->ReadString(QStringLiteral("awsp_maz"), QStringLiteral("spid"), QString());
        m_mazid = IniFile()->ReadString(QStringLiteral("awsp_maz"), QStringLiteral("mazid"), QString());
        // m_step25 is the inverse of steigerung_kg, which defaults to true, so a missing key gives
        // false.
        m_step25 = !IniFile()->ReadBool(QStringLiteral("FEinstellungen"), QStringLiteral("steigerung_kg"), true);
    }
    m_engine = std::make_unique<TMazObj>(TSharedConnection{Mysql()});
    m_engine->OpenMaz(m_spid, QStringLiteral("0"), QStringLiteral("S"), m_mazid, true);
    // A backup is taken only when the engine reports a start date; m_backup then lets Bzurueck
    // restore it and the destructor drop it.
    if (!m_engine->Datvon().isEmpty()) {
        ItpMakeBackup(m_engine->Db1(), m_spid, m_engine->Datvon(), m_engine->Datbis());
        m_backup = true;
    }
    // The width set here applies only when RestoreFormPos does not set another one.
    resize(1024, height());
    RestoreFormPos(this, true);
}

TFITP_Planung::~TFITP_Planung()
{
    // FormDestroy
    Grid->OnEditorExit = nullptr;
    // The statements here and in the engine's destructor let pending events
    // run: a paint must not reach the cells through a half-destroyed window.
    setUpdatesEnabled(false);
    Grid->OnDrawCell = nullptr;
    if (m_backup)
        ItpDropBackup(m_engine->Db1());
    // Only the first five entries are stored; the sixth, the complex group, is added anew by
    // FormShow.
    if (IniFile() && EAWUebung->count() >= 5)
        for (int i = 0; i < 5; ++i)
            IniFile()->WriteString(kSection, QString::number(i), EAWUebung->itemText(i));
    SaveFormPos(this, true);
}

void TFITP_Planung::keyPressEvent(QKeyEvent* e)
{
    // Esc left over from an editor must not close the plan and drop its edits
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFITP_Planung::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // m_shown limits FormShow to the first show, so showing the window again does not reload the
    // grid.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFITP_Planung::FormShow()
{
    // defaults is indexed up to 4 with or without an ini file, so it must hold at least five
    // names.
    const QStringList defaults = ItpDefaultGroups();
    EAWUebung->clear();
    for (int i = 0; i < 5; ++i)
        EAWUebung->addItem(IniFile() ? IniFile()->ReadString(kSection, QString::number(i), defaults[i]) : defaults[i]);
    EAWUebung->addItem(ItpComplexGroup);
    EAWUebung->setCurrentIndex(0);
    // The info window starts hidden; Get_Diagramm ignores it until BChartClick shows it.
    m_info = new TFWndInfo_ITP(this);
    m_info->hide();
    Grid_Laden();
    Grid->setFocus();
}

void TFITP_Planung::Grid_Laden()
{
    Grid->CloseEditor();
    m_plan.AllWeeks = Challe_Wochen->isChecked();
    // The index is kept so EAWUebungChange can put the combo back when saving fails.
    m_groupShown = EAWUebung->currentIndex();
    m_plan.Load(*m_engine, m_spid, m_mazid, EAWUebung->currentText(), m_step25);
    setWindowTitle(m_plan.Caption);
    Grid->ClearSpans();
    Grid->SetColCount(m_plan.ColCount());
    Grid->SetRowCount(m_plan.RowCount());
    // The widths fit three digits of Arial 8 point at 96 dpi (17 pixels);
    // a wider font or a finer screen widens every column alike.
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    // Example: if "000" measures 25.5 pixels, scale is 1.5 and a 20-pixel column becomes 30; scale
    // never drops below 1.
    const double scale = qMax(1.0, QFontMetricsF(f, Grid).horizontalAdvance(QStringLiteral("000")) / 17.0);
    for (int c = 0; c < m_plan.ColCount(); ++c) {
        Grid->SetColWidth(c, int(std::ceil(m_plan.ColWidth(c) * scale)));
        int first;
        // HeaderSpan returns the span's width and its first column in row 0. For a header over
        // columns 3 to 5 the span is set at c = 3 (n = 3, first = 3) and skipped at 4 and 5, where
        // first stays 3.
        const int n = m_plan.HeaderSpan(c, 0, first);
        if (n > 1 && first == c)
            Grid->SetSpan(c, 0, n);
    }
    {
        // the loaded remark is the plan's already
        const QSignalBlocker quiet(bem);
        bem->setPlainText(m_plan.Remark);
    }
    refreshCells();
}

void TFITP_Planung::refreshCells()
{
    // Every cell text is copied again, rows times columns.
    for (int r = 0; r < m_plan.RowCount(); ++r)
        for (int c = 0; c < m_plan.ColCount(); ++c)
            Grid->SetCell(c, r, m_plan.Cell(c, r));
    // The page places its "Bemerkung" heading over the memo by absolute
    // position, which the viewer cannot do; the memo has its own label.
    QStringList page = m_plan.KeyFigureHtml;
    page.removeIf([](const QString& line) { return line.contains(QLatin1String(">Bemerkung</FONT>")); });
    VHtml->LoadLines(page, WorkDir());
    Get_Diagramm();
}

void TFITP_Planung::Get_Diagramm()
{
    if (!m_info || !m_info->isVisible())
        return;
    // The chart follows the column selected last.
    const TItpChartInput in = m_plan.ChartInput(m_selectedCol);
    if (in.hide) {
        m_info->hide();
        return;
    }
    // A series the plan marks as absent is passed as an empty list.
    m_info->Diagramm_Zeigen(in.caption, in.labels, in.hasWh ? in.wh : QStringList(), in.hasMhg ? in.mhg : QStringList(),
                            in.hasBw ? in.bw : QStringList(), in.belMarks, in.wklgMarks);
}

void TFITP_Planung::BChartClick()
{
    if (!m_info)
        return;
    // Toggles the window; Get_Diagramm fills it only when it has just become visible.
    m_info->setVisible(!m_info->isVisible());
    Get_Diagramm();
}

bool TFITP_Planung::Grid_Sichern()
{
    Grid->CloseEditor();
    // An unmodified plan counts as written, without a question.
    if (!m_plan.Modified())
        return true;
    // Answering No writes nothing and leaves the edits in m_plan.
    if (m_plan.Framework() && !AskYesNo(TQuestion::OverwriteFramework))
        return false;
    return m_plan.Save(*Mysql(), Mysql()->User());
}

void TFITP_Planung::GridDrawCell(QPainter& p, int col, int row, const QRect& rect)
{
    // Header colouring covers rows 0 and 1 and every row from AverageRow on. Body group 0 and even
    // groups get kEvenColour, odd groups kOddColour (group 3 is odd, group 2 even), and a negative
    // group keeps the header colour.
    const bool head = row < 2 || row >= m_plan.AverageRow();
    const int group = m_plan.ColourGroup(col);
    QColor colour = kHeadColour;
    if (!head && group == 0)
        colour = kEvenColour;
    else if (!head && group > 0)
        colour = group % 2 ? kOddColour : kEvenColour;
    // painting beyond the cell hides the grid lines inside coloured areas
    p.fillRect(rect.adjusted(-2, -2, 3, 2), colour);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(Qt::black);
    QString text = m_plan.Cell(col, row);
    // In exercise view the header of each exercise column reads "TÜ: " followed by its text.
    if (row == 0 && !m_plan.ComplexView() && m_plan.ExerciseIndex(col) >= 0)
        text = QStringLiteral("TÜ: ") + text;
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    // A cell with both swap directions shows only the down arrow.
    if (m_plan.HasSwapNext(col, row))
        drawArrow(p, rect, true);
    else if (m_plan.HasSwapPrev(col, row))
        drawArrow(p, rect, false);
    if (row == m_plan.ChartRow()) {
        // In complex view a positive chart code gets the symbol; otherwise columns 3 and 4 and
        // exercise fields of kind 2 get it.
        const bool symbol = m_plan.ComplexView() ? m_plan.ChartCode(col) > 0
                                                 : (col == 3 || col == 4 || m_plan.ExerciseField(col) == 2);
        if (symbol)
            drawChartSymbol(p, rect);
    }
    // The dotted focus frame is drawn only while no editor covers the cell.
    if (col == Grid->Col() && row == Grid->Row() && !Grid->Editor()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TFITP_Planung::GridSelectCell(int col, int row)
{
    const TItpEditor e = m_plan.EditorFor(col, row);
    // Swap cells are tested before the editor kind, so a swap arrow never opens an editor.
    if (m_plan.HasSwapNext(col, row)) {
        Grid->CloseEditor();
        Wochen_Tauschen(row, true);
    } else if (m_plan.HasSwapPrev(col, row)) {
        Grid->CloseEditor();
        Wochen_Tauschen(row, false);
    } else if (e.kind == TItpEditor::Bel) {
        EBel->setText(m_plan.Cell(col, row));
        Grid->OpenEditor(EBel, col, row);
    } else if (e.kind == TItpEditor::WkLg) {
        EWKLG->setMaxLength(e.maxLength);
        EWKLG->setText(m_plan.Cell(col, row));
        Grid->OpenEditor(EWKLG, col, row);
    } else if (e.kind == TItpEditor::Click) {
        const QString text = m_plan.Cell(col, row);
        EClick->SetDezimal(e.decimals);
        // a shown value longer than the typing limit must not be cut off
        EClick->setMaxLength(qMax(e.maxLength, int(text.size())));
        EClick->SetAnfWert(e.startValue);
        EClick->SetClkDiff(e.step);
        EClick->setText(text);
        Grid->OpenEditor(EClick, col, row);
    } else {
        Grid->CloseEditor();
        // On the chart row a column with a positive chart code opens the chart editor, which saves
        // and reloads the grid.
        if (row == m_plan.ChartRow() && m_plan.ChartCode(col) > 0)
            OpenChartEditor(m_plan.ChartCode(col));
    }
    // The column is recorded after every branch, including swaps that reloaded the grid.
    m_selectedCol = col;
    Get_Diagramm();
}

void TFITP_Planung::EditorExit(QWidget* editor, int col, int row)
{
    bool changed = false;
    // The click editor's text is entered as a number and the other two as text; cells are
    // refreshed only when the plan reports a change.
    if (editor == EClick)
        changed = m_plan.EnterNumber(col, row, EClick->text());
    else if (editor == EBel)
        changed = m_plan.EnterText(col, row, EBel->text());
    else if (editor == EWKLG)
        changed = m_plan.EnterText(col, row, EWKLG->text());
    if (changed)
        refreshCells();
}

void TFITP_Planung::Wochen_Tauschen(int row, bool next)
{
    // Week index w is the row minus the two header rows: row 5 is week 3, and the down arrow swaps
    // it with week 4. Wodates.value returns an empty date outside the list, so the first week
    // cannot swap upwards nor the last downwards.
    const int w = row - 2;
    const QString a = m_plan.Wodates.value(w), b = m_plan.Wodates.value(next ? w + 1 : w - 1);
    if (a.isEmpty() || b.isEmpty())
        return;
    if (!AskYesNo(TQuestion::SwapWeeks, {TMysqlObj::SqlToWeek(a), TMysqlObj::SqlToWeek(b)}))
        return;
    // what could not be written stays in the grid, which a swap reloads
    if (!Grid_Sichern())
        return;
    // The answer is passed to ItpSwapWeeks as its last argument.
    const bool weekRecords = AskYesNo(TQuestion::SwapWeekRecords);
    ItpSwapWeeks(m_engine->Db1(), m_spid, a, b, weekRecords);
    Grid_Laden();
}

void TFITP_Planung::EAWUebungChange()
{
    // the group's edits are saved before the grid shows another group;
    // edits that were not written keep their group on screen
    BChart->setFocus();
    if (!Grid_Sichern()) {
        // The combo goes back to the group still on screen.
        EAWUebung->setCurrentIndex(m_groupShown);
        return;
    }
    Grid_Laden();
}

void TFITP_Planung::BzurueckClick()
{
    // Without a backup the grid is only reloaded, which drops unwritten edits.
    if (!AskYesNo(TQuestion::UndoAllChanges))
        return;
    Grid->CloseEditor();
    if (m_backup)
        ItpRestoreBackup(m_engine->Db1(), m_spid, m_engine->Datvon(), m_engine->Datbis());
    Grid_Laden();
}

void TFITP_Planung::BLoeschenClick()
{
    Grid->CloseEditor();
    // The plan's date range and the login are taken before the three questions.
    const QString start = m_plan.Start(), end = m_plan.End();
    const QString login = Mysql()->User();
    // All three questions are always asked before anything is written or deleted.
    const bool weekLoads = AskYesNo(TQuestion::DeleteWeekLoads);
    const bool complexes = AskYesNo(TQuestion::DeleteComplexTargets);
    const bool exercises = AskYesNo(TQuestion::DeleteExerciseTargets);
    // Nothing chosen changes nothing, not even what is typed. Otherwise the
    // grid shows the stored plan again: what was typed is written first, so
    // only the parts chosen go.
    if (!(weekLoads || complexes || exercises) || !Grid_Sichern())
        return;
    // Each chosen part gets its own call with only its flag set.
    if (weekLoads)
        ItpDeleteParts(*Mysql(), m_spid, start, end, login, true, false, false);
    if (complexes)
        ItpDeleteParts(*Mysql(), m_spid, start, end, login, false, true, false);
    if (exercises)
        ItpDeleteParts(*Mysql(), m_spid, start, end, login, false, false, true);
    Grid_Laden();
}

void TFITP_Planung::BUebernahmeClick()
{
    Grid->CloseEditor();
    // The plan is written only when it is modified and the user says Yes; a failed write keeps the
    // window, and No lets the reload drop the edits.
    if (m_plan.Modified() && AskYesNo(TQuestion::SaveData) && !Grid_Sichern())
        return;
    ShowItpVorlage(this, false);
    Grid_Laden();
}

void TFITP_Planung::BAnsichtClick()
{
    // the report shows the stored plan and the grid is loaded again after it
    if (!Grid_Sichern())
        return;
    // The group on screen is written to the parameter section; the report's columns are read back
    // from it.
    WriteParamSection(IniFile(), TItpParams{m_spid, m_mazid, EAWUebung->currentText()});
    ShowItpReport(this, TItpParams{m_spid, m_mazid, ReadParamSection<TItpParams>(IniFile()).Columns});
    Grid_Laden();
}

void TFITP_Planung::BSchliessenClick()
{
    if (m_info)
        m_info->hide();
    Grid->CloseEditor();
    // not written (the framework plan kept): the window stays with the edits
    if (m_plan.Modified() && AskYesNo(TQuestion::SaveData) && !Grid_Sichern())
        return;
    reject();
}

void TFITP_Planung::OpenChartEditor(int code)
{
    // The chart window is built before saving; when saving fails it is destroyed without being
    // shown.
    TFITP_Planung_Grafik g(this);
    g.setGeometry(geometry());
    if (!Grid_Sichern())
        return;
    // The engine is opened again so the chart reads the stored plan, then narrowed to the clicked
    // code.
    m_engine->OpenMaz(m_spid, QStringLiteral("0"), QStringLiteral("S"), m_mazid, true);
    m_engine->SetUeb(QString::number(code));
    g.Grafik_Laden(m_engine.get());
    g.exec();
    // Reloading shows what the chart window wrote when it closed.
    Grid_Laden();
}

void OpenItpPlanung(QWidget* owner)
{
    // Nothing opens when the chooser is cancelled.
    if (!ChooseItpPlan(owner))
        return;
    TFITP_Planung w(owner);
    w.exec();
}
