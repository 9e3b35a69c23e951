#pragma once
// What the training-unit entry and the exercise entry share: an entry row
// with up to ten load steps, each step four click edits (weight, SG, ANZ,
// UG), and the window state that drives them -- presets on entering a step,
// a save on every change, the delayed removal of a step whose editor was
// emptied, the Insert key, and the take-over of a steps text.

#include "laststufen.h"
#include "terows.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVector>

#include <memory>

class QFrame;
class QKeyEvent;
class QLabel;
class QTimer;
class TMazObj;
class TTeClickEdit;
class TLaststufenFenster;
class TFWndInfo;
class TFWndInfo2;

constexpr int MaxLaststufen = 10;
// The summary labels of an exercise row: two columns right of the tenth
// step, wide enough for a row's and its week's figure ("220 (1102)").
constexpr int KennwertLinks = 742;
constexpr int KennwertBreite = 68;

// The weight of a step as its editor shows it: with the editor's decimals,
// or with one decimal when the weight has a fraction the editor's decimals
// would round away (a stored half kilogram under the 1,0 kg step).
QString LaststufenGewichtText(double kg, int dezimal);

class TLaststufenZeile : public QObject {
    Q_OBJECT
public:
    // kgTop/countTop: tops of the weight and of the SG/ANZ editors; UG sits
    // at the weight's top. withSteps false: a row without step editors.
    TLaststufenZeile(TLaststufenFenster* owner, QWidget* container, int height, bool withSteps, int kgTop,
                     int countTop);
    ~TLaststufenZeile() override;

    // The step editors (weight, SG, ANZ, UG, one of each per step) and the
    // summary labels.
    const QVector<TTeClickEdit*>& Kg() const { return EKg; }
    const QVector<TTeClickEdit*>& Sg() const { return ESg; }
    const QVector<TTeClickEdit*>& Anz() const { return EAnz; }
    const QVector<TTeClickEdit*>& Ug() const { return EUg; }
    QLabel* WhLabel() const { return LWH; }
    QLabel* MhgLabel() const { return LMHG; }
    QLabel* BwLabel() const { return LBW; }
    QLabel* SgAnzLabel() const { return LSGAnz; }

    // Sets a summary label's text, its bold font made smaller as far as the
    // text needs to stay whole within the label.
    static void KennwertZeigen(QLabel* label, const QString& text);

    bool HatStufen() const { return m_withSteps; }
    int StufenAnzahl() const { return int(EKg.size()); }

    // Inserts an empty step before index; 99 or beyond the end appends.
    // Refused (false) once the row holds ten steps.
    bool Stufe_Einfuegen(int index);
    void Stufe_Loeschen(int index);
    void Stufen_Anordnen();
    void Stufen_Leeren();
    // Shows a stored step exactly as stored.
    void Stufe_Setzen(int index, const TLoadStep& step);
    // The stored steps into the editors, one more empty step behind them.
    void Stufen_Laden(const QString& text);

    QVector<TLoadStepEdit> Eingaben() const;
    // The editors as notation; every UG 0 in plan mode.
    QString Kodieren() const;
    // Index of the step an editor belongs to, -1 when it is none of ours.
    int StufeVon(const QObject* editor) const;
    bool IstGewichtEditor(const QObject* editor) const;

    // Writes the row as its window's rules say (schreiben false: only its
    // figures, as after loading, which never writes) and shows its figures.
    virtual void Sichern(bool schreiben = true) = 0;
    // Saves the row as an ordinary change does: once, again when a change
    // arrived during the save, then an empty step behind a weighed last step.
    void SichernUndAnhaengen();

    // Editor events (also called by tests).
    void Stufe_Vorbelegen(TTeClickEdit* editor);
    void Aenderung(QObject* editor);
    void Taste(TTeClickEdit* editor, QKeyEvent* event);
    void Zeile_Waehlen();

protected:
    friend class TLaststufenFenster;
    QFrame* Panel = nullptr;
    QVector<TTeClickEdit*> EKg, ESg, EAnz, EUg;
    QLabel* LMHG = nullptr;
    QLabel* LBW = nullptr;
    QLabel* LWH = nullptr;
    QLabel* LSGAnz = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Adds the row's own summary labels (exercise rows only).
    void kennwertLabels(int top1, int top2);

    TLaststufenFenster* m_owner;
    int m_kgTop;
    int m_countTop;
    bool m_withSteps;
    QString m_weitereStufen;  // steps of a loaded entry beyond the editors, as stored
    bool m_resave = false;  // due for a save
};

// A window's own row list as the shared row type.
template <class TRow>
QList<TLaststufenZeile*> ZeilenListe(const QList<TRow*>& rows)
{
    return QList<TLaststufenZeile*>(rows.begin(), rows.end());
}

class TLaststufenFenster : public QDialog {
    Q_OBJECT
public:
    explicit TLaststufenFenster(QWidget* owner);
    ~TLaststufenFenster() override;

    // The week the window works on: athlete, SQL date of the Monday, "P"
    // plan or "I" actual (set by the caller before the window is shown).
    TWeekKey Woche() const { return {spid, wodate, spi}; }
    bool PlanMode() const { return spi == QLatin1String("P"); }
    int GewichtDezimal() const { return Gewichtsschritt == QLatin1String("2,5") ? 1 : 0; }
    // The engine of the window's figures.
    TMazObj& Engine() const { return *Maz; }

    // The rows with step editors and without, in list order.
    virtual QList<TLaststufenZeile*> Zeilen() const = 0;
    int ZeilenIndex(const TLaststufenZeile* row) const { return Zeilen().indexOf(const_cast<TLaststufenZeile*>(row)); }
    TLaststufenZeile* AktuelleZeile() const;

    // Loads the window at its first activation.
    virtual void FormActivate() = 0;
    virtual void Zeilen_Anordnen() = 0;

    // Steps joined by ';', each weight "/" SG "/" ANZ (weight in kg, whole
    // or with a decimal comma), into the current row.
    void Laststufen_Uebernehmen(const QString& steps);

    // The login name the rows are stamped with.
    static QString LoginName();

    // The companions: the exercise's info chart and its history, hidden
    // until their buttons show them.
    TFWndInfo* InfoFenster() const { return Info; }
    TFWndInfo2* VerlaufFenster() const { return Info2; }
    // The exercise the companions show: the current row's (0: none).
    virtual int InfoUebung() const = 0;
    // 1 for the training-unit entry, 0 for the exercise entry.
    virtual int InfoAufrufer() const = 0;
    void BChartClick();
    void BInfoClick();
    // Reloads the visible companions when they show another exercise than
    // the current one.
    void Begleiter_Laden();
    // Redraws the week's plan in the visible chart.
    void Plan_Einzeichnen();
    // After a row was written: the companions follow a changed exercise, and
    // the chart shows the week's new plan.
    void Zeile_Gesichert();

public slots:
    void Del_TimerTimer();

protected:
    friend class TLaststufenZeile;
    QString spid;
    QString wodate;
    QString spi;
    // "1,0" or "2,5" from steigerung_kg of section FEinstellungen.
    QString Gewichtsschritt;
    bool ErsteAktivierung = true;
    bool Aenderungen = false;        // change handling: edits are saved
    bool ChartAktualisieren = false; // saves redraw the info chart's plan points
    int AktZeile = -1;
    int AktStufe = -1;
    QTimer* Del_Timer = nullptr;
    std::unique_ptr<TMazObj> Maz;
    TFWndInfo* Info = nullptr;
    TFWndInfo2* Info2 = nullptr;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Saves every row that is due for it; rows changed meanwhile are saved again.
    void SichernFaellige();
    // A row became current by entering a step or clicking its panel.
    virtual void ZeileAktiviert(TLaststufenZeile* row, bool byClick);
    // Stacks the rows' panels from the top of their container with 5 pixels
    // between them; yields the y below the last one.
    int ZeilenStapeln(QWidget* container, int width);
    // Removals pending at closing are done before anything is written.
    void AusstehendeLoeschungen();
    void Loeschung_Vormerken(TTeClickEdit* editor);

    QList<QPointer<TTeClickEdit>> m_loeschen;
    bool m_umbau = false;   // steps are being rebuilt: focus moves preset nothing
    bool m_saving = false;  // a save is running; changes meanwhile mark their row
};
