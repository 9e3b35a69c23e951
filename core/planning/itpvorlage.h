#pragma once
// An athlete's ITP (or a cycle's framework plan) built from a template: the
// plan of another athlete's cycle, or a cycle's framework plan. The template's
// weeks are laid over the target's weeks aligned at the end, its loads scaled
// by the ratio of the target's lifts to the template's reference lifts.
//
// The window only chooses the template; everything it writes is done here,
// so the rules (alignment, rounding to the weight step, the complexes
// rounded down) run and are tested without it.

#include "makrozyklus.h"

#include <QList>
#include <QString>

class TIniFile;
class TMysqlObj;

// --- the chosen template handed back in store-only mode (section FITP_Vorlage) --------

extern const QString ItpVorlageSection;
// The athlete id standing for "the framework plan of the template cycle".
extern const QString ItpVorlageRahmen;

struct TItpVorlageWahl {
    QString spid;   // the template athlete, or "RO"
    QString mazid;  // the template cycle
    bool Gewaehlt() const { return !spid.isEmpty() && !mazid.isEmpty(); }
};
void WriteItpVorlage(TIniFile* ini, const TItpVorlageWahl& wahl);
// Reads the section and erases it, so no choice outlives its one use.
TItpVorlageWahl TakeItpVorlage(TIniFile* ini);

// --- the rules -------------------------------------------------------------------------------

// The weight step in tenths of a kilogram: 10, or 25 with the 2,5 kg setting.
int ItpWeightStepTenths();

// Weeks by which each start moves forward so that both periods end together
// and have the same length.
struct TWeekShift {
    int vorlage = 0;
    int ziel = 0;
};
TWeekShift AlignAtEnd(int zielWochen, int vorlageWochen);

// The snatch exercises, which scale by the snatch pair of lifts; all other
// exercises by the clean-and-jerk pair.
bool ItpSnatchScaled(int uebung);

// A weekly complex volume as copied: rounded down to a multiple of 5 (K1 to
// K7, 101 to 107) or of 10 (115, 117); -1 (NULL) when below 1.
int ItpComplexVolume(int code, double wh);
// MHG in tenths: (mhg x ratio rounded half to even) x 10; -1 when below 1.
int ItpScaledMhg(double mhg, double ratio);
// BW in tenths rounded to the weight step: (bw x 10 x ratio / step rounded
// half to even) x step; -1 when below 1.
int ItpScaledBw(double bw, double ratio, int stepTenths);

// --- building the plan ---------------------------------------------------------------------

enum class TItpVorlageErgebnis {
    Erstellt,
    NichtsGewaehlt,
    KeineZielleistung,
    KeineVorlageleistung,
};

// Builds the target's plan from the template (target athlete spid, or the
// cycle id for its framework plan, in cycle mazid). Each part (week loads
// and marks, complex volumes, each exercise) is asked for and rewritten only
// on Yes, all of them as one write after the last answer; the stamps carry
// db's login, and both periods are read by engines connected like db.
// Messages and questions go through the message service.
TItpVorlageErgebnis ItpAusVorlage(TMysqlObj& db, const QString& spid, const QString& mazid,
                                  const TItpVorlageWahl& vorlage);
