#include "tableroles.h"

const QList<TTableClass>& TableClasses()
{
    static const QList<TTableClass> classes = {
        {"sp", TTableRole::Data},
        {"spinfo", TTableRole::Data},
        {"wk", TTableRole::Data},
        {"wo", TTableRole::Data},
        {"ueb", TTableRole::Data},
        {"te", TTableRole::Data},
        {"te_ueb", TTableRole::Data},
        {"maz", TTableRole::Data},
        {"maz_sp", TTableRole::Data},
        // who logged in when, and when this installation last exported
        {"user_login", TTableRole::Installation},
        // here the times of the last transfers; on the central server the plan
        {"transfer", TTableRole::Installation},
        {"normen", TTableRole::Delivered},
        // never read or written (a left-over of older databases)
        {"katalog", TTableRole::Delivered},
    };
    return classes;
}

bool StaysInInstallation(const QString& table)
{
    for (const TTableClass& c : TableClasses())
        if (table.compare(QLatin1String(c.Table), Qt::CaseInsensitive) == 0)
            return c.Role != TTableRole::Data;
    return false;
}

QStringList InstallationColumns()
{
    return {QStringLiteral("korrektur2")};
}
