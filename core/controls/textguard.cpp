/*
 * Installs one application-wide event filter that hooks each widget at its first Polish event.
 * Line edits and memos get handlers that strip characters the database cannot store. Labels set to
 * automatic format are switched to plain text. One dynamic property marks a widget as hooked, and
 * another holds a memo's character bound, which is read at every change. Both handlers rewrite the
 * text, put the cursor where it sits among the kept characters and show one message.
 */
#include "textguard.h"

#include "message.h"
#include "windows1252.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

const char* const kGuarded = "lomTextGuarded";
const char* const kMaxLength = "lomMaxLength";

// A surrogate pair is shown and coded as one code point; a NUL or control character is given only
// by its code, so a tab gives just U+0009.
QString describe(const QString& text, qsizetype at)
{
    const QChar c = text[at];
    uint code = c.unicode();
    QString shown(c);
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(c, text[at + 1]);
        shown = text.mid(at, 2);
    }
    if (c.isNull() || c.category() == QChar::Other_Control)
        shown.clear();
    const QString hex = QStringLiteral("U+") + QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    return shown.isEmpty() ? hex : QStringLiteral("\"%1\" (%2)").arg(shown, hex);
}

// The count of storable characters before position pos: where the cursor
// goes after the refused ones are taken out.
int keptBefore(const QString& text, int pos)
{
    return int(StorableText(text.left(pos)).size());
}

void guardLineEdit(QLineEdit* e)
{
    // textEdited fires only for the user's edits, so the setText below does not run this again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        if (FirstUnstorableChar(text) < 0)
            return;
        const QString message = UnstorableCharMessage(text);
        // Taken before setText, which moves the cursor to the end.
        const int cursor = keptBefore(text, e->cursorPosition());
        e->setText(StorableText(text));
        e->setCursorPosition(cursor);
        ShowMsg(message);
    });
}

template <class Edit>
void guardMemo(Edit* e)
{
    // textChanged fires again for the setPlainText below; that pass finds nothing to strip or cut
    // and returns at the empty message.
    QObject::connect(e, &Edit::textChanged, e, [e]() {
        if (e->isReadOnly())
            return;
        QString text = e->toPlainText();
        int cursor = e->textCursor().position();
        QString message;
        if (FirstUnstorableChar(text) >= 0) {
            message = UnstorableCharMessage(text);
            cursor = keptBefore(text, cursor);
            text = StorableText(text);
        }
        // a memo bound to a column holds no more than the column: what was
        // typed or pasted last goes first
        const int width = e->property(kMaxLength).toInt();
        if (width > 0 && text.size() > width) {
            const int excess = int(text.size()) - width;
            // The cut ends at the cursor, where the last typing or paste ended. With width 10, 13
            // characters and the cursor at 8, the excess is 3, characters 5 to 7 go, and the
            // cursor lands on 5.
            const int from = qMax(0, cursor - excess);
            text.remove(from, qMin(excess, int(text.size()) - from));
            cursor = from;
            if (message.isEmpty())
                message = QStringLiteral("Der Text darf höchstens %1 Zeichen lang sein.").arg(width);
        }
        if (message.isEmpty())
            return;
        e->setPlainText(text);
        QTextCursor c = e->textCursor();
        c.setPosition(qMin(cursor, int(text.size())));
        e->setTextCursor(c);
        ShowMsg(message);
    });
}

class TTextGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        // A widget may be polished more than once; the property keeps it from being hooked twice.
        if (ev->type() == QEvent::Polish && o->isWidgetType() && !o->property(kGuarded).toBool()) {
            if (auto* line = qobject_cast<QLineEdit*>(o)) {
                o->setProperty(kGuarded, true);
                guardLineEdit(line);
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(o)) {
                o->setProperty(kGuarded, true);
                guardMemo(plain);
            } else if (auto* rich = qobject_cast<QTextEdit*>(o)) {
                o->setProperty(kGuarded, true);
                guardMemo(rich);
            } else if (auto* label = qobject_cast<QLabel*>(o)) {
                o->setProperty(kGuarded, true);
                // a tool tip is a label window of Qt's own, formatted per tip
                if (label->textFormat() == Qt::AutoText && !label->isWindow())
                    label->setTextFormat(Qt::PlainText);
            }
        }
        return false;
    }
};

}  // namespace

QString UnstorableCharMessage(const QString& text)
{
    const qsizetype at = FirstUnstorableChar(text);
    if (at < 0)
        return QString();
    return QStringLiteral("Das Zeichen %1 kann nicht gespeichert werden und wurde entfernt.").arg(describe(text, at));
}

void SetMemoMaxLength(QWidget* memo, int width)
{
    memo->setProperty(kMaxLength, width);
}

void InstallTextGuard()
{
    // If the application deletes the guard, the QPointer reads as null, so a later call installs a
    // new one.
    static QPointer<TTextGuard> guard;
    if (guard || !qApp)
        return;
    guard = new TTextGuard(qApp);
    qApp->installEventFilter(guard);
}
