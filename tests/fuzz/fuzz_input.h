#pragma once
// Splitting one fuzz input into the values a target needs: numbers from the
// first bytes, the rest as Latin-1 text (every byte a character, as the
// program's files and the database hold them).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    template <class T>
    T Take()
    {
        T v{};
        const size_t n = m_size < sizeof(T) ? m_size : sizeof(T);
        std::memcpy(&v, m_data, n);
        m_data += n;
        m_size -= n;
        return v;
    }
    // Up to max bytes as text.
    QString Text(size_t max = 256)
    {
        const size_t n = m_size < max ? m_size : max;
        const QString s = QString::fromLatin1(reinterpret_cast<const char*>(m_data), qsizetype(n));
        m_data += n;
        m_size -= n;
        return s;
    }
    QString Rest() { return Text(m_size); }

private:
    const uint8_t* m_data;
    size_t m_size;
};
