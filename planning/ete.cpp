/*
 * Edits one training unit: its start and end times, a remark, and rows of three kinds. There are
 * exercise rows with load steps, AMKT rows with a text and total repetitions, and free text rows.
 * FormActivate loads the unit once, builds a TTEEintragObj for each entry and calls Sichern(false)
 * on it to show its figures. Exercise rows write themselves through Mysql2 when Sichern runs with
 * writing on; AMKT rows, text rows, the times and the remark are collected in FormClose, which
 * refuses to close while an edited AMKT entry is too long. m_maxPos keeps new rows behind every
 * position the unit holds.
 */
#include "ete.h"

#include "einstellungen_wochenplan.h"
#include "konst.h"
#include "mazobj.h"
#include "message.h"
#include "mysqlobj.h"
#include "teunit.h"
#include "teclickedit.h"
#include "teuebedit.h"
#include "ui_ete.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>

namespace {


// Places a label of its natural size at the given point.
QLabel* textLabel(const QString& text, QWidget* parent, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    return l;
}

void fett(QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

}  // namespace

// --- the row --------------------------------------------------------------------------

TTEEintragObj::TTEEintragObj(TFETE* owner, QWidget* container, int art)
    : TLaststufenZeile(owner, container, art == 0 ? 60 : 43, art == 0, 8, 28), Art(art), m_ete(owner)
{
    // Exercise rows (art 0) get the number edit and a first load step; the other kinds get a text
    // edit instead.
    if (art == 0) {
        EUeb = new TTeUebEdit(Panel);
        EUeb->move(8, 18);
        Stufe_Einfuegen(99);
    } else {
        textLabel(QStringLiteral("Text:"), Panel, 62, 16);
        EText = new QLineEdit(Panel);
        EText->setObjectName(QStringLiteral("EText"));
        // The edit's limit equals the column size, yet an AMKT row adds ';' and the WH digits to
        // it, which FormClose checks.
        EText->setMaxLength(TFETE::MaxEintragText);
        EText->setGeometry(120, 10, art == 1 ? 420 : 525, 21);
        if (art == 1) {
            EUeb = new TTeAMKTEdit(Panel);
            EUeb->move(8, 10);
            // the label ends before the WH edit, the text edit before the
            // label, whatever the font in use
            QLabel* wh = textLabel(QStringLiteral("WH (ges.):"), Panel, 550, 16);
            // Right-aligns the label 4 pixels before the WH edit at x 600. A 60-pixel label then
            // starts at 536, and the text edit at x 120 is cut to min(420, 536 - 6 - 120) = 410.
            wh->move(600 - 4 - wh->sizeHint().width(), 16);
            EText->resize(qMin(420, wh->x() - 6 - EText->x()), EText->height());
            EWH = new TTeClickEdit(Panel);
            EWH->setObjectName(QStringLiteral("EWH"));
            EWH->setGeometry(600, 10, 45, 21);
            // New AMKT rows start at 30 total repetitions, limited to 0..200 and three digits.
            EWH->SetAnfWert(QStringLiteral("30"));
            EWH->SetMinimum(0);
            EWH->SetMaximum(200);
            EWH->setMaxLength(3);
            EWH->setAlignment(Qt::AlignCenter);
        }
    }
    if (EUeb) {
        EUeb->setObjectName(QStringLiteral("EUeb"));
        fett(EUeb);
        QPalette p = EUeb->palette();
        p.setColor(QPalette::Text, Qt::black);
        EUeb->setPalette(p);
        // Only exercise rows report edits of their number to the base row; AMKT numbers are read
        // when the window closes.
        if (art == 0)
            connect(EUeb, &QLineEdit::textChanged, this, [this] { Aenderung(EUeb); });
    }
}

QString TTEEintragObj::EintragText() const
{
    // Text and WH are joined with ';', so 'Technik' and 30 give 'Technik;30'; FormActivate splits
    // at the last ';' when loading.
    if (Art == 1)
        return EText->text() + QLatin1Char(';') + EWH->text();
    if (Art == 2)
        return EText->text();
    // Exercise rows give their encoded load steps.
    return Kodieren();
}

void TTEEintragObj::GeladenMerken()
{
    m_geladen = true;
    // Kinds without an edit store an empty string, and Unveraendert skips those edits.
    m_uebGeladen = EUeb ? EUeb->text() : QString();
    m_textGeladen = EText ? EText->text() : QString();
    m_whGeladen = EWH ? EWH->text() : QString();
}

bool TTEEintragObj::Unveraendert() const
{
    // A row that was never loaded, because the user added it, always counts as changed.
    return m_geladen && (!EUeb || EUeb->text() == m_uebGeladen) && (!EText || EText->text() == m_textGeladen)
        && (!EWH || EWH->text() == m_whGeladen);
}

void TTEEintragObj::Sichern(bool schreiben)
{
    // Only exercise rows write here; AMKT and text rows are written by FormClose.
    if (Art != 0)
        return;
    bool ok = false;
    const int ueb = EUeb->text().trimmed().toInt(&ok);
    // Without a valid exercise number nothing is written and the figures stay as they were.
    if (!ok)
        return;
    const QString nr = QString::number(ueb);
    const QString text = Kodieren();
    const TLoadStepSummary s = LoadStepSummary(text, TSummaryVariant::EntryRow);

    if (schreiben && Mysql2()) {
        const TUnitKey key = m_ete->UnitKey();
        // Compares with the stored 'number;steps' text at this position, so a save without a
        // change writes nothing.
        if (StoredEntry(*Mysql2(), key, Pos) != nr + QLatin1Char(';') + text) {
            // an entry whose steps were all removed stays as deleted row
            TTeUebRow row;
            row.key = key;
            row.pos = Pos;
            row.deleted = text.isEmpty();
            row.user = TLaststufenFenster::LoginName();
            row.ueb = nr;
            row.lststbem = text;
            row.art = row.kombi = QStringLiteral("0");
            WriteTeUeb(*Mysql2(), row);
        }
    }

    TMazObj& maz = m_ete->Engine();
    const TWeekKey woche = m_ete->Woche();
    // Reopens the shared engine for this exercise and week, so each figure shows the row's own
    // value with the week's value in brackets, such as '12 (48)'.
    maz.Open(woche.spid, nr, woche.spi, woche.wodate, woche.wodate);
    const QString wh = maz.FirstValue(TSeries::wh, nr, 0);
    const QString mhg = maz.FirstValue(TSeries::mhg, nr, 0);
    const QString bw = maz.FirstValue(TSeries::bw, nr, -1);
    const QString sganz = maz.FirstValue(TSeries::bwsg_anz, nr, 0);
    auto both = [](const QString& own, const QString& week) { return own + QStringLiteral(" (") + week + QLatin1Char(')'); };
    KennwertZeigen(LWH, both(s.whText, wh));
    // With no repetitions, the mean weight shows a plain 0.
    KennwertZeigen(LMHG, s.wh < 1 ? QStringLiteral("0") : both(s.mhgText, mhg));
    KennwertZeigen(LBW, both(s.bwText, bw));
    KennwertZeigen(LSGAnz, both(s.setText, sganz));
    // Only a writing save is reported back to the window.
    if (schreiben)
        m_ete->Zeile_Gesichert();
}

// --- the window -----------------------------------------------------------------------

TFETE::TFETE(QWidget* owner) : TLaststufenFenster(owner), ui(new Ui::FETE)
{
    ui->setupUi(this);
    ApplyFormFX(this);
    ui->von->addItems(UnitTimeList());
    ui->bis->addItems(UnitTimeList());
    // Both time boxes start unselected until FormActivate picks the stored or default time.
    ui->von->setCurrentIndex(-1);
    ui->bis->setCurrentIndex(-1);
    connect(ui->BChart, &QPushButton::clicked, this, &TLaststufenFenster::BChartClick);
    connect(ui->BInfo, &QPushButton::clicked, this, &TLaststufenFenster::BInfoClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TFETE::BCloseClick);
    connect(ui->Bueb_neu, &QPushButton::clicked, this, &TFETE::Bueb_neuClick);
    connect(ui->Bamkt_neu, &QPushButton::clicked, this, &TFETE::Bamkt_neuClick);
    connect(ui->Btext_neu, &QPushButton::clicked, this, &TFETE::Btext_neuClick);
    connect(ui->Bem, &QPlainTextEdit::textChanged, this, &TFETE::bemerkungBegrenzen);
}

void TFETE::SetUnit(const TUnitKey& unit)
{
    spid = unit.spid;
    wodate = unit.wodate;
    spi = unit.spi;
    tag = unit.tag;
    te = unit.te;
}

TFETE::~TFETE() = default;

int TFETE::InfoUebung() const
{
    const auto* r = qobject_cast<const TTEEintragObj*>(AktuelleZeile());
    // The Info window gets the current row's exercise number, or 0 for AMKT and text rows or when
    // there is no current row.
    return r && r->Art == 0 && r->EUeb ? r->EUeb->text().trimmed().toInt() : 0;
}

QList<TLaststufenZeile*> TFETE::Zeilen() const
{
    return ZeilenListe(m_eintraege);
}

TUnitKey TFETE::UnitKey() const
{
    return {spid, wodate, spi, tag, te};
}

TTEEintragObj* TFETE::Zeile_Neu(int art)
{
    auto* r = new TTEEintragObj(this, ui->Zeilen, art);
    m_eintraege << r;
    return r;
}

void TFETE::Zeilen_Anordnen()
{
    // Rows are stacked at least 890 pixels wide, or wider when the view is.
    ZeilenStapeln(ui->Zeilen, qMax(ui->Scroll->viewport()->width(), 890));
}

void TFETE::zeitWaehlen(const QString& key, const QString& stored, int unit, bool von)
{
    auto* c = key == QLatin1String("von") ? ui->von : ui->bis;
    // Stored times are cut to 'hh:mm'; an empty one falls back to the unit's default.
    QString t = stored.left(5);
    if (t.isEmpty())
        t = DefaultUnitTime(unit, von);
    int i = c->findText(t, Qt::MatchExactly);
    // A well-formed time missing from the list is inserted in sorted order, since string order
    // matches time order for zero-padded 'hh:mm'. If the list holds '07:00' and '07:15', then
    // '07:10' goes between them. Any other text that is not found leaves index -1.
    if (i < 0 && QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(t).hasMatch()) {
        // A time that is no quarter hour of the list is kept as it is:
        // closing must not replace it by nothing.
        i = 0;
        while (i < c->count() && c->itemText(i) < t)
            ++i;
        c->insertItem(i, t);
    }
    c->setCurrentIndex(i);
}

void TFETE::FormActivate()
{
    // Runs once; later activations keep the edits.
    if (!ErsteAktivierung)
        return;
    setWindowTitle(QStringLiteral("Erfassung ") + WeekdayNames.value(tag - 1) + QLatin1Char(' ') + QString::number(te)
                   + QStringLiteral(". TE (") + (PlanMode() ? QStringLiteral("Plan") : QStringLiteral("Ist"))
                   + QLatin1Char(')'));
    // Both flags stay off while the rows are filled and are turned on at the end.
    Aenderungen = false;
    ChartAktualisieren = false;

    TTeRow unit;
    ReadTe(*Mysql(), UnitKey(), unit);
    const QString von = unit.von, bis = unit.bis, bem = unit.bem;
    // each time on its own: a stored start keeps its value when only the end is missing
    zeitWaehlen(QStringLiteral("von"), von, te, true);
    zeitWaehlen(QStringLiteral("bis"), bis, te, false);
    m_bemGeladen = bem;
    // The remark limit is 10000 characters, or the stored length when that is longer, so a long
    // stored remark is not cut.
    m_bemLimit = qMax(10000, int(bem.size()));
    ui->Bem->setPlainText(bem);
    // The memo may change line ends, so this copy lets FormClose tell an untouched remark from an
    // edited one.
    m_bemGezeigt = ui->Bem->toPlainText();

    for (const TTeUebRow& e : ReadUnitEntries(*Mysql(), UnitKey())) {
        const int pos = e.pos;
        // Tracks the highest stored position, so added rows go behind it.
        m_maxPos = qMax(m_maxPos, pos);
        const QString& ueb = e.ueb;
        const QString& text = e.lststbem;
        const QString& art = e.art;
        TTEEintragObj* r = nullptr;
        if (art == QLatin1String("1")) {
            r = Zeile_Neu(1);
            r->EUeb->setText(ueb);
            // the repetitions follow the last ';', so a text with ';' of its own stays whole
            const int cut = text.lastIndexOf(QLatin1Char(';'));
            r->EText->setText(cut < 0 ? text : text.left(cut));
            r->EWH->setText(cut < 0 ? QString() : text.mid(cut + 1));
        } else if (art == QLatin1String("2")) {
            r = Zeile_Neu(2);
            r->EText->setText(text);
        } else if (art == QLatin1String("0")) {
            r = Zeile_Neu(0);
            r->EUeb->setText(ueb);
            r->Stufen_Laden(text);
        }
        // Entries of an unknown kind get no row, though their position still counts.
        if (!r)
            continue;
        r->Pos = pos;
        r->GeladenMerken();
        // Loading shows the figures but writes nothing: what was stored stays
        // as it was until the user changes the row.
        r->Sichern(false);
    }
    Zeilen_Anordnen();
    ChartAktualisieren = true;
    Aenderungen = true;
    ErsteAktivierung = false;
    ui->BClose->setFocus();
}

void TFETE::bemerkungBegrenzen()
{
    // Removes the excess just before the caret: three characters typed past a limit of 10000
    // remove those three.
    const int excess = int(ui->Bem->toPlainText().size()) - m_bemLimit;
    if (excess <= 0)
        return;
    // what was typed or pasted last sits before the caret
    QTextCursor c = ui->Bem->textCursor();
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
    c.removeSelectedText();
}

void TFETE::Bueb_neuClick()
{
    zeileAnhaengen(0);
}

void TFETE::Bamkt_neuClick()
{
    zeileAnhaengen(1);
}

void TFETE::Btext_neuClick()
{
    zeileAnhaengen(2);
}

void TFETE::zeileAnhaengen(int art)
{
    TTEEintragObj* r = Zeile_Neu(art);
    r->Pos = ++m_maxPos;  // behind every position the unit holds
    Zeilen_Anordnen();
    ui->Scroll->ensureWidgetVisible(r->Panel);
}

void TFETE::BCloseClick()
{
    close();
}

void TFETE::done(int result)
{
    // A refused close, such as a text that is too long, keeps the dialog open.
    if (!FormClose())
        return;
    TLaststufenFenster::done(result);
}

bool TFETE::FormClose()
{
    // Closing before activation, or a second time, writes nothing.
    if (m_closed || ErsteAktivierung)
        return true;
    // Pending row removals are carried out first.
    AusstehendeLoeschungen();

    // Refused before anything is written: the column would cut the text.
    for (TTEEintragObj* r : m_eintraege) {
        // Only AMKT rows whose edits differ from what was loaded are checked.
        if (r->Art != 1 || r->Unveraendert())
            continue;
        // Text, ';' and WH must fit together: a 197-character text with WH 30 gives 200 and
        // passes, while a 198-character text gives 201 and is refused.
        const int n = int(r->EintragText().size());
        if (n > MaxEintragText) {
            ShowMsg(QStringLiteral("Der AMKT-Eintrag ist zu lang: Text, \";\" und WH (ges.) ergeben %1 Zeichen, "
                                   "gespeichert werden können höchstens %2!!!\rBitte kürzen Sie den Text.")
                        .arg(n)
                        .arg(MaxEintragText));
            r->EText->setFocus();
            return false;
        }
    }

    const TUnitKey key = UnitKey();
    QList<TTeUebRow> changed;
    // Collects the replacement rows that WriteUnit receives together with the unit's own row.
    auto replace = [&](int pos, const QString& ueb, const QString& text, int art) {
        TTeUebRow row;
        row.key = key;
        row.pos = pos;
        row.user = LoginName();
        row.ueb = ueb;
        row.lststbem = text;
        row.art = QString::number(art);
        row.kombi = QStringLiteral("0");
        changed << row;
    };
    for (TTEEintragObj* r : m_eintraege) {
        // Exercise rows were written by Sichern; unchanged AMKT and text rows stay as stored.
        if (r->Art == 0 || r->Unveraendert())
            continue;
        const QString text = r->EintragText();
        if (r->Art == 1) {
            bool ok = false;
            const int ueb = r->EUeb->text().trimmed().toInt(&ok);
            if (!ok)
                continue;  // no AMKT number: nothing that could be written
            // A row left as it was added holds only the preset number: it is
            // no entry, and a loaded row emptied keeps its stored text like a
            // text row does.
            if (r->EText->text().trimmed().isEmpty() && r->EWH->text().trimmed().isEmpty())
                continue;
            const QString nr = QString::number(ueb);
            // Written only when the stored 'number;text' differs.
            if (StoredEntry(*Mysql(), key, r->Pos) != nr + QLatin1Char(';') + text)
                replace(r->Pos, nr, text, 1);
        } else if (!text.isEmpty() && StoredEntryText(*Mysql(), key, r->Pos) != text) {
            replace(r->Pos, QStringLiteral("0"), text, 2);
        }
    }

    QString bem = ui->Bem->toPlainText();
    if (bem == m_bemGezeigt)
        bem = m_bemGeladen;  // untouched: exactly as stored, line ends included
    else
        bem.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TTeRow unit;
    unit.key = key;
    unit.user = LoginName();
    unit.art = QStringLiteral("0");
    // Writes the times the boxes show; an unselected box gives an empty text.
    unit.von = ui->von->currentText();
    unit.bis = ui->bis->currentText();
    unit.bem = bem;
    WriteUnit(*Mysql(), unit, changed);
    // Marks the unit as written, so any later close returns at once.
    m_closed = true;
    return true;
}
