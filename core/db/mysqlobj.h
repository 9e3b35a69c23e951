#pragma once
// One connection to a MySQL-compatible server with the result of its last
// statement: the only way the program talks to a database. Values travel as
// text (NULL reads as the empty text); the database's "latin1" is
// Windows-1252 and the conversion to QString happens here.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

struct st_mysql;

// "localhost" (any letter case) or an empty host: the embedded server.
bool IsEmbeddedHost(const QString& host);
// Whether a statement may change stored data (anything but SELECT, SHOW and
// the other reading or session statements).
bool IsWriteStatement(const QString& sql);
struct st_mysql_res;

// Whom a connection logs in as, where and to which database: read from the
// configuration file (start.h) or taken from a connection, and handed on to
// open another connection like it (a worker's, another installation's
// server). Anyone may keep, copy and pass one, across threads too; only a
// connection reads the password, so it never leaves the connections.
class TLogin {
public:
    TLogin() = default;
    TLogin(const QString& host, const QString& user, const QString& password, const QString& database)
        : m_host(host), m_user(user), m_password(password), m_database(database)
    {
    }
    const QString& Host() const { return m_host; }
    const QString& User() const { return m_user; }
    const QString& Database() const { return m_database; }

private:
    friend class TMysqlObj;
    QString m_host = QStringLiteral("localhost");
    QString m_user, m_password, m_database;
};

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
    bool Connect(const TLogin& login, bool logLogin);
    void Disconnect();
    bool Connected() const { return m_handle != nullptr; }
    // The connection goes to the embedded server of this program folder:
    // the local side of every exchange, whatever the host was spelt like.
    bool Embedded() const { return m_handle != nullptr && m_embedded; }

    void Query(const QString& sql);
    // Query for a destructor: not even a repaint or a timer runs while the
    // statement does, since the owner may be half torn down.
    void QueryInDestructor(const QString& sql);
    // Query for one long statement (ALTER TABLE of a large table): while it
    // runs, progress receives how far the server is with it (0 to 1), from
    // the server's own count read on a connection of its own, a few times a
    // second on this thread.
    void QueryWithProgress(const QString& sql, const std::function<void(double)>& progress);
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

    // Raw access for the exchange scripts, which must carry every byte the
    // server holds (NUL included) and tell NULL from the empty text. The
    // field functions read the current row without fetching one.
    int FieldCount() const;
    bool FieldIsNull(int i) const;  // i from 1, like Field
    // The value's bytes; null for NULL. Valid until the next fetch.
    const char* FieldData(int i, unsigned long* length) const;
    // Fetches the next row of the current result without letting window
    // events run (for loops on worker threads and tight export loops).
    bool FetchRow();
    // Runs one statement that returns no rows, bytes as they stand; false on
    // failure with LastError set (and shown when ShowErrors is on). affected
    // receives the rows the server reports as changed, duplicates the rows
    // of a multi-row INSERT that met an existing key (-1 when the server
    // reports none, as for a single row).
    bool Execute(const QByteArray& sql, qint64* affected = nullptr, qint64* duplicates = nullptr);
    // The escaped form of the bytes (NUL, quotes, backslash, CR, LF and
    // Ctrl-Z as backslash sequences, so the value fits on one line) into
    // out, which has room for twice the length; the end.
    static char* EscapeInto(char* out, const char* data, unsigned long length);
    // Runs a statement with rows and hands its whole result over: it stays
    // readable (on any thread) while this connection runs the next
    // statement. Null on failure, with LastError set.
    std::unique_ptr<class TRowSet> StoreRows(const QString& sql);

    // A thread other than the main thread must announce itself before it
    // opens a connection and sign off after closing it.
    static void ThreadInit();
    static void ThreadEnd();

    static QString NewID();
    static QString Escape(const QString& text);
    // The escaped text in double quotes, as every value in the program's SQL.
    static QString Quote(const QString& text);
    // The integer the text holds as a literal, NULL when it holds none: a
    // text is never pasted into a numeric column.
    static QString IntOrNull(const QString& text);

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
    // them as one (intent). Only for code that reads nothing it wrote.
    void StartCapture(QStringList* sink);
    void StopCapture();

    // How a unit of statements ended (RunUnit).
    enum class TUnitEnd {
        Done,        // the statements ran (or their completion), and the unit is committed
        NotRun,      // nothing ran, and nothing was shown
        NotGuarded,  // the guard's setup failed (LastError, not shown): nothing ran
        Undone,      // a statement failed (LastError, not shown): what ran before it was undone, nothing changed
        Failed       // a statement failed and so did the undo (LastError, not shown): the ones before it stand
    };
    // What makes a unit whole when one of its statements fails: before each
    // statement an image of the rows it may touch is kept, and the undo sets
    // every row touched back to its image (intent builds them).
    struct TUnitGuard {
        QStringList Setup;          // before the lock: where the images go
        QList<QStringList> Before;  // one list per statement, then per statement of the completion
        QStringList Writes;         // the table each statement writes, then each of the completion
        QStringList Undo;
        QStringList UndoTables;     // the table each step of the undo sets back: undone once a statement reached it
        QStringList Teardown;       // after the unlock
        QStringList Reset;          // after a failure: what the setup keeps for later writes goes
    };
    // Runs the statements as one unit of the crash-safe engine (storage.h):
    // "LOCK TABLES <locks> NOWAIT", the statements, "UNLOCK TABLES", in one
    // turn of the database thread, so that no statement of another
    // connection comes between them (one that waited for the locked tables
    // would wait for ever), and tables another connection holds open are
    // not waited for either (NotRun). On the crash-safe engine the locked
    // section is one transaction of its log: synced once, when the tables
    // are unlocked, and rolled back whole by the next start when a crash
    // comes first. The engine has no rollback while the process lives: the
    // guard's statements run before each statement, and when a statement (or
    // its guard) fails, the completion runs in their place (statements that
    // set the write's end state after any part of them; none when it is the
    // statements themselves); when that fails too, the guard's undo runs,
    // still under the lock, and when even that fails, record() is called
    // with the tables still locked, before what ran is committed, so that
    // the caller can record what completes the write later. When the
    // guard's setup fails (the server's temporary folder gone, its disk
    // full), nothing runs (NotGuarded): a failure could not be undone. The
    // step that failed, the guard's or the statement's, is LastSql: a
    // damaged table is looked for in it. Only on the embedded server (NotRun
    // elsewhere, and where a statement would be refused).
    TUnitEnd RunUnit(const QString& locks, const QStringList& statements, const QStringList& completion,
                     const TUnitGuard& guard, const std::function<void()>& record);
    // False, with the full-disk message shown and in LastError, when this
    // connection writes to the embedded server and its disk has less room
    // than its limit (seam.h: the server would wait for space without a
    // word). refused is the statement the message names (the
    // first of a write looked at before it runs).
    bool HasRoom(const QString& refused);
    // The folder of the embedded server (its data folder, else its folder
    // of temporary tables) whose disk has less room than that limit, asked
    // now; empty when both have room, and for another server. A write the
    // disk had no room for may fail with what reads like a damaged table.
    QString FullFolder() const;
    // Whether a failed statement's error ("<number> - <text>") is one of a
    // disk without room: the server's codes for a full disk or table, a
    // system error 28 (ENOSPC) it passes on, the refusal of HasRoom; and,
    // while a folder has no room (FullFolder), what reads like a damaged
    // table (the file it could not write).
    bool NoRoomError(const QString& error) const;
    // Which disk is full, in the coach's words: "der Datenträger des Ordners
    // „…“ ist voll" (the folder without room, else the data folder), or
    // "der Datenträger des Datenbankservers „…“ ist voll" for another server.
    QString FullDiskCause() const;
    // While on, statements skip the free-space check: for a write of a few
    // statements whose room HasRoom found beforehand (intent), so that it is
    // never refused half way.
    void SetRoomChecked(bool on) { m_roomChecked = on; }
    // Whether the last statement was refused before it reached the server
    // (no connection, a full disk, an earlier failure under an error gate,
    // a recorded write left before it that cannot be completed): it changed
    // nothing.
    bool Refused() const { return m_refused; }
    // How many writing statements this connection has sent to its server.
    qint64 WritesSent() const { return m_writesSent; }

    // The login this connection was made with (the host as it was given;
    // the login name as it logged in, whatever SetUser made of it). Taken
    // on the thread that uses this connection, and handed to a worker,
    // which then never touches this connection.
    TLogin Login() const { return m_login; }
    // Connects to host with the login of like (another installation's
    // server, a connection of its own for a worker); no login row unless
    // logLogin.
    bool ConnectLike(const TLogin& like, const QString& host, bool logLogin);
    bool ConnectLike(const TMysqlObj& like, const QString& host, bool logLogin)
    {
        return ConnectLike(like.m_login, host, logLogin);
    }

    // The statement sent last and the column names of its result (lower case).
    const QString& LastSql() const { return m_lastSql; }
    const QStringList& Columns() const { return m_columns; }
    const QString& Database() const { return m_database; }
    const QString& Host() const { return m_host; }
    // The login name rights tests and user stamps see.
    const QString& User() const { return m_user; }
    // The main window names an empty login "xxx" after connecting; the
    // name stamps rows, while ConnectLike keeps logging in as connected.
    void SetUser(const QString& user) { m_user = user; }
    // The id of this connection's row in user_login.
    const QString& LoginId() const { return m_loginId; }
    // A streamed result is read row by row from the server instead of being
    // stored first (for exports of whole tables).
    bool Streaming() const { return m_streaming; }
    void SetStreaming(bool on) { m_streaming = on; }
    // "%d - %s" of the last failed statement; empty after a success.
    const QString& LastError() const { return m_lastError; }
    // The server is gone: a statement failed because the connection broke
    // (server stopped, network lost, no answer within the read timeout).
    // Every later statement on this connection fails too; it stays so until
    // the next Connect.
    bool ConnectionLost() const { return m_lost; }
    // Whether a failed statement shows its message box.
    bool ShowErrors() const { return m_showErrors; }
    void SetShowErrors(bool on) { m_showErrors = on; }

private:
    QString m_lastSql;
    QStringList m_columns;
    QString m_database, m_host, m_user;
    TLogin m_login;
    QString m_loginId;
    QDateTime m_startTime;
    bool m_streaming = false;
    bool m_logLogin = false;
    QString m_lastError;
    bool m_showErrors = true;
    bool m_lost = false;

    void freeResult();
    bool fetchRow();
    void query(const QString& sql, bool letEventsRun);
    int columnIndex(const QString& name) const;
    void writeLoginRow(bool closing);

    bool refuseWrite(bool write, bool completeLeft);
    bool stopOnDamage();
    bool stopOnDamage(unsigned code, const QString& text);

    QStringList* m_capture = nullptr;
    bool m_roomChecked = false;
    bool m_refused = false;
    bool m_ranLeftWrites = false;
    qint64 m_writesSent = 0;
    st_mysql* m_handle = nullptr;
    unsigned long m_connectionId = 0;  // the server's id of an embedded connection
    bool m_embedded = false;
    bool m_reselect = true;
    st_mysql_res* m_result = nullptr;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
};

// A result detached from its connection (see TMysqlObj::StoreRows).
class TRowSet {
public:
    ~TRowSet();
    TRowSet(const TRowSet&) = delete;
    TRowSet& operator=(const TRowSet&) = delete;
    bool FetchRow();
    qint64 RowCount() const;
    int FieldCount() const { return m_fields; }
    // i from 1; null for NULL. Valid until the next fetch.
    const char* FieldData(int i, unsigned long* length) const
    {
        if (!m_row || i < 1 || i > m_fields || !m_row[i - 1]) {
            *length = 0;
            return nullptr;
        }
        *length = m_lengths[i - 1];
        return m_row[i - 1];
    }

private:
    friend class TMysqlObj;
    TRowSet() = default;
    st_mysql_res* m_result = nullptr;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    int m_fields = 0;
};

// While one lives, the first failed statement of any connection of this
// thread is reported as usual and every later statement of the thread fails
// at once without a message: a long build that lost its temporary folder or
// its server ends with one box instead of one per statement. Gates nest;
// the outermost one counts. Each thread has gates of its own. A quiet gate
// shows no box for the first failure either: its owner tells the user.
class TMysqlErrorGate {
public:
    explicit TMysqlErrorGate(bool quiet = false);
    ~TMysqlErrorGate();
    TMysqlErrorGate(const TMysqlErrorGate&) = delete;
    TMysqlErrorGate& operator=(const TMysqlErrorGate&) = delete;
    // Whether a statement failed since the outermost gate opened.
    static bool Tripped();
    // The first failure's error ("<number> - <text>") and statement; empty
    // when none failed or a damaged table stopped the statements (damage.h).
    static QString FirstError();
    static QString FirstSql();

private:
    bool m_quiet;
};

// While one lives, the embedded server's tables are not settled into their
// files (FLUSH TABLES closes every table no statement uses): a HANDLER read
// keeps its place only while its table stays open.
class TKeepTablesOpen {
public:
    TKeepTablesOpen();
    ~TKeepTablesOpen();
    TKeepTablesOpen(const TKeepTablesOpen&) = delete;
    TKeepTablesOpen& operator=(const TKeepTablesOpen&) = delete;
};

// While one lives, every statement of this thread (Query, Execute) fails at
// once with the error "0 - abgebrochen" and without a message as soon as
// the flag is set, which another thread may do at any time: a cancelled
// build stops at its next statement and runs to its end on empty results.
class TMysqlCancelScope {
public:
    explicit TMysqlCancelScope(const std::atomic<bool>& cancel);
    ~TMysqlCancelScope();
    TMysqlCancelScope(const TMysqlCancelScope&) = delete;
    TMysqlCancelScope& operator=(const TMysqlCancelScope&) = delete;
    // Whether the statements of this thread are cancelled.
    static bool Cancelled();

private:
    const std::atomic<bool>* m_previous;
};

// Starts the embedded server with its data below the program's folder and
// lays down what the database "zudevivid" lacks (the whole of it in a new
// folder, a table whose files went with a message that says so). The
// folder is looked at first (datafolder.h): a damaged log, a read-only or
// full folder and a folder moved after a crash end in a message that names
// the file or the cause and what to do (or in the user's choice to start
// without the log). notice shows what the start waits for meanwhile. On
// failure shows its message (for the server's own failure "Can not initiate
// mysql-server" and the reasons in its log) and yields false.
bool StartServer(const std::function<void(const QString&, const QString&)>& notice = {});
void StopServer();
bool ServerStarted();
// The folder of the embedded server's temporary tables in the program
// folder, beside its data folder: where every write of several statements
// keeps what it may have to undo.
QString ServerTempFolder(const QString& programFolder);
// Whether this process has begun to start the embedded server on its folder
// (StartServer was called): from then on it ends in order, never at once.
// May be asked from a signal handler.
bool DatabaseTouched();
// The stop for a process that a library ends with exit() from within its
// event loop (the window system's connection broke): to be called from an
// exit handler. Ends the database as the program's own end does: the shared
// connections close with their login rows, the server stops and records its
// orderly stop. From its start no window event runs and no box is shown
// (messages go to standard error), and the statements of every other thread
// are refused; work running in a worker is waited for. Does nothing when
// neither the server nor a shared connection is open.
void StopDatabaseAtExit();

// Lets painting and timers run during long database work (busy bars and
// tickers move, windows repaint); clicks and keys wait in the window system's
// queue and reach the windows once the work is done, so no window sees input
// in the middle of a statement. Throttled so that row loops are not slowed.
void PumpMessages();
// Whether PumpMessages is dispatching on this thread right now: some work
// is in the middle of a statement or a row loop.
bool PumpingMessages();

// What the program shows while a save of the window's thread waits for a
// table another connection holds (a report's statement on a worker reads
// it): two lines, both empty once the save goes on. Painting and timers run
// meanwhile as in every statement; clicks and keys wait and reach the
// windows once the save is done, so no second save starts under it. Shown
// only once the server says the save waits for the table.
void SetSaveWaitNotice(const std::function<void(const QString&, const QString&)>& notice);

// The statements of the shipped schema, one per element.
QStringList SchemaStatements();
// The names of the schema's tables.
QStringList ProgramTables();

// The two shared connections (opened by the main window): Mysql with a
// login row, Mysql2 with the same credentials for side statements while
// Mysql still holds a result. Null while closed.
TMysqlObj* Mysql();
TMysqlObj* Mysql2();
// Opens both with one login; only the first writes a login row when logLogin
// is set. False when the first cannot connect (both stay open, the first
// unconnected, as the main window reports and ends).
bool OpenSharedConnections(const TLogin& login, bool logLogin = true);
void CloseSharedConnections();
