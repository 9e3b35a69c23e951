/*
 * Checks which characters a line edit, a plain text edit and a rich text edit keep when text is
 * typed key by key or inserted at once, and what message a refused character leaves. One form
 * holding the three editors is built and shown once for the whole run, and init() empties them and
 * the message recorder before each row. Each row runs against all three editors in turn: it
 * compares the editor's text with what must be kept, expects exactly one message naming the
 * refused character (none when nothing is refused), and then types "z".
 */
#include "windowtestsupport.h"

#include "textguard.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Types the text key by key, letters outside ASCII as a keyboard layout
// that has them would send them.
void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick, so Qt derives the key code from the character. Any
        // other character is sent as Qt::Key_unknown carrying only its text, so the editor sees it
        // arrive as one typed key.
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace

class TestTextGuard : public QObject {
    Q_OBJECT

    QWidget form;
    // These three are created in initTestCase and owned by form through its layout, so they stay
    // valid for every test.
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* memo = nullptr;

private slots:
    void initTestCase()
    {
        auto* l = new QVBoxLayout(&form);
        l->addWidget(line = new QLineEdit);
        l->addWidget(plain = new QPlainTextEdit);
        l->addWidget(memo = new QTextEdit);
        form.show();
        QVERIFY(WaitExposed(&form));
    }
    // Clearing before each row lets every row start from an empty editor and an empty message
    // list.
    void init()
    {
        line->clear();
        plain->clear();
        memo->clear();
        Messages().Clear();
    }

    void typedOrPasted_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("refused");
        // The refused column holds a fragment that the one message must contain: the character in
        // quotes and its code point. An empty value means no message at all.
        QTest::newRow("typed Cyrillic") << true << QString::fromUtf8("aЖb") << "ab" << QString::fromUtf8("\"Ж\" (U+0416)");
        QTest::newRow("typed Windows-1252 letters") << true << QString::fromUtf8("5 € – „x“") << QString::fromUtf8("5 € – „x“")
                                                    << QString();
        QTest::newRow("pasted emoji") << false << QString::fromUtf8("x😀€y") << QString::fromUtf8("x€y")
                                      << QString::fromUtf8("\"😀\" (U+1F600)");
        // For NUL the message is only required to name the code point, with no quoted character.
        QTest::newRow("pasted NUL") << false << QString("a") + QChar(0) + "b" << "ab" << "U+0000";
    }
    void typedOrPasted()
    {
        QFETCH(bool, typed);
        QFETCH(QString, input);
        QFETCH(QString, kept);
        QFETCH(QString, refused);
        for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(plain), static_cast<QWidget*>(memo)}) {
            Messages().Clear();
            w->setFocus();
            if (typed)
                type(w, input);
            else if (w == line)
                line->insert(input);
            else if (w == plain)
                plain->insertPlainText(input);
            else
                memo->insertPlainText(input);
            // Each editor type reports its content through a different getter.
            const QString now = w == line ? line->text() : w == plain ? plain->toPlainText() : memo->toPlainText();
            QCOMPARE(now, kept);
            if (refused.isEmpty()) {
                QVERIFY(Messages().Texts.isEmpty());
            } else {
                QCOMPARE(Messages().Texts.size(), 1);
                QVERIFY2(Messages().Texts.first().contains(refused), qPrintable(Messages().Texts.first()));
            }
            // typing goes on where the refused character was
            QTest::keyClicks(w, "z");
            const QString after = w == line ? line->text() : w == plain ? plain->toPlainText() : memo->toPlainText();
            QCOMPARE(after, kept + "z");
        }
    }
};

LOM_WINDOW_TEST_MAIN(TestTextGuard)
#include "tst_textguard.moc"
