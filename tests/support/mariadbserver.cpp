/*
 * Runs a private MariaDB server inside the object's temporary folder. Start first sets up a data
 * directory with mariadb-install-db, then launches mariadbd on a probed free port through
 * waitReady. It next creates the database and the login as root with the mariadb client over the
 * Unix socket, and last loads SchemaStatements as that login over TCP. waitReady launches from the
 * arguments stored in m_args, so Restart only works once Start has reached the launch. Each
 * failure leaves its reason in Error.
 */
#include "mariadbserver.h"

#include "mysqlobj.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <unistd.h>

TMariaDbServer::TMariaDbServer() = default;

TMariaDbServer::~TMariaDbServer()
{
    Stop();
}

QString TMariaDbServer::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(Port);
}

// Searches PATH first, then /usr/sbin and /usr/bin, where the server programs may lie outside a
// user's PATH; if nothing is found the text is empty and the process start fails.
static QString findProgram(const QString& name)
{
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return p;
}

// Logs in as root over the socket file, which the install's socket authentication admits without a
// password; a failed start or a non-zero exit puts the client's standard error into Error and
// returns false.
bool TMariaDbServer::runClient(const QString& sql)
{
    QProcess client;
    client.start(findProgram(QStringLiteral("mariadb")),
                 {QStringLiteral("--no-defaults"), QStringLiteral("-S"), m_dir.path() + QStringLiteral("/sock"),
                  QStringLiteral("-uroot"), QStringLiteral("-e"), sql});
    if (!client.waitForFinished(-1) || client.exitCode() != 0) {
        Error = QString::fromLocal8Bit(client.readAllStandardError());
        return false;
    }
    return true;
}

bool TMariaDbServer::Start()
{
    if (!m_dir.isValid()) {
        Error = QStringLiteral("no scratch folder");
        return false;
    }
    const QString data = m_dir.path() + QStringLiteral("/data");
    // When the tests run as root, both the installer and the server are given --user=root.
    const bool root = geteuid() == 0;
    QStringList installArgs = {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                               QStringLiteral("--auth-root-authentication-method=socket"),
                               QStringLiteral("--skip-test-db"), QStringLiteral("--tmpdir=") + m_dir.path(),
                               // a fresh root may not name localhost (no /etc/hosts): the
                               // tests connect by address, so the host-name check is needless
                               QStringLiteral("--force")};
    if (root)
        installArgs << QStringLiteral("--user=root");
    QProcess install;
    install.start(findProgram(QStringLiteral("mariadb-install-db")), installArgs);
    if (!install.waitForFinished(-1) || install.exitCode() != 0) {
        // it tells some of its reasons on its standard output
        Error = QStringLiteral("mariadb-install-db: ") + QString::fromLocal8Bit(install.readAllStandardError())
            + QString::fromLocal8Bit(install.readAllStandardOutput());
        return false;
    }
    // Each attempt binds a listener to port 0, reads the port the system picked and closes the
    // listener at the end of the inner block. Another process can take the port before mariadbd
    // binds it; that server then ends, waitReady returns false and a fresh port is tried, up to
    // five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            Port = probe.serverPort();
        }
        QStringList args = {QStringLiteral("--no-defaults"),
                            QStringLiteral("--datadir=") + data,
                            QStringLiteral("--socket=") + m_dir.path() + QStringLiteral("/sock"),
                            QStringLiteral("--pid-file=") + m_dir.path() + QStringLiteral("/pid"),
                            QStringLiteral("--log-error=") + m_dir.path() + QStringLiteral("/err.log"),
                            QStringLiteral("--tmpdir=") + m_dir.path(),
                            QStringLiteral("--bind-address=127.0.0.1"),
                            QStringLiteral("--port=%1").arg(Port),
                            QStringLiteral("--skip-log-bin"),
                            QStringLiteral("--innodb-buffer-pool-size=16M")};
        if (root)
            args << QStringLiteral("--user=root");
        // Kept so that Restart launches on the same data directory and port.
        m_args = args;
        if (waitReady())
            break;
    }
    // After five failed attempts no server runs; the last 2000 bytes of its error log become the
    // message.
    if (m_server.state() != QProcess::Running) {
        QFile log(m_dir.path() + QStringLiteral("/err.log"));
        log.open(QIODevice::ReadOnly);
        Error = QStringLiteral("mariadbd did not start: ") + QString::fromLocal8Bit(log.readAll().right(2000));
        return false;
    }
    // Backslashes and single quotes are escaped for the single-quoted SQL literal; the default
    // password's double quote needs no escaping there.
    const QString pw = QString(Password).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                           .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    if (!runClient(QStringLiteral("CREATE DATABASE zudevivid DEFAULT CHARACTER SET latin1; "
                                  "CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'; "
                                  "GRANT ALL ON zudevivid.* TO '%1'@'127.0.0.1';")
                       .arg(User, pw)))
        return false;
    // The schema is loaded as the new login over TCP, so a failed login already stops the start;
    // the first statement with an error stops it too.
    TMysqlObj db;
    db.SetShowErrors(false);
    if (!db.Connect(Host(), User, Password, QStringLiteral("zudevivid"), false)) {
        Error = QStringLiteral("cannot connect as the test user");
        return false;
    }
    for (const QString& stmt : SchemaStatements()) {
        db.Query(stmt);
        if (!db.LastError().isEmpty()) {
            Error = db.LastError();
            return false;
        }
    }
    return true;
}

bool TMariaDbServer::waitReady()
{
    // m_server is reused for each launch; waitForStarted only tells that the process began,
    // readiness needs the socket file and a successful SELECT 1.
    m_server.start(findProgram(QStringLiteral("mariadbd")), m_args);
    if (!m_server.waitForStarted(-1))
        return false;
    // ready once it answers, however long that takes; one that ends (its
    // port taken meanwhile) is started again by the caller
    while (m_server.state() == QProcess::Running) {
        if (QFile::exists(m_dir.path() + QStringLiteral("/sock")) && runClient(QStringLiteral("SELECT 1")))
            return true;
        // Polls every 100 ms without an overall limit.
        QThread::msleep(100);
        // (the process's end is told by an event)
        QCoreApplication::processEvents();
    }
    return false;
}

bool TMariaDbServer::Restart()
{
    Stop();
    // Returns false at once when Start never stored launch arguments.
    return !m_args.isEmpty() && waitReady();
}

bool TMariaDbServer::AddUser(const QString& user, const QString& password)
{
    // Same escaping as in Start; the user name goes into the statement as given.
    const QString pw = QString(password).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                           .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return runClient(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'; "
                                    "GRANT ALL ON zudevivid.* TO '%1'@'127.0.0.1';")
                         .arg(user, pw));
}

void TMariaDbServer::Stop()
{
    // On a running server, sends the terminate request and waits without a time limit for the
    // process to end; a stopped server is left alone.
    if (m_server.state() == QProcess::Running) {
        m_server.terminate();
        m_server.waitForFinished(-1);
    }
}
