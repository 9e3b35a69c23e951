#include "windowtestsupport.h"

#include "questions.h"
#include "teunit.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// What the box showed while it was open.
struct TShownBox {
    QString title, text, yes, no, ok;
    QWidget* owner = nullptr;
    Qt::TextFormat format = Qt::AutoText;
    QString defaultButton;
};

// Runs ask() while the next modal box is answered by key (0: the Yes button
// is clicked) and records how the box looked.
template <class TAsk>
auto answerBox(int key, TShownBox& shown, TAsk ask)
{
    QTimer::singleShot(0, qApp, [&shown, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown.title = box->windowTitle();
        shown.owner = box->parentWidget();
        shown.text = box->text();
        shown.format = box->textFormat();
        auto label = [box](QMessageBox::StandardButton b) {
            return box->button(b) ? box->button(b)->text().remove(QLatin1Char('&')) : QString();
        };
        shown.yes = label(QMessageBox::Yes);
        shown.no = label(QMessageBox::No);
        shown.ok = label(QMessageBox::Ok);
        if (box->defaultButton())
            shown.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            shown.format = l->textFormat();
        if (key == 0 && box->button(QMessageBox::Yes))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key(key ? key : int(Qt::Key_Return)));
    });
    return ask();
}

// The real boxes in place of the recorder for one test.
class TRealBoxes {
public:
    TRealBoxes() { SetMessageService(&BoxMessages()); }
    ~TRealBoxes() { SetMessageService(&Messages()); }
};

}  // namespace

// The real question and message boxes as a person meets them: what Enter
// and the buttons answer, in which language, and that a text is shown as it
// stands.
class TestKvrTeUnit : public QObject {
    Q_OBJECT
private slots:
    void questionAnswers_data()
    {
        QTest::addColumn<bool>("yesByDefault");
        QTest::addColumn<int>("key");  // 0: the Yes button is clicked
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter answers No") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Esc answers No") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Yes clicked") << false << 0 << true;
        QTest::newRow("save: Enter answers Yes") << true << int(Qt::Key_Return) << true;
        QTest::newRow("save: Esc answers No") << true << int(Qt::Key_Escape) << false;
    }
    void questionAnswers()
    {
        QFETCH(bool, yesByDefault);
        QFETCH(int, key);
        QFETCH(bool, answer);
        TShownBox shown;
        const QString text = QStringLiteral("Sie wollen wirklich einen Datensatz löschen?");
        QCOMPARE(answerBox(key, shown, [&] { return BoxMessages().Question(text, yesByDefault); }), answer);
        QCOMPARE(shown.text, text);
    }

    // The program speaks German, Qt's stock buttons included.
    void germanButtons()
    {
        TShownBox shown;
        answerBox(Qt::Key_Escape, shown, [] { return BoxMessages().Question(QStringLiteral("Frage?"), false); });
        QCOMPARE(shown.yes, QStringLiteral("Ja"));
        QCOMPARE(shown.no, QStringLiteral("Nein"));
        QCOMPARE(shown.title, QStringLiteral("Warnung"));
        answerBox(Qt::Key_Return, shown, [] {
            BoxMessages().Message(QStringLiteral("Hinweis"), false);
            return true;
        });
        QCOMPARE(shown.ok, QStringLiteral("OK"));
        QCOMPARE(QLocale().language(), QLocale::German);
    }

    // A box opens over the window it asks for, also while no window is
    // active: a box has just closed and the window system has not given
    // the activation back (the second of two questions came mid-screen).
    void boxOverItsWindow_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("the window active") << true;
        QTest::newRow("no window active yet") << false;
    }
    void boxOverItsWindow()
    {
        QFETCH(bool, active);
        QDialog window;
        window.resize(400, 300);
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        QVERIFY(WaitActive(&window));
        if (!active)
            QApplication::setActiveWindow(nullptr);
        QCOMPARE(QApplication::activeWindow() == &window, active);
        TShownBox shown;
        answerBox(Qt::Key_Escape, shown, [] { return BoxMessages().Question(QStringLiteral("Frage?"), false); });
        QCOMPARE(shown.owner, &window);
        answerBox(Qt::Key_Return, shown, [] {
            BoxMessages().Message(QStringLiteral("Hinweis"), false);
            return true;
        });
        QCOMPARE(shown.owner, &window);
    }

    // Every question the program can ask, through the real box: Enter
    // answers Yes only where No would throw away what was typed.
    void everyQuestion_data()
    {
        QTest::addColumn<int>("question");
        for (int i = 0; i < int(TQuestion::End); ++i)
            QTest::newRow(QuestionEntry(TQuestion(i)).Text) << i;
    }
    void everyQuestion()
    {
        QFETCH(int, question);
        const TQuestion q = TQuestion(question);
        QCOMPARE(int(QuestionEntry(q).Id), question);
        const TConsequence c = QuestionEntry(q).Consequence;
        const bool enterSaves = c == TConsequence::NoDiscards;
        QCOMPARE(YesByDefault(c), enterSaves);
        // every placeholder of the text is filled
        const QString text = QuestionText(q, {"A", "B", "C", "D"});
        QVERIFY2(!text.contains(QRegularExpression("%\\d")), qPrintable(text));
        TRealBoxes real;
        TShownBox shown;
        QCOMPARE(answerBox(Qt::Key_Return, shown, [&] { return AskYesNo(q, {"A", "B", "C", "D"}); }), enterSaves);
        QCOMPARE(shown.defaultButton, enterSaves ? shown.yes : shown.no);
        // a carriage return starts a new line in the box
        QCOMPARE(shown.text, QString(text).replace('\r', '\n'));
    }
    void questionTableComplete()
    {
        QCOMPARE(QuestionTable().size(), int(TQuestion::End));
        QSet<QString> texts;
        for (const TQuestionEntry& e : QuestionTable())
            texts.insert(QString::fromUtf8(e.Text));
        QCOMPARE(texts.size(), int(TQuestion::End));
    }
    // An argument is put in as it stands, even one that looks like a
    // placeholder.
    void questionArguments()
    {
        QCOMPARE(QuestionText(TQuestion::SwapWeeks, {"%2", "07/2008"}),
                 QStringLiteral("Woche %2 mit Woche 07/2008 austauschen?\rEs werden alle Daten im ITP überschrieben!!!"));
        QCOMPARE(QuestionText(TQuestion::DeleteGroup, {"<b>A&B</b>"}),
                 QStringLiteral("Sie wollen wirklich die Gruppe <b>A&B</b> löschen?"));
    }

    // A file or athlete name in a message or question is shown as it
    // stands, never read as markup (a picture tag would load the file).
    void textAsItStands_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QString>("name");
        QTest::newRow("message, bold") << false << "<b>Bauer</b>";
        QTest::newRow("question, bold") << true << "<b>Bauer</b>";
        QTest::newRow("message, picture") << false << "<img src=/dev/zero>";
        QTest::newRow("question, picture") << true << "<img src=/dev/zero>";
    }
    void textAsItStands()
    {
        QFETCH(bool, question);
        QFETCH(QString, name);
        // a box that took markup would read /dev/zero for good: the picture
        // rows run only once the harmless rows have shown plain boxes
        static bool plainSeen = true;
        if (name.contains("img") && !plainSeen)
            QSKIP("the boxes read markup");
        const QString text = "Die Datei " + name + " kann nicht geschrieben werden.";
        TShownBox shown;
        answerBox(Qt::Key_Escape, shown, [&] {
            if (question)
                return BoxMessages().Question(text, false);
            BoxMessages().Message(text, false);
            return true;
        });
        plainSeen = plainSeen && shown.format == Qt::PlainText;
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.text, text);
    }
};

LOM_WINDOW_TEST_MAIN(TestKvrTeUnit)
#include "tst_teunit.moc"
