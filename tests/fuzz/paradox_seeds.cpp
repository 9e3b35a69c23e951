// Writes the seeds of fuzz_paradox into the folder given: the tables of the
// Paradox import's test folder, written by the Paradox library's own
// writer, each with its memo file in the fuzz target's input form.
//   fuzz_paradox_seeds <folder>

#include "paradoxwriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir dir;
    if (!dir.isValid() || !writeFolder(dir.path(), fixture()))
        return 1;
    const QStringList tables = QDir(dir.path()).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB"),
                                                           QStringLiteral("*.Db")},
                                                          QDir::Files);
    for (const QString& name : tables) {
        QFile table(QDir(dir.path()).filePath(name));
        QFile memo(QDir(dir.path()).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".mb")));
        if (!table.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray t = table.readAll();
        QByteArray m;
        if (memo.open(QIODevice::ReadOnly))
            m = memo.readAll();
        QByteArray input(4, '\0');
        const quint32 n = quint32(t.size());
        for (int i = 0; i < 4; ++i)
            input[i] = char((n >> (8 * i)) & 0xff);
        input += t + m;
        QFile seed(QDir(out).filePath(QFileInfo(name).completeBaseName().toLower() + QStringLiteral(".seed")));
        if (!seed.open(QIODevice::WriteOnly) || seed.write(input) != input.size())
            return 1;
    }
    std::printf("%d seeds\n", int(tables.size()));
    return 0;
}
