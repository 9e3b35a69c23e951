// The real program started as a process from a scratch folder: what a user
// sees when a second copy starts, when its database folder cannot be made,
// and after a copy died without shutting down.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>
#include <signal.h>

namespace {

class TProgram {
public:
    explicit TProgram(const QString& folder)
    {
        m_proc.setProgram(folder + "/lomviraxp");
        m_proc.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // a killed program cannot clean its temporary folder: keep it in the scratch folder
        env.insert("TMPDIR", folder);
        m_proc.setProcessEnvironment(env);
        m_proc.start();
        m_proc.waitForStarted(10000);
    }
    ~TProgram()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    // Waits until the program wrote the text to standard error (message boxes
    // also go there) or ended.
    bool WaitForText(const QString& text, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_stderr += QString::fromLocal8Bit(m_proc.readAllStandardError());
            if (m_stderr.contains(text))
                return true;
            if (m_proc.state() == QProcess::NotRunning)
                return false;
            m_proc.waitForReadyRead(100);
        }
        return false;
    }
    QString Stderr()
    {
        m_stderr += QString::fromLocal8Bit(m_proc.readAllStandardError());
        return m_stderr;
    }
    QProcess& Process() { return m_proc; }

private:
    QProcess m_proc;
    QString m_stderr;
};

// A program folder of its own with a copy of the executable and a config file.
QString makeFolder(const QString& name, const QString& host)
{
    const QString folder = TestProgramDir() + "/" + name;
    QDir().mkpath(folder);
    QFile::copy(qEnvironmentVariable("LOMVIRAXP_BINARY"), folder + "/lomviraxp");
    QFile ini(folder + "/lomviraxp.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(QString("[Login]\nHost=%1\n").arg(host).toUtf8());
    return folder;
}

bool waitForStart(const QString& folder)
{
    for (int i = 0; i < 200; ++i) {
        if (QFile::exists(folder + "/data/zudevivid/sp.MAI") && QFile::exists(folder + "/data/lomviraxp.lock"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QFile::exists(qEnvironmentVariable("LOMVIRAXP_BINARY"))); }

    void secondInstance_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("localhost") << "localhost";
        QTest::newRow("other letter case") << "LOCALHOST";
        QTest::newRow("empty host") << "";
    }
    void secondInstance()
    {
        QFETCH(QString, host);
        const QString folder = makeFolder("twice-" + host, host);
        TProgram first(folder);
        QVERIFY(waitForStart(folder));
        TProgram second(folder);
        QVERIFY2(second.WaitForText(QString::fromUtf8("Programm läuft bereits ! ")), qPrintable(second.Stderr()));
        QCOMPARE(first.Process().state(), QProcess::Running);
    }

    void deadInstanceDoesNotBlock()
    {
        const QString folder = makeFolder("crashed", "localhost");
        {
            TProgram first(folder);
            QVERIFY(waitForStart(folder));
            ::kill(pid_t(first.Process().processId()), SIGKILL);
            first.Process().waitForFinished(5000);
        }
        TProgram next(folder);
        QVERIFY(!next.WaitForText(QString::fromUtf8("läuft bereits"), 3000));
        QCOMPARE(next.Process().state(), QProcess::Running);
    }

    // Whatever a lock file without a living holder contains, the next start
    // takes it over: a power loss can leave it empty or half written.
    void leftLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("half a number") << QByteArray("12");
        QTest::newRow("other bytes") << QByteArray("\x00\xff\xfe garbage\n\n\x01", 14);
        // the number of a process that runs, but holds no lock: a number
        // used again after a restart
        QTest::newRow("a living process that holds nothing") << QByteArray("1\nlomviraxp\nhost\n");
    }
    void leftLockIsTakenOver()
    {
        QFETCH(QByteArray, contents);
        const QString folder = makeFolder("leftlock-" + QString(QTest::currentDataTag()).replace(' ', '_'), "localhost");
        QDir().mkpath(folder + "/data");
        QFile lock(folder + "/data/lomviraxp.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        TProgram p(folder);
        // the lock names its new holder once the program holds it
        const QByteArray pid = QByteArray::number(p.Process().processId()) + '\n';
        auto holder = [&] {
            QFile f(lock.fileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QString refused = QString::fromUtf8("läuft bereits");
        QTRY_VERIFY_WITH_TIMEOUT(holder().startsWith(pid) || p.Process().state() == QProcess::NotRunning
                                     || p.Stderr().contains(refused),
                                 60000);
        QVERIFY2(p.Process().state() == QProcess::Running && !p.Stderr().contains(refused), qPrintable(p.Stderr()));
    }

    // The look for rows without user at the start leaves its mark in the
    // configuration file, where the next start finds it.
    void cleanMarkOutlivesTheProgram()
    {
        const QString folder = makeFolder("marked", "localhost");
        TProgram p(folder);
        QVERIFY(waitForStart(folder));
        auto mark = [&] {
            QFile ini(folder + "/lomviraxp.ini");
            if (!ini.open(QIODevice::ReadOnly))
                return QString();
            for (const QString& line : QString::fromLatin1(ini.readAll()).split('\n'))
                if (line.startsWith("te_ueb_ohne_leeren_user="))
                    return line.mid(24).trimmed();
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!mark().isEmpty(), 30000);
        const QStringList parts = mark().split('|');
        QCOMPARE(parts.size(), 6);
        QCOMPARE(parts.value(0), QString("localhost"));
        QCOMPARE(parts.value(1), QString("zudevivid"));
        QVERIFY(parts.value(5).toLongLong() > 0);
    }

    void dataFolderCannotBeMade()
    {
        const QString folder = makeFolder("blocked", "localhost");
        QFile blocker(folder + "/data");  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TProgram p(folder);
        QVERIFY2(p.WaitForText("Can not initiate mysql-server"), qPrintable(p.Stderr()));
    }

    void wrongCredentialsEndTheProgram()
    {
        // nothing listens on this port: the login fails like a wrong password
        const QString folder = makeFolder("nologin", "127.0.0.1:1");
        TProgram p(folder);
        QVERIFY2(p.WaitForText(QString::fromUtf8("Überprüfen Sie die Zugangsdaten!\nProgramm wird beendet!")),
                 qPrintable(p.Stderr()));
    }
};

LOM_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
