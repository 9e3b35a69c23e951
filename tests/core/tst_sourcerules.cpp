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

// A wait of Qt's with a limit of time: the QTRY_ macros and QTest's
// qWaitFor... (five seconds unless told), a process's or socket's wait
// for... with a limit or its default one (thirty seconds), and a signal
// spy's or thread's wait left to its default or given a number; not in a
// comment line.
const QRegularExpression& limitedWait()
{
    static const QRegularExpression rule(QStringLiteral(
        R"(^(?!\s*//).*(\bQTRY_\w+|\bqWaitFor\w*\s*\(|)"
        R"(\bwaitFor(Started|Finished|ReadyRead|BytesWritten|Connected|Disconnected|NewConnection)\s*\(\s*(\)|[^-\s)])|)"
        R"(\.wait\s*\(\s*(\)|\d)))"));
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

    // The rules of includes, of headers' variables and of waits on the
    // spellings they must tell apart.
    void rulesTellApart_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("refused");
        const QList<std::tuple<int, const char*, bool>> cases = {
            {Include, "#include \"mysqlobj.h\"", false},
            {Include, "#include \"core/db/mysqlobj.h\"", true},
            {Include, "#include \"../planning/x.h\"", true},
            {Include, "#include <mysqlobj.h>", false},
            {Include, "#include <core/db/mysqlobj.h>", true},
            {Include, "#  include <../reports/x.h>", true},
            {Include, "#include <sys/stat.h>", false},
            {Include, "#include <QtCore/QString>", false},
            {Include, "#include <sys/../core/x.h>", true},
            {Include, "#include <vector>", false},
            {Variable, "static int s_count;", true},
            {Variable, "extern QString g_name;", true},
            {Variable, "inline static int count = 0;", true},
            {Variable, "static inline int count = 0;", true},
            {Variable, "static inline QList<int> cache{};", true},
            {Variable, "    static inline std::map<int, int> m = {{1, 2}};", true},
            {Variable, "inline QString lastName;", true},
            {Variable, "static thread_local int depth{1};", true},
            {Variable, "static inline int* at;", true},
            {Variable, "static constexpr int kShortest = 31;", false},
            {Variable, "inline constexpr int KeyFigureCount = 3;", false},
            {Variable, "static inline const QString kName = QStringLiteral(\"x\");", false},
            {Variable, "extern const QStringList SexNames;", false},
            {Variable, "static inline int twice(int v) { return 2 * v; }", false},
            {Variable, "static inline int next() {}", false},
            {Variable, "static QString Name(int kind);", false},
            {Variable, "inline QString q(const QString& text)", false},
            {Wait, "        QTRY_VERIFY(view.IsPageShown());", true},
            {Wait, "        QTRY_COMPARE_WITH_TIMEOUT(a, b, 60000);", true},
            {Wait, "    if (!QTest::qWaitFor([&] { return done; }))", true},
            {Wait, "    QVERIFY(QTest::qWaitForWindowExposed(&w));", true},
            {Wait, "    QVERIFY(p.waitForFinished());", true},
            {Wait, "    p.waitForFinished(30000);", true},
            {Wait, "    while (!out.contains('\\n') && p.waitForReadyRead(100))", true},
            {Wait, "    QVERIFY(spy.wait());", true},
            {Wait, "    QVERIFY(spy.wait(10000));", true},
            {Wait, "    QVERIFY(p.waitForFinished(-1));", false},
            {Wait, "    p.waitForStarted( -1 );", false},
            {Wait, "    LOM_TRY_VERIFY(view.IsPageShown());", false},
            {Wait, "    QVERIFY(WaitExposed(&w));", false},
            {Wait, "    QTest::qWait(250);", false},
            {Wait, "    QVERIFY(waitForStart(folder, p));", false},
            {Wait, "    cond.wait(&mutex);", false},
            {Wait, "    // QTRY_VERIFY gives up after five seconds", false},
        };
        for (const auto& [rule, line, refused] : cases)
            QTest::newRow(line) << rule << QString::fromUtf8(line) << refused;
    }
    void rulesTellApart()
    {
        QFETCH(int, rule);
        QFETCH(QString, line);
        QFETCH(bool, refused);
        const QRegularExpression& r = rule == Include ? includeWithPath() : rule == Variable ? mutableVariable() : limitedWait();
        QCOMPARE(r.match(line).hasMatch(), refused);
    }

    // A test waits for what it waits for, never for a time: a limit that a
    // loaded machine outlasts fails a sound program, and a wait that never
    // ends is what ctest's limit of an entry is for. The tests wait through
    // WaitUntil and its macros (testsupport.h), processes with -1.
    void testsWaitWithoutALimit()
    {
        const QStringList found = matchingLines(QStringLiteral("tests"), limitedWait(), true,
                                                {QStringLiteral("tst_sourcerules.cpp")});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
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
    enum { Include, Variable, Wait };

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
