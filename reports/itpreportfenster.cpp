/*
 * Sets "Querformat" in section FEinstellungen_Drucken before showing the report and clears it
 * afterwards, each only when an ini file exists.
 */
#include "itpreportfenster.h"

#include "inifile.h"
#include "wndhtml.h"

void ShowItpReport(QWidget* owner, const TItpParams& params)
{
    const QString druck = QStringLiteral("FEinstellungen_Drucken");
    if (IniFile())
        IniFile()->WriteBool(druck, QStringLiteral("Querformat"), true);
    ShowReport(owner, params);
    if (IniFile())
        IniFile()->WriteBool(druck, QStringLiteral("Querformat"), false);
}
