#pragma once
// Helpers shared by the source files of the exchange (the export and the
// replay's two passes); not part of its interface.

#include "exchange.h"

#include <QElapsedTimer>
#include <QString>

namespace exchangeimpl {

inline void memoAdd(TExchangeMemo* memo, const QString& line)
{
    if (memo)
        memo->Add(line);
}

inline void memoSet(TExchangeMemo* memo, int fromEnd, const QString& line)
{
    if (memo)
        memo->SetLine(fromEnd, line);
}

// Progress is shown a few times a second, not per row: a queued signal per
// row would flood the window with millions of events.
class TThrottle {
public:
    TThrottle() { m_timer.start(); }
    bool Due()
    {
        if ((++m_calls & 1023) != 0 || m_timer.elapsed() < 150)
            return false;
        m_timer.restart();
        return true;
    }

private:
    QElapsedTimer m_timer;
    quint32 m_calls = 0;
};

}  // namespace exchangeimpl
