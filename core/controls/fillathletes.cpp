/*
 * Reads kader and sex from section FEinstellungen, both left empty without a configuration file,
 * and appends every pair SquadAthletes returns to the box through AddItem.
 */
#include "fillathletes.h"

#include "inifile.h"
#include "lists.h"
#include "sportlerdaten.h"
#include "teidcombobox.h"

void FillAthletes(TTeIDComboBox* box, TMysqlObj& db)
{
    if (!box)
        return;
    QString kader, sex;
    if (IniFile()) {
        kader = IniFile()->ReadString(QStringLiteral("FEinstellungen"), QStringLiteral("kader"), QString());
        sex = IniFile()->ReadString(QStringLiteral("FEinstellungen"), QStringLiteral("sex"), QString());
    }
    // Fields 1 and 2 of the kader value go to SquadAthletes as separate arguments.
    for (const auto& athlete : SquadAthletes(db, ListField(kader, 1), ListField(kader, 2), sex))
        box->AddItem(athlete.first, athlete.second);
}
