// A table of an old Lomvira folder as damage or a hostile hand may leave
// it: reading its head and every record must end, within the memory it
// needs, and touch nothing outside its buffers. An input is the table file
// and its memo file: the first four bytes (little endian) give the length
// of the table, the rest after it is the memo file.

#include "paradoxtable.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace {

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    uint32_t tableSize = 0;
    if (size >= 4)
        std::memcpy(&tableSize, data, 4);
    const uint8_t* rest = data + (size >= 4 ? 4 : size);
    const size_t restSize = size >= 4 ? size - 4 : 0;
    if (tableSize > restSize)
        tableSize = uint32_t(restSize);
    const QString table = dir.path() + QStringLiteral("/t.db");
    writeFile(table, rest, tableSize);
    writeFile(dir.path() + QStringLiteral("/t.mb"), rest + tableSize, restSize - tableSize);
    TParadoxFile file;
    if (!file.Open(table))
        return 0;
    QStringList values;
    const int n = file.RecordCount();
    for (int i = 0; i < n && i < 100000; ++i)
        if (!file.Read(i, values))
            break;
    return 0;
}
