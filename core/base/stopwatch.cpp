/*
 * PerfCounter reads one static timer, started on its first call, in nanoseconds. Stopwatch takes
 * the gap since the caller's counter, moves the counter to now, and shows whole milliseconds or
 * seconds with two decimals.
 */
#include "stopwatch.h"

#include "numbers.h"

#include <QElapsedTimer>

qint64 PerfCounter()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed();
}

QString Stopwatch(bool milliseconds, qint64& counter)
{
    const qint64 now = PerfCounter();
    const double ns = double(now - counter);
    counter = now;
    if (milliseconds)
        return FloatToDezText(0, ns / 1e6) + QStringLiteral(" ms");
    return FloatToDezText(2, ns / 1e9) + QStringLiteral(" s");
}
