// The script format, written: each row as its guarded DELETE and its
// INSERT IGNORE, straight into a buffer that goes to a file replacing the
// target only when whole.

#include "exchange.h"

#include "mysqlobj.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {
constexpr qsizetype kBufferSize = qsizetype(1) << 20;
}

bool TScriptWriter::Open(const QString& fileName)
{
    m_name = fileName;
    m_failed = false;
    m_error.clear();
    m_buffer.resize(kBufferSize);
    m_used = 0;
    m_file.setFileName(fileName);
    // a missing folder must fail here, not become a new folder
    m_fileFailed = false;
    if (!QFileInfo(fileName).absoluteDir().exists() || !m_file.open(QIODevice::WriteOnly)) {
        m_failed = m_fileFailed = true;
        m_error = QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht geschrieben werden: ")
            + (m_file.errorString().isEmpty() ? QStringLiteral("Verzeichnis fehlt") : m_file.errorString());
        return false;
    }
    return true;
}

bool TScriptWriter::flush()
{
    if (m_failed) {
        // what comes after a failure is dropped; the buffer must take it
        m_used = 0;
        return false;
    }
    // A full disk takes part of a write and only refuses the rest, with
    // its reason: the rest is written again until it goes or fails.
    qint64 done = 0;
    while (done < m_used) {
        const qint64 n = m_file.write(m_buffer.constData() + done, m_used - done);
        if (n <= 0) {
            m_failed = m_fileFailed = true;
            m_error = QStringLiteral("Datei ") + m_name + QStringLiteral(" kann nicht geschrieben werden: ") + fileError();
            break;
        }
        done += n;
    }
    m_used = 0;
    return !m_failed;
}

QString TScriptWriter::fileError() const
{
    // the device may have no reason of its own after a short write
    return m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                   : QStringLiteral("der Datenträger ist voll oder nicht beschreibbar");
}

char* TScriptWriter::room(qsizetype bytes)
{
    if (m_used + bytes > m_buffer.size()) {
        flush();
        if (bytes > m_buffer.size())
            m_buffer.resize(bytes);
    }
    return m_buffer.data() + m_used;
}

void TScriptWriter::WriteLine(const QByteArray& line)
{
    char* p = room(line.size() + 2);
    std::memcpy(p, line.constData(), size_t(line.size()));
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
    m_used += line.size() + 2;
}

namespace {

inline char* put(char* p, const char* text, size_t n)
{
    std::memcpy(p, text, n);
    return p + n;
}

template <size_t N>
inline char* put(char* p, const char (&text)[N])
{
    return put(p, text, N - 1);
}

inline char* put(char* p, const QByteArray& text)
{
    return put(p, text.constData(), size_t(text.size()));
}

}  // namespace

// The lines of one row straight into the buffer: a row's size is known
// before it is written (every byte escaped at most into two).
template <class TRows>
void TScriptWriter::writeRow(const TTableShape& table, const TRows& rows)
{
    const int n = rows.FieldCount();
    qsizetype bound = 64 + 2 * table.Name.size() + m_korrektur2.size();
    for (const QByteArray& k : table.Key)
        bound += k.size() + 8;
    unsigned long len = 0;
    for (int i = 1; i <= n; ++i) {
        rows.FieldData(i, &len);
        bound += 4 * qsizetype(len) + 8;
    }
    char* const begin = room(bound);
    char* p = begin;
    const char* korrektur = table.Korrektur >= 0 ? rows.FieldData(table.Korrektur + 1, &len) : nullptr;
    // without a key there is nothing to guard a DELETE with
    if (korrektur && len > 0 && !table.Key.isEmpty()) {
        p = put(p, "DELETE FROM ");
        p = put(p, table.Name);
        for (int k = 0; k < table.Key.size() && k < n; ++k) {
            p = k == 0 ? put(p, " WHERE ") : put(p, " AND ");
            p = put(p, table.Key[k]);
            p = put(p, "=\"");
            unsigned long vlen = 0;
            const char* v = rows.FieldData(k + 1, &vlen);
            if (v)
                p = TMysqlObj::EscapeInto(p, v, vlen);
            *p++ = '"';
        }
        p = put(p, " AND korrektur<\"");
        p = put(p, korrektur, len);
        p = put(p, "\"\r\n");
    }
    p = put(p, "INSERT IGNORE INTO ");
    p = put(p, table.Name);
    p = put(p, " VALUES (");
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            *p++ = ',';
        if (i == table.Korrektur2) {
            p = put(p, m_korrektur2);
            continue;
        }
        unsigned long vlen = 0;
        const char* v = rows.FieldData(i + 1, &vlen);
        if (!v) {
            p = put(p, "NULL");
            continue;
        }
        *p++ = '"';
        p = TMysqlObj::EscapeInto(p, v, vlen);
        *p++ = '"';
    }
    p = put(p, ")\r\n");
    m_used += p - begin;
}

void TScriptWriter::WriteRow(const TTableShape& table, const TMysqlObj& db)
{
    writeRow(table, db);
}

void TScriptWriter::WriteRow(const TTableShape& table, const TRowSet& rows)
{
    writeRow(table, rows);
}

bool TScriptWriter::Commit()
{
    if (!flush() || !m_file.commit()) {
        if (!m_failed) {
            m_failed = m_fileFailed = true;
            m_error = QStringLiteral("Datei ") + m_name + QStringLiteral(" kann nicht geschrieben werden: ") + fileError();
        }
        m_file.cancelWriting();
        return false;
    }
    return true;
}

void TScriptWriter::Fail(const QString& why)
{
    if (!m_failed) {
        m_failed = true;
        m_error = why;
    }
}

bool TScriptWriter::Failed() const
{
    return m_failed;
}

QString TScriptWriter::Error() const
{
    return m_error;
}
