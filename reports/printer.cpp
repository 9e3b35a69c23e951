#include "printer.h"

#include "inifile.h"
#include "message.h"
#include "numbers.h"
#include "files.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QStandardPaths>
#include <QTextFrame>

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
        QFileDialog dialog(parent, QStringLiteral("Ausdruck als PDF-Datei speichern"), ProposedPdfFile(name),
                           QStringLiteral("PDF-Dateien (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        file = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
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
    // columns is wider than the page: first the paper turns to landscape,
    // then the document is laid out on a wider page and drawn smaller, and
    // below the smallest readable size the rest goes on sheets beside.
    qreal wide = m_doc->documentLayout()->documentSize().width();
    if (wide > m_body.width() + 1 && printer->pageLayout().orientation() == QPageLayout::Portrait) {
        printer->setPageOrientation(QPageLayout::Landscape);
        measurePage();
        m_doc->setPageSize(m_body);
        wide = m_doc->documentLayout()->documentSize().width();
    }
    if (m_body.width() > 0 && wide > m_body.width() + 1) {
        m_scale = qMax(MinScale, m_body.width() / wide);
        m_doc->setPageSize(m_body / m_scale);
        wide = m_doc->documentLayout()->documentSize().width();
        const qreal page = m_body.width() / m_scale;
        // a sliver of a pixel beyond the page makes no sheet of its own
        m_columns = qMax(1, int(std::ceil((wide - 1) / page)));
    }
    m_pageCount = m_body.height() > 0 ? m_doc->pageCount() * m_columns : 0;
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
    const QRectF view((index % m_columns) * page.width(), (index / m_columns) * page.height(), page.width(),
                      page.height());
    painter->save();
    painter->scale(m_scale, m_scale);
    painter->translate(-view.left(), -view.top());
    painter->setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    // paper is white whatever the desktop's colours are
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_doc->documentLayout()->draw(painter, ctx);
    painter->restore();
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
