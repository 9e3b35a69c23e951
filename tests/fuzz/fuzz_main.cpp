// A driver for the fuzz targets where libFuzzer is not at hand (the GCC
// build of the test suite): feeds the files given on the command line (a
// folder: every file in it), then -runs=N random inputs (or as many as
// -seconds=N allow): copies of those files with random bytes changed, or
// without files, texts built from the characters the texts are made of.
// With -runs the inputs are the same on every machine, however fast: the
// same for a given -seed=N.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    int seconds = 2;
    long runsWanted = -1;
    unsigned seed = 1;
    QList<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("-seconds=")))
            seconds = a.mid(9).toInt();
        else if (a.startsWith(QLatin1String("-runs=")))
            runsWanted = a.mid(6).toLong();
        else if (a.startsWith(QLatin1String("-seed=")))
            seed = a.mid(6).toUInt();
        else {
            QStringList files{a};
            if (QFileInfo(a).isDir()) {
                files.clear();
                for (const QString& name : QDir(a).entryList(QDir::Files, QDir::Name))
                    files << QDir(a).filePath(name);
            }
            for (const QString& file : files) {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly)) {
                    seeds << f.readAll();
                    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seeds.last().constData()),
                                           size_t(seeds.last().size()));
                }
            }
        }
    }
    static const char alphabet[] = "0123456789/.,;=[]#\"' -+eE\r\n\t\x80\x96\xe4\xff\x00" "abcXYZ";
    std::mt19937 rng(seed);
    QElapsedTimer t;
    t.start();
    long runs = 0;
    while (runsWanted >= 0 ? runs < runsWanted : t.elapsed() < seconds * 1000) {
        QByteArray b;
        if (!seeds.isEmpty()) {
            b = seeds[int(rng() % unsigned(seeds.size()))];
            for (int changes = int(rng() % 8) + 1; changes > 0 && !b.isEmpty(); --changes)
                b[int(rng() % unsigned(b.size()))] = char(rng());
        } else {
            const int n = int(rng() % 64);
            for (int i = 0; i < n; ++i)
                b.append(rng() % 4 == 0 ? char(rng()) : alphabet[rng() % (sizeof alphabet - 1)]);
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
        ++runs;
    }
    std::printf("%lld stored inputs, %ld random inputs\n", static_cast<long long>(seeds.size()), runs);
    return 0;
}
