#pragma once
// The user settings other windows read: pure readers of the configuration
// file, so every window and every builder agree on the defaults without
// depending on the windows that edit them.

#include "html.h"

#include <QList>
#include <QString>
#include <QStringList>

class TIniFile;

// --- numbers of the configuration file -------------------------------------------

// A number the program reads from its configuration file, declared with the
// range it can use: a value beyond the range reads as the nearer bound; a
// text that is no whole number as the default, and a measure (centimetres)
// as every number typed is read (no number: 0). A file edited by hand or damaged
// must not make a wait endless (a dial-up time in milliseconds beyond an
// int) or a page absurd. Every number setting is declared here and listed in
// NumberSettings(); only the form state (window positions and control
// values, bounded by the screen and by the controls themselves) is read
// elsewhere.
struct TNumberSetting {
    const char* Section;
    const char* Key;
    double Min, Max, Default;
    bool Whole;  // rounded to a whole number
};
extern const TNumberSetting kDialUpSeconds;                                      // Transfer: EinwahlZeit
extern const TNumberSetting kFontSmall, kFontNormal, kFontLarge;                 // FEinstellungen_Drucken
extern const TNumberSetting kMarginTop, kMarginLeft, kMarginRight, kMarginBottom;  // centimetres
extern const TNumberSetting kBlankLines1, kBlankLines2, kBlankLines3;            // weekly plan report
extern const TNumberSetting kSquadIndex;  // FEinstellungen: the chosen entry of the squad list
const QList<const TNumberSetting*>& NumberSettings();
// The setting's value in the configuration file (settings, or the program's
// one), bounded; its default when there is no file.
double ReadNumberSetting(const TIniFile* settings, const TNumberSetting& setting);
double ReadNumberSetting(const TNumberSetting& setting);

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

// --- section FEinstellungen_Drucken: what the report pages take from it -----------

// The style sheet's font sizes: Font_klein, Font_normal and Font_gross, each
// 1 to 20 points (default 7, 9, 11).
THtmlFontSizes ReadHtmlFontSizes();

// The layout options of the weekly plan report, with the defaults of a
// missing key.
struct TWeeklyPlanLayout {
    QString Trainer;
    bool Logo = false;
    // The folder URL of the images ("Grafik/" below the working directory),
    // where the logo "wplogo.jpg" is.
    QString ImageUrl;
    bool KeyFigures = true;  // Kennziffern
    // Blank lines after the key figures, after each unit and before the
    // week remark (0 to 9).
    int Blank1 = 0, Blank2 = 0, Blank3 = 0;
    QString UnitColour = QStringLiteral("#FFFFFF");  // Color_TE as "#RRGGBB"
    bool StepsInOneLine = true;  // Variante1: "100/2/2", else stacked
    bool UnitRemarkCentred = true;
    bool WeekRemarkCentred = true;
};
TWeeklyPlanLayout ReadWeeklyPlanLayout();

// Everything of the print settings a report page is built with; read anew
// for every build, so a rebuild after the settings changed shows them.
struct TPageSettings {
    THtmlFontSizes Fonts;
    TWeeklyPlanLayout WeeklyPlan;
};
TPageSettings ReadPageSettings();
