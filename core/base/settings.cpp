#include "settings.h"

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
