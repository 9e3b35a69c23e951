#pragma once
// The one chart control of the program, on QCustomPlot. Every chart shows
// weeks (or years) along the bottom, loads on the left axis, volumes on the
// right axis, and text marks (week loads, competition marks, labels) on a
// hidden vertical axis 0..100 that spans the whole plot height, so a mark's
// height does not depend on the data.
//
// Series come in from the windows as lists of texts, one entry per week:
// values "<number>;<label>", marks "<x>;<y>;<text>". A value of 0 or an empty
// value draws nothing for that week. The texts beside points (marks) are
// item texts kept per series, so callers and tests read back what is drawn.
// However many weeks a chart shows, nothing runs into anything else: the
// week axis labels every n-th week when there is no room for all, and a
// text that would cover another is left out (hidden) at that drawing.
//
// The look that several windows share is set by TKvrSerieStil; the defaults
// are the info chart's look, the chart editor and the chart window change a
// few fields.

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

#include <qcustomplot.h>

// How one series is drawn and how it changes the range of its axis.
struct TKvrSerieStil {
    // Legend text; empty keeps the series out of the legend.
    QString Titel;
    // Texts beside the points: the entry's label, or the value formatted
    // without decimals (an empty text for 0) when WerteAlsMarken is set.
    bool MarkenSichtbar = true;
    bool WerteAlsMarken = false;
    bool MarkenBeschnitten = false;
    // Pixels between a point and its text; negative puts the text below.
    int PfeilLaenge = 8;
    // A comparison series is drawn behind every other series.
    bool Vergleich = false;
    // Lines: pen width and size of the point markers (0 hides them).
    int LinienBreite = 3;
    int PunktGroesse = 4;
    // Bars: width in pixels; 0 uses BalkenAnteil of a week instead.
    int BalkenPixel = 15;
    double BalkenAnteil = 0.5;
    bool Nebeneinander = false;
    // Axis range after the series is added, from the data of every series
    // on that axis: a maximum below MindestMax is raised to it. The left axis
    // then runs from (round(min) div 10 - 1) * 10 to trunc(max) + 10, the
    // right axis from 0 to max + 10.
    double MindestMax = 0;
    bool AchseSetzen = true;
    // Areas: the fill colour (drawn at half transparency); invalid takes a
    // light shade of the series colour.
    QColor FlaechenFarbe;
};

class TKvrChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TKvrChart(QWidget* parent = nullptr);

    // The fixed colour table that series colours are taken from by index.
    static QColor Palette(int index);
    // The grey of comparison series.
    static QColor Grau() { return QColor(0x80, 0x80, 0x80); }
    // Position of a date on a year axis (Achse_Jahre).
    static double DatumKey(const QDate& date);

    // Removes every series, mark and item; the axes stay as they are.
    void Leeren();

    // Week axis: label i (from 1) at position i, range 0 .. n + 1, title
    // "Woche"; the hidden mark axis 0..100 is laid anew.
    void Achse_Wochen(const QStringList& labels);
    // Year axis: each year's label at 1 July, range 1 January of the first
    // to 31 December of the last year, title "Jahr".
    void Achse_Jahre(int vonJahr, int bisJahr);

    // Bars on the right axis: entry i (from 0) greater than 0 becomes the bar
    // at i + 1. Right axis "Umfang [Wh]", no grid. Null for an empty list.
    QCPBars* Serie_Balken(const QStringList& werte, const QColor& farbe,
                          const TKvrSerieStil& stil = TKvrSerieStil());
    // A line on the left axis: entry i whose first field is greater than 0
    // becomes the point (i + 1, value) labelled with its second field. Left
    // axis "Intensität [kg]" with a visible grid. Null for an empty list.
    QCPGraph* Serie_Linie(const QStringList& werte, Qt::PenStyle stift, const QColor& farbe,
                          const TKvrSerieStil& stil = TKvrSerieStil());
    // Points (x, y) given by the entries themselves, "<x>;<y>;<label>" (x may
    // be a date key, see DatumKey): a line or, with Flaeche, an area, on the
    // given value axis (left when null).
    QCPGraph* Serie_Punkte(const QStringList& punkte, Qt::PenStyle stift, const QColor& farbe,
                           QCPAxis* achse = nullptr, const TKvrSerieStil& stil = TKvrSerieStil(),
                           bool flaeche = false);
    // Text marks "<x>;<y>;<text>"; an entry with an empty text draws nothing.
    // On the hidden mark axis unless another value axis is given; the boxes
    // are white and opaque or transparent.
    QCPGraph* Serie_Marken(const QStringList& marken, bool transparent, int pfeilLaenge = 0,
                           QCPAxis* achse = nullptr);
    // The least-squares straight line through a series' points, width 1, in
    // the series' colour and on its axes; null with fewer than two points.
    // Trend lines do not count for the axis ranges.
    QCPGraph* Serie_Trend(QCPAbstractPlottable* quelle);
    // A straight line between two points on the bottom axis and the given
    // value axis (norm lines and the like); removed by Leeren.
    QCPItemLine* Strecke(QCPAxis* achse, double x1, double y1, double x2, double y2, const QPen& stift);

    // The legend of the chart window: above the plot (never over a mark or
    // a point), on the tooltip background, without symbols, each text in its
    // series' colour, the series added last first.
    void Legende_Oben_Links();

    // Range rules shared by the windows (see TKvrSerieStil).
    void LinkeAchseSetzen(double mindestMax);
    void RechteAchseSetzen(double mindestMax);
    // Lowest and highest value of the visible series on an axis (bars count
    // from 0, trend lines not at all); false when no series has data there.
    bool DatenBereich(QCPAxis* achse, double& lo, double& hi);
    // The colour a series is known by (its line, or its bars' fill).
    static QColor SerienFarbe(const QCPAbstractPlottable* serie);

    QCPAxis* MarkenAchse() const { return m_markenAchse; }
    // The points (x, value) of a line or bar series in x order; what an
    // editor moved is read back from here.
    static QList<QPair<double, double>> Daten(const QCPAbstractPlottable* serie);
    // The texts drawn beside the points of a series, in point order.
    QStringList MarkenTexte(QCPAbstractPlottable* serie) const;
    QList<QCPItemText*> Marken(QCPAbstractPlottable* serie) const;
    // Writes the mark texts of a series anew from its data (value marks
    // follow dragged points this way).
    void MarkenErneuern(QCPAbstractPlottable* serie);

    // Offscreen export at the given size in pixels; false when the file
    // cannot be written.
    bool AlsPng(const QString& datei, int breite, int hoehe);
    bool AlsPdf(const QString& datei, int breite, int hoehe);

    // The labels of the bottom axis: position and text.
    // Where a text beside a point stands, in pixels of the last layout.
    static QRectF TextRechteck(QCPItemText* t);

    // One point of a series with the text beside it.
    struct Punkt {
        double x;
        double y;
        QString label;
    };

private:
    QCPGraph* linieAusPunkten(QList<Punkt> liste, Qt::PenStyle stift, const QColor& farbe,
                              QCPAxis* achse, const TKvrSerieStil& stil, bool flaeche);
    struct MarkenInfo {
        bool zeile = false;  // a row of marks (Serie_Marken)
        TKvrSerieStil stil;
        QStringList labels;   // per point, in data order
        QList<QCPItemText*> texte;
        QList<QCPItemLine*> pfeile;
    };
    QCPItemText* markeSetzen(QCPAxis* xAchse, QCPAxis* yAchse, double x, double y,
                             const QString& text, int pfeil, bool beschnitten, QCPLayer* layer,
                             QCPItemLine** pfeilItem);
    void markenLoeschen(MarkenInfo& info);
    void serieEinordnen(QCPAbstractPlottable* serie, const TKvrSerieStil& stil);
    // The bottom axis with every label of m_achse.
    void achseNeu();
    // At each layout: every n-th label of the bottom axis, n as small as lets
    // them stand apart; true when n changed (the layout must run again).
    bool achseBeschriften();
    // After each layout: texts beside points and marks that would cover
    // one another are hidden, mark rows before the others.
    void texteEntflechten();

    QCPAxis* m_markenAchse = nullptr;
    QCPLayer* m_vergleich = nullptr;
    QHash<QCPAbstractPlottable*, MarkenInfo> m_marken;
    QCPBarsGroup* m_gruppe = nullptr;
    bool m_legendeOben = false;
    QVector<QPair<double, QString>> m_achse;
    int m_achsenSchritt = 1;
};
