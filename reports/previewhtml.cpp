#include "previewhtml.h"

#include "einstellungen_drucken.h"
#include "pageview.h"
#include "printer.h"
#include "numbers.h"
#include "ui_previewhtml.h"
#include "wndhtml.h"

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
    BackBuffer = QImage(ui->Box->size(), QImage::Format_RGB888);
}

TFPreviewHtml::~TFPreviewHtml() = default;

int TFPreviewHtml::PageNumber() const
{
    return ui->LSeite->text().toInt();
}

void TFPreviewHtml::setPageNumber(int n)
{
    ui->LSeite->setText(QString::number(n));
}

bool TFPreviewHtml::event(QEvent* e)
{
    // Every activation renders anew: the settings may have changed meanwhile.
    if (e->type() == QEvent::WindowDeactivate && !m_rendering)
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
    m_stale = false;
    ApplyPrintSettings(Printer());
    RenderPages();
    BSeiteClick();
}

void TFPreviewHtml::RenderPages()
{
    PageBitmaps.clear();
    if (!Viewer)
        return;
    const double f = logicalDpiX();
    const double fy = logicalDpiY();
    QVector<QImage> bitmaps;
    // the waiting window shown meanwhile takes the activation: that is no
    // reason to render again
    m_rendering = true;
    // the pages rendered until Esc stay
    WorkOnPages(PrintPageOf(*Viewer), Printer(), QStringLiteral("Die Seitenvorschau wird erstellt"),
                [&](const TPrintPages& pages, const std::function<bool(int, int)>& progress) {
                    const QSizeF paper = pages.PaperSize();
                    const int w = int(f * paper.width() / pages.ResolutionX());
                    const int h = int(fy * paper.height() / pages.ResolutionY());
                    if (w <= 0 || h <= 0)
                        return true;
                    for (int i = 0; i < pages.PageCount(); ++i) {
                        if (!progress(i, pages.PageCount()))
                            return false;
                        const QPicture picture = pages.PagePicture(i);
                        QImage bitmap(w, h, QImage::Format_RGB32);
                        bitmap.fill(Qt::white);
                        QPainter p(&bitmap);
                        p.setRenderHint(QPainter::Antialiasing);
                        p.setRenderHint(QPainter::TextAntialiasing);
                        p.setRenderHint(QPainter::SmoothPixmapTransform);
                        p.scale(w / paper.width(), h / paper.height());
                        p.drawPicture(0, 0, picture);
                        p.end();
                        bitmaps.append(bitmap);
                    }
                    return true;
                });
    m_rendering = false;
    PageBitmaps = bitmaps;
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
        BackBuffer = QImage(ui->Box->size(), QImage::Format_RGB888);
        BackBuffer.fill(QColor(128, 128, 128));
        break;
    case QEvent::Paint: {
        const int i = PageNumber() - 1;
        if (i >= 0 && i < PageBitmaps.size() && !BackBuffer.isNull()) {
            const QImage& page = PageBitmaps[i];
            QPainter b(&BackBuffer);
            b.fillRect(BackBuffer.rect(), QColor(128, 128, 128));
            if (WholePage) {
                // fit the width, or the height when the box is too low; centred
                // horizontally, at the top
                const int boxW = ui->Box->width();
                const int boxH = ui->Box->height();
                int w = boxW;
                int h = int(RoundHalfEven(double(w) * page.height() / page.width()));
                if (boxH < h) {
                    h = boxH;
                    w = int(RoundHalfEven(double(page.width()) * h / page.height()));
                }
                b.setRenderHint(QPainter::SmoothPixmapTransform);
                b.drawImage(QRect((BackBuffer.width() - w) / 2, 0, w, h), page);
            } else {
                b.drawImage(PanX, PanY, page);
            }
        }
        // a page number beyond the pages keeps the previous picture
        QPainter p(ui->Box);
        p.drawImage(0, 0, BackBuffer);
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
        return true;
    case QEvent::MouseMove:
        if (Panning) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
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
        const int pageW = PageBitmaps.first().width();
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
    RenderPages();
    BSeiteClick();
}

void TFPreviewHtml::BEinstellungenClick()
{
    {
        TFEinstellungen_Drucken settings(this);
        settings.exec();
    }
    ApplyPrintSettings(Printer());
    RenderPages();
    BSeiteClick();
}
