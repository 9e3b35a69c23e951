#pragma once
// Page preview of a report window's page as it will be printed: the
// program's printer, the stored margins and orientation, and the page breaks
// of the same paginator that prints. Each page is recorded once per
// activation and drawn into a bitmap at screen resolution, on a worker as
// every print-out is made (WorkOnPages: the waiting window tells how far it
// is, Esc keeps the pages drawn so far); paging, switching between the whole
// page and the natural size, and panning only copy those bitmaps.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QVector>

#include <memory>

class TPageView;

namespace Ui {
class FPreviewHtml;
}

class TFPreviewHtml : public QDialog {
    Q_OBJECT
public:
    TFPreviewHtml(QWidget* owner, TPageView* viewer);
    ~TFPreviewHtml() override;

    TPageView* Viewer;
    QVector<QImage> PageBitmaps;
    QImage BackBuffer;
    bool WholePage = true;
    int PanX = 0;
    int PanY = 0;
    bool Panning = false;

    // Shown page, 1-based (the text of LSeite).
    int PageNumber() const;

    void RenderPages();

public slots:
    void BSeiteClick();
    void BBreiteClick();
    void BBackClick();
    void BNextClick();
    void BPrintClick();
    void BPrintOptionClick();
    void BEinstellungenClick();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activate();
    void BoxPaint();
    void setPageNumber(int n);

    std::unique_ptr<Ui::FPreviewHtml> ui;
    bool m_stale = true;  // render again at the next activation
    bool m_rendering = false;
    QPoint m_panStart;
    int m_panStartX = 0;
    int m_panStartY = 0;
};
