/*
 * Tests the main window TFHaupt against a database. Each case writes a login configuration with
 * writeConfig, builds a TFHaupt, and must call FormCreate before FormActivate or ApplyRights. It
 * then checks the database through Mysql(), the messages gathered in Messages(), and the texts the
 * shared waiting window FInfo() showed, which TInfoWatch records. Most cases use the embedded
 * server at "localhost" with an empty login. remoteLogin starts its own TMariaDbServer and checks
 * what shutdown writes back. init empties Messages() before every case, so each check sees only
 * that case's messages.
 */
#include "windowtestsupport.h"

#include "haupt.h"
#include "htmlviewer.h"
#include "info.h"
#include "inifile.h"
#include "damage.h"
#include "mysqlobj.h"
#include "start.h"
#include "files.h"
#include "mariadbserver.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QLabel>
#include <QToolButton>

namespace {

// Removes ConfigFileName() before writing, so no section left by an earlier case survives, such as
// FHaupt with a saved window position. Then it writes the three Login values and, unless workDir
// is false, Verz under Arbeitsverzeichnis pointing at TestProgramDir().
void writeConfig(const QString& host, const QString& user, const QString& password, bool workDir = true)
{
    const QString path = ConfigFileName();
    QFile::remove(path);
    TIniFile ini(path);
    ini.WriteString("Login", "Host", host);
    ini.WriteString("Login", "User", user);
    ini.WriteString("Login", "Password", password);
    // workDirIsTheProgramFolder passes false to test a configuration with no Verz entry.
    if (workDir)
        ini.WriteString("Arbeitsverzeichnis", "Verz", TestProgramDir());
}

// Records what the waiting window shows while it is visible.
class TInfoWatch : public QObject {
public:
    // One entry per Show event, holding both label texts joined by '|', for example
    // "first|second". Cases clear it right before the step they check.
    QStringList Shown;
    // It is installed only on FInfo() in initTestCase, so the static_cast to TFInfo holds. The
    // labels are read at the moment of showing, because activationUpgradesIndexOnce finds LInfo1
    // empty after the window hides. Returning false lets the Show event reach the window
    // unchanged.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            auto* info = static_cast<TFInfo*>(o);
            Shown << info->LInfo1()->text() + "|" + info->LInfo2()->text();
        }
        return false;
    }
};

// SHOW INDEX yields one row per key part, so the two-column index (spid, korrektur2) counts 2 and
// a missing index counts 0. The name is compared without regard to letter case, so SPIDKorr2
// counts too.
int indexCount(TMysqlObj& db, const QString& table)
{
    db.Query("SHOW INDEX FROM " + table);
    int n = 0;
    while (db.Next())
        if (db.FieldByName("key_name").compare("spidkorr2", Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

}  // namespace

// All cases share one TFInfo and one TInfoWatch, so watch.Shown has to be cleared before each step
// whose waiting window is checked.
class TestHaupt : public QObject {
    Q_OBJECT
    TInfoWatch watch;

private slots:
    // The waiting window is created once for the whole run and watched from the start;
    // cleanupTestCase deletes it through FInfo().
    void initTestCase()
    {
        SetFInfo(new TFInfo);
        FInfo()->installEventFilter(&watch);
    }
    void cleanupTestCase() { delete FInfo(); }
    void init() { Messages().Clear(); }

    void startsOnTheEmbeddedServer()
    {
        writeConfig("localhost", "", "");
        watch.Shown.clear();
        TFHaupt h;
        QVERIFY(h.FormCreate());
        // a new database comes with the index: no upgrade, no waiting window
        h.FormActivate();
        // A fresh database already carries spidkorr2 on all seven tables, so activation has
        // nothing to upgrade and never shows the waiting window.
        QVERIFY(watch.Shown.isEmpty());
        for (const char* t : {"sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"})
            QVERIFY2(indexCount(*Mysql(), t) == 2, t);
        QCOMPARE(h.windowTitle(), QString("Trainingsanalyse Gewichtheben des Xelt & Qez Leipzig Version 2.70"));
        // With Verz set to TestProgramDir(), WorkDir ends in '/' and GrafikUrl appends "Grafik/"
        // to it.
        QCOMPARE(WorkDir(), TestProgramDir() + "/");
        QCOMPARE(GrafikUrl(), TestProgramDir() + "/Grafik/");
        // an empty login name works as "xxx": no privileged items
        QCOMPARE(Mysql()->User(), QString("xxx"));
        // The second connection Mysql2() is opened by FormCreate as well.
        QVERIFY(Mysql2()->Connected());
        // For the login name xxx these privileged items stay hidden; rights() shows which of them
        // appear for bt and for admin.
        for (const char* hidden : {"METransfer", "MGruppenanalyse", "BTrainingsstand", "MSynchronisieren", "MLLA"})
            QVERIFY2(!h.MenuItem(hidden)->isVisible(), hidden);
        QVERIFY(h.ToolButton("BGruppe")->isHidden());
        // only windows that exist can be opened
        QVERIFY(h.MenuItem("MBeenden")->isEnabled());
        QVERIFY(h.ToolButton("BBeenden")->isEnabled());
        QVERIFY(h.MenuItem("MWochenplan")->isEnabled());
        QVERIFY(h.MenuItem("MTrainingsdaten")->isEnabled());
        QVERIFY(h.MenuItem("MWettkampf")->isEnabled() && h.ToolButton("BWettkaempfe")->isEnabled());
        QVERIFY(h.MenuItem("MMAZ")->isEnabled());
        QVERIFY(h.ToolButton("BMaz")->isEnabled());
        QVERIFY(h.MenuItem("MITP")->isEnabled());
        QVERIFY(h.MenuItem("MITP_Laststufen")->isEnabled());
        QVERIFY(h.ToolButton("BTransfer")->isEnabled());
        // The start writes one user_login row whose user is empty, even though Mysql()->User()
        // reports xxx.
        QCOMPARE(Mysql()->QueryInt("SELECT COUNT(*) FROM user_login WHERE user=\"\""), 1);
        QVERIFY(Messages().Texts.isEmpty());
    }

    // Without a working directory in the configuration, the program's own
    // folder is it, wherever the program was started from.
    void workDirIsTheProgramFolder()
    {
        // Leaving out Verz and moving the current directory to a temporary folder means a WorkDir
        // taken from the current path would fail the compare.
        writeConfig("localhost", "", "", false);
        const QString started = QDir::currentPath();
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        {
            // The inner scope destroys the window before the current directory is restored.
            TFHaupt h;
            QVERIFY(h.FormCreate());
            QCOMPARE(WorkDir(), TestProgramDir() + "/");
        }
        // Restores the starting directory and a configuration with Verz, so later cases see the
        // usual setup.
        QVERIFY(QDir::setCurrent(started));
        writeConfig("localhost", "", "");
    }

    void rights()
    {
        writeConfig("localhost", "", "");
        TFHaupt h;
        QVERIFY(h.FormCreate());
        // ApplyRights is called after each SetUser, so the menus follow the new name without a new
        // FormCreate.
        Mysql()->SetUser("bt");
        h.ApplyRights();
        QVERIFY(h.MenuItem("MGruppenanalyse")->isVisible());
        QVERIFY(h.MenuItem("BTrainingsstand")->isVisible());
        QVERIFY(!h.ToolButton("BGruppe")->isHidden());
        // and they open their windows
        QVERIFY(h.MenuItem("MGruppenanalyse")->isEnabled());
        QVERIFY(h.MenuItem("BTrainingsstand")->isEnabled());
        QVERIFY(h.ToolButton("BGruppe")->isEnabled());
        // bt gets the group items but not METransfer, which becomes visible only after switching
        // to admin.
        QVERIFY(!h.MenuItem("METransfer")->isVisible());
        Mysql()->SetUser("admin");
        h.ApplyRights();
        QVERIFY(h.MenuItem("METransfer")->isVisible());
    }

    void activationUpgradesIndexOnce()
    {
        writeConfig("localhost", "", "");
        TFHaupt h;
        QVERIFY(h.FormCreate());
        // Drops spidkorr2 wherever it exists, so the next FormActivate finds it missing on every
        // table and must rebuild all seven.
        for (const char* t : {"sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"})
            if (indexCount(*Mysql(), t))
                Mysql()->Query(QString("ALTER TABLE %1 DROP INDEX spidkorr2").arg(t));
        watch.Shown.clear();
        h.FormActivate();
        // The waiting window is shown exactly once for the whole upgrade, not once per table.
        QCOMPARE(watch.Shown, QStringList{QString::fromUtf8("Bitte Geduld!|Datenstruktur wird geändert!")});
        // Afterwards the window is hidden again and its first label is empty.
        QVERIFY(FInfo()->isHidden());
        QCOMPARE(FInfo()->LInfo1()->text(), QString());
        for (const char* t : {"sp", "spinfo", "te", "te_ueb", "ueb", "wk", "wo"})
            QVERIFY2(indexCount(*Mysql(), t) == 2, t);  // two key parts
        // the index in another letter case counts as present
        Mysql()->Query("ALTER TABLE sp DROP INDEX spidkorr2");
        Mysql()->Query("ALTER TABLE sp ADD INDEX SPIDKorr2 (spid, korrektur2)");
        watch.Shown.clear();
        h.FormActivate();
        QVERIFY(watch.Shown.isEmpty());
        QCOMPARE(indexCount(*Mysql(), "spinfo"), 2);
        QVERIFY(Messages().Texts.isEmpty());
    }

    // Starts from empty te_ueb, maz and sp, with one maz row that has a user and one sp row
    // without one.
    void activationFillsUserTags()
    {
        writeConfig("localhost", "", "");
        TFHaupt h;
        QVERIFY(h.FormCreate());
        Mysql()->Query("DELETE FROM te_ueb");
        Mysql()->Query("DELETE FROM maz");
        Mysql()->Query("DELETE FROM sp");
        Mysql()->Query("INSERT maz SET id=\"M1\",user=\"Bob\"");
        Mysql()->Query("INSERT sp SET spid=\"a\",user=\"\"");
        // no te_ueb row without user: nothing happens
        h.FormActivate();
        // With no te_ueb row lacking a user, the empty user in sp is left as it is.
        QCOMPARE(Mysql()->QueryValue("SELECT user FROM sp"), QString());
        Mysql()->Query("INSERT te_ueb SET spid=\"a\",wodate=\"2005-07-04\",tag=1,te=1,pos=1,spi=\"I\"");
        h.FormActivate();
        // Once te_ueb has such a row, activation fills both sp and te_ueb with "Qez" and keeps
        // maz's "Bob". No user_login row with an empty or NULL user remains.
        QCOMPARE(Mysql()->QueryValue("SELECT user FROM sp"), QString("Qez"));
        QCOMPARE(Mysql()->QueryValue("SELECT user FROM te_ueb"), QString("Qez"));
        QCOMPARE(Mysql()->QueryValue("SELECT user FROM maz"), QString("Bob"));
        QCOMPARE(Mysql()->QueryInt("SELECT COUNT(*) FROM user_login WHERE user=\"\" OR user IS NULL"), 0);
        // once te_ueb was found clean, a later change to it is still seen:
        // in the same second as the look and in a later one
        for (int round = 0; round < 2; ++round) {
            h.FormActivate();
            if (round == 1) {
                const QString before = Mysql()->QueryValue("SELECT NOW()");
                // NOW() comes back as fixed-width date-time text, so comparing the strings orders
                // them as times. The wait ends once the server's second has advanced.
                LOM_TRY_VERIFY(Mysql()->QueryValue("SELECT NOW()") > before);
            }
            // Clears te_ueb's user again, so the next activation must notice the change instead of
            // relying on its earlier clean finding.
            Mysql()->Query("UPDATE te_ueb SET user=\"\"");
            h.FormActivate();
            QCOMPARE(Mysql()->QueryValue("SELECT user FROM te_ueb"), QString("Qez"));
        }
    }


    // The start's look into te_ueb on a table whose index pages were
    // damaged: no raw server error; once the window waits for the user the
    // table is repaired, the waiting window says so, and one message names
    // the table and the rows it kept.
    void activationMeetsADamagedTable()
    {
        writeConfig("localhost", "", "");
        TFHaupt h;
        QVERIFY(h.FormCreate());
        Mysql()->Query("DELETE FROM te_ueb");
        QStringList rows;
        // tag is pos/100+1: pos 1 gives tag 1, pos 250 gives 3, pos 2000 gives 21.
        for (int pos = 1; pos <= 2000; ++pos)
            rows << QString("(\"a\",\"2005-07-04\",%1,1,%2,\"I\",\"Bob\")").arg(pos / 100 + 1).arg(pos);
        Mysql()->Query("INSERT te_ueb (spid,wodate,tag,te,pos,spi,user) VALUES " + rows.join(','));
        // FLUSH TABLES writes and closes te_ueb's files, so FlipPages alters the index file on
        // disk while the server holds nothing in memory for it.
        Mysql()->Query("FLUSH TABLES te_ueb");
        FlipPages(TestProgramDir() + "/data/zudevivid/te_ueb.MAI", 2);
        watch.Shown.clear();
        h.FormActivate();
        // Activation itself reports no message; the damage is only recorded as pending until the
        // window waits for the user.
        QVERIFY2(Messages().Texts.isEmpty(), qPrintable(Messages().Texts.join('|')));
        QVERIFY(TableDamagePending());
        // the program waits for the user
        WaitForTableRepair();
        // After the repair has run, nothing is pending any more.
        QVERIFY(!TableDamagePending());
        QCOMPARE(watch.Shown,
                 QStringList{QString::fromUtf8("Bitte Geduld!|Die Tabelle „te_ueb“ wird geprüft und repariert.")});
        QVERIFY(FInfo()->isHidden());
        // the table's files as they were before the repair are named
        QCOMPARE(Messages().Texts.size(), 1);
        // The folder is matched loosely: any text without a closing quote that ends in
        // tabelle-te_ueb- followed by digits and dashes. Lines are split by \r, and the row count
        // is written as 2.000 with a dot grouping the thousands.
        static const QRegularExpression kText(
            QString::fromUtf8("^Eine Tabelle der Datenbank ist beschädigt; die letzte Aktion wurde deshalb abgebrochen\\.\r"
                              "Tabelle „te_ueb“: repariert; alle 2\\.000 Zeilen sind erhalten\\. Ihre Dateien vor der "
                              "Reparatur liegen in „[^“]+/tabelle-te_ueb-[-0-9]+“\\.\r"
                              "Bitte prüfen Sie die zuletzt eingegebenen Daten dieser Tabellen\\.$"));
        QVERIFY2(kText.match(Messages().Texts.value(0)).hasMatch(), qPrintable(Messages().Texts.value(0)));
        Messages().Clear();
        // the next activation runs as ever
        h.FormActivate();
        QVERIFY(Messages().Texts.isEmpty());
        QCOMPARE(Mysql()->QueryInt("SELECT COUNT(*) FROM te_ueb"), 2000);
    }

    void startPageBackground()
    {
        writeConfig("localhost", "", "");
        TFHaupt h;
        QVERIFY(h.FormCreate());
        QFile::remove(TestProgramDir() + "/grafik/hintergrund.jpg");
        h.FormActivate();
        QStringList lines = h.VHtml()->Lines();
        QCOMPARE(lines.mid(0, 4), QStringList({"<html>", "<head>", "<title>Recherche</title>",
                                                "<style type=\"text/css\">"}));
        QCOMPARE(lines[4], QString("</style>"));
        QVERIFY(lines.join("").contains("<IMG src=\"" + GrafikUrl() + "xelt.gif\" width=\"100\">&nbsp;&nbsp;<IMG src=\""
                                        + GrafikUrl() + "qez.gif\" width=\"100\">"));
        QCOMPARE(lines.last(), QString("</html>"));

        QDir(TestProgramDir()).mkpath("grafik");
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(TestProgramDir() + "/grafik/hintergrund.jpg"));
        h.FormActivate();
        lines = h.VHtml()->Lines();
        QCOMPARE(lines[4], "  body {FONT-FAMILY: Verdana;BACKGROUND-IMAGE:url(" + GrafikUrl()
                               + "hintergrund.jpg);BACKGROUND-REPEAT:no-repeat;BACKGROUND-POSITION:middle;"
                                 "BACKGROUND-POSITION:center;}");
        // "Grafik/" in the links finds the folder "grafik"
        QCOMPARE(THtmlViewer::ResolvePath(GrafikUrl() + "hintergrund.jpg"),
                 TestProgramDir() + "/grafik/hintergrund.jpg");
    }

    // The page as it is seen: the picture once in the middle, the logos at
    // the bottom right.
    void startPageAsSeen()
    {
        writeConfig("localhost", "", "");
        QDir(TestProgramDir()).mkpath("grafik");
        QImage picture(60, 60, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Quality 100 keeps the saved red close to pure, so the threshold check below (red over
        // 200, green and blue under 80) holds.
        QVERIFY(picture.save(TestProgramDir() + "/grafik/hintergrund.jpg", "JPG", 100));
        QImage logo(100, 40, QImage::Format_RGB32);
        logo.fill(Qt::green);
        // The logos are written as PNG data under the .gif names the page links to.
        QVERIFY(logo.save(TestProgramDir() + "/grafik/xelt.gif", "PNG"));
        QVERIFY(logo.save(TestProgramDir() + "/grafik/qez.gif", "PNG"));
        TFHaupt h;
        QVERIFY(h.FormCreate());
        // The window is given a fixed size and must be exposed before grabbing, so the viewport
        // has real dimensions to sample.
        h.resize(900, 700);
        h.show();
        QVERIFY(WaitExposed(&h));
        h.FormActivate();
        // Processing events lets the page set by FormActivate be laid out and painted before the
        // viewport is grabbed.
        QCoreApplication::processEvents();
        QWidget* view = h.VHtml()->viewport();
        const QImage seen = view->grab().toImage();
        const auto red = [&](int x, int y) {
            const QColor c = seen.pixelColor(x, y);
            return c.red() > 200 && c.green() < 80 && c.blue() < 80;
        };
        const auto green = [&](int x, int y) {
            const QColor c = seen.pixelColor(x, y);
            return c.green() > 200 && c.red() < 80 && c.blue() < 80;
        };
        const int w = view->width(), hh = view->height();
        // The 60-pixel picture reaches 30 pixels from the centre. Red must show at the centre but
        // not 40 pixels left of it, nor in three corners, so it is drawn once and not tiled.
        QVERIFY(red(w / 2, hh / 2));
        for (const QPoint p : {QPoint(w / 2 - 40, hh / 2), QPoint(5, 5), QPoint(w - 5, 5), QPoint(5, hh - 5)})
            QVERIFY2(!red(p.x(), p.y()), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        // Samples every fourth pixel. Green in the top half or in the bottom-left quarter counts
        // into top, and green in the bottom-right quarter into bottomRight. The logos may
        // therefore appear only in the bottom-right quarter.
        int top = 0, bottomRight = 0;
        for (int y = 0; y < hh; y += 4)
            for (int x = 0; x < w; x += 4)
                if (green(x, y))
                    ++(y < hh / 2 ? top : (x > w / 2 ? bottomRight : top));
        QCOMPARE(top, 0);
        QVERIFY(bottomRight > 0);
        h.close();
        QFile::remove(TestProgramDir() + "/grafik/hintergrund.jpg");
    }

    void remoteLogin()
    {
        TMariaDbServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error));
        {
            // A wrong password makes FormCreate fail with a single message telling the user the
            // program will end.
            writeConfig(server.Host(), server.User, "falsch");
            TFHaupt h;
            QVERIFY(!h.FormCreate());
            QCOMPARE(Messages().Texts, QStringList{QString::fromUtf8("Überprüfen Sie die Zugangsdaten!\rProgramm wird beendet!")});
        }
        // the failed start kept no position
        QVERIFY(!TIniFile(ConfigFileName()).SectionExists("FHaupt"));
        Messages().Clear();
        QString loginId;
        {
            writeConfig(server.Host(), server.User, server.Password);
            TFHaupt h;
            QVERIFY(h.FormCreate());
            // The position is set before the window is destroyed at the end of the scope; shutdown
            // then writes it to the FHaupt section.
            h.move(12, 34);
            QCOMPARE(Mysql()->User(), server.User);
            // The login id is kept so the row can be found again after shutdown has closed the
            // program's connections.
            loginId = Mysql()->LoginId();
            QCOMPARE(Mysql()->QueryValue("SELECT user FROM user_login WHERE id=\"" + loginId + "\""), server.User);
        }
        // shutdown closed the login row and kept the window's place
        TMysqlObj check;
        // A separate connection is needed because shutdown leaves the program's own connections
        // gone, as the check below shows.
        QVERIFY(check.Connect(server.Host(), server.User, server.Password, "zudevivid", false));
        // The duration is filled at shutdown; this session was so short that it reads 00:00:00.
        QCOMPARE(check.QueryValue("SELECT dauer FROM user_login WHERE id=\"" + loginId + "\""), QString("00:00:00"));
        TIniFile ini(ConfigFileName());
        QCOMPARE(ini.ReadInteger("FHaupt", "Left", -1), 12);
        QCOMPARE(ini.ReadInteger("FHaupt", "Top", -1), 34);
        QVERIFY(ini.ReadInteger("FHaupt", "Width", 0) > 0);
        // Shutdown leaves the global connections and the ini file null.
        QVERIFY(!Mysql() && !Mysql2() && !IniFile());
        QVERIFY(Messages().Texts.isEmpty());
    }
};

LOM_WINDOW_TEST_MAIN(TestHaupt)
#include "tst_haupt.moc"
