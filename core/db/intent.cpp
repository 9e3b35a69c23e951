// The list of recorded writes, and how a write runs: as one unit of the
// engine, or through a record (intent.h). The other jobs of the recorded
// writes are files of their own (intent_p.h).

#include "intent.h"
#include "intent_p.h"

#include "message.h"
#include "mysqlobj.h"
#include "seam.h"
#include "storage.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace intentimpl;

const QList<TWrite>& RecordedWrites()
{
    static const QList<TWrite>& all = *new QList<TWrite>{
#define LOM_WRITE_ITEM(id, name, subject) TWrite::id,
        LOM_RECORDED_WRITES(LOM_WRITE_ITEM)
#undef LOM_WRITE_ITEM
    };
    return all;
}

const char* WriteName(TWrite write)
{
    switch (write) {
#define LOM_WRITE_CASE(id, name, subject) \
    case TWrite::id:                      \
        return name;
        LOM_RECORDED_WRITES(LOM_WRITE_CASE)
#undef LOM_WRITE_CASE
    }
    return "";
}

QString WriteSubject(TWrite write)
{
    switch (write) {
#define LOM_WRITE_SUBJECT(id, name, subject) \
    case TWrite::id:                         \
        return QStringLiteral(subject);
        LOM_RECORDED_WRITES(LOM_WRITE_SUBJECT)
#undef LOM_WRITE_SUBJECT
    }
    return QString();
}

namespace intentimpl {

QString QuotedName(const QString& name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

bool RunQuiet(TMysqlObj& db, const QStringList& statements)
{
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    bool ok = true;
    for (int i = 0; ok && i < statements.size(); ++i) {
        db.Query(statements[i]);
        ok = db.LastError().isEmpty();
    }
    db.SetShowErrors(show);
    return ok;
}

}  // namespace intentimpl

namespace {

void went(TWrite write, TWriteWay way)
{
    if (TDbSeams::Get().WriteWent)
        TDbSeams::Get().WriteWent(write, way);
}

// The images laid down, a record of completion, then the statements that
// make it, each after its guard; the record is removed once they ran, when
// none of them reached the server, or when what ran was undone.
bool runRecorded(TMysqlObj& db, TWrite write, const QStringList& completion, const TMysqlObj::TUnitGuard& guard)
{
    db.SetRoomChecked(true);
    // a write whose images cannot be laid down does not start
    if (!RunQuiet(db, guard.Setup)) {
        const QString error = db.LastError(), failedSql = db.LastSql();
        RunQuiet(db, guard.Teardown);
        RunQuiet(db, guard.Reset);
        db.SetRoomChecked(false);
        TellNoImages(db, write, error, failedSql);
        return false;
    }
    const QString file = NewRecordFile();
    if (!WriteRecord(file, db, completion)) {
        RunQuiet(db, guard.Teardown);
        db.SetRoomChecked(false);
        ShowMsg(QStringLiteral("%1 wurde nicht gespeichert: im Ordner „%2“ ist kein Platz oder er ist nicht beschreibbar. "
                               "Es wurde nichts geändert.")
                    .arg(WriteSubject(write), QDir::toNativeSeparators(PendingWritesDir())));
        return false;
    }
    bool whole = true;
    QString error, failedSql;
    // the tables a statement was sent to: what the undo sets back
    QSet<QString> reached;
    for (int i = 0; whole && i < completion.size(); ++i) {
        whole = RunQuiet(db, guard.Before[i]);
        if (whole) {
            const qint64 sent = db.WritesSent();
            whole = RunQuiet(db, {SentWriteStep(TWriteStep::Statement, i + 1, completion[i])});
            if (db.WritesSent() != sent)
                reached.insert(guard.Writes.value(i));
        }
        if (!whole) {
            error = db.LastError();
            failedSql = db.LastSql();
        }
    }
    const bool refused = !whole && db.Refused();
    bool undone = !whole;
    for (int i = 0; undone && i < guard.Undo.size(); ++i)
        if (reached.contains(guard.UndoTables.value(i)))
            undone = RunQuiet(db, {SentWriteStep(TWriteStep::Undo, i + 1, guard.Undo[i])});
    RunQuiet(db, guard.Teardown);
    if (!whole)
        RunQuiet(db, guard.Reset);
    db.SetRoomChecked(false);
    if (whole || undone) {
        // written, refused before its first write, or undone: nothing to complete
        QFile::remove(file);
        // a refusal has said why already
        if (!whole && !refused)
            TellNotSaved(db, write, error, failedSql, TLeft::Nothing);
        return whole;
    }
    // completed before the next write on this server, or at the next start
    MarkLeft(db, true);
    TellNotSaved(db, write, error, failedSql, TLeft::Recorded);
    return false;
}

}  // namespace

bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements, const QStringList& completion)
{
    if (statements.isEmpty())
        return true;
    // a full disk refuses the write before anything is recorded or written
    if (!db.HasRoom(statements.first()))
        return false;
    // an earlier write left unfinished goes first
    if (!CompleteLeftWrites(db))
        return false;
    // the completion may run in the unit too: its tables are locked as well
    const bool ownCompletion = completion != statements;
    const QStringList all = ownCompletion ? statements + completion : statements;
    // a write that could not be undone on a failure does not start
    TMysqlObj::TUnitGuard guard;
    TUnguarded why;
    if (!BuildGuard(db, all, &guard, !ownCompletion, &why)) {
        TellNotGuarded(db, write, why);
        return false;
    }
    const QStringList tables = UnitTables(all);
    if (db.Embedded() && TablesCrashSafe(db, tables)) {
        QStringList locks;
        for (const QString& t : tables)
            locks << QuotedName(t) + QStringLiteral(" WRITE");
        const QString file = NewRecordFile();
        bool recorded = false;
        db.SetRoomChecked(true);
        const TMysqlObj::TUnitEnd end =
            db.RunUnit(locks.join(QStringLiteral(", ")), statements, completion, guard, [&] {
                // what ran stands once the unit ends: what completes the write is
                // recorded before
                recorded = WriteRecord(file, db, completion);
            });
        db.SetRoomChecked(false);
        switch (end) {
        case TMysqlObj::TUnitEnd::Done:
            went(write, TWriteWay::Unit);
            return true;
        case TMysqlObj::TUnitEnd::Undone:
            went(write, TWriteWay::Unit);
            TellNotSaved(db, write, db.LastError(), db.LastSql(), TLeft::Nothing);
            return false;
        case TMysqlObj::TUnitEnd::Failed:
            went(write, TWriteWay::Unit);
            if (recorded)
                MarkLeft(db, true);
            TellNotSaved(db, write, db.LastError(), db.LastSql(), recorded ? TLeft::Recorded : TLeft::Unrecorded);
            return false;
        case TMysqlObj::TUnitEnd::NotGuarded:
            TellNoImages(db, write, db.LastError(), db.LastSql());
            return false;
        case TMysqlObj::TUnitEnd::NotRun:
            // not as a unit now (tables held open elsewhere): recorded instead
            break;
        }
    }
    went(write, TWriteWay::Record);
    if (ownCompletion) {
        // only the completion runs on the recorded way
        guard = TMysqlObj::TUnitGuard();
        if (!BuildGuard(db, completion, &guard, true, &why)) {
            TellNotGuarded(db, write, why);
            return false;
        }
    }
    return runRecorded(db, write, completion, guard);
}

bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements)
{
    return RunAsOne(db, write, statements, statements);
}

bool RunPreparedAsOne(TMysqlObj& db, TWrite write, const std::function<QStringList()>& prepare)
{
    QStringList statements;
    {
        // what failed is told once, in the coach's words, as a failed write
        TMysqlErrorGate gate(true);
        statements = prepare();
        if (TMysqlErrorGate::Tripped()) {
            TellNotSaved(db, write, TMysqlErrorGate::FirstError(), TMysqlErrorGate::FirstSql(), TLeft::Nothing);
            return false;
        }
    }
    return RunAsOne(db, write, statements);
}
