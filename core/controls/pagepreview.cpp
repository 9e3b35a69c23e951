#include "pagepreview.h"

#include "html.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <climits>

namespace {

// A page of fewer cells is read whole: that takes the engine less than a
// tenth of a second.
constexpr int kSmallPage = 3000;
// The widest cells of a column are guessed from their texts, roughly; the
// engine measures this many of the widest guesses per column and kind of
// row exactly.
constexpr int kCandidates = 3;

// Where a tag named name (in lower case: "td", "/td") begins in text, from
// from on, letter case ignored; -1 when nowhere. A page is mostly tags: this
// walks from one '<' to the next.
qsizetype findTag(QStringView text, QLatin1String name, qsizetype from = 0)
{
    for (qsizetype at = text.indexOf(QLatin1Char('<'), from); at >= 0; at = text.indexOf(QLatin1Char('<'), at + 1)) {
        const qsizetype after = at + 1 + name.size();
        if (after > text.size())
            return -1;
        bool same = true;
        for (qsizetype i = 0; i < name.size() && same; ++i)
            same = text[at + 1 + i].toLower() == QLatin1Char(name[i]);
        if (same && (after == text.size() || !text[after].isLetterOrNumber()))
            return at;
    }
    return -1;
}

// The tables of a document not inside another one.
QList<QTextTable*> outerTables(QTextDocument& doc)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

int countTags(QStringView text, QLatin1String name)
{
    int n = 0;
    for (qsizetype at = findTag(text, name); at >= 0; at = findTag(text, name, at + 1))
        ++n;
    return n;
}

struct TFontGuess {
    double points = 9;
    bool bold = false;
};

// The text classes of the page's style sheet, with their font size and
// weight (".n_fett {...;font-size:9pt;font-weight:bold;}").
QHash<QString, TFontGuess> textClasses(const QStringList& page)
{
    static const QRegularExpression rule(QStringLiteral("^\\s*[A-Za-z]*\\.([A-Za-z0-9_-]+)\\s*\\{([^{}]*)\\}"));
    static const QRegularExpression size(QStringLiteral("font-size\\s*:\\s*([\\d.]+)pt"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bold(QStringLiteral("font-weight\\s*:\\s*bold"),
                                         QRegularExpression::CaseInsensitiveOption);
    QHash<QString, TFontGuess> classes;
    for (const QString& line : page) {
        if (line.contains(QLatin1String("</style>"), Qt::CaseInsensitive))
            break;
        const QRegularExpressionMatch m = rule.match(line);
        if (!m.hasMatch())
            continue;
        TFontGuess f;
        if (const QRegularExpressionMatch s = size.match(m.captured(2)); s.hasMatch())
            f.points = s.captured(1).toDouble();
        f.bold = bold.match(m.captured(2)).hasMatch();
        classes.insert(m.captured(1).toLower(), f);
    }
    return classes;
}

// The value of an attribute in a tag ("class=n", "class=\"n b_left\"",
// "colspan=2"): its first word; empty when the tag has none.
QStringView attribute(QStringView tag, QLatin1String name)
{
    const qsizetype at = tag.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    qsizetype from = at + name.size();
    while (from < tag.size() && (tag[from] == QLatin1Char(' ') || tag[from] == QLatin1Char('=')
                                 || tag[from] == QLatin1Char('"') || tag[from] == QLatin1Char('\'')))
        ++from;
    qsizetype to = from;
    while (to < tag.size() && (tag[to].isLetterOrNumber() || tag[to] == QLatin1Char('_') || tag[to] == QLatin1Char('-')))
        ++to;
    return tag.mid(from, to - from);
}

QString className(QStringView tag)
{
    return attribute(tag, QLatin1String("class")).toString().toLower();
}

// A cell of a row that is one line of the page.
struct TCell {
    int begin = 0;  // "<TD" in the line
    int end = 0;    // after its "</TD>"
    int span = 1;
    QString font;   // the innermost class naming its text's font
    // its text in ems of its font, and whether it has any
    double ems = 0;
    bool text = false;
};

// The width of a cell's text in ems, roughly: tags left out, an entity one
// wide letter, runs of blanks one blank.
void measureText(QStringView inner, TCell& cell)
{
    bool inTag = false, blank = true;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar ch = inner[i];
        if (inTag) {
            inTag = ch != QLatin1Char('>');
            continue;
        }
        if (ch == QLatin1Char('<')) {
            inTag = true;
            continue;
        }
        if (ch == QLatin1Char('&')) {
            const qsizetype end = inner.indexOf(QLatin1Char(';'), i);
            const bool space = inner.mid(i).startsWith(QLatin1String("&nbsp;"), Qt::CaseInsensitive);
            i = end > i && end - i < 10 ? end : i;
            if (space) {
                cell.ems += 0.36;
            } else {
                cell.ems += 0.72;
                cell.text = true;
            }
            blank = space;
            continue;
        }
        if (ch.isSpace()) {
            if (!blank)
                cell.ems += 0.36;
            blank = true;
            continue;
        }
        blank = false;
        cell.text = true;
        if (ch.isDigit())
            cell.ems += 0.64;
        else if (ch.isUpper())
            cell.ems += 0.72;
        else if (ch.isLower())
            cell.ems += 0.58;
        else if (ch == QLatin1Char('.') || ch == QLatin1Char(','))
            cell.ems += 0.36;
        else
            cell.ems += 0.5;
    }
}

// The cells of a row line (of its first columns only, when given), or none
// when the line is not a row of cells that each end on it; their fonts and
// texts' widths only when asked for.
QVector<TCell> rowCells(const QString& line, int columns = INT_MAX, bool measured = true)
{
    int column = 0;
    QVector<TCell> cells;
    const QStringView row(line);
    const QString rowFont = className(row.left(row.indexOf(QLatin1Char('>')) + 1));
    for (qsizetype at = findTag(row, QLatin1String("td")); at >= 0 && column < columns;
         at = findTag(row, QLatin1String("td"), at)) {
        const qsizetype open = row.indexOf(QLatin1Char('>'), at);
        const qsizetype close = findTag(row, QLatin1String("/td"), at);
        if (open < 0 || close < open)
            return {};
        TCell c;
        c.begin = int(at);
        c.end = int(row.indexOf(QLatin1Char('>'), close) + 1);
        if (c.end <= close)
            return {};
        const QStringView tag = row.mid(at, open + 1 - at);
        if (const QStringView span = attribute(tag, QLatin1String("colspan")); !span.isEmpty())
            c.span = qMax(1, span.toInt());
        if (measured) {
            const QStringView inner = row.mid(open + 1, close - open - 1);
            // the class of a FONT in the cell, else the cell's, else the row's
            c.font = className(inner);
            if (c.font.isEmpty())
                c.font = className(tag);
            if (c.font.isEmpty())
                c.font = rowFont;
            measureText(inner, c);
        }
        cells.append(c);
        column += c.span;
        at = c.end;
    }
    return cells;
}

// A rough width of a cell's text in pixels: wide enough to pick the few
// cells the engine then measures.
double guessWidth(const TCell& cell, const QHash<QString, TFontGuess>& classes)
{
    const TFontGuess f = classes.value(cell.font);
    return cell.ems * f.points * 4 / 3 * (f.bold ? 1.1 : 1);
}

bool isRowLine(const QString& line)
{
    const QStringView t = QStringView(line).trimmed();
    return findTag(t, QLatin1String("tr")) == 0 && t.endsWith(QLatin1String("</TR>"), Qt::CaseInsensitive)
        && findTag(t, QLatin1String("table")) < 0;
}

// A table of the page that is not inside another one: its lines, and
// whether every row is a line of its own (only such a table is cut).
struct TTable {
    int start = 0;  // the line that opens it
    int end = 0;    // the line that closes it
    QVector<int> rows;
    bool simple = true;
};

// The page's content after its body begins: the tables not inside another
// one, and the lines of text between them (-1 - line index).
struct TPageParts {
    QVector<TTable> tables;
    QVector<int> order;  // table index, or -1 - line for a line outside tables
    int cells = 0;
};

TPageParts pageParts(const QStringList& page)
{
    TPageParts parts;
    int depth = 0;
    bool body = false;
    for (int i = 0; i < page.size(); ++i) {
        const QString& line = page[i];
        parts.cells += countTags(line, QLatin1String("td"));
        if (!body) {
            body = findTag(line, QLatin1String("body")) >= 0;
            continue;
        }
        const int before = depth;
        bool opened = false;
        // the tables it opens and closes, in their order
        qsizetype open = findTag(line, QLatin1String("table")), close = findTag(line, QLatin1String("/table"));
        while (open >= 0 || close >= 0) {
            if (open >= 0 && (close < 0 || open < close)) {
                if (depth == 0) {
                    parts.tables.append({i, i, {}, true});
                    parts.order.append(int(parts.tables.size()) - 1);
                    opened = true;
                }
                ++depth;
                open = findTag(line, QLatin1String("table"), open + 1);
            } else {
                if (depth > 0 && --depth == 0)
                    parts.tables.last().end = i;
                close = findTag(line, QLatin1String("/table"), close + 1);
            }
        }
        if (before == 0 && !opened) {
            parts.order.append(-1 - i);
            continue;
        }
        TTable& t = parts.tables.last();
        if (before == 1 && depth == 1 && isRowLine(line))
            t.rows.append(i);
        else if (before > 0 && !(depth == 0 && findTag(QStringView(line).trimmed(), QLatin1String("/table")) == 0))
            t.simple = false;  // a line in it that is not one of its rows
        else if (opened && findTag(line, QLatin1String("tr")) >= 0)
            t.simple = false;
    }
    return parts;
}

QString withSpan(const QString& cell, int span)
{
    static const QRegularExpression colspan(QStringLiteral("\\bcolspan\\s*=\\s*\"?\\d+\"?"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString c = cell;
    c.replace(colspan, QStringLiteral("colspan=%1").arg(span));
    return c;
}

// A row line with the cells of the first columns only; a cell over the
// last of them spans up to it.
QString firstColumns(const QString& line, int columns)
{
    const QVector<TCell> cells = rowCells(line);
    int column = 0;
    QString row = line.left(cells.isEmpty() ? line.indexOf(QLatin1Char('>')) + 1 : cells.first().begin);
    for (const TCell& c : cells) {
        if (column >= columns)
            break;
        const QString text = line.mid(c.begin, c.end - c.begin);
        row += column + c.span > columns ? withSpan(text, columns - column) : text;
        column += c.span;
    }
    return row + QStringLiteral("</TR>");
}

// The height of a row of the class's text, at least.
double rowHeight(const QString& family, const TFontGuess& f)
{
    QFont font(family);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    // one pixel of padding above and below and one between the rows
    return QFontMetricsF(font).height() + 3;
}

QString bodyFamily(const QStringList& page)
{
    static const QRegularExpression body(QStringLiteral("\\bbody\\s*\\{[^}]*FONT-FAMILY\\s*:\\s*([^;}]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : page) {
        const QRegularExpressionMatch m = body.match(line);
        if (m.hasMatch())
            return m.captured(1).trimmed();
        if (line.contains(QLatin1String("</style>"), Qt::CaseInsensitive))
            break;
    }
    return QString();
}

}  // namespace

TPagePreview PagePreview(const QStringList& page, const QSize& view)
{
    TPagePreview preview;
    const TPageParts parts = pageParts(page);
    if (parts.cells < kSmallPage || view.isEmpty())
        return preview;
    const QHash<QString, TFontGuess> classes = textClasses(page);
    const QString family = bodyFamily(page);

    int rowLines = 0;
    for (const TTable& each : parts.tables)
        rowLines += int(each.rows.size());
    // the table the rows that fill the view end in
    double height = 0;
    int cut = -1;
    int kept = 0;
    int whole = 0;  // the rows of the tables before it
    for (int i = 0; i < parts.order.size() && cut < 0; ++i) {
        const int part = parts.order[i];
        int last = -1 - part;
        if (part < 0) {
            height += rowHeight(family, TFontGuess());
        } else {
            const TTable& t = parts.tables[part];
            last = t.end;
            if (!t.rows.isEmpty()) {
                const double row = rowHeight(family, classes.value(rowCells(page[t.rows.last()]).value(0).font));
                // rows as low as they can be, so that the preview rather
                // fills more than the view
                const int fit = int((view.height() - height) / (row * 0.85)) + 2;
                if (fit < t.rows.size()) {
                    cut = part;
                    kept = qMax(1, fit);
                    break;
                }
                height += t.rows.size() * row;
                whole += int(t.rows.size());
            }
        }
        if (height > view.height()) {
            // the view is full before a table need be cut: the page down
            // to there, all of it the page's own
            if (whole >= rowLines / 2)
                return preview;
            preview.lines = page.mid(0, last + 1);
            preview.lines << QStringLiteral("</body>") << QStringLiteral("</html>");
            preview.rows = -1;
            preview.share = rowLines > 0 ? double(qMax(whole, 1)) / rowLines : 1;
            return preview;
        }
    }
    if (cut < 0 || !parts.tables[cut].simple)
        return preview;
    const TTable& t = parts.tables[cut];
    // a cell of the kept rows that reaches below them keeps its rows
    static const QRegularExpression rowspan(QStringLiteral("\\browspan\\s*=\\s*\"?(\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (int r = 0; r < kept; ++r)
        for (auto it = rowspan.globalMatch(page[t.rows[r]]); it.hasNext();)
            kept = qMax(kept, r + it.next().captured(1).toInt());
    if (kept >= t.rows.size())
        return preview;

    // the columns: their widths guessed from the rows kept; a table many
    // views wide keeps as many as fill the view and half of it again
    QVector<QVector<TCell>> rows(t.rows.size());
    int columns = 0;
    for (int r = 0; r < kept; ++r) {
        rows[r] = rowCells(page[t.rows[r]]);
        int n = 0;
        for (const TCell& c : rows[r])
            n += c.span;
        columns = qMax(columns, n);
    }
    QVector<double> widest(columns, 0);
    for (const QVector<TCell>& cells : rows) {
        int column = 0;
        for (const TCell& c : cells) {
            if (c.span == 1)
                widest[column] = qMax(widest[column], guessWidth(c, classes) + 3);
            column += c.span;
        }
    }
    double wide = 0;
    for (const double w : widest)
        wide += w;
    int keptColumns = columns;
    if (wide > 2 * view.width()) {
        double w = 0;
        keptColumns = 0;
        while (keptColumns < columns && w < 1.5 * view.width())
            w += widest[keptColumns++];
        keptColumns = qMax(keptColumns, qMin(columns, 2));
    }

    // a row is as high as its highest cell: a cell left out that may be
    // higher than those kept (larger type or type not known, more than one
    // line) keeps all
    for (int r = 0; r < kept && keptColumns < columns; ++r) {
        const QStringView line(page[t.rows[r]]);
        double keptPoints = 0;
        QSet<QString> keptFonts;
        int column = 0;
        for (const TCell& c : rows[r]) {
            const QStringView cell = line.mid(c.begin, c.end - c.begin);
            const double points = classes.value(c.font).points;
            if (column < keptColumns) {
                keptPoints = qMax(keptPoints, points);
                keptFonts.insert(c.font);
            } else if (findTag(cell, QLatin1String("br")) >= 0 || cell.contains(HtmlProse)
                       || !(keptFonts.contains(c.font) || (classes.contains(c.font) && points <= keptPoints))) {
                keptColumns = columns;
                break;
            }
            column += c.span;
        }
    }

    for (int r = kept; r < rows.size(); ++r)
        rows[r] = rowCells(page[t.rows[r]], keptColumns);

    // the widest guesses of the rows below the cut, per kind of row and
    // column, in rows of their own
    QStringList rowKinds;
    QHash<QString, QVector<QVector<QPair<double, QString>>>> candidates;
    for (int r = kept; r < rows.size(); ++r) {
        const QString& line = page[t.rows[r]];
        const QString kind = line.left(line.indexOf(QLatin1Char('>')) + 1);
        auto& perColumn = candidates[kind];
        if (perColumn.isEmpty()) {
            perColumn.resize(keptColumns);
            rowKinds << kind;
        }
        int column = 0;
        for (const TCell& c : rows[r]) {
            if (column >= keptColumns)
                break;
            auto& best = perColumn[column];
            const double width = guessWidth(c, classes);
            const QStringView cell = QStringView(line).mid(c.begin, c.end - c.begin);
            if (c.span == 1 && c.text && (best.size() < kCandidates || width > best.last().first)
                && !cell.contains(QLatin1String("rowspan"), Qt::CaseInsensitive)) {
                const auto at = std::find_if(best.begin(), best.end(), [&](const auto& b) { return width > b.first; });
                best.insert(at, {width, cell.toString()});
                if (best.size() > kCandidates)
                    best.removeLast();
            }
            column += c.span;
        }
    }

    preview.lines = page.mid(0, t.rows.first());
    for (int r = 0; r < kept; ++r)
        preview.lines << (keptColumns < columns ? firstColumns(page[t.rows[r]], keptColumns) : page[t.rows[r]]);
    for (const QString& kind : std::as_const(rowKinds)) {
        const auto& perColumn = candidates[kind];
        for (int rank = 0; rank < kCandidates; ++rank) {
            QString row = kind;
            bool any = false;
            for (const auto& best : perColumn) {
                any = any || rank < best.size();
                row += rank < best.size() ? best[rank].second : QStringLiteral("<TD></TD>");
            }
            if (any)
                preview.lines << row + QStringLiteral("</TR>");
        }
    }
    const QString& close = page[t.end];
    preview.lines << (findTag(QStringView(close).trimmed(), QLatin1String("/table")) == 0 ? close
                                                                                        : QStringLiteral("</TABLE>"));
    preview.lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    preview.table = cut;
    preview.rows = kept;
    preview.columns = keptColumns < columns ? keptColumns : -1;
    preview.share = rowLines > 0 ? double(whole + kept) / rowLines : 1;
    if (keptColumns < columns)
        preview.guessedWidths = widest;
    return preview;
}

QRectF PreviewArea(QTextDocument& doc, const TPagePreview& preview)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QRectF own(QPointF(0, 0), layout->documentSize());
    if (preview.rows < 0)
        return own;
    QTextTable* table = outerTables(doc).value(preview.table);
    if (!table || table->rows() <= preview.rows)
        return {};
    // between the texts of the last row kept and the first row after it
    qreal above = 0, below = own.bottom();
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell last = table->cellAt(preview.rows - 1, c), next = table->cellAt(preview.rows, c);
        above = qMax(above, layout->blockBoundingRect(doc.findBlock(last.lastPosition())).bottom());
        below = qMin(below, layout->blockBoundingRect(doc.findBlock(next.firstPosition())).top());
    }
    own.setBottom((above + below) / 2);
    if (preview.columns > 0) {
        const QTextTableCell edge = table->cellAt(preview.rows - 1, preview.columns - 1);
        own.setRight(layout->blockBoundingRect(doc.findBlock(edge.firstPosition())).right());
    }
    return own;
}

TColumnPlaces TableColumnPlaces(QTextDocument& doc, int table)
{
    QTextTable* t = outerTables(doc).value(table);
    if (!t)
        return {};
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const int columns = t->columns();
    TColumnPlaces places(columns + 1, -1);
    // each column's text where a row has a cell of that column alone
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < t->rows(); ++r) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r && cell.column() == c && cell.columnSpan() == 1) {
                places[c] = layout->blockBoundingRect(doc.findBlock(cell.firstPosition())).left();
                break;
            }
        }
    places[columns] = layout->documentSize().width();
    // a column no row has alone: evenly between its neighbours
    for (int c = columns - 1; c >= 0; --c)
        if (places[c] < 0) {
            int before = c;
            while (before >= 0 && places[before] < 0)
                --before;
            const qreal from = before < 0 ? 0 : places[before];
            for (int x = before + 1; x <= c; ++x)
                places[x] = from + (places[c + 1] - from) * (x - before) / (c + 1 - before);
        }
    return places;
}

TColumnPlaces PreviewPlaces(QTextDocument& doc, const TPagePreview& preview)
{
    const int kept = preview.columns;
    const QVector<double>& guessed = preview.guessedWidths;
    if (kept < 2 || guessed.size() <= kept)
        return {};
    TColumnPlaces places = TableColumnPlaces(doc, preview.table);
    if (places.size() != kept + 1)
        return {};
    const qreal width = places.takeLast();
    // the guesses of the kept columns after the first (a label column)
    // against where they came out
    double guesses = 0;
    for (int c = 1; c < kept - 1; ++c)
        guesses += guessed[c];
    const qreal scale = guesses > 0 ? (places[kept - 1] - places[1]) / guesses : 1;
    qreal x = places[kept - 1];
    for (int c = kept - 1; c < guessed.size(); ++c) {
        x += scale * qMax(guessed[c], 1.0);
        places << x;
    }
    // the page as much wider than the preview as its columns left out
    places.last() = width + x - places[kept];
    return places;
}

qreal SamePlace(qreal x, const TColumnPlaces& from, const TColumnPlaces& to)
{
    if (from.size() < 2 || from.size() != to.size() || x <= from.first())
        return x;
    if (x >= from.last())
        return to.last() + x - from.last();
    const auto at = std::upper_bound(from.begin(), from.end(), x) - from.begin();
    const qreal left = from[at - 1], right = from[at];
    const qreal share = right > left ? (x - left) / (right - left) : 0;
    return to[at - 1] + share * (to[at] - to[at - 1]);
}

namespace {

// The cell's own tag ("<TD class=n style=...>").
QStringView cellTag(const QString& line, const TCell& cell)
{
    const QStringView row(line);
    return row.mid(cell.begin, row.indexOf(QLatin1Char('>'), cell.begin) + 1 - cell.begin);
}

// The label columns of a table's rows: up to the first of its first columns
// whose every cell has a rule at its right (the week beside the exercise);
// else the first column alone.
int labelColumns(const QStringList& page, const QVector<QVector<TCell>>& rows, const QVector<int>& lines, int columns)
{
    for (int c = 0; c < qMin(columns - 1, 3); ++c) {
        bool ruled = true;
        for (int r = 0; r < rows.size() && ruled; ++r) {
            int at = 0;
            const TCell* own = nullptr;
            for (const TCell& cell : rows[r]) {
                if (at == c && cell.span == 1)
                    own = &cell;
                at += cell.span;
            }
            ruled = own && cellTag(page[lines[r]], *own).contains(QLatin1String("border-right"), Qt::CaseInsensitive);
        }
        if (ruled)
            return c + 1;
    }
    return 1;
}

}  // namespace

TPageBlocks PageBlocks(const QStringList& page, bool meeting)
{
    TPageBlocks blocks;
    const TPageParts parts = pageParts(page);
    if (parts.cells < kSmallPage)
        return blocks;
    int wide = -1, columns = 0, labels = 0;
    QVector<QVector<TCell>> rows;
    for (int i = 0; i < parts.tables.size(); ++i) {
        const TTable& t = parts.tables[i];
        QVector<QVector<TCell>> cells;
        int n = 0;
        bool readable = t.simple && !t.rows.isEmpty();
        for (int r = 0; r < t.rows.size() && readable; ++r) {
            const QString& line = page[t.rows[r]];
            cells.append(rowCells(line, INT_MAX, false));
            int across = 0;
            for (const TCell& c : cells.last())
                across += c.span;
            n = qMax(n, across);
            // a cell over several rows ties the blocks' rows together
            readable = !cells.last().isEmpty() && !line.contains(QLatin1String("rowspan"), Qt::CaseInsensitive);
        }
        if (!readable || n < 2)
            continue;
        const int l = labelColumns(page, cells, t.rows, n);
        if (n - l < kBlockColumns * 3 / 2)
            continue;
        // one table of years is cut; a page of two is read whole
        if (wide >= 0)
            return blocks;
        wide = i;
        columns = n;
        labels = l;
        rows = cells;
    }
    if (wide < 0)
        return blocks;
    const TTable& t = parts.tables[wide];

    // where the table may be cut: between two columns no cell spans, but
    // for the caption rows across it all; none within the labels
    QVector<bool> cuttable(columns + 1, true);
    for (const QVector<TCell>& cells : std::as_const(rows)) {
        int at = 0;
        for (const TCell& c : cells) {
            if (c.span > 1 && c.span < columns) {
                if (at < labels && at + c.span > labels)
                    return blocks;
                for (int x = at + 1; x < at + c.span; ++x)
                    cuttable[x] = false;
            }
            at += c.span;
        }
    }
    const int data = columns - labels;
    const int count = qRound(double(data) / kBlockColumns);
    QVector<int> firsts{labels};
    for (int i = 1; i < count; ++i) {
        const int aim = labels + qRound(double(i) * data / count);
        for (int d = 0; d < kBlockColumns / 2; ++d) {
            const int at = cuttable.value(aim - d) ? aim - d : cuttable.value(aim + d) ? aim + d : -1;
            if (at > firsts.last() && at < columns) {
                firsts << at;
                break;
            }
        }
    }
    if (firsts.size() < 2)
        return blocks;

    for (int b = 0; b < firsts.size(); ++b) {
        const int from = firsts[b], to = b + 1 < firsts.size() ? firsts[b + 1] : columns;
        // a block but the last ends with the next one's first column: where
        // that is in both tells the view where the next one goes
        const int reach = meeting ? qMin(columns, to + 1) : to;
        QStringList lines = page;
        for (int r = 0; r < t.rows.size(); ++r) {
            const QString& line = page[t.rows[r]];
            const QVector<TCell>& cells = rows[r];
            QString row = line.left(cells.first().begin);
            int at = 0;
            for (const TCell& c : cells) {
                if (c.span >= columns)
                    row += withSpan(line.mid(c.begin, c.end - c.begin), labels + reach - from);
                else if (at + c.span <= labels || (at >= from && at + c.span <= reach))
                    row += QStringView(line).mid(c.begin, c.end - c.begin);
                at += c.span;
            }
            lines[t.rows[r]] = row + line.mid(cells.last().end);
        }
        // what follows the table (its legend) is printed once, after it
        if (!meeting && b + 1 < firsts.size())
            lines = lines.mid(0, t.end + 1);
        blocks.pages << lines;
    }
    blocks.table = wide;
    blocks.labelColumns = labels;
    blocks.firstColumns = firsts;
    return blocks;
}

TBlockSlice BlockSlice(QTextDocument& doc, const TPageBlocks& blocks, int index)
{
    QTextTable* table = outerTables(doc).value(blocks.table);
    const int labels = blocks.labelColumns;
    const bool last = index + 1 == blocks.pages.size();
    if (!table || labels < 1 || table->columns() <= labels + (last ? 0 : 1))
        return {};
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const auto own = [&](int r, int c) {
        const QTextTableCell cell = table->cellAt(r, c);
        return cell.row() == r && cell.column() == c && cell.columnSpan() == 1;
    };
    const auto text = [&](int r, int c) {
        return layout->blockBoundingRect(doc.findBlock(table->cellAt(r, c).firstPosition()));
    };
    const int end = table->columns() - 1;
    for (int r = 0; r < table->rows(); ++r) {
        if (!own(r, labels) || (!last && (!own(r, end - 1) || !own(r, end))))
            continue;
        // the frame's rectangle is that within its rules and the cells'
        // spacing and padding
        const QTextTableFormat f = table->format();
        const qreal around = f.border() + f.cellSpacing() + f.cellPadding();
        const QRectF frame = layout->frameBoundingRect(table).adjusted(0, -around, 0, around);
        TBlockSlice slice;
        slice.first = text(r, labels).left();
        if (!last) {
            slice.next = text(r, end).left();
            slice.seam = (text(r, end - 1).right() + slice.next) / 2;
        }
        slice.top = frame.top();
        slice.bottom = frame.bottom();
        slice.valid = true;
        return slice;
    }
    return {};
}
