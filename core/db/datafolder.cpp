#include "datafolder.h"

#include "message.h"
#include "mysqlobj.h"
#include "seam.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

const char* const ServerProbeArgument = "--lomviraxp-server-probe";

namespace {

const QString kStateFile = QStringLiteral("lomviraxp.state");
const QString kControlFile = QStringLiteral("aria_log_control");
// the server's own log of changes to table definitions
const QString kDefinitionsLog = QStringLiteral("ddl_recovery.log");
// The log is written in pages of this size; a log file holds at least its
// header page and one page of records. A shorter last file makes the
// server's start spin without end.
constexpr qint64 kLogPage = 8192;
// An empty table's data file holds at most its first page (the engine's
// block size).
constexpr qint64 kTablePage = 8192;
// A trial start that does not end in this time hangs on something other
// than work (a file system that does not answer).
constexpr qint64 kProbeWallMs = 15 * 60 * 1000;

struct TStamp {
    qint64 size = -1;
    qint64 mtime = -1;  // nanoseconds since 1970
    bool operator==(const TStamp& o) const { return size == o.size && mtime == o.mtime; }
    bool operator!=(const TStamp& o) const { return !(*this == o); }
};

TStamp stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}

bool isLogFile(const QString& name)
{
    return name == kControlFile || name.startsWith(QLatin1String("aria_log."));
}

bool isTableFile(const QString& name)
{
    // "#sql-..." files are what an interrupted ALTER left, not tables
    if (name.startsWith(QLatin1Char('#')))
        return false;
    static const QStringList& kSuffixes = *new QStringList{QStringLiteral("MAD"), QStringLiteral("MAI"), QStringLiteral("MYD"),
                                          QStringLiteral("MYI"), QStringLiteral("frm")};
    return kSuffixes.contains(QFileInfo(name).suffix());
}

// The log files at the top of the data folder and the table files in its
// database folders, named relative to the data folder.
QMap<QString, TStamp> serverFiles(const QString& dataDir)
{
    QMap<QString, TStamp> out;
    const QDir data(dataDir);
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden))
        if (isLogFile(name))
            out.insert(name, stampOf(data.filePath(name)));
    for (const QString& db : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(data.filePath(db));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            if (isTableFile(name))
                out.insert(db + QLatin1Char('/') + name, stampOf(dir.filePath(name)));
    }
    return out;
}

// "database/table" of a table file's relative name.
QString tableOfFile(const QString& relative)
{
    const QFileInfo f(relative);
    return f.path() + QLatin1Char('/') + f.completeBaseName();
}

struct TState {
    bool known = false;
    QString folder;  // canonical path of the data folder
    bool stopped = false;
    bool started = true;  // the server's start got through (while it runs)
    bool settled = false;  // the table files hold every change (while it runs)
    // the folder was empty at this run's start, and its database is not yet
    // laid down: the tables hold no data (while it runs)
    bool fresh = false;
    QMap<QString, TStamp> files;
    // the tables the start still has to read whole ("database/table"), or
    // every one: kept until each was checked
    bool checkAll = false;
    QStringList check;
};

// Lines "folder <path>", "stopped <0|1>", "started <0|1>", "settled <0|1>",
// "fresh <0|1>", "file <size> <mtime> <name>", "check <database/table>" and
// "check *".
TState readState(const QString& dataDir)
{
    TState s;
    QFile f(dataDir + QLatin1Char('/') + kStateFile);
    if (!f.open(QIODevice::ReadOnly))
        return s;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool hasFolder = false, hasStopped = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("folder "))) {
            s.folder = line.mid(7);
            hasFolder = true;
        } else if (line.startsWith(QLatin1String("stopped "))) {
            s.stopped = line.mid(8) == QLatin1String("1");
            hasStopped = true;
        } else if (line.startsWith(QLatin1String("started "))) {
            s.started = line.mid(8) == QLatin1String("1");
        } else if (line.startsWith(QLatin1String("settled "))) {
            s.settled = line.mid(8) == QLatin1String("1");
        } else if (line.startsWith(QLatin1String("fresh "))) {
            s.fresh = line.mid(6) == QLatin1String("1");
        } else if (line.startsWith(QLatin1String("file "))) {
            const QString size = line.section(QLatin1Char(' '), 1, 1);
            const QString mtime = line.section(QLatin1Char(' '), 2, 2);
            const QString name = line.section(QLatin1Char(' '), 3);
            bool ok1 = false, ok2 = false;
            const TStamp st{size.toLongLong(&ok1), mtime.toLongLong(&ok2)};
            if (ok1 && ok2 && !name.isEmpty())
                s.files.insert(name, st);
        } else if (line == QLatin1String("check *")) {
            s.checkAll = true;
        } else if (line.startsWith(QLatin1String("check "))) {
            s.check << line.mid(6);
        }
    }
    // a record cut short by a full disk or a crash is no record
    s.known = hasFolder && hasStopped;
    return s;
}

void writeState(const QString& dataDir, const TState& s)
{
    QByteArray text = "folder " + s.folder.toUtf8() + "\nstopped " + (s.stopped ? "1" : "0") + "\nstarted "
        + (s.started ? "1" : "0") + '\n';
    if (!s.stopped)
        text += QByteArray("settled ") + (s.settled ? "1" : "0") + '\n';
    if (!s.stopped && s.fresh)
        text += "fresh 1\n";
    for (auto it = s.files.cbegin(); it != s.files.cend(); ++it)
        text += "file " + QByteArray::number(it.value().size) + ' ' + QByteArray::number(it.value().mtime) + ' '
            + it.key().toUtf8() + '\n';
    if (s.checkAll)
        text += "check *\n";
    for (const QString& table : s.check)
        text += "check " + table.toUtf8() + '\n';
    // written whole or not at all: a crash while writing leaves the old record
    QSaveFile f(dataDir + QLatin1Char('/') + kStateFile);
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size())
        f.commit();
}

QString canonical(const QString& dataDir)
{
    const QString c = QFileInfo(dataDir).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(dataDir).absoluteFilePath() : c;
}

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::German).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// The first folder or file of the server's that this process may not write,
// with the system's reason; empty when all may be written.
QString unwritable(const QString& dataDir)
{
    QStringList paths{dataDir};
    const QDir data(dataDir);
    for (const QString& db : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        paths << data.filePath(db);
    for (const QString& name : serverFiles(dataDir).keys())
        paths << data.filePath(name);
    if (QFileInfo::exists(data.filePath(kStateFile)))
        paths << data.filePath(kStateFile);
    for (const QString& path : std::as_const(paths)) {
        const int mode = QFileInfo(path).isDir() ? (W_OK | X_OK) : W_OK;
        if (::access(QFile::encodeName(path).constData(), mode) != 0)
            return quoted(path) + QStringLiteral(" lässt sich nicht beschreiben (")
                + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    }
    return QString();
}

// The log files "aria_log.00000001" ... in their order.
QStringList logFiles(const QString& dataDir)
{
    static const QRegularExpression& kLogName = *new QRegularExpression(QStringLiteral("^aria_log\\.\\d{8}$"));
    QStringList out;
    for (const QString& name : QDir(dataDir).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (kLogName.match(name).hasMatch())
            out << name;
    return out;
}

// A server ended while it laid down a new log: its control file is still
// empty. The control file is written before the log takes its first record,
// so neither holds anything yet; they are removed and the server lays them
// down again.
bool newLogLeftUnwritten(const QString& dataDir)
{
    const QFileInfo control(dataDir + QLatin1Char('/') + kControlFile);
    if (!control.exists() || control.size() != 0)
        return false;
    const QStringList logs = logFiles(dataDir);
    for (const QString& name : logs)
        if (QFileInfo(dataDir + QLatin1Char('/') + name).size() > kLogPage)
            return false;
    bool removed = QFile::remove(control.filePath());
    for (const QString& name : logs)
        removed = QFile::remove(dataDir + QLatin1Char('/') + name) && removed;
    return removed;
}

// Removes what a first start that ended before it laid down the database
// left in the folder: the log, cut at whatever byte the end came, the log
// of table definitions and the database folders with the tables made so
// far. True when all of it went. Nothing goes where a table's data file
// holds more than an empty table's first page: whatever the record says,
// such a folder held rows.
bool removeUnfinishedStart(const QString& dataDir)
{
    const QDir data(dataDir);
    for (const QString& db : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        for (const QFileInfo& f : QDir(data.filePath(db)).entryInfoList({QStringLiteral("*.MAD"), QStringLiteral("*.MYD")}, QDir::Files))
            if (f.size() > kTablePage)
                return false;
    bool removed = true;
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden))
        if (isLogFile(name) || name == kDefinitionsLog)
            removed = QFile::remove(data.filePath(name)) && removed;
    for (const QString& db : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        removed = QDir(data.filePath(db)).removeRecursively() && removed;
    return removed;
}

// Damage of the log that the server would not survive or not report: a
// control file that is not one, a last log file without its first page of
// records. Empty when the log looks whole from outside.
QString logDamageSeenFromOutside(const QString& dataDir)
{
    const QString control = dataDir + QLatin1Char('/') + kControlFile;
    QFile c(control);
    if (c.exists()) {
        // every control file begins with these three bytes, whatever its version
        const QByteArray head = c.open(QIODevice::ReadOnly) ? c.read(3) : QByteArray();
        if (head != QByteArray("\xfe\xfe\x0c", 3))
            return QStringLiteral("die Steuerdatei ") + quoted(control)
                + (c.size() == 0 ? QStringLiteral(" ist leer")
                                 : QStringLiteral(" ist beschädigt (ihr Anfang ist unlesbar)"));
    }
    const QStringList logs = logFiles(dataDir);
    if (!logs.isEmpty()) {
        const QString last = dataDir + QLatin1Char('/') + logs.last();
        const qint64 size = QFileInfo(last).size();
        // a log holds at least its header page; a start killed before its
        // first record leaves exactly that
        if (size < kLogPage)
            return QStringLiteral("die Protokolldatei ") + quoted(last) + QStringLiteral(" ist zu kurz (%1 Bytes)").arg(size);
    }
    return QString();
}

// The log's files for a message: "(„…/aria_log_control“, „…/aria_log.00000002“)".
QString logNames(const QString& dataDir)
{
    QStringList names;
    for (const QString& name : QStringList{kControlFile} + logFiles(dataDir))
        if (QFileInfo::exists(dataDir + QLatin1Char('/') + name))
            names << quoted(QDir::toNativeSeparators(dataDir + QLatin1Char('/') + name));
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

enum class TProbe { Started, Failed, Hung, Crashed, NotRun };

struct TProbeResult {
    TProbe outcome = TProbe::NotRun;
    QString cause;  // the server's error lines
};

// Starts and ends the server on the folder in a child process: a start that
// hangs or crashes takes the child, not the program, and leaves the folder
// recovered when it succeeds.
TProbeResult probeServer(const QString& programDir, const TStartNotice& notice)
{
    const QString logFile = programDir + QStringLiteral("/mysql.err");
    const qint64 offset = QFileInfo(logFile).size();
    QProcess child;
    // the running program itself: every program of the project links the server
    child.setProgram(QStringLiteral("/proc/self/exe"));
    child.setArguments({QString::fromLatin1(ServerProbeArgument), programDir});
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    const int cpu = TDbSeams::Get().ServerProbeCpuSeconds;
    child.setChildProcessModifier([cpu] {
        // a start that spins ends with SIGXCPU, without a core file
        const struct rlimit processor = {rlim_t(cpu), rlim_t(cpu) + 1};
        setrlimit(RLIMIT_CPU, &processor);
        const struct rlimit core = {0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    TProbeResult result;
    child.start(QIODevice::NotOpen);
    if (!child.waitForStarted(30000))
        return result;
    if (notice)
        notice(QStringLiteral("Bitte Geduld!"), QStringLiteral("Die Datenbank wird geprüft."));
    QElapsedTimer wall;
    wall.start();
    // the windows' events may take the child's end themselves, after which
    // waiting for it returns at once and never true
    while (child.state() != QProcess::NotRunning && !child.waitForFinished(50)) {
        PumpMessages();
        if (wall.elapsed() > kProbeWallMs) {
            child.kill();
            child.waitForFinished(10000);
            break;
        }
    }
    if (notice)
        notice(QString(), QString());
    result.cause = ServerStartFailure(logFile, offset);
    if (child.exitStatus() == QProcess::NormalExit)
        result.outcome = child.exitCode() == 0 ? TProbe::Started : TProbe::Failed;
    else
        result.outcome = child.exitCode() == SIGXCPU || child.exitCode() == SIGKILL || child.state() != QProcess::NotRunning
            ? TProbe::Hung
            : TProbe::Crashed;
    return result;
}

// Moves the log beside the data folder; the folder it went to, empty when
// it could not be moved (error says why).
QString setLogAside(const QString& dataDir, QString* error)
{
    const QDir data(dataDir);
    const QString aside = QFileInfo(dataDir).absolutePath() + QStringLiteral("/serverprotokoll-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!QDir().mkpath(aside)) {
        *error = QStringLiteral("der Ordner ") + quoted(aside) + QStringLiteral(" lässt sich nicht anlegen");
        return QString();
    }
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden)) {
        if (!isLogFile(name))
            continue;
        if (::rename(QFile::encodeName(data.filePath(name)).constData(),
                     QFile::encodeName(aside + QLatin1Char('/') + name).constData())
            != 0) {
            *error = quoted(data.filePath(name)) + QStringLiteral(" lässt sich nicht verschieben (")
                + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
            return QString();
        }
    }
    return aside;
}

QMutex changedMutex;
TTablesToCheck changedAll{true, {}, false, false};  // "database/table"
QString runningDataDir;                      // the folder the record of the list is in
bool newFolder = false;                      // the record's fresh, while the server starts

void setChanged(bool all, const QStringList& tables = {}, bool logChangesLost = false, bool filesHoldEverything = false)
{
    QMutexLocker lock(&changedMutex);
    changedAll = {all, tables, logChangesLost, filesHoldEverything};
}

// The list as the record keeps it; under changedMutex.
void recordChecks(TState& s)
{
    s.checkAll = changedAll.All;
    s.check = changedAll.Tables;
    s.check.removeDuplicates();
    s.check.sort();
}

// Writes the list into the record of the running server's folder; under
// changedMutex.
void rewriteChecks()
{
    if (runningDataDir.isEmpty())
        return;
    TState s = readState(runningDataDir);
    recordChecks(s);
    // whether the database is laid down is this process's to know: the
    // record may still say otherwise if it was read before the mark went
    s.fresh = newFolder;
    writeState(runningDataDir, s);
}

}  // namespace

TDataFolderStart PrepareDataFolder(const QString& dataDir, const TStartNotice& notice)
{
    const QString folder = QDir::toNativeSeparators(dataDir);
    const QString stop = QStringLiteral("\rProgramm wird beendet!");
    const QString locked = unwritable(dataDir);
    if (!locked.isEmpty())
        return {false, QStringLiteral("Der Datenordner ") + quoted(folder) + QStringLiteral(" ist schreibgeschützt: ")
                           + locked
                           + QStringLiteral(".\rBitte geben Sie dem Programm Schreibrechte auf den Ordner, oder kopieren "
                                            "Sie ihn auf einen beschreibbaren Datenträger.")
                           + stop};
    if (TDbSeams::Get().MinFreeBytes > 0) {
        const qint64 room = FreeBytes(dataDir);
        if (room >= 0 && room < TDbSeams::Get().MinFreeBytes)
            return {false, QStringLiteral("Der Datenträger des Datenordners ") + quoted(folder)
                               + QStringLiteral(" ist voll: Frei sind noch %1, das Programm braucht mindestens %2.\r"
                                                "Bitte schaffen Sie Platz und starten Sie das Programm dann neu.")
                                     .arg(megabytes(room), megabytes(TDbSeams::Get().MinFreeBytes))
                               + stop};
    }

    TState state = readState(dataDir);
    // A folder whose first start ended before the database was laid down
    // never held data: what that start left goes without a word (its log
    // may end at any byte), and the folder starts as the new one it is.
    if (state.known && state.fresh && removeUnfinishedStart(dataDir))
        state = TState();
    const QMap<QString, TStamp> files = serverFiles(dataDir);
    {
        QMutexLocker lock(&changedMutex);
        newFolder = state.fresh || (!state.known && files.isEmpty());
    }
    const bool orderly = state.known && state.stopped;
    if (!state.known) {
        // tables without a record of their last stop are read whole once; a
        // new folder has none yet
        setChanged(std::any_of(files.keyBegin(), files.keyEnd(), [](const QString& f) { return !isLogFile(f); }));
    } else if (orderly) {
        // what changed since the orderly stop was changed by someone else
        QSet<QString> changed;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (!isLogFile(it.key()) && state.files.value(it.key()) != it.value())
                changed.insert(tableOfFile(it.key()));
        for (auto it = state.files.cbegin(); it != state.files.cend(); ++it)
            if (!isLogFile(it.key()) && !files.contains(it.key()))
                changed.insert(tableOfFile(it.key()));
        // and what an earlier start did not get to check
        for (const QString& table : state.check)
            changed.insert(table);
        setChanged(state.checkAll, changed.values());
    } else if (state.known) {
        // after a crash: the tables left open are the engine's to find, and
        // those an earlier start had still to check are checked now
        setChanged(state.checkAll, state.check);
    }

    // The log is tried in a child first when someone else may have touched
    // it: it changed since the orderly stop, or there is no record of one.
    // After a crash in place the log is the server's own, with the torn end
    // its recovery is made for (and which the shape check below covers).
    // A start that died in the server's own start (a crash, a hang someone
    // ended) is not repeated unguarded: the next one tries it in a child.
    bool hasLog = false, logChanged = !state.known || (!state.stopped && !state.started);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (isLogFile(it.key())) {
            hasLog = true;
            logChanged = logChanged || (orderly && state.files.value(it.key()) != it.value());
        }
    for (auto it = state.files.cbegin(); it != state.files.cend(); ++it)
        logChanged = logChanged || (orderly && isLogFile(it.key()) && !files.contains(it.key()));
    // a new folder, or a new log the server did not get to write: it lays
    // down its log
    if (!hasLog || newLogLeftUnwritten(dataDir))
        return {true, QString()};

    const QString here = canonical(dataDir);
    const QString programDir = QFileInfo(dataDir).absolutePath();
    // after a crash: every change was in the table files before it came
    const bool settled = state.known && !state.stopped && state.settled;
    QString situation, instead;
    if (state.known && !state.stopped && state.folder != here) {
        // a trial start would write the log's changes into the tables at
        // the old place: nothing runs before the user decided
        const QString moved = QStringLiteral("Der Datenordner ") + quoted(folder)
            + QStringLiteral(" wurde nach einem Absturz des Programms von ") + quoted(QDir::toNativeSeparators(state.folder))
            + QStringLiteral(" hierher kopiert oder verschoben.");
        if (settled) {
            // the log holds nothing the tables lack: it is not needed here
            QString error;
            const QString aside = setLogAside(dataDir, &error);
            if (aside.isEmpty())
                return {false, moved + QStringLiteral("\rSein Serverprotokoll nennt die Tabellen am alten Ort und lässt "
                                                      "sich nicht beiseitelegen: ")
                                   + error + QStringLiteral(".\rBitte verschieben Sie die Dateien „aria_log*“ aus dem Ordner ")
                                   + quoted(folder) + QStringLiteral(" von Hand.") + stop};
            // the tables come from another log: each is looked at whole
            setChanged(true, {}, false, true);
            return {true, moved
                              + QStringLiteral("\rAlle Speicherungen standen schon vor dem Absturz in den Tabellen, es "
                                               "fehlt nichts. Das Serverprotokoll nennt die Tabellen am alten Ort; es "
                                               "liegt jetzt in ")
                              + quoted(QDir::toNativeSeparators(aside)) + QStringLiteral(" und wird nicht mehr gebraucht.")};
        }
        situation = moved
            + QStringLiteral(" Die Änderungen der letzten Augenblicke vor dem Absturz stehen nur im Serverprotokoll, "
                             "und das nennt die Tabellen am alten Ort.");
        instead = QStringLiteral("liegt der Ordner am alten Ort noch (kopiert, nicht verschoben), starten und beenden Sie "
                                 "das Programm dort einmal und kopieren Sie ihn erst danach hierher.");
    } else {
        QString damage = logDamageSeenFromOutside(dataDir);
        if (damage.isEmpty() && logChanged) {
            const TProbeResult probe = probeServer(programDir, notice);
            switch (probe.outcome) {
            case TProbe::Started:
            case TProbe::NotRun:
                break;
            case TProbe::Hung:
                damage = QStringLiteral("der Server hängt beim Lesen des Protokolls ") + logNames(dataDir);
                break;
            case TProbe::Crashed:
                damage = QStringLiteral("der Server bricht beim Lesen des Protokolls ") + logNames(dataDir)
                    + QStringLiteral(" ab");
                break;
            case TProbe::Failed:
                // only the log's own engine names it; anything else is not
                // mended by setting the log aside
                if (!probe.cause.contains(QLatin1String("aria"), Qt::CaseInsensitive))
                    return {false, QStringLiteral("Can not initiate mysql-server\r") + probe.cause};
                // the first line names the file; the others are the server's
                // advice for its own administrators
                damage = probe.cause.section(QLatin1Char('\r'), 0, 0);
                break;
            }
        }
        if (damage.isEmpty())
            return {true, QString()};
        if (orderly || settled) {
            QString error;
            const QString aside = setLogAside(dataDir, &error);
            if (aside.isEmpty())
                return {false, QStringLiteral("Das Serverprotokoll ist beschädigt: ") + damage
                                   + QStringLiteral(".\rEs lässt sich nicht beiseitelegen: ") + error
                                   + QStringLiteral(".\rBitte verschieben Sie die Dateien „aria_log*“ aus dem Ordner ")
                                   + quoted(folder) + QStringLiteral(" von Hand.") + stop};
            // after a crash the tables were left open: each is looked at whole
            if (!orderly)
                setChanged(true, {}, false, true);
            return {true, QStringLiteral("Das Serverprotokoll war beschädigt: ") + damage
                              + (orderly ? QStringLiteral(".\rDie Tabellen waren ordentlich geschlossen, es fehlt nichts.")
                                         : QStringLiteral(".\rAlle Speicherungen standen schon vor dem Absturz in den "
                                                          "Tabellen, es fehlt nichts."))
                              + QStringLiteral(" Das beschädigte Protokoll liegt jetzt in ")
                              + quoted(QDir::toNativeSeparators(aside)) + QStringLiteral(" und wird nicht mehr gebraucht.")};
        }
        situation = QStringLiteral("Das Serverprotokoll ist beschädigt: ") + damage
            + QStringLiteral(".\rDie Tabellen wurden beim letzten Mal nicht ordentlich geschlossen; ihre letzten "
                             "Änderungen stehen nur in diesem Protokoll.");
        instead = QStringLiteral("spielen Sie dann eine Sicherung des Ordners ") + quoted(folder)
            + QStringLiteral(" zurück.");
    }
    if (!AskYesNo(TQuestion::StartWithoutLog, {situation, instead}))
        return {false, QString()};
    QString error;
    const QString aside = setLogAside(dataDir, &error);
    if (aside.isEmpty())
        return {false, QStringLiteral("Das Serverprotokoll lässt sich nicht beiseitelegen: ") + error + stop};
    // without the log every table is looked at whole, and what it held
    // alone is gone
    setChanged(true, {}, true);
    return {true, QStringLiteral("Das Serverprotokoll liegt jetzt in ") + quoted(QDir::toNativeSeparators(aside))
                      + QStringLiteral(". Die Änderungen der letzten Augenblicke vor dem Absturz standen nur darin und "
                                       "können in den Tabellen fehlen; bitte prüfen Sie die zuletzt eingegebenen Daten.")};
}

void MarkServerRunning(const QString& dataDir, bool started)
{
    TState s;
    s.folder = canonical(dataDir);
    s.stopped = false;
    s.started = started;
    QMutexLocker lock(&changedMutex);
    s.fresh = newFolder;
    runningDataDir = dataDir;
    recordChecks(s);
    writeState(dataDir, s);
}

namespace {

// Sets the value of the record's line "<key> <0|1>" where it stands, one
// byte, synced before it returns; nothing when the record has no such line.
// Under changedMutex like every rewrite of the whole record: a byte written
// into a record that is being replaced would go with the old file, and the
// replacement would bring back the value read before.
void setMark(const QString& dataDir, const QByteArray& key, bool on)
{
    QMutexLocker lock(&changedMutex);
    const QByteArray path = QFile::encodeName(dataDir + QLatin1Char('/') + kStateFile);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[4096];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    const QByteArray record = QByteArray::fromRawData(text, n > 0 ? qsizetype(n) : 0);
    const QByteArray line = '\n' + key + ' ';
    const qsizetype at = record.indexOf(line) + line.size();
    const char value = on ? '1' : '0';
    if (at >= line.size() && at < record.size() && record[at] != value && ::pwrite(fd, &value, 1, at) == 1)
        ::fdatasync(fd);
    ::close(fd);
}

}  // namespace

void MarkTablesSettled(const QString& dataDir, bool settled)
{
    // the mark of a write that starts must be on the disk before the
    // write's log is
    setMark(dataDir, "settled", settled);
}

void MarkDatabaseLaidDown(const QString& dataDir)
{
    {
        QMutexLocker lock(&changedMutex);
        newFolder = false;
    }
    // on the disk before anything is stored: from now on a start that finds
    // the log damaged asks
    setMark(dataDir, "fresh", false);
}

bool TablesSettled(const QString& dataDir)
{
    const TState s = readState(dataDir);
    return s.known && !s.stopped && s.settled;
}

void MarkServerStopped(const QString& dataDir)
{
    TState s;
    s.folder = canonical(dataDir);
    s.stopped = true;
    s.files = serverFiles(dataDir);
    QMutexLocker lock(&changedMutex);
    // a start that ended before its check keeps the list for the next one
    recordChecks(s);
    runningDataDir.clear();
    writeState(dataDir, s);
}

void TablesToCheckAre(const QString& database, const QStringList& tables)
{
    QMutexLocker lock(&changedMutex);
    if (!changedAll.All)
        return;
    changedAll.All = false;
    for (const QString& table : tables)
        changedAll.Tables << database + QLatin1Char('/') + table;
    rewriteChecks();
}

void TableChecked(const QString& database, const QString& table)
{
    QMutexLocker lock(&changedMutex);
    if (changedAll.Tables.removeAll(database + QLatin1Char('/') + table) > 0)
        rewriteChecks();
}

qint64 FreeBytes(const QString& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

QString SetTableFilesAside(const QString& dataDir, const QString& database, const QString& table, QString* error)
{
    const QDir dir(dataDir + QLatin1Char('/') + database);
    QStringList names;
    qint64 size = 0;
    for (const char* suffix : {".MAD", ".MAI", ".MYD", ".MYI"}) {
        const QString name = table + QLatin1String(suffix);
        if (QFileInfo::exists(dir.filePath(name))) {
            names << name;
            size += QFileInfo(dir.filePath(name)).size();
        }
    }
    if (names.isEmpty()) {
        *error = QStringLiteral("die Dateien der Tabelle fehlen");
        return QString();
    }
    // the copy may not take the room the program itself needs
    const qint64 least = qMax<qint64>(0, TDbSeams::Get().MinFreeBytes);
    const qint64 room = FreeBytes(dataDir);
    if (room >= 0 && room < size + least) {
        *error = QStringLiteral("auf dem Datenträger ist kein Platz dafür: Frei sind %1, nötig wären %2")
                     .arg(megabytes(room), megabytes(size + least));
        return QString();
    }
    const QString stem = QFileInfo(dataDir).absolutePath() + QStringLiteral("/tabelle-") + table + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    if (!QDir().mkpath(aside)) {
        *error = QStringLiteral("der Ordner ") + quoted(aside) + QStringLiteral(" lässt sich nicht anlegen");
        return QString();
    }
    for (const QString& name : std::as_const(names)) {
        // on the disk before the repair changes the originals
        QFile from(dir.filePath(name)), to(aside + QLatin1Char('/') + name);
        bool ok = from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly);
        while (ok && !from.atEnd()) {
            const QByteArray block = from.read(1 << 20);
            ok = !block.isEmpty() && to.write(block) == block.size();
        }
        ok = ok && to.flush() && ::fsync(to.handle()) == 0;
        if (!ok) {
            *error = quoted(dir.filePath(name)) + QStringLiteral(" lässt sich nicht kopieren (")
                + (from.error() != QFileDevice::NoError ? from.errorString() : to.errorString()) + QLatin1Char(')');
            to.close();
            QDir(aside).removeRecursively();
            return QString();
        }
    }
    return aside;
}

TTablesToCheck TablesChangedSinceStop(const QString& database)
{
    QMutexLocker lock(&changedMutex);
    TTablesToCheck out;
    out.All = changedAll.All;
    out.LogChangesLost = changedAll.LogChangesLost;
    out.FilesHoldEverything = changedAll.FilesHoldEverything;
    for (const QString& t : std::as_const(changedAll.Tables))
        if (t.section(QLatin1Char('/'), 0, 0) == database)
            out.Tables << t.section(QLatin1Char('/'), 1);
    out.Tables.sort();
    return out;
}

QString ServerStartFailure(const QString& logFile, qint64 offset)
{
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qMax<qint64>(0, offset)))
        return QString();
    QStringList errors;
    for (const QString& line : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'))) {
        // every embedded start notes that it has no privilege tables
        if (!line.contains(QLatin1String("ERROR")) || line.contains(QLatin1String("mysql.plugin"))
            || line.contains(QLatin1String("mysql.func")))
            continue;
        QString text = line.trimmed();
        // 'Got ERROR: "<text>" errno: 2000' as the embedded server writes it
        static const QRegularExpression& kQuoted = *new QRegularExpression(QStringLiteral("ERROR: \"(.*)\" errno: \\d+$"));
        const QRegularExpressionMatch m = kQuoted.match(text);
        if (m.hasMatch())
            text = m.captured(1);
        text.remove(QRegularExpression(QStringLiteral("^unknown: ")));
        if (!errors.contains(text))
            errors << text;
    }
    return errors.mid(0, 4).join(QLatin1Char('\r'));
}
