#include "printer.h"

#include "inifile.h"
#include "numbers.h"
#include "files.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextFrame>

namespace {

QPrinter* thePrinter = nullptr;

const QString kSection = QStringLiteral("FEinstellungen_Drucken");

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
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            thePrinter->setOutputFormat(QPrinter::PdfFormat);
            thePrinter->setOutputFileName(WorkDir() + QStringLiteral("Ausdruck.pdf"));
        }
    }
    return thePrinter;
}

void FreePrinter()
{
    delete thePrinter;
    thePrinter = nullptr;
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
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    m_paper = paper.size();
    m_offset = page.topLeft() - paper.topLeft();
    m_body = page.size();

    m_doc.reset(source->clone(source->parent()));
    // The margins are the printer's; the document adds none of its own.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setMargin(0);
    m_doc->rootFrame()->setFrameFormat(root);
    m_doc->documentLayout()->setPaintDevice(printer);
    m_doc->setPageSize(m_body);
    // A document that cannot shrink to the body's width (fixed table widths,
    // long numbers that do not break) is laid out on a wider page of the
    // same proportions and drawn smaller, instead of losing its right edge.
    const qreal wide = m_doc->documentLayout()->documentSize().width();
    if (m_body.width() > 0 && wide > m_body.width() + 1) {
        m_scale = m_body.width() / wide;
        m_doc->setPageSize(m_body / m_scale);
    }
    m_pageCount = m_body.height() > 0 ? m_doc->pageCount() : 0;
}

THtmlPaginator::~THtmlPaginator() = default;

void THtmlPaginator::DrawPage(QPainter* painter, int index) const
{
    if (index < 0 || index >= m_pageCount)
        return;
    const QSizeF page = m_body / m_scale;
    const QRectF view(0, index * page.height(), page.width(), page.height());
    painter->save();
    painter->scale(m_scale, m_scale);
    painter->translate(0, -view.top());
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
