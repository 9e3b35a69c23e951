/*
 * Shows a report page's print-out sheet by sheet in the Box widget, painting through an event
 * filter into BackBuffer. RenderPages hands the page to a TPreviewSheets worker and waits for the
 * first sheet. Later sheets arrive through Drawn and the page count through Counted. look keeps
 * only bitmaps within kPreviewHeldAround of the shown page and releases the rest, so the worker
 * redraws them when they are wanted again. The shown page number is held as the text of LSeite.
 */
#include "previewhtml.h"

#include "einstellungen_drucken.h"
#include "info.h"
#include "pageview.h"
#include "previewsheets.h"
#include "printer.h"
#include "numbers.h"
#include "ui_previewhtml.h"
#include "wndhtml.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

TFPreviewHtml::TFPreviewHtml(QWidget* owner, TPageView* viewer)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::WindowMinMaxButtonsHint),
      Viewer(viewer),
      ui(new Ui::FPreviewHtml)
{
    ui->setupUi(this);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setBold(true);
    ui->LSeite->setFont(f);
    ui->LSeite->setText(QStringLiteral("1"));
    ui->BPrint->hide();
    ui->BPrintOption->hide();
    ui->BEinstellungen->hide();
    ui->Box->setAttribute(Qt::WA_OpaquePaintEvent);
    ui->Box->installEventFilter(this);

    connect(ui->BSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BSeite, &QToolButton::clicked, this, &TFPreviewHtml::BSeiteClick);
    connect(ui->BBreite, &QToolButton::clicked, this, &TFPreviewHtml::BBreiteClick);
    connect(ui->BBack, &QToolButton::clicked, this, &TFPreviewHtml::BBackClick);
    connect(ui->BNext, &QToolButton::clicked, this, &TFPreviewHtml::BNextClick);
    connect(ui->BPrint, &QPushButton::clicked, this, &TFPreviewHtml::BPrintClick);
    connect(ui->BPrintOption, &QPushButton::clicked, this, &TFPreviewHtml::BPrintOptionClick);
    connect(ui->BEinstellungen, &QPushButton::clicked, this, &TFPreviewHtml::BEinstellungenClick);

    resize(862, 606);
    if (owner) {
        const QWidget* main = owner->window();
        move(main->geometry().center() - rect().center());
    }
    // Sized to the box at construction; each Resize of the box replaces it.
    BackBuffer = QImage(ui->Box->size(), QImage::Format_RGB888);
}

TFPreviewHtml::~TFPreviewHtml() = default;

int TFPreviewHtml::PageNumber() const
{
    // toInt yields 0 for non-numeric text, and the label starts at "1".
    return ui->LSeite->text().toInt();
}

void TFPreviewHtml::setPageNumber(int n)
{
    ui->LSeite->setText(QString::number(n));
    // look takes a 0-based index, hence n - 1.
    look(n - 1);
}

bool TFPreviewHtml::event(QEvent* e)
{
    // Every activation renders anew: the settings may have changed meanwhile
    // (not while the waiting window had the keyboard).
    const bool waiting = FInfo() && QApplication::activeWindow() == FInfo();
    // A deactivation only marks the sheets stale, so the preview renders once on return instead of
    // on every focus change.
    if (e->type() == QEvent::WindowDeactivate && !m_rendering && !waiting)
        m_stale = true;
    else if (e->type() == QEvent::WindowActivate && m_stale)
        Activate();
    return QDialog::event(e);
}

void TFPreviewHtml::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The platform need not activate the window (offscreen, some window
    // managers); the first showing renders in any case.
    if (m_stale)
        Activate();
}

void TFPreviewHtml::Activate()
{
    // Cleared first so that the deactivation caused by the waiting window during RenderPages
    // cannot leave the flag set.
    m_stale = false;
    ApplyPrintSettings(Printer());
    RenderPages();
    // Every fresh render returns to the whole-page view and repaints.
    BSeiteClick();
}

void TFPreviewHtml::RenderPages()
{
    // the sheets drawn before and what they held go first
    m_sheets.reset();
    PageBitmaps.clear();
    m_sheetSize = QSize();
    if (!Viewer)
        return;
    // the waiting window shown meanwhile takes the activation: that is no
    // reason to render again
    m_rendering = true;
    // The sheets are sized from the screen's logical DPI and the paper size, so a sheet appears at
    // its paper size on this screen.
    auto sheets = std::make_unique<TPreviewSheets>(PrintPageOf(*Viewer), Printer(), logicalDpiX(), logicalDpiY(),
                                                   QStringLiteral("Die Seitenvorschau wird erstellt"));
    const bool drawn = sheets->WaitForFirst();
    m_rendering = false;
    // When cancelled or empty, sheets is destroyed here, which stops its thread. PageBitmaps stays
    // empty, so BNextClick cannot advance.
    if (!drawn)
        return;
    m_sheets = std::move(sheets);
    connect(m_sheets.get(), &TPreviewSheets::Drawn, this, &TFPreviewHtml::takeSheet);
    // the first sheet alone while the others are counted
    connect(m_sheets.get(), &TPreviewSheets::Counted, this, [this](int count) {
        PageBitmaps.resize(count);
        look(PageNumber() - 1);
    });
    // Count is 0 until counting ends, so one slot holds the first sheet. For a 12-sheet print-out
    // still being counted this gives 1 slot, and Counted later resizes it to 12.
    PageBitmaps.resize(qMax(1, m_sheets->Count()));
    PageBitmaps[0] = m_sheets->First();
    m_sheetSize = PageBitmaps[0].size();
    look(PageNumber() - 1);
}

void TFPreviewHtml::look(int index)
{
    if (!m_sheets)
        return;
    for (int i = 0; i < PageBitmaps.size(); ++i)
        if (qAbs(i - index) > kPreviewHeldAround && !PageBitmaps[i].isNull()) {
            PageBitmaps[i] = QImage();
            m_sheets->Release(i);
        }
    // Called after the releases, so the worker's choice of the next sheet already sees the freed
    // slots.
    m_sheets->Want(index);
}

void TFPreviewHtml::takeSheet(int index, const QImage& bitmap)
{
    if (index < 0 || index >= PageBitmaps.size())
        return;
    // A sheet that arrives after the user has moved away is not kept. Releasing it lets the worker
    // draw it again if the user comes back.
    if (qAbs(index - (PageNumber() - 1)) > kPreviewHeldAround) {
        m_sheets->Release(index);
        return;
    }
    PageBitmaps[index] = bitmap;
    // Only the sheet being shown triggers a repaint.
    if (index == PageNumber() - 1)
        BoxPaint();
}

void TFPreviewHtml::BoxPaint()
{
    ui->Box->update();
}

bool TFPreviewHtml::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui->Box)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // A new size gets a fresh grey buffer; the old picture would not fit.
        BackBuffer = QImage(ui->Box->size(), QImage::Format_RGB888);
        BackBuffer.fill(QColor(128, 128, 128));
        break;
    case QEvent::Paint: {
        const int i = PageNumber() - 1;
        if (i >= 0 && i < PageBitmaps.size() && !BackBuffer.isNull()) {
            const QImage& page = PageBitmaps[i];
            QPainter b(&BackBuffer);
            b.fillRect(BackBuffer.rect(), QColor(128, 128, 128));
            // a page still being drawn shows when it is
            if (!page.isNull() && WholePage) {
                // fit the width, or the height when the box is too low; centred
                // horizontally, at the top
                const int boxW = ui->Box->width();
                const int boxH = ui->Box->height();
                int w = boxW;
                // Box 800×500 with page 1000×1414: h = 1131 > 500, so h = 500 and w =
                // 1000·500/1414 ≈ 354, placed at x = (800−354)/2 = 223.
                int h = int(RoundHalfEven(double(w) * page.height() / page.width()));
                if (boxH < h) {
                    h = boxH;
                    w = int(RoundHalfEven(double(page.width()) * h / page.height()));
                }
                b.setRenderHint(QPainter::SmoothPixmapTransform);
                b.drawImage(QRect((BackBuffer.width() - w) / 2, 0, w, h), page);
            } else if (!page.isNull()) {
                // Natural size is drawn unscaled at the pan offset, so it may extend beyond the
                // box.
                b.drawImage(PanX, PanY, page);
            }
        }
        // a page number beyond the pages keeps the previous picture
        QPainter p(ui->Box);
        p.drawImage(0, 0, BackBuffer);
        // Returning true keeps the Box from painting itself over the copied buffer.
        return true;
    }
    case QEvent::MouseButtonPress:
        if (!WholePage) {
            const auto* me = static_cast<QMouseEvent*>(event);
            m_panStart = me->position().toPoint();
            m_panStartX = PanX;
            m_panStartY = PanY;
            Panning = true;
        }
        // Presses are consumed in both modes; only natural size starts a pan.
        return true;
    case QEvent::MouseMove:
        if (Panning) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Offset is the pan at press time plus the drag distance since then.
            PanX = m_panStartX + (pos.x() - m_panStart.x());
            PanY = m_panStartY + (pos.y() - m_panStart.y());
            BoxPaint();
        }
        return true;
    case QEvent::MouseButtonRelease:
        Panning = false;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFPreviewHtml::BSeiteClick()
{
    WholePage = true;
    BoxPaint();
}

void TFPreviewHtml::BBreiteClick()
{
    WholePage = false;
    if (!PageBitmaps.isEmpty()) {
        const int pageW = m_sheetSize.width();
        // Page 794 px wide in a 1000 px buffer gives PanX = 103. A page wider than the buffer
        // starts at its left edge.
        PanX = pageW < BackBuffer.width() ? (BackBuffer.width() - pageW) / 2 : 0;
        PanY = 0;
    }
    BoxPaint();
}

void TFPreviewHtml::BBackClick()
{
    if (PageNumber() > 1)
        setPageNumber(PageNumber() - 1);
    BoxPaint();
}

void TFPreviewHtml::BNextClick()
{
    // PageBitmaps has one slot until Counted, so Next stays on page 1 until counting ends.
    if (PageNumber() < PageBitmaps.size())
        setPageNumber(PageNumber() + 1);
    BoxPaint();
}

void TFPreviewHtml::BPrintClick()
{
    if (!Viewer)
        return;
    const auto* report = qobject_cast<const TFWndHtml*>(parentWidget());
    PrintDocument(this, PrintPageOf(*Viewer), report ? report->PrintName() : QStringLiteral("Ausdruck"));
}

void TFPreviewHtml::BPrintOptionClick()
{
    QPrintDialog dialog(Printer(), this);
    dialog.exec();
    // Renders again whether or not the dialog was accepted, since it may have changed the
    // printer's paper.
    RenderPages();
    BSeiteClick();
}

void TFPreviewHtml::BEinstellungenClick()
{
    {
        // The inner scope ends the settings dialog before its stored values are read back.
        TFEinstellungen_Drucken settings(this);
        settings.exec();
    }
    // Reads orientation and margins from the ini file again, then renders with them.
    ApplyPrintSettings(Printer());
    RenderPages();
    BSeiteClick();
}
