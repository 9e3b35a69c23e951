#include "printer.h"

#include "inifile.h"
#include "message.h"
#include "numbers.h"
#include "files.h"
#include "filedialog.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>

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

double marginCm(const char* key)
{
    if (!IniFile())
        return 1.0;
    return TextToFloat(IniFile()->ReadString(kSection, QString::fromLatin1(key), QStringLiteral("1")));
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

bool PrintDocument(QWidget* parent, const QTextDocument* document, const QString& name)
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
    if (!THtmlPaginator(document, printer).Print()) {
        ShowMsg(file.isEmpty() ? QStringLiteral("Der Ausdruck ist misslungen: der Drucker ist nicht bereit.")
                               : QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(file));
        return false;
    }
    if (!file.isEmpty())
        ShowMsg(QStringLiteral("Der Ausdruck steht in der PDF-Datei\r%1").arg(file));
    return true;
}

void ApplyPrintSettings(QPrinter* printer)
{
    const bool landscape = IniFile() && IniFile()->ReadBool(kSection, QStringLiteral("Querformat"), false);
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // negative margins would make no sense to the page layout; 0 stands for them
    // above 5 cm, the most the print settings allow, 5 cm stands for them
    const auto mm = [](double cm) { return cm > 0 ? qMin(cm, 5.0) * 10.0 : 0.0; };
    const QMarginsF m(mm(marginCm("RLinks")), mm(marginCm("ROben")), mm(marginCm("RRechts")),
                      mm(marginCm("RUnten")));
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

THtmlPaginator::THtmlPaginator(const QTextDocument* source, QPrinter* printer) : m_printer(printer)
{
    m_dpiX = printer->resolution();
    m_dpiY = printer->resolution();
    m_doc.reset(source->clone(source->parent()));
    // The margins are the printer's; the document adds none of its own.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setMargin(0);
    m_doc->rootFrame()->setFrameFormat(root);
    m_doc->documentLayout()->setPaintDevice(printer);
    measurePage();
    m_doc->setPageSize(m_body);
    // Cells keep their numbers and names on one line, so a table of many
    // columns is wider than the page: a page a little too wide is drawn
    // smaller on the paper as set; a wider one turns the paper to landscape
    // first; below the smallest readable size the rest goes on sheets beside.
    qreal wide = m_doc->documentLayout()->documentSize().width();
    if (wide * PortraitScale > m_body.width() + 1 && printer->pageLayout().orientation() == QPageLayout::Portrait) {
        printer->setPageOrientation(QPageLayout::Landscape);
        measurePage();
        m_doc->setPageSize(m_body);
        wide = m_doc->documentLayout()->documentSize().width();
    }
    m_bands = {TSheetBand{0, m_doc->documentLayout()->documentSize().height(), {0, wide}}};
    if (m_body.width() > 0 && wide > m_body.width() + 1) {
        m_scale = qMax(MinScale, m_body.width() / wide);
        m_doc->setPageSize(m_body / m_scale);
        wide = m_doc->documentLayout()->documentSize().width();
        if (wide > m_body.width() / m_scale + 1)
            splitAcross();
        else
            m_bands = {TSheetBand{0, m_doc->documentLayout()->documentSize().height(), {0, wide}}};
    }
    m_columns = 1;
    for (const TSheetBand& b : std::as_const(m_bands))
        m_columns = qMax(m_columns, int(b.Edges.size()) - 1);
    m_pageCount = m_body.height() > 0 ? m_doc->pageCount() * m_columns : 0;
}

namespace {

using TStretches = QVector<QPair<qreal, qreal>>;

// The stretches of x that the text lines of some blocks cover, merged and in
// order: a sheet's edge in a gap between them cuts no number or word.
TStretches textStretches(QTextDocument& doc, QTextBlock from, const QTextBlock& end)
{
    TStretches lines;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = from; b.isValid() && b != end; b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l || b.text().trimmed().isEmpty())
            continue;
        // line rectangles are the block's own, from the block's left edge
        const qreal x = layout->blockBoundingRect(b).left();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QRectF r = l->lineAt(i).naturalTextRect();
            if (r.width() > 0)
                lines.append({x + r.left(), x + r.right()});
        }
    }
    std::sort(lines.begin(), lines.end());
    TStretches merged;
    for (const auto& line : std::as_const(lines)) {
        if (!merged.isEmpty() && line.first < merged.last().second)
            merged.last().second = qMax(merged.last().second, line.second);
        else
            merged.append(line);
    }
    return merged;
}

// The left edges of the sheets, and the right end, for sheets of the given
// width: each edge as far right as the sheet reaches, but in a gap between
// texts when there is one in the sheet's right half.
QVector<qreal> sheetEdges(const TStretches& texts, qreal wide, qreal sheet)
{
    QVector<qreal> edges{0};
    while (wide - edges.last() > sheet + 1) {
        const qreal limit = edges.last() + sheet;
        qreal edge = limit;
        for (const auto& t : texts)
            if (t.first < limit && limit < t.second) {
                if (t.first > edges.last() + sheet / 2)
                    edge = t.first - 1;
                break;
            }
        edges.append(edge);
    }
    edges.append(wide);
    return edges;
}

// A stretch of the document from top to bottom whose sheets across are cut
// alike: one table, or the text between two tables.
struct TBandText {
    qreal top = 0;
    qreal bottom = 0;
    qreal right = 0;
    TStretches texts;
};

QVector<TBandText> bandTexts(QTextDocument& doc)
{
    QVector<TBandText> bands;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    bool inText = false;  // the last band is text between tables
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        QRectF r;
        TStretches texts;
        QTextFrame* frame = it.currentFrame();
        if (frame) {
            r = layout->frameBoundingRect(frame);
            texts = textStretches(doc, doc.findBlock(frame->firstPosition()),
                                  doc.findBlock(frame->lastPosition()).next());
        } else {
            const QTextBlock b = it.currentBlock();
            // an empty paragraph shows nothing (its box may reach far right)
            if (b.text().trimmed().isEmpty())
                continue;
            r = layout->blockBoundingRect(b);
            texts = textStretches(doc, b, b.next());
        }
        // bands do not overlap: each part of the page is drawn once
        if (!bands.isEmpty() && ((inText && !frame) || r.top() < bands.last().bottom)) {
            TBandText& last = bands.last();
            last.bottom = qMax(last.bottom, r.bottom());
            last.right = qMax(last.right, r.right());
            last.texts += texts;
            std::sort(last.texts.begin(), last.texts.end());
        } else {
            bands.append({r.top(), r.bottom(), r.right(), texts});
        }
        inText = !frame;
    }
    return bands;
}

}  // namespace

void THtmlPaginator::splitAcross()
{
    // Each table is cut between its own columns. Sheets as few as the
    // smallest size needs; then as large as the same number of sheets
    // allows, so the print-out is no smaller than it must be.
    const auto sheetsAt = [](const QVector<TBandText>& bands, qreal sheet) {
        int most = 1;
        for (const TBandText& b : bands)
            most = qMax(most, int(sheetEdges(b.texts, b.right, sheet).size()) - 1);
        return most;
    };
    QVector<TBandText> bands = bandTexts(*m_doc);
    const int sheets = sheetsAt(bands, m_body.width() / MinScale);
    for (qreal scale = 1; scale > MinScale; scale -= 0.05)
        if (sheetsAt(bands, m_body.width() / scale) <= sheets) {
            m_scale = scale;
            break;
        }
    m_doc->setPageSize(m_body / m_scale);
    bands = bandTexts(*m_doc);
    m_bands.clear();
    for (const TBandText& b : std::as_const(bands))
        m_bands.append({b.top, b.bottom, sheetEdges(b.texts, b.right, m_body.width() / m_scale)});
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
    const QSizeF page = m_body / m_scale;
    const int column = index % m_columns;
    const qreal top = (index / m_columns) * page.height();
    QAbstractTextDocumentLayout::PaintContext ctx;
    // paper is white whatever the desktop's colours are
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // each band's part of this sheet, from its own edge
    for (const TSheetBand& band : m_bands) {
        if (column + 1 >= band.Edges.size() || band.Bottom <= top || band.Top >= top + page.height())
            continue;
        const qreal left = band.Edges[column];
        const QRectF view(left, qMax(top, band.Top), qMin(page.width(), band.Edges[column + 1] - left),
                          qMin(top + page.height(), band.Bottom) - qMax(top, band.Top));
        painter->save();
        painter->scale(m_scale, m_scale);
        painter->translate(-left, -top);
        painter->setClipRect(view);
        ctx.clip = view;
        m_doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    }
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

bool THtmlPaginator::Print() const
{
    QPainter p(m_printer);
    if (!p.isActive())
        return false;
    for (int i = 0; i < m_pageCount; ++i) {
        if (i > 0)
            m_printer->newPage();
        DrawPage(&p, i);
    }
    return p.end();
}
