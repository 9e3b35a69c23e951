#include "tegrid.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TTeGrid::TTeGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

TTeGrid::~TTeGrid()
{
    // the editor dies with the viewport; nothing may be taken from it then
    m_editorOpen = false;
    if (m_editor)
        m_editor->removeEventFilter(this);
}

// --- shape -------------------------------------------------------------------------

void TTeGrid::SetColCount(int n)
{
    n = qMax(0, n);
    const int old = m_colWidths.size();
    m_colWidths.resize(n);
    for (int c = old; c < n; ++c)
        m_colWidths[c] = DefaultColWidth;
    for (auto& row : m_cells)
        row.resize(n);
    if (m_col >= n)
        m_col = -1;
    updateScrollBars();
    viewport()->update();
}

void TTeGrid::SetRowCount(int n)
{
    n = qMax(0, n);
    const int old = m_rowHeights.size();
    m_rowHeights.resize(n);
    for (int r = old; r < n; ++r)
        m_rowHeights[r] = DefaultRowHeight;
    m_cells.resize(n);
    for (auto& row : m_cells)
        row.resize(ColCount());
    if (m_row >= n)
        m_row = -1;
    updateScrollBars();
    viewport()->update();
}

void TTeGrid::SetFixedCols(int n)
{
    m_fixedCols = qMax(0, n);
    updateScrollBars();
    viewport()->update();
}

void TTeGrid::SetFixedRows(int n)
{
    m_fixedRows = qMax(0, n);
    updateScrollBars();
    viewport()->update();
}

int TTeGrid::ColWidth(int col) const
{
    return (col >= 0 && col < ColCount()) ? m_colWidths[col] : 0;
}

int TTeGrid::RowHeight(int row) const
{
    return (row >= 0 && row < RowCount()) ? m_rowHeights[row] : 0;
}

void TTeGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    m_colWidths[col] = qMax(0, width);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void TTeGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    m_rowHeights[row] = qMax(0, height);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

// --- texts -------------------------------------------------------------------------

QString TTeGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return QString();
    return m_cells[row][col];
}

void TTeGrid::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return;
    m_cells[row][col] = text;
    viewport()->update(CellRect(col, row).adjusted(-3, -3, 3, 3));
}

void TTeGrid::ClearCells()
{
    for (auto& row : m_cells)
        for (QString& cell : row)
            cell.clear();
    viewport()->update();
}

void TTeGrid::SetSpan(int col, int row, int cols)
{
    if (cols <= 1)
        m_spans.remove(qMakePair(row, col));
    else
        m_spans.insert(qMakePair(row, col), cols);
    viewport()->update();
}

void TTeGrid::ClearSpans()
{
    m_spans.clear();
    viewport()->update();
}

int TTeGrid::Span(int col, int row) const
{
    return m_spans.value(qMakePair(row, col), 1);
}

int TTeGrid::SpanStart(int col, int row) const
{
    for (auto it = m_spans.constBegin(); it != m_spans.constEnd(); ++it)
        if (it.key().first == row && it.key().second <= col && col < it.key().second + it.value())
            return it.key().second;
    return col;
}

// --- geometry ------------------------------------------------------------------------

int TTeGrid::colLeft(int col) const
{
    int x = 0;
    for (int c = 0; c < col && c < ColCount(); ++c)
        x += m_colWidths[c] + GridLineWidth;
    return x;
}

int TTeGrid::rowTop(int row) const
{
    int y = 0;
    for (int r = 0; r < row && r < RowCount(); ++r)
        y += m_rowHeights[r] + GridLineWidth;
    return y;
}

int TTeGrid::fixedWidth() const
{
    return colLeft(qMin(m_fixedCols, ColCount()));
}

int TTeGrid::fixedHeight() const
{
    return rowTop(qMin(m_fixedRows, RowCount()));
}

QRect TTeGrid::CellRect(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return QRect();
    int x = colLeft(col);
    int y = rowTop(row);
    if (col >= m_fixedCols)
        x -= horizontalScrollBar()->value();
    if (row >= m_fixedRows)
        y -= verticalScrollBar()->value();
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

bool TTeGrid::CellAt(const QPoint& pos, int& col, int& row) const
{
    const int fw = fixedWidth(), fh = fixedHeight();
    const int x = pos.x() < fw ? pos.x() : pos.x() + horizontalScrollBar()->value();
    const int y = pos.y() < fh ? pos.y() : pos.y() + verticalScrollBar()->value();
    col = -1;
    row = -1;
    for (int c = 0, left = 0; c < ColCount(); ++c) {
        if (x >= left && x < left + m_colWidths[c] + GridLineWidth) {
            col = c;
            break;
        }
        left += m_colWidths[c] + GridLineWidth;
    }
    for (int r = 0, top = 0; r < RowCount(); ++r) {
        if (y >= top && y < top + m_rowHeights[r] + GridLineWidth) {
            row = r;
            break;
        }
        top += m_rowHeights[r] + GridLineWidth;
    }
    return col >= 0 && row >= 0;
}

void TTeGrid::updateScrollBars()
{
    const int totalW = colLeft(ColCount()), totalH = rowTop(RowCount());
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, totalW - vp.width()));
    horizontalScrollBar()->setPageStep(qMax(1, vp.width() - fixedWidth()));
    verticalScrollBar()->setRange(0, qMax(0, totalH - vp.height()));
    verticalScrollBar()->setPageStep(qMax(1, vp.height() - fixedHeight()));
}

void TTeGrid::ensureVisible(int col, int row)
{
    const QSize vp = viewport()->size();
    if (col >= m_fixedCols) {
        QScrollBar* h = horizontalScrollBar();
        const int left = colLeft(col) - fixedWidth();
        const int right = colLeft(col) + ColWidth(col) - vp.width();
        if (h->value() > left)
            h->setValue(left);
        else if (h->value() < right)
            h->setValue(qMin(right, left));
    }
    if (row >= m_fixedRows) {
        QScrollBar* v = verticalScrollBar();
        const int top = rowTop(row) - fixedHeight();
        const int bottom = rowTop(row) + RowHeight(row) - vp.height();
        if (v->value() > top)
            v->setValue(top);
        else if (v->value() < bottom)
            v->setValue(qMin(bottom, top));
    }
}

// --- current cell and keys --------------------------------------------------------------

bool TTeGrid::SelectCell(int col, int row)
{
    if (col < m_fixedCols || row < m_fixedRows || col >= ColCount() || row >= RowCount())
        return false;
    m_col = col;
    m_row = row;
    ensureVisible(col, row);
    viewport()->update();
    if (OnSelectCell)
        OnSelectCell(col, row);
    return true;
}

bool TTeGrid::NextCell(int key, int& col, int& row) const
{
    const int firstCol = m_fixedCols, lastCol = ColCount() - 1;
    const int firstRow = m_fixedRows, lastRow = RowCount() - 1;
    if (lastCol < firstCol || lastRow < firstRow)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (row < lastRow) {
            ++row;
        } else if (col < lastCol) {
            row = firstRow;
            ++col;
        }
        return true;
    case Qt::Key_Right:
        if (col < lastCol) {
            ++col;
        } else if (row < lastRow) {
            col = firstCol;
            ++row;
        }
        return true;
    case Qt::Key_Up:
        if (row > firstRow)
            --row;
        else if (col > firstCol)
            --col;
        return true;
    case Qt::Key_Left:
        if (col > firstCol)
            --col;
        else if (row > firstRow)
            --row;
        return true;
    default:
        return false;
    }
}

bool TTeGrid::navigate(int key, int& col, int& row) const
{
    return OnNavigate ? OnNavigate(key, col, row) : NextCell(key, col, row);
}

void TTeGrid::keyPressEvent(QKeyEvent* e)
{
    int col = m_col < 0 ? m_fixedCols : m_col;
    int row = m_row < 0 ? m_fixedRows : m_row;
    if (e->modifiers() & ~(Qt::KeypadModifier)) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const bool first = m_col < 0 || m_row < 0;
    if (first && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Down
                  || e->key() == Qt::Key_Up || e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        SelectCell(col, row);
        e->accept();
        return;
    }
    if (navigate(e->key(), col, row)) {
        SelectCell(col, row);
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TTeGrid::mousePressEvent(QMouseEvent* e)
{
    int col, row;
    if (e->button() == Qt::LeftButton && CellAt(e->position().toPoint(), col, row))
        SelectCell(col, row);
    e->accept();
}

void TTeGrid::wheelEvent(QWheelEvent* e)
{
    if (!WheelEnabled) {
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void TTeGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void TTeGrid::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

// --- drawing -------------------------------------------------------------------------

void TTeGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    if (OnDrawCell) {
        OnDrawCell(painter, col, row, rect);
        return;
    }
    const bool fixed = col < m_fixedCols || row < m_fixedRows;
    const bool current = col == m_col && row == m_row;
    painter.fillRect(rect, fixed ? palette().color(QPalette::Button)
                                 : (current ? palette().color(QPalette::Highlight) : QColor(Qt::white)));
    painter.setPen(current && !fixed ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, Cell(col, row));
}

void TTeGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    p.fillRect(all, GridLineColour);
    const int fw = qMin(fixedWidth(), all.width()), fh = qMin(fixedHeight(), all.height());
    // The four regions in paint order; a cell's painting stays in its region,
    // so an owner painting beyond a scrolled cell cannot cover the headers.
    const QRect regions[4] = {
        QRect(fw, fh, all.width() - fw, all.height() - fh),  // scrolled cells
        QRect(fw, 0, all.width() - fw, fh),                  // fixed rows
        QRect(0, fh, fw, all.height() - fh),                 // fixed columns
        QRect(0, 0, fw, fh),                                 // corner
    };
    for (int region = 0; region < 4; ++region) {
        const QRect clip = regions[region];
        if (clip.isEmpty())
            continue;
        const bool fixedRowsPart = region == 1 || region == 3;
        const bool fixedColsPart = region == 2 || region == 3;
        const int r0 = fixedRowsPart ? 0 : m_fixedRows, r1 = fixedRowsPart ? m_fixedRows : RowCount();
        const int c0 = fixedColsPart ? 0 : m_fixedCols, c1 = fixedColsPart ? m_fixedCols : ColCount();
        p.save();
        p.setClipRect(clip);
        for (int r = r0; r < r1 && r < RowCount(); ++r) {
            int spanDrawn = -1;  // the span of this row drawn last
            for (int c = c0; c < c1 && c < ColCount(); ++c) {
                int first = c;
                QRect cell = CellRect(c, r);
                if (!m_spans.isEmpty()) {
                    first = SpanStart(c, r);
                    if (first == spanDrawn)
                        continue;
                    const int n = Span(first, r);
                    if (n > 1) {
                        // a span is drawn once, over all its columns, when
                        // any of them is in view
                        cell = CellRect(first, r).united(CellRect(qMin(first + n, ColCount()) - 1, r));
                        if (!cell.adjusted(-4, -4, 4, 4).intersects(clip))
                            continue;
                        spanDrawn = first;
                    }
                }
                if (!cell.adjusted(-4, -4, 4, 4).intersects(clip))
                    continue;
                p.save();
                DrawCell(p, first, r, cell);
                p.restore();
            }
        }
        p.restore();
    }
}

// --- in-place editor ----------------------------------------------------------------

void TTeGrid::OpenEditor(QWidget* editor, int col, int row)
{
    if (!editor)
        return;
    if (m_editorOpen)
        CloseEditor();
    if (m_editor != editor) {
        if (m_editor)
            m_editor->removeEventFilter(this);
        m_editor = editor;
        editor->setParent(viewport());
        editor->installEventFilter(this);
    }
    m_editCol = col;
    m_editRow = row;
    m_editorOpen = true;
    placeEditor();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
}

void TTeGrid::placeEditor()
{
    if (!m_editor || !m_editorOpen)
        return;
    const QRect cell = CellRect(m_editCol, m_editRow);
    m_editor->setGeometry(cell.left() + 1, cell.top() + 1, cell.width(), qMax(0, cell.height() - 1));
}

void TTeGrid::leaveEditor()
{
    if (!m_editorOpen)
        return;
    m_editorOpen = false;
    if (OnEditorExit && m_editor)
        OnEditorExit(m_editor, m_editCol, m_editRow);
    if (m_editor)
        m_editor->hide();
    viewport()->update();
}

void TTeGrid::CloseEditor()
{
    if (!m_editorOpen || !m_editor)
        return;
    // Moving the focus lets the editor run its own leaving first (bounds,
    // formatting); the focus-out handling below then takes its value.
    if (m_editor->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_editor, &out);
    }
    leaveEditor();
}

bool TTeGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_editor || !m_editorOpen)
        return QAbstractScrollArea::eventFilter(watched, e);
    if (e->type() == QEvent::FocusOut) {
        const auto* fe = static_cast<QFocusEvent*>(e);
        // switching to another program or a pop-up is not leaving the cell
        if (fe->reason() == Qt::ActiveWindowFocusReason || fe->reason() == Qt::PopupFocusReason)
            return false;
        // the editor handles its focus-out first, so its value is final
        static_cast<QObject*>(m_editor.data())->event(e);
        leaveEditor();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->modifiers() & ~(Qt::KeypadModifier))
            return false;
        int col = m_editCol, row = m_editRow;
        if (!navigate(ke->key(), col, row))
            return false;
        CloseEditor();
        SelectCell(col, row);
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}
