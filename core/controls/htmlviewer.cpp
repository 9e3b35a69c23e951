#include "htmlviewer.h"

#include "html.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

void SetUpPageDocument(QTextDocument& doc)
{
    // The default would break "1634" into "163" and "4" as soon as a table
    // is wider than the view.
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setDefaultStyleSheet(HtmlCellRules());
}

THtmlViewer::THtmlViewer(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    SetUpPageDocument(*document());
}

namespace {

// The rich-text engine tries every rule of a page's style sheet on every
// element, a third of its reading of a page of thousands of cells. A rule of
// a class no element of the page carries (".g_right", "a.a3:hover") can
// match nothing; such lines of the page's <style> are left out. A line that
// is not one class rule stays.
void dropUnusedClassRules(QString& html)
{
    const int open = int(html.indexOf(QLatin1String("<style"), 0, Qt::CaseInsensitive));
    const int close = open < 0 ? -1 : int(html.indexOf(QLatin1String("</style>"), open, Qt::CaseInsensitive));
    if (close < 0)
        return;
    static const QRegularExpression classAttr(QStringLiteral("\\bclass\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    QSet<QString> used;
    for (auto it = classAttr.globalMatch(html, close); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(1) + m.captured(2) + m.captured(3);
        for (const QString& c : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            used.insert(c.toLower());
    }
    static const QRegularExpression rule(QStringLiteral("^\\s*[A-Za-z]*\\.([A-Za-z0-9_-]+)(:[A-Za-z-]+)?\\s*\\{[^{}]*\\}\\s*$"));
    const int bodyStart = int(html.indexOf(QLatin1Char('>'), open)) + 1;
    QStringList kept;
    for (const QString& line : html.mid(bodyStart, close - bodyStart).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = rule.match(line);
        if (m.hasMatch() && !used.contains(m.captured(1).toLower()))
            continue;
        kept << line;
    }
    html.replace(bodyStart, close - bodyStart, kept.join(QLatin1Char('\n')));
}

}  // namespace

QString THtmlViewer::NormalizeHtml(const QStringList& lines)
{
    static const QRegularExpression ref(QStringLiteral("&#(\\d+)(?![\\d;])"));
    QString html = lines.join(QLatin1Char('\n'));
    html.replace(ref, QStringLiteral("&#\\1;"));
    dropUnusedClassRules(html);
    return html;
}

QString THtmlViewer::ResolvePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString& part : parts) {
        const QDir dir(current);
        QString found;
        if (QFileInfo::exists(dir.filePath(part))) {
            found = part;
        } else {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        if (found.isEmpty())
            return path;
        current = dir.filePath(found);
    }
    return current;
}

void THtmlViewer::LoadLines(const QStringList& lines, const QString& baseDir)
{
    m_lines = lines;
    m_baseDir = baseDir;
    document()->setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(baseDir).toString());
    setSearchPaths({baseDir});
    QString html = NormalizeHtml(lines);
    // The document would tile a body background; a picture meant to stand
    // once is taken out of the page and painted centred by the viewer.
    static const QRegularExpression picture(QStringLiteral("BACKGROUND-IMAGE\\s*:\\s*url\\(([^)]*)\\)\\s*;?"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression once(QStringLiteral("BACKGROUND-REPEAT\\s*:\\s*no-repeat"),
                                         QRegularExpression::CaseInsensitiveOption);
    m_background = QImage();
    const QRegularExpressionMatch m = picture.match(html);
    if (m.hasMatch() && once.match(html).hasMatch()) {
        m_background = qvariant_cast<QImage>(loadResource(QTextDocument::ImageResource, QUrl(m.captured(1).trimmed())));
        html.remove(m.capturedStart(), m.capturedLength());
    }
    viewport()->setAutoFillBackground(m_background.isNull());
    static const QRegularExpression fullTable(QStringLiteral("<TABLE[^>]*height=\"?100%"),
                                              QRegularExpression::CaseInsensitiveOption);
    m_fullHeight = fullTable.match(html).hasMatch();
    setHtml(html);
    fullHeightTable();
}

void THtmlViewer::fullHeightTable()
{
    if (!m_fullHeight)
        return;
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat f = root->frameFormat();
    f.setTopMargin(0);
    root->setFrameFormat(f);
    document()->setTextWidth(viewport()->width());
    const qreal content = document()->size().height();
    f.setTopMargin(qMax<qreal>(0, viewport()->height() - content - 1));
    root->setFrameFormat(f);
}

void THtmlViewer::resizeEvent(QResizeEvent* e)
{
    QTextBrowser::resizeEvent(e);
    fullHeightTable();
}

void THtmlViewer::paintEvent(QPaintEvent* e)
{
    if (!m_background.isNull()) {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), palette().base());
        // once, centred in the view as a browser shows "no-repeat" and "center"
        p.drawImage(QPoint((viewport()->width() - m_background.width()) / 2,
                           (viewport()->height() - m_background.height()) / 2),
                    m_background);
    }
    QTextBrowser::paintEvent(e);
}

bool THtmlViewer::InPictureFolder(const QString& file, const QString& baseDir)
{
    const QString folder = QFileInfo(ResolvePath(QDir(baseDir).filePath(QStringLiteral("Grafik")))).canonicalFilePath();
    const QString target = QFileInfo(file).canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty() || !QFileInfo(target).isFile())
        return false;
    return target.startsWith(folder + QLatin1Char('/'));
}

QVariant LoadPageResource(int type, const QUrl& name, const QString& baseDir)
{
    // Pages carry names, remarks and settings typed by users. Only the
    // pictures of the program's own folder are read, so no text can make the
    // viewer or the printer (which asks the viewer) read another file or a
    // device that never ends.
    QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
    if (QFileInfo(path).isRelative())
        path = QDir(baseDir).filePath(path);
    const QString resolved = THtmlViewer::ResolvePath(path);
    if (name.scheme().isEmpty() || name.isLocalFile()) {
        if (THtmlViewer::InPictureFolder(resolved, baseDir)) {
            if (type == QTextDocument::ImageResource) {
                QImage img(resolved);
                if (!img.isNull())
                    return img;
            } else {
                QFile f(resolved);
                if (f.open(QIODevice::ReadOnly))
                    return f.readAll();
            }
        }
    }
    // a picture that is not there leaves its place empty instead of showing
    // a broken-image sign on every page
    if (type == QTextDocument::ImageResource) {
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    return QByteArray(" ");
}

QVariant THtmlViewer::loadResource(int type, const QUrl& name)
{
    return LoadPageResource(type, name, m_baseDir);
}
