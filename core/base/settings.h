#pragma once
// The user settings other windows read: pure readers of the configuration
// file, so every window and every builder agree on the defaults without
// depending on the windows that edit them.

#include <QString>
#include <QStringList>

// The weight step of the number edits (section FEinstellungen): 1,0 kg when
// steigerung_kg reads true or is missing, 2,5 kg when it reads false.
double WeightStep();

// "06:00" to "23:45" in steps of 15 minutes: the times a unit may start or end.
const QStringList& UnitTimeList();

// The default start (von) or end time of unit te (1 to 3) in section
// FEinstellungen_Wochenplan; the built-in default when the key is missing or
// there is no configuration file.
QString DefaultUnitTime(int te, bool von);

// The keys of section FEinstellungen_Wochenplan in the order the window
// stores them, with their built-in defaults.
struct TUnitTimeKey {
    const char* name;
    const char* def;
};
extern const TUnitTimeKey kUnitTimeKeys[6];
extern const char* const kUnitTimeSection;
