#include "lomviraimport.h"

#include "message.h"
#include "mysqlobj.h"
#include "paradoxtable.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QSet>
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

// What each old table brings, for the message that names a skipped one.
QString contents(const QString& table)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("sp"), QStringLiteral("Sportler")},
        {QStringLiteral("spinfo"), QStringLiteral("Informationen")},
        {QStringLiteral("wk"), QStringLiteral("Wettkämpfe")},
        {QStringLiteral("wo"), QStringLiteral("Wochen")},
        {QStringLiteral("ueb"), QStringLiteral("Wochenziele")},
        {QStringLiteral("te"), QStringLiteral("Trainingseinheiten und ihre Übungen")},
    };
    return texts.value(table);
}

class TImport {
public:
    TImport(const TLomviraImportJob& job, const TLogin& like, const TLomviraImportHooks& hooks)
        : m_job(job), m_like(like), m_hooks(hooks)
    {
        m_von = QDateTime(job.Von.isValid() ? job.Von : QDate(1980, 1, 1), QTime(0, 0));
    }

    TLomviraImportResult run();

private:
    void message(const QString& text);
    bool cancelled();
    void openTables();
    void skip(const QString& table, const QString& file, const QString& reason);
    void countOrphans();
    QString orphansText() const;
    bool readable(const QString& table) const { return m_tables.contains(table); }
    QString skippedText() const;
    bool rows(const QString& table, const QString& oldId, const std::function<void(const TRow&)>& each);
    void exec(const QString& sql);
    void merge(const QString& insert);
    void mergeAthlete(const QString& localId, const TRow& old);
    void mergeInfo(const QString& localId, const QString& oldId);
    void mergeCompetitions(const QString& localId, const QString& oldId);
    void mergeWeeks(const QString& localId, const QString& oldId);
    void mergeTargets(const QString& localId, const QString& oldId);
    void mergeUnits(const QString& localId, const QString& oldId);

    const TLomviraImportJob& m_job;
    const TLogin& m_like;
    const TLomviraImportHooks& m_hooks;
    TMysqlObj m_db;    // reads and writes
    TMysqlObj m_side;  // chains the information records while m_db holds them
    bool m_cancelled = false;
    QDateTime m_von;
    QHash<QString, std::shared_ptr<TOldTable>> m_tables;  // the readable ones
    QStringList m_skipped;  // "<file> (<contents>): <reason>", in the tables' order
    // "<file> (<contents>): <n> Zeilen" of the rows whose athlete is in no
    // row of the athletes' table: no run can take them over
    QStringList m_orphans;
    QList<TRow> m_oldAthletes;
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
    return m_cancelled;
}

void TImport::skip(const QString& table, const QString& file, const QString& reason)
{
    m_tables.remove(table);
    m_skipped << QStringLiteral("%1 (%2): %3").arg(QDir::toNativeSeparators(file), contents(table), reason);
}

// Reads every table whole before anything is written: a damaged file is
// found before the first row, and only the old athletes' record numbers
// are kept. A table that cannot be read is left out.
void TImport::openTables()
{
    for (const QString& name : LomviraTables()) {
        auto t = std::make_shared<TOldTable>();
        m_tables.insert(name, t);
        if (!t->table.Open(m_job.Folder, name)) {
            skip(name, t->table.FileName(), t->table.Error());
            continue;
        }
        QString missing;
        for (const QString& column : requiredColumns().value(name))
            if (missing.isEmpty() && !t->table.HasField(column))
                missing = QStringLiteral("Spalte %1 fehlt").arg(column);
        if (!missing.isEmpty()) {
            skip(name, t->table.FileName(), missing);
            continue;
        }
        TRow row;
        for (int i = 0; i < t->table.RecordCount(); ++i) {
            if (!t->table.Read(i, row)) {
                skip(name, t->table.FileName(), t->table.Error());
                break;
            }
            if (name == QLatin1String("sp"))
                m_oldAthletes << row;
            else
                t->bySpid[row.value(QStringLiteral("spid"))] << i;
        }
    }
}

void TImport::countOrphans()
{
    QSet<QString> athletes;
    for (const TRow& r : std::as_const(m_oldAthletes))
        athletes.insert(r.value(QStringLiteral("spid")));
    const QLocale german(QLocale::German);
    for (const QString& name : LomviraTables()) {
        if (name == QLatin1String("sp") || !readable(name))
            continue;
        const TOldTable& t = *m_tables.value(name);
        qint64 rows = 0;
        for (auto it = t.bySpid.cbegin(); it != t.bySpid.cend(); ++it)
            if (!athletes.contains(it.key()))
                rows += it.value().size();
        if (rows > 0)
            m_orphans << QStringLiteral("%1 (%2): %3 %4")
                             .arg(QDir::toNativeSeparators(t.table.FileName()), contents(name), german.toString(rows),
                                  rows == 1 ? QStringLiteral("Zeile") : QStringLiteral("Zeilen"));
    }
}

QString TImport::orphansText() const
{
    return QStringLiteral("Zeilen ohne passenden Sportler wurden nicht übernommen: ihr Sportler fehlt in der Tabelle "
                          "der Sportler in %1.")
               .arg(QDir::toNativeSeparators(m_job.Folder))
        + QStringLiteral("\r- ") + m_orphans.join(QStringLiteral("\r- "));
}

QString TImport::skippedText() const
{
    const QString list = QStringLiteral("\r- ") + m_skipped.join(QStringLiteral("\r- "));
    const QString again = QStringLiteral("Bitte ersetzen Sie die Dateien durch unbeschädigte (etwa aus einer "
                                         "Datensicherung) und starten Sie den Import dann noch einmal");
    if (!readable(QStringLiteral("sp")))
        return QStringLiteral("Aus dem Verzeichnis %1 wurde nichts importiert: ohne die Tabelle der Sportler lässt sich "
                              "kein Sportler zuordnen. Nicht gelesen werden konnten:")
                   .arg(QDir::toNativeSeparators(m_job.Folder))
            + list + QStringLiteral("\r") + again + QLatin1Char('.');
    return QStringLiteral("Der Import aus %1 ist unvollständig. Diese Tabellen konnten nicht gelesen werden und "
                          "wurden übersprungen:")
               .arg(QDir::toNativeSeparators(m_job.Folder))
        + list
        + QStringLiteral("\rAlles Übrige ist importiert. ") + again
        + QStringLiteral(": dabei kommt nur hinzu, was noch fehlt.");
}

bool TImport::rows(const QString& table, const QString& oldId, const std::function<void(const TRow&)>& each)
{
    if (!readable(table))
        return false;
    TOldTable& t = *m_tables.value(table);
    TRow row;
    for (int recno : t.bySpid.value(oldId)) {
        // the records were read whole when the table was opened
        if (t.table.Read(recno, row))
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

// An old row into its table as one statement: inserted where its key is
// new, written over the stored row only where that is older (korrektur,
// assigned last, so that every other column still compares with the
// stored time). A kill at any instant leaves the row as it was or as
// imported, never deleted; a local row as new or newer stays.
void TImport::merge(const QString& insert)
{
    const int open = insert.indexOf(QLatin1Char('(')), close = insert.indexOf(QLatin1Char(')'));
    QStringList update;
    for (const QString& column : insert.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
        if (column != QLatin1String("korrektur"))
            update << QStringLiteral("%1=IF(korrektur<VALUES(korrektur),VALUES(%1),%1)").arg(column);
    update << QStringLiteral("korrektur=GREATEST(korrektur,VALUES(korrektur))");
    exec(insert + QStringLiteral(" ON DUPLICATE KEY UPDATE ") + update.join(QLatin1Char(',')));
}

TLomviraImportResult TImport::run()
{
    if (m_job.Folder.trimmed().isEmpty() || !QDir(m_job.Folder).exists()) {
        message(QStringLiteral("Verzeichnis %1 existiert nicht!").arg(m_job.Folder));
        return TLomviraImportResult::NoFolder;
    }
    openTables();
    if (readable(QStringLiteral("sp")))
        countOrphans();
    if (!readable(QStringLiteral("sp"))) {
        message(skippedText());
        return TLomviraImportResult::Unreadable;
    }
    m_db.SetShowErrors(false);
    m_side.SetShowErrors(false);
    if (!m_db.Connect(m_like, false) || !m_side.Connect(m_like, false)) {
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
    if (m_cancelled)
        return TLomviraImportResult::Cancelled;
    // one message at the end says what was left out
    QStringList end;
    if (!m_skipped.isEmpty())
        end << skippedText();
    if (!m_orphans.isEmpty())
        end << orphansText();
    if (!end.isEmpty())
        message(end.join(QLatin1Char('\r')));
    return m_skipped.isEmpty() ? TLomviraImportResult::Done : TLomviraImportResult::Incomplete;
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
        merge(QStringLiteral("INSERT spinfo (spid,art,von,zeit,del,korrektur,korrektur2,user,bis,info_text,info_zahl) "
                             "VALUES (%1,%2,%3,\"00:00:00\",\"N\",%4,NOW(),%5,NULL,%6,NULL)")
                 .arg(L, art, sqlDate(von), sqlStamp(korrektur), kUser, q(r.value(QStringLiteral("info")))));
    });
    if (!readable(QStringLiteral("spinfo")))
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
        const QString attempts = QStringList{sqlInt(r.value(QStringLiteral("gew"))), sqlInt(r.value(QStringLiteral("rei1"))),
                                             sqlInt(r.value(QStringLiteral("rei2"))), sqlInt(r.value(QStringLiteral("rei3"))),
                                             sqlInt(r.value(QStringLiteral("sto1"))), sqlInt(r.value(QStringLiteral("sto2"))),
                                             sqlInt(r.value(QStringLiteral("sto3"))), sqlInt(r.value(QStringLiteral("zk")))}
                                     .join(QLatin1Char(','));
        merge(QStringLiteral("INSERT wk (spid,datum,zeit,del,korrektur,korrektur2,user,wkart,wk,ort,gew,rei1,rei2,rei3,"
                             "sto1,sto2,sto3,zk,bem) VALUES (%1,%2,\"00:00:00\",\"N\",%3,NOW(),%4,%5,%6,%7,%8,%9)")
                 .arg(L, sqlDate(datum), sqlStamp(korrektur), kUser, sqlInt(r.value(QStringLiteral("wkart"))),
                      q(r.value(QStringLiteral("wk"))), q(r.value(QStringLiteral("ort"))), attempts,
                      q(r.value(QStringLiteral("bem")))));
    });
    if (!readable(QStringLiteral("wk")))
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
        merge(QStringLiteral("INSERT wo (spid,wodate,del,korrektur,korrektur2,user,bel,wklg,verletzt,bem_soll,bem_plan,"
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
        merge(QStringLiteral("INSERT ueb (spid,wodate,ueb,spi,del,korrektur,korrektur2,user,wh,mhg,bw,bwsg,bwsganz) "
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
            merge(QStringLiteral("INSERT te (spid,wodate,tag,te,spi,del,korrektur,korrektur2,user,art,von,bis,bem) "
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
            merge(QStringLiteral("INSERT te_ueb (spid,wodate,tag,te,pos,spi,del,korrektur,korrektur2,user,ueb,lststbem,"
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

TLomviraImportResult ImportLomvira(const TLomviraImportJob& job, const TLogin& like, const TLomviraImportHooks& hooks)
{
    TImport import(job, like, hooks);
    return import.run();
}
