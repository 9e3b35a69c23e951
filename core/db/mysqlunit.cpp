// What keeps a write whole or stops it: the writes of several statements run
// as one unit under a lock, the refusal of a write when the disk is full or an
// earlier write is left unfinished, the report of a failed statement or a
// damaged table, and the per-thread gate and cancel flag of a build.

#include "mysqlobj.h"
#include "mysqlobj_p.h"

#include "damage.h"
#include "datafolder.h"
#include "files.h"
#include "intent.h"
#include "message.h"
#include "seam.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <mutex>
#include <vector>


using namespace mysqlimpl;

namespace {

// Per thread: a build on a worker and the windows on the main thread do not
// end each other's statements.
thread_local int gateDepth = 0;
thread_local bool gateTripped = false;
thread_local int quietGates = 0;
thread_local QString gateError, gateSql;
thread_local const std::atomic<bool>* cancelFlag = nullptr;

// Free space of the data folder, looked at no more than every 50 ms (and
// whenever the threshold changed or the last look found too little): a bulk
// write of thousands of statements asks the file system a few times.
// Statements of worker threads ask too.
bool dataDiskHasRoom()
{
    static std::mutex mutex;
    static QElapsedTimer last;
    static bool room = true;
    static qint64 threshold = -1;
    std::lock_guard<std::mutex> lock(mutex);
    if (!last.isValid() || last.elapsed() >= 50 || !room || threshold != TDbSeams::Get().MinFreeBytes) {
        last.start();
        threshold = TDbSeams::Get().MinFreeBytes;
        // a folder that cannot be asked leaves the server to fail by itself
        const qint64 free = FreeBytes(ProgramDir() + QStringLiteral("/data"));
        room = free < 0 || free >= threshold;
    }
    return room;
}

const QString kDiskFull = QStringLiteral("0 - Der Datenträger ist voll. Es wurde nichts gespeichert; bitte Platz schaffen.");

}  // namespace

namespace mysqlimpl {

// Set when the statements of this thread are to stop (TMysqlCancelScope).
bool cancelled()
{
    return (cancelFlag && cancelFlag->load(std::memory_order_relaxed)) || processEndingElsewhere();
}

}  // namespace mysqlimpl

bool TMysqlObj::HasRoom(const QString& refused)
{
    if (!m_embedded || TDbSeams::Get().MinFreeBytes <= 0 || dataDiskHasRoom())
        return true;
    m_refused = true;
    m_lastSql = refused;
    ReportError(kDiskFull);
    return false;
}

QString TMysqlObj::FullFolder() const
{
    const qint64 least = TDbSeams::Get().MinFreeBytes;
    if (!m_embedded || least <= 0)
        return QString();
    for (const QString& folder : {ProgramDir() + QStringLiteral("/data"), ServerTempFolder(ProgramDir())}) {
        const qint64 free = FreeBytes(folder);
        if (free >= 0 && free < least)
            return folder;
    }
    return QString();
}

bool TMysqlObj::NoRoomError(const QString& error) const
{
    if (error == kDiskFull)
        return true;
    bool number = false;
    const int code = error.section(QStringLiteral(" - "), 0, 0).trimmed().toInt(&number);
    if (!number)
        return false;
    switch (code) {
    case 1021:  // disk full
    case 1114:  // a table is full
    case 135:   // the engine's "no more room in record file"
        return true;
    default:
        break;
    }
    static const QRegularExpression& kNoSpace = *new QRegularExpression(
        QStringLiteral("(errno: 28\\b|Errcode: 28\\b|Got error 28\\b|No space left on device)"));
    if (kNoSpace.match(error).hasMatch())
        return true;
    return IsTableDamageError(unsigned(code), error.section(QStringLiteral(" - "), 1)) && !FullFolder().isEmpty();
}

QString TMysqlObj::FullDiskCause() const
{
    if (!m_embedded)
        return QStringLiteral("der Datenträger des Datenbankservers „%1“ ist voll").arg(m_host);
    const QString full = FullFolder();
    return QStringLiteral("der Datenträger des Ordners „%1“ ist voll")
        .arg(QDir::toNativeSeparators(full.isEmpty() ? ProgramDir() + QStringLiteral("/data") : full));
}

// Before a statement is sent: refuses it (true) when it cannot change
// anything sound now, after completing the recorded writes left before it.
bool TMysqlObj::refuseWrite(bool write, bool completeLeft)
{
    m_refused = false;
    m_ranLeftWrites = false;
    if (!write)
        return false;
    // The embedded server waits without a word for space when the disk is
    // full, with the window frozen: a write is refused beforehand instead.
    if (!m_roomChecked && !HasRoom(m_lastSql))
        return true;
    if (!completeLeft)
        return false;
    // A write left unfinished goes first: nothing newer may come before it.
    // Its statements run on this connection (and set these members anew).
    const bool left = WritesLeft();
    const bool refused = left && !CompleteLeftWrites(*this);
    m_ranLeftWrites = left;
    m_refused = refused;
    return refused;
}

TMysqlObj::TUnitEnd TMysqlObj::RunUnit(const QString& locks, const QStringList& statements,
                                       const QStringList& completion, const TUnitGuard& guard,
                                       const std::function<void()>& record)
{
    m_lastSql = statements.value(0);
    PumpMessages();
    freeResult();
    m_lastError.clear();
    m_refused = false;
    if (!m_handle || !m_embedded || m_capture || gateTripped || cancelled() || locks.isEmpty() || statements.isEmpty())
        return TUnitEnd::NotRun;
    if (refuseWrite(true, true))
        return TUnitEnd::NotRun;
    const QByteArray database = m_reselect ? toDb(m_database) : QByteArray();
    const QByteArray lock = toDb(QStringLiteral("LOCK TABLES ") + locks + QStringLiteral(" NOWAIT"));
    const auto encode = [](const QStringList& list) {
        std::vector<QByteArray> out;
        out.reserve(size_t(list.size()));
        for (const QString& sql : list)
            out.push_back(toDb(sql));
        return out;
    };
    const bool ownCompletion = completion != statements;
    std::vector<std::vector<QByteArray>> before;
    for (const QStringList& list : guard.Before)
        before.push_back(encode(list));
    const std::vector<QByteArray> setup = encode(guard.Setup), teardown = encode(guard.Teardown), reset = encode(guard.Reset);
    bool locked = false, undone = false, guarded = true, whole = true;
    // What failed, in order (the statements' first failure, then the
    // completion's): each step as sent, where a damaged table is looked for
    // (an image may read another table than its statement writes).
    struct TFailure {
        QString step;
        unsigned code;
        QString text;
    };
    std::vector<TFailure> failures;
    const auto fail = [&](const QString& step) {
        failures.push_back({step, mysql_errno(m_handle), QString::fromLatin1(mysql_error(m_handle))});
    };
    // One statement; false when it failed. A write's own step is one a
    // kill may leave (the seam sees it), a step of its guard is not.
    const auto run = [&](const QByteArray& sql, bool write) {
        if (mysql_real_query(m_handle, sql.constData(), (unsigned long)sql.size()) != 0)
            return false;
        if (mysql_field_count(m_handle) != 0) {
            if (MYSQL_RES* r = mysql_store_result(m_handle))
                mysql_free_result(r);
        }
        if (write && TDbSeams::Get().AfterWrite)
            TDbSeams::Get().AfterWrite();
        return true;
    };
    // Runs a list, each statement after its guard, until the first
    // failure; false then. offset: where its guards begin. The write's
    // own statements are counted as they are sent (seam.h).
    int sent = 0;
    QSet<QString> reached;  // the tables a statement was sent to: what the undo sets back
    const auto runList = [&](const QStringList& texts, size_t offset) {
        for (int i = 0; i < texts.size(); ++i) {
            const size_t at = offset + size_t(i);
            for (size_t k = 0; at < before.size() && k < before[at].size(); ++k) {
                if (!run(before[at][k], false)) {
                    fail(guard.Before[int(at)][int(k)]);
                    return false;
                }
            }
            reached.insert(guard.Writes.value(int(at)));
            const QString sql = SentWriteStep(TWriteStep::Statement, ++sent, texts[i]);
            if (!run(toDb(sql), true)) {
                fail(sql);
                return false;
            }
        }
        return true;
    };
    // one job of the database thread from the lock to the unlock
    onServer(true, [&] {
        if (!database.isNull() && mysql_select_db(m_handle, database.constData()) != 0)
            return;
        // where the images cannot be laid down (the server's temporary
        // folder is gone, its disk full) the write does not start: a
        // failure could not be undone
        for (size_t i = 0; guarded && i < setup.size(); ++i) {
            guarded = run(setup[i], false);
            if (!guarded)
                fail(guard.Setup[int(i)]);
        }
        if (guarded) {
            BeforeServerWrite();
            if (mysql_real_query(m_handle, lock.constData(), (unsigned long)lock.size()) == 0) {
                locked = true;
                if (TDbSeams::Get().AfterWrite)
                    TDbSeams::Get().AfterWrite();
                // the completion in place of statements that failed
                whole = runList(statements, 0) || (ownCompletion && runList(completion, size_t(statements.size())));
                if (!whole) {
                    undone = true;
                    for (int i = 0; undone && i < guard.Undo.size(); ++i) {
                        if (!reached.contains(guard.UndoTables.value(i)))
                            continue;
                        const QString sql = SentWriteStep(TWriteStep::Undo, i + 1, guard.Undo[i]);
                        undone = run(toDb(sql), true);
                        if (!undone)
                            fail(sql);
                    }
                    if (!undone && record)
                        record();
                }
                static const char unlock[] = "UNLOCK TABLES";
                mysql_real_query(m_handle, unlock, sizeof unlock - 1);
                AfterServerWrite();
                if (TDbSeams::Get().AfterWrite)
                    TDbSeams::Get().AfterWrite();
            } else {
                AfterServerWrite();
            }
        }
        for (const QByteArray& sql : teardown)
            run(sql, false);
        if (!guarded || !whole) {
            for (const QByteArray& sql : reset)
                run(sql, false);
        }
    });
    if (guarded && !locked) {
        // neither selected nor locked: the caller goes another way
        m_reselect = true;
        return TUnitEnd::NotRun;
    }
    if (locked) {
        m_reselect = false;
        m_writesSent += statements.size();
    }
    if (guarded && whole)
        return TUnitEnd::Done;
    // the unlock after it has cleared the server's error: a damaged table is
    // told by what each failed step left, and looked for in that step; the
    // first failure is the write's (the caller tells the user)
    for (auto f = failures.crbegin(); f != failures.crend(); ++f) {
        m_lastSql = f->step;
        if (!stopOnDamage(f->code, f->text))
            m_lastError = QStringLiteral("%1 - %2").arg(f->code).arg(f->text);
    }
    return !guarded ? TUnitEnd::NotGuarded : undone ? TUnitEnd::Undone : TUnitEnd::Failed;
}

namespace {
// The client's and the server's codes for a connection that broke or a
// server that went away while it was used.
bool lostConnectionCode(unsigned code)
{
    switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
        return true;
    default:
        return false;
    }
}
}  // namespace

// A failed statement that met a damaged table of the program stops the
// action instead of showing the server's error (damage.h). True when it did.
bool TMysqlObj::stopOnDamage()
{
    if (!m_handle)
        return false;
    return stopOnDamage(mysql_errno(m_handle), QString::fromLatin1(mysql_error(m_handle)));
}

bool TMysqlObj::stopOnDamage(unsigned code, const QString& text)
{
    // a check or repair reports damage as its result; so may the error
    if (!IsTableDamageError(code, text) || maintenanceStatement(m_lastSql)
        || m_lastSql.trimmed().startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
        return false;
    // a file the server could not write for want of room (a temporary
    // table's, or a table's it wrote) reads like a damaged one: the cause is
    // the disk, and a table the engine marked meanwhile is met again and
    // repaired once there is room
    if (!FullFolder().isEmpty())
        return false;
    const QStringList tables = DamagedTables(text, m_lastSql, ProgramTables());
    if (tables.isEmpty())
        return false;
    NoteTableDamage(m_embedded ? QString() : m_host, m_database, tables, text);
    m_lastError = QStringLiteral("%1 - Die Tabelle „%2“ ist beschädigt.").arg(code).arg(tables.join(QStringLiteral("“, „")));
    // a build under a gate counts it as its failure: nothing it read is written
    if (gateDepth > 0)
        gateTripped = true;
    return true;
}

void TMysqlObj::ReportError(const QString& message)
{
    QString msg = message;
    if (msg.isEmpty() && m_handle) {
        msg = QStringLiteral("%1 - %2").arg(mysql_errno(m_handle)).arg(QString::fromLatin1(mysql_error(m_handle)));
        if (lostConnectionCode(mysql_errno(m_handle)))
            m_lost = true;
    }
    m_lastError = msg;
    // a connection that expects errors (m_showErrors off) does not end a
    // build; after a build's first failure, or once a damaged table stopped
    // the action, the rest of it fails without a word
    const bool silent = gateTripped || DamageStopsThisThread();
    if (gateDepth > 0 && m_showErrors) {
        if (!gateTripped) {
            gateError = msg;
            gateSql = m_lastSql;
        }
        gateTripped = true;
    }
    if (!m_showErrors || silent || quietGates > 0)
        return;
    if (NoRoomError(msg)) {
        // the cause and what to do, never the server's text: that goes to
        // the log with the statement
        qWarning("%s (%s)", qPrintable(msg), qPrintable(m_lastSql));
        const QString cause = FullDiskCause();
        ShowMsg(cause.left(1).toUpper() + cause.mid(1)
                + (m_embedded ? QStringLiteral(". Es wurde nichts gespeichert; bitte schaffen Sie dort Platz und versuchen "
                                               "Sie es dann noch einmal.")
                              : QStringLiteral(". Es wurde nichts gespeichert; bitte lassen Sie den Verwalter des Servers "
                                               "dort Platz schaffen und versuchen Sie es dann noch einmal.")));
        return;
    }
    ShowMsg(msg + QLatin1Char('\r') + m_lastSql);
}

TMysqlErrorGate::TMysqlErrorGate(bool quiet) : m_quiet(quiet)
{
    if (gateDepth++ == 0) {
        gateTripped = false;
        gateError.clear();
        gateSql.clear();
    }
    if (m_quiet)
        ++quietGates;
}

TMysqlErrorGate::~TMysqlErrorGate()
{
    if (m_quiet)
        --quietGates;
    if (--gateDepth == 0)
        gateTripped = false;
}

bool TMysqlErrorGate::Tripped()
{
    return gateTripped;
}

QString TMysqlErrorGate::FirstError()
{
    return gateError;
}

QString TMysqlErrorGate::FirstSql()
{
    return gateSql;
}

TMysqlCancelScope::TMysqlCancelScope(const std::atomic<bool>& cancel) : m_previous(cancelFlag)
{
    cancelFlag = &cancel;
}

TMysqlCancelScope::~TMysqlCancelScope()
{
    cancelFlag = m_previous;
}

bool TMysqlCancelScope::Cancelled()
{
    return cancelled();
}
