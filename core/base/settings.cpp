/*
 * Reads the user settings from the program's configuration file through IniFile() and falls back
 * to built-in defaults wherever there is no file or no key. Every number setting is a constant
 * giving its section, key, range, default and whether it is whole, and ReadNumberSetting parses,
 * bounds and rounds it. Unit times, the weight step and the print options are read directly.
 * ReadPageSettings bundles the font sizes and the weekly plan layout, and it reads them anew on
 * each call.
 */
#include "settings.h"

#include "files.h"
#include "inifile.h"
#include "numbers.h"

#include <QRegularExpression>

#include <cmath>

const char* const kUnitTimeSection = "FEinstellungen_Wochenplan";
// Ordered as start then end of units 1, 2 and 3, because DefaultUnitTime picks entry (te - 1) * 2,
// plus one for the end time.
const TUnitTimeKey kUnitTimeKeys[6] = {{"von_1", "09:00"}, {"bis_1", "11:00"}, {"von_2", "15:30"},
                                       {"bis_2", "17:30"}, {"von_3", "19:30"}, {"bis_3", "21:00"}};

// --- numbers of the configuration file -------------------------------------------

// The settings window's number edits allow what the ranges say; the dial-up
// waits an hour at most, and the squad list has 19 entries.
const TNumberSetting kDialUpSeconds = {"Transfer", "EinwahlZeit", 1, 3600, 60, true};
const TNumberSetting kFontSmall = {"FEinstellungen_Drucken", "Font_klein", 1, 20, 7, true};
const TNumberSetting kFontNormal = {"FEinstellungen_Drucken", "Font_normal", 1, 20, 9, true};
const TNumberSetting kFontLarge = {"FEinstellungen_Drucken", "Font_gross", 1, 20, 11, true};
const TNumberSetting kMarginTop = {"FEinstellungen_Drucken", "ROben", 0, 5, 1, false};
const TNumberSetting kMarginLeft = {"FEinstellungen_Drucken", "RLinks", 0, 5, 1, false};
const TNumberSetting kMarginRight = {"FEinstellungen_Drucken", "RRechts", 0, 5, 1, false};
const TNumberSetting kMarginBottom = {"FEinstellungen_Drucken", "RUnten", 0, 5, 1, false};
const TNumberSetting kBlankLines1 = {"FEinstellungen_Drucken", "Leer_1", 0, 9, 0, true};
const TNumberSetting kBlankLines2 = {"FEinstellungen_Drucken", "Leer_2", 0, 9, 0, true};
const TNumberSetting kBlankLines3 = {"FEinstellungen_Drucken", "Leer_3", 0, 9, 0, true};
const TNumberSetting kSquadIndex = {"FEinstellungen", "kader_index", 0, 18, 0, true};

const QList<const TNumberSetting*>& NumberSettings()
{
    // Built once on the first call and holding pointers to the constants above, so a loop over it
    // reaches each of the twelve number settings.
    static const QList<const TNumberSetting*> all = {
        &kDialUpSeconds, &kFontSmall,   &kFontNormal,  &kFontLarge,   &kMarginTop,   &kMarginLeft,
        &kMarginRight,   &kMarginBottom, &kBlankLines1, &kBlankLines2, &kBlankLines3, &kSquadIndex};
    return all;
}

double ReadNumberSetting(const TNumberSetting& s)
{
    // IniFile() may be null; the other overload then returns the default.
    return ReadNumberSetting(IniFile(), s);
}

double ReadNumberSetting(const TIniFile* settings, const TNumberSetting& s)
{
    if (!settings)
        return s.Default;
    // A missing key reads as the empty default, and trimming makes a key of blanks count as
    // missing too.
    const QString text = settings->ReadString(QString::fromLatin1(s.Section), QString::fromLatin1(s.Key), QString())
                             .trimmed();
    if (text.isEmpty())
        return s.Default;
    double v = 0;
    if (s.Whole) {
        // digits of any length, or hexadecimal as the file's integers may be
        // written ("0x1F", "$1F"); anything else is no number
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = false;
        // The digit pattern is tried first, so "12.5" or "1e3" in a whole setting gives the
        // default rather than a number. "0x1F" drops two characters and "$1F" one, and both read
        // as 31. A bare "0x" leaves nothing to parse, so ok stays false.
        if (digits.match(text).hasMatch())
            v = text.toDouble(&ok);
        else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || text.startsWith(QLatin1Char('$')))
            v = double(text.mid(text.startsWith(QLatin1Char('$')) ? 1 : 2).toLongLong(&ok, 16));
        if (!ok)
            return s.Default;
    } else {
        // a measure as the program reads every number typed (a text that
        // is none reads as 0)
        v = TextToFloat(text);
    }
    // Bounds apply after parsing, so a dial-up time of 99999 reads as 3600 and a margin of 7 reads
    // as 5. Whole settings are rounded after bounding, and measures keep their fraction.
    v = qBound(s.Min, v, s.Max);
    return s.Whole ? std::round(v) : v;
}

double WeightStep()
{
    // A missing key reads true, and so does a missing file, so both give steps of 1 kg.
    const bool oneKg =
        IniFile() ? IniFile()->ReadBool(QStringLiteral("FEinstellungen"), QStringLiteral("steigerung_kg"), true) : true;
    return oneKg ? 1.0 : 2.5;
}

const QStringList& UnitTimeList()
{
    static const QStringList list = [] {
        QStringList l;
        // From 360 up to 1425 minutes in steps of 15, which gives 72 entries.
        for (int m = 6 * 60; m < 24 * 60; m += 15)
            l << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return list;
}

QString DefaultUnitTime(int te, bool von)
{
    // A unit outside 1 to 3 gets an empty time.
    if (te < 1 || te > 3)
        return QString();
    // For example, te 2 with von false picks entry 3, "bis_2", whose default is "17:30".
    const TUnitTimeKey& k = kUnitTimeKeys[(te - 1) * 2 + (von ? 0 : 1)];
    const QString def = QString::fromLatin1(k.def);
    if (!IniFile())
        return def;
    return IniFile()->ReadString(QString::fromLatin1(kUnitTimeSection), QString::fromLatin1(k.name), def);
}

namespace {

const QString kPrintSection = QStringLiteral("FEinstellungen_Drucken");

}  // namespace

THtmlFontSizes ReadHtmlFontSizes()
{
    THtmlFontSizes f;
    f.Small = int(ReadNumberSetting(kFontSmall));
    f.Normal = int(ReadNumberSetting(kFontNormal));
    f.Large = int(ReadNumberSetting(kFontLarge));
    return f;
}

TWeeklyPlanLayout ReadWeeklyPlanLayout()
{
    TWeeklyPlanLayout l;
    // Set before the file check, so the image folder is known even without a configuration file.
    l.ImageUrl = GrafikUrl();
    if (!IniFile())
        return l;
    const TIniFile& ini = *IniFile();
    l.Trainer = ini.ReadString(kPrintSection, QStringLiteral("Trainer"), QString());
    l.Logo = ini.ReadBool(kPrintSection, QStringLiteral("Logo"), false);
    l.KeyFigures = ini.ReadBool(kPrintSection, QStringLiteral("Kennziffern"), true);
    // The blank lines go through the bounded reader (0 to 9), while the trainer text and the flags
    // are taken as stored.
    l.Blank1 = int(ReadNumberSetting(kBlankLines1));
    l.Blank2 = int(ReadNumberSetting(kBlankLines2));
    l.Blank3 = int(ReadNumberSetting(kBlankLines3));
    // Color_TE is passed through HtmlToColor and back through ColorToHtml, so the layout always
    // holds the form ColorToHtml writes, whatever was typed in the file.
    l.UnitColour =
        ColorToHtml(HtmlToColor(ini.ReadString(kPrintSection, QStringLiteral("Color_TE"), QStringLiteral("#FFFFFF"))));
    l.StepsInOneLine = ini.ReadBool(kPrintSection, QStringLiteral("Variante1"), true);
    l.UnitRemarkCentred = ini.ReadBool(kPrintSection, QStringLiteral("TEBem_zentriert"), true);
    l.WeekRemarkCentred = ini.ReadBool(kPrintSection, QStringLiteral("WoBem_zentriert"), true);
    return l;
}

TPageSettings ReadPageSettings()
{
    // Nothing is cached: both parts are read from the file on each call.
    return {ReadHtmlFontSizes(), ReadWeeklyPlanLayout()};
}
