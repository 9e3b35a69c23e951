// The configuration file as any editor may leave it: reading it, writing a
// value and reading it again keeps every other value and the written one.

#include "fuzz_input.h"
#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TIniFile ini(path);
    const QStringList sections = ini.ReadSections();
    QStringList before;
    for (const QString& s : sections)
        before << ini.ReadSectionValues(s);
    const QString value = QStringLiteral(" Wert; mit \"Zeichen\" ");
    if (!ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), value))
        return 0;
    TIniFile again(path);
    if (again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString()) != value)
        std::abort();
    QStringList after;
    for (const QString& s : sections)
        after << again.ReadSectionValues(s);
    if (!sections.contains(QStringLiteral("Fuzz"), Qt::CaseInsensitive) && after != before)
        std::abort();
    return 0;
}
