/*
 * Load-step rows and the window that holds, saves and trims them. Each row owns a frame with four
 * parallel editor vectors (weight, SG, ANZ, UG), one entry per step. An event filter on the frame
 * and on every editor selects the row, fills in a step on entry and inserts a step on the Insert
 * key. A typed change runs `Aenderung`, which marks the row, and `SichernFaellige`, which saves
 * every marked row and appends an empty step. An emptied step editor is queued, and 100 ms later
 * `Del_TimerTimer` removes the steps still empty. The window's `Aenderungen`, `m_saving` and
 * `m_umbau` flags decide which text changes lead to a save.
 */
#include "laststufenzeile.h"

#include "mazobj.h"
#include "mysqlobj.h"
#include "settings.h"
#include "numbers.h"
#include "teclickedit.h"
#include "wndinfo.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kEditHeight = 20;

bool leerOderNull(const TTeClickEdit* e)
{
    // Zero counts as empty: a weight of "0" is replaced like a blank one when the step is entered.
    return e->text().isEmpty() || TextToFloat(e->text()) == 0;
}

// The value as the editor holds it after leaving: a window closed while the
// cursor is still in a field saves what the field would have shown.
double wert(const TTeClickEdit* e)
{
    // An empty field gives NaN rather than 0, and a typed value outside the editor's range is
    // clamped: 350 in a weight editor (1 to 300) is taken as 300.
    if (e->text().isEmpty())
        return NaN;
    return qBound(double(e->Minimum()), TextToFloat(e->text()), double(e->Maximum()));
}

// `anf` goes to `SetAnfWert` as text; every step editor has the same height, `kEditHeight`.
TTeClickEdit* neuerEditor(QWidget* parent, const char* anf, int min, int max, int len, int width)
{
    auto* e = new TTeClickEdit(parent);
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    e->setAlignment(Qt::AlignCenter);
    e->SetAnfWert(QString::fromLatin1(anf));
    e->SetMinimum(min);
    e->SetMaximum(max);
    e->setMaxLength(len);
    e->resize(width, kEditHeight);
    return e;
}

}  // namespace

// Rounds to tenths with half-to-even, and forces one decimal when the tenths are not whole. For
// example, 102.5 kg with `dezimal` 0 gives 1025 tenths; 1025 mod 10 is 5, so one decimal is shown.
// 100 kg gives 1000 tenths and keeps 0 decimals. NaN gives an empty string.
QString LaststufenGewichtText(double kg, int dezimal)
{
    if (std::isnan(kg))
        return QString();
    const double tenths = RoundHalfEven(kg * 10);
    if (dezimal < 1 && std::fmod(tenths, 10) != 0)
        dezimal = 1;
    return FloatToDezText(dezimal, tenths / 10);
}

// --- the row --------------------------------------------------------------------------

TLaststufenZeile::TLaststufenZeile(TLaststufenFenster* owner, QWidget* container, int height, bool withSteps,
                                   int kgTop, int countTop)
    : QObject(owner), m_owner(owner), m_kgTop(kgTop), m_countTop(countTop), m_withSteps(withSteps)
{
    Panel = new QFrame(container);
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setAutoFillBackground(true);
    Panel->resize(container->width() - 10, height);
    // The frame's own filter lets a click anywhere in the row make it the current row.
    Panel->installEventFilter(this);
    // Only rows with steps get the KG and SG/ANZ/UG captions and the four value labels; other rows
    // lay out their own fields.
    if (withSteps) {
        QFont small(QStringLiteral("Verdana"));
        small.setPointSize(6);
        auto* l1 = new QLabel(QStringLiteral("KG:"), Panel);
        l1->setFont(small);
        l1->move(62, kgTop + 6);
        auto* l2 = new QLabel(QStringLiteral("SG/ANZ/UG:"), Panel);
        l2->setFont(small);
        l2->move(62, countTop + 6);
        kennwertLabels(kgTop + 4, countTop + 4);
    }
    // The panel is shown when its window stacks it: a row type adds its own
    // fields after this, and children created under a visible panel would
    // stay hidden.
}

TLaststufenZeile::~TLaststufenZeile() = default;

// Lays the four value labels out two by two from `KennwertLinks`: MHG and BW at `top1`, WH and
// SG/Anz at `top2`. Their object names let them be found by name.
void TLaststufenZeile::kennwertLabels(int top1, int top2)
{
    auto label = [this](int x, int y) {
        auto* l = new QLabel(Panel);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x, y, KennwertBreite, 16);
        return l;
    };
    LMHG = label(KennwertLinks, top1);
    LBW = label(KennwertLinks + KennwertBreite, top1);
    LWH = label(KennwertLinks, top2);
    LSGAnz = label(KennwertLinks + KennwertBreite, top2);
    LMHG->setObjectName(QStringLiteral("LMHG"));
    LBW->setObjectName(QStringLiteral("LBW"));
    LWH->setObjectName(QStringLiteral("LWH"));
    LSGAnz->setObjectName(QStringLiteral("LSGAnz"));
}

// Starts from the parent's font in bold and lowers the point size one step at a time until the
// text fits the label's width less 2 pixels. It never goes below 6 points, so a text still too
// wide at 6 keeps 6.
void TLaststufenZeile::KennwertZeigen(QLabel* label, const QString& text)
{
    QFont f = label->parentWidget() ? label->parentWidget()->font() : label->font();
    f.setBold(true);
    const int room = label->contentsRect().width() - 2;
    while (f.pointSize() > 6 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPointSize(f.pointSize() - 1);
    label->setFont(f);
    label->setText(text);
}

bool TLaststufenZeile::IstGewichtEditor(const QObject* editor) const
{
    for (const TTeClickEdit* e : EKg)
        if (e == editor)
            return true;
    return false;
}

// Maps any of a step's four editors to its index. -1 marks an editor that belongs to no step, such
// as the row's other fields.
int TLaststufenZeile::StufeVon(const QObject* editor) const
{
    for (int i = 0; i < StufenAnzahl(); ++i)
        if (EKg[i] == editor || ESg[i] == editor || EAnz[i] == editor || EUg[i] == editor)
            return i;
    return -1;
}

// Fails for rows without steps and at `MaxLaststufen`; an index out of range appends, which is why
// callers pass 99. Returns whether a step was added.
bool TLaststufenZeile::Stufe_Einfuegen(int index)
{
    if (!m_withSteps || StufenAnzahl() >= MaxLaststufen)
        return false;
    if (index < 0 || index > StufenAnzahl())
        index = StufenAnzahl();
    // 50 wide: a weight with its decimal ("102,5") whole; the next step's
    // weight starts 62 pixels on
    auto* kg = neuerEditor(Panel, "100", 1, 300, 5, 50);
    // Weight decimals and the click step ("1,0" or "2,5") come from the window, so all rows step
    // alike.
    kg->SetDezimal(m_owner->GewichtDezimal());
    kg->SetClkDiff(m_owner->Gewichtsschritt);
    // 22 wide: SG, ANZ and UG then lie side by side within the step's 62
    // pixels instead of overlapping each other by a pixel
    auto* sg = neuerEditor(Panel, "3", 1, 50, 2, 22);
    auto* anz = neuerEditor(Panel, "1", 1, 20, 2, 22);
    // UG takes a single digit from 0 to 9 and is drawn in red.
    auto* ug = neuerEditor(Panel, "0", 0, 9, 1, 16);
    QPalette red = ug->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    ug->setPalette(red);
    EKg.insert(index, kg);
    ESg.insert(index, sg);
    EAnz.insert(index, anz);
    EUg.insert(index, ug);
    for (TTeClickEdit* e : {kg, sg, anz, ug}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this, e] { Aenderung(e); });
    }
    // Rearranging is needed for every step, since a step inserted in the middle moves all later
    // ones one column right.
    Stufen_Anordnen();
    kg->show();
    sg->show();
    anz->show();
    // UG stays hidden in plan mode, where `Eingaben` stores 0 for it regardless of its text.
    ug->setVisible(!m_owner->PlanMode());
    return true;
}

void TLaststufenZeile::Stufe_Loeschen(int index)
{
    if (index < 0 || index >= StufenAnzahl())
        return;
    // `m_umbau` stops the focus changes from hiding editors from running `Stufe_Vorbelegen`. The
    // previous value is restored, so a call inside another rebuild leaves the flag set.
    const bool umbau = m_owner->m_umbau;
    m_owner->m_umbau = true;
    for (TTeClickEdit* e : {EKg[index], ESg[index], EAnz[index], EUg[index]}) {
        e->removeEventFilter(this);
        // Disconnected first, so text changes during teardown do not reach `Aenderung` or queue
        // the step for removal again.
        disconnect(e, nullptr, this, nullptr);
        // Hiding a focused editor would hand the focus to the next one
        // without the user entering it; the window decides where it goes.
        if (e->hasFocus())
            e->clearFocus();
        e->hide();
        e->deleteLater();
    }
    // The four vectors lose the same index, which keeps them parallel.
    EKg.remove(index);
    ESg.remove(index);
    EAnz.remove(index);
    EUg.remove(index);
    Stufen_Anordnen();
    m_owner->m_umbau = umbau;
}

void TLaststufenZeile::Stufen_Leeren()
{
    // The steps kept behind the editors go too, so a takeover or reload does not append old steps
    // to new ones.
    m_weitereStufen.clear();
    while (StufenAnzahl() > 0)
        Stufe_Loeschen(StufenAnzahl() - 1);
}

// Step k's column starts at 62·(k+1)+58: 120 for the first step and 182 for the second. SG lies at
// that x, ANZ 22 and UG 44 pixels further on the count line.
void TLaststufenZeile::Stufen_Anordnen()
{
    for (int k = 0; k < StufenAnzahl(); ++k) {
        const int i = k + 1;
        EKg[k]->move(62 * i + 58, m_kgTop);
        ESg[k]->move(62 * i + 58, m_countTop);
        EAnz[k]->move(62 * i + 80, m_countTop);
        EUg[k]->move(62 * i + 102, m_countTop);
    }
}

void TLaststufenZeile::Stufe_Setzen(int index, const TLoadStep& step)
{
    if (index < 0 || index >= StufenAnzahl())
        return;
    // The stored weight is in tenths, so a `kg` of 1025 is shown as 102.5 kg.
    EKg[index]->setText(LaststufenGewichtText(step.kg / 10.0, m_owner->GewichtDezimal()));
    ESg[index]->setText(QString::number(step.sg));
    EAnz[index]->setText(QString::number(step.anz));
    EUg[index]->setText(QString::number(step.ug));
}

void TLaststufenZeile::Stufen_Laden(const QString& text)
{
    // The editors hold ten steps; an entry stored with more shows its first
    // ten and keeps the others behind them, so saving the row loses none.
    m_weitereStufen.clear();
    const QVector<TLoadStep> steps = DecodeLoadSteps(text);
    // An editor is added before the first value and after each one, so the row ends on an empty
    // step for the next entry. With ten editors and 12 stored steps, the insertion after step 9
    // fails and steps 10 and 11 are re-encoded into `m_weitereStufen`. An empty text adds no
    // editor.
    for (int i = 0; i < steps.size(); ++i) {
        if (StufenAnzahl() == 0)
            Stufe_Einfuegen(99);
        Stufe_Setzen(StufenAnzahl() - 1, steps[i]);
        if (!Stufe_Einfuegen(99)) {
            QStringList rest;
            for (int k = i + 1; k < steps.size(); ++k)
                rest << LoadStepText(steps[k]);
            m_weitereStufen = rest.join(QLatin1Char(';'));
            break;
        }
    }
}

QVector<TLoadStepEdit> TLaststufenZeile::Eingaben() const
{
    QVector<TLoadStepEdit> v;
    for (int i = 0; i < StufenAnzahl(); ++i) {
        TLoadStepEdit e;
        e.kg = wert(EKg[i]);
        e.sg = wert(ESg[i]);
        e.anz = wert(EAnz[i]);
        // In plan mode UG is always stored as 0.
        e.ug = m_owner->PlanMode() ? 0 : wert(EUg[i]);
        v << e;
    }
    return v;
}

// The visible steps come first and the hidden ones follow after a ';'; with nothing visible
// encoded, only the hidden ones are returned.
QString TLaststufenZeile::Kodieren() const
{
    const QString shown = EncodeLoadSteps(Eingaben());
    if (m_weitereStufen.isEmpty())
        return shown;
    return shown.isEmpty() ? m_weitereStufen : shown + QLatin1Char(';') + m_weitereStufen;
}

// Marks this row and runs the window's save loop, which also saves any other marked rows.
void TLaststufenZeile::SichernUndAnhaengen()
{
    m_resave = true;
    m_owner->SichernFaellige();
}

// On entering a step, fills its empty or zero fields: 100 kg for the first step and the previous
// weight plus 5 for the others (102.5 kg leads to 107.5 kg). SG copies the previous step's SG or
// uses 3, and ANZ becomes 1. With `Aenderungen` off, outside a running save these fill-ins alone
// do not save the row.
void TLaststufenZeile::Stufe_Vorbelegen(TTeClickEdit* editor)
{
    const int k = StufeVon(editor);
    // Skipped during a rebuild and for editors that belong to no step.
    if (k < 0 || m_owner->m_umbau)
        return;
    const bool handling = m_owner->Aenderungen;
    m_owner->Aenderungen = false;
    m_owner->AktStufe = k;
    if (leerOderNull(EKg[k]))
        EKg[k]->setText(LaststufenGewichtText(k == 0 ? 100.0 : TextToFloat(EKg[k - 1]->text()) + 5,
                                              m_owner->GewichtDezimal()));
    if (leerOderNull(ESg[k]))
        ESg[k]->setText(k == 0 ? QStringLiteral("3") : ESg[k - 1]->text());
    if (leerOderNull(EAnz[k]))
        EAnz[k]->setText(QStringLiteral("1"));
    m_owner->Aenderungen = handling;
    // an empty UG getting its 0 is an ordinary change: the row is saved
    if (leerOderNull(EUg[k]) && EUg[k]->text() != QLatin1String("0"))
        EUg[k]->setText(QStringLiteral("0"));
    // Entering a step in another row makes that row current, as a click on its frame would.
    const int idx = m_owner->ZeilenIndex(this);
    if (m_owner->AktZeile != idx) {
        m_owner->AktZeile = idx;
        m_owner->ZeileAktiviert(this, false);
    }
}

void TLaststufenZeile::Aenderung(QObject* editor)
{
    // Only an emptied step editor removes its step; an emptied exercise
    // number or combo box has no step to remove.
    auto* e = qobject_cast<TTeClickEdit*>(editor);
    // Queues the step for removal; the timer's delay lets a value typed again keep the step.
    if (e && StufeVon(e) >= 0 && e->text().isEmpty())
        m_owner->Loeschung_Vormerken(e);
    // While a save runs or a removal is pending, the row is only marked, and the save loop or
    // `Del_TimerTimer` writes it.
    if (m_owner->m_saving || (m_owner->Aenderungen && m_owner->Del_Timer->isActive())) {
        // saved when the running save or the pending removal is done
        m_resave = true;
        return;
    }
    // With `Aenderungen` off, as during prefills and saves, a change saves nothing.
    if (m_owner->Aenderungen)
        SichernUndAnhaengen();
}

void TLaststufenZeile::Taste(TTeClickEdit* editor, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Insert || !IstGewichtEditor(editor))
        return;
    // The new step goes in at this weight editor's index, so it appears before the current step
    // and pushes it right.
    Stufe_Einfuegen(StufeVon(editor));
    event->accept();
}

void TLaststufenZeile::Zeile_Waehlen()
{
    const int idx = m_owner->ZeilenIndex(this);
    if (m_owner->AktZeile == idx)
        return;
    m_owner->AktZeile = idx;
    m_owner->ZeileAktiviert(this, true);
}

// Frame clicks select the row and still reach the frame. Insert in a weight editor is consumed, so
// the editor itself never sees it.
bool TLaststufenZeile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel) {
        if (event->type() == QEvent::MouseButtonPress)
            Zeile_Waehlen();
        return false;
    }
    auto* e = qobject_cast<TTeClickEdit*>(watched);
    if (!e)
        return false;
    if (event->type() == QEvent::FocusIn) {
        Stufe_Vorbelegen(e);
    } else if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Insert && IstGewichtEditor(e)) {
            Taste(e, ke);
            return true;
        }
    }
    return false;
}

// --- the window -----------------------------------------------------------------------

TLaststufenFenster::TLaststufenFenster(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // Each queued removal restarts this 100 ms single shot, so editors emptied in quick succession
    // are removed together.
    Del_Timer = new QTimer(this);
    Del_Timer->setSingleShot(true);
    Del_Timer->setInterval(100);
    connect(Del_Timer, &QTimer::timeout, this, &TLaststufenFenster::Del_TimerTimer);
    Gewichtsschritt = WeightStep() == 1.0 ? QStringLiteral("1,0") : QStringLiteral("2,5");
    Maz = std::make_unique<TMazObj>(TSharedConnection{Mysql()});
    Info = new TFWndInfo(this);
    Info2 = new TFWndInfo2(this);
}

TLaststufenFenster::~TLaststufenFenster() = default;

void TLaststufenFenster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ErsteAktivierung)
        FormActivate();
}

void TLaststufenFenster::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Zeilen_Anordnen();
}

QString TLaststufenFenster::LoginName()
{
    return Mysql() ? Mysql()->User() : QString();
}

TLaststufenZeile* TLaststufenFenster::AktuelleZeile() const
{
    // -1 or an index past the last row gives no row.
    const QList<TLaststufenZeile*> rows = Zeilen();
    return (AktZeile >= 0 && AktZeile < rows.size()) ? rows[AktZeile] : nullptr;
}

void TLaststufenFenster::ZeileAktiviert(TLaststufenZeile*, bool)
{
    Begleiter_Laden();
}

void TLaststufenFenster::BChartClick()
{
    Info->setVisible(!Info->isVisible());
    // Loaded only when the toggle has just shown it and an exercise is known.
    if (Info->isVisible() && InfoUebung() > 0)
        Info->Info_Laden(wodate, spid, InfoUebung());
}

void TLaststufenFenster::BInfoClick()
{
    Info2->setVisible(!Info2->isVisible());
    if (Info2->isVisible() && InfoUebung() > 0)
        Info2->Historie_Laden(spid, InfoUebung(), InfoAufrufer());
}

void TLaststufenFenster::Begleiter_Laden()
{
    const int ueb = InfoUebung();
    if (ueb <= 0)
        return;
    // A visible companion reloads only when it shows another exercise than the current one.
    if (Info->isVisible() && Info->Uebung() != ueb)
        Info->Info_Laden(wodate, spid, ueb);
    if (Info2->isVisible() && Info2->Uebung() != ueb)
        Info2->Historie_Laden(spid, ueb, InfoAufrufer());
}

void TLaststufenFenster::Zeile_Gesichert()
{
    Begleiter_Laden();
    Plan_Einzeichnen();
}

void TLaststufenFenster::Plan_Einzeichnen()
{
    if (ChartAktualisieren && Info->isVisible() && Info->Uebung() > 0)
        Info->Plan_Einzeichnen(wodate, spid, Info->Uebung());
}

void TLaststufenFenster::Loeschung_Vormerken(TTeClickEdit* editor)
{
    if (!m_loeschen.contains(editor))
        m_loeschen << editor;
    // Restarting moves the removal to 100 ms after the latest emptying; an editor already queued
    // is not queued twice.
    Del_Timer->start();
}

// `Aenderungen` is switched off so that texts set by `Sichern` and by the appended step do not
// start a nested save. It is restored afterwards. After a row is saved, an empty step is appended
// when the row has none, or when its last weight is above 0: a row of three steps ending at 110 kg
// gets a fourth, empty one.
void TLaststufenFenster::SichernFaellige()
{
    const bool handling = Aenderungen;
    Aenderungen = false;
    m_saving = true;
    // A change made during the save (a step it adds; the removal timer,
    // which runs while statements wait) marks its row again, so the last
    // state of every row is the one written.
    for (bool any = true; any;) {
        any = false;
        for (TLaststufenZeile* r : Zeilen()) {
            if (!r->m_resave)
                continue;
            any = true;
            r->m_resave = false;
            r->Sichern(true);
            if (r->HatStufen() && r->StufenAnzahl() < MaxLaststufen
                && (r->StufenAnzahl() == 0 || TextToFloat(r->EKg.last()->text()) > 0))
                r->Stufe_Einfuegen(99);
        }
    }
    m_saving = false;
    Aenderungen = handling;
}

void TLaststufenFenster::Del_TimerTimer()
{
    if (m_saving) {
        // Removing steps during a save would change the rows the loop is walking, so the removal
        // is retried 100 ms later.
        Del_Timer->start();  // after the running save
        return;
    }
    Del_Timer->stop();
    // Copied and cleared first, so editors emptied while these rows save start a new batch.
    // Deleted editors appear as null pointers and are skipped.
    const QList<QPointer<TTeClickEdit>> pending = m_loeschen;
    m_loeschen.clear();
    QList<TLaststufenZeile*> rows = Zeilen();
    QPointer<TTeClickEdit> focus;
    for (const QPointer<TTeClickEdit>& e : pending) {
        if (!e)
            continue;
        for (TLaststufenZeile* r : rows) {
            const int k = r->StufeVon(e);
            if (k < 0)
                continue;
            // The row is saved even when its step stays, because its value changed.
            r->m_resave = true;
            // a value typed again within the delay keeps its step
            if (!e->text().isEmpty())
                break;
            // The focus follows to the next step only from the emptied
            // editor itself; a user who has moved on keeps his place.
            const bool hadFocus = e->hasFocus();
            r->Stufe_Loeschen(k);
            // The current step is dropped when it now lies past the row's last step.
            if (AktZeile == ZeilenIndex(r) && AktStufe >= r->StufenAnzahl())
                AktStufe = -1;
            if (hadFocus)
                focus = k < r->StufenAnzahl() - 1 ? r->EKg[k] : nullptr;
            break;
        }
    }
    // Rows are saved once each, after all removals, so a row that lost several steps writes one
    // state.
    for (TLaststufenZeile* r : rows)
        if (r->m_resave)
            r->SichernUndAnhaengen();
    // Set after saving, since saving may append steps; an editor no longer visible is left alone.
    if (focus && focus->isVisible())
        focus->setFocus();
}

// Stacks the frames 5 pixels apart from y = 5 and sizes the container to fit. Two rows 60 high sit
// at 5 and 70, and the container becomes 135 high, which is the value returned.
int TLaststufenFenster::ZeilenStapeln(QWidget* container, int width)
{
    int y = 5;
    for (TLaststufenZeile* r : Zeilen()) {
        r->Panel->setGeometry(5, y, width - 10, r->Panel->height());
        r->Panel->show();
        y += r->Panel->height() + 5;
    }
    container->resize(width, y);
    return y;
}

void TLaststufenFenster::AusstehendeLoeschungen()
{
    // Runs a pending removal at once instead of waiting for the timer, then saves any rows still
    // marked.
    if (Del_Timer->isActive() || !m_loeschen.isEmpty())
        Del_TimerTimer();
    bool due = false;
    for (TLaststufenZeile* r : Zeilen())
        due = due || r->m_resave;
    if (due)
        SichernFaellige();
}

// Replaces the current row's steps with text such as "100/3/1;105/3/2", read as kg/SG/ANZ per
// step; UG is not taken from it. The chart is redrawn once at the end rather than after each
// field.
void TLaststufenFenster::Laststufen_Uebernehmen(const QString& steps)
{
    TLaststufenZeile* r = AktuelleZeile();
    if (!r || !r->HatStufen())
        return;
    ChartAktualisieren = false;
    r->Stufen_Leeren();
    const QStringList fields = steps.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int n = 0; n < fields.size(); ++n) {
        r->Stufe_Einfuegen(99);
        // Insertion fails at `MaxLaststufen`, and the remaining fields are dropped.
        if (n >= r->StufenAnzahl())
            break;
        const QStringList p = fields[n].split(QLatin1Char('/'));
        r->EKg[n]->setText(LaststufenGewichtText(TextToFloat(p.value(0)), GewichtDezimal()));
        r->ESg[n]->setText(p.value(1).trimmed());
        r->EAnz[n]->setText(p.value(2).trimmed());
    }
    // A takeover with no fields still leaves one empty step to type into.
    if (r->StufenAnzahl() == 0)
        r->Stufe_Einfuegen(99);
    // the removal of the old steps is saved even when no field followed
    r->SichernUndAnhaengen();
    ChartAktualisieren = true;
    Plan_Einzeichnen();
}
