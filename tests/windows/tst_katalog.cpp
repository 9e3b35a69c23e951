/*
 * Tests the exercise catalogue, which places each number 1 to 45 in a cell by kind, row and
 * column, and the two line edits that accept such numbers only from their popup grids.
 * initTestCase builds one window shared by all tests, holding a plain QLineEdit as a focus target
 * and both edits. It waits until the window is active so that focus and key input reach it.
 */
#include "windowtestsupport.h"

#include "katalog.h"
#include "paintbox.h"
#include "teuebedit.h"
#include "uebkatalog.h"

#include <QClipboard>
#include <QLabel>
#include <QVBoxLayout>

class TestKatalog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        w = new QWidget;
        auto* l = new QVBoxLayout(w);
        other = new QLineEdit(w);
        ueb = new TTeUebEdit(w);
        amkt = new TTeAMKTEdit(w);
        l->addWidget(other);
        l->addWidget(ueb);
        l->addWidget(amkt);
        w->show();
        w->activateWindow();
        QVERIFY(WaitActive(w));
    }
    void cleanupTestCase() { delete w; }

    void table()
    {
        // Numbers outside 1 to 45, such as 0 and 46, give an empty name.
        QCOMPARE(UebName(23), QString("Kraftreißen"));
        QCOMPARE(UebName(45), QString("weitere AMKT-Übungen"));
        QCOMPARE(UebName(28), QString("Standumsetzen/-stoßen"));
        QCOMPARE(UebName(46), QString());
        QCOMPARE(UebName(0), QString());
        // every number 1..45 once, in its own catalogue
        QSet<int> seen;
        for (const TKatalogEintrag& e : Katalog()) {
            QVERIFY(!seen.contains(e.Nummer));
            seen.insert(e.Nummer);
            QVERIFY(e.Zeile < KatalogZeilen(e.Art) && e.Spalte < KatalogSpalten);
            QCOMPARE(KatalogZelle(e.Art, e.Zeile, e.Spalte), &e);
            const bool isAmkt = e.Nummer == 32 || e.Nummer == 33 || e.Nummer >= 37;
            QCOMPARE(IsAMKTUebung(e.Nummer), isAmkt);
        }
        QCOMPARE(seen.size(), 45);
        // UebKomplex maps an exercise to its complex, or 0 for exercises outside any.
        QCOMPARE(UebKomplex(1), 1);
        QCOMPARE(UebKomplex(17), 4);
        QCOMPARE(UebKomplex(29), 7);
        QCOMPARE(UebKomplex(30), 0);
        QCOMPARE(UebKomplex(40), 0);
        QVERIFY(!KatalogZelle(TKatalogArt::Ueb, 2, 2));  // K3 has two exercises
    }

    void uebPicker()
    {
        ueb->setText("5");
        TFKatalogPopup* k = ueb->OpenKatalog();
        QVERIFY(qobject_cast<TFUebKatalog*>(k));
        // The box is 7 columns by 8 rows, so cw = 176 / 7 = 25 and rh = 136 / 8 = 17.
        QCOMPARE(k->size(), QSize(186, 165));
        TPaintBox* box = k->findChild<TPaintBox*>("Box");
        QCOMPARE(box->size(), QSize(176, 136));
        const int cw = box->width() / 7, rh = box->height() / 8;
        auto* title = k->findChild<QLabel*>("LTitel");
        // The point (27, 87) falls in column 1 and row 5, since 87 / 17 = 5,1.
        k->BoxMouseMove(QPoint(cw + 2, 5 * rh + 2));  // row K6, second cell
        QCOMPARE(title->text(), QString("Kraftreißen"));
        // grab() renders the box so its paint code runs with a hovered cell.
        box->grab();
        // beyond the last row and column: the last ones (empty there)
        k->BoxMouseMove(QPoint(box->width() + 40, box->height() + 40));
        QCOMPARE(k->HoveredColumn(), 6);
        QCOMPARE(k->HoveredRow(), 7);
        QCOMPARE(title->text(), QString());
        // QPointer turns null once the popup is deleted, which a click on a cell should cause.
        QPointer<TFKatalogPopup> guard(k);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(cw + 2, 5 * rh + 2));
        LOM_TRY_VERIFY(!guard);
        QCOMPARE(ueb->text(), QString("23"));
        // an empty cell of row 3 puts in the first number
        ueb->ButtonAction()->trigger();
        k = ueb->findChild<TFKatalogPopup*>();
        box = k->findChild<TPaintBox*>("Box");
        guard = k;
        // The point (127, 36) falls in column 5 and row 2.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5 * cw + 2, 2 * rh + 2));
        LOM_TRY_VERIFY(!guard);
        QCOMPARE(ueb->text(), QString("1"));
        // Esc closes without a choice
        ueb->setText("7");
        guard = ueb->OpenKatalog();
        QTest::keyClick(guard, Qt::Key_Escape);
        LOM_TRY_VERIFY(!guard);
        QCOMPARE(ueb->text(), QString("7"));
    }

    void amktPicker()
    {
        // A newly built AMKT edit starts at 32.
        QCOMPARE(TTeAMKTEdit().text(), QString("32"));
        TFKatalogPopup* k = amkt->OpenKatalog();
        QVERIFY(qobject_cast<TFAMKTKatalog*>(k));
        TPaintBox* box = k->findChild<TPaintBox*>("Box");
        QCOMPARE(box->size(), QSize(176, 35));
        const int cw = box->width() / 7;
        // The point (152, 30) falls in column 6, where exercise 45 sits.
        k->BoxMouseMove(QPoint(6 * cw + 2, 30));
        QCOMPARE(k->findChild<QLabel*>("LTitel")->text(), QString("weitere AMKT-Übungen"));
        QPointer<TFKatalogPopup> guard(k);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6 * cw + 2, 2));  // empty cell of row 1
        LOM_TRY_VERIFY(!guard);
        QCOMPARE(amkt->text(), QString("32"));
    }

    void editsRefuseTyping()
    {
        // Both edits get the same checks, each starting with focus on the plain edit.
        for (QLineEdit* e : {static_cast<QLineEdit*>(ueb), static_cast<QLineEdit*>(amkt)}) {
            other->setFocus();
            e->setText("12");
            // clicks into the field neither focus nor move the caret
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, e->height() / 2));
            QVERIFY(!e->hasFocus());
            e->setFocus();
            e->setCursorPosition(2);
            // Digits, letters and signs typed here are all ignored.
            QTest::keyClicks(e, "3a+-");
            QCOMPARE(e->text(), QString("12"));
            QApplication::clipboard()->setText("45");
            // Pasting with Ctrl+V is ignored too.
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(e->text(), QString("12"));
            // Backspace does delete: with the caret at 2, 12 becomes 1.
            QTest::keyClick(e, Qt::Key_Backspace);
            QCOMPARE(e->text(), QString("1"));
        }
    }

private:
    // Parent of the other three widgets, so deleting it in cleanupTestCase frees them too.
    QWidget* w = nullptr;
    QLineEdit* other = nullptr;
    TTeUebEdit* ueb = nullptr;
    TTeAMKTEdit* amkt = nullptr;
};

LOM_WINDOW_TEST_MAIN(TestKatalog)
#include "tst_katalog.moc"
