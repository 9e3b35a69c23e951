// Rules the compiler cannot see, checked over the source tree so that a new
// file cannot miss them: the windows and controls hold no SQL and send no
// statement themselves (that lives in the core beside its table), open no
// file dialog but through the program's one (filedialog.h), read every
// number of the configuration file with its range, and include a header by
// its name alone, so that its library's include path decides which folders
// it sees (a path such as "../planning/x.h" would reach past it).

#include "testsupport.h"

#include "intent.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <tuple>

namespace {

// The lines of the folder's sources (with those of its subfolders when
// deep) that match, as "file:line: text"; files named in except are not
// read; the folder must hold sources.
QStringList matchingLines(const QString& folder, const QRegularExpression& rule, bool deep = false,
                          const QStringList& except = {})
{
    const QString root = QStringLiteral(LOM_SOURCE_DIR "/") + folder;
    QStringList found;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        QFile f(it.next());
        if (except.contains(it.fileName()))
            continue;
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {QStringLiteral("unreadable: ") + f.fileName()};
        ++files;
        int line = 0;
        while (!f.atEnd()) {
            const QString text = QString::fromUtf8(f.readLine());
            ++line;
            if (rule.match(text).hasMatch())
                found << QStringLiteral("%1/%2:%3: %4")
                             .arg(folder, QDir(root).relativeFilePath(it.filePath()))
                             .arg(line)
                             .arg(text.trimmed());
        }
    }
    if (files == 0)
        found << QStringLiteral("no sources in ") + root;
    return found;
}

// An include with a folder in its name: quoted (relative, absolute or below a
// folder), or in angle brackets but for the system's and Qt's own folders
// ("sys/stat.h", "QtCore/QString"), so that the include path alone decides.
const QRegularExpression& includeWithPath()
{
    static const QRegularExpression rule(QStringLiteral(
        R"(^\s*#\s*include\s*("[^"]*[/\\]|<(?!(sys|netinet|arpa|Qt\w+)/[\w.]+>)[^>]*[/\\]))"));
    return rule;
}

// A variable of a header that is neither const nor constexpr, in every
// spelling: static, extern, inline and thread_local in any order, with or
// without an initialiser ("= ..." or braces); functions are no variables.
const QRegularExpression& mutableVariable()
{
    static const QRegularExpression rule(QStringLiteral(
        R"(^\s*((static|extern|inline|thread_local)\s+)+(?!.*\bconst(expr|init)?\b)(?:[\w:<>,\s*&]|\([^()]*\))*[\s*&]\w+\s*(=[^;]*|\{[^{};]*\})?;\s*$)"));
    return rule;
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
            matchingLines(folder, dialog, false, {QStringLiteral("filedialog.cpp"), QStringLiteral("filedialog.h")});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void includesByName_data()
    {
        QTest::addColumn<QString>("folder");
        for (const char* folder : {"core", "reports", "planning", "exchange", "app"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }

    void includesByName()
    {
        QFETCH(QString, folder);
        const QStringList found = matchingLines(folder, includeWithPath(), true);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A number of the configuration file is read as a declared setting with
    // its range (settings.h); only the form state reads its own, bounded by
    // the screen and the controls.
    void numbersOfTheSettingsHaveARange()
    {
        static const QRegularExpression read(QStringLiteral("\\bRead(Integer|Float)\\("));
        const QStringList allowed = {"core/base/inifile.cpp", "core/base/inifile.h", "core/controls/forms.cpp",
                                     "core/controls/formstate.cpp"};
        QStringList found;
        for (const char* folder : {"app", "planning", "reports", "exchange", "core"}) {
            QDirIterator it(QStringLiteral(LOM_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next().mid(int(qstrlen(LOM_SOURCE_DIR)) + 1);
                QFile f(it.filePath());
                QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
                if (!allowed.contains(file) && read.match(QString::fromUtf8(f.readAll())).hasMatch())
                    found << file;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The password goes into a connection and never comes out: read from the
    // configuration file by the start (start.cpp) into a login only a
    // connection reads (mysqlobj), and handed on as that login. No other
    // file of the program names it, so none can copy it out, log it or
    // show it.
    void passwordStaysInTheConnection()
    {
        static const QRegularExpression password(QStringLiteral("\\bPassword\\b|\\bm_password\\b"));
        QStringList found;
        for (const char* folder : {"core", "app", "planning", "reports", "exchange"})
            found << matchingLines(QString::fromLatin1(folder), password, true,
                                   {QStringLiteral("mysqlobj.h"), QStringLiteral("mysqlobj.cpp"), QStringLiteral("start.cpp")});
        // the start only reads the key, and the connection offers no accessor
        for (const QString& line : matchingLines(QStringLiteral("core/db"), password))
            if (line.startsWith(QLatin1String("core/db/start.cpp:")) && !line.contains(QLatin1String("\"Password\"")))
                found << line;
        static const QRegularExpression accessor(QStringLiteral("\\bPassword\\s*\\(|return\\s+m_password\\b"));
        found << matchingLines(QStringLiteral("core/db"), accessor);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The limits and watch points tests turn are each layer's seam, private
    // and read through a const accessor; the one class that writes them is
    // defined in tests/support alone. A public static or global that a test
    // could set would be a second way in, which the program could use too.
    void testsTurnTheProgramOnlyThroughTheSeam()
    {
        static const QRegularExpression seamClass(QStringLiteral("\\bclass\\s+TTestSeam\\s*(final\\s*)?[{:]"));
        QStringList found;
        for (const char* folder : {"core", "app", "planning", "reports", "exchange", "bench", "tests"})
            found << matchingLines(QString::fromLatin1(folder), seamClass, true, {QStringLiteral("testseam.h")});
        QVERIFY2(matchingLines(QStringLiteral("tests/support"), seamClass).size() == 1, "tests/support/testseam.h");
        // a header's variable that is neither const nor a layer's seam
        for (const char* folder : {"core", "app", "planning", "reports", "exchange"})
            for (const QString& line : matchingLines(QString::fromLatin1(folder), mutableVariable(), true))
                if (line.contains(QLatin1String(".h:")) && !line.endsWith(QLatin1String("Seam s_seam;")))
                    found << line;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The two rules above on the spellings they must tell apart.
    void rulesTellApart_data()
    {
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("refused");
        const QList<std::tuple<bool, const char*, bool>> cases = {
            {true, "#include \"mysqlobj.h\"", false},
            {true, "#include \"core/db/mysqlobj.h\"", true},
            {true, "#include \"../planning/x.h\"", true},
            {true, "#include <mysqlobj.h>", false},
            {true, "#include <core/db/mysqlobj.h>", true},
            {true, "#  include <../reports/x.h>", true},
            {true, "#include <sys/stat.h>", false},
            {true, "#include <QtCore/QString>", false},
            {true, "#include <sys/../core/x.h>", true},
            {true, "#include <vector>", false},
            {false, "static int s_count;", true},
            {false, "extern QString g_name;", true},
            {false, "inline static int count = 0;", true},
            {false, "static inline int count = 0;", true},
            {false, "static inline QList<int> cache{};", true},
            {false, "    static inline std::map<int, int> m = {{1, 2}};", true},
            {false, "inline QString lastName;", true},
            {false, "static thread_local int depth{1};", true},
            {false, "static inline int* at;", true},
            {false, "static constexpr int kShortest = 31;", false},
            {false, "inline constexpr int KeyFigureCount = 3;", false},
            {false, "static inline const QString kName = QStringLiteral(\"x\");", false},
            {false, "extern const QStringList SexNames;", false},
            {false, "static inline int twice(int v) { return 2 * v; }", false},
            {false, "static inline int next() {}", false},
            {false, "static QString Name(int kind);", false},
            {false, "inline QString q(const QString& text)", false},
        };
        for (const auto& [include, line, refused] : cases)
            QTest::newRow(line) << include << QString::fromUtf8(line) << refused;
    }
    void rulesTellApart()
    {
        QFETCH(bool, include);
        QFETCH(QString, line);
        QFETCH(bool, refused);
        QCOMPARE((include ? includeWithPath() : mutableVariable()).match(line).hasMatch(), refused);
    }

    // Every connection gets the program's options in one place
    // (NewHandle): one made elsewhere without its character set lets the
    // client library set the process's locale on the thread that connects,
    // while the window's thread reads it.
    void connectionsMadeInOnePlace()
    {
        static const QRegularExpression made(QStringLiteral("\\bmysql_init\\s*\\("));
        QStringList found;
        for (const char* folder : {"core", "app", "planning", "reports", "exchange", "bench", "tests"})
            found << matchingLines(QString::fromLatin1(folder), made, true);
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().startsWith(QLatin1String("core/db/mysqlobj.cpp:")), qPrintable(found.first()));
    }

    // Each name of the recorded writes stands for one write: it is named at
    // one place of the program, so that the crash test's row for it runs
    // the only write it can mean. A new write takes a name of its own.
    void eachRecordedWriteNamedOnce()
    {
        static const QRegularExpression name(QStringLiteral("\\bTWrite::(\\w+)"));
        QMap<QString, QStringList> uses;
        for (const char* folder : {"core", "app", "planning", "reports", "exchange"}) {
            QDirIterator it(QStringLiteral(LOM_SOURCE_DIR "/") + QString::fromLatin1(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                // the list itself
                if (it.fileName().startsWith(QLatin1String("intent.")))
                    continue;
                QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
                int line = 0;
                while (!f.atEnd()) {
                    const QString text = QString::fromUtf8(f.readLine());
                    ++line;
                    for (auto m = name.globalMatch(text); m.hasNext();)
                        uses[m.next().captured(1)] << QStringLiteral("%1:%2").arg(it.filePath().mid(sizeof LOM_SOURCE_DIR)).arg(line);
                }
            }
        }
        QStringList wrong;
        for (TWrite w : RecordedWrites()) {
            const QString id = writeId(w);
            if (uses.value(id).size() != 1)
                wrong << QStringLiteral("%1 (%2): %3").arg(id, QLatin1String(WriteName(w)), uses.value(id).join(QStringLiteral(", ")));
            uses.remove(id);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY2(uses.isEmpty(), qPrintable(uses.keys().join(QLatin1Char(' '))));
    }

private:
    static QString writeId(TWrite w)
    {
        switch (w) {
#define LOM_WRITE_ID(id, name, subject) \
    case TWrite::id:           \
        return QStringLiteral(#id);
            LOM_RECORDED_WRITES(LOM_WRITE_ID)
#undef LOM_WRITE_ID
        }
        return QString();
    }
};

LOM_TEST_MAIN(TestSourceRules)
#include "tst_sourcerules.moc"
