/*
 * Implements the weekly plan window and its board widget. The board only paints the window's
 * off-screen Buffer and forwards every mouse event to it, while the window keeps the loaded week's
 * key (Spid, Wodate, Spi), the box list Boxes and the week record m_wo. Changes run through one
 * cycle: Woche_Sichern writes the board, and the remark when it changed, as one write, then
 * Woche_Laden rebuilds the board from the database. Until FormShow sets Loaded on the first
 * showing, the change handlers return at once, so filling the athlete and week fields triggers no
 * load.
 */
#include "wochenplan.h"

#include "einstellungen_wochenplan.h"
#include "ete.h"
#include "eueb.h"
#include "ezusatzinfo2.h"
#include "fillathletes.h"
#include "htmlviewer.h"
#include "forms.h"
#include "html.h"
#include "inifile.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "settings.h"
#include "dates.h"
#include "files.h"
#include "stopwatch.h"
#include "teidcombobox.h"
#include "terows.h"
#include "tewoedit.h"
#include "worows.h"
#include "sportlerdaten.h"
#include "wndhtml.h"
#include "ui_wochenplan.h"
#include "wochenuebersicht.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Configuration section holding the athlete and week that FormShow reads on opening and FormClose
// writes on closing.
const QString kSection = QStringLiteral("wochenplan");


// Available geometry of the widget's screen, falling back to the primary screen and then to a
// fixed 1024 by 768 rectangle when no screen is known.
QRect workArea(const QWidget* w)
{
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// --- the board --------------------------------------------------------------------------

TWochenplanBoard::TWochenplanBoard(QWidget* parent) : QWidget(parent)
{
    // The widget paints its own background: paintEvent draws the window's picture at the origin
    // instead of letting Qt clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TWochenplanBoard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_owner)
        p.drawImage(0, 0, m_owner->BoardPicture());
}

void TWochenplanBoard::mousePressEvent(QMouseEvent* e)
{
    if (m_owner)
        m_owner->BoxMouseDown(e);
}

// A double click is handed on as a press too; BoxMouseDown tells it apart by the event's type.
void TWochenplanBoard::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_owner)
        m_owner->BoxMouseDown(e);
}

void TWochenplanBoard::mouseMoveEvent(QMouseEvent* e)
{
    if (m_owner)
        m_owner->BoxMouseMove(e);
}

void TWochenplanBoard::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_owner)
        m_owner->BoxMouseUp(e);
}

// --- the window ---------------------------------------------------------------------------

TFWochenplan::TFWochenplan(QWidget* owner) : QDialog(owner), ui(new Ui::FWochenplan)
{
    ui->setupUi(this);
    // Without WindowCloseButtonHint the title bar has no close button, so the window is left
    // through BClose, whose reject passes through done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BClose = ui->BClose;
    BPlanKopieren = ui->BPlanKopieren;
    BPlanEinfuegen = ui->BPlanEinfuegen;
    BUebernahme = ui->BUebernahme;
    BPlan_Drucken = ui->BPlan_Drucken;
    BSichern = ui->BSichern;
    BEinstellungen = ui->BEinstellungen;
    BLoeschen_local = ui->BLoeschen_local;
    BZusatzinfo = ui->BZusatzinfo;
    Espid = ui->Espid;
    Ewodate = ui->Ewodate;
    RPlan = ui->RPlan;
    RIst = ui->RIst;
    Ch3TE = ui->Ch3TE;
    verletzt = ui->verletzt;
    Lms = ui->Lms;
    Box = ui->Box;
    bem = ui->bem;
    VHtml = ui->VHtml;
    Box->SetOwner(this);
    // "Übernahme" takes the place of "Einfügen" once the actual week is shown
    BUebernahme->hide();
    BLoeschen_local->hide();

    // Cutting the text calls setPlainText, which emits textChanged again; the second call finds at
    // most 10000 characters and stops.
    connect(bem, &QPlainTextEdit::textChanged, this, [this] {
        // the remark column holds at most 10000 characters
        const QString t = bem->toPlainText();
        if (t.size() > 10000) {
            bem->setPlainText(t.left(10000));
            bem->moveCursor(QTextCursor::End);
        }
    });
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(Espid, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFWochenplan::spidwoChange);
    connect(Ewodate, &QLineEdit::textChanged, this, &TFWochenplan::spidwoChange);
    // Only the radio button that turns on reloads, so switching between Plan and Ist reloads once
    // rather than once per button.
    connect(RPlan, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            spidwoChange();
    });
    connect(RIst, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            spidwoChange();
    });
    connect(Ch3TE, &QCheckBox::clicked, this, &TFWochenplan::Ch3TEClick);
    connect(BEinstellungen, &QPushButton::clicked, this, &TFWochenplan::BEinstellungenClick);
    connect(BPlan_Drucken, &QPushButton::clicked, this, &TFWochenplan::BPlan_DruckenClick);
    connect(BZusatzinfo, &QPushButton::clicked, this, &TFWochenplan::BZusatzinfoClick);
    connect(BPlanKopieren, &QPushButton::clicked, this, &TFWochenplan::BPlanKopierenClick);
    connect(BPlanEinfuegen, &QPushButton::clicked, this, &TFWochenplan::BPlanEinfuegenClick);
    connect(BUebernahme, &QPushButton::clicked, this, &TFWochenplan::BUebernahmeClick);
    connect(BSichern, &QPushButton::clicked, this, &TFWochenplan::BSichernClick);
    connect(BLoeschen_local, &QPushButton::clicked, this, &TFWochenplan::BLoeschen_localClick);

    // FormCreate
    const QRect work = workArea(this);
    // The window starts centred in the work area at width 1024 and at most 768 high, until
    // RestoreFormPos applies a saved place; on a 1280 by 1000 work area it goes to x 128, y 116,
    // height 768.
    const int height = work.height() <= 768 ? work.height() : 768;
    setGeometry((work.width() - 1024) / 2, (work.height() - height) / 2, 1024, height);
    RestoreFormPos(this, true);
    setFixedWidth(1024);
    // The height may range from 700 up to the work area's height; on a 600 high work area both
    // bounds collapse to the range 600 to 700.
    setMinimumHeight(qMin(700, work.height()));
    setMaximumHeight(qMax(work.height(), 700));
    // The board picture has the board's fixed size and the same background colour that the list's
    // Zeichnen fills in.
    Buffer = QImage(BoardWidth, BoardHeight, QImage::Format_RGB888);
    Buffer.fill(QColor(234, 233, 215));
    // Both objects share the window's MySQL connection and are handed to WeekSummaryHtml for the
    // summary below the board.
    TargetMaz = std::make_unique<TMazObj>(TSharedConnection{Mysql()});
    WeekMaz = std::make_unique<TMazObj>(TSharedConnection{Mysql()});
    // Builds the first, two-unit list, and with no week loaded yet weekControls disables
    // everything that acts on a week.
    newList();
    weekControls();
}

TFWochenplan::~TFWochenplan() = default;

void TFWochenplan::newList()
{
    // The list fixes its column width and unit height when it is built, so a change of UnitCount
    // needs a new list. The old boxes are deleted with the old list, so DragBox and DropBox, which
    // point into it, are cleared.
    Boxes = std::make_unique<TWochenplanEintragList>(BoardWidth, BoardHeight, UnitCount);
    DragBox = DropBox = nullptr;
}

QString TFWochenplan::login() const
{
    return Mysql() ? Mysql()->User() : QString();
}

void TFWochenplan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs only on the first showing, not when the window is shown again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFWochenplan::FormShow()
{
    if (Mysql())
        FillAthletes(Espid, *Mysql());
    // An empty stored week falls back to the week of today's date.
    const QString spid = IniFile() ? IniFile()->ReadString(kSection, QStringLiteral("spid"), QString()) : QString();
    Espid->SelectID(spid);
    const QString week = IniFile() ? IniFile()->ReadString(kSection, QStringLiteral("wodate"), QString()) : QString();
    Ewodate->setText(week.isEmpty() ? WeekOfDate(QDate::currentDate()) : week);
    // Loaded is set only after both fields are filled, so their change signals did not reach
    // spidwoChange; Ch3TEClick then does the first load.
    Loaded = true;
    ResizeOn = true;
    Ch3TEClick();
}

void TFWochenplan::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);  // width and height bounds are the window's size limits
}

void TFWochenplan::done(int result)
{
    // FormClose runs once, however often done is called.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TFWochenplan::FormClose()
{
    // The loaded week is written before the athlete and the last week are stored, so a close never
    // drops pending board changes.
    Woche_Sichern();
    if (IniFile()) {
        IniFile()->WriteString(kSection, QStringLiteral("spid"), Espid->GetID());
        // a week left half typed is not the week to open with next time: the
        // last week worked on is
        if (!m_lastWeek.isEmpty())
            IniFile()->WriteString(kSection, QStringLiteral("wodate"), m_lastWeek);
    }
    SaveFormPos(this, true);
}

// --- loading and saving ------------------------------------------------------------------------

void TFWochenplan::Woche_Laden()
{
    const QString spid = Espid->GetID();
    // A week is loaded only with an athlete chosen, a whole week in the field and a connection;
    // otherwise everything is unloaded, so no later save can write under a half-typed week.
    if (spid.isEmpty() || !Ewodate->HoldsAllowedValue() || !Mysql()) {
        unloadWeek();
        return;
    }
    Spid = spid;
    Spi = RPlan->isChecked() ? QStringLiteral("P") : QStringLiteral("I");
    Wodate = TMysqlObj::WeekToSql(Ewodate->text());
    m_lastWeek = Ewodate->text();
    Boxes->Clear();
    DragBox = DropBox = nullptr;
    // When CountUnits returns one or more, the three-unit board is forced: the checkbox is checked
    // and hidden and the list rebuilt with three units before the boxes are read.
    const int units = CountUnits(*Mysql(), {Spid, Wodate, Spi}, 3);
    if (units >= 1) {
        Ch3TE->setChecked(true);
        Ch3TE->hide();
        UnitCount = 3;
        newList();
    } else {
        Ch3TE->show();
    }
    Boxes->Laden(*Mysql(), Spid, Wodate, Spi);

    // without a record: no load (not "gesenkt"), no mark, not injured
    ReadWo(*Mysql(), Spid, Wodate, m_wo);
    verletzt->setChecked(m_wo.verletzt);
    // BemLoaded keeps the remark as stored, and m_bemShown what the editor gives back after
    // setPlainText, which may differ in its line ends; Woche_Sichern compares against the latter
    // to see whether the user edited it.
    BemLoaded = Spi == QLatin1String("P") ? m_wo.bemPlan : m_wo.bemIst;
    bem->setPlainText(BemLoaded);
    m_bemShown = bem->toPlainText();
    Wochenuebersicht_Html();
    BoxPaint();
    weekControls();
}

void TFWochenplan::unloadWeek()
{
    // With the key cleared, Woche_Sichern and the week buttons' handlers return early and
    // weekControls disables the week's controls.
    Spid.clear();
    Wodate.clear();
    Spi.clear();
    Boxes->Clear();
    DragBox = DropBox = nullptr;
    Dragging = false;
    m_wo = TWoRow();
    BemLoaded.clear();
    verletzt->setChecked(false);
    bem->clear();
    m_bemShown.clear();
    VHtml->LoadLines(QStringList(), WorkDir());
    BoxPaint();
    weekControls();
}

void TFWochenplan::weekControls()
{
    const bool week = !Wodate.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{Box, bem, verletzt, BPlanKopieren, BUebernahme, BPlan_Drucken,
                                                       BSichern, BLoeschen_local, BZusatzinfo})
        w->setEnabled(week);
    // Pasting also needs a week copied earlier with BPlanKopieren.
    BPlanEinfuegen->setEnabled(week && !CopySpid.isEmpty());
}

void TFWochenplan::Woche_Sichern()
{
    if (Spid.isEmpty() || Wodate.isEmpty() || Spi.isEmpty() || !Mysql())
        return;
    const QString user = login();
    // the week's record goes with the board, in one write, when it changed
    const QString memo = bem->toPlainText();
    // When neither the injured flag nor the remark changed, only the board is written and the week
    // record stays as it is.
    if (verletzt->isChecked() == m_wo.verletzt && memo == m_bemShown) {
        Boxes->SichernAlsEins(*Mysql(), Spid, Wodate, Spi, user);
        return;
    }
    QString text = memo;
    if (memo == m_bemShown)
        text = BemLoaded;  // untouched: line ends as stored
    else
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    (Spi == QLatin1String("I") ? m_wo.bemIst : m_wo.bemPlan) = text;
    // load and mark go back as they were loaded
    m_wo.user = user;
    m_wo.verletzt = verletzt->isChecked();
    Boxes->SichernAlsEins(*Mysql(), Spid, Wodate, Spi, user, &m_wo);
    BemLoaded = text;
    m_bemShown = memo;
}

void TFWochenplan::Wochenuebersicht_Html()
{
    const QStringList page = WeekSummaryHtml(*WeekMaz, *TargetMaz, *Mysql(), Spid, Wodate, Spi);
    VHtml->LoadLines(page, WorkDir());
    // Each new summary starts scrolled to the top.
    VHtml->verticalScrollBar()->setValue(0);
}

// --- the board's picture and mouse ---------------------------------------------------------------

void TFWochenplan::BoxPaint()
{
    {
        // The painter lives in its own block so it has finished with the buffer before the board
        // is asked to repaint.
        QPainter p(&Buffer);
        // Plan colours are used unless the kind is "I", so with no week loaded the board is
        // painted in plan colours.
        Boxes->Zeichnen(p, Spi != QLatin1String("I"));
    }
    Box->update();
}

bool TFWochenplan::Doppelklick()
{
    const qint64 now = PerfCounter();
    // m_lastPress of -1 means there was no earlier press, so the first press on the board is never
    // a double click.
    const bool dbl = m_lastPress >= 0 && now - m_lastPress < 250LL * 1000 * 1000;
    m_lastPress = now;
    return dbl;
}

void TFWochenplan::BoxMouseDown(QMouseEvent* e)
{
    // The platform's own double click counts whatever the time between the
    // presses: on a busy machine the second press may reach the window late.
    const bool dbl = Doppelklick();
    if (dbl || e->type() == QEvent::MouseButtonDblClick) {
        // A double click ends any drag and leaves DragBox empty, so BoxMouseUp takes the opening
        // path for the box selected by the first press.
        Dragging = false;
        DragBox = nullptr;
        return;
    }
    Dragging = true;
    const QPoint pt = e->position().toPoint();
    // Finden also records where in the box it was grabbed; a press on empty board selects nothing,
    // which clears the selection.
    DragBox = Boxes->Finden(pt.x(), pt.y());
    Boxes->SetSelected(DragBox);
    BoxPaint();
}

void TFWochenplan::BoxMouseMove(QMouseEvent* e)
{
    if (!Dragging || !DragBox)
        return;
    const QPoint pt = e->position().toPoint();
    {
        QPainter p(&Buffer);
        // The whole board is painted again, then a red outline of the dragged box kept at the grab
        // offset: a box grabbed 20 by 10 from its corner, with the mouse at 300,200, is outlined
        // from 280,190.
        Boxes->Zeichnen(p, Spi != QLatin1String("I"));
        p.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRect(pt.x() - DragBox->GrabX, pt.y() - DragBox->GrabY, DragBox->Width(),
                                DragBox->Height()),
                          10, 10);
    }
    Box->update();
}

void TFWochenplan::BoxMouseUp(QMouseEvent* e)
{
    Dragging = false;
    // Repainting the board first removes the drag outline.
    BoxPaint();
    TWochenplanEintragObj* sel = Boxes->Selected();
    if (!sel)
        return;
    if (DragBox) {
        const QPoint pt = e->position().toPoint();
        DropBox = Boxes->Finden(pt.x(), pt.y());
        TWochenplanEintragObj* drag = DragBox;
        if (DropBox && DropBox != drag) {
            // A plain left-button release without modifiers moves; a release with another button,
            // any of Shift, Ctrl or Alt, or with a button still held copies.
            const bool copy = e->button() != Qt::LeftButton
                || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                || e->buttons() != Qt::NoButton;
            if (copy)
                Boxes->Kopieren(drag, DropBox);
            else if (drag->Header())
                Boxes->TE_Tauschen(drag, DropBox);
            else
                Boxes->TUe_Verschieben(drag, DropBox);
            // Each change is written at once and the board reloaded from what was stored.
            Woche_Sichern();
            Woche_Laden();
        } else if (!DropBox) {
            if (AskYesNo(drag->Header() ? TQuestion::DeleteUnit : TQuestion::DeleteExercise)) {
                Boxes->Loeschen(drag);
                Woche_Sichern();
                Woche_Laden();
            }
        }
        return;
    }
    // after a double click: the box of the first press is opened; its key is
    // taken before the save, which may drop an empty unit's header
    const bool header = sel->Header();
    const int tag = sel->Tag, te = sel->Te;
    const QString art = sel->Art;
    const int ueb = sel->Ueb.toInt();
    // Only unit headers and entries of Art "0" open an entry window.
    if (!header && art != QLatin1String("0"))
        return;  // AMKT and free-text entries open nothing
    Woche_Sichern();
    if (header) {
        TFETE w(this);
        w.SetUnit({Spid, Wodate, Spi, tag, te});
        w.exec();
    } else {
        TFEUeb w(this);
        w.SetExercise(LoadedWeek(), ueb);
        w.exec();
    }
    // Loads what the entry window stored, saves once more so Sichern's renumbering and default
    // unit times apply to it, and loads the result.
    Woche_Laden();
    Woche_Sichern();
    Woche_Laden();
}

// --- change handlers ------------------------------------------------------------------------------

void TFWochenplan::spidwoChange()
{
    if (!Loaded)
        return;
    // Lms shows how long saving the old week and loading the new one took.
    qint64 watch = PerfCounter();
    Woche_Sichern();
    Woche_Laden();
    Lms->setText(Stopwatch(true, watch));
    // no week (a text on its way): the kind stays as chosen for the week to come
    if (Wodate.isEmpty())
        return;
    // Ist is offered only when MondayBeforeToday holds for the week; otherwise Plan is forced, and
    // if Ist was chosen, Plan's toggled handler reloads the week as plan.
    if (Mysql() && MondayBeforeToday(*Mysql(), Wodate)) {
        RIst->show();
    } else {
        RPlan->setChecked(true);
        RIst->hide();
    }
    // On an actual week "Übernahme" replaces "Einfügen".
    BPlanEinfuegen->setVisible(!RIst->isChecked());
    BUebernahme->setVisible(RIst->isChecked());
}

void TFWochenplan::Ch3TEClick()
{
    if (!Loaded)
        return;
    UnitCount = Ch3TE->isChecked() ? 3 : 2;
    newList();
    Woche_Laden();
}

void TFWochenplan::BEinstellungenClick()
{
    {
        // The settings window is destroyed before the question is asked.
        TFEinstellungen_Wochenplan w(this);
        w.exec();
    }
    if (Wodate.isEmpty())
        return;  // no week to change
    if (!AskYesNo(TQuestion::ChangeUnitTimes))
        return;
    // Every used unit gets the default times and is written anew by the following save.
    Boxes->UnitTimes(true);
    Woche_Sichern();
    Woche_Laden();
}

void TFWochenplan::BPlan_DruckenClick()
{
    if (Spid.isEmpty() || Wodate.isEmpty() || Spi.isEmpty())
        return;
    Woche_Sichern();
    // Saving first lets the report read the board as shown; the reload afterwards picks up
    // anything the report window changed.
    ShowReport(this, TWochenplanParams{Spid, Wodate, Spi});
    Woche_Laden();
}

void TFWochenplan::BZusatzinfoClick()
{
    if (Spid.isEmpty() || Wodate.isEmpty())
        return;
    Woche_Sichern();
    ShowZusatzinfo(this, TMysqlObj::SqlToWeek(Wodate), Spid);
    Woche_Laden();
}

// --- week operations --------------------------------------------------------------------------------

void TFWochenplan::BPlanKopierenClick()
{
    if (Spid.isEmpty() || Wodate.isEmpty())
        return;
    // The copied week's key is kept until another copy replaces it; BPlanEinfuegen pastes from it
    // into any week loaded later.
    CopySpid = Spid;
    CopyWodate = Wodate;
    CopySpi = Spi;
    QString hint;
    const QString name = AthleteSurname(*Mysql(), Spid);
    if (!name.isEmpty())
        hint = QStringLiteral("Plan einfügen: ") + name + QLatin1Char(' ');
    // The tooltip reads e.g. "Plan einfügen: <surname>  <week> (Plan)"; without a surname it
    // starts with the space and the week.
    hint += QLatin1Char(' ') + TMysqlObj::SqlToWeek(Wodate)
        + (Spi == QLatin1String("I") ? QStringLiteral(" (Ist)") : QStringLiteral(" (Plan)"));
    // the athlete's name is stored text: shown as it stands, never as markup
    BPlanEinfuegen->setToolTip(QStringLiteral("<p style=\"white-space:pre\">") + HtmlText(hint) + QStringLiteral("</p>"));
    BPlanEinfuegen->setEnabled(true);
}

void TFWochenplan::BPlanEinfuegenClick()
{
    const TPlanSource source{CopySpid, CopyWodate, CopySpi};
    if (!source.Set() || Spid.isEmpty() || Wodate.isEmpty())
        return;
    // The question comes only when the target week already has plan entries.
    if (PlanEntryCount(*Mysql(), Spid, Wodate, QStringLiteral("P")) != 0
        && !AskYesNo(TQuestion::OverwritePlan))
        return;
    InsertPlan(*Mysql(), source, Spid, Wodate, WeightStep() == 1.0 ? 10 : 25);
    Woche_Laden();
}

void TFWochenplan::BUebernahmeClick()
{
    if (Spid.isEmpty() || Wodate.isEmpty())
        return;
    // The question comes only when the week already has actual entries.
    if (PlanEntryCount(*Mysql(), Spid, Wodate, QStringLiteral("I")) > 0
        && !AskYesNo(TQuestion::DeleteActualWeek))
        return;
    TransferPlanToActual(*Mysql(), Spid, Wodate);
    Woche_Laden();
}

void TFWochenplan::BSichernClick()
{
    if (Spid.isEmpty() || Wodate.isEmpty() || Spi.isEmpty())
        return;
    // Only the stamp is set under the login; the board itself is not saved here.
    StampWeek(*Mysql(), Spid, Wodate, Spi, login());
}

void TFWochenplan::BLoeschen_localClick()
{
    if (Spid.isEmpty() || Wodate.isEmpty() || Spi.isEmpty())
        return;
    if (!AskYesNo(TQuestion::RemoveWeek))
        return;
    RemoveWeek(*Mysql(), Spid, Wodate, Spi);
    Woche_Laden();
}
