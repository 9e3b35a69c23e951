#include "damage.h"

#include "message.h"
#include "mysqlobj.h"
#include "repair.h"
#include "sqlreader.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <mysqld_error.h>

#include <atomic>
#include <climits>
#include <mutex>

namespace {

// The engine's own numbers for a damaged table, which the server passes on
// as the statement's error or inside "Got error N": index or data file
// crashed (126, 127), not a table file (130), an old one (132), a record
// that points nowhere (134), marked crashed (144, 145), a file cut short
// (175), a page with a wrong checksum (176), a damaged index (180), a
// definition that does not fit the files (190).
const QList<unsigned> kEngineDamage = {126, 127, 130, 132, 134, 144, 145, 175, 176, 180, 190};

struct TDamage {
    QString host;  // empty: the embedded server
    QString database;
    QStringList tables;
    QString text;
};

std::mutex mutex;
QList<TDamage> pending;
std::atomic<bool> havePending{false};
// the event loop level of the application's thread whose action met the
// damage: that action is over when this level waits for the user again
int actionLevel = INT_MAX;
std::atomic<int> holds{0};
thread_local bool stopped = false;
std::function<void(const QString&, const QString&)> repairNotice;

bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void onIdle();

// The look at every moment the application's thread waits for the user.
void armIdle()
{
    static bool armed = false;
    if (armed || !onApplicationThread())
        return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        armed = true;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(), onIdle);
    }
}

void onIdle()
{
    if (!havePending.load())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // a box or window that the action opened waits deeper: the action
        // goes on after it
        if (QThread::currentThread()->loopLevel() > qMax(actionLevel, 1))
            return;
    }
    // the action that met the damage is over
    stopped = false;
    static bool scheduled = false;
    if (holds.load() > 0 || scheduled)
        return;
    scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        scheduled = false;
        // a new action started meanwhile: the next wait for the user
        if (PumpingMessages() || holds.load() > 0)
            return;
        HandleTableDamage();
    });
}

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// A table's name from the way an error quotes it: "te_ueb",
// "./zudevivid/te_ueb.MAI", "zudevivid.te_ueb".
QString tableOfQuoted(const QString& quotedName)
{
    QString name = QFileInfo(quotedName).fileName();
    static const QRegularExpression& kFileSuffix = *new QRegularExpression(QStringLiteral("\\.(MAD|MAI|MYD|MYI|frm)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    name.remove(kFileSuffix);
    return name.section(QLatin1Char('.'), -1);
}

bool hasTable(const QStringList& known, const QString& name)
{
    return known.contains(name, Qt::CaseInsensitive);
}

QString knownName(const QStringList& known, const QString& name)
{
    for (const QString& k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return name;
}

}  // namespace

bool IsTableDamageError(unsigned code, const QString& text)
{
    if (kEngineDamage.contains(code))
        return true;
    switch (code) {
    case ER_NOT_KEYFILE:
    case ER_CRASHED_ON_USAGE:
    case ER_CRASHED_ON_REPAIR:
    case ER_INDEX_CORRUPT:
    case ER_TABLE_CORRUPT:
    case ER_NOT_FORM_FILE:
    case ER_CANT_OPEN_FILE:
    case ER_FILE_NOT_FOUND:
    case ER_ERROR_ON_READ:
        return true;
    case ER_GET_ERRNO:
    case ER_GET_ERRMSG: {
        // "Got error 176 "Read page with wrong checksum" from storage engine Aria"
        static const QRegularExpression& kNumber = *new QRegularExpression(QStringLiteral("^Got error (\\d+)"));
        const QRegularExpressionMatch m = kNumber.match(text);
        return m.hasMatch() && kEngineDamage.contains(m.captured(1).toUInt());
    }
    default:
        return false;
    }
}

QStringList DamagedTables(const QString& text, const QString& sql, const QStringList& known)
{
    QStringList out;
    static const QRegularExpression& kQuoted = *new QRegularExpression(QStringLiteral("(['\"`])(.+?)\\1"));
    for (auto it = kQuoted.globalMatch(text); it.hasNext();) {
        const QString name = tableOfQuoted(it.next().captured(2));
        if (hasTable(known, name) && !out.contains(knownName(known, name)))
            out << knownName(known, name);
    }
    if (!out.isEmpty())
        return out;
    // The text names none ("Got error 176 ... from storage engine Aria"):
    // the tables the statement reads or writes, a name right after one of
    // these words, or after a comma in the list of FROM, UPDATE or TABLES.
    // Quoted values are skipped; a column of a table's name may still come
    // in (the repair checks such a table first).
    static const QStringList& kBefore = *new QStringList{QStringLiteral("FROM"),    QStringLiteral("JOIN"),   QStringLiteral("UPDATE"),
                                        QStringLiteral("INTO"),    QStringLiteral("TABLE"),  QStringLiteral("TABLES"),
                                        QStringLiteral("REPLACE"), QStringLiteral("INSERT"), QStringLiteral("HANDLER")};
    static const QStringList& kListStart = *new QStringList{QStringLiteral("FROM"), QStringLiteral("UPDATE"), QStringLiteral("TABLES"),
                                           QStringLiteral("JOIN")};
    static const QStringList& kListEnd = *new QStringList{QStringLiteral("WHERE"), QStringLiteral("ORDER"),  QStringLiteral("GROUP"),
                                         QStringLiteral("HAVING"), QStringLiteral("LIMIT"), QStringLiteral("ON"),
                                         QStringLiteral("USING"), QStringLiteral("SET"),    QStringLiteral("VALUES"),
                                         QStringLiteral("SELECT"), QStringLiteral("UNION")};
    QString previous;
    bool list = false;
    TSqlReader<QChar> r = SqlReader(sql);
    using TKind = TSqlReader<QChar>::TKind;
    for (;;) {
        TSlice s;
        const TKind kind = r.Next(&s);
        if (kind == TKind::End || kind == TKind::Open)
            break;
        if (kind == TKind::Text) {
            previous = QStringLiteral("value");
        } else if (kind == TKind::Name || kind == TKind::QuotedName || kind == TKind::Number) {
            const QString word = TSqlReader<QChar>::NameText(sql, s);
            const QString upper = kind == TKind::QuotedName ? QString() : word.toUpper();
            if (kListEnd.contains(upper))
                list = false;
            const bool place = kBefore.contains(previous, Qt::CaseInsensitive) || (list && previous == QLatin1String(","));
            if (place && hasTable(known, word) && !out.contains(knownName(known, word)))
                out << knownName(known, word);
            if (kListStart.contains(upper))
                list = true;
            previous = word;
        } else {
            previous = sql.mid(s.pos, s.len);
        }
    }
    return out;
}

void NoteTableDamage(const QString& host, const QString& database, const QStringList& tables, const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.append({host, database, tables, text});
        if (onApplicationThread())
            actionLevel = qMin(actionLevel, QThread::currentThread()->loopLevel());
        havePending.store(true);
    }
    stopped = true;
    if (onApplicationThread())
        armIdle();
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, armIdle, Qt::QueuedConnection);
}

bool DamageStopsThisThread()
{
    return stopped;
}

bool TableDamagePending()
{
    return havePending.load();
}

void HandleTableDamage()
{
    QList<TDamage> work;
    {
        std::lock_guard<std::mutex> lock(mutex);
        work.swap(pending);
        havePending.store(false);
        actionLevel = INT_MAX;
    }
    stopped = false;
    if (work.isEmpty())
        return;
    // one repair per table, however often it was met
    struct TGroup {
        QString host, database;
        QStringList named, candidates;
        QString text;
    };
    QList<TGroup> groups;
    for (const TDamage& d : std::as_const(work)) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const TGroup& g) { return g.host == d.host && g.database == d.database; });
        if (it == groups.end()) {
            groups.append({d.host, d.database, {}, {}, d.text});
            it = groups.end() - 1;
        }
        // an error that names one table names the damaged one; several are
        // what the statement touched, and checked before they are repaired
        QStringList& into = d.tables.size() == 1 ? it->named : it->candidates;
        for (const QString& t : d.tables)
            if (!into.contains(t))
                into << t;
    }
    const QString context = QStringLiteral("Eine Tabelle der Datenbank ist beschädigt; die letzte Aktion wurde deshalb "
                                           "abgebrochen.");
    QStringList messages;
    for (TGroup& g : groups) {
        for (const QString& t : std::as_const(g.named))
            g.candidates.removeAll(t);
        if (!g.host.isEmpty()) {
            const QString tables = (g.named + g.candidates).join(QStringLiteral("“, „"));
            messages << QStringLiteral("Die Tabelle ") + quoted(tables) + QStringLiteral(" auf dem Server ") + quoted(g.host)
                    + QStringLiteral(" ist beschädigt; die letzte Aktion wurde deshalb abgebrochen.\r(") + g.text
                    + QStringLiteral(")\rBitte lassen Sie die Tabelle vom Verwalter des Servers prüfen und reparieren.");
            continue;
        }
        TMysqlObj db;
        if (!db.Connect(QStringLiteral("localhost"), QString(), QString(), g.database, false))
            continue;
        db.SetShowErrors(false);
        // a table another connection still holds is not waited for
        db.Query(QStringLiteral("SET SESSION lock_wait_timeout=10"));
        QList<TTableRepair> repairs;
        for (const QString& t : g.named + g.candidates) {
            if (repairNotice)
                repairNotice(QStringLiteral("Bitte Geduld!"),
                             QStringLiteral("Die Tabelle ") + quoted(t) + QStringLiteral(" wird geprüft und repariert."));
            if (g.candidates.contains(t) && TableIsWhole(db, t, true))
                continue;
            repairs << RepairDamagedTable(db, t);
        }
        if (repairNotice)
            repairNotice(QString(), QString());
        if (!repairs.isEmpty())
            messages << RepairReport(repairs, context);
        else
            messages << QStringLiteral("Beim Lesen der Tabelle ") + quoted((g.named + g.candidates).join(QStringLiteral("“, „")))
                    + QStringLiteral(" meldete der Server einen Schaden (") + g.text
                    + QStringLiteral("); die letzte Aktion wurde deshalb abgebrochen.\rDie Prüfung fand keinen Schaden "
                                     "mehr. Bitte wiederholen Sie die Aktion.");
    }
    if (!messages.isEmpty()) {
        ShowMsg(messages.join(QStringLiteral("\r\r")));
        if (MessageConfirmed())
            RepairsConfirmed();
    }
}

TDamageHold::TDamageHold()
{
    holds.fetch_add(1);
}

TDamageHold::~TDamageHold()
{
    holds.fetch_sub(1);
}

void SetTableRepairNotice(const std::function<void(const QString&, const QString&)>& notice)
{
    repairNotice = notice;
}
