/*
 * Builds the pop-up calendars of the date and week edits. TKalenderPopup lays out four arrow
 * buttons, a month title and a paint box, keeps the shown month and year and the last mouse
 * position in the box, and turns that position into one of eight columns (the week number, then
 * Monday to Sunday) and one of six rows (the weekday header, then five weeks). The day and week
 * calendars paint that grid from FirstMonday and, on a click, write the chosen day or week into
 * their edit as typed text and close. SetShown repaints Box, so it may only run once Box exists.
 */
#include "kalender.h"

#include "dates.h"
#include "paintbox.h"
#include "tedateedit.h"
#include "testepedit.h"
#include "tewoedit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// Drawn over columns 1 to 7 of the header row, Monday first, because every grid row starts on a
// Monday.
const char* const weekdayAbbr[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
// Indexed by month - 1 in SetShown; the constructor also measures each name to size the title.
const char* const monthNames[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                    "Juli", "August", "September", "Oktober", "November", "Dezember"};

const QColor backColour(240, 240, 240);
const QColor lineColour(150, 150, 150);
const QColor hoverColour(108, 188, 248);

// The button takes no focus, so clicking it leaves the focus where it was.
QToolButton* arrowButton(QWidget* parent, const char* name, const QString& text, int x)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setText(text);
    b->setFocusPolicy(Qt::NoFocus);
    // as wide as the font in use needs, at least the designed 22 pixels
    b->setGeometry(x, 3, qMax(22, b->sizeHint().width()), 20);
    return b;
}

} // namespace

// The two right-hand buttons are made at x 0 and moved once the width is known. Worked example
// with 22-pixel buttons: left = 3 + 22 + 22 = 47, and width = max(186, 47 + title + 22 + 22 + 3),
// so the popup widens only when the title needs more than 92 pixels.
TKalenderPopup::TKalenderPopup(QLineEdit* edit, const QDate& start)
    : QWidget(edit, Qt::Popup), m_edit(edit), m_month(start.month()), m_year(start.year())
{
    // A choice, Esc and a click outside all close the popup, and each of these closes frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    BYear_Back = arrowButton(this, "BYear_Back", QStringLiteral("«"), 3);
    BMonth_Back = arrowButton(this, "BMonth_Back", QStringLiteral("‹"), 3 + BYear_Back->width());
    BMonth_Next = arrowButton(this, "BMonth_Next", QStringLiteral("›"), 0);
    BYear_Next = arrowButton(this, "BYear_Next", QStringLiteral("»"), 0);
    LTitel = NewPopupTitle(this, QRect());
    // The title holds the longest month name with a year in the font in use;
    // the popup grows beyond its designed 186 pixels only when it must.
    int title = 92;
    for (const char* name : monthNames)
        title = qMax(title, LTitel->fontMetrics().horizontalAdvance(QString::fromUtf8(name) + QStringLiteral(" 8888")) + 6);
    const int left = BMonth_Back->x() + BMonth_Back->width();
    const int width = qMax(186, left + title + BMonth_Next->width() + BYear_Next->width() + 3);
    setFixedSize(width, 134);
    BYear_Next->move(width - 3 - BYear_Next->width(), 3);
    BMonth_Next->move(BYear_Next->x() - BMonth_Next->width(), 3);
    LTitel->setGeometry(left, 3, BMonth_Next->x() - left, 20);
    // The box is centred, 176 by 102 pixels, 3 pixels above the bottom (y = 134 - 102 - 3 = 29);
    // that makes cells 176 / 8 = 22 wide and rows 102 / 6 = 17 high.
    Box = NewPopupBox(this, QRect((width - 176) / 2, 134 - 102 - 3, 176, 102));
    Box->OnPaint = [this](QPainter& p) { BoxPaint(p); };
    Box->OnMouseMove = [this](const QPoint& pos) { BoxMouseMove(pos); };
    // The click point is stored before BoxClick because HoveredRow and HoveredColumn read m_mouse,
    // so the choice follows the click even when no mouse move came first.
    Box->OnClick = [this](const QPoint& pos) {
        m_mouse = pos;
        BoxClick();
    };
    connect(BYear_Back, &QToolButton::clicked, this, &TKalenderPopup::BYear_BackClick);
    connect(BMonth_Back, &QToolButton::clicked, this, &TKalenderPopup::BMonth_BackClick);
    connect(BMonth_Next, &QToolButton::clicked, this, &TKalenderPopup::BMonth_NextClick);
    connect(BYear_Next, &QToolButton::clicked, this, &TKalenderPopup::BYear_NextClick);
    // Must follow the creation of Box, which SetShown repaints.
    SetShown(m_month, m_year);
    PlacePopup(this, edit);
}

void TKalenderPopup::SetShown(int month, int year)
{
    m_month = month;
    m_year = year;
    // Expects month in 1 to 12; the arrow handlers wrap at the year's ends to keep it there.
    LTitel->setText(QString::fromUtf8(monthNames[m_month - 1]) + QLatin1Char(' ') + QString::number(m_year));
    Box->update();
}

void TKalenderPopup::BMonth_BackClick()
{
    // January back gives December of the year before.
    if (m_month == 1)
        SetShown(12, m_year - 1);
    else
        SetShown(m_month - 1, m_year);
}

void TKalenderPopup::BMonth_NextClick()
{
    // December forward gives January of the next year.
    if (m_month == 12)
        SetShown(1, m_year + 1);
    else
        SetShown(m_month + 1, m_year);
}

void TKalenderPopup::BYear_BackClick()
{
    SetShown(m_month, m_year - 1);
}

void TKalenderPopup::BYear_NextClick()
{
    SetShown(m_month, m_year + 1);
}

QDate TKalenderPopup::FirstMonday() const
{
    return WeekToDate(WeekOfDate(QDate(m_year, m_month, 1))).date();
}

int TKalenderPopup::cellWidth() const
{
    return Box->width() / 8;
}

int TKalenderPopup::rowHeight() const
{
    return Box->height() / 6;
}

// Gives -1 until the mouse has been over the box (m_mouse starts at -1, -1). Example: x = 100
// gives 100 / 22 = 4, the Thursday column; qMin keeps a point at the right edge in column 7.
int TKalenderPopup::HoveredColumn() const
{
    return m_mouse.x() < 0 ? -1 : qMin(7, m_mouse.x() / cellWidth());
}

int TKalenderPopup::HoveredRow() const
{
    // Example: y = 40 gives 40 / 17 = 2, the second week row; row 0 is the weekday header.
    return m_mouse.y() < 0 ? -1 : qMin(5, m_mouse.y() / rowHeight());
}

void TKalenderPopup::BoxMouseMove(const QPoint& pos)
{
    m_mouse = pos;
    Box->update();
}

void TKalenderPopup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Fills the box, rules a line under the header row and, when weekLine is set, one right of the
// week column, then sets each weekday abbreviation bottom-centred 2 pixels above the bottom of its
// header cell.
void TKalenderPopup::paintBackground(QPainter& p, int cw, int rh, bool weekLine)
{
    p.fillRect(Box->rect(), backColour);
    p.setPen(lineColour);
    p.drawLine(0, rh, Box->width(), rh);
    if (weekLine)
        p.drawLine(cw, 0, cw, Box->height());
    p.setPen(Qt::black);
    for (int i = 1; i <= 7; ++i)
        DrawTextBottomCentre(p, i * cw + cw / 2, rh - 2, QLatin1String(weekdayAbbr[i - 1]));
}

// --- day calendar -----------------------------------------------------------------

namespace {
QDate startOf(const QString& text)
{
    const QDate d = StrToDate(text);
    // Text that does not parse as a date opens the calendar on today's month.
    return d.isValid() ? d : QDate::currentDate();
}
} // namespace

TFTagKalender::TFTagKalender(TTeDateEdit* edit) : TKalenderPopup(edit, startOf(edit->text()))
{
    setObjectName(QStringLiteral("FTagKalender"));
}

QDate TFTagKalender::DateUnderMouse() const
{
    const int row = HoveredRow();
    const int col = HoveredColumn();
    if (row < 1 || col < 1)
        return QDate();
    // Example: row 2, column 3 gives FirstMonday + 7 + 2, the Wednesday of the second week row.
    return FirstMonday().addDays((row - 1) * 7 + col - 1);
}

void TFTagKalender::BoxPaint(QPainter& p)
{
    const int cw = cellWidth();
    const int rh = rowHeight();
    paintBackground(p, cw, rh, true);
    const int row = HoveredRow();
    const int col = HoveredColumn();
    // The highlight marks day cells only, not the header or the week numbers.
    if (row > 0 && col > 0) {
        p.setPen(lineColour);
        p.setBrush(hoverColour);
        p.drawRoundedRect(QRect(col * cw, row * rh, cw, rh), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
    }
    const QDate m = FirstMonday();
    const QDate today = QDate::currentDate();
    QFont plain = p.font();
    QFont bold = plain;
    bold.setBold(true);
    for (int u = 0; u < 5; ++u) {
        const QDate monday = m.addDays(7 * u);
        p.setFont(bold);
        p.setPen(Qt::black);
        // The first two characters of the week text, in bold with a trailing dot, go into the week
        // column.
        DrawTextBottomCentre(p, cw / 2, (u + 2) * rh - 2, WeekOfDate(monday).left(2) + QLatin1Char('.'));
        p.setFont(plain);
        for (int i = 0; i < 7; ++i) {
            const QDate d = monday.addDays(i);
            // Today is drawn in blue; days of the neighbouring months that fill the rows are drawn
            // too, in black.
            p.setPen(d == today ? QColor(0, 0, 255) : QColor(Qt::black));
            DrawTextBottomCentre(p, (i + 1) * cw + cw / 2, (u + 2) * rh - 2, QString::number(d.day()));
        }
    }
}

void TFTagKalender::BoxClick()
{
    // the header row and the week numbers name no day
    const QDate d = DateUnderMouse();
    if (!d.isValid())
        return;
    // If the edit is already gone, nothing is written, but the popup still closes.
    if (m_edit)
        static_cast<TTeStepEdit*>(m_edit.data())->SetTextAsTyped(DateToStr(d));
    close();
}

// --- week calendar ----------------------------------------------------------------

namespace {
QDate startOfWeek(const QString& text)
{
    return WeekToDate(text).date();
}
} // namespace

TFWoKalender::TFWoKalender(TTeWoEdit* edit) : TKalenderPopup(edit, startOfWeek(edit->text()))
{
    setObjectName(QStringLiteral("FWoKalender"));
}

QDate TFWoKalender::WeekUnderMouse() const
{
    const int row = HoveredRow();
    if (row < 1)
        return QDate();
    // Any column of a week row picks that row; the result is its Monday.
    return FirstMonday().addDays((row - 1) * 7);
}

void TFWoKalender::BoxPaint(QPainter& p)
{
    const int cw = cellWidth();
    const int rh = rowHeight();
    paintBackground(p, cw, rh, true);
    const int row = HoveredRow();
    if (row > 0) {
        p.setPen(lineColour);
        p.setBrush(hoverColour);
        // The highlight spans the week column and the day cells across the box, stopping 13 pixels
        // short of its right edge.
        p.drawRoundedRect(QRect(0, row * rh, Box->width() - 13, rh), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
    }
    const QDate m = FirstMonday();
    const QString thisWeek = WeekOfDate(QDate::currentDate());
    QFont plain = p.font();
    QFont bold = plain;
    bold.setBold(true);
    for (int u = 0; u < 5; ++u) {
        const QDate monday = m.addDays(7 * u);
        const QString week = WeekOfDate(monday);
        p.setFont(bold);
        // The current week's number is blue; the day numbers stay black.
        p.setPen(week == thisWeek ? QColor(0, 0, 255) : QColor(Qt::black));
        DrawTextBottomCentre(p, cw / 2, (u + 2) * rh - 2, week.left(2) + QLatin1Char('.'));
        p.setFont(plain);
        p.setPen(Qt::black);
        for (int i = 0; i < 7; ++i)
            DrawTextBottomCentre(p, (i + 1) * cw + cw / 2, (u + 2) * rh - 2,
                                 QString::number(monday.addDays(i).day()));
    }
}

void TFWoKalender::BoxClick()
{
    const QDate d = WeekUnderMouse();
    if (!d.isValid())
        return;
    if (m_edit)
        static_cast<TTeStepEdit*>(m_edit.data())->SetTextAsTyped(WeekOfDate(d));
    close();
}
