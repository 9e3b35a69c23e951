#pragma once
// List box whose items lay their fields out in columns and carry the record's
// id hidden behind the last "#I": "#L" + surname + "#L" + first name + "#I" +
// id. Segments: #C colour (no column), #L left, #R right, #Z centred, #I id;
// other letters take a column and draw nothing; text before the first '#'
// counts as #L.

#include <QColor>
#include <QListWidget>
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

// A segment as it is drawn: its text, shortened with "…" where it would
// reach into the next column, and where it starts, in pixels.
struct TIDSegmentDraw {
    QString Text;
    int Left;
    int Width;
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
    // Where a segment is drawn with the given font: within its column, a
    // character width clear of the next one. charWidth is the list font's
    // average character width the columns are measured in.
    static TIDSegmentDraw DrawSegment(const TIDSegmentLayout& segment, const QFontMetrics& fm, int charWidth);

private:
    QString m_tabStops;
};
