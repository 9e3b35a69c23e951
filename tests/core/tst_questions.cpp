#include "testsupport.h"

#include "message.h"
#include "questions.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// Every question the program asks comes from the one table, so its default
// button follows its consequence: the sources are read to find a question
// asked any other way.

namespace {

struct TSource {
    QString path;  // relative to the source folder
    QString text;
};

QList<TSource> programSources()
{
    QList<TSource> out;
    const QString root = QStringLiteral(LOM_SOURCE_DIR);
    for (const char* folder : {"core", "app", "planning", "reports", "exchange", "bench"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out << TSource{f.fileName().mid(root.size() + 1), QString::fromUtf8(f.readAll())};
        }
    }
    return out;
}

int lineOf(const QString& text, qsizetype at)
{
    return int(text.left(at).count(QLatin1Char('\n'))) + 1;
}

// The first argument of the call whose '(' stands at open.
QString firstArgument(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}'))
            --depth;
        if (depth == 0 || (depth == 1 && c == QLatin1Char(',')))
            return text.mid(open + 1, i - open - 1).simplified();
    }
    return text.mid(open + 1).simplified();
}

}  // namespace

class TestQuestions : public QObject {
    Q_OBJECT
private slots:
    void sourcesFound() { QVERIFY(programSources().size() > 100); }

    // AskYesNo takes a question of the table; nothing else asks.
    void everyQuestionRegistered()
    {
        QStringList faults;
        static const QRegularExpression call(QStringLiteral("\\bAskYesNo\\s*\\("));
        static const QRegularExpression otherAsk(
            QStringLiteral("\\bAskSave\\s*\\(|QMessageBox\\s*::\\s*(question|warning|information|critical)|"
                           "\\bSaveQuestion\\b|(->|\\.)\\s*Question\\s*\\("));
        for (const TSource& s : programSources()) {
            auto calls = call.globalMatch(s.text);
            while (calls.hasNext()) {
                const QRegularExpressionMatch m = calls.next();
                const QString arg = firstArgument(s.text, m.capturedEnd() - 1);
                // the declaration and definition name the parameter's type
                if (arg.startsWith(QLatin1String("TQuestion question")))
                    continue;
                if (!arg.contains(QLatin1String("TQuestion::")))
                    faults << QStringLiteral("%1:%2: AskYesNo(%3)").arg(s.path).arg(lineOf(s.text, m.capturedStart())).arg(arg);
            }
            // the message service asks only from AskYesNo
            if (s.path == QLatin1String("core/base/message.cpp") || s.path == QLatin1String("core/controls/teunit.cpp"))
                continue;
            auto others = otherAsk.globalMatch(s.text);
            while (others.hasNext()) {
                const QRegularExpressionMatch m = others.next();
                faults << QStringLiteral("%1:%2: %3").arg(s.path).arg(lineOf(s.text, m.capturedStart())).arg(m.captured());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The recorder sees the text and the default each question is asked with.
    void askedAsRegistered()
    {
        Messages().Clear();
        Messages().Answers << true << false;
        QVERIFY(AskYesNo(TQuestion::SaveData));
        QVERIFY(!AskYesNo(TQuestion::DeleteGroup, {QStringLiteral("Kader")}));
        QCOMPARE(Messages().Questions,
                 QStringList({"Sollen die Daten gesichert werden?", "Sie wollen wirklich die Gruppe Kader löschen?"}));
        QCOMPARE(Messages().Defaults, QList<bool>({true, false}));
    }
};

LOM_TEST_MAIN(TestQuestions)
#include "tst_questions.moc"
