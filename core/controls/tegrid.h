#pragma once
// A string grid with fixed header rows and columns, drawn by its owner and
// edited in place: the planning grids (daily extra information, ITP, load
// levels) all share it.
//
// - Cells hold texts; the owner draws each cell (OnDrawCell, or a subclass
//   overriding DrawCell) and may paint a little beyond the cell's rectangle
//   to hide the grid lines: painting is clipped to the grid's region of that
//   cell (fixed corner, fixed row, fixed column or scrolled part).
// - Choosing a cell (mouse, arrow keys, Enter) makes it current and calls
//   OnSelectCell; fixed cells are never current.
// - In-place editing: OpenEditor lays any editor widget over a cell, its
//   text selected as spreadsheets do, so that typing replaces it. Leaving
//   the editor (focus elsewhere, CloseEditor) calls OnEditorExit once, after
//   the editor's own leaving handling has run, and hides it. Enter and the
//   arrow keys in the editor close it and move to the next cell (NextCell, or
//   OnNavigate when set), whose selection usually opens the editor again.
//   Esc in the editor puts back the value it was opened with: typing is
//   taken back, nothing is emptied. With nothing to take back, Esc goes on
//   to the window, which closes as Esc always does.

#include <QAbstractScrollArea>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class TTeGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTeGrid(QWidget* parent = nullptr);
    ~TTeGrid() override;

    // --- shape --------------------------------------------------------------------
    int ColCount() const { return m_colWidths.size(); }
    int RowCount() const { return m_rowHeights.size(); }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    // Height of rows added later (columns added later are 64 pixels wide).
    void SetDefaultRowHeight(int height) { DefaultRowHeight = height; }
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    // Off: wheel events are taken and do nothing.
    bool WheelEnabled() const { return m_wheelEnabled; }
    void SetWheelEnabled(bool on) { m_wheelEnabled = on; }

    // --- texts ----------------------------------------------------------------------
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Empties every cell; the shape stays.
    void ClearCells();
    // A header cell drawn over its right neighbours (a name over the columns
    // of its group): the cell at col covers cols columns of its row, the
    // covered cells are not drawn. cols 1 removes the span.
    void SetSpan(int col, int row, int cols);
    void ClearSpans();
    // The first column of the span that covers the cell (col itself when none).
    int SpanStart(int col, int row) const;
    int Span(int col, int row) const;

    // --- current cell -----------------------------------------------------------------
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    // Makes a non-fixed cell current, scrolls it into view and calls
    // OnSelectCell (also when it was current already). False for a cell
    // outside the grid or a fixed one.
    bool SelectCell(int col, int row);
    // The cell's rectangle in viewport coordinates (as if the viewport were
    // unlimited; scrolled cells are shifted by the scroll position).
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false outside every cell.
    bool CellAt(const QPoint& pos, int& col, int& row) const;
    // The move of a navigation key over the non-fixed cells: Enter and Down
    // go down, from the last row to the first row of the next column; Right
    // goes right, from the last column to the first column of the next row;
    // Up and Left go back, from the first row (column) to the first row
    // (column) of the previous column (row). No move at the grid's ends.
    // False for other keys.
    bool NextCell(int key, int& col, int& row) const;

    // --- in-place editor -----------------------------------------------------------------
    // Puts editor (reparented to the viewport) over the cell, one pixel in from
    // its left and top edge and as wide as the cell, shows it and gives it the
    // focus, its text selected. An editor open on another cell is closed
    // first.
    void OpenEditor(QWidget* editor, int col, int row);
    // Leaves the open editor (OnEditorExit runs) and hides it.
    void CloseEditor();
    QWidget* Editor() const { return m_editorOpen ? m_editor.data() : nullptr; }
    int EditCol() const { return m_editCol; }
    int EditRow() const { return m_editRow; }

    // --- owner callbacks -------------------------------------------------------------------
    std::function<void(QPainter& painter, int col, int row, const QRect& rect)> OnDrawCell;
    std::function<void(int col, int row)> OnSelectCell;
    std::function<void(QWidget* editor, int col, int row)> OnEditorExit;
    // Replaces NextCell for the grid's and the editor's navigation keys.
    std::function<bool(int key, int& col, int& row)> OnNavigate;

protected:
    // Without OnDrawCell: fixed cells grey, the others white, text centred.
    virtual void DrawCell(QPainter& painter, int col, int row, const QRect& rect);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int DefaultColWidth = 64;
    int DefaultRowHeight = 20;
    // Gap between cells, painted in GridLineColour.
    int GridLineWidth = 1;
    QColor GridLineColour = QColor(192, 192, 192);
    bool m_wheelEnabled = true;
    int fixedWidth() const;
    int fixedHeight() const;
    int colLeft(int col) const;   // unscrolled
    int rowTop(int row) const;
    // The column (row) whose area, gap included, holds the unscrolled x
    // (y); -1 before the first, the count beyond the last.
    int colAtX(int x) const;
    int rowAtY(int y) const;
    void updateScrollBars();
    void ensureVisible(int col, int row);
    void placeEditor();
    void leaveEditor();
    bool navigate(int key, int& col, int& row) const;

    // Positions are prefix sums of sizes and gaps, extended only as far as
    // asked and cut back from a changed size on, so that filling a grid row
    // by row (sizes, then texts) takes time in proportion to its cells.
    struct TOffsets {
        QVector<int> starts{0};  // starts[i]: offset of item i; valid up to starts.size() - 1
        qint64 sizeSum = 0;      // the sizes of all items, kept as they change
        int gap = -1;            // the gap the starts were summed with
        int at(const QVector<int>& sizes, int index, int gap);
        // the item whose area, gap included, holds pos; -1 before the first,
        // the count beyond the last
        int indexAt(const QVector<int>& sizes, int pos, int gap);
        void cut(int index) { starts.resize(qBound(1, index + 1, int(starts.size()))); }
    };
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    mutable TOffsets m_colOffsets;
    mutable TOffsets m_rowOffsets;
    QString m_editorValue;  // the open editor's value when it was opened
    QVector<QVector<QString>> m_cells;  // [row][col]
    QHash<QPair<int, int>, int> m_spans;  // (row, first col) -> columns
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_col = -1;
    int m_row = -1;

    QPointer<QWidget> m_editor;
    bool m_editorOpen = false;
    int m_editCol = -1;
    int m_editRow = -1;
};
