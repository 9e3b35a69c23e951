/*
 * Scrollable text grid painted on its viewport. Column widths and row heights, with their running
 * starts cached in TOffsets, give every cell's place; the fixed leading rows and columns stay put
 * while the rest scrolls, and a span joins cells of one row. The current cell moves by mouse or
 * keys through SelectCell, and OnNavigate and OnDrawCell can replace the moves and the drawing. An
 * editor handed in by the owner sits over a cell, and an event filter on it ends editing on focus
 * loss or a navigation key, reports through OnEditorExit and lets Esc undo typing. Each size
 * setter keeps sizeSum and the start caches in step.
 */
#include "tegrid.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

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
    // Without the filter, events the dying editor still gets are not handled by this grid.
    if (m_editor)
        m_editor->removeEventFilter(this);
}

// --- shape -------------------------------------------------------------------------

void TTeGrid::SetColCount(int n)
{
    // A negative count means no columns.
    n = qMax(0, n);
    const int old = m_colWidths.size();
    // Dropped widths leave sizeSum before the vector is cut; added columns count DefaultColWidth
    // each, so 3 to 5 columns adds two.
    for (int c = n; c < old; ++c)
        m_colOffsets.sizeSum -= m_colWidths[c];
    m_colWidths.resize(n);
    for (int c = old; c < n; ++c)
        m_colWidths[c] = DefaultColWidth;
    if (n > old)
        m_colOffsets.sizeSum += qint64(n - old) * DefaultColWidth;
    // Starts up to qMin(n, old) do not depend on the widths that changed.
    m_colOffsets.cut(qMin(n, old));
    // Every row keeps ColCount cells, which Cell and SetCell index directly.
    for (auto& row : m_cells)
        row.resize(n);
    // A current column that no longer exists is forgotten (-1).
    if (m_col >= n)
        m_col = -1;
    updateScrollBars();
    viewport()->update();
}

void TTeGrid::SetRowCount(int n)
{
    n = qMax(0, n);
    const int old = m_rowHeights.size();
    for (int r = n; r < old; ++r)
        m_rowOffsets.sizeSum -= m_rowHeights[r];
    m_rowHeights.resize(n);
    for (int r = old; r < n; ++r)
        m_rowHeights[r] = DefaultRowHeight;
    if (n > old)
        m_rowOffsets.sizeSum += qint64(n - old) * DefaultRowHeight;
    m_rowOffsets.cut(qMin(n, old));
    m_cells.resize(n);
    // New rows get as many cells as there are columns.
    for (auto& row : m_cells)
        row.resize(ColCount());
    if (m_row >= n)
        m_row = -1;
    updateScrollBars();
    viewport()->update();
}

void TTeGrid::SetFixedCols(int n)
{
    // A fixed count may exceed the grid; fixedWidth and fixedHeight clamp it.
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
    width = qMax(0, width);
    // sizeSum moves by the difference: a width going from 64 to 80 adds 16, without summing every
    // width again.
    m_colOffsets.sizeSum += width - m_colWidths[col];
    m_colWidths[col] = width;
    // The starts after col depend on the new width; col's own start does not.
    m_colOffsets.cut(col);
    updateScrollBars();
    // An open editor over the resized cell takes its new size.
    placeEditor();
    viewport()->update();
}

void TTeGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    height = qMax(0, height);
    m_rowOffsets.sizeSum += height - m_rowHeights[row];
    m_rowHeights[row] = height;
    m_rowOffsets.cut(row);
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
    // Only the cell is repainted, with 3 pixels around it.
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
    // Checks every span: a column inside one maps to its first column, so a span of 3 at column 2
    // maps column 4 to 2.
    for (auto it = m_spans.constBegin(); it != m_spans.constEnd(); ++it)
        if (it.key().first == row && it.key().second <= col && col < it.key().second + it.value())
            return it.key().second;
    return col;
}

// --- geometry ------------------------------------------------------------------------

int TTeGrid::TOffsets::at(const QVector<int>& sizes, int index, int gapNow)
{
    // A new gap invalidates every cached start except starts[0].
    if (gap != gapNow) {
        gap = gapNow;
        starts.resize(1);
    }
    // The index is clamped to 0..size, so at(size) is the end just past the last cell and its gap.
    index = qBound(0, index, int(sizes.size()));
    // Missing starts are built from the last cached one, each the previous start plus size plus
    // gap: widths 64 and 30 with gap 1 give starts 0, 65, 96.
    for (int i = int(starts.size()) - 1; i < index; ++i)
        starts.append(starts[i] + sizes[i] + gap);
    return starts[index];
}

int TTeGrid::colLeft(int col) const
{
    return m_colOffsets.at(m_colWidths, col, GridLineWidth);
}

int TTeGrid::rowTop(int row) const
{
    return m_rowOffsets.at(m_rowHeights, row, GridLineWidth);
}

int TTeGrid::TOffsets::indexAt(const QVector<int>& sizes, int pos, int gapNow)
{
    if (pos < 0)
        return -1;
    // All starts are built, the end one included; the last start at or before pos gives the index,
    // so with starts 0, 65, 96 a pos of 64 (a gap pixel) gives 0, 70 gives 1, and 96 gives 2, past
    // the end.
    at(sizes, int(sizes.size()), gapNow);
    // the last start at or before pos
    return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

int TTeGrid::colAtX(int x) const
{
    return m_colOffsets.indexAt(m_colWidths, x, GridLineWidth);
}

int TTeGrid::rowAtY(int y) const
{
    return m_rowOffsets.indexAt(m_rowHeights, y, GridLineWidth);
}

int TTeGrid::fixedWidth() const
{
    // The width of the fixed columns with their grid lines, limited to the columns that exist.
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
    // Fixed columns and rows are not moved by scrolling.
    if (col >= m_fixedCols)
        x -= horizontalScrollBar()->value();
    if (row >= m_fixedRows)
        y -= verticalScrollBar()->value();
    // The rect covers the cell only, not the grid line after it.
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

bool TTeGrid::CellAt(const QPoint& pos, int& col, int& row) const
{
    const int fw = fixedWidth(), fh = fixedHeight();
    // A point over the fixed area is already in content coordinates; others get the scroll offset
    // added.
    const int x = pos.x() < fw ? pos.x() : pos.x() + horizontalScrollBar()->value();
    const int y = pos.y() < fh ? pos.y() : pos.y() + verticalScrollBar()->value();
    col = colAtX(x);
    row = rowAtY(y);
    // A point past the last column gets the end index ColCount, mapped here to -1.
    if (col >= ColCount())
        col = -1;
    if (row >= RowCount())
        row = -1;
    return col >= 0 && row >= 0;
}

void TTeGrid::updateScrollBars()
{
    // the totals without summing every size again: a grid sized row by row
    // stays linear
    const qint64 totalW = m_colOffsets.sizeSum + qint64(ColCount()) * GridLineWidth;
    const qint64 totalH = m_rowOffsets.sizeSum + qint64(RowCount()) * GridLineWidth;
    const QSize vp = viewport()->size();
    // The range is the content size minus the view, never negative and at most INT_MAX.
    horizontalScrollBar()->setRange(0, int(qBound(qint64(0), totalW - vp.width(), qint64(INT_MAX))));
    // A page is the part of the view that scrolls, at least 1 pixel.
    horizontalScrollBar()->setPageStep(qMax(1, vp.width() - fixedWidth()));
    verticalScrollBar()->setRange(0, int(qBound(qint64(0), totalH - vp.height(), qint64(INT_MAX))));
    verticalScrollBar()->setPageStep(qMax(1, vp.height() - fixedHeight()));
}

void TTeGrid::ensureVisible(int col, int row)
{
    const QSize vp = viewport()->size();
    if (col >= m_fixedCols) {
        QScrollBar* h = horizontalScrollBar();
        // left is the scroll value that puts the column just right of the fixed columns, and right
        // the one that puts its right edge at the view's edge.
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
    // A fixed cell or a cell outside the grid cannot become current; nothing changes and the
    // result is false.
    if (col < m_fixedCols || row < m_fixedRows || col >= ColCount() || row >= RowCount())
        return false;
    m_col = col;
    m_row = row;
    ensureVisible(col, row);
    viewport()->update();
    // The owner is told after the cell is current and scrolled into view.
    if (OnSelectCell)
        OnSelectCell(col, row);
    return true;
}

bool TTeGrid::NextCell(int key, int& col, int& row) const
{
    const int firstCol = m_fixedCols, lastCol = ColCount() - 1;
    const int firstRow = m_fixedRows, lastRow = RowCount() - 1;
    // With no scrollable cells no key moves anything.
    if (lastCol < firstCol || lastRow < firstRow)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // Enter and Down go down a column and wrap to the top of the next one: with one fixed row
        // and last row 5, from (2,5) they go to (3,1). At the last cell nothing moves, yet the key
        // counts as handled.
        if (row < lastRow) {
            ++row;
        } else if (col < lastCol) {
            row = firstRow;
            ++col;
        }
        return true;
    // Right goes along a row and wraps to the first scrollable column of the next row.
    case Qt::Key_Right:
        if (col < lastCol) {
            ++col;
        } else if (row < lastRow) {
            col = firstCol;
            ++row;
        }
        return true;
    case Qt::Key_Up:
        // Up and Left do not wrap to the far end: in the first row Up moves one column left and
        // keeps the row.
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
    // Without a current cell the moves start from the first scrollable cell.
    int col = m_col < 0 ? m_fixedCols : m_col;
    int row = m_row < 0 ? m_fixedRows : m_row;
    // Any modifier other than the keypad one goes to the base class, so a Shift or Ctrl arrow key
    // does not move the cell.
    if (e->modifiers() & ~(Qt::KeypadModifier)) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const bool first = m_col < 0 || m_row < 0;
    // Without a current cell, the first arrow or Enter only selects the starting cell.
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
    // Every press is accepted, including other buttons and points outside the cells.
    e->accept();
}

void TTeGrid::wheelEvent(QWheelEvent* e)
{
    // A disabled wheel is accepted and dropped, so it neither scrolls the grid nor reaches the
    // parent.
    if (!m_wheelEnabled) {
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void TTeGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A new viewport size changes the scroll ranges and page steps.
    updateScrollBars();
}

void TTeGrid::scrollContentsBy(int, int)
{
    // Nothing is scrolled pixel by pixel; the view is repainted from the bars' values and the
    // editor follows its cell.
    placeEditor();
    viewport()->update();
}

// --- drawing -------------------------------------------------------------------------

void TTeGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    // A set OnDrawCell paints the whole cell, and the default drawing is skipped.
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
    // The gaps between cells show this fill as grid lines.
    p.fillRect(all, GridLineColour);
    // The fixed area is limited to the viewport, so no region gets a negative size.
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
        // The fixed parts take indices 0 to the fixed count, the scrolled parts the fixed count to
        // the end.
        const int r0 = fixedRowsPart ? 0 : m_fixedRows, r1 = fixedRowsPart ? m_fixedRows : RowCount();
        const int c0 = fixedColsPart ? 0 : m_fixedCols, c1 = fixedColsPart ? m_fixedCols : ColCount();
        p.save();
        p.setClipRect(clip);
        // only the rows and columns in view, with a cell's margin around:
        // painting stays as fast at ten thousand rows as at ten
        const int dx = fixedColsPart ? 0 : horizontalScrollBar()->value();
        const int dy = fixedRowsPart ? 0 : verticalScrollBar()->value();
        // rowAtY may give -1 or RowCount at the edges; qMax, qMin and the loop condition keep r
        // inside the grid.
        const int rFirst = qMax(r0, rowAtY(clip.top() + dy - 4)), rLast = qMin(r1 - 1, rowAtY(clip.bottom() + dy + 4));
        const int cFirst = qMax(c0, colAtX(clip.left() + dx - 4)), cLast = qMin(c1 - 1, colAtX(clip.right() + dx + 4));
        for (int r = rFirst; r <= rLast && r < RowCount(); ++r) {
            // Walking a span's columns, each one after the first is skipped.
            int spanDrawn = -1;  // the span of this row drawn last
            for (int c = cFirst; c <= cLast && c < ColCount(); ++c) {
                int first = c;
                QRect cell = CellRect(c, r);
                if (!m_spans.isEmpty()) {
                    // Each column of a span resolves to its first column, so a span that starts
                    // left of the view is still drawn: with a span of 3 from column 2 and the view
                    // starting at column 3, column 3 draws columns 2 to 4 and column 4 is skipped.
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
                // Saving per cell keeps what OnDrawCell changes on the painter from reaching the
                // next cell.
                p.save();
                DrawCell(p, first, r, cell);
                p.restore();
            }
        }
        p.restore();
    }
}

// --- in-place editor ----------------------------------------------------------------

namespace {

// An editor's value is its user property (the text of a line edit).
QString editorValue(const QWidget* editor)
{
    const QMetaProperty p = editor->metaObject()->userProperty();
    // An editor without a user property has the empty string as its value.
    return p.isValid() ? p.read(editor).toString() : QString();
}

void setEditorValue(QWidget* editor, const QString& value)
{
    const QMetaProperty p = editor->metaObject()->userProperty();
    // The value is written only when it differs.
    if (p.isValid() && p.read(editor).toString() != value)
        p.write(editor, value);
}

}  // namespace

void TTeGrid::OpenEditor(QWidget* editor, int col, int row)
{
    if (!editor)
        return;
    // Only one editor is open at a time; an open one is closed, and its value reported, first.
    if (m_editorOpen)
        CloseEditor();
    // A new editor is moved onto the viewport and filtered here, and the previous one loses the
    // filter; reopening the same editor skips this.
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
    // The value at opening is what Esc brings back.
    m_editorValue = editorValue(editor);
    placeEditor();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
}

void TTeGrid::placeEditor()
{
    if (!m_editor || !m_editorOpen)
        return;
    const QRect cell = CellRect(m_editCol, m_editRow);
    // One pixel right and down from the cell, one pixel less high.
    m_editor->setGeometry(cell.left() + 1, cell.top() + 1, cell.width(), qMax(0, cell.height() - 1));
}

void TTeGrid::leaveEditor()
{
    if (!m_editorOpen)
        return;
    // The flag is cleared before OnEditorExit, so a call back into CloseEditor or leaveEditor from
    // the handler returns at once.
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
        // Without focus the editor gets the FocusOut directly; it goes through eventFilter first,
        // like the one that setFocus causes.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_editor, &out);
    }
    // eventFilter has usually ended the editing already, and then this returns at once; it ends it
    // when no FocusOut reached the filter.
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
        // Returning true keeps the editor from handling the focus-out a second time.
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape && !(ke->modifiers() & ~Qt::KeypadModifier)) {
            // Esc takes back what was typed into the cell and empties
            // nothing; with nothing to take back, it goes past the editor
            // (which would empty itself) on to the window, which closes
            if (editorValue(m_editor) == m_editorValue) {
                // Returning true keeps the key from the editor, and the ignored flag lets Qt pass
                // it on to the parents.
                ke->ignore();
                return true;
            }
            setEditorValue(m_editor, m_editorValue);
            if (auto* line = qobject_cast<QLineEdit*>(m_editor.data()))
                line->selectAll();
            return true;
        }
        // Keys with modifiers, such as Shift with an arrow, stay with the editor.
        if (ke->modifiers() & ~(Qt::KeypadModifier))
            return false;
        int col = m_editCol, row = m_editRow;
        // Keys that do not navigate are typed into the editor; Left and Right navigate, so they
        // leave the cell instead of moving the text cursor.
        if (!navigate(ke->key(), col, row))
            return false;
        // The editor is closed and its value reported before the new cell becomes current.
        CloseEditor();
        SelectCell(col, row);
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}
