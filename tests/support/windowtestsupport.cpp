#include "windowtestsupport.h"
#include "testseam.h"

#include "forms.h"
#include "mysqlobj.h"
#include "pageview.h"
#include "printseam.h"
#include "textguard.h"

#include <QEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QThread>
#include <QListWidget>
#include <QWidget>
#include <QWindow>

namespace {

// Tests drive windows as a person does: a key press or click that a test
// sends to a control nobody can see or use fails the test and is dropped, so
// no test passes on a control that is out of reach. Only presses are judged:
// a release may follow a press that closed the window.
class TReachableInput : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (!event->spontaneous()
            || (t != QEvent::KeyPress && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick))
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || (w->isVisible() && w->isEnabled()))
            return false;
        const QByteArray what = QByteArray(t == QEvent::KeyPress ? "typed into " : "clicked on ")
            + (w->isVisible() ? "disabled " : "hidden ") + w->metaObject()->className() + " \""
            + w->objectName().toUtf8() + "\"";
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        return true;
    }
};
}  // namespace

bool InitWindowTestEnvironment()
{
    if (!InitTestEnvironment())
        return false;
    InstallTextGuard();
    InstallWindowSizeGuard();
    static TReachableInput reachable;
    qApp->installEventFilter(&reachable);
    return true;
}

bool WaitExposed(QWidget* w)
{
    return LOM_WAIT(w->window()->windowHandle() && w->window()->windowHandle()->isExposed());
}

bool WaitActive(QWidget* w)
{
    return LOM_WAIT(w->window()->windowHandle() && w->window()->windowHandle()->isActive());
}

TPageSeam& TTestSeam::Page()
{
    return TPageSeams::s_seam;
}

THeldBuilds::THeldBuilds() : m_previous(TTestSeam::Db().AfterStatement)
{
    TTestSeam::Db().AfterStatement = [this] {
        if (QThread::currentThread() == qApp->thread())
            return;
        ++m_statements;
        m_held = true;
        // the test releases from the main thread; this is a worker's wait for it
        while (!m_release)
            QThread::msleep(1);
    };
}

THeldBuilds::~THeldBuilds()
{
    m_release = true;
    TTestSeam::Db().AfterStatement = m_previous;
}

TPrintSeam& TTestSeam::Print()
{
    return TPrintSeams::s_seam;
}

THeldPrintParts::THeldPrintParts(int from) : m_gate(std::make_shared<TGate>()), m_previous(TTestSeam::Print().PartRead)
{
    TTestSeam::Print().PartRead = [gate = m_gate, from](int part) {
        if (part < from)
            return;
        ++gate->held;
        // the test releases from the main thread; this is a reader's wait for it
        while (!gate->release)
            QThread::msleep(1);
        --gate->held;
    };
}

THeldPrintParts::~THeldPrintParts()
{
    Release();
    TTestSeam::Print().PartRead = m_previous;
}

bool QueueKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = w ? w->window()->windowHandle() : nullptr;
    if (!window || w->window()->focusWidget() != w)
        return false;
    QueueKey(window, key, QString(), modifiers);
    return true;
}

bool QueueTyping(QWidget* w, const QString& text)
{
    QWindow* window = w ? w->window()->windowHandle() : nullptr;
    if (!window || w->window()->focusWidget() != w)
        return false;
    // Qt's key codes of Latin-1 characters are their upper-case code points
    for (const QChar c : text)
        QueueKey(window, c.toUpper().unicode(), QString(c));
    return true;
}

void DoubleClickItem(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    if (!item) {
        QTest::qFail(qPrintable(QStringLiteral("no row %1 in %2").arg(row).arg(list->objectName())), __FILE__, __LINE__);
        return;
    }
    list->scrollToItem(item);
    const QPoint p = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p);
}

void OnModalWindow(std::function<bool(QWidget*)> isIt, std::function<void(QWidget*)> action)
{
    const auto running = [] { return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag(); };
    auto* look = new QTimer(qApp);
    QObject::connect(look, &QTimer::timeout, [look, running, asked = running(), isIt, action] {
        QWidget* w = QApplication::activeModalWidget();
        const bool over = running() != asked;
        if (!over && (!w || !isIt(w)))
            return;
        look->stop();
        look->deleteLater();
        if (!over)
            action(w);
    });
    // (a modal window runs a loop of its own: its timers look for it)
    look->start(10);
}

void ChooseFileInDialog(const QString& file)
{
    OnModal<QFileDialog>([file](QFileDialog* dialog) {
        // the name as if typed (typing a whole path key by key would open
        // the name completion, which takes the Enter), then "Save"
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name || !name->isVisible()) {
            QTest::qFail("the file dialog has no name field", __FILE__, __LINE__);
            dialog->reject();
            return;
        }
        name->setText(file);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!save)
            save = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!save) {
            QTest::qFail("the file dialog has no button to accept it", __FILE__, __LINE__);
            dialog->reject();
            return;
        }
        QTest::mouseClick(save, Qt::LeftButton);
    });
}
