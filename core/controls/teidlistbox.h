#pragma once
// List box whose items lay their fields out in columns and carry the record's
// id hidden behind the last "#I": "#L" + surname + "#L" + first name + "#I" +
// id. Segments: #C colour (no column), #L left, #R right, #Z centred, #I id;
// other letters take a column and draw nothing; text before the first '#'
// counts as #L.

#include <QColor>
#include <QListWidget>
#include <QPointer>
#include <QVector>

struct TIDSegmentLayout {
    QChar Code;      // upper case
    QString Text;
    int X;           // anchor in average character widths from the left
    int Align;       // sfLeft, sfCenter or sfRight
    QColor Colour;   // invalid: the list's own colour
    int Width = 0;   // the column's width in average character widths
};

class QFontMetrics;

// A segment as it is drawn: its text, shortened with "…" where it would run
// into the text of the next column, and where it starts, in pixels.
struct TIDSegmentDraw {
    QString Text;
    int Left;
    int Width;
    QColor Colour;  // invalid: the list's own colour
};

class TTeIDListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString TabStops READ TabStops WRITE SetTabStops)
public:
    explicit TTeIDListBox(QWidget* parent = nullptr);

    QString TabStops() const { return m_tabStops; }
    void SetTabStops(const QString& t);

    // The id of the selected (current) item; empty when none or without "#I".
    QString SelectedID() const;

    // The id of an item text (behind the first "#I"), empty without one.
    static QString ItemID(const QString& item);
    // The visible segments of an item with their column anchors; the id
    // segment lies beyond the control's right edge (widthInChars + 1).
    static QVector<TIDSegmentLayout> LayoutItem(const QString& item, const QString& tabStops,
                                                int widthInChars);
    static QColor SegmentColour(const QString& name);
    // Where the visible segments of an item are drawn with the given font.
    // A text may reach on into the room the next column's text leaves free,
    // as a spreadsheet's cell does, and stops half a character width short
    // of it, shortened with "…" where needed; the last one is drawn whole
    // (the list scrolls to its end). charWidth is the list font's average
    // character width the columns are measured in.
    static QVector<TIDSegmentDraw> DrawItem(const QVector<TIDSegmentLayout>& segments, const QFontMetrics& fm,
                                            int charWidth);

    // How far the widest item's text reaches, in the bold of a selected
    // row: the width the list scrolls over when that is more than it shows.
    int ContentWidth() const { return m_contentWidth; }
    // Draws this list's rows shifted as far as other is scrolled sideways:
    // a list of column heads kept above the list it heads.
    void FollowScrolling(TTeIDListBox* other);
    // How far the rows are drawn shifted (the followed list's scrolling).
    int ScrolledBy() const;

    // The width of the columns the tab stops lay out (with the character
    // width before the first), in the list's font: what a window shows whole.
    int ColumnsWidth() const;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void reset() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // the items' reach over rows first to last joins the content width
    void measure(int first, int last, bool fromScratch);

    QString m_tabStops;
    int m_contentWidth = 0;
    QPointer<TTeIDListBox> m_followed;
};
