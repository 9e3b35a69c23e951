#include "testepedit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

TTeStepEdit::TTeStepEdit(QWidget* parent) : QLineEdit(parent)
{
    // an empty context menu of its own: a right click steps instead
    setContextMenuPolicy(Qt::PreventContextMenu);
    // dropped text would bypass the character filter
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, &TTeStepEdit::noteChange);
}

void TTeStepEdit::setAutoSeparator(QChar sep, const QString& pattern)
{
    m_autoSep = sep;
    m_autoSepPattern = pattern;
}

namespace {
// the order of the person's changes over every edit
quint64 typedChanges = 0;
}  // namespace

void TTeStepEdit::noteChange(const QString& t)
{
    const QString before = m_lastText;
    m_lastText = t;
    if (m_userChange) {
        m_dirty = true;
        m_refused = false;
        m_typedOrder = ++typedChanges;
    } else if (!m_settling) {
        // a text the window sets is its own, checked or not
        m_dirty = false;
        m_refused = false;
        m_typedOrder = 0;
    }
    // the separator goes behind a text that grew into its place; only where
    // the form has its separator: a short form typed with separators of its
    // own ("1.2.07") is left as typed
    if (!m_autoSepPattern.isEmpty() && t.size() > before.size()) {
        const QRegularExpression form(QRegularExpression::anchoredPattern(m_autoSepPattern));
        if (form.match(t).hasMatch()) {
            setText(t + m_autoSep);
            setCursorPosition(int(text().size()));
        }
    }
}

void TTeStepEdit::SetTextAsTyped(const QString& t)
{
    asTyped([&] { setText(t); });
}

void TTeStepEdit::setTextAsSet(const QString& t)
{
    const QScopedValueRollback<bool> own(m_userChange, false);
    setText(t);
}

bool TTeStepEdit::Settle()
{
    if (!m_dirty || m_settling)
        return true;
    m_settling = true;
    const bool ok = Check();
    m_settling = false;
    if (ok) {
        m_dirty = false;
        return true;
    }
    // the person corrects what he typed: a typo of one digit is mended by
    // one key, and the text before his change may be no better
    m_refused = true;
    FocusForCorrection();
    return false;
}

void TTeStepEdit::FocusForCorrection()
{
    selectAll();
    // not while the focus is on its way elsewhere: it comes back below
    if (!m_leaving)
        setFocus(Qt::OtherFocusReason);
    // once more when the message is gone (its window made active again: the
    // box may have left none active)
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

bool TTeStepEdit::AcceptChar(QChar) const
{
    return true;
}

QString TTeStepEdit::FilterText(const QString& text) const
{
    QString out;
    for (const QChar c : text)
        if (AcceptChar(c))
            out += c;
    return out;
}

void TTeStepEdit::setMouseMode(TMouseMode mode)
{
    m_mouseMode = mode;
    if (mode == TMouseMode::Ignore)
        setFocusPolicy(Qt::TabFocus);
}

void TTeStepEdit::addButton(const QIcon& icon, const QString& toolTip)
{
    m_button = addAction(icon, QLineEdit::TrailingPosition);
    m_button->setToolTip(toolTip);
    connect(m_button, &QAction::triggered, this, [this] { ButtonClick(); });
}

void TTeStepEdit::ClickStep(int, bool up)
{
    KeyStep(up);
}

void TTeStepEdit::KeyStep(bool) {}

int TTeStepEdit::textOriginX() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    // QLineEdit keeps two pixels between its contents rectangle and the text
    return r.left() + textMargins().left() + 2;
}

int TTeStepEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TTeStepEdit::keyPressEvent(QKeyEvent* e)
{
    asTyped([&] { typedKey(e); });
}

void TTeStepEdit::typedKey(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) {
            const QString t = FilterText(QApplication::clipboard()->text());
            if (!t.isEmpty())
                insert(t);
        }
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        if (EscapeKey())
            e->accept();
        else
            e->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // a refused text goes no further: no default button acts on it
        if (!Settle()) {
            e->accept();
            return;
        }
        Leaving();  // inside the person's key: a tidied text stays his
        if (m_enterPassed)
            QLineEdit::keyPressEvent(e);
        else
            e->ignore();  // left to the window (default button)
        return;
    default:
        break;
    }
    const QString t = e->text();
    if (t.size() == 1 && t.at(0).isPrint()) {
        const QChar c = t.at(0);
        if (m_plusMinus && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            KeyStep(c == QLatin1Char('+'));
            e->accept();
            return;
        }
        if (c == m_autoSep && !m_autoSep.isNull() && !hasSelectedText() && cursorPosition() > 0
            && text().at(cursorPosition() - 1) == c) {
            e->accept();  // the edit has placed it already
            return;
        }
        if (AcceptChar(c))
            QLineEdit::keyPressEvent(e);
        else
            e->accept();  // dropped
        return;
    }
    if (t.size() > 1) {
        // a composed key may carry several characters
        const QString f = FilterText(t);
        if (!f.isEmpty() && !isReadOnly())
            insert(f);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TTeStepEdit::inputMethodEvent(QInputMethodEvent* e)
{
    asTyped([&] { typedInput(e); });
}

void TTeStepEdit::typedInput(QInputMethodEvent* e)
{
    const QString f = FilterText(e->commitString());
    if (f == e->commitString()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent filtered(QString(), e->attributes());
    filtered.setCommitString(f, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

void TTeStepEdit::mousePressEvent(QMouseEvent* e)
{
    // Mouse presses never reach QLineEdit: no caret move, no selection, and
    // no middle-button paste past the filter.
    e->accept();
    if (m_mouseMode == TMouseMode::Ignore)
        return;
    const bool up = e->button() == Qt::LeftButton;
    const bool down = e->button() == Qt::RightButton;
    if (!up && !down)
        return;
    if (!hasFocus() || m_focusByClick) {
        m_focusByClick = false;
        setFocus(Qt::MouseFocusReason);
        m_focusByClick = false;
        return;
    }
    asTyped([&] { ClickStep(qRound(e->position().x()) - textOriginX(), up); });
}

void TTeStepEdit::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
}

void TTeStepEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // widgets get the second click of a double click as this event instead
    // of a press: it steps like any click
    mousePressEvent(e);
}

void TTeStepEdit::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();  // no drag selection
}

void TTeStepEdit::focusInEvent(QFocusEvent* e)
{
    if (e->reason() == Qt::MouseFocusReason) {
        // the press that brought the focus arrives right after this event
        m_focusByClick = true;
        QTimer::singleShot(0, this, [this] { m_focusByClick = false; });
    }
    const int caret = cursorPosition();
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(e);
    if (!m_autoSelect && !hadSelection && hasSelectedText())
        setCursorPosition(caret);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        Entering();
}

bool TTeStepEdit::EscapeKey()
{
    // An empty edit has nothing to empty: Esc goes on to the window.
    if (!m_escEmpties || text().isEmpty())
        return false;
    clear();
    return true;
}

void TTeStepEdit::focusOutEvent(QFocusEvent* e)
{
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    QLineEdit::focusOutEvent(e);
    // switching to another program or opening a pop-up is not leaving
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    // Qt names the widget that takes the focus before this edit hears of
    // it: on the way to cancel or close, a text that would be refused is
    // dropped instead, and what stands is checked without a word
    if (LeavesInput(QApplication::focusWidget()))
        Discard();
    if (Settle())
        asTyped([&] { Leaving(); });  // the tidied text stays the person's
}

void TTeStepEdit::showEvent(QShowEvent* e)
{
    QLineEdit::showEvent(e);
    // the window's closing (its close box, Alt+F4) comes to the window
    // alone; installed again it stays one filter
    window()->installEventFilter(this);
}

bool TTeStepEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Close && watched == window())
        Discard();
    return QLineEdit::eventFilter(watched, e);
}

bool LeavesInput(const QWidget* w)
{
    static const QStringList names = {QStringLiteral("BAbbruch"), QStringLiteral("BAbbrechen"),
                                      QStringLiteral("BCancel"), QStringLiteral("BSchliessen"),
                                      QStringLiteral("BClose")};
    return qobject_cast<const QAbstractButton*>(w) && names.contains(w->objectName());
}

QIcon KalenderIcon(bool week)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    p.setPen(QColor(80, 80, 80));
    if (week) {
        p.fillRect(3, 9, 10, 2, QColor(108, 188, 248));
    } else {
        for (int y = 7; y <= 12; y += 2)
            for (int x = 3; x <= 12; x += 3)
                p.drawPoint(x, y);
    }
    return QIcon(pm);
}

QIcon KatalogIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    for (int x = 3; x <= 11; x += 4)
        p.drawRect(x, 10, 2, 2);
    return QIcon(pm);
}

void PlacePopup(QWidget* popup, const QWidget* anchor)
{
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    const QPoint bottom = anchor->mapToGlobal(QPoint(0, anchor->height()));
    QScreen* screen = anchor->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize s = popup->size();
    int x = topLeft.x() + 3;
    if (x + s.width() > area.right() + 1)
        x = area.right() + 1 - s.width() - 3;
    if (x < area.left())
        x = area.left();
    int y = bottom.y() + 3;
    if (y + s.height() > area.bottom() + 1)
        y = topLeft.y() - s.height();
    if (y < area.top())
        y = area.top();
    popup->move(x, y);
}
