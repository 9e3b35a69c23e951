#include "paradoxtable.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>

// the library's header declares C functions without saying so
extern "C" {
#include <paradox.h>
}

#include <iconv.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

const char* const ParadoxReaderArgument = "--paradox-reader";
TParadoxSeam TParadoxTable::s_seam;

namespace {

quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 le16(const unsigned char* p)
{
    return quint16(p[0] | (p[1] << 8));
}

bool isMemo(int type)
{
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb;
}

// Whether a field's length fits its type: the library copies a number's
// bytes into a variable of the type's size, whatever length the file says.
bool fieldFits(int type, int length)
{
    switch (type) {
    case pxfShort:
        return length == 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return length == 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return length == 8;
    case pxfLogical:
        return length == 1;
    default:
        return length > 0;
    }
}

// The file of folder whose name is fileName in any letter case.
QString findFile(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(e);
    return QString();
}

// Paradox counts days from 1 January of the year 1 as day 1; the Julian day
// of that day is 1721426.
QString dayText(qint64 days)
{
    const QDate d = QDate::fromJulianDay(days + 1721425);
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QString();
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// The head of a data file as the library reads it, and its chain of data
// blocks, checked before the library sees them: a chain that loops makes
// the library loop for good, a block or record beyond the file makes it read
// what is not there.
bool checkHead(const QString& fileName, QString& error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const qint64 size = f.size();
    const QByteArray bytes = f.read(0x78);
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (bytes.size() < 0x58) {
        error = QStringLiteral("kein Tabellenkopf");
        return false;
    }
    const int recordSize = le16(h);
    const qint64 headerSize = le16(h + 2);
    const int fileType = h[4];
    const int maxTableSize = h[5];
    const qint64 numRecords = qint32(le32(h + 6));
    const int fileBlocks = le16(h + 0x0C);
    const int firstBlock = le16(h + 0x0E);
    const int numFields = qint16(le16(h + 0x21));
    const int version = h[0x39];
    // the tables of a folder are data files (indexed or not), never indexes,
    // of a version the library knows (3.0 to 7.x)
    if ((fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) || maxTableSize < 1 || maxTableSize > 32
        || version < 3 || version > 12) {
        error = QStringLiteral("keine Paradox-Tabelle");
        return false;
    }
    // The old program never encrypted its tables; the library would decrypt
    // the blocks with the key it finds (from the data head, which versions
    // before 4.0 lack) and follow whatever chain that gives.
    const quint32 encryption = le32(h + 0x25);
    if (encryption != 0 && (encryption != 0xFF00FF00u || version < 5 || bytes.size() < 0x78 || le32(h + 0x5C) != 0)) {
        error = QStringLiteral("verschlüsselte Tabelle");
        return false;
    }
    const qint64 blockSize = qint64(maxTableSize) * 0x400;
    if (recordSize < 1 || recordSize > blockSize - 6 || numFields < 1 || numFields > 255 || numRecords < 0
        || headerSize < 0x58 + qint64(numFields) * 2 || headerSize > size) {
        error = QStringLiteral("Tabellenkopf beschädigt");
        return false;
    }
    // A table cut short (a copy broken off, a full disk) still has an intact
    // head; its blocks would read as garbage or fail half-way through.
    if (size < headerSize + qint64(fileBlocks) * blockSize) {
        error = QStringLiteral("Datei ist unvollständig");
        return false;
    }
    QVector<bool> seen(fileBlocks + 1, false);
    qint64 records = 0;
    for (int block = firstBlock; block != 0;) {
        unsigned char b[6];
        if (block > fileBlocks || seen[block] || !f.seek(headerSize + qint64(block - 1) * blockSize)
            || f.read(reinterpret_cast<char*>(b), 6) != 6) {
            error = QStringLiteral("Blockkette beschädigt");
            return false;
        }
        seen[block] = true;
        const int addDataSize = qint16(le16(b + 4));
        if (addDataSize < -recordSize || addDataSize > blockSize - 6 - recordSize) {
            error = QStringLiteral("Datenblock %1 beschädigt").arg(block);
            return false;
        }
        records += addDataSize / recordSize + 1;
        block = le16(b);
    }
    if (numRecords > records) {
        error = QStringLiteral("Datensatzzahl beschädigt");
        return false;
    }
    return true;
}

}  // namespace

// --- the reading in this process -----------------------------------------------------

struct TParadoxFile::TImpl {
    pxdoc_t* doc = nullptr;
    QString lastMessage;  // of pxlib's error handler
    QStringList names;
    QList<int> types, lengths, offsets;
    QByteArray record;
    QString memoPath;
    iconv_t decoder = iconv_t(-1);

    ~TImpl() { close(); }

    void close()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
            doc = nullptr;
        }
        if (decoder != iconv_t(-1)) {
            iconv_close(decoder);
            decoder = iconv_t(-1);
        }
        names.clear();
        types.clear();
        lengths.clear();
        offsets.clear();
    }

    static void onError(pxdoc_t*, int, const char* msg, void* data)
    {
        static_cast<TImpl*>(data)->lastMessage = QString::fromLocal8Bit(msg);
    }

    QString decode(const char* bytes, int length) const
    {
        if (length <= 0)
            return QString();
        if (decoder == iconv_t(-1))
            return QString::fromLatin1(bytes, length);
        QByteArray out(length * 4 + 4, Qt::Uninitialized);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = size_t(length);
        char* o = out.data();
        size_t outLeft = size_t(out.size());
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder, &in, &inLeft, &o, &outLeft) == size_t(-1))
            return QString::fromLatin1(bytes, length);
        return QString::fromUtf8(out.constData(), int(out.size() - int(outLeft)));
    }

    // Up to the first NUL, trailing blanks dropped: Paradox pads nothing, but
    // the old program's texts sometimes carried them.
    QString text(const char* bytes, int length) const
    {
        int n = 0;
        while (n < length && bytes[n])
            ++n;
        QString s = decode(bytes, n);
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }

    // A memo is kept in the record when it fits behind the leader; otherwise
    // the record points into the memo file: a block of its own (type 2, data
    // behind a 9-byte head) or a slot of a shared block (type 3, slot table
    // of 5-byte entries behind a 12-byte head, data offset in 16-byte units).
    bool memo(const unsigned char* field, int fieldLength, QString& value, QString& error) const
    {
        if (fieldLength < 10)
            return true;
        const unsigned char* tail = field + fieldLength - 10;
        const quint32 pointer = le32(tail);
        const quint32 length = le32(tail + 4);
        if (length == 0)
            return true;
        if (length <= quint32(fieldLength - 10)) {
            value = text(reinterpret_cast<const char*>(field), int(length));
            return true;
        }
        QFile file(memoPath);
        if (memoPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Memodatei fehlt");
            return false;
        }
        const qint64 block = qint64(pointer & 0xffffff00u);
        const int index = int(pointer & 0xffu);
        if (block >= file.size() || !file.seek(block)) {
            error = QStringLiteral("Memodatei beschädigt");
            return false;
        }
        const QByteArray head = file.read(12 + 64 * 5);
        if (head.size() < 9) {
            error = QStringLiteral("Memodatei beschädigt");
            return false;
        }
        qint64 start = 0;
        if (index == 0xff && head[0] == 2) {
            start = block + 9;
        } else if (head[0] == 3 && index < 64 && head.size() >= 12 + (index + 1) * 5) {
            start = block + qint64(quint8(head[12 + index * 5])) * 16;
        } else {
            error = QStringLiteral("Memodatei beschädigt");
            return false;
        }
        // a length beyond the file is damage, not a reason to ask for gigabytes
        if (qint64(length) > file.size() - start || !file.seek(start)) {
            error = QStringLiteral("Memodatei unvollständig");
            return false;
        }
        const QByteArray data = file.read(length);
        if (data.size() != int(length)) {
            error = QStringLiteral("Memodatei unvollständig");
            return false;
        }
        value = text(data.constData(), int(data.size()));
        return true;
    }
};

TParadoxFile::TParadoxFile() : d(new TImpl) {}

TParadoxFile::~TParadoxFile() = default;

bool TParadoxFile::Open(const QString& fileName)
{
    d->close();
    m_error.clear();
    if (!checkHead(fileName, m_error))
        return false;
    const QFileInfo info(fileName);
    d->memoPath = findFile(info.absolutePath(), info.completeBaseName() + QStringLiteral(".mb"));
    d->lastMessage.clear();
    d->doc = PX_new3(&TImpl::onError, nullptr, nullptr, nullptr, d.get());
    if (!d->doc || PX_open_file(d->doc, QFile::encodeName(fileName).constData()) < 0) {
        m_error = d->lastMessage.isEmpty() ? QStringLiteral("keine lesbare Tabelle") : d->lastMessage;
        d->close();
        return false;
    }
    const pxhead_t* head = d->doc->px_head;
    const QByteArray cp = "CP" + QByteArray::number(head->px_doscodepage > 0 ? head->px_doscodepage : 437);
    d->decoder = iconv_open("UTF-8", cp.constData());
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t* f = PX_get_field(d->doc, i);
        if (!f || !fieldFits(f->px_ftype, f->px_flen)) {
            m_error = QStringLiteral("Feldbeschreibung beschädigt");
            d->close();
            return false;
        }
        d->names << QString::fromLatin1(f->px_fname).toLower();
        d->types << int(f->px_ftype);
        d->lengths << f->px_flen;
        d->offsets << offset;
        offset += f->px_flen;
    }
    if (offset > head->px_recordsize) {
        m_error = QStringLiteral("Feldbeschreibung beschädigt");
        d->close();
        return false;
    }
    d->record = QByteArray(head->px_recordsize, '\0');
    return true;
}

int TParadoxFile::RecordCount() const
{
    return d->doc ? PX_get_num_records(d->doc) : 0;
}

QStringList TParadoxFile::FieldNames() const
{
    return d->names;
}

bool TParadoxFile::Read(int recno, QStringList& values)
{
    values.clear();
    if (!d->doc || recno < 0 || recno >= RecordCount()) {
        m_error = QStringLiteral("Datensatz %1 fehlt").arg(recno + 1);
        return false;
    }
    d->lastMessage.clear();
    char* data = d->record.data();
    if (!PX_get_record(d->doc, recno, data)) {
        m_error = QStringLiteral("Datensatz %1 nicht lesbar").arg(recno + 1)
                  + (d->lastMessage.isEmpty() ? QString() : QStringLiteral(": ") + d->lastMessage);
        return false;
    }
    for (int i = 0; i < d->names.size(); ++i) {
        char* p = data + d->offsets[i];
        const int len = d->lengths[i];
        const int type = d->types[i];
        QString value;
        if (type == pxfAlpha) {
            value = d->text(p, len);
        } else if (type == pxfDate) {
            long days = 0;
            if (PX_get_data_long(d->doc, p, len, &days) > 0 && days > 0)
                value = dayText(days);
        } else if (type == pxfTimestamp) {
            // milliseconds since the start of day 1, as the dates count days
            double ms = 0;
            if (PX_get_data_double(d->doc, p, len, &ms) > 0 && std::isfinite(ms) && ms > 0 && ms < 1e15) {
                const qint64 seconds = qint64(ms / 1000.0);
                const QString day = dayText(seconds / 86400);
                if (!day.isEmpty())
                    value = day + QLatin1Char(' ')
                        + QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
            }
        } else if (type == pxfTime) {
            long ms = 0;
            if (PX_get_data_long(d->doc, p, len, &ms) > 0)
                value = QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)).toString(QStringLiteral("hh:mm:ss"));
        } else if (type == pxfShort) {
            short v = 0;
            if (PX_get_data_short(d->doc, p, len, &v) > 0)
                value = QString::number(v);
        } else if (type == pxfLong || type == pxfAutoInc) {
            long v = 0;
            if (PX_get_data_long(d->doc, p, len, &v) > 0)
                value = QString::number(v);
        } else if (type == pxfNumber || type == pxfCurrency) {
            double v = 0;
            if (PX_get_data_double(d->doc, p, len, &v) > 0 && std::isfinite(v))
                value = QString::number(v, 'g', 15);
        } else if (type == pxfLogical) {
            char v = 0;
            if (PX_get_data_byte(d->doc, p, len, &v) > 0)
                value = v ? QStringLiteral("True") : QStringLiteral("False");
        } else if (isMemo(type)) {
            QString error;
            if (!d->memo(reinterpret_cast<const unsigned char*>(p), len, value, error)) {
                m_error = QStringLiteral("Datensatz %1, Feld %2: %3").arg(recno + 1).arg(d->names[i], error);
                return false;
            }
        }
        values << value;
    }
    return true;
}

// --- the reader process ---------------------------------------------------------------

namespace {

// What the reader writes: "LOMPX1\n", the number of fields and their names,
// then per record its values, every text as its length (4 bytes, little
// endian) and its UTF-8 bytes; a length of 0xFFFFFFFF ends the records.
const QByteArray kMagic = QByteArrayLiteral("LOMPX1\n");
constexpr quint32 kEnd = 0xFFFFFFFFu;

void putLength(QByteArray& out, quint32 n)
{
    const char b[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
    out.append(b, 4);
}

void putText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    putLength(out, quint32(utf8.size()));
    out += utf8;
}

bool writeOut(QByteArray& out)
{
    const bool ok = std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size());
    out.clear();
    return ok;
}

// Reads the texts the reader wrote, from pos on.
class TReaderOutput {
public:
    explicit TReaderOutput(const QByteArray& data, qint64 pos = 0) : m_data(&data), m_pos(pos) {}
    bool Length(quint32* n)
    {
        if (m_pos + 4 > m_data->size())
            return false;
        *n = le32(reinterpret_cast<const unsigned char*>(m_data->constData() + m_pos));
        m_pos += 4;
        return true;
    }
    bool Text(QString* text)
    {
        quint32 n = 0;
        if (!Length(&n) || n == kEnd || qint64(n) > m_data->size() - m_pos)
            return false;
        if (text)
            *text = QString::fromUtf8(m_data->constData() + m_pos, int(n));
        m_pos += n;
        return true;
    }
    qint64 Pos() const { return m_pos; }

private:
    const QByteArray* m_data;
    qint64 m_pos;
};

}  // namespace

int ParadoxReaderMain(const QString& fileName)
{
    TParadoxFile table;
    if (!table.Open(fileName)) {
        std::fprintf(stderr, "%s", table.Error().toUtf8().constData());
        return 3;
    }
    const QStringList names = table.FieldNames();
    QByteArray out = kMagic;
    putLength(out, quint32(names.size()));
    for (const QString& n : names)
        putText(out, n);
    QStringList values;
    for (int i = 0; i < table.RecordCount(); ++i) {
        if (!table.Read(i, values)) {
            writeOut(out);
            std::fprintf(stderr, "%s", table.Error().toUtf8().constData());
            return 3;
        }
        for (const QString& v : values)
            putText(out, v);
        if (out.size() > (1 << 16) && !writeOut(out))
            return 4;
    }
    putLength(out, kEnd);
    if (!writeOut(out) || std::fflush(stdout) != 0)
        return 4;
    return 0;
}

// --- the table as the import reads it ---------------------------------------------------

TParadoxTable::TParadoxTable() = default;

TParadoxTable::~TParadoxTable() = default;

QString TParadoxTable::FindFile(const QString& folder, const QString& fileName)
{
    return findFile(folder, fileName);
}

void TParadoxTable::Close()
{
    m_names.clear();
    m_data.clear();
    m_records.clear();
}

bool TParadoxTable::Open(const QString& folder, const QString& name)
{
    Close();
    m_error.clear();
    m_fileName = FindFile(folder, name + QStringLiteral(".db"));
    if (m_fileName.isEmpty()) {
        m_fileName = QDir(folder).filePath(name + QStringLiteral(".db"));
        m_error = QStringLiteral("Datei nicht gefunden");
        return false;
    }
    QProcess reader;
    const TParadoxSeam& seam = Seam();
    reader.setProgram(seam.ReaderProgram.isEmpty() ? QCoreApplication::applicationFilePath() : seam.ReaderProgram);
    reader.setArguments({QString::fromLatin1(ParadoxReaderArgument), m_fileName});
    const qint64 memory = seam.MemoryLimitBytes;
    const int cpu = seam.CpuSeconds;
    reader.setChildProcessModifier([memory, cpu] {
        // a damaged length that asks for gigabytes ends the reader, not the machine
        const struct rlimit limit = {rlim_t(memory), rlim_t(memory)};
        setrlimit(RLIMIT_AS, &limit);
        // a loop ends with SIGXCPU, and leaves no core file behind
        const struct rlimit processor = {rlim_t(cpu), rlim_t(cpu) + 1};
        setrlimit(RLIMIT_CPU, &processor);
        const struct rlimit core = {0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(30000)) {
        m_error = QStringLiteral("das Leseprogramm startet nicht (%1)").arg(reader.errorString());
        return false;
    }
    QByteArray out;
    for (;;) {
        if (reader.waitForReadyRead(seam.SilentSeconds * 1000)) {
            out += reader.readAllStandardOutput();
            continue;
        }
        if (reader.state() == QProcess::NotRunning)
            break;
        // silent for too long: damaged in a way the checks did not see
        reader.kill();
        reader.waitForFinished(5000);
        m_error = QStringLiteral("die Datei ist beschädigt (das Lesen hängt)");
        return false;
    }
    out += reader.readAllStandardOutput();
    if (reader.exitStatus() == QProcess::CrashExit && reader.exitCode() == SIGXCPU) {
        m_error = QStringLiteral("die Datei ist beschädigt (das Lesen hängt)");
        return false;
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        const QString why = QString::fromUtf8(reader.readAllStandardError()).trimmed();
        m_error = !why.isEmpty() && reader.exitStatus() == QProcess::NormalExit ? why
                                                                                : QStringLiteral("die Datei ist beschädigt");
        return false;
    }
    // the names, then the start of every record up to the end mark
    TReaderOutput in(out, kMagic.size());
    quint32 fields = 0;
    bool ok = out.startsWith(kMagic) && in.Length(&fields) && fields > 0 && fields <= 255;
    for (quint32 i = 0; ok && i < fields; ++i) {
        QString n;
        ok = in.Text(&n);
        m_names << n;
    }
    while (ok) {
        const qint64 start = in.Pos();
        quint32 n = 0;
        if (!in.Length(&n))
            ok = false;
        else if (n == kEnd)
            break;
        TReaderOutput record(out, start);
        for (quint32 i = 0; ok && i < fields; ++i)
            ok = record.Text(nullptr);
        if (ok) {
            m_records << start;
            in = TReaderOutput(out, record.Pos());
        }
    }
    if (!ok) {
        Close();
        m_error = QStringLiteral("die Datei ist beschädigt");
        return false;
    }
    m_data = out;
    return true;
}

int TParadoxTable::RecordCount() const
{
    return int(m_records.size());
}

QStringList TParadoxTable::FieldNames() const
{
    return m_names;
}

bool TParadoxTable::HasField(const QString& name) const
{
    return m_names.contains(name.toLower());
}

bool TParadoxTable::Read(int recno, QHash<QString, QString>& row)
{
    row.clear();
    if (recno < 0 || recno >= m_records.size()) {
        m_error = QStringLiteral("Datensatz %1 fehlt").arg(recno + 1);
        return false;
    }
    TReaderOutput in(m_data, m_records[recno]);
    for (const QString& name : std::as_const(m_names)) {
        QString value;
        in.Text(&value);
        row.insert(name, value);
    }
    return true;
}
