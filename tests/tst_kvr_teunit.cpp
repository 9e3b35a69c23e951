/*
 * Checks BoxMessages().Question against the real modal box. Question does not return until the box
 * is answered, so the answer is queued on a zero-delay timer. The timer fires inside the box's own
 * event loop, where it finds the box, keeps its text and then answers by key or by clicking Yes.
 * The test then compares the returned bool and the text that was shown.
 */
#include "testsupport.h"

#include "kvr_teunit.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// The real question box as a person meets it: what Enter and what the Yes
// button answer.
class TestKvrTeUnit : public QObject {
    Q_OBJECT
private slots:
    void questionAnswers_data()
    {
        QTest::addColumn<int>("key");  // 0: the Yes button is clicked
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter answers No") << int(Qt::Key_Return) << false;
        QTest::newRow("Esc answers No") << int(Qt::Key_Escape) << false;
        QTest::newRow("Yes clicked") << 0 << true;
    }
    void questionAnswers()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        QString shown;
        // The lambda can capture key and shown by reference because Question blocks until the
        // lambda has run. A missing box fails the test inside the lambda.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            if (key)
                QTest::keyClick(box, Qt::Key(key));
            else
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        // The Enter row expects No, so the box must not make Yes the button that Enter triggers.
        // Only a click on Yes gives true.
        QCOMPARE(BoxMessages().Question(QStringLiteral("Sie wollen wirklich einen Datensatz löschen?")), answer);
        QCOMPARE(shown, QStringLiteral("Sie wollen wirklich einen Datensatz löschen?"));
    }
};

LOM_TEST_MAIN(TestKvrTeUnit)
#include "tst_kvr_teunit.moc"
