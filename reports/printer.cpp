#include "printer.h"

#include "cancellablework.h"
#include "files.h"
#include "info.h"
#include "inifile.h"
#include "message.h"
#include "numbers.h"
#include "settings.h"
#include "files.h"
#include "filedialog.h"
#include "pagepreview.h"
#include "pageview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocument>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

QPrinter* thePrinter = nullptr;

const QString kSection = QStringLiteral("FEinstellungen_Drucken");
// The folder the last print-out into a file went to.
const QString kFileSection = QStringLiteral("Ausdruck");
const QString kFolderKey = QStringLiteral("Verzeichnis");

QString pdfFolder()
{
    const QString last = IniFile() ? IniFile()->ReadString(kFileSection, kFolderKey, QString()) : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

}  // namespace

QPrinter* Printer()
{
    if (!thePrinter) {
        thePrinter = new QPrinter(QPrinter::HighResolution);
        // without a printer every print-out is a file the user chooses
        if (QPrinterInfo::availablePrinters().isEmpty())
            thePrinter->setOutputFormat(QPrinter::PdfFormat);
    }
    return thePrinter;
}

void FreePrinter()
{
    delete thePrinter;
    thePrinter = nullptr;
}

bool PrintsToFile()
{
    return Printer()->outputFormat() == QPrinter::PdfFormat;
}

QString ProposedPdfFile(const QString& name)
{
    const QDir folder(pdfFolder());
    const QString stem = name + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString file = folder.filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder.filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    return file;
}

TPrintPage PrintPageOf(const TPageView& view)
{
    return {view.Lines(), view.BaseDir(), view.FontFamily(), view.ExtraRules()};
}

bool WorkOnPages(const TPrintPage& page, QPrinter* printer, const QString& what,
                 const std::function<bool(const TPrintPages& pages, const std::function<bool(int, int)>& progress)>&
                     work)
{
    // the waiting window, told from the worker at most every tenth of a second
    const auto show = [what](const QString& how, int percent) {
        QMetaObject::invokeMethod(
            qApp,
            [=] {
                if (FInfo())
                    FInfo()->ShowProgress(what, how + QStringLiteral(" \u2013 Esc bricht ab"), percent);
            },
            Qt::QueuedConnection);
    };
    bool done = false;
    const bool ran = RunCancellable([&] {
        show(QStringLiteral("Die Seite wird gelesen"), 0);
        // read, laid out, drawn and freed on this thread only
        TPrintPages pages(printer);
        {
            QVector<QStringList> parts = PageBlocks(page.Lines, false).pages;
            if (parts.isEmpty())
                parts << page.Lines;
            const int count = int(parts.size());
            // a block at a time, each a small part of the time of the
            // whole: the bar moves and Esc is heard between any two
            for (int i = 0; i < count; ++i) {
                const QString part = count > 1 ? QStringLiteral(", Teil %1 von %2").arg(i + 1).arg(count) : QString();
                if (RunCancelled())
                    return;
                show(QStringLiteral("Die Seite wird gelesen") + part, count > 1 ? i * 100 / count : 0);
                std::unique_ptr<QTextDocument> doc = ReadPage(parts[i], page.BaseDir, page.FontFamily, page.ExtraRules);
                parts[i].clear();
                if (RunCancelled())
                    return;
                show(QStringLiteral("Die Seiten werden umbrochen") + part, count > 1 ? (2 * i + 1) * 50 / count : 0);
                pages.Append(std::move(doc));
            }
        }
        QElapsedTimer told;
        told.start();
        done = !RunCancelled() && work(pages, [&](int at, int count) {
            if (told.elapsed() >= 100 || at == 0) {
                show(QStringLiteral("Seite %1 von %2").arg(at + 1).arg(count), count > 0 ? at * 100 / count : 0);
                told.restart();
            }
            return !RunCancelled();
        });
    });
    if (FInfo())
        FInfo()->HideInfo();
    return ran && done;
}

bool PrintDocument(QWidget* parent, const TPrintPage& page, const QString& name)
{
    QPrinter* printer = Printer();
    QString file;
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        file = ChooseFileToSave(parent, QStringLiteral("Ausdruck als PDF-Datei speichern"), ProposedPdfFile(name),
                                QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"));
        if (file.isEmpty())
            return false;
        file = QDir::toNativeSeparators(file);
        printer->setOutputFileName(file);
        if (IniFile())
            IniFile()->WriteString(kFileSection, kFolderKey, QFileInfo(file).absolutePath());
    }
    bool printed = false, cancelled = true;
    WorkOnPages(page, printer, QStringLiteral("Der Ausdruck wird erstellt"),
                [&](const TPrintPages& pages, const std::function<bool(int, int)>& progress) {
                    printed = pages.Print(progress, &cancelled);
                    return printed;
                });
    if (printed) {
        if (!file.isEmpty())
            ShowMsg(QStringLiteral("Der Ausdruck steht in der PDF-Datei\r%1").arg(file));
        return true;
    }
    if (cancelled) {
        // a print-out given up leaves no part of a file behind
        if (!file.isEmpty())
            QFile::remove(file);
        return false;
    }
    ShowMsg(file.isEmpty() ? QStringLiteral("Der Ausdruck ist misslungen: der Drucker ist nicht bereit.")
                           : QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(file));
    return false;
}

void ApplyPrintSettings(QPrinter* printer)
{
    const bool landscape = IniFile() && IniFile()->ReadBool(kSection, QStringLiteral("Querformat"), false);
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // negative margins would make no sense to the page layout; 0 stands for them
    // above 5 cm, the most the print settings allow, 5 cm stands for them
    const auto mm = [](double cm) { return cm > 0 ? qMin(cm, 5.0) * 10.0 : 0.0; };
    const QMarginsF m(mm(ReadNumberSetting(kMarginLeft)), mm(ReadNumberSetting(kMarginTop)),
                      mm(ReadNumberSetting(kMarginRight)), mm(ReadNumberSetting(kMarginBottom)));
    printer->setFullPage(false);
    if (!printer->setPageMargins(m, QPageLayout::Millimeter)) {
        // The printer's hardware margins are larger: take as much as it allows.
        QPageLayout layout = printer->pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        const QMarginsF min = layout.minimumMargins();
        layout.setMargins(QMarginsF(qMax(m.left(), min.left()), qMax(m.top(), min.top()),
                                    qMax(m.right(), min.right()), qMax(m.bottom(), min.bottom())));
        printer->setPageLayout(layout);
    }
}

namespace {

// --- how a table is read ------------------------------------------------------------------

// The size of the foot line of every sheet, in points.
constexpr qreal kFootPoints = 8;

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

// The table a band of the page is: a table of one cell holding one table
// stands for that table.
QTextTable* bandTable(QTextFrame* frame)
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

// How a table is read: its label columns at the left (the athlete, the
// exercise and its measure, the week) and its header rows at the top (the
// weeks and their marks, the names of the columns). Both are found from what
// the cells hold, the same way for every report. The label columns end with
// the first column whose rows hold a word in regular type ("Wh", a name in a
// week table), bold names and exercise numbers going on to the next column;
// else the first column labels the rows; no cell is cut at their edge. The
// header rows are those a first cell spans, or those above the first row of
// data: a row labelled with a word in regular type, or labelled at all and
// holding values in regular type. A table whose first cells hold stacks of
// tables side by side has the first table of its first cell as its head.
// Rows of one cell across the table at its top are its caption.
struct TTableHeads {
    int headerRows = 0;
    int labelColumns = 0;
    QTextFrame* headerTable = nullptr;
    // rows of one cell across the whole table at its top
    int captionRows = 0;
};

TTableHeads tableHeads(const QTextDocument& doc, QTextTable* table)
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

// --- bands, sheets across and pages down --------------------------------------------------

using TStretches = QVector<QPair<qreal, qreal>>;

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

// A stretch of the document from top to bottom whose sheets across are cut
// alike: one table, or the text between two tables. A table is cut at the
// edges of its columns, the text in gaps between its words; pages end in
// gaps between lines.
struct TBandText {
    qreal top = 0;
    qreal bottom = 0;
    qreal right = 0;
    TStretches texts;        // across
    TStretches lines;        // down
    TStretches ink;          // down, the lines that show text
    QVector<qreal> columns;  // a table's column edges
    // the table's label columns, from its left edge: on every sheet
    qreal labelLeft = 0;
    qreal labelRight = 0;
    // the table's header rows, from its top: on every page it goes on to
    qreal headerBottom = 0;
    // its caption rows, from its top: on every sheet from the left
    qreal captionBottom = 0;
    // where its first row of data ends: no page ends above that
    qreal keepTogether = 0;
    // the tops of the rows that begin a group of rows (those with a label
    // in the first column; the rows below without one belong to it)
    QVector<qreal> groups;
};

// The left edges of the sheets, and the right end, for sheets of the given
// width. Each edge lies as far right as the sheet reaches, but between two of
// a table's columns, or in a gap between texts when there is one in the
// sheet's right half. The sheets after the first begin with the band's label
// columns and have that much less room.
QVector<qreal> sheetEdges(const TBandText& band, qreal sheet)
{
    const qreal strip = band.labelRight - band.labelLeft;
    QVector<qreal> edges{0};
    for (qreal room = sheet; band.right - edges.last() > room + 1; room = sheet - strip) {
        const qreal from = edges.last(), limit = from + room;
        qreal edge = limit;
        if (!band.columns.isEmpty()) {
            for (const qreal c : band.columns)
                if (c > from + room / 2 && c <= limit)
                    edge = c;
        } else {
            for (const auto& t : band.texts)
                if (t.first < limit && limit < t.second) {
                    if (t.first > from + room / 2)
                        edge = t.first - 1;
                    break;
                }
        }
        edges.append(edge);
    }
    edges.append(band.right);
    return edges;
}

QVector<TBandText> bandTexts(QTextDocument& doc, const QHash<QTextTable*, TTableHeads>& heads)
{
    QVector<TBandText> bands;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    bool inText = false;  // the last band is text between tables
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        QRectF r;
        TStretches texts, lines, ink;
        QTextFrame* frame = it.currentFrame();
        QTextTable* table = frame ? bandTable(frame) : nullptr;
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
            if (top >= last.bottom - 1 && top < r.bottom()) {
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

}  // namespace

namespace {

// How many sheets side by side the bands take at the given sheet width,
// when the label columns of a table that would fill half a sheet are not
// repeated (they are dropped from the bands).
int sheetsAt(QVector<TBandText>& bands, qreal sheet)
{
    int most = 1;
    for (TBandText& b : bands) {
        if (b.labelRight - b.labelLeft > sheet / 2)
            b.labelLeft = b.labelRight = 0;
        most = qMax(most, int(sheetEdges(b, sheet).size()) - 1);
    }
    return most;
}

// The scale of a document too wide for sheets of the page body's width:
// each table is cut between its own columns, on sheets as few as the
// smallest size needs, then as large as the same number of sheets allows,
// so the print-out is no smaller than it must be.
qreal splitScale(const QVector<TBandText>& bands, qreal body)
{
    QVector<TBandText> at = bands;
    const int sheets = sheetsAt(at, body / THtmlPaginator::MinScale);
    for (qreal scale = 1; scale > THtmlPaginator::MinScale; scale -= 0.05) {
        at = bands;
        if (sheetsAt(at, body / scale) <= sheets)
            return scale;
    }
    return THtmlPaginator::MinScale;
}

// Where pages may end: between two bands or in a gap between the lines of
// one; never between a table's top and its first row of data. Better ends
// are those between two bands and above a row that begins a group of rows.
struct TPageEnds {
    QVector<qreal> any;
    QVector<qreal> better;
};

TPageEnds pageEnds(const QVector<TBandText>& bands)
{
    TPageEnds ends;
    for (const TBandText& b : bands) {
        ends.any << b.top << b.bottom;
        ends.better << b.top << b.bottom;
        QVector<qreal> gaps;
        for (int i = 1; i < b.lines.size(); ++i) {
            const qreal gap = (b.lines[i - 1].second + b.lines[i].first) / 2;
            if (b.keepTogether == 0 || gap >= b.keepTogether)
                gaps << gap;
        }
        ends.any += gaps;
        if (b.groups.isEmpty()) {
            ends.better += gaps;
            continue;
        }
        // the gap right above each group
        for (const qreal top : b.groups) {
            const auto above = std::upper_bound(gaps.begin(), gaps.end(), top);
            if (above != gaps.begin())
                ends.better << *(above - 1);
        }
    }
    std::sort(ends.any.begin(), ends.any.end());
    std::sort(ends.better.begin(), ends.better.end());
    return ends;
}

}  // namespace

THtmlPaginator::THtmlPaginator(const QTextDocument* source, QPrinter* printer)
    : THtmlPaginator(std::unique_ptr<QTextDocument>(source->clone(source->parent())), printer)
{
}

THtmlPaginator::THtmlPaginator(std::unique_ptr<QTextDocument> doc, QPrinter* printer)
    : THtmlPaginator(std::move(doc), printer, 0)
{
}

THtmlPaginator::THtmlPaginator(std::unique_ptr<QTextDocument> doc, QPrinter* printer, qreal scale)
    : m_doc(std::move(doc)), m_printer(printer)
{
    m_dpiX = printer->resolution();
    m_dpiY = printer->resolution();
    // The margins are the printer's; the document adds none of its own.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setMargin(0);
    m_doc->rootFrame()->setFrameFormat(root);
    QHash<QTextTable*, TTableHeads> heads;
    for (QTextFrame* frame : m_doc->rootFrame()->childFrames())
        if (QTextTable* table = bandTable(frame))
            heads.insert(table, tableHeads(*m_doc, table));
    m_doc->documentLayout()->setPaintDevice(printer);
    measurePage();
    // The pages are the paginator's own: the document is laid out as one
    // long page for the paper's width and cut into pages between lines.
    const auto layOut = [this](qreal width) {
        m_doc->setPageSize(QSizeF(width, -1));
        return m_doc->documentLayout()->documentSize().width();
    };
    // Cells keep their numbers and names on one line, so a table of many
    // columns is wider than the page: a page a little too wide is drawn
    // smaller on the paper as set; a wider one turns the paper to landscape
    // first; below the smallest readable size the rest goes on sheets beside.
    // A table wider than the page is as wide for any narrower page, so the
    // widths laid out for the paper as set decide all that, and the
    // document is laid out once more only for the width it is drawn at.
    qreal set = m_body.width();
    qreal wide = 0;
    if (scale > 0) {
        // as decided for the print-out's first part
        m_scale = scale;
        set = m_body.width() / m_scale;
        wide = layOut(set);
    } else {
        wide = layOut(set);
        if (wide * PortraitScale > m_body.width() + 1
            && printer->pageLayout().orientation() == QPageLayout::Portrait) {
            printer->setPageOrientation(QPageLayout::Landscape);
            measurePage();
        }
        if (m_body.width() > 0 && wide > m_body.width() + 1) {
            m_scale = qMax(MinScale, m_body.width() / wide);
            if (wide > m_body.width() / m_scale + 1)
                m_scale = splitScale(bandTexts(*m_doc, heads), m_body.width());
        }
    }
    const qreal sheet = m_body.width() / m_scale;
    if (sheet != set)
        wide = layOut(sheet);
    QVector<TBandText> bands = bandTexts(*m_doc, heads);
    const bool across = wide > sheet + 1;
    if (across)
        sheetsAt(bands, sheet);
    m_bands.clear();
    for (const TBandText& b : std::as_const(bands)) {
        TSheetBand band;
        band.Top = b.top;
        band.Bottom = b.bottom;
        band.Edges = across ? sheetEdges(b, sheet) : QVector<qreal>{0, qMax(b.right, sheet)};
        band.LabelLeft = b.labelLeft;
        band.LabelRight = b.labelRight;
        band.HeaderBottom = b.headerBottom;
        band.CaptionBottom = b.captionBottom;
        m_bands.append(band);
    }
    m_columns = 1;
    for (const TSheetBand& b : std::as_const(m_bands))
        m_columns = qMax(m_columns, int(b.Edges.size()) - 1);
    // the foot line in the page's font, as large on every sheet whatever
    // the scale of the page
    m_footFont = QFont(m_doc->defaultFont().family());
    m_footFont.setPixelSize(qMax(1, qRound(kFootPoints * m_dpiY / 72.0)));
    m_foot = QFontMetricsF(m_footFont, printer).height() * 1.6;
    // The caption: the page's first band when it is a title above the rest,
    // on one sheet and no table of data, low enough to leave the pages below
    // room for theirs.
    m_captionTop = m_captionBottom = 0;
    if (m_bands.size() > 1) {
        const TSheetBand& first = m_bands.first();
        const qreal bottom = m_bands[1].Top;
        if (first.Edges.size() == 2 && first.HeaderBottom <= first.Top
            && (bottom - first.Top) * m_scale <= (m_body.height() - m_foot) / 4) {
            m_captionTop = first.Top;
            m_captionBottom = bottom;
        }
    }
    const TPageEnds ends = pageEnds(bands);
    paginate(ends.any, ends.better, bands.isEmpty() ? 0 : bands.last().bottom);
    m_pageCount = int(m_pages.size()) * m_columns;
}

void THtmlPaginator::paginate(const QVector<qreal>& ends, const QVector<qreal>& better, qreal end)
{
    // Each page as far down as the paper reaches, ending where a page may
    // end, at a better end when that leaves no more than a third of the
    // page empty; a page that goes on with a table begins with the table's
    // header rows.
    const qreal height = (m_body.height() - m_foot) / m_scale;
    m_pages.clear();
    if (height <= 0)
        return;
    qreal from = 0;
    do {
        TPage page;
        page.From = from;
        if (!m_pages.isEmpty())
            page.Caption = m_captionBottom - m_captionTop;
        // the band the page goes on with, and its header rows
        for (int i = 0; i < m_bands.size(); ++i) {
            const TSheetBand& b = m_bands[i];
            if (b.Top < from && from < b.Bottom && b.HeaderBottom > b.Top && from >= b.HeaderBottom
                && b.HeaderBottom - b.Top < height / 2) {
                page.Header = i;
                page.Shift = b.HeaderBottom - b.Top;
            }
        }
        const qreal room = height - page.Caption - page.Shift;
        qreal to = qMin(end, from + room);
        if (from + room < end) {
            const auto last = [&](const QVector<qreal>& at) {
                const auto next = std::upper_bound(at.begin(), at.end(), from + room);
                return next != at.begin() ? *(next - 1) : from;
            };
            if (const qreal good = last(better); good > from + room * 2 / 3)
                to = good;
            else if (const qreal any = last(ends); any > from + 1)
                to = any;
        }
        page.To = to;
        m_pages.append(page);
        from = to;
    } while (from < end);
}

void THtmlPaginator::measurePage()
{
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    m_paper = paper.size();
    m_offset = page.topLeft() - paper.topLeft();
    m_body = page.size();
}

THtmlPaginator::~THtmlPaginator() = default;

void THtmlPaginator::DrawPage(QPainter* painter, int index) const
{
    if (index < 0 || index >= m_pageCount)
        return;
    const TPage& page = m_pages[index / m_columns];
    const int column = index % m_columns;
    const qreal width = m_body.width() / m_scale;
    QAbstractTextDocumentLayout::PaintContext ctx;
    // paper is white whatever the desktop's colours are
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // a part of the document, left to right and from to to, at x and y on
    // the sheet
    const auto draw = [&](qreal left, qreal right, qreal from, qreal to, qreal x, qreal y) {
        const QRectF view(left, from, right - left, to - from);
        painter->save();
        painter->scale(m_scale, m_scale);
        painter->translate(x - left, y - from);
        painter->setClipRect(view);
        ctx.clip = view;
        m_doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    };
    // a band's part on this sheet: from its own edge, after its label
    // columns and below its caption across the sheet on the sheets after
    // the first; a band of one sheet on every sheet
    const auto part = [&](const TSheetBand& band, qreal from, qreal to, qreal y) {
        if (band.Edges.size() == 2) {
            draw(band.Edges[0], band.Edges[1], from, to, 0, y);
            return;
        }
        if (column + 1 >= band.Edges.size())
            return;
        qreal x = 0;
        if (column > 0 && band.LabelRight > band.LabelLeft) {
            if (from < band.CaptionBottom) {
                const qreal below = qMin(to, band.CaptionBottom);
                draw(band.LabelLeft, band.LabelLeft + width, from, below, 0, y);
                y += below - from;
                from = below;
            }
            draw(band.LabelLeft, band.LabelRight, from, to, 0, y);
            x = band.LabelRight - band.LabelLeft;
        }
        const qreal left = band.Edges[column];
        draw(left, qMin(left + width - x, band.Edges[column + 1]), from, to, x, y);
    };
    if (page.Caption > 0)
        part(m_bands.first(), m_captionTop, m_captionBottom, 0);
    if (page.Header >= 0) {
        const TSheetBand& band = m_bands[page.Header];
        part(band, band.Top, band.HeaderBottom, page.Caption);
    }
    for (const TSheetBand& band : m_bands)
        if (band.Bottom > page.From && band.Top < page.To) {
            const qreal from = qMax(page.From, band.Top);
            part(band, from, qMin(page.To, band.Bottom), page.Caption + page.Shift + from - page.From);
        }
    // the foot line, at the foot of the body
    painter->save();
    painter->setFont(m_footFont);
    painter->setPen(Qt::black);
    painter->drawText(QRectF(0, m_body.height() - m_foot, m_body.width(), m_foot), Qt::AlignHCenter | Qt::AlignBottom,
                      footText(index));
    painter->restore();
}

void THtmlPaginator::SetNumbering(int first, int total)
{
    m_firstNumber = first;
    m_totalNumber = total;
}

QString THtmlPaginator::footText(int index) const
{
    return QStringLiteral("Seite %1 von %2")
        .arg(m_firstNumber + index + 1)
        .arg(m_totalNumber > 0 ? m_totalNumber : m_pageCount);
}

QPicture THtmlPaginator::PagePicture(int index) const
{
    QPicture pic;
    QPainter p(&pic);
    p.fillRect(QRectF(QPointF(0, 0), m_paper), Qt::white);
    p.translate(m_offset);
    DrawPage(&p, index);
    p.end();
    return pic;
}

namespace {

// Prints count sheets on printer, drawn by draw; see THtmlPaginator::Print.
bool printSheets(QPrinter* printer, int count, const std::function<void(QPainter*, int)>& draw,
                 const std::function<bool(int, int)>& progress, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    QPainter p(printer);
    if (!p.isActive())
        return false;
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            printer->abort();
            p.end();
            if (cancelled)
                *cancelled = true;
            return false;
        }
        if (i > 0)
            printer->newPage();
        draw(&p, i);
    }
    return p.end();
}

}  // namespace

bool THtmlPaginator::Print(const std::function<bool(int, int)>& progress, bool* cancelled) const
{
    return printSheets(
        m_printer, m_pageCount, [this](QPainter* p, int i) { DrawPage(p, i); }, progress, cancelled);
}

TPrintPages::TPrintPages(QPrinter* printer) : m_printer(printer) {}

TPrintPages::~TPrintPages() = default;

void TPrintPages::Append(std::unique_ptr<QTextDocument> doc)
{
    m_parts.push_back(m_parts.empty()
                          ? std::make_unique<THtmlPaginator>(std::move(doc), m_printer)
                          : std::make_unique<THtmlPaginator>(std::move(doc), m_printer, m_parts.front()->Scale()));
    m_firsts << m_count;
    m_count += m_parts.back()->PageCount();
    for (size_t i = 0; i < m_parts.size(); ++i)
        m_parts[i]->SetNumbering(m_firsts[int(i)], m_count);
}

std::pair<const THtmlPaginator*, int> TPrintPages::sheet(int index) const
{
    if (index < 0 || index >= m_count)
        return {nullptr, 0};
    const int part = int(std::upper_bound(m_firsts.begin(), m_firsts.end(), index) - m_firsts.begin()) - 1;
    return {m_parts[part].get(), index - m_firsts[part]};
}

QSizeF TPrintPages::PaperSize() const
{
    return m_parts.empty() ? QSizeF() : m_parts.front()->PaperSize();
}

int TPrintPages::ResolutionX() const
{
    return m_printer->resolution();
}

int TPrintPages::ResolutionY() const
{
    return m_printer->resolution();
}

void TPrintPages::DrawPage(QPainter* painter, int index) const
{
    if (const auto [part, at] = sheet(index); part)
        part->DrawPage(painter, at);
}

QPicture TPrintPages::PagePicture(int index) const
{
    const auto [part, at] = sheet(index);
    return part ? part->PagePicture(at) : QPicture();
}

bool TPrintPages::Print(const std::function<bool(int, int)>& progress, bool* cancelled) const
{
    return printSheets(
        m_printer, m_count, [this](QPainter* p, int i) { DrawPage(p, i); }, progress, cancelled);
}
