#include "settings.h"

#include "files.h"
#include "inifile.h"

const char* const kUnitTimeSection = "FEinstellungen_Wochenplan";
const TUnitTimeKey kUnitTimeKeys[6] = {{"von_1", "09:00"}, {"bis_1", "11:00"}, {"von_2", "15:30"},
                                       {"bis_2", "17:30"}, {"von_3", "19:30"}, {"bis_3", "21:00"}};

double WeightStep()
{
    const bool oneKg =
        IniFile() ? IniFile()->ReadBool(QStringLiteral("FEinstellungen"), QStringLiteral("steigerung_kg"), true) : true;
    return oneKg ? 1.0 : 2.5;
}

const QStringList& UnitTimeList()
{
    static const QStringList list = [] {
        QStringList l;
        for (int m = 6 * 60; m < 24 * 60; m += 15)
            l << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return list;
}

QString DefaultUnitTime(int te, bool von)
{
    if (te < 1 || te > 3)
        return QString();
    const TUnitTimeKey& k = kUnitTimeKeys[(te - 1) * 2 + (von ? 0 : 1)];
    const QString def = QString::fromLatin1(k.def);
    if (!IniFile())
        return def;
    return IniFile()->ReadString(QString::fromLatin1(kUnitTimeSection), QString::fromLatin1(k.name), def);
}

namespace {

const QString kPrintSection = QStringLiteral("FEinstellungen_Drucken");

// A font size as the print settings allow it (1 to 20 points).
int readFontSize(const char* key, int def)
{
    if (!IniFile())
        return def;
    const QString v = IniFile()->ReadString(kPrintSection, QString::fromLatin1(key), QString::number(def)).trimmed();
    bool ok = false;
    const int pt = v.toInt(&ok);
    return ok && pt >= 1 && pt <= 20 ? pt : def;
}

}  // namespace

THtmlFontSizes ReadHtmlFontSizes()
{
    THtmlFontSizes f;
    f.Small = readFontSize("Font_klein", f.Small);
    f.Normal = readFontSize("Font_normal", f.Normal);
    f.Large = readFontSize("Font_gross", f.Large);
    return f;
}

TWeeklyPlanLayout ReadWeeklyPlanLayout()
{
    TWeeklyPlanLayout l;
    l.ImageUrl = GrafikUrl();
    if (!IniFile())
        return l;
    const TIniFile& ini = *IniFile();
    l.Trainer = ini.ReadString(kPrintSection, QStringLiteral("Trainer"), QString());
    l.Logo = ini.ReadBool(kPrintSection, QStringLiteral("Logo"), false);
    l.KeyFigures = ini.ReadBool(kPrintSection, QStringLiteral("Kennziffern"), true);
    // blank lines as the print settings allow them, 0 to 9
    l.Blank1 = qBound(0, ini.ReadInteger(kPrintSection, QStringLiteral("Leer_1"), 0), 9);
    l.Blank2 = qBound(0, ini.ReadInteger(kPrintSection, QStringLiteral("Leer_2"), 0), 9);
    l.Blank3 = qBound(0, ini.ReadInteger(kPrintSection, QStringLiteral("Leer_3"), 0), 9);
    l.UnitColour =
        ColorToHtml(HtmlToColor(ini.ReadString(kPrintSection, QStringLiteral("Color_TE"), QStringLiteral("#FFFFFF"))));
    l.StepsInOneLine = ini.ReadBool(kPrintSection, QStringLiteral("Variante1"), true);
    l.UnitRemarkCentred = ini.ReadBool(kPrintSection, QStringLiteral("TEBem_zentriert"), true);
    l.WeekRemarkCentred = ini.ReadBool(kPrintSection, QStringLiteral("WoBem_zentriert"), true);
    return l;
}

TPageSettings ReadPageSettings()
{
    return {ReadHtmlFontSizes(), ReadWeeklyPlanLayout()};
}
