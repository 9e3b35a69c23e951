#include "sheetbands.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

// The most columns that can label a table's rows: the athlete, the week, the
// exercise and its measure. A word further right is a value of the table.
constexpr int kMostLabelColumns = 3;

// The text of a table cell (nested tables included) and whether all of it
// is bold.
struct TCellText {
    QString text;
    bool bold = true;
};

TCellText cellText(const QTextDocument& doc, const QTextTableCell& cell)
{
    TCellText t;
    const int end = cell.lastPosition();
    for (QTextBlock b = doc.findBlock(cell.firstPosition()); b.isValid() && b.position() <= end; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString text = f.text().trimmed();
            if (text.isEmpty())
                continue;
            t.text += text;
            if (f.charFormat().fontWeight() < QFont::DemiBold)
                t.bold = false;
        }
    return t;
}

// A figure rather than a word: digits with signs, separators and units of
// the report cells ("-13", "1/3/-1", "5,0", "97.2/115.2", "1)").
bool isFigure(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral("^[\\d\\s.,:;/%+()\\x2212-]*$"));
    return figure.match(text).hasMatch();
}

}  // namespace

// The table a band of the page is: a table of one cell holding one table
// stands for that table.
QTextTable* BandTable(QTextFrame* frame)
{
    auto* table = qobject_cast<QTextTable*>(frame);
    while (table && table->rows() == 1 && table->columns() == 1) {
        const QList<QTextFrame*> inner = table->childFrames();
        auto* only = inner.size() == 1 ? qobject_cast<QTextTable*>(inner.first()) : nullptr;
        if (!only)
            break;
        table = only;
    }
    return table;
}


TTableHeads TableHeads(const QTextDocument& doc, QTextTable* table)
{
    TTableHeads heads;
    const int rows = table->rows(), columns = table->columns();
    if (columns < 2)
        return heads;
    auto own = [&](int r, int c) {
        const QTextTableCell cell = table->cellAt(r, c);
        return cell.row() == r && cell.column() == c ? cell : QTextTableCell();
    };
    // the label columns, found in the rows below the first
    int labels = 1;
    for (int c = 0; c < qMin(columns - 1, kMostLabelColumns); ++c) {
        bool word = false;
        for (int r = 1; r < rows && !word; ++r)
            if (const QTextTableCell cell = own(r, c); cell.isValid() && cell.columnSpan() == 1) {
                const TCellText t = cellText(doc, cell);
                word = !t.text.isEmpty() && !t.bold && !isFigure(t.text);
            }
        if (word) {
            labels = c + 1;
            break;
        }
    }
    // a rule at the right of a column's every cell closes the label columns:
    // a value beside the name (the athlete's reference weight) labels the
    // rows as the name does
    for (int c = labels; c < qMin(columns - 1, kMostLabelColumns); ++c) {
        int ruled = 0, open = 0;
        for (int r = 0; r < rows && open == 0; ++r)
            if (const QTextTableCell cell = own(r, c); cell.isValid() && cell.columnSpan() == 1) {
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                if (f.rightBorder() > 0 && f.rightBorderStyle() != QTextFrameFormat::BorderStyle_None)
                    ++ruled;
                else
                    ++open;
            }
        if (ruled > 0 && open == 0) {
            labels = c + 1;
            break;
        }
    }
    // rows of one cell across the table at its top: its caption
    while (heads.captionRows < rows && table->cellAt(heads.captionRows, 0).columnSpan() == columns)
        ++heads.captionRows;
    // a header cell over the label columns and the next ones takes those too
    for (bool widened = true; widened && labels < columns;) {
        widened = false;
        for (int r = heads.captionRows; r < rows; ++r) {
            const QTextTableCell cell = table->cellAt(r, labels - 1);
            if (cell.column() + cell.columnSpan() > labels) {
                labels = cell.column() + cell.columnSpan();
                widened = true;
            }
        }
    }
    heads.labelColumns = labels < columns ? labels : 0;
    // tables stacked in the first cell, side by side with those of the
    // next cells: the first of them heads them
    const QTextTableCell corner = table->cellAt(0, 0);
    QList<QTextFrame*> stack;
    for (QTextFrame* inner : table->childFrames())
        if (inner->firstPosition() >= corner.firstPosition() && inner->lastPosition() <= corner.lastPosition())
            stack.append(inner);
    if (stack.size() > 1) {
        heads.headerTable = stack.first();
        return heads;
    }
    const QTextTableCell first = table->cellAt(0, 0);
    if (first.rowSpan() > 1) {
        heads.headerRows = first.rowSpan();
    } else {
        auto dataRow = [&](int r) {
            bool labelled = false, values = false;
            for (int c = 0; c < columns && !(labelled && values); ++c)
                if (const QTextTableCell cell = own(r, c); cell.isValid()) {
                    const TCellText t = cellText(doc, cell);
                    if (t.text.isEmpty())
                        continue;
                    if (c < labels) {
                        if (!t.bold && !isFigure(t.text))
                            return true;
                        labelled = true;
                    } else if (!t.bold) {
                        values = true;
                    }
                }
            return labelled && values;
        };
        while (heads.headerRows + 1 < rows && !dataRow(heads.headerRows))
            ++heads.headerRows;
    }
    // a table that is mostly bold is a title, not a header over data
    if (heads.headerRows * 2 > rows)
        heads.headerRows = 0;
    return heads;
}

namespace {

// Where a table's columns begin, and its right end, in units of the
// document: each edge in the gap between two columns, the first and the last
// at the table's frame.
QVector<qreal> columnEdges(QTextDocument& doc, QTextTable* table)
{
    const int rows = table->rows(), columns = table->columns();
    QVector<qreal> left(columns, qInf()), right(columns, -qInf());
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int found = 0;
    // every row has the same columns: the first rows that have a cell of
    // their own in each column tell where the columns are
    for (int r = 0; r < rows && found < 2 * columns; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                continue;
            const QRectF box = layout->blockBoundingRect(doc.findBlock(cell.firstPosition()));
            found += (qIsInf(left[c]) ? 1 : 0) + (qIsInf(right[c]) ? 1 : 0);
            left[c] = qMin(left[c], box.left());
            right[c] = qMax(right[c], box.right());
        }
    const QRectF frame = layout->frameBoundingRect(table);
    QVector<qreal> edges{frame.left()};
    for (int c = 1; c < columns; ++c)
        if (!qIsInf(left[c]) && !qIsInf(right[c - 1]))
            edges.append((right[c - 1] + left[c]) / 2);
    edges.append(frame.right());
    return edges;
}

// The bottom of a table's header rows' texts.
qreal headerTextBottom(QTextDocument& doc, QTextTable* table, int headerRows)
{
    qreal bottom = -qInf();
    const int end = table->cellAt(headerRows - 1, table->columns() - 1).lastPosition();
    for (QTextBlock b = doc.findBlock(table->firstPosition()); b.isValid() && b.position() <= end; b = b.next())
        bottom = qMax(bottom, doc.documentLayout()->blockBoundingRect(b).bottom());
    return bottom;
}


void merge(TStretches& stretches)
{
    std::sort(stretches.begin(), stretches.end());
    TStretches merged;
    for (const auto& s : std::as_const(stretches)) {
        if (!merged.isEmpty() && s.first < merged.last().second)
            merged.last().second = qMax(merged.last().second, s.second);
        else
            merged.append(s);
    }
    stretches = merged;
}

// The stretches of x and of y that the text lines of some blocks cover,
// merged and in order: a sheet's edge or a page's end in a gap between them
// cuts no number or word.
void lineStretches(QTextDocument& doc, QTextBlock from, const QTextBlock& end, TStretches& across, TStretches& down,
                   TStretches& ink)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = from; b.isValid() && b != end; b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l)
            continue;
        // line rectangles are the block's own, from the block's top left
        const QPointF at = layout->blockBoundingRect(b).topLeft();
        const bool text = !b.text().trimmed().isEmpty();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            down.append({at.y() + line.y(), at.y() + line.y() + line.height()});
            const QRectF r = line.naturalTextRect();
            if (text && r.width() > 0) {
                across.append({at.x() + r.left(), at.x() + r.right()});
                ink.append({at.y() + line.y(), at.y() + line.y() + line.height()});
            }
        }
    }
}

}  // namespace

QVector<TBandText> BandTexts(QTextDocument& doc, const QHash<QTextTable*, TTableHeads>& heads)
{
    QVector<TBandText> bands;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    bool inText = false;  // the last band is text between tables
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        QRectF r;
        TStretches texts, lines, ink;
        QTextFrame* frame = it.currentFrame();
        QTextTable* table = frame ? BandTable(frame) : nullptr;
        if (frame) {
            r = layout->frameBoundingRect(frame);
            lineStretches(doc, doc.findBlock(frame->firstPosition()), doc.findBlock(frame->lastPosition()).next(),
                          texts, lines, ink);
        } else {
            const QTextBlock b = it.currentBlock();
            // an empty paragraph shows nothing (its box may reach far right)
            if (b.text().trimmed().isEmpty())
                continue;
            r = layout->blockBoundingRect(b);
            lineStretches(doc, b, b.next(), texts, lines, ink);
        }
        // bands do not overlap: each part of the page is drawn once; tables
        // side by side and text after text make one band. A table's rules
        // and spacing begin above the box the layout gives it (that begins
        // at its first cell's text) and the text between tables is drawn on
        // every sheet: a table and the text before or after it meet at the
        // text's own lines, and a table below a table begins where that ends.
        if (frame && !inText && !bands.isEmpty() && r.top() > bands.last().bottom)
            r.setTop(bands.last().bottom);
        if (frame && inText) {
            TBandText& last = bands.last();
            if (!last.ink.isEmpty() && last.ink.last().second <= r.top() + 1) {
                last.bottom = last.ink.last().second;
                r.setTop(last.bottom);
            } else if (r.top() < last.bottom && r.top() > last.top) {
                last.bottom = r.top();
            }
        }
        if (!frame && !inText && !bands.isEmpty() && !ink.isEmpty()) {
            TBandText& last = bands.last();
            const qreal top = ink.first().first;
            // text that begins within the table's margin below its last
            // line ends the table there too: its first line is the text's
            // own, not drawn again with each part of the table
            const bool below = top >= last.bottom - 1
                || (top > last.top && !last.ink.isEmpty() && last.ink.last().second <= top);
            if (below && top < r.bottom()) {
                last.bottom = top;
                r.setTop(top);
            }
        }
        if (!bands.isEmpty() && ((inText && !frame) || (frame && r.top() < bands.last().bottom))) {
            TBandText& last = bands.last();
            last.bottom = qMax(last.bottom, r.bottom());
            last.right = qMax(last.right, r.right());
            last.texts += texts;
            last.lines += lines;
            last.ink += ink;
            merge(last.texts);
            merge(last.lines);
            merge(last.ink);
            // two tables in one band are cut in gaps between their texts
            last.columns.clear();
            last.labelLeft = last.labelRight = 0;
            last.headerBottom = last.keepTogether = last.captionBottom = 0;
            continue;
        }
        if (!bands.isEmpty() && r.bottom() <= bands.last().bottom)
            continue;
        if (!bands.isEmpty())
            r.setTop(qMax(r.top(), bands.last().bottom));
        inText = !frame;
        TBandText band;
        band.text = !frame;
        band.top = r.top();
        band.bottom = r.bottom();
        band.right = r.right();
        band.texts = texts;
        band.lines = lines;
        band.ink = ink;
        merge(band.texts);
        merge(band.lines);
        merge(band.ink);
        if (table) {
            band.columns = columnEdges(doc, table);
            const TTableHeads h = heads.value(table);
            if (h.labelColumns > 0 && h.labelColumns < band.columns.size()) {
                // from the first sheet's edge, with the table's rule before them
                band.labelLeft = 0;
                band.labelRight = band.columns[h.labelColumns];
            }
            if (h.captionRows > 0) {
                const qreal text = headerTextBottom(doc, table, h.captionRows);
                const auto below = std::upper_bound(band.lines.begin(), band.lines.end(), qMakePair(text, qInf()));
                if (below != band.lines.begin() && below != band.lines.end())
                    band.captionBottom = ((below - 1)->second + below->first) / 2;
            }
            qreal headText = -qInf();
            if (h.headerRows > 0)
                headText = headerTextBottom(doc, table, h.headerRows);
            else if (h.headerTable)
                headText = layout->frameBoundingRect(h.headerTable).bottom();
            if (h.labelColumns > 0 && (h.headerRows > 0 || h.headerTable)) {
                for (int row = qMax(h.headerRows, 1); row < table->rows(); ++row) {
                    const QTextTableCell cell = table->cellAt(row, 0);
                    if (cell.row() == row && !cellText(doc, cell).text.isEmpty())
                        band.groups << layout->blockBoundingRect(doc.findBlock(cell.firstPosition())).top();
                }
            }
            if (!qIsInf(headText)) {
                // the header ends in the gap below its texts, the first row
                // of data in the next gap
                int i = 0;
                while (i < band.lines.size() && band.lines[i].second <= headText + 0.5)
                    ++i;
                if (i > 0 && i < band.lines.size()) {
                    band.headerBottom = (band.lines[i - 1].second + band.lines[i].first) / 2;
                    band.keepTogether = i + 1 < band.lines.size()
                        ? (band.lines[i].second + band.lines[i + 1].first) / 2 : band.bottom;
                }
            }
        }
        bands.append(band);
    }
    return bands;
}
