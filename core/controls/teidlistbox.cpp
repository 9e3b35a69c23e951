/*
 * Shows list items whose text holds '#'-coded segments as aligned columns. LayoutItem splits an
 * item into segments and places them on character columns from the ';'-separated tab stops.
 * DrawItem turns those columns into pixel positions and shortens texts that would run into their
 * right neighbour, and the delegate paints the result, shifted by another list's horizontal scroll
 * when FollowScrolling has set one. measure runs the same layout with bold metrics over changed
 * rows to keep m_contentWidth, the widest text end plus one character. The ids after "#I" are
 * placed beyond the list's width and read back by ItemID.
 */
#include "teidlistbox.h"

#include "lists.h"
#include "html.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// The font a selected row is drawn in.
QFont boldOf(QFont f)
{
    f.setBold(true);
    return f;
}

class TIDItemDelegate : public QStyledItemDelegate {
public:
    // Parenting the delegate to the list ties its lifetime to the list; m_list gives paint the tab
    // stops, the list width and the scroll offset.
    explicit TIDItemDelegate(TTeIDListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        QFont f = option.font;
        QColor textColour = option.palette.color(QPalette::Text);
        if (selected) {
            p->fillRect(r, option.palette.brush(QPalette::Highlight));
            textColour = option.palette.color(QPalette::HighlightedText);
            f = boldOf(f);
        } else {
            p->fillRect(r, option.palette.brush(QPalette::Base));
        }
        p->setFont(f);
        // Column positions use the regular font's average character width even for a bold selected
        // row, so the columns stay put when a row is selected; only text widths use the bold
        // metrics.
        const QFontMetrics fm(option.font);
        const int a = qMax(1, fm.averageCharWidth());
        const QString item = index.data(Qt::DisplayRole).toString();
        const auto segs = TTeIDListBox::LayoutItem(item, m_list->TabStops(), m_list->width() / a);
        const QFontMetrics fmDraw(f);
        for (const TIDSegmentDraw& d : TTeIDListBox::DrawItem(segs, fmDraw, a)) {
            p->setPen(d.Colour.isValid() ? d.Colour : textColour);
            // Text sits on a baseline one ascent below the row top, and subtracting the followed
            // list's scroll value keeps these columns under that list's columns.
            p->drawText(r.left() + d.Left - m_list->ScrolledBy(), r.top() + fmDraw.ascent(), d.Text);
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics fm(option.font);
        // With uniform item sizes one hint serves every row, so the width must cover the widest
        // item or at least the viewport.
        return QSize(qMax(m_list->viewport()->width(), m_list->ContentWidth()), fm.height() + 2);
    }

private:
    TTeIDListBox* m_list;
};

} // namespace

TTeIDListBox::TTeIDListBox(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setItemDelegate(new TIDItemDelegate(this));
}

void TTeIDListBox::SetTabStops(const QString& t)
{
    m_tabStops = t;
    measure(0, count() - 1, true);
    viewport()->update();
}

// One leading character plus each field's width, 20 for a field that is not a number: "10;abc;5"
// gives 1 + 10 + 20 + 5 = 36 characters.
int TTeIDListBox::ColumnsWidth() const
{
    int chars = 1;
    if (!m_tabStops.isEmpty())
        for (const QString& field : m_tabStops.split(QLatin1Char(';'))) {
            bool ok = false;
            const int w = field.trimmed().toInt(&ok);
            chars += ok ? w : 20;  // as the columns are laid out
        }
    return chars * qMax(1, QFontMetrics(font()).averageCharWidth());
}

void TTeIDListBox::measure(int first, int last, bool fromScratch)
{
    const QFontMetrics fm(font());
    const int a = qMax(1, fm.averageCharWidth());
    const QFontMetrics bold(boldOf(font()));
    // A full remeasure starts from zero so that the width can shrink; an incremental one can only
    // widen the current width.
    int widest = fromScratch ? 0 : m_contentWidth;
    for (int row = qMax(0, first); row <= last && row < count(); ++row)
        for (const TIDSegmentDraw& d : DrawItem(LayoutItem(item(row)->text(), m_tabStops, width() / a), bold, a))
            widest = qMax(widest, d.Left + d.Width + a);
    // When the width is unchanged, the delayed relayout is skipped.
    if (widest == m_contentWidth)
        return;
    m_contentWidth = widest;
    // the rows' common size is taken again
    scheduleDelayedItemsLayout();
}

void TTeIDListBox::FollowScrolling(TTeIDListBox* other)
{
    m_followed = other;
    // ScrolledBy reads the other list's scroll value only at paint time, so each of its scroll
    // moves has to repaint this viewport.
    connect(other->horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
}

int TTeIDListBox::ScrolledBy() const
{
    return m_followed ? m_followed->horizontalScrollBar()->value() : 0;
}

void TTeIDListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    // New rows can only widen the content, so only they are measured; changes to data and resets
    // can narrow it, so those remeasure every row.
    measure(start, end, false);
}

void TTeIDListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListWidget::dataChanged(topLeft, bottomRight, roles);
    measure(0, count() - 1, true);
}

void TTeIDListBox::reset()
{
    QListWidget::reset();
    measure(0, count() - 1, true);
}

void TTeIDListBox::resizeEvent(QResizeEvent* e)
{
    QListWidget::resizeEvent(e);
    // the rows are as wide as the view at least
    scheduleDelayedItemsLayout();
}

void TTeIDListBox::changeEvent(QEvent* e)
{
    QListWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        measure(0, count() - 1, true);
}

QString TTeIDListBox::ItemID(const QString& item)
{
    // the id is the last segment; a name before it may hold "#I" itself
    const int i = item.lastIndexOf(QStringLiteral("#I"), -1, Qt::CaseInsensitive);
    return i < 0 ? QString() : item.mid(i + 2);
}

QString TTeIDListBox::SelectedID() const
{
    const QList<QListWidgetItem*> sel = selectedItems();
    const QListWidgetItem* it = currentItem();
    // The current item is preferred when it is selected; otherwise the first entry of
    // selectedItems is used.
    if (!it || !it->isSelected())
        it = sel.isEmpty() ? nullptr : sel.first();
    return it ? ItemID(it->text()) : QString();
}

QColor TTeIDListBox::SegmentColour(const QString& name)
{
    if (name == QLatin1String("clBlue"))
        return QColor(0, 0, 255);
    if (name == QLatin1String("clGreen"))
        return QColor(0, 128, 0);
    if (name == QLatin1String("clYellow"))
        return QColor(255, 255, 0);
    // Any name other than the three listed falls back to red.
    return QColor(255, 0, 0);
}

QVector<TIDSegmentDraw> TTeIDListBox::DrawItem(const QVector<TIDSegmentLayout>& segments, const QFontMetrics& fm,
                                                int charWidth)
{
    // where each text stands whole; the id lies beyond the edge, never
    // seen, and an empty column leaves its room to its left neighbour
    QVector<TIDSegmentDraw> out;
    for (const TIDSegmentLayout& s : segments) {
        if (s.Code == QLatin1Char('I') || s.Text.isEmpty())
            continue;
        const int w = fm.horizontalAdvance(s.Text);
        const int x = charWidth * s.X;
        // A right-aligned text ends at its column and a centred one straddles it; for example,
        // with column 17 and character width 8, a 30-pixel right text starts at 106.
        const int left = s.Align == sfRight ? x - w : (s.Align == sfCenter ? x - w / 2 : x);
        out.append({s.Text, left, w, s.Colour});
    }
    // from the last back, each text ends half a character short of the
    // next one as that is finally drawn
    const int gap = qMax(1, charWidth / 2);
    // Only Text and Width change, never Left. With character width 8 the gap is 4; if the next
    // text starts at 80, one at 40 that is 50 pixels wide is elided to fit in 36.
    for (qsizetype i = out.size() - 2; i >= 0; --i) {
        TIDSegmentDraw& d = out[i];
        const int limit = out[i + 1].Left - gap;
        if (d.Left + d.Width <= limit)
            continue;
        const int room = qMax(0, limit - d.Left);
        d.Text = fm.elidedText(d.Text, Qt::ElideRight, room);
        // When not even an ellipsis fits in the room, a lone ellipsis still marks the cut text.
        if (d.Text.isEmpty())
            d.Text = QString(QChar(0x2026));
        d.Width = fm.horizontalAdvance(d.Text);
    }
    return out;
}

QVector<TIDSegmentLayout> TTeIDListBox::LayoutItem(const QString& item, const QString& tabStops,
                                                   int widthInChars)
{
    QVector<TIDSegmentLayout> out;
    // split into (code, text) pairs
    QVector<QPair<QChar, QString>> segs;
    int pos = 0;
    // The text before the first '#', or the whole item when there is none, is a left-aligned
    // segment; an item that starts with '#' has no such segment.
    const int first = item.indexOf(QLatin1Char('#'));
    if (first != 0) {
        segs.append({QLatin1Char('L'), item.left(first < 0 ? item.size() : first)});
        pos = first < 0 ? item.size() : first;
    }
    while (pos < item.size()) {
        // item[pos] == '#'
        if (pos + 1 >= item.size())
            break;
        // Codes are upper-cased, so "#r" is the same as "#R".
        const QChar code = item.at(pos + 1).toUpper();
        if (code == QLatin1Char('I')) {
            segs.append({code, item.mid(pos + 2)});
            break;  // the id runs to the end
        }
        // A segment runs to the next '#', so only the id may contain '#'.
        int next = item.indexOf(QLatin1Char('#'), pos + 2);
        if (next < 0)
            next = item.size();
        segs.append({code, item.mid(pos + 2, next - pos - 2)});
        pos = next;
    }
    // x is the next column start in characters and k the 1-based tab stop field. A 'C' segment
    // uses neither and colours every segment after it. Other unknown codes use a column but draw
    // nothing. With "10;6" and "Name#R12#Ix", "Name" stands at 1 and "12" ends at 17.
    int x = 1;
    int k = 1;
    QColor colour;
    for (const auto& s : segs) {
        const QString field = ListField(tabStops, k);
        bool ok = false;
        int w = field.trimmed().toInt(&ok);
        if (!ok)
            w = 20;
        const QChar c = s.first;
        if (c == QLatin1Char('C')) {
            colour = SegmentColour(s.second);
            continue;
        }
        if (c == QLatin1Char('L'))
            out.append({c, s.second, x, sfLeft, colour, w});
        else if (c == QLatin1Char('R'))
            out.append({c, s.second, x + w, sfRight, colour, w});
        else if (c == QLatin1Char('Z'))
            out.append({c, s.second, x + w / 2 + 1, sfCenter, colour, w});
        else if (c == QLatin1Char('I'))
            out.append({c, s.second, widthInChars + 1, sfLeft, colour, w});
        x += w;
        ++k;
    }
    return out;
}
