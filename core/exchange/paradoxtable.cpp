#include "paradoxtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

// the library's header declares C functions without saying so
extern "C" {
#include <paradox.h>
}

#include <iconv.h>

#include <cmath>
#include <cstring>

namespace {

quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

bool isMemo(int type)
{
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb;
}

}  // namespace

struct TParadoxTable::TImpl {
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
        if (!file.seek(block)) {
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
        if (!file.seek(start)) {
            error = QStringLiteral("Memodatei beschädigt");
            return false;
        }
        const QByteArray data = file.read(length);
        if (data.size() != int(length)) {
            error = QStringLiteral("Memodatei unvollständig");
            return false;
        }
        value = text(data.constData(), data.size());
        return true;
    }
};

TParadoxTable::TParadoxTable() : d(new TImpl) {}

TParadoxTable::~TParadoxTable() = default;

QString TParadoxTable::FindFile(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(e);
    return QString();
}

void TParadoxTable::Close()
{
    d->close();
    d->names.clear();
    d->types.clear();
    d->lengths.clear();
    d->offsets.clear();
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
    d->memoPath = FindFile(folder, name + QStringLiteral(".mb"));
    d->lastMessage.clear();
    d->doc = PX_new3(&TImpl::onError, nullptr, nullptr, nullptr, d.get());
    if (!d->doc || PX_open_file(d->doc, QFile::encodeName(m_fileName).constData()) < 0) {
        m_error = d->lastMessage.isEmpty() ? QStringLiteral("keine lesbare Tabelle") : d->lastMessage;
        Close();
        return false;
    }
    const pxhead_t* head = d->doc->px_head;
    // A table cut short (a copy broken off, a full disk) still has an intact
    // head; its blocks would read as garbage or fail half-way through.
    const qint64 expected = qint64(head->px_headersize) + qint64(head->px_fileblocks) * head->px_maxtablesize * 0x400;
    if (head->px_recordsize <= 0 || head->px_numfields <= 0 || QFileInfo(m_fileName).size() < expected) {
        m_error = QStringLiteral("Datei ist unvollständig");
        Close();
        return false;
    }
    const QByteArray cp = "CP" + QByteArray::number(head->px_doscodepage > 0 ? head->px_doscodepage : 437);
    d->decoder = iconv_open("UTF-8", cp.constData());
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t* f = PX_get_field(d->doc, i);
        d->names << QString::fromLatin1(f->px_fname).toLower();
        d->types << int(f->px_ftype);
        d->lengths << f->px_flen;
        d->offsets << offset;
        offset += f->px_flen;
    }
    if (offset > head->px_recordsize) {
        m_error = QStringLiteral("Feldbeschreibung beschädigt");
        Close();
        return false;
    }
    d->record = QByteArray(head->px_recordsize, '\0');
    return true;
}

int TParadoxTable::RecordCount() const
{
    return d->doc ? PX_get_num_records(d->doc) : 0;
}

QStringList TParadoxTable::FieldNames() const
{
    return d->names;
}

bool TParadoxTable::HasField(const QString& name) const
{
    return d->names.contains(name.toLower());
}

bool TParadoxTable::Read(int recno, QHash<QString, QString>& row)
{
    row.clear();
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
            if (PX_get_data_long(d->doc, p, len, &days) > 0 && days > 0) {
                char* s = PX_date2string(d->doc, days, "d.m.Y");
                if (s) {
                    value = QString::fromLatin1(s);
                    d->doc->free(d->doc, s);
                }
            }
        } else if (type == pxfTimestamp) {
            double ms = 0;
            if (PX_get_data_double(d->doc, p, len, &ms) > 0 && ms > 0) {
                char* s = PX_timestamp2string(d->doc, ms, "d.m.Y H:i:s");
                if (s) {
                    value = QString::fromLatin1(s);
                    d->doc->free(d->doc, s);
                }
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
        row.insert(d->names[i], value);
    }
    return true;
}
