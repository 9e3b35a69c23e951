#include "reportsections.h"

#include "inifile.h"
#include "lists.h"

namespace {

const QString kIndividual = QStringLiteral("individualanalyse");
const QString kGroup = QStringLiteral("gruppenanalyse");
const QString kSquad = QStringLiteral("trainingsdaten");
const QString kState = QStringLiteral("trainingsstand");
const QString kItp = QStringLiteral("itp");

// One section's reads and writes while it is open.
class TSection {
public:
    explicit TSection(const QString& name) : m_name(name), m_ini(IniFile()) {}

    QString Text(const char* key) const
    {
        return m_ini ? m_ini->ReadString(m_name, QString::fromLatin1(key), QString()) : QString();
    }
    bool Flag(const char* key) const
    {
        return m_ini ? m_ini->ReadBool(m_name, QString::fromLatin1(key), false) : false;
    }
    void SetText(const char* key, const QString& value)
    {
        if (m_ini)
            m_ini->WriteString(m_name, QString::fromLatin1(key), value);
    }
    // Only a value: an empty text leaves the key as it was.
    void SetValue(const char* key, const QString& value)
    {
        if (!value.isEmpty())
            SetText(key, value);
    }
    void SetFlag(const char* key, bool value)
    {
        if (m_ini)
            m_ini->WriteBool(m_name, QString::fromLatin1(key), value);
    }

    // Writes go to the file once, at the end.
    void BeginUpdate()
    {
        if (m_ini)
            m_ini->BeginUpdate();
    }
    void EndUpdate()
    {
        if (m_ini)
            m_ini->EndUpdate();
    }

private:
    QString m_name;
    TIniFile* m_ini;
};

}  // namespace

TIndividualParams ReadIndividualParams()
{
    const TSection s(kIndividual);
    TIndividualParams p;
    p.Spid = s.Text("spid");
    p.Mazid = s.Text("mazid");
    p.ComparisonMazid = s.Text("vergleich_mazid");
    p.From = s.Text("wovon");
    p.To = s.Text("wobis");
    p.WithCompetitionWeek = s.Flag("wkwo");
    p.LoadLevels = s.Flag("laststufen");
    p.LoadLevelExercise = s.Text("ueb_laststufen");
    p.Intvers = s.Text("intvers");
    p.Spi = s.Text("spi");
    p.Reference = s.Text("bezug");
    p.Summary = s.Flag("zusammenfassung");
    p.AllMaz = s.Flag("alle_maz");
    p.AllMazComplexes = s.Flag("maz_komplexe");
    p.AllMazSummary = s.Flag("zusammenfassung_alle_maz");
    p.Exercise = s.Text("uebung");
    p.ComparisonSpi = s.Text("vergleich_spi");
    return p;
}

void WriteIndividualParams(const TIndividualParams& p)
{
    TSection s(kIndividual);
    s.BeginUpdate();
    s.SetText("spid", p.Spid);
    s.SetText("mazid", p.Mazid);
    s.SetText("vergleich_mazid", p.ComparisonMazid);
    s.SetText("wovon", p.From);
    s.SetText("wobis", p.To);
    s.SetFlag("wkwo", p.WithCompetitionWeek);
    s.SetFlag("laststufen", p.LoadLevels);
    s.SetText("ueb_laststufen", p.LoadLevelExercise);
    s.SetText("intvers", p.Intvers);
    s.SetText("spi", p.Spi);
    s.SetText("bezug", p.Reference);
    s.SetFlag("zusammenfassung", p.Summary);
    s.SetFlag("alle_maz", p.AllMaz);
    s.SetFlag("maz_komplexe", p.AllMazComplexes);
    s.SetFlag("zusammenfassung_alle_maz", p.AllMazSummary);
    s.SetText("uebung", p.Exercise);
    s.SetValue("vergleich_spi", p.ComparisonSpi);
    s.EndUpdate();
}

TGroupParams ReadGroupParams()
{
    const TSection s(kGroup);
    TGroupParams p;
    p.Mazid = s.Text("mazid");
    p.WithCompetitionWeek = s.Flag("wkwo");
    p.Exercise = s.Text("uebung");
    p.Complexes = s.Flag("komplex");
    p.Reference = s.Text("bezug");
    p.Spi = s.Text("itp");
    p.Kind = s.Text("art");
    return p;
}

void WriteGroupParams(const TGroupParams& p)
{
    TSection s(kGroup);
    s.BeginUpdate();
    s.SetText("mazid", p.Mazid);
    s.SetFlag("wkwo", p.WithCompetitionWeek);
    s.SetText("uebung", p.Exercise);
    s.SetFlag("komplex", p.Complexes);
    s.SetValue("bezug", p.Reference);
    s.SetText("itp", p.Spi);
    s.SetValue("art", p.Kind);
    s.EndUpdate();
}

TSquadParams ReadSquadParams()
{
    const TSection s(kSquad);
    TSquadParams p;
    const QString kader = s.Text("kader");
    p.Label = ListField(kader, 1);
    p.Code = ListField(kader, 2);
    p.Sex = s.Text("sex");
    p.From = s.Text("wovon");
    p.To = s.Text("wobis");
    return p;
}

void WriteSquadParams(const TSquadParams& p)
{
    TSection s(kSquad);
    s.BeginUpdate();
    s.SetText("kader", p.Label + QLatin1Char(';') + p.Code);
    s.SetText("sex", p.Sex);
    s.SetText("wovon", p.From);
    s.SetText("wobis", p.To);
    s.EndUpdate();
}

TCurrentStateParams ReadCurrentStateParams()
{
    const TSection s(kState);
    TCurrentStateParams p;
    p.Spid = s.Text("spid");
    p.Mazid = s.Text("mazid");
    p.From = s.Text("wovon");
    p.To = s.Text("wobis");
    return p;
}

void WriteCurrentStateParams(const TCurrentStateParams& p)
{
    TSection s(kState);
    s.BeginUpdate();
    s.SetText("spid", p.Spid);
    s.SetText("mazid", p.Mazid);
    s.SetText("wovon", p.From);
    s.SetText("wobis", p.To);
    s.EndUpdate();
}

QString ReadItpColumns()
{
    const QString columns = TSection(kItp).Text("awuebung");
    return columns.isEmpty() ? QStringLiteral("1") : columns;
}

void WriteItpColumns(const QString& columns)
{
    TSection(kItp).SetText("awuebung", columns);
}
