#pragma once
// One connection to a MySQL-compatible server with the result of its last
// statement: the only way the program talks to a database. Values travel as
// text (NULL reads as the empty text); the database's "latin1" is
// Windows-1252 and the conversion to QString happens here.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

struct st_mysql;

// "localhost" (any letter case) or an empty host: the embedded server.
bool IsEmbeddedHost(const QString& host);
// Whether a statement may change stored data (anything but SELECT, SHOW and
// the other reading or session statements).
bool IsWriteStatement(const QString& sql);
struct st_mysql_res;

class TMysqlObj {
public:
    TMysqlObj();
    ~TMysqlObj();
    TMysqlObj(const TMysqlObj&) = delete;
    TMysqlObj& operator=(const TMysqlObj&) = delete;

    // "localhost" (any letter case) or an empty host is the embedded server;
    // any other host is reached over TCP, "host:port" naming a port.
    bool Connect(const QString& host, const QString& user, const QString& password,
                 const QString& database, bool logLogin);
    void Disconnect();
    bool Connected() const { return m_handle != nullptr; }

    void Query(const QString& sql);
    bool Next();
    qint64 AffectedRows() const;
    QString FieldByName(const QString& name);
    QString Field(int i);
    int FieldInt(int i);
    double FieldFloat(int i);
    int FieldIntByName(const QString& name);
    bool FieldBoolByName(const QString& name);
    QString QueryValue(const QString& sql);
    int QueryInt(const QString& sql);
    double QueryFloat(const QString& sql);
    bool QueryBool(const QString& sql);
    void ReportError(const QString& message);

    static QString NewID();
    static QString Escape(const QString& text);
    // The escaped text in double quotes, as every value in the program's SQL.
    static QString Quote(const QString& text);

    static QString DateToSql(const QString& date);
    static QString WeekToSql(const QString& week);
    static QString SqlToDate(const QString& sql);
    static QString SqlToWeek(const QString& sql);
    static QString SqlToDateTime(const QString& sql);
    static QString DateTimeToSql(const QString& text);
    QString NextWeek(const QString& dateOrWeek);
    QString PrevWeek(const QString& dateOrWeek);

    // While a sink is set, statements are appended to it instead of being
    // run (they succeed with no result): a save records its writes to run
    // them as one (kvr_intent). Only for code that reads nothing it wrote.
    void StartCapture(QStringList* sink);
    void StopCapture();
    bool Capturing() const { return m_capture != nullptr; }

    // Called after every statement the server ran, on any connection: the
    // crash tests end the process there.
    static std::function<void()> AfterStatement;
    // A write on the embedded server is refused with a message when the data
    // folder's disk has less room than this (0: no check).
    static qint64 MinFreeBytes;

    // Seconds a remote connection waits for its server: to connect, and for
    // each answer while a statement runs (the client library tries a read
    // three times). The embedded server needs none.
    static int ConnectTimeout;
    static int ReadTimeout;

    // Fields other parts of the program read or set directly.
    QString LastSql;
    QStringList Columns;
    QString Database, Host, User, Password;
    QString LoginId;
    QDateTime StartTime;
    bool Streaming = false;
    bool LogLogin = false;
    QString LastError;
    bool ShowErrors = true;

private:
    void freeResult();
    bool fetchRow();
    int columnIndex(const QString& name) const;
    bool exec(const QByteArray& sql);
    void writeLoginRow(bool closing);

    QStringList* m_capture = nullptr;
    st_mysql* m_handle = nullptr;
    bool m_embedded = false;
    bool m_reselect = true;
    st_mysql_res* m_result = nullptr;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
};

// While one lives, the first failed statement of any connection is reported
// as usual and every later statement fails at once without a message: a
// long build that lost its temporary folder or its server ends with one box
// instead of one per statement. Gates nest; the outermost one counts.
class TMysqlErrorGate {
public:
    TMysqlErrorGate();
    ~TMysqlErrorGate();
    TMysqlErrorGate(const TMysqlErrorGate&) = delete;
    TMysqlErrorGate& operator=(const TMysqlErrorGate&) = delete;
    // Whether a statement failed since the outermost gate opened.
    static bool Tripped();
};

// Starts the embedded server with its data below the program's folder and
// lays down the database "zudevivid" when the data directory has none.
// On failure shows "Can not initiate mysql-server" and yields false.
bool StartServer();
void StopServer();
bool ServerStarted();

// Lets pending window events run during long database work; throttled so
// that row loops are not slowed by it.
void PumpMessages();

// The statements of the shipped schema, one per element.
QStringList SchemaStatements();

// The two shared connections (created by the main window): Mysql with a
// login row, Mysql2 with the same credentials for side statements while
// Mysql still holds a result.
extern TMysqlObj* Mysql;
extern TMysqlObj* Mysql2;
