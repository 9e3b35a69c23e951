#include "teidlistbox.h"

#include "lists.h"
#include "html.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TIDItemDelegate : public QStyledItemDelegate {
public:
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
            f.setBold(true);
        } else {
            p->fillRect(r, option.palette.brush(QPalette::Base));
        }
        p->setFont(f);
        const QFontMetrics fm(option.font);
        const int a = qMax(1, fm.averageCharWidth());
        const QString item = index.data(Qt::DisplayRole).toString();
        const auto segs = TTeIDListBox::LayoutItem(item, m_list->TabStops(), m_list->width() / a);
        const QFontMetrics fmDraw(f);
        for (const TIDSegmentLayout& s : segs) {
            if (s.Code == QLatin1Char('I'))
                continue;  // lies beyond the right edge, never seen
            p->setPen(s.Colour.isValid() ? s.Colour : textColour);
            const TIDSegmentDraw d = TTeIDListBox::DrawSegment(s, fmDraw, a);
            p->drawText(r.left() + d.Left, r.top() + fmDraw.ascent(), d.Text);
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics fm(option.font);
        return QSize(m_list->width(), fm.height() + 2);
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
    viewport()->update();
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
    return QColor(255, 0, 0);
}

TIDSegmentDraw TTeIDListBox::DrawSegment(const TIDSegmentLayout& s, const QFontMetrics& fm, int charWidth)
{
    // the column's room, one character width short of the next column (the
    // id lies beyond the edge and is never drawn)
    const int room = qMax(charWidth, (s.Width - 1) * charWidth);
    const QString text = fm.horizontalAdvance(s.Text) > room ? fm.elidedText(s.Text, Qt::ElideRight, room) : s.Text;
    const int w = fm.horizontalAdvance(text);
    const int x = charWidth * s.X;
    int left = x;
    if (s.Align == sfRight)
        left = x - w;
    else if (s.Align == sfCenter)
        left = x - w / 2;
    return {text, left, w};
}

QVector<TIDSegmentLayout> TTeIDListBox::LayoutItem(const QString& item, const QString& tabStops,
                                                   int widthInChars)
{
    QVector<TIDSegmentLayout> out;
    // split into (code, text) pairs
    QVector<QPair<QChar, QString>> segs;
    int pos = 0;
    const int first = item.indexOf(QLatin1Char('#'));
    if (first != 0) {
        segs.append({QLatin1Char('L'), item.left(first < 0 ? item.size() : first)});
        pos = first < 0 ? item.size() : first;
    }
    while (pos < item.size()) {
        // item[pos] == '#'
        if (pos + 1 >= item.size())
            break;
        const QChar code = item.at(pos + 1).toUpper();
        if (code == QLatin1Char('I')) {
            segs.append({code, item.mid(pos + 2)});
            break;  // the id runs to the end
        }
        int next = item.indexOf(QLatin1Char('#'), pos + 2);
        if (next < 0)
            next = item.size();
        segs.append({code, item.mid(pos + 2, next - pos - 2)});
        pos = next;
    }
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
