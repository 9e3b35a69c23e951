#include "windowtestsupport.h"

#include "datexport.h"
#include "datimport.h"
#include "importlomvira.h"
#include "inifile.h"
#include "maz_export.h"
#include "mysqlobj.h"
#include "printer.h"
#include "wndhtml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

// Every file dialog the program opens, opened as a person does from its
// window: German dates whatever the machine's locale ("13.12.2026 14:05",
// not "12/13/26 2:05 PM"), sizes with the decimal comma, and each column at
// least as wide as what it shows. A window with a new file dialog is one
// more row.

namespace {

// The moment every listed file and folder was last changed.
const QDateTime kChanged(QDate(2026, 12, 13), QTime(14, 5));

struct TDialogCase {
    const char* name;
    // opens the window with the folder to start in, shown
    std::function<QWidget*(const QString& folder)> open;
    // what a person clicks to open the file dialog
    std::function<QWidget*(QWidget*)> control;
    bool listsFiles;
};

// The button a line edit shows for its trailing action of that name.
QWidget* actionButton(QWidget* w, const char* edit, const char* action)
{
    auto* e = Child<QLineEdit>(w, edit);
    auto* a = e ? e->findChild<QAction*>(QLatin1String(action)) : nullptr;
    for (QToolButton* b : e ? e->findChildren<QToolButton*>() : QList<QToolButton*>())
        if (b->defaultAction() == a)
            return b;
    return nullptr;
}

// The window shown, the folder typed into its field.
template <class T>
QWidget* shown(T* w, const char* edit, const QString& folder)
{
    w->show();
    Child<QLineEdit>(w, edit)->setText(folder);
    return w;
}

const QList<TDialogCase>& cases()
{
    static const QList<TDialogCase> list = {
        {"Datenexport", [](const QString& f) { return shown(new TFDatExport(nullptr), "ELW", f); },
         [](QWidget* w) { return actionButton(w, "ELW", "ELWButton"); }, false},
        {"Datenimport", [](const QString& f) { return shown(new TFDatImport(nullptr), "ELW", f); },
         [](QWidget* w) { return actionButton(w, "ELW", "ELWButton"); }, true},
        {"Import", [](const QString& f) { return shown(new TFImportLomvira(nullptr), "Verz_Lomvira", f); },
         [](QWidget* w) { return static_cast<QWidget*>(Child<QToolButton>(w, "Verz_LomviraButton")); }, false},
        {"Makrozyklus-Export", [](const QString& f) { return shown(new TFMaz_Export(QStringLiteral("M1")), "ELW", f); },
         [](QWidget* w) { return static_cast<QWidget*>(Child<QToolButton>(w, "ELWButton")); }, false},
        {"Drucken in eine PDF-Datei",
         [](const QString& f) {
             IniFile()->WriteString("Ausdruck", "Verzeichnis", f);
             Printer()->setOutputFormat(QPrinter::PdfFormat);
             auto* w = new TFWndHtml(nullptr);
             w->ShowPage({QStringLiteral("<html><body><p>Seite</p></body></html>")});
             w->show();
             return static_cast<QWidget*>(w);
         },
         [](QWidget* w) { return static_cast<QWidget*>(Child<QPushButton>(w, "BDrucken")); }, true},
    };
    return list;
}

// Sets the time a file or folder was last changed.
void touch(const QString& path)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = kChanged.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY(OpenTestConnections());
        Mysql2()->Query("INSERT maz SET id=\"M1\",von=\"2026-01-05\",bis=\"2026-12-28\",bez=\"Jahr\",kbez=\"J26\",sex=0");
        // a folder and files of each kind the dialogs list, all changed at one moment
        QVERIFY(QDir(m_folder.path()).mkdir("Woche 50"));
        for (const char* name : {"Müller.maz", "Müller.pdf"}) {
            QFile f(m_folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(23040, 'x'));  // 22,5 kB
        }
        for (const char* name : {"Woche 50", "Müller.maz", "Müller.pdf"})
            touch(m_folder.filePath(name));
    }
    void cleanupTestCase() { CloseTestConnections(); }

    void germanListing_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    void germanListing()
    {
        QFETCH(int, index);
        const TDialogCase& c = cases()[index];
        Messages().Clear();
        QPointer<QWidget> w = c.open(m_folder.path());
        QVERIFY(WaitExposed(w));
        QWidget* control = c.control(w);
        QVERIFY(control);
        QStringList seen, faults;
        bool opened = false;
        // the dialog is modal: it is looked at from its own loop while it is open
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            opened = true;
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!view || !view->isVisible()) {
                faults << QStringLiteral("no detail view");
                dialog->reject();
                return;
            }
            QAbstractItemModel* m = view->model();
            const QModelIndex root = view->rootIndex();
            // the folder is read by a thread of the model's
            LOM_WAIT(m->rowCount(root) >= (c.listsFiles ? 2 : 1));
            for (int r = 0; r < m->rowCount(root); ++r) {
                QStringList row;
                for (int col = 0; col < 4; ++col)
                    row << m->index(r, col, root).data().toString();
                seen << row.join(QLatin1String(" | "));
            }
            QHeaderView* header = view->header();
            // every column in view, none scrolled off to the right
            if (header->length() > view->viewport()->width())
                faults << QStringLiteral("columns %1 px wide in %2 px").arg(header->length()).arg(view->viewport()->width());
            for (int col = 1; col < 4; ++col) {
                const int need = qMax(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(col), header->sectionSizeHint(col));
                if (header->sectionSize(col) < need)
                    faults << QStringLiteral("column %1: %2 px for %3 px").arg(col).arg(header->sectionSize(col)).arg(need);
            }
            dialog->reject();
        });
        QTest::mouseClick(control, Qt::LeftButton);
        QVERIFY2(opened, "no file dialog came");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        const QString day = QStringLiteral("13.12.2026 14:05");
        QVERIFY2(seen.filter(QStringLiteral("Woche 50 |")).value(0).endsWith(QStringLiteral(" | ") + day),
                 qPrintable(seen.join('\n')));
        if (c.listsFiles)
            QVERIFY2(!seen.filter(QRegularExpression(QStringLiteral("^Müller\\.(maz|pdf) \\| 22,5 kB \\| .* \\| ")
                                                     + QRegularExpression::escape(day) + QLatin1Char('$')))
                          .isEmpty(),
                     qPrintable(seen.join('\n')));
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        delete w;
    }
};

LOM_WINDOW_TEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
