// Rules the compiler cannot see, checked over the source tree so that a new
// file cannot miss them: the windows and controls hold no SQL and send no
// statement themselves (that lives in the core beside its table), and open
// no file dialog but through the program's one (filedialog.h).

#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The lines of the folder's sources (its subfolders too) that match, as
// "file:line: text"; files named in except are not read.
QStringList matchingLines(const QString& folder, const QRegularExpression& rule, const QStringList& except = {})
{
    const QString root = QStringLiteral(LOM_SOURCE_DIR "/") + folder;
    QStringList found;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (except.contains(it.fileName()))
            continue;
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {QStringLiteral("cannot read ") + f.fileName()};
        ++files;
        int line = 0;
        while (!f.atEnd()) {
            const QString text = QString::fromUtf8(f.readLine());
            ++line;
            if (rule.match(text).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(it.fileName()).arg(line).arg(text.trimmed());
        }
    }
    if (files == 0)
        found << QStringLiteral("no sources in ") + root;
    return found;
}

}  // namespace

class TestSourceRules : public QObject {
    Q_OBJECT

private slots:
    void noSqlInWindows_data()
    {
        QTest::addColumn<QString>("folder");
        for (const char* folder : {"app", "planning", "reports", "exchange", "core/controls"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }

    void noSqlInWindows()
    {
        QFETCH(QString, folder);
        // a statement's start in a text, or a statement sent on a connection
        static const QRegularExpression sql(
            QStringLiteral("\"\\s*(SELECT|INSERT|UPDATE|DELETE|REPLACE|SHOW|CREATE|DROP|ALTER|TRUNCATE|LOCK|HANDLER|"
                           "CHECK TABLE|ANALYZE TABLE|OPTIMIZE TABLE|REPAIR TABLE)\\b|"
                           "\\b(Query|QueryValue|QueryInt|QueryBool|QueryFloat|QueryInDestructor|Execute|StoreRows)\\("));
        const QStringList found = matchingLines(folder, sql);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Qt's file dialog formats dates in the machine's locale and cuts its
    // columns: every window goes through the program's own setup.
    void fileDialogsInOnePlace_data() { noSqlInWindows_data(); }
    void fileDialogsInOnePlace()
    {
        QFETCH(QString, folder);
        static const QRegularExpression dialog(QStringLiteral("\\bQFileDialog\\b"));
        const QStringList found =
            matchingLines(folder, dialog, {QStringLiteral("filedialog.cpp"), QStringLiteral("filedialog.h")});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

LOM_TEST_MAIN(TestSourceRules)
#include "tst_sourcerules.moc"
