#pragma once
// The HTML viewer of the start page, the report window and the planning
// windows: shows a page given as a list of lines, with a base folder for its
// images.

#include <QImage>
#include <QStringList>
#include <QTextBrowser>

// A picture (or other resource) a page asks for: read only from the picture
// folder "Grafik" below baseDir (letter case ignored); anything else, or a
// picture that is not there, gives an empty picture. Every viewer of pages
// and every copy of a page for printing loads through this.
QVariant LoadPageResource(int type, const QUrl& name, const QString& baseDir);

// Sets a document up as every viewer of pages shows pages: a table cell
// keeps its text on one line (HtmlCellRules) and a table too wide for the
// view scrolls sideways; prose wraps between words only.
void SetUpPageDocument(QTextDocument& doc);

class THtmlViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlViewer(QWidget* parent = nullptr);

    // Shows the page; relative and absolute image references resolve against
    // baseDir (letter case ignored, as on the file system the pages were
    // written for: links say "Grafik/" where the folder is "grafik").
    void LoadLines(const QStringList& lines, const QString& baseDir);
    QStringList Lines() const { return m_lines; }

    // The page text as handed to the document: numeric character references
    // without their ';' (such as "&#216") are completed, and the style
    // sheet's rules of classes the page does not use are left out.
    static QString NormalizeHtml(const QStringList& lines);

    // Resolves a file path, matching each path element without regard to case.
    static QString ResolvePath(const QString& path);

    // The body's background picture when the page asks for it once
    // ("no-repeat"); the viewer draws it centred instead of tiled.

    // Whether the file lies in the picture folder "Grafik" below baseDir, the
    // only place pages may load resources from.
    static bool InPictureFolder(const QString& file, const QString& baseDir);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // A table the page wants as high as the page (height="100%") is pushed
    // down so that what it aligns to its bottom stands at the view's bottom.
    void fullHeightTable();

    QStringList m_lines;
    QString m_baseDir;
    QImage m_background;
    bool m_fullHeight = false;
};
