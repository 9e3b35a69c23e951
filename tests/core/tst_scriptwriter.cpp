// The script writer on a disk that fills up, as a file size limit of the
// process makes it: the write that crosses it is taken in part, the next
// one fails with the platform's reason. No database is needed, so no
// server is started (the limit would hold for its files too).

#include "exchange.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class TestScriptWriter : public QObject {
    Q_OBJECT

private slots:
    void fullDiskGivesThePlatformsReason()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("zudevivid.bak");
        TScriptWriter out;
        QVERIFY(out.Open(file));
        const QByteArray line = "INSERT IGNORE INTO te_ueb VALUES (\"" + QByteArray(200, 'x') + "\")";
        // past the writer's buffer several times over
        const int lines = 20000;
        struct rlimit before;
        QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
        struct rlimit limited = before;
        limited.rlim_cur = 1500 * 1024;
        std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        for (int i = 0; i < lines; ++i)
            out.WriteLine(line);
        const bool committed = out.Commit();
        setrlimit(RLIMIT_FSIZE, &before);
        QVERIFY(!committed);
        QVERIFY2(!out.Error().contains("Unknown error"), qPrintable(out.Error()));
        QVERIFY2(out.Error().contains(file) && out.Error().contains("File too large"), qPrintable(out.Error()));
        // a failed export leaves no file under the name
        QVERIFY(!QFileInfo::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestScriptWriter)
#include "tst_scriptwriter.moc"
