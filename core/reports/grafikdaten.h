#pragma once
// What the chart window draws, read from the database without any widget:
// the weekly series of one or two athletes (or framework plans) over their
// macrocycles, and one athlete's competitions over a range of years with the
// squad norms of his age and weight classes.
//
// Every series comes out as the text lists the chart control takes: values
// "<value>;<label>" per week, points "<x>;<y>;<label>", marks
// "<x>;<y>;<text>". On the year axis x is DateKey of the day, the position
// the chart's year axis uses.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMazObj;
class TMysqlObj;

// Position of a day on the chart's year axis (seconds since 1970, UTC).
double DateKey(const QDate& date);

// --- weekly series ---------------------------------------------------------------

// The id that stands for the framework plan in the athlete chooser.
extern const QString FrameworkPlanId;  // "RO"

// One entry of a macrocycle chooser.
struct TGrafikMaz {
    QString caption;  // "<week of bis> <bez> <Männer|Frauen>"
    QString id;
};
// The macrocycles of an athlete, newest first; for FrameworkPlanId the
// macrocycles that have framework targets.
QList<TGrafikMaz> GrafikMazListe(TMysqlObj& db, const QString& spid);

// The items of the volume choosers; index 0 draws no bars, 1 is the
// exercise's repetitions, 2 to 10 are the complexes.
QStringList UmfangItems();

// One data set of the chart as its tab chooses it.
struct TGrafikDatensatz {
    QString spid;     // athlete or FrameworkPlanId
    QString mazid;
    QString ueb = QStringLiteral("1");
    int umfang = 0;   // index into UmfangItems()
    QString spi = QStringLiteral("I");  // "I" actual, "P" plan, "S" ITP
    bool Gewaehlt() const { return !spid.isEmpty() && !mazid.isEmpty(); }
};

struct TGrafikParameter {
    TGrafikDatensatz eins;
    TGrafikDatensatz zwei;
    bool vergleich = false;  // "Anzeigen" on the second tab
    bool mhg = true;
    bool bw = true;
    QString bezug;           // "" absolute, "ziel" or "wk"
};

// The lists of one data set.
struct TGrafikSerie {
    QString legende;
    QStringList umfang;   // empty without a volume item
    QStringList mhg, bw;  // empty when unticked
};

struct TGrafikSerien {
    QStringList wochen;   // bottom axis labels of the first data set
    TGrafikSerie eins;
    TGrafikSerie zwei;
    bool mitVergleich = false;
    QStringList belastung;   // week loads "<n>;0;<code>"
    QStringList wettkampf;   // competition marks "<n>;100;<text>"
};

// Loads both data sets into the engines (the comparison into zwei, only when
// it is shown and chosen) and reads their weekly series. The longer of the
// two periods loses weeks at its start, so both end on their last week.
// Nothing is read without an athlete and a macrocycle for the first set.
TGrafikSerien GrafikSerienLaden(TMazObj& eins, TMazObj& zwei, const TGrafikParameter& p);

// Which series of a data set carries its legend text: the bars when neither
// line is drawn, else the MHG line, else the BW line.
enum class TLegendenTraeger { Umfang, Mhg, Bw };
TLegendenTraeger LegendenTraeger(bool mhg, bool bw);

// The left axis of the weekly chart from the lowest and highest value:
// (round(lo) div 10 - 1) * 10 to trunc(hi) + 10.
struct TAchsenBereich {
    double min = 0;
    double max = 0;
};
TAchsenBereich IntensitaetsBereich(double lo, double hi);

// --- competitions and norms -------------------------------------------------------

// How many competitions of a period count: all, the best of each half-year
// or the best of each year.
enum class TWkAuswahl { Alle = 0, Halbjaehrlich = 1, Jaehrlich = 2 };

// The filter " AND wkart IN (<codes>) " of the ticked kinds, given in the
// order NT, DM, IT, BL, EM, WM, OS; empty when none is ticked.
QString WkArtFilter(const QList<bool>& nt_dm_it_bl_em_wm_os);

struct TWkParameter {
    QString spid;
    int von = 0;
    int bis = 0;
    TWkAuswahl auswahl = TWkAuswahl::Alle;
    QString filter;  // from WkArtFilter
    bool Gueltig() const { return !spid.isEmpty() && von > 0 && bis > 0 && bis >= von; }
};

struct TWkSerien {
    QString name;          // "<surname>, <first name>"
    QStringList zk;        // "<x>;<total>;<total>", total in kg with one decimal
    QStringList gew;       // "<x>;<body weight>;<body weight>", two decimals
    QStringList arten;     // "<x>;4|1;<kind>", alternating in height
};
TWkSerien WettkampfSerienLaden(TMysqlObj& db, const TWkParameter& p);

// The norm result of one year: the age and two weight classes, the first
// being the one with the higher best total. Any field may be empty.
struct TNormKlasse {
    QString label;    // gklbez
    QString norm;     // normen.zk, whole kg
    QString best;     // the athlete's best total in the class, whole kg
    QString gewicht;  // the lightest body weight of that total, one decimal
};
struct TNormErgebnis {
    QString alter;
    TNormKlasse klasse[2];
};
TNormErgebnis NormForYear(TMysqlObj& db, const QString& spid, int year, const QString& filter);

// A norm line: the norm total over a whole year, red when the best total
// stayed below it.
struct TNormLinie {
    QDate von, bis;
    int norm = 0;
    bool erreicht = false;
};

struct TNormDaten {
    QStringList normMarken;        // on the right axis: "<x>;<norm>;<text>"
    QStringList fortschritt;       // on the mark axis: "<x>;100;<text>"
    QList<TNormLinie> linien;
    int niedrigste = 1000;         // lowest norm met, 1000 without one
    int hoechste = 0;              // highest norm met, 0 without one
};
// The norm results of every year of the range, once per rebuild.
TNormDaten NormDatenLaden(TMysqlObj& db, const TWkParameter& p);

// The right axis of the competition tab from the lowest and highest total:
// (trunc(lo) div 10) * 10 to (trunc(hi) div 10) * 10 + 20, at least 100 wide.
TAchsenBereich ZweikampfBereich(double lo, double hi);
// The left axis from the body weights: (trunc(lo) div 10) * 10 - 10 to
// (trunc(hi) div 10) * 10 + 10, at least 50 wide, never below 0.
TAchsenBereich KoerpergewichtBereich(double lo, double hi);
// The right axis widened so the norms stay in sight.
TAchsenBereich NormBereich(TAchsenBereich b, int niedrigste, int hoechste);

// The years the year edits offer: from the first to the last year with a
// competition, widened to at least 1990 to the current year.
struct TJahrBereich {
    int von = 1990;
    int bis = 2020;
};
TJahrBereich WettkampfJahre(TMysqlObj& db);
