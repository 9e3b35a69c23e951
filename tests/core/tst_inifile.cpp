/*
 * Tests TIniFile, the settings file, and the number settings read through it. Section and key
 * names match regardless of letter case, and values are kept exactly as written. Hand-written
 * files keep their comment lines when the program writes to them, and a name that appears twice
 * resolves to its first occurrence. Files larger than MaxFileSize are refused, and the file is
 * kept private to its owner. Every number setting is read back clamped to its range. Each test
 * works on test.ini, which init deletes beforehand; a fresh TIniFile on the same path reads the
 * file from disk, so checks made through a fresh object show what was actually saved.
 */
#include "testsupport.h"

#include "inifile.h"
#include "konst.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class TestIniFile : public QObject {
    Q_OBJECT
    QString path() const { return TestProgramDir() + "/test.ini"; }

private slots:
    // Each test starts with no settings file.
    void init() { QFile::remove(path()); }

    void windowsRules()
    {
        TIniFile ini(path());
        QVERIFY(ini.WriteString("Login", "Host", "server.example"));
        // The equals sign, semicolon, quotes and backslash stay literal; the read below returns
        // them unchanged.
        QVERIFY(ini.WriteString("FEinstellungen", "Key with blanks", "a = b; \"c\" \\d"));
        QVERIFY(ini.WriteInteger("FHaupt", "Left", -12));
        QVERIFY(ini.WriteBool("X", "Flag", true));

        // A second object reads the file again, so these reads test the disk contents rather than
        // memory.
        TIniFile again(path());
        QCOMPARE(again.ReadString("LOGIN", "host", ""), QString("server.example"));
        QCOMPARE(again.ReadString("feinstellungen", "KEY WITH BLANKS", ""), QString("a = b; \"c\" \\d"));
        QCOMPARE(again.ReadInteger("fhaupt", "left", 0), -12);
        QCOMPARE(again.ReadBool("x", "flag", false), true);
        QCOMPARE(again.ReadString("Login", "Missing", "def"), QString("def"));
        QCOMPARE(again.ReadInteger("Login", "Host", 7), 7);  // not a number: the default

        // writing a key again keeps one entry under its first spelling
        QVERIFY(again.WriteString("login", "HOST", "other"));
        // A fresh object re-reads the file; the single "Host", spelled as first written, shows the
        // entry was changed in place.
        QCOMPARE(TIniFile(path()).ReadSection("Login"), QStringList{"Host"});
        QCOMPARE(TIniFile(path()).ReadString("Login", "Host", ""), QString("other"));

        // Erasing a section also matches its name regardless of letter case.
        QVERIFY(again.EraseSection("FEINSTELLUNGEN"));
        TIniFile third(path());
        QVERIFY(!third.SectionExists("FEinstellungen"));
        QVERIFY(third.SectionExists("Login"));
        QVERIFY(third.DeleteKey("login", "host"));
        QVERIFY(!TIniFile(path()).ValueExists("Login", "Host"));
    }

    void readsHandMadeLatin1File()
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Uses CRLF line ends, a Latin-1 byte in the user name, spaces around the equals sign and
        // after the value, a comment line and an empty section.
        f.write("[Login]\r\nUser = M\xfcller \r\n; comment\r\nHost=localhost\r\n[Empty]\r\n");
        f.close();
        TIniFile ini(path());
        QCOMPARE(ini.ReadString("Login", "User", ""), QString::fromUtf8("Müller"));
        // The empty section is still listed, in file order.
        QCOMPARE(ini.ReadSections(), QStringList({"Login", "Empty"}));
        // Values come back as key=value, with the spaces around the value trimmed.
        QCOMPARE(ini.ReadSectionValues("Login"), QStringList({QString::fromUtf8("User=Müller"), "Host=localhost"}));
    }

    void commentLinesSurviveAWrite()
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Has a comment before the first section, one inside Login, and one that looks like a Verz
        // entry.
        f.write("; Lomvira XP, set up by the club\r\n[Login]\r\n; the club's server\r\nHost=localhost\r\n"
                "User=coach\r\n[Arbeitsverzeichnis]\r\n;Verz=/alt\r\nVerz=/neu\r\n");
        f.close();
        {
            TIniFile ini(path());
            QVERIFY(ini.WriteString("Login", "User", "anna"));
            QVERIFY(ini.DeleteKey("Arbeitsverzeichnis", "Verz"));
            QCOMPARE(ini.ReadSection("Login"), QStringList({"Host", "User"}));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const char* line : {"; Lomvira XP, set up by the club", "; the club's server", ";Verz=/alt", "User=anna"})
            QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY(text.indexOf("; the club's server") < text.indexOf("Host=localhost"));
        // The commented-out ";Verz=/alt" must not be taken as the key once the real entry is
        // deleted, so the default comes back.
        QCOMPARE(TIniFile(path()).ReadString("Arbeitsverzeichnis", "Verz", "leer"), QString("leer"));
    }

    // A name given twice: a key's first occurrence wins, a section named
    // again goes on where it was first, in either letter case; the order is
    // that of the first occurrences.
    void namesGivenTwice_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("values");  // of the first section
        QTest::newRow("key twice") << QByteArray("[A]\nk=1\nk=2\n") << QStringList{"A"} << QStringList{"k=1"};
        QTest::newRow("key twice in other letter case")
            << QByteArray("[A]\nKey=1\nb=2\nKEY=3\n") << QStringList{"A"} << QStringList{"Key=1", "b=2"};
        // Ä and ä name one key, but ß and ss stay two keys, because letter case does not expand ß.
        QTest::newRow("umlaut key in other letter case")
            << QByteArray("[A]\n\xc3\x84rger=1\n\xc3\xa4rger=2\n\xc3\x9f=3\nss=4\n") << QStringList{"A"}
            << QStringList{QString::fromUtf8("Ärger=1"), QString::fromUtf8("ß=3"), "ss=4"};
        // The section [a] continues A, so c=1 goes after a=1, and the second a is ignored.
        QTest::newRow("section twice") << QByteArray("[A]\na=1\n[B]\nb=1\n[a]\nc=1\na=2\n")
                                       << QStringList{"A", "B"} << QStringList{"a=1", "c=1"};
        // Spaces inside the brackets are trimmed, so "[ a ]" also continues A; X and the second y
        // repeat keys already there.
        QTest::newRow("section twice, key again after the other")
            << QByteArray("[A]\nx=1\n[B]\n[A]\nX=2\ny=3\n[ a ]\ny=4\n") << QStringList{"A", "B"}
            << QStringList{"x=1", "y=3"};
        // A line before any section belongs to no section and is dropped.
        QTest::newRow("keys before any section are no keys")
            << QByteArray("x=1\n[A]\nx=2\n") << QStringList{"A"} << QStringList{"x=2"};
    }
    void namesGivenTwice()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, values);
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        TIniFile ini(path());
        QCOMPARE(ini.ReadSections(), sections);
        QCOMPARE(ini.ReadSectionValues(sections.first()), values);
        // a write of a key given twice changes the one that is read
        const QString key = values.first().section('=', 0, 0);
        // A lower-case section and an upper-case key show that the write finds the entry
        // regardless of letter case.
        QVERIFY(ini.WriteString(sections.first().toLower(), key.toUpper(), "neu"));
        TIniFile again(path());
        QCOMPARE(again.ReadSections(), sections);
        QCOMPARE(again.ReadString(sections.first(), key, ""), QString("neu"));
        // The same number of keys shows that the write replaced the entry that is read instead of
        // adding one.
        QCOMPARE(again.ReadSection(sections.first()).size(), values.size());
    }

    // A file larger than any settings file is not read, and it is named with
    // what to do; no write replaces it. One of the largest size is read.
    void tooLargeFileIsRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("the largest size") << TIniFile::MaxFileSize();
        QTest::newRow("a byte more") << TIniFile::MaxFileSize() + 1;
        QTest::newRow("100 MB") << qint64(100) * 1024 * 1024;
    }
    void tooLargeFileIsRefused()
    {
        QFETCH(qint64, size);
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray text = "[Login]\nHost=server\n";
            // The file starts with 20 bytes of data, then takes 1002-byte comment lines while they
            // fit, then one comment of semicolons ending in a newline that brings it to exactly
            // size bytes.
            const QByteArray comment = ';' + QByteArray(1000, 'x') + '\n';
            while (text.size() + comment.size() <= size)
                text += comment;
            text += QByteArray(size - text.size() - 1, ';') + '\n';
            QCOMPARE(f.write(text), size);
        }
        TIniFile ini(path());
        // At or below the limit the file is read normally and nothing is refused.
        if (size <= TIniFile::MaxFileSize()) {
            QCOMPARE(ini.Refusal(), QString());
            QCOMPARE(ini.ReadString("Login", "Host", ""), QString("server"));
            return;
        }
        // The message names the path in the platform's own form and gives the size in MB with one
        // decimal and a comma; one byte over the limit still rounds to 8,0 MB.
        QCOMPARE(ini.Refusal(),
                 QString::fromUtf8("Die Einstellungsdatei „") + QDir::toNativeSeparators(path())
                     + QString::fromUtf8("“ ist zu groß (%1; eine Einstellungsdatei hat höchstens 8,0 MB) und wird "
                                         "nicht gelesen.\rBitte ersetzen Sie sie durch eine Sicherung oder benennen Sie "
                                         "sie um; das Programm beginnt dann mit neuen Einstellungen.")
                           .arg(size == TIniFile::MaxFileSize() + 1 ? "8,0 MB" : "100,0 MB"));
        // A refused file reads as empty, and writes fail without touching it, so its size stays
        // the same.
        QVERIFY(ini.ReadSections().isEmpty());
        QVERIFY(!ini.WriteString("Login", "Host", "other"));
        QCOMPARE(QFileInfo(path()).size(), size);
    }

    void fileIsPrivate()
    {
        // the file holds the login password
        TIniFile ini(path());
        QVERIFY(ini.WriteString("Login", "Password", "secret"));
        const auto perms = QFile::permissions(path());
        QVERIFY(perms & QFile::ReadOwner);
        // Neither group nor others may read or write the file.
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    }

    void unwritableFolderReportsFailure()
    {
        // Nothing can create a folder under /proc, so every save of this file fails.
        TIniFile ini("/proc/lomviraxp-no-such-folder/x.ini");
        QVERIFY(!ini.WriteString("A", "b", "c"));
        QCOMPARE(ini.ReadString("A", "b", ""), QString("c"));  // kept in memory for this run
    }

    // Every number setting, whatever its file holds, reads within its range:
    // beyond it the nearer bound, no whole number the default. A dial-up
    // time of 2147484 s would overflow the milliseconds of the wait into an
    // endless one.
    void numberSettingsStayInTheirRange_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");  // empty: the key is missing
        QTest::addColumn<double>("read");
        // Adds one block of rows for each number setting, named by its key and the case being
        // tested.
        for (const TNumberSetting* s : NumberSettings()) {
            const auto row = [&](const char* what, const QString& stored, double read) {
                QTest::addRow("%s %s", s->Key, what) << s->Section << s->Key << stored << read;
            };
            // a measure is read as every number typed: a text that is none is 0
            const double none = s->Whole ? s->Default : qBound(s->Min, 0.0, s->Max);
            row("missing", QString(), s->Default);
            row("no number", "9pt;} body {", none);
            // 1e400 overflows a double to infinity, so it counts as no number.
            row("not finite", "1e400", none);
            row("below", QString::number(s->Min - 1), s->Min);
            row("above", QString::number(s->Max + 1), s->Max);
            row("beyond an int", "2147484", s->Max);
            // Larger than any 64-bit integer, yet still read as the top of the range.
            row("beyond an int in milliseconds", "99999999999999999999", s->Max);
            // One below the smallest 32-bit int.
            row("far below", "-2147483649", s->Min);
            // Measures accept a decimal comma; whole settings treat "1,4" as no number and use the
            // default.
            row("decimal comma", "1,4", s->Whole ? s->Default : 1.4);
            if (s->Whole)
                row("hexadecimal", "0x1", qBound(s->Min, 1.0, s->Max));
            row("the top", QString::number(s->Max), s->Max);
        }
    }
    void numberSettingsStayInTheirRange()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(double, read);
        // ReadNumberSetting reads through the global settings file, so that file is pointed at
        // test.ini for this row and closed afterwards.
        OpenIniFile(path());
        if (!stored.isEmpty())
            IniFile()->WriteString(section, key, stored);
        const TNumberSetting* setting = nullptr;
        for (const TNumberSetting* s : NumberSettings())
            if (section == s->Section && key == s->Key)
                setting = s;
        // Fails if a data row names a setting that is not in NumberSettings().
        QVERIFY(setting);
        QCOMPARE(ReadNumberSetting(*setting), read);
        CloseIniFile();
    }

    // the squad list's last entry is the last index the setting allows
    void squadIndexFitsTheSquadList() { QCOMPARE(kSquadIndex.Max, double(SquadFilterEntries().size() - 1)); }
};

LOM_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
