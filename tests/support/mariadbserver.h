#pragma once
// A real MariaDB server process for tests of remote connections: its own
// scratch data directory, TCP on 127.0.0.1 and a free port, one user with a
// password and the database "zudevivid" with the shipped schema. It stops
// when the object is destroyed.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TMariaDbServer {
public:
    TMariaDbServer();
    ~TMariaDbServer();
    bool Start();
    void Stop();
    // Starts the stopped server again on its data and port.
    bool Restart();
    // A further login with every right on the database.
    bool AddUser(const QString& user, const QString& password);

    QString Host() const;  // "127.0.0.1:<port>"
    QString User = QStringLiteral("coach");
    QString Password = QStringLiteral("geheim\"1");
    int Port = 0;
    QString Error;

private:
    bool runClient(const QString& sql);
    bool waitReady();
    QStringList m_args;
    QTemporaryDir m_dir;
    QProcess m_server;
};
