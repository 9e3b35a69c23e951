// Rules the compiler cannot see, checked over the source tree so that a new
// file cannot miss them: the windows and controls hold no SQL and send no
// statement themselves (that lives in the core beside its table), open no
// file dialog but through the program's one (filedialog.h), read every
// number of the configuration file with its range, and include a header by
// its name alone, so that its library's include path decides which folders
// it sees (a path such as "../planning/x.h" would reach past it). The
// database layer's function-local statics outlive the exit handler that may
// stop the database (core/db/README.md).

#include "testsupport.h"

#include "intent.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <atomic>
#include <mutex>
#include <tuple>
#include <type_traits>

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

// The source with its comments, texts, characters and preprocessor lines
// blanked, its lines where they were.
QString codeOnly(const QString& source)
{
    QString out = source;
    const qsizetype n = out.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    qsizetype i = 0;
    bool lineStart = true;
    while (i < n) {
        const QChar c = out[i];
        const QChar next = i + 1 < n ? out[i + 1] : QChar();
        if (lineStart && c == QLatin1Char('#')) {
            qsizetype end = i;
            // a directive continued on the next line
            while (end < n && !(out[end] == QLatin1Char('\n') && out[end - 1] != QLatin1Char('\\')))
                ++end;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const qsizetype end = out.indexOf(QLatin1Char('\n'), i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = out.indexOf(QLatin1String("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !out[i - 1].isLetterOrNumber())) {
            const qsizetype open = out.indexOf(QLatin1Char('('), i);
            const QString close = QLatin1Char(')') + out.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = out.indexOf(close, open);
            blank(i, end < 0 ? n : end + close.size());
            i = end < 0 ? n : end + close.size();
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && (i == 0 || !out[i - 1].isLetterOrNumber()))) {
            qsizetype end = i + 1;
            while (end < n && out[end] != c && out[end] != QLatin1Char('\n'))
                end += out[end] == QLatin1Char('\\') ? 2 : 1;
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
        if (i < n && i > 0)
            lineStart = out[i - 1] == QLatin1Char('\n') || (lineStart && out[i - 1].isSpace());
    }
    return out;
}

// The types a function-local static may have without being leaked: nothing
// runs at their end. The compiler says which are.
const QMap<QString, bool>& endlessTypes()
{
    static const QMap<QString, bool> types = {
        {QStringLiteral("bool"), std::is_trivially_destructible_v<bool>},
        {QStringLiteral("char"), std::is_trivially_destructible_v<char>},
        {QStringLiteral("int"), std::is_trivially_destructible_v<int>},
        {QStringLiteral("qint64"), std::is_trivially_destructible_v<qint64>},
        {QStringLiteral("std::atomic<bool>"), std::is_trivially_destructible_v<std::atomic<bool>>},
        {QStringLiteral("std::mutex"), std::is_trivially_destructible_v<std::mutex>},
        {QStringLiteral("QElapsedTimer"), std::is_trivially_destructible_v<QElapsedTimer>},
    };
    return types;
}

// The function-local statics and thread_locals of a source that are
// destroyed at the process's exit, as "<line>: <declaration>": each must be
// a pointer, a reference to an object made by new and never deleted, or of
// a type without an end (endlessTypes). Namespace-scope objects are made
// before main() and so destroyed after any exit handler; class members are
// no function's.
QStringList staticsDestroyedAtExit(const QString& source)
{
    enum TScope { Container, Function, Initializer };
    const QString code = codeOnly(source);
    static const QRegularExpression container(
        QStringLiteral("(^|[\\s;>])(namespace|class|struct|union|enum)\\b[^()]*$|^extern\\s*$"));
    // what may stand between a function's parameters and its body: the
    // qualifiers and a return type
    static const QRegularExpression qualifiers(
        QStringLiteral("^\\s*((const|noexcept|override|final|mutable)\\s*|->[\\w\\s:<>,*&]*)*$"));
    static const QRegularExpression declared(
        QStringLiteral("^\\s*((static|thread_local)\\s+)+((const|constexpr|inline|static|thread_local)\\s+)*"));
    QList<TScope> scopes;
    QString head;  // the declaration at this level so far
    QStringList found;
    const auto inFunction = [&] { return scopes.contains(Function); };
    // what a brace opens, by the declaration before it
    const auto opened = [&] {
        const QString h = head.trimmed();
        const qsizetype closer =
            qMax(h.lastIndexOf(QLatin1Char(')')), qMax(h.lastIndexOf(QLatin1Char(']')), h.lastIndexOf(QLatin1Char('}'))));
        if (inFunction() || (closer >= 0 && qualifiers.match(h.mid(closer + 1)).hasMatch()))
            return Function;
        return container.match(h).hasMatch() ? Container : Initializer;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            TScope kind = Container;
            if (c == QLatin1Char('{'))
                scopes << (kind = opened());
            else if (!scopes.isEmpty())
                kind = scopes.takeLast();
            // an initializer's braces are part of the declaration around them
            if (kind == Initializer)
                head += c;
            else
                head.clear();
            continue;
        }
        if (c == QLatin1Char(';')) {
            head.clear();
            continue;
        }
        // a statement of a function that declares a static
        if (inFunction() && head.trimmed().isEmpty() && !c.isSpace()) {
            const QRegularExpressionMatch m = declared.match(QStringView(code).mid(i));
            if (m.hasMatch()) {
                qsizetype end = i + m.capturedLength();
                // the declarator ends where its initializer or its array's size begins
                int angles = 0;
                while (end < code.size() && !(angles == 0 && QStringLiteral("=;({[").contains(code[end]))) {
                    if (code[end] == QLatin1Char('<'))
                        ++angles;
                    else if (code[end] == QLatin1Char('>'))
                        --angles;
                    ++end;
                }
                const QString type = code.mid(i + m.capturedLength(), end - i - m.capturedLength())
                                         .simplified()
                                         .section(QLatin1Char(' '), 0, -2)
                                         .remove(QRegularExpression(QStringLiteral("\\bconst\\b")))
                                         .simplified();
                const QString after = code.mid(end, 64).simplified();
                const bool leaked = type.endsWith(QLatin1Char('&')) && after.startsWith(QLatin1String("= *new "));
                const bool pointer = type.contains(QLatin1Char('*')) && !type.endsWith(QLatin1Char('&'));
                if (!leaked && !pointer && !endlessTypes().value(type, false))
                    found << QStringLiteral("%1: %2")
                                 .arg(code.left(i).count(QLatin1Char('\n')) + 1)
                                 .arg(source.mid(i, end - i).simplified());
            }
        }
        head += c;
    }
    return found;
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

    // The database may stop from an exit handler (the window system's
    // connection broke), after the objects made since the handler was set
    // went away: its statements must not meet a static of a function that
    // is gone, so every one that has an end is leaked (core/db/README.md).
    void databaseStaticsOutliveTheExit()
    {
        QStringList found;
        QDirIterator it(QStringLiteral(LOM_SOURCE_DIR "/core/db"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files);
        int files = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
            ++files;
            for (const QString& line : staticsDestroyedAtExit(QString::fromUtf8(f.readAll())))
                found << QStringLiteral("core/db/") + it.fileName() + QLatin1Char(':') + line;
        }
        QVERIFY(files > 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The rule above on the spellings it must tell apart.
    void staticsTellApart_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("refused");
        const QList<std::pair<const char*, bool>> cases = {
            {"void f() { static QString s; }", true},
            {"void f() {\n    static const QStringList kNames = {\"a\", \"b\"};\n}", true},
            {"bool f() { static const QRegularExpression re(QStringLiteral(\"x\")); return re.isValid(); }", true},
            {"void f() { static const QString& s = QStringLiteral(\"x\"); }", true},
            {"void f() { static QString s[2]; }", true},
            {"void f() { static auto list = QStringList(); }", true},
            {"void f() { static const struct TTable { char code[4] = {}; } table; }", true},
            {"void f() { if (x) { for (;;) { static std::vector<int> v; } } }", true},
            {"void f() { auto g = [] { thread_local QString t; }; }", true},
            {"const auto f = [] { static QString s; return s; };", true},
            {"T::T() : a{1}, b(2), c{3} { static QByteArray held; }", true},
            {"int T::f() const noexcept { static QMutex m; return 0; }", true},
            {"template <>\nconst TSection<P>& section()\n{\n    static const TSection<P> s = {\"x\", {}};\n    return s;\n}",
             true},
            {"void f() { static const QRegularExpression& re = *new QRegularExpression(QStringLiteral(\"x\")); }", false},
            {"void f() { static std::vector<QByteArray>& keep = *new std::vector<QByteArray>; }", false},
            {"void f() { static auto* notice = new std::function<void()>; }", false},
            {"void f() { static TDbThread* t = new TDbThread; }", false},
            {"void f() { static const char* const kReading[] = {\"SELECT\", \"SHOW\"}; }", false},
            {"void f() { static char group[] = \"x\"; static char* groups[] = {group, nullptr}; }", false},
            {"void f() { static bool done = false; static qint64 last = -1; thread_local int known = -1; }", false},
            {"void f() { static std::mutex mutex; static QElapsedTimer last; }", false},
            {"void f() { QString s = \"static QString t;\"; } // static QString u;", false},
            {"namespace {\nconst QString kStateFile = QStringLiteral(\"x\");\nQMutex changedMutex;\n}", false},
            {"static QString name(int kind);\nstruct T {\n    static QString Name(int kind);\n    static TSeam s_seam;\n};", false},
            {"enum class TProbe { Started, Failed };\nvoid f() { static bool armed = false; }", false},
        };
        for (const auto& [source, refused] : cases)
            QTest::newRow(QByteArray(source).replace('\n', ' ').constData()) << QString::fromUtf8(source) << refused;
    }
    void staticsTellApart()
    {
        QFETCH(QString, source);
        QFETCH(bool, refused);
        const QStringList found = staticsDestroyedAtExit(source);
        QVERIFY2(found.isEmpty() != refused, qPrintable(found.join(QLatin1Char('\n'))));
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
