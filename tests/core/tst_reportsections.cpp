// The report windows' parameter sections: every kind's keys in the form the
// configuration files already hold them, read back as they were written,
// and the keys a window may leave as they were; each in the file it is
// given, with the program's own settings file closed.

#include "testsupport.h"

#include "inifile.h"
#include "reportsections.h"

#include <QFile>

#include <memory>

class TestReportSections : public QObject {
    Q_OBJECT
    QString path() const { return TestProgramDir() + "/sections.ini"; }

    // The section as the file holds it after params were written, and again
    // after what was read from it was written into a fresh file.
    template <class TParams>
    void writtenAndReadBack(const TParams& params, const char* section, const QStringList& lines)
    {
        WriteParamSection(m_ini.get(), params);
        QCOMPARE(TIniFile(path()).ReadSectionValues(section), lines);
        const TParams back = ReadParamSection<TParams>(m_ini.get());
        QFile::remove(path());
        TIniFile fresh(path());
        WriteParamSection(&fresh, back);
        QCOMPARE(TIniFile(path()).ReadSectionValues(section), lines);
    }

    std::unique_ptr<TIniFile> m_ini;

private slots:
    void init()
    {
        QVERIFY(!IniFile());
        QFile::remove(path());
        m_ini = std::make_unique<TIniFile>(path());
    }
    void cleanup() { m_ini.reset(); }

    void individualAnalysis()
    {
        const TIndividualanalyseParams p{"sp;1", "M1",  "M0",  "03/2008", "20/2008", true, true, "3", "0",
                                  "I",    "wk",  true, true,      false,     true, "5", "R"};
        writtenAndReadBack(p, "individualanalyse",
                           {"spid=sp;1", "mazid=M1", "vergleich_mazid=M0", "wovon=03/2008", "wobis=20/2008", "wkwo=1",
                            "laststufen=1", "ueb_laststufen=3", "intvers=0", "spi=I", "bezug=wk", "zusammenfassung=1",
                            "alle_maz=1", "maz_komplexe=0", "zusammenfassung_alle_maz=1", "uebung=5",
                            "vergleich_spi=R"});
    }

    void groupAnalysis()
    {
        const TGruppenanalyseParams p{"M1", true, "1;3", false, "ziel", "S", "intensitaet"};
        writtenAndReadBack(p, "gruppenanalyse",
                           {"mazid=M1", "wkwo=1", "uebung=1;3", "komplex=0", "bezug=ziel", "itp=S",
                            "art=intensitaet"});
    }

    void squadReports()
    {
        const TTrainingsdatenParams p{true, "A-Kader", "Kad", "1", "01/2008", "10/2008"};
        writtenAndReadBack(p, "trainingsdaten", {"kader=A-Kader;Kad", "sex=1", "wovon=01/2008", "wobis=10/2008"});
        // which of the two reports ran is not kept
        QVERIFY(!ReadParamSection<TTrainingsdatenParams>(m_ini.get()).Competitions);
    }

    void itpColumns()
    {
        writtenAndReadBack(TItpParams{"sp", "M1", "K1;K2"}, "itp", {"awuebung=K1;K2"});
        QCOMPARE(ReadParamSection<TItpParams>(m_ini.get()).Spid, QString());  // only the columns are kept
    }

    void currentState()
    {
        writtenAndReadBack(TTrainingsstandParams{"sp", "M1", "2008-01-07", "2008-03-31"}, "trainingsstand",
                           {"spid=sp", "mazid=M1", "wovon=2008-01-07", "wobis=2008-03-31"});
    }

    // Nothing kept yet reads as the window's empty choice (the ITP report
    // as exercise 1); a text the window had no value for leaves the key
    // written before.
    void emptyTexts()
    {
        QCOMPARE(ReadParamSection<TItpParams>(m_ini.get()).Columns, QString("1"));
        WriteParamSection(m_ini.get(), TItpParams{"sp", "M1", ""});
        QCOMPARE(TIniFile(path()).ReadString("itp", "awuebung", "x"), QString());
        QCOMPARE(ReadParamSection<TItpParams>(m_ini.get()).Columns, QString("1"));

        const TIndividualanalyseParams none = ReadParamSection<TIndividualanalyseParams>(m_ini.get());
        QCOMPARE(none.Spid, QString());
        QVERIFY(!none.WithCompetitionWeek);

        TIndividualanalyseParams individual;
        individual.ComparisonSpi = "P";
        WriteParamSection(m_ini.get(), individual);
        individual.ComparisonSpi.clear();
        WriteParamSection(m_ini.get(), individual);
        QCOMPARE(ReadParamSection<TIndividualanalyseParams>(m_ini.get()).ComparisonSpi, QString("P"));

        TGruppenanalyseParams group{"M1", false, "", false, "kg", "I", "umfang"};
        WriteParamSection(m_ini.get(), group);
        group.Reference.clear();
        group.Kind.clear();
        group.Spi.clear();
        WriteParamSection(m_ini.get(), group);
        const TGruppenanalyseParams back = ReadParamSection<TGruppenanalyseParams>(m_ini.get());
        QCOMPARE(back.Reference, QString("kg"));
        QCOMPARE(back.Kind, QString("umfang"));
        QCOMPARE(back.Spi, QString());
    }
};

LOM_TEST_MAIN(TestReportSections)
#include "tst_reportsections.moc"
