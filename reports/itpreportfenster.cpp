#include "itpreportfenster.h"

#include "itpreport.h"
#include "inifile.h"
#include "mazobj.h"
#include "wndhtml.h"

void ShowItpReport(QWidget* owner, const QString& spid, const QString& mazid)
{
    RegisterItpReport();
    const QString druck = QStringLiteral("FEinstellungen_Drucken");
    if (IniFile())
        IniFile()->WriteBool(druck, QStringLiteral("Querformat"), true);
    {
        TMazObj maz;
        maz.OpenMaz(spid, QStringLiteral("0"), QStringLiteral("S"), mazid, true);
        TFWndHtml report(owner);
        report.BuildItpReport(&maz);
        report.exec();
    }
    if (IniFile())
        IniFile()->WriteBool(druck, QStringLiteral("Querformat"), false);
}
