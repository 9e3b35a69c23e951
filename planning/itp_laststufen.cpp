/*
 * Edits the ITP load-level table of one exercise for the athlete and framework plan chosen in the
 * settings. The table's content lives in m_tabelle; zeigen copies it into the grid, and typed
 * values return through the shared editor to m_tabelle.Eingabe. The rules of a row are checked by
 * zeileAbschliessen only when the row is left, so its cells can be typed in any order. Changing
 * the exercise number, closing, showing the report or taking a template first saves a changed
 * table; a failed save keeps the window and its edits. m_changed tracks unsaved edits from load to
 * save.
 */
#include "itp_laststufen.h"

#include "awsp_maz.h"
#include "itp_vorlage.h"
#include "forms.h"
#include "reportsections.h"
#include "inifile.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "numbers.h"
#include "teunit.h"
#include "makrozyklus.h"
#include "tegrid.h"
#include "teclickedit.h"
#include "teuebedit.h"
#include "ui_itp_laststufen.h"
#include "wndhtml.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QColor kFest(0xFB, 0xCC, 0x40);
const QColor kGerade(0xFB, 0xFE, 0x81);
const QColor kUngerade(0xFE, 0xFF, 0xC1);

}  // namespace

TFITP_Laststufen::TFITP_Laststufen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), ui(new Ui::TFITP_Laststufen)
{
    ui->setupUi(this);
    // Athlete and framework plan are read once here and key every load and save.
    const TAwspMaz wahl = ReadAwspMaz(IniFile());
    m_spid = wahl.spid;
    m_mazid = wahl.mazid;
    m_maz = std::make_unique<TMazObj>(TSharedConnection{Mysql()});

    TTeGrid* grid = ui->Grid;
    grid->SetFixedRows(LsHeaderRows);
    grid->SetDefaultRowHeight(21);
    grid->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& rect) { drawCell(p, col, row, rect); };
    grid->OnSelectCell = [this](int col, int row) { GridSelectCell(col, row); };
    grid->OnEditorExit = [this](QWidget*, int, int) { EClickExit(); };
    // navigate rewrites col and row and returns false where the cell does not move.
    grid->OnNavigate = [this](int key, int& col, int& row) { return navigate(key, col, row); };

    m_edit = new TTeClickEdit(grid->viewport());
    m_edit->setObjectName(QStringLiteral("EClick"));
    // Integer editor, 0 to 999, click step 1.
    m_edit->SetMinimum(0);
    m_edit->SetMaximum(999);
    m_edit->SetDezimal(0);
    m_edit->SetClkDiff(QStringLiteral("1"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->hide();

    // Set before the connection exists, so this text is not treated as a change; loading waits for
    // the first show.
    ui->Eueb->setText(QStringLiteral("1"));
    connect(ui->Eueb, &QLineEdit::textChanged, this, [this] {
        if (m_shown)
            EuebChange();
    });
    connect(ui->BVorlage, &QPushButton::clicked, this, &TFITP_Laststufen::BUebernahmeClick);
    connect(ui->BAnsicht, &QPushButton::clicked, this, &TFITP_Laststufen::BAnsichtClick);
    connect(ui->BZurueck, &QPushButton::clicked, this, &TFITP_Laststufen::BzurueckClick);
    connect(ui->BLoeschen, &QPushButton::clicked, this, &TFITP_Laststufen::BLoeschenClick);
    connect(ui->BSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormFX(this);
}

TFITP_Laststufen::~TFITP_Laststufen()
{
    delete ui;
}

TTeGrid* TFITP_Laststufen::Grid() const
{
    return ui->Grid;
}

void TFITP_Laststufen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // The width is a default; the restored position can replace it.
    resize(1024, height());
    RestoreFormPos(this, true);
    EuebChange();
}

void TFITP_Laststufen::done(int result)
{
    // Closing the editor hands the typed value to EClickExit before the row is checked and saved.
    if (ui->Grid->Editor())
        ui->Grid->CloseEditor();
    zeileAbschliessen();
    // the framework plan kept: the window stays with the edits
    if (m_changed && !Laststufen_Sichern())
        return;
    SaveFormPos(this, true);
    QDialog::done(result);
}

void TFITP_Laststufen::EuebChange()
{
    zeileAbschliessen();
    if (m_changed && !Laststufen_Sichern()) {
        // the edits stay on screen, under the exercise they belong to
        const QSignalBlocker quiet(ui->Eueb);
        ui->Eueb->setText(m_ueb);
        return;
    }
    Laststufen_Laden();
}

void TFITP_Laststufen::Laststufen_Laden(const TItpVorlageWahl* vorlage)
{
    // The grid is hidden while the table is loaded and redrawn.
    ui->Grid->hide();
    if (ui->Grid->Editor())
        ui->Grid->CloseEditor();
    m_edit->hide();
    // The trimmed number is kept as the key the later save uses.
    m_ueb = ui->Eueb->text().trimmed();
    // A null template loads the stored levels; otherwise the template's levels are loaded.
    const TLaststufenKopf kopf = LaststufenLaden(*m_maz, *Mysql(), m_spid, m_mazid, m_ueb, m_tabelle, vorlage);
    setWindowTitle(kopf.Titel);
    m_changed = false;
    zeigen();
    ui->Grid->show();
}

bool TFITP_Laststufen::Laststufen_Sichern()
{
    // No exercise number: nothing to write, counted as success.
    if (m_ueb.isEmpty())
        return true;
    // The second connection is used when present, else the main one.
    TMysqlObj& db = Mysql2() ? *Mysql2() : *Mysql();
    const bool written = LaststufenSichern(*m_maz, db, m_spid, m_mazid, m_ueb, m_tabelle);
    // Also counts as success when athlete and plan differ or the number is not above 0 (e.g. "0"),
    // so those cases never hold the window.
    return written || m_spid != m_mazid || TextToInt(m_ueb) <= 0;
}

void TFITP_Laststufen::Laststufen_Pruefen()
{
    m_tabelle.Pruefen();
    zeigen();
}

void TFITP_Laststufen::zeileAbschliessen()
{
    // Below 0 means no row is open.
    const int row = m_tabelle.OffeneZeile();
    if (row < 0)
        return;
    const QString was = m_tabelle.ZeileAbschliessen(row);
    // An empty text means the row was accepted; otherwise the table is redrawn and the message
    // shown.
    if (was.isEmpty())
        return;
    zeigen();
    ShowMsg(was);
}

void TFITP_Laststufen::zeigen()
{
    TTeGrid* grid = ui->Grid;
    const int cols = m_tabelle.ColCount();
    grid->SetColCount(cols);
    grid->SetRowCount(m_tabelle.RowCount());
    for (int r = 0; r < m_tabelle.RowCount(); ++r)
        grid->SetRowHeight(r, 21);
    for (int c = 0; c < cols; ++c) {
        int w = 22;
        // Widths: columns 0-1 (arrows) 15, 2-3 40, ColSumme and after 25, the rest 22.
        if (c <= 1)
            w = 15;
        else if (c <= 3)
            w = 40;
        else if (c >= m_tabelle.ColSumme())
            w = 25;
        grid->SetColWidth(c, w);
    }
    for (int r = 0; r < m_tabelle.RowCount(); ++r)
        for (int c = 0; c < cols; ++c)
            grid->SetCell(c, r, m_tabelle.Cell(c, r));
    grid->viewport()->update();
}

void TFITP_Laststufen::drawCell(QPainter& p, int col, int row, const QRect& rect)
{
    const bool woche = m_tabelle.IsWeekCol(col);
    // Week columns come in pairs: columns 4 and 5 give w = 2 / 2 = 1 (odd colour), columns 6 and 7
    // give w = 2 (even colour).
    const int w = woche ? (col - 2) / 2 : 0;
    QColor farbe = kFest;
    if (row >= LsHeaderRows && woche)
        farbe = w % 2 == 0 ? kGerade : kUngerade;
    QRect flaeche = rect.adjusted(-2, -2, 2, 2);
    QString text = ui->Grid->Cell(col, row);
    // a week's two header cells read as one
    const bool paar = woche && row < 3;
    if (paar) {
        // Example: column 5 paints over column 4's rectangle with column 4's text placed before
        // its own.
        if (col % 2 == 0)
            return;  // its partner paints both
        const QRect wh = ui->Grid->CellRect(col - 1, row);
        flaeche = wh.united(rect).adjusted(-2, -2, 2, 2);
        const QString links = ui->Grid->Cell(col - 1, row);
        text = links.isEmpty() ? text : links + text;
    }
    p.fillRect(flaeche, farbe);
    p.setPen(QColor(192, 192, 192));
    // Outlines the painted area in grey, inset from the overpaint.
    p.drawRect(flaeche.adjusted(2, 2, -3, -3));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(Qt::black);
    if (row >= LsHeaderRows && col <= 1) {
        // the insert arrows: below in column 0, above in column 1
        const QPoint c = rect.center();
        QPolygon pfeil;
        if (col == 0)
            pfeil << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2) << QPoint(c.x(), c.y() + 3);
        else
            pfeil << QPoint(c.x() - 4, c.y() + 3) << QPoint(c.x() + 4, c.y() + 3) << QPoint(c.x(), c.y() - 2);
        p.setBrush(col == 0 ? QColor(0, 110, 0) : QColor(160, 0, 0));
        p.drawPolygon(pfeil);
        return;
    }
    p.drawText(paar ? flaeche.adjusted(2, 2, -2, -2) : rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TFITP_Laststufen::GridSelectCell(int col, int row)
{
    TTeGrid* grid = ui->Grid;
    // Header rows are not editable.
    if (row < LsHeaderRows)
        return;
    if (grid->Editor())
        grid->CloseEditor();
    // a level's week needs both WH and SG: its rules wait until the row is
    // left, so WH may be typed before SG
    if (row != m_tabelle.OffeneZeile() || col <= 1)
        zeileAbschliessen();
    if (col == 0 || col == 1) {
        grid->setEnabled(false);
        if (col == 0)
            m_tabelle.InsertBelow(row);
        else
            m_tabelle.InsertAbove(row);
        // Inserting rechecks the table and redraws it; the new row is unsaved until the next save.
        Laststufen_Pruefen();
        m_changed = true;
        grid->setEnabled(true);
        return;
    }
    // ColSumme and later columns are not editable.
    if (col >= m_tabelle.ColSumme())
        return;
    const bool woche = m_tabelle.IsWeekCol(col);
    // Week cells take two digits and start at 1; other cells take three digits and have no start
    // value.
    m_edit->setMaxLength(woche ? 2 : 3);
    m_edit->SetAnfWert(woche ? QStringLiteral("1") : QString());
    m_edit->setText(m_tabelle.Cell(col, row));
    grid->OpenEditor(m_edit, col, row);
}

void TFITP_Laststufen::EClickExit()
{
    const int col = ui->Grid->EditCol(), row = ui->Grid->EditRow();
    // Only an accepted input marks the table changed and redraws it.
    if (m_tabelle.Eingabe(col, row, m_edit->text())) {
        m_changed = true;
        zeigen();
    }
}

bool TFITP_Laststufen::navigate(int key, int& col, int& row) const
{
    // Example: Down on the last row of column 5 goes to column 6, first data row; Right on the
    // last column goes to LsColKg of the next row.
    const int last = m_tabelle.RowCount() - 1, lastCol = m_tabelle.ColCount() - 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (row < last)
            ++row;
        else if (col < lastCol) {
            ++col;
            row = LsHeaderRows;
        } else
            return false;
        return true;
    case Qt::Key_Up:
        if (row > LsHeaderRows)
            --row;
        else if (col >= 3)
            --col;
        else
            return false;
        return true;
    case Qt::Key_Left:
        if (col >= 3)
            --col;
        else if (row > LsHeaderRows)
            --row;
        else
            return false;
        return true;
    case Qt::Key_Right:
        if (col < lastCol)
            ++col;
        else if (row < last) {
            ++row;
            col = LsColKg;
        } else
            return false;
        return true;
    default:
        return false;
    }
}

void TFITP_Laststufen::BAnsichtClick()
{
    zeileAbschliessen();
    if (m_changed && !Laststufen_Sichern())
        return;
    // the individual analysis' other choices of its last run still apply
    TIndividualanalyseParams params = ReadParamSection<TIndividualanalyseParams>(IniFile());
    params.Spid = m_spid;
    params.Mazid = m_mazid;
    params.WithCompetitionWeek = true;
    params.LoadLevels = true;
    params.LoadLevelExercise = m_ueb;
    params.Spi = QStringLiteral("S");
    params.Reference = QStringLiteral("ziel");
    WriteParamSection(IniFile(), params);
    ShowReport(this, params);
    if (IniFile())
        IniFile()->WriteBool(QStringLiteral("FEinstellungen_Drucken"), QStringLiteral("Querformat"), false);
}

void TFITP_Laststufen::BLoeschenClick()
{
    if (!AskYesNo(TQuestion::DeleteLoadLevels))
        return;
    // The cleared table is only written at the next save.
    m_tabelle.Leeren();
    m_changed = true;
    Laststufen_Pruefen();
}

void TFITP_Laststufen::BzurueckClick()
{
    // Reloading drops every unsaved edit and clears m_changed.
    if (AskYesNo(TQuestion::ReloadData))
        Laststufen_Laden();
}

void TFITP_Laststufen::BUebernahmeClick()
{
    zeileAbschliessen();
    // Asks only when changed; "No" skips saving, and a chosen template then replaces the edits.
    if (m_changed && AskYesNo(TQuestion::SaveData) && !Laststufen_Sichern())
        return;
    ShowItpVorlage(this, true);
    // The window's choice is read back from the ini file.
    const TItpVorlageWahl vorlage = TakeItpVorlage(IniFile());
    if (vorlage.Gewaehlt()) {
        Laststufen_Laden(&vorlage);
        // Loading cleared m_changed; setting it again makes the template's levels be saved later.
        m_changed = true;
    }
}

void OpenItpLaststufen(QWidget* owner)
{
    // Without a chosen plan no window opens.
    if (!ChooseItpPlan(owner))
        return;
    TFITP_Laststufen fenster(owner);
    fenster.exec();
}
