#include "testsupport.h"

#include "kvr_inifile.h"
#include "kvr_mysqlobj.h"
#include "kvr_unit.h"

#include <QEvent>
#include <QWidget>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> scratch;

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

TRecordingMessages& Messages()
{
    static TRecordingMessages recorder;
    return recorder;
}

QString TestProgramDir()
{
    return scratch ? scratch->path() : QString();
}

bool InitTestEnvironment()
{
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        return false;
    SetProgramPath(scratch->path() + QStringLiteral("/lomviraxp"));
    SetWorkDir(scratch->path());
    SetMessageService(&Messages());
    TeMessage = &Messages();
    if (!StartServer()) {
        qWarning("embedded server did not start: %s", qPrintable(Messages().Texts.join(QLatin1Char('|'))));
        return false;
    }
    Messages().Clear();
    static TReachableInput reachable;
    qApp->installEventFilter(&reachable);
    return true;
}

void DoneTestEnvironment()
{
    StopServer();
    scratch.reset();
}

bool OpenSharedConnections()
{
    return OpenSharedConnections(QStringLiteral("tester"), QString());
}

bool OpenSharedConnections(const QString& user, const QString& password)
{
    IniFile = new TIniFile(ConfigFileName());
    Mysql = new TMysqlObj;
    Mysql2 = new TMysqlObj;
    return Mysql->Connect(QStringLiteral("localhost"), user, password, QStringLiteral("zudevivid"), true)
        && Mysql2->Connect(QStringLiteral("localhost"), user, password, QStringLiteral("zudevivid"), false);
}

void CloseSharedConnections()
{
    delete Mysql2;
    delete Mysql;
    Mysql = Mysql2 = nullptr;
    delete IniFile;
    IniFile = nullptr;
}
