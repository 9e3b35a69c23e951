#pragma once
// Page preview of a report window's page as it will be printed: the
// program's printer, the stored margins and orientation, and the page breaks
// of the same paginator that prints. At every activation the print-out is
// counted anew and its pages drawn into bitmaps at screen resolution on a
// thread of their own (TPreviewSheets), the first while the waiting window
// tells how far it is (Esc cancels), the others as they are looked at once
// all are counted (until then the first page is the only one): the page
// shown and those beside it are held, the others drawn again when the
// preview comes back to them. Switching between the whole page and the
// natural size, and panning only copy those bitmaps.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QVector>

#include <memory>

class TPageView;
class TPreviewSheets;

namespace Ui {
class FPreviewHtml;
}

class TFPreviewHtml : public QDialog {
    Q_OBJECT
public:
    TFPreviewHtml(QWidget* owner, TPageView* viewer);
    ~TFPreviewHtml() override;

    TPageView* Viewer;
    // one per printed page, in page order; null while it is not drawn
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
    // Holds the pages beside page index (0-based) and asks for it.
    void look(int index);
    void takeSheet(int index, const QImage& bitmap);

    std::unique_ptr<Ui::FPreviewHtml> ui;
    std::unique_ptr<TPreviewSheets> m_sheets;
    // every page's size: that of the first
    QSize m_sheetSize;
    bool m_stale = true;  // render again at the next activation
    bool m_rendering = false;
    QPoint m_panStart;
    int m_panStartX = 0;
    int m_panStartY = 0;
};
