/*
 * Reads and writes the report kinds' parameter structs to ini sections through a table per kind
 * built from member pointers. section<TParams>() holds each kind's table, built once on first use.
 * ReadParamSection and WriteParamSection walk that table: flags go as booleans, paired texts are
 * split and joined at ';', and other texts go as strings. The templates are defined in this file
 * and instantiated explicitly at its end for the five kinds that have a table.
 */
#include "reportsections.h"

#include "inifile.h"
#include "lists.h"

#include <vector>

namespace {

// One key of a section: a text or a flag of the struct, or two texts kept
// in one key as "<text>;<second>".
template <class TParams>
struct TParamField {
    const char* key;
    // Exactly one of text and flag is set, and second is set only beside text, by Pair.
    QString TParams::*text = nullptr;
    bool TParams::*flag = nullptr;
    QString TParams::*second = nullptr;
    bool writtenWhenEmpty = true;
};

template <class TParams>
TParamField<TParams> Text(const char* key, QString TParams::*text)
{
    // The remaining members take their defaults, so the text is written even when empty.
    return {key, text};
}

// A text the window may have no value for: an empty one leaves the key as it was.
template <class TParams>
TParamField<TParams> Value(const char* key, QString TParams::*text)
{
    return {key, text, nullptr, nullptr, false};
}

template <class TParams>
TParamField<TParams> Flag(const char* key, bool TParams::*flag)
{
    return {key, nullptr, flag};
}

template <class TParams>
TParamField<TParams> Pair(const char* key, QString TParams::*text, QString TParams::*second)
{
    return {key, text, nullptr, second};
}

// A kind's section: its name and its keys, in the order they are written.
template <class TParams>
struct TParamSection {
    const char* name;
    std::vector<TParamField<TParams>> fields;
};

// Declared only, so a kind without a specialization below fails to link once its read or write is
// instantiated.
template <class TParams>
const TParamSection<TParams>& section();

template <>
const TParamSection<TIndividualanalyseParams>& section()
{
    using P = TIndividualanalyseParams;
    // Built once, on the first call, and shared by every later read and write.
    static const TParamSection<P> s = {
        "individualanalyse",
        {Text("spid", &P::Spid), Text("mazid", &P::Mazid), Text("vergleich_mazid", &P::ComparisonMazid),
         Text("wovon", &P::From), Text("wobis", &P::To), Flag("wkwo", &P::WithCompetitionWeek),
         Flag("laststufen", &P::LoadLevels), Text("ueb_laststufen", &P::LoadLevelExercise),
         Text("intvers", &P::Intvers), Text("spi", &P::Spi), Text("bezug", &P::Reference),
         Flag("zusammenfassung", &P::Summary), Flag("alle_maz", &P::AllMaz), Flag("maz_komplexe", &P::AllMazComplexes),
         Flag("zusammenfassung_alle_maz", &P::AllMazSummary), Text("uebung", &P::Exercise),
         Value("vergleich_spi", &P::ComparisonSpi)}};
    return s;
}

template <>
const TParamSection<TGruppenanalyseParams>& section()
{
    using P = TGruppenanalyseParams;
    static const TParamSection<P> s = {
        "gruppenanalyse",
        {Text("mazid", &P::Mazid), Flag("wkwo", &P::WithCompetitionWeek), Text("uebung", &P::Exercise),
         Flag("komplex", &P::Complexes), Value("bezug", &P::Reference), Text("itp", &P::Spi), Value("art", &P::Kind)}};
    return s;
}

template <>
const TParamSection<TTrainingsdatenParams>& section()
{
    using P = TTrainingsdatenParams;
    static const TParamSection<P> s = {
        "trainingsdaten",
        {Pair("kader", &P::Label, &P::Code), Text("sex", &P::Sex), Text("wovon", &P::From), Text("wobis", &P::To)}};
    return s;
}

template <>
const TParamSection<TItpParams>& section()
{
    static const TParamSection<TItpParams> s = {"itp", {Text("awuebung", &TItpParams::Columns)}};
    return s;
}

template <>
const TParamSection<TTrainingsstandParams>& section()
{
    using P = TTrainingsstandParams;
    static const TParamSection<P> s = {
        "trainingsstand",
        {Text("spid", &P::Spid), Text("mazid", &P::Mazid), Text("wovon", &P::From), Text("wobis", &P::To)}};
    return s;
}

}  // namespace

template <class TParams>
TParams ReadParamSection(const TIniFile* ini)
{
    TParams params;
    // Without a file every field keeps the struct's default.
    if (!ini)
        return params;
    const TParamSection<TParams>& s = section<TParams>();
    const QString name = QString::fromLatin1(s.name);
    for (const TParamField<TParams>& f : s.fields) {
        const QString key = QString::fromLatin1(f.key);
        // A missing flag reads as false.
        if (f.flag) {
            params.*f.flag = ini->ReadBool(name, key, false);
            continue;
        }
        const QString text = ini->ReadString(name, key, QString());
        // A pair always overwrites both texts with ListField's fields 1 and 2. A plain text
        // changes only when the key is non-empty, so TItpParams::Columns keeps its default "1"
        // when the key is missing or empty.
        if (f.second) {
            params.*f.text = ListField(text, 1);
            params.*f.second = ListField(text, 2);
        } else if (!text.isEmpty()) {
            params.*f.text = text;
        }
    }
    return params;
}

template <class TParams>
void WriteParamSection(TIniFile* ini, const TParams& params)
{
    if (!ini)
        return;
    const TParamSection<TParams>& s = section<TParams>();
    const QString name = QString::fromLatin1(s.name);
    // the keys go to the file once, at the end
    ini->BeginUpdate();
    for (const TParamField<TParams>& f : s.fields) {
        const QString key = QString::fromLatin1(f.key);
        if (f.flag)
            ini->WriteBool(name, key, params.*f.flag);
        else if (f.second)
            ini->WriteString(name, key, params.*f.text + QLatin1Char(';') + params.*f.second);
        else if (f.writtenWhenEmpty || !(params.*f.text).isEmpty())
            ini->WriteString(name, key, params.*f.text);
    }
    ini->EndUpdate();
}

// The templates are defined only in this file, so these instantiations are the kinds whose
// sections can be read and written elsewhere.
template TIndividualanalyseParams ReadParamSection<TIndividualanalyseParams>(const TIniFile*);
template void WriteParamSection(TIniFile*, const TIndividualanalyseParams&);
template TGruppenanalyseParams ReadParamSection<TGruppenanalyseParams>(const TIniFile*);
template void WriteParamSection(TIniFile*, const TGruppenanalyseParams&);
template TTrainingsdatenParams ReadParamSection<TTrainingsdatenParams>(const TIniFile*);
template void WriteParamSection(TIniFile*, const TTrainingsdatenParams&);
template TItpParams ReadParamSection<TItpParams>(const TIniFile*);
template void WriteParamSection(TIniFile*, const TItpParams&);
template TTrainingsstandParams ReadParamSection<TTrainingsstandParams>(const TIniFile*);
template void WriteParamSection(TIniFile*, const TTrainingsstandParams&);
