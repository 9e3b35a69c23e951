#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// Every benchmark program reads its command line one way: --help answers
// with the usage, and an argument that looks like an option but is none of
// its own ends it at once -- nothing is created where it runs.

class TestBench : public QObject {
    Q_OBJECT

    struct TRun {
        int exitCode = -1;
        QString out, err;
        QStringList created;  // what appeared in the working folder
    };
    TRun run(const QString& program, const QStringList& args)
    {
        QTemporaryDir cwd;
        QProcess p;
        p.setWorkingDirectory(cwd.path());
        p.start(QStringLiteral(LOM_BENCH_DIR) + QLatin1Char('/') + program, args);
        TRun r;
        // (a program that took the option for a folder starts filling it,
        // and its run shows in what it created)
        p.waitForFinished(-1);
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        r.created = QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return r;
    }

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");  // what it prints
        const QStringList programs = QString::fromLatin1(LOM_BENCH_PROGRAMS).split(QLatin1Char(','));
        QVERIFY(programs.size() >= 9);
        for (const QString& p : programs) {
            const QByteArray n = p.toUtf8();
            QTest::newRow(n + " --help") << p << QStringList{"--help"} << 0 << "usage: " + p;
            QTest::newRow(n + " -h after a folder") << p << QStringList{"folder", "-h"} << 0 << "usage: " + p;
            QTest::newRow(n + " --hepl") << p << QStringList{"--hepl"} << 2 << "unknown option: --hepl";
            QTest::newRow(n + " folder --bogus 1") << p << QStringList{"folder", "--bogus", "1"} << 2
                                                   << "unknown option: --bogus";
        }
        QTest::newRow("bench_mazobj --runs without its value") << "bench_mazobj" << QStringList{"folder", "--runs"} << 2
                                                               << "option without its value: --runs";
        QTest::newRow("bench_itpplanung --runs --help") << "bench_itpplanung" << QStringList{"--runs", "--help"} << 0
                                                        << "usage: bench_itpplanung";
        QTest::newRow("bench_generate needs its folder") << "bench_generate" << QStringList{"--years", "2"} << 2
                                                         << "missing argument";
        QTest::newRow("bench_itpplanung two folders") << "bench_itpplanung" << QStringList{"a", "b"} << 2
                                                      << "unexpected argument: b";
    }
    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const TRun r = run(program, args);
        QCOMPARE(r.exitCode, exitCode);
        // (Qt may put a warning of its own before it)
        const QString shown = exitCode == 0 ? r.out : r.err;
        QVERIFY2(shown.contains(said), qPrintable(shown));
        if (exitCode != 0)
            QVERIFY2(shown.contains("usage: " + program), qPrintable(shown));
        QCOMPARE(r.created, QStringList());
    }
};

LOM_TEST_MAIN(TestBench)
#include "tst_bench.moc"
