#pragma once
// Timings the windows show (the weekly plan's load time).

#include <QString>

// Monotonic high-resolution counter in nanoseconds.
qint64 PerfCounter();
// Time since counter as "N ms" or "N,NN s"; counter is moved to now.
QString Stopwatch(bool milliseconds, qint64& counter);
