/*
 * Shows one athlete's week of extra information as a grid and writes it back. Row 0 holds weekday
 * names, row 1 the dates, column 0 the item names, and each later row one item read from the
 * definitions file. The first show runs FormActivate, which reads the definitions and loads the
 * week through EwodateChange. Choosing a cell opens a single shared number editor set up from that
 * row's item; its text returns to the cell on editor exit. SaveWeek gathers the grid's cells and
 * writes them when the week changes and in done, so every way of closing saves.
 */
#include "ezusatzinfo2.h"

#include "konst.h"
#include "message.h"
#include "mysqlobj.h"
#include "dates.h"
#include "sportlerdaten.h"
#include "tegrid.h"
#include "teclickedit.h"
#include "tewoedit.h"
#include "ui_ezusatzinfo2.h"

#include <QDate>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor kFixedColour(251, 204, 64);
const QColor kOddRowColour(251, 254, 129);
const QColor kEvenRowColour(254, 255, 193);

}  // namespace

TFEZusatzinfo2::TFEZusatzinfo2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), ui(new Ui::TFEZusatzinfo2)
{
    ui->setupUi(this);
    Ewodate = ui->Ewodate;
    Grid = ui->Grid;
    BSchliessen = ui->BSchliessen;
    BAnsicht = ui->BAnsicht;
    // The view button is never shown in this window.
    BAnsicht->hide();

    // One editor for all cells, parented to the grid and hidden until OpenEditor places it.
    EClick = new TTeClickEdit(Grid);
    EClick->setObjectName(QStringLiteral("EClick"));
    EClick->setAlignment(Qt::AlignCenter);
    EClick->setFrame(false);
    EClick->hide();

    // Two fixed rows for weekday and date, one fixed column for the item names.
    Grid->SetFixedRows(2);
    Grid->SetFixedCols(1);
    Grid->SetDefaultRowHeight(22);
    Grid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) { GridDrawCell(p, c, r, rect); };
    Grid->OnSelectCell = [this](int c, int r) { GridSelectCell(c, r); };
    Grid->OnEditorExit = [this](QWidget*, int c, int r) { EClickExit(c, r); };

    connect(Ewodate, &QLineEdit::textChanged, this, [this] { EwodateChange(); });
    connect(BSchliessen, &QPushButton::clicked, this, &TFEZusatzinfo2::BSchliessenClick);
}

TFEZusatzinfo2::~TFEZusatzinfo2() = default;

void TFEZusatzinfo2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // SetWeek runs before the window is shown; its text change reaches EwodateChange, which
    // ignores it until this flag is set, so the week is loaded once here.
    if (!m_activated)
        FormActivate();
}

bool TFEZusatzinfo2::FormActivate()
{
    // Set first so the EwodateChange call at the end passes its guard.
    m_activated = true;
    QString error;
    if (!EnsureZusatzinfoFile(&error) || !ReadZusatzinfoDefs(m_defs, &error)) {
        ShowMsg(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen oder angelegt werden: %2")
                    .arg(ZusatzinfoFileName(), error));
        return false;
    }
    QStringList refused;
    // Items whose code cannot be stored are only reported; the week is still loaded.
    for (const TZusatzinfoDef& d : m_defs)
        if (!d.Code.isEmpty() && !d.Storable())
            refused << d.Code;
    if (!refused.isEmpty())
        ShowMsg(QStringLiteral("Die Werte folgender Einträge der Datei \"%1\" können nicht gespeichert werden, weil ihr Code "
                               "länger als %2 Zeichen ist oder Zeichen enthält, die die Datenbank nicht aufnimmt: %3")
                    .arg(ZusatzinfoFileName())
                    .arg(kZusatzinfoCodeWidth)
                    .arg(refused.join(QStringLiteral(", "))));
    EwodateChange();
    return true;
}

void TFEZusatzinfo2::EwodateChange()
{
    if (!m_activated || !Ewodate->HoldsAllowedValue())
        return;
    // Saves before m_monday changes, so the old week's cells are written under the old Monday.
    SaveWeek();
    Grid->CloseEditor();
    EClick->hide();
    m_monday = TMysqlObj::WeekToSql(Ewodate->text());
    // Without a valid Monday or an athlete nothing is loaded; SaveWeek then skips writing.
    if (m_monday.isEmpty() || Spid.isEmpty())
        return;
    loadWeek();
}

void TFEZusatzinfo2::loadWeek()
{
    if (Mysql())
        setWindowTitle(AthleteFullName(*Mysql(), Spid));
    // Eight columns: names plus seven days; rows: two header rows plus one per item.
    Grid->SetColCount(8);
    Grid->SetRowCount(m_defs.size() + 2);
    Grid->ClearCells();
    Grid->SetColWidth(0, 120);
    const QDate monday = QDate::fromString(m_monday, QStringLiteral("yyyy-MM-dd"));
    for (int c = 1; c <= 7; ++c) {
        Grid->SetColWidth(c, 70);
        Grid->SetCell(c, 0, WeekdayNames.value(c - 1));
        // Column c shows Monday plus c-1 days, e.g. column 3 is Wednesday.
        Grid->SetCell(c, 1, DateToStr(monday.addDays(c - 1)));
    }
    for (int i = 0; i < m_defs.size(); ++i)
        Grid->SetCell(0, i + 2, m_defs[i].Name);
    if (!Mysql())
        return;
    const TZusatzinfoWeek week = LoadZusatzinfoWeek(*Mysql(), Spid, m_monday, m_defs);
    for (int i = 0; i < week.size(); ++i)
        for (int d = 0; d < 7; ++d)
            Grid->SetCell(d + 1, i + 2, week[i][d]);
}

void TFEZusatzinfo2::SaveWeek()
{
    Grid->CloseEditor();
    // Without a cell chosen since the last save, nothing is written.
    if (!m_changed)
        return;
    if (Mysql() && !Spid.isEmpty() && !m_monday.isEmpty()) {
        // Every item gets seven day slots, filled from the trimmed cell texts.
        TZusatzinfoWeek week(m_defs.size(), QStringList(7, QString()));
        for (int i = 0; i < m_defs.size(); ++i)
            for (int d = 0; d < 7; ++d)
                week[i][d] = Grid->Cell(d + 1, i + 2).trimmed();
        SaveZusatzinfoWeek(*Mysql(), Spid, m_monday, m_defs, week, Mysql()->User());
    }
    m_changed = false;
}

void TFEZusatzinfo2::GridDrawCell(QPainter& p, int col, int row, const QRect& rect)
{
    QColor colour;
    if (row < Grid->FixedRows() || col < Grid->FixedCols())
        colour = kFixedColour;
    else
        colour = (row % 2) ? kOddRowColour : kEvenRowColour;
    // painting 2 pixels beyond the cell hides the grid lines
    p.fillRect(rect.adjusted(-2, -2, 2, 2), colour);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, Grid->Cell(col, row));
}

void TFEZusatzinfo2::GridSelectCell(int col, int row)
{
    // Only data cells open the editor: a day column and a row that has an item.
    if (col < 1 || row < 2 || row - 2 >= m_defs.size())
        return;
    Grid->CloseEditor();
    EClick->clear();
    const TZusatzinfoDef& def = m_defs[row - 2];
    // a shown value longer than the typing limit must not be cut off
    const QString text = Grid->Cell(col, row);
    // Example: item length 3 and cell text "1234" gives a limit of 4; a length of 0 or less gives
    // 32767, the usual line-edit limit.
    EClick->setMaxLength(def.Length > 0 ? qMax(def.Length, int(text.size())) : 32767);
    EClick->SetDezimal(def.Dezimal);
    EClick->SetMinimum(def.Minimum);
    EClick->SetMaximum(def.Maximum);
    EClick->SetAnfWert(def.AnfWert);
    EClick->SetClkDiff(def.ClkDiff);
    EClick->setText(text);
    Grid->OpenEditor(EClick, col, row);
    // Choosing a cell alone marks the week as changed, even if nothing is typed.
    m_changed = true;
}

void TFEZusatzinfo2::EClickExit(int col, int row)
{
    // 0 and below are no values; only deleting the text empties a cell
    if (EClick->IntValue() > 0 || EClick->text().isEmpty())
        Grid->SetCell(col, row, EClick->text());
}

void TFEZusatzinfo2::BSchliessenClick()
{
    reject();  // saves on the way out
}

void TFEZusatzinfo2::done(int result)
{
    // the editor's value reaches its cell when the editor is closed
    SaveWeek();
    QDialog::done(result);
}

void TFEZusatzinfo2::SetWeek(const QString& weekText)
{
    Ewodate->setText(weekText);
}

void ShowZusatzinfo(QWidget* owner, const QString& weekText, const QString& spid)
{
    // Lives on the stack: exec runs modally and the window is freed on return.
    TFEZusatzinfo2 w(owner);
    w.SetWeek(weekText);
    w.SetAthlete(spid);
    w.exec();
}
