/*
 * Runs the busy bar: TBusyThread's Tick reads the elapsed time from the bar and shows it through
 * Display. Start and Stop switch the ticker and the bar's visibility together. Caption and Display
 * turn tenths of a second into the caption text and the bar position.
 */
#include "busybar.h"

#include "numbers.h"

TBusyThread::TBusyThread(TBusyBar* bar) : TElapsedTicker(TBusyBar::IntervalMs, bar), m_bar(bar)
{
    setObjectName(QStringLiteral("ThreadWait"));
}

void TBusyThread::Tick()
{
    // Reads the clock through the bar, so the ticker keeps no time of its own.
    m_bar->Display(m_bar->ElapsedTenths());
    // painted now: the main thread may not return to its event loop for long
    m_bar->repaint();
}

TBusyBar::TBusyBar(QWidget* parent) : QProgressBar(parent), m_thread(new TBusyThread(this))
{
    setObjectName(QStringLiteral("BarWait"));
    setOrientation(Qt::Horizontal);
    setMinimum(0);
    setMaximum(100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFormat(QString());
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral(
        "QProgressBar { background-color: white; border: 1px solid rgb(0, 60, 116); border-radius: 6px; "
        "text-align: right; color: rgb(0, 60, 116); }"
        "QProgressBar::chunk { background-color: lime; width: 5px; margin-right: 1px; border-radius: 2px; }"));
    hide();
}

TBusyBar::~TBusyBar() = default;

void TBusyBar::Start()
{
    // Stopping first makes a second Start restart the clock instead of leaving an earlier run
    // ticking.
    Stop();
    setValue(0);
    // Display takes its modulus from maximum(), so the range is restored here before the first
    // tick.
    setMaximum(100);
    setFormat(QString());
    show();
    m_thread->StartTicking();
}

void TBusyBar::Stop()
{
    m_thread->StopTicking();
    hide();
}

bool TBusyBar::Running() const
{
    return m_thread->Ticking();
}

qint64 TBusyBar::ElapsedTenths() const
{
    // Example: 7.25 s gives 72.5 tenths, which rounds to 72.
    return static_cast<qint64>(RoundHalfEven(m_thread->ElapsedSeconds() * 10));
}

QString TBusyBar::Caption(qint64 tenths)
{
    // Example: 653 tenths gives m = 1, s = 5, z = 3, so "01:05,3 "; 73 tenths gives "07,3 ".
    const qint64 m = tenths / 600;
    const qint64 s = (tenths - 600 * m) / 10;
    const qint64 z = tenths % 10;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text;
    if (m != 0)
        text = two(m) + QLatin1Char(':');
    return text + two(s) + QLatin1Char(',') + QString::number(z) + QLatin1Char(' ');
}

void TBusyBar::Display(qint64 tenths)
{
    setFormat(Caption(tenths));
    const int max = maximum() > 0 ? maximum() : 100;
    // With a maximum of 100, tenths 0 shows 1 and 99 shows 100, and 100 starts again at 1, so the
    // bar fills every ten seconds.
    setValue(static_cast<int>(tenths % max) + 1);
}
