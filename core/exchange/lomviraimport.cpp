#include "lomviraimport.h"

#include "message.h"
#include "mysqlobj.h"
#include "paradoxtable.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QVector>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using TRow = QHash<QString, QString>;

const QString kUser = QStringLiteral("\"lomvira\"");

// The stamps of a row whose value the import derives (an end date, a
// total, a field filled in): one second past the row's own version, so the
// derived value wins over other copies of that version, which lack it; and
// any edit made anywhere after that version carries a later time and still
// wins over it. NOW() would let an old row beat every edit that another
// installation made before the import and has not sent yet. korrektur2
// marks the row as changed here, so the next export carries it.
const QString kDerivedStamps =
    QStringLiteral("korrektur=korrektur + INTERVAL 1 SECOND,korrektur2=NOW(),user=\"lomvira\"");

// The columns the import reads; a table without one of them is refused
// before anything is written.
const QHash<QString, QStringList>& requiredColumns()
{
    static const QHash<QString, QStringList> columns = {
        {QStringLiteral("sp"), {"spid", "name", "vorname", "geb", "adresse", "telefon"}},
        {QStringLiteral("spinfo"), {"spid", "kategorie", "von", "korrektur", "info"}},
        {QStringLiteral("wk"),
         {"spid", "datum", "korrektur", "wkart", "wk", "ort", "gew", "rei1", "rei2", "rei3", "sto1", "sto2", "sto3",
          "zk", "bem"}},
        {QStringLiteral("wo"), {"spid", "wodate", "korrektur", "bel", "wklg", "bem"}},
        {QStringLiteral("ueb"), {"spid", "wodate", "ueb", "korrektur", "sollwh", "sollmhg", "sollbw", "sollbwsganz"}},
        {QStringLiteral("te"), {"spid", "wodate", "tag", "te", "pos", "ueb", "korrektur", "lststbem", "art", "kombi"}},
    };
    return columns;
}

QDate parseDate(const QString& text)
{
    const QString t = text.trimmed().left(10);
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return d;
}

QDateTime parseStamp(const QString& text)
{
    const QString t = text.trimmed();
    const QDate date = parseDate(t.section(QLatin1Char(' '), 0, 0));
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    const QString clock = t.section(QLatin1Char(' '), 1, 1);
    if (!clock.isEmpty()) {
        time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(clock, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            return QDateTime();
    }
    return QDateTime(date, time);
}

QString sqlDate(const QDate& d)
{
    return QLatin1Char('"') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('"');
}

QString sqlStamp(const QDateTime& t)
{
    return QLatin1Char('"') + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('"');
}

// A number of the old tables as an SQL integer: parsed, never pasted; empty
// or not a number is NULL (an empty text would be stored as 0, which for a
// week load means "gesenkt" and for an attempt a lift that never was).
QString sqlInt(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<int>::max()))
        return QStringLiteral("NULL");
    return QString::number(qint64(std::llround(v)));
}

QString q(const QString& text)
{
    return TMysqlObj::Quote(text);
}

struct TOldTable {
    TParadoxTable table;
    QHash<QString, QVector<int>> bySpid;  // record numbers of each old athlete id
};

class TImport {
public:
    TImport(const TLomviraImportJob& job, const TMysqlObj& like, const TLomviraImportHooks& hooks)
        : m_job(job), m_like(like), m_hooks(hooks)
    {
        m_von = QDateTime(job.Von.isValid() ? job.Von : QDate(1980, 1, 1), QTime(0, 0));
    }

    TLomviraImportResult run();

private:
    void message(const QString& text);
    bool cancelled();
    bool openTables();
    bool fail(const TOldTable& t, const QString& reason);
    bool rows(const QString& table, const QString& oldId, const std::function<void(const TRow&)>& each);
    void exec(const QString& sql);
    void mergeAthlete(const QString& localId, const TRow& old);
    void mergeInfo(const QString& localId, const QString& oldId);
    void mergeCompetitions(const QString& localId, const QString& oldId);
    void mergeWeeks(const QString& localId, const QString& oldId);
    void mergeTargets(const QString& localId, const QString& oldId);
    void mergeUnits(const QString& localId, const QString& oldId);

    const TLomviraImportJob& m_job;
    const TMysqlObj& m_like;
    const TLomviraImportHooks& m_hooks;
    TMysqlObj m_db;    // reads and writes
    TMysqlObj m_side;  // chains the information records while m_db holds them
    bool m_cancelled = false;
    QDateTime m_von;
    QHash<QString, std::shared_ptr<TOldTable>> m_tables;
    QList<TRow> m_oldAthletes;
    bool m_broken = false;
};

void TImport::message(const QString& text)
{
    if (m_hooks.Message)
        m_hooks.Message(text);
    else
        ShowMsg(text);
}

bool TImport::cancelled()
{
    if (!m_cancelled && m_hooks.Cancel && m_hooks.Cancel())
        m_cancelled = true;
    return m_cancelled || m_broken;
}

bool TImport::fail(const TOldTable& t, const QString& reason)
{
    message(QStringLiteral("Tabelle %1 kann nicht gelesen werden: %2!!!").arg(QDir::toNativeSeparators(t.table.FileName()), reason));
    return false;
}

bool TImport::openTables()
{
    for (const QString& name : LomviraTables()) {
        auto t = std::make_shared<TOldTable>();
        if (!t->table.Open(m_job.Folder, name))
            return fail(*t, t->table.Error());
        for (const QString& column : requiredColumns().value(name))
            if (!t->table.HasField(column))
                return fail(*t, QStringLiteral("Spalte %1 fehlt").arg(column));
        // Reading every record now finds a damaged file before anything is
        // written, and leaves only the old athletes' record numbers to keep.
        TRow row;
        for (int i = 0; i < t->table.RecordCount(); ++i) {
            if (!t->table.Read(i, row))
                return fail(*t, t->table.Error());
            if (name == QLatin1String("sp"))
                m_oldAthletes << row;
            else
                t->bySpid[row.value(QStringLiteral("spid"))] << i;
        }
        m_tables.insert(name, t);
    }
    return true;
}

bool TImport::rows(const QString& table, const QString& oldId, const std::function<void(const TRow&)>& each)
{
    if (m_broken)
        return false;
    TOldTable& t = *m_tables.value(table);
    TRow row;
    for (int recno : t.bySpid.value(oldId)) {
        if (!t.table.Read(recno, row)) {
            m_broken = true;
            fail(t, t.table.Error());
            return false;
        }
        each(row);
    }
    return true;
}

void TImport::exec(const QString& sql)
{
    // a failing statement is shown with its text; the import goes on
    m_db.Query(sql);
    if (!m_db.LastError().isEmpty())
        message(m_db.LastError() + QLatin1Char('\r') + m_db.LastSql());
}

TLomviraImportResult TImport::run()
{
    if (m_job.Folder.trimmed().isEmpty() || !QDir(m_job.Folder).exists()) {
        message(QStringLiteral("Verzeichnis %1 existiert nicht!").arg(m_job.Folder));
        return TLomviraImportResult::NoFolder;
    }
    if (!openTables())
        return TLomviraImportResult::Unreadable;
    m_db.SetShowErrors(false);
    m_side.SetShowErrors(false);
    if (!m_db.ConnectLike(m_like, m_like.Host(), false) || !m_side.ConnectLike(m_like, m_like.Host(), false)) {
        message(QStringLiteral("Keine Verbindung zur eigenen Datenbank. Es wurde nichts importiert. Bitte starten Sie "
                               "das Programm neu und importieren Sie dann noch einmal."));
        return TLomviraImportResult::Unreadable;
    }

    struct TLocal {
        QString name, vorname, spid;
    };
    QList<TLocal> locals;
    if (!m_job.Spid.isEmpty())
        m_db.Query(QStringLiteral("SELECT name,vorname,spid FROM sp WHERE spid=") + q(m_job.Spid));
    else
        m_db.Query(QStringLiteral("SELECT name,vorname,spid FROM sp WHERE del=\"N\" ORDER BY name,vorname"));
    while (m_db.LastError().isEmpty() && m_db.Next())
        locals.append({m_db.Field(1), m_db.Field(2), m_db.Field(3)});

    for (const TLocal& local : locals) {
        if (cancelled())
            break;
        const QString caption = local.name + QStringLiteral(", ") + local.vorname;
        if (m_hooks.Athlete)
            m_hooks.Athlete(caption);
        // Names are compared as names, not as patterns: a "_" or "%" in a
        // name matches only itself, and letter case does not matter.
        const TRow* old = nullptr;
        for (const TRow& r : m_oldAthletes)
            if (r.value(QStringLiteral("name")).trimmed().compare(local.name.trimmed(), Qt::CaseInsensitive) == 0
                && r.value(QStringLiteral("vorname")).trimmed().compare(local.vorname.trimmed(), Qt::CaseInsensitive) == 0) {
                old = &r;
                break;
            }
        if (!old) {
            message(QStringLiteral("Sportler %1 in Lomvira-Datenbank nicht gefunden!").arg(caption));
            continue;
        }
        const QString oldId = old->value(QStringLiteral("spid"));
        mergeAthlete(local.spid, *old);
        // a cancel waits for the table that runs: its end dates and totals
        // belong to its rows
        if (!cancelled())
            mergeInfo(local.spid, oldId);
        if (!cancelled())
            mergeCompetitions(local.spid, oldId);
        if (!cancelled())
            mergeWeeks(local.spid, oldId);
        if (!cancelled())
            mergeTargets(local.spid, oldId);
        if (!cancelled())
            mergeUnits(local.spid, oldId);
    }
    m_db.Disconnect();
    m_side.Disconnect();
    if (m_broken)
        return TLomviraImportResult::Unreadable;
    return m_cancelled ? TLomviraImportResult::Cancelled : TLomviraImportResult::Done;
}

void TImport::mergeAthlete(const QString& localId, const TRow& old)
{
    m_db.Query(QStringLiteral("SELECT geb,adresse,telefon FROM sp WHERE spid=") + q(localId));
    QString geb, adresse, telefon;
    if (m_db.LastError().isEmpty() && m_db.Next()) {
        geb = m_db.Field(1);
        adresse = m_db.Field(2);
        telefon = m_db.Field(3);
    }
    // only what is empty here and known there is filled in; a row that
    // gains nothing keeps its stamps
    QStringList fills;
    const QDate oldGeb = parseDate(old.value(QStringLiteral("geb")));
    if ((geb.isEmpty() || geb.startsWith(QLatin1String("0000"))) && oldGeb.isValid())
        fills << QStringLiteral("geb=") + sqlDate(oldGeb);
    if (adresse.isEmpty() && !old.value(QStringLiteral("adresse")).isEmpty())
        fills << QStringLiteral("adresse=") + q(old.value(QStringLiteral("adresse")));
    if (telefon.isEmpty() && !old.value(QStringLiteral("telefon")).isEmpty())
        fills << QStringLiteral("telefon=") + q(old.value(QStringLiteral("telefon")));
    if (!fills.isEmpty())
        exec(QStringLiteral("UPDATE sp SET ") + kDerivedStamps + QLatin1Char(',') + fills.join(QLatin1Char(','))
             + QStringLiteral(" WHERE spid=") + q(localId));
}

void TImport::mergeInfo(const QString& localId, const QString& oldId)
{
    const QString L = q(localId);
    rows(QStringLiteral("spinfo"), oldId, [&](const TRow& r) {
        const QDateTime korrektur = parseStamp(r.value(QStringLiteral("korrektur")));
        const QDate von = parseDate(r.value(QStringLiteral("von")));
        // information records strictly after the start, the other tables from it on
        if (!korrektur.isValid() || korrektur <= m_von || !von.isValid())
            return;
        const QString art = q(r.value(QStringLiteral("kategorie")));
        exec(QStringLiteral("DELETE FROM spinfo WHERE spid=%1 AND art=%2 AND von=%3 AND zeit=\"00:00:00\" AND korrektur<%4")
                 .arg(L, art, sqlDate(von), sqlStamp(korrektur)));
        exec(QStringLiteral("INSERT IGNORE spinfo (spid,art,von,zeit,del,korrektur,korrektur2,user,bis,info_text,info_zahl) "
                            "VALUES (%1,%2,%3,\"00:00:00\",\"N\",%4,NOW(),%5,NULL,%6,NULL)")
                 .arg(L, art, sqlDate(von), sqlStamp(korrektur), kUser, q(r.value(QStringLiteral("info")))));
    });
    if (m_broken)
        return;
    // Each record ends where the next of its kind begins; only this
    // athlete's records, and only those whose end really moves.
    m_db.Query(QStringLiteral("SELECT von,art,bis FROM spinfo WHERE spid=") + L
               + QStringLiteral(" AND zeit=\"00:00:00\" ORDER BY art,von"));
    QString prevArt, prevVon, prevBis;
    bool first = true;
    while (m_db.LastError().isEmpty() && m_db.Next()) {
        const QString von = m_db.Field(1), art = m_db.Field(2), bis = m_db.Field(3);
        if (!first && art == prevArt && prevBis != von) {
            m_side.Query(QStringLiteral("UPDATE spinfo SET bis=%1,%2 WHERE spid=%3 AND art=%4 AND von=%5 "
                                        "AND zeit=\"00:00:00\"")
                             .arg(q(von), kDerivedStamps, L, q(art), q(prevVon)));
            if (!m_side.LastError().isEmpty())
                message(m_side.LastError() + QLatin1Char('\r') + m_side.LastSql());
        }
        first = false;
        prevArt = art;
        prevVon = von;
        prevBis = bis;
    }
}

void TImport::mergeCompetitions(const QString& localId, const QString& oldId)
{
    const QString L = q(localId);
    rows(QStringLiteral("wk"), oldId, [&](const TRow& r) {
        const QDateTime korrektur = parseStamp(r.value(QStringLiteral("korrektur")));
        const QDate datum = parseDate(r.value(QStringLiteral("datum")));
        if (!korrektur.isValid() || korrektur <= m_von || !datum.isValid())
            return;
        exec(QStringLiteral("DELETE FROM wk WHERE spid=%1 AND datum=%2 AND zeit=\"00:00:00\" AND korrektur<%3")
                 .arg(L, sqlDate(datum), sqlStamp(korrektur)));
        const QString attempts = QStringList{sqlInt(r.value(QStringLiteral("gew"))), sqlInt(r.value(QStringLiteral("rei1"))),
                                             sqlInt(r.value(QStringLiteral("rei2"))), sqlInt(r.value(QStringLiteral("rei3"))),
                                             sqlInt(r.value(QStringLiteral("sto1"))), sqlInt(r.value(QStringLiteral("sto2"))),
                                             sqlInt(r.value(QStringLiteral("sto3"))), sqlInt(r.value(QStringLiteral("zk")))}
                                     .join(QLatin1Char(','));
        exec(QStringLiteral("INSERT IGNORE wk (spid,datum,zeit,del,korrektur,korrektur2,user,wkart,wk,ort,gew,rei1,rei2,rei3,"
                            "sto1,sto2,sto3,zk,bem) VALUES (%1,%2,\"00:00:00\",\"N\",%3,NOW(),%4,%5,%6,%7,%8,%9)")
                 .arg(L, sqlDate(datum), sqlStamp(korrektur), kUser, sqlInt(r.value(QStringLiteral("wkart"))),
                      q(r.value(QStringLiteral("wk"))), q(r.value(QStringLiteral("ort"))), attempts,
                      q(r.value(QStringLiteral("bem")))));
    });
    if (m_broken)
        return;
    // The total is the last valid snatch plus the last valid clean and jerk
    // from 1 May 2005 on; recomputed for this athlete's competitions only.
    const QString total = QStringLiteral(
        "CASE WHEN rei3>0 THEN rei3 WHEN rei2>0 THEN rei2 WHEN rei1>0 THEN rei1 ELSE 0 END + "
        "CASE WHEN sto3>0 THEN sto3 WHEN sto2>0 THEN sto2 WHEN sto1>0 THEN sto1 ELSE 0 END");
    exec(QStringLiteral("UPDATE wk SET zk=%1,%2 WHERE spid=%3 AND datum>=\"2005-05-01\" AND NOT (zk <=> (%1))")
             .arg(total, kDerivedStamps, L));
}

void TImport::mergeWeeks(const QString& localId, const QString& oldId)
{
    const QString L = q(localId);
    rows(QStringLiteral("wo"), oldId, [&](const TRow& r) {
        const QDateTime korrektur = parseStamp(r.value(QStringLiteral("korrektur")));
        const QDate wodate = parseDate(r.value(QStringLiteral("wodate")));
        if (!korrektur.isValid() || korrektur < m_von || !wodate.isValid())
            return;
        const QString bem = r.value(QStringLiteral("bem"));
        exec(QStringLiteral("DELETE FROM wo WHERE spid=%1 AND wodate=%2 AND korrektur<%3")
                 .arg(L, sqlDate(wodate), sqlStamp(korrektur)));
        exec(QStringLiteral("INSERT IGNORE wo (spid,wodate,del,korrektur,korrektur2,user,bel,wklg,verletzt,bem_soll,bem_plan,"
                            "bem_ist) VALUES (%1,%2,\"N\",%3,NOW(),%4,%5,%6,0,NULL,NULL,%7)")
                 .arg(L, sqlDate(wodate), sqlStamp(korrektur), kUser, sqlInt(r.value(QStringLiteral("bel"))),
                      q(r.value(QStringLiteral("wklg"))), bem.isEmpty() ? QStringLiteral("NULL") : q(bem)));
    });
}

void TImport::mergeTargets(const QString& localId, const QString& oldId)
{
    const QString L = q(localId);
    rows(QStringLiteral("ueb"), oldId, [&](const TRow& r) {
        const QDateTime korrektur = parseStamp(r.value(QStringLiteral("korrektur")));
        const QDate wodate = parseDate(r.value(QStringLiteral("wodate")));
        const QString ueb = sqlInt(r.value(QStringLiteral("ueb")));
        if (!korrektur.isValid() || korrektur < m_von || !wodate.isValid() || ueb == QLatin1String("NULL"))
            return;
        // "<reps per set>/<sets>"; without "/" the reps stay empty and the
        // first five characters are the sets
        const QString whole = r.value(QStringLiteral("sollbwsganz"));
        const int slash = whole.indexOf(QLatin1Char('/'));
        const QString reps = slash < 0 ? QString() : whole.left(slash);
        const QString sets = whole.mid(slash + 1, 5);
        exec(QStringLiteral("DELETE FROM ueb WHERE spid=%1 AND wodate=%2 AND ueb=%3 AND korrektur<%4")
                 .arg(L, sqlDate(wodate), ueb, sqlStamp(korrektur)));
        exec(QStringLiteral("INSERT IGNORE ueb (spid,wodate,ueb,spi,del,korrektur,korrektur2,user,wh,mhg,bw,bwsg,bwsganz) "
                            "VALUES (%1,%2,%3,\"S\",\"N\",%4,NOW(),%5,%6,%7,%8,%9,%10)")
                 .arg(L, sqlDate(wodate), ueb, sqlStamp(korrektur), kUser, sqlInt(r.value(QStringLiteral("sollwh"))),
                      sqlInt(r.value(QStringLiteral("sollmhg"))), sqlInt(r.value(QStringLiteral("sollbw"))), sqlInt(reps))
                 .arg(sqlInt(sets)));
    });
}

void TImport::mergeUnits(const QString& localId, const QString& oldId)
{
    const QString L = q(localId);
    rows(QStringLiteral("te"), oldId, [&](const TRow& r) {
        const QDateTime korrektur = parseStamp(r.value(QStringLiteral("korrektur")));
        const QDate wodate = parseDate(r.value(QStringLiteral("wodate")));
        const QString tag = sqlInt(r.value(QStringLiteral("tag")));
        const QString te = sqlInt(r.value(QStringLiteral("te")));
        const QString pos = sqlInt(r.value(QStringLiteral("pos")));
        if (!korrektur.isValid() || korrektur < m_von || !wodate.isValid() || tag == QLatin1String("NULL")
            || te == QLatin1String("NULL") || pos == QLatin1String("NULL"))
            return;
        const QString key = QStringLiteral("spid=%1 AND wodate=%2 AND tag=%3 AND te=%4").arg(L, sqlDate(wodate), tag, te);
        for (const char* kind : {"P", "I"}) {
            const QString spi = QLatin1Char('"') + QLatin1String(kind) + QLatin1Char('"');
            exec(QStringLiteral("DELETE FROM te WHERE %1 AND spi=%2 AND korrektur<%3").arg(key, spi, sqlStamp(korrektur)));
            exec(QStringLiteral("INSERT IGNORE te (spid,wodate,tag,te,spi,del,korrektur,korrektur2,user,art,von,bis,bem) "
                                "VALUES (%1,%2,%3,%4,%5,\"N\",%6,NOW(),%7,0,\"00:00:00\",\"00:00:00\",NULL)")
                     .arg(L, sqlDate(wodate), tag, te, spi, sqlStamp(korrektur), kUser));
        }
        // line 1 the plan, line 2 the actual training
        QString text = r.value(QStringLiteral("lststbem"));
        text.remove(QLatin1Char('\r'));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < 2 && i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            const QString spi = i == 0 ? QStringLiteral("\"P\"") : QStringLiteral("\"I\"");
            exec(QStringLiteral("DELETE FROM te_ueb WHERE %1 AND pos=%2 AND spi=%3 AND korrektur<%4")
                     .arg(key, pos, spi, sqlStamp(korrektur)));
            exec(QStringLiteral("INSERT IGNORE te_ueb (spid,wodate,tag,te,pos,spi,del,korrektur,korrektur2,user,ueb,lststbem,"
                                "art,kombi) VALUES (%1,%2,%3,%4,%5,%6,\"N\",%7,NOW(),%8,%9,%10,%11,%12)")
                     .arg(L, sqlDate(wodate), tag, te, pos, spi, sqlStamp(korrektur), kUser, sqlInt(r.value(QStringLiteral("ueb"))))
                     .arg(q(lines[i]), sqlInt(r.value(QStringLiteral("art"))), sqlInt(r.value(QStringLiteral("kombi")))));
        }
    });
}

}  // namespace

QStringList LomviraTables()
{
    return {QStringLiteral("sp"), QStringLiteral("spinfo"), QStringLiteral("wk"),
            QStringLiteral("wo"), QStringLiteral("ueb"),    QStringLiteral("te")};
}

TLomviraImportResult ImportLomvira(const TLomviraImportJob& job, const TMysqlObj& like, const TLomviraImportHooks& hooks)
{
    TImport import(job, like, hooks);
    return import.run();
}
