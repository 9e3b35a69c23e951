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

private:
    QString m_tabStops;
};
