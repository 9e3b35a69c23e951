#include "windowtestsupport.h"

#include "teunit.h"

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
        QTest::addColumn<bool>("save");  // a question whose No discards typed data
        QTest::addColumn<int>("key");    // 0: the Yes button is clicked
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter answers No") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Esc answers No") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Yes clicked") << false << 0 << true;
        QTest::newRow("save: Enter answers Yes") << true << int(Qt::Key_Return) << true;
        QTest::newRow("save: Esc answers No") << true << int(Qt::Key_Escape) << false;
    }
    void questionAnswers()
    {
        QFETCH(bool, save);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            if (key)
                QTest::keyClick(box, Qt::Key(key));
            else
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        const QString text = QStringLiteral("Sie wollen wirklich einen Datensatz löschen?");
        QCOMPARE(save ? BoxMessages().SaveQuestion(text) : BoxMessages().Question(text), answer);
        QCOMPARE(shown, QStringLiteral("Sie wollen wirklich einen Datensatz löschen?"));
    }
};

LOM_WINDOW_TEST_MAIN(TestKvrTeUnit)
#include "tst_teunit.moc"
