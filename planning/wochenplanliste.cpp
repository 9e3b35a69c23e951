/*
 * Keeps the boxes of the weekly board and writes them back. Laden builds a header box for each day
 * and unit and one box per stored entry, and Layout places every box from its Tag, Te and Pos. The
 * editing methods only change a box's Tag, Te and Pos, with Tag 0 meaning removed, while OrigTag,
 * OrigTe and OrigPos keep the key it is stored under. Sichern sorts and renumbers the boxes,
 * writes each one whose key changed, soft-deletes the keys left behind and moves the Orig fields
 * on; SichernAlsEins collects those writes and runs them as one.
 */
#include "wochenplanliste.h"

#include "einstellungen_wochenplan.h"
#include "intent.h"
#include "worows.h"
#include "mysqlobj.h"
#include "lists.h"
#include "laststufen.h"
#include "terows.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <array>

#include <algorithm>

namespace {

QFont boardFont(int points = 8, bool bold = false)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}


// Keys of one save: headers (te) and entries (te_ueb) never collide.
int newKey(const TWochenplanEintragObj* b)
{
    // A header's Pos is 0; e.g. an entry on day 3, unit 2, position 4 gets 1032004 and that unit's
    // header 32000, so keys stay apart while Pos is below 1000.
    return (b->Header() ? 0 : 1000000) + b->Tag * 10000 + b->Te * 1000 + b->Pos;
}

int storedKey(const TWochenplanEintragObj* b)
{
    // Built like newKey, but from the key the box is stored under.
    return (b->Header() ? 0 : 1000000) + b->OrigTag * 10000 + b->OrigTe * 1000 + b->OrigPos;
}

}  // namespace

// Drops one character at a time until the text fits, then appends "..."; a cut text can thus end
// up wider than pixels by the ellipsis, and a text that fits is returned unchanged.
QString ShortenText(const QString& text, int pixels)
{
    const QFontMetrics fm(boardFont());
    QString t = text;
    bool cut = false;
    while (!t.isEmpty() && fm.horizontalAdvance(t) > pixels) {
        t.chop(1);
        cut = true;
    }
    return cut ? t + QStringLiteral("...") : t;
}

// --- one box -------------------------------------------------------------------------

TWochenplanEintragObj::TWochenplanEintragObj(int tag, int te, int pos, const QString& ueb, const QString& lststbem,
                                             const QString& art, const QString& kombi)
    : Tag(tag), Te(te), Pos(pos), OrigTag(tag), OrigTe(te), OrigPos(pos), Ueb(ueb), Lststbem(lststbem), Art(art),
      Kombi(kombi)
{
}

// Art "1" shows two fields of Lststbem, Art "2" the whole of it as a time line, any other Art the
// load-step summary.
void TWochenplanEintragObj::EntryTexts()
{
    if (Art == QLatin1String("1")) {
        WhText = ListField(Lststbem, 2);
        AmktText = ShortenText(ListField(Lststbem, 1), 65);
    } else if (Art == QLatin1String("2")) {
        TimeText = ShortenText(Lststbem, 120);
    } else {
        const TLoadStepSummary s = LoadStepSummary(Lststbem, TSummaryVariant::WeekBox);
        WhText = s.whText;
        // The MHG figure is left out when the summary counts no repetitions.
        MhgText = s.wh > 0 ? s.mhgText : QString();
        BwText = s.bwText;
        SetText = s.setText;
    }
}

QVector<TBoxText> TWochenplanEintragObj::Texte() const
{
    // x: the text's centre (its left edge when left is set), bottom: its
    // bottom line, both from the box's left and bottom edges.
    auto text = [this](const QFont& f, int x, int bottom, const QString& t, bool left = false) {
        const QFontMetrics fm(f);
        const int w = fm.horizontalAdvance(t);
        return TBoxText{QRect(Left + (left ? x : x - w / 2), Bottom - bottom - fm.height(), w, fm.height()), t, f};
    };
    QVector<TBoxText> out;
    if (!RemarkLine.isEmpty())
        out << text(boardFont(), 70, 20, RemarkLine);
    // A box with a time line, every loaded header among them, shows only its remark line and that
    // time.
    if (!TimeText.isEmpty()) {
        out << text(boardFont(), 70, 5, TimeText);
        return out;
    }
    QVector<TBoxText> row;
    if (!Ueb.isEmpty())
        row << text(boardFont(10, true), 15, 3, Ueb);
    if (!WhText.isEmpty())
        row << text(boardFont(), 45, 5, WhText);
    if (!AmktText.isEmpty())
        row << text(boardFont(), 60, 5, AmktText, true);
    if (!MhgText.isEmpty())
        row << text(boardFont(), 70, 5, MhgText);
    if (!BwText.isEmpty()) {
        row << text(boardFont(), 95, 5, BwText);
        if (!SetText.isEmpty())
            row << text(boardFont(), 120, 5, SetText);
    }
    // Long figures ("1102", "2/3/-1") would run into each other at their
    // places: each moves right of the one before it, then back left from the
    // box's right edge as far as needed.
    constexpr int gap = 3;
    // E.g. with a gap of 3, a text ending at x 60 pushes the next one, if it starts left of 64, to
    // start at 64.
    for (int i = 1; i < row.size(); ++i)
        if (row[i].Rect.left() < row[i - 1].Rect.right() + gap + 1)
            row[i].Rect.moveLeft(row[i - 1].Rect.right() + gap + 1);
    // Each text is then pulled back inside the box's right edge less 4, and the limit moves left
    // past it, so a row too long for the box runs out on the left instead.
    int bound = Right - 4;
    for (int i = int(row.size()) - 1; i >= 0; --i) {
        if (row[i].Rect.right() > bound)
            row[i].Rect.moveRight(bound);
        bound = row[i].Rect.left() - gap - 1;
    }
    return out + row;
}

void TWochenplanEintragObj::Zeichnen(QPainter& p, bool plan, bool selected) const
{
    p.save();
    QColor fill;
    if (Header())
        fill = plan ? QColor(255, 244, 188) : QColor(133, 146, 181);
    else
        fill = plan ? QColor(255, 255, 213) : QColor(182, 189, 210);
    if (selected)
        p.setPen(QPen(QColor(255, 0, 0), 2));
    else if (Header())
        p.setPen(QPen(Qt::black, 1));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The right and bottom edges are drawn one pixel short, so neighbouring headers, whose edges
    // share a coordinate, do not paint over each other.
    p.drawRoundedRect(QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)), 10, 10);

    p.setPen(Qt::black);
    for (const TBoxText& t : Texte()) {
        p.setFont(t.Font);
        p.drawText(t.Rect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, t.Text);
    }
    p.restore();
}

// --- the list -----------------------------------------------------------------------

TWochenplanEintragList::TWochenplanEintragList(int width, int height, int unitCount)
    : ColWidth(width / 7), UnitHeight(height / qMax(1, unitCount)), UnitCount(unitCount)
{
}

TWochenplanEintragList::~TWochenplanEintragList()
{
    Clear();
}

void TWochenplanEintragList::Clear()
{
    // The list owns its boxes, so pointers to them held elsewhere are no longer valid after this.
    qDeleteAll(m_items);
    m_items.clear();
    m_selected = nullptr;
}

TWochenplanEintragObj* TWochenplanEintragList::Add(int tag, int te, int pos, const QString& ueb,
                                                   const QString& lststbem, const QString& art, const QString& kombi)
{
    auto* b = new TWochenplanEintragObj(tag, te, pos, ueb, lststbem, art, kombi);
    m_items << b;
    return b;
}

void TWochenplanEintragList::Laden(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi)
{
    Clear();
    // One header per day and unit, 21 on a three-unit board, each marked with OrigTag 99 until a
    // stored unit is found for it.
    for (int tag = 1; tag <= 7; ++tag)
        for (int te = 1; te <= UnitCount; ++te)
            Add(tag, te, 0)->OrigTag = 99;
    const TWeekKey week{spid, wodate, spi};
    SoftDeleteDayZeroUnits(db, week);
    for (const TTeRow& u : ReadTeRows(db, week)) {
        // Stored units with no header on this board, such as unit 3 on a two-unit board, are
        // skipped.
        TWochenplanEintragObj* h = Finden(u.key.tag, u.key.te, 0);
        if (!h)
            continue;
        h->OrigTag = h->Tag;
        h->Art = u.art;
        h->Von = u.von;
        h->Bis = u.bis;
        h->Bem = u.bem;
        if (!h->Bem.isEmpty()) {
            QString first = h->Bem;
            // Only the first line of the remark is shown, with CR LF and lone CR counted as line
            // breaks.
            first.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            h->RemarkLine = ShortenText(first.section(QLatin1Char('\n'), 0, 0), 120);
        }
        // E.g. a Von of "08:30:00" gives "08:30Uhr"; an empty Von still gives "Uhr".
        h->TimeText = h->Von.left(5) + QStringLiteral("Uhr");
    }
    for (const TTeUebRow& e : ReadWeekEntries(db, week))
        Add(e.key.tag, e.key.te, e.pos, e.ueb, e.lststbem, e.art, e.kombi)->EntryTexts();
    Layout();
}

void TWochenplanEintragList::Layout()
{
    for (TWochenplanEintragObj* b : m_items) {
        if (b->Header()) {
            // With a board 1006 wide, ColWidth is 143, so day 2's header runs from x 144 to 287;
            // entries sit inset and are stacked by Pos, LineHeight apart.
            b->Left = (b->Tag - 1) * ColWidth + 1;
            b->Right = b->Tag * ColWidth + 1;
            b->Top = (b->Te - 1) * UnitHeight + 1;
            b->Bottom = b->Te * UnitHeight + 1;
        } else {
            b->Left = (b->Tag - 1) * ColWidth + 2;
            b->Right = b->Tag * ColWidth;
            b->Top = (b->Te - 1) * UnitHeight + (b->Pos - 1) * LineHeight + 3;
            b->Bottom = (b->Te - 1) * UnitHeight + b->Pos * LineHeight + 3;
        }
    }
}

void TWochenplanEintragList::Zeichnen(QPainter& p, bool plan) const
{
    // The whole picture is cleared in the background colour first, so removed boxes leave nothing
    // behind.
    p.fillRect(p.window(), QColor(234, 233, 215));
    // Headers are drawn in the first pass and entries in the second, so entries lie on top of
    // their unit.
    for (int pass = 0; pass < 2; ++pass)
        for (const TWochenplanEintragObj* b : m_items)
            if (b->Header() == (pass == 0))
                b->Zeichnen(p, plan, b == m_selected);
}

TWochenplanEintragObj* TWochenplanEintragList::Finden(int x, int y)
{
    // The search runs from the last box, so an entry is found before the header beneath it; the
    // edges themselves count as outside. The grab offsets are stored in the box found.
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        TWochenplanEintragObj* b = m_items[i];
        if (b->Left < x && x < b->Right && b->Top < y && y < b->Bottom) {
            b->GrabX = x - b->Left;
            b->GrabY = y - b->Top;
            return b;
        }
    }
    return nullptr;
}

TWochenplanEintragObj* TWochenplanEintragList::Finden(int tag, int te, int pos) const
{
    // Pos 0 finds a unit's header.
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        TWochenplanEintragObj* b = m_items[i];
        if (b->Tag == tag && b->Te == te && b->Pos == pos)
            return b;
    }
    return nullptr;
}

void TWochenplanEintragList::TE_Tauschen(TWochenplanEintragObj* a, TWochenplanEintragObj* b)
{
    // Every box of the two cells changes places, header included, and each keeps its Pos; a swap
    // of a cell with itself does nothing.
    const int aTag = a->Tag, aTe = a->Te, bTag = b->Tag, bTe = b->Te;
    if (aTag == bTag && aTe == bTe)
        return;
    for (TWochenplanEintragObj* x : m_items) {
        if (x->Tag == aTag && x->Te == aTe) {
            x->Tag = bTag;
            x->Te = bTe;
        } else if (x->Tag == bTag && x->Te == bTe) {
            x->Tag = aTag;
            x->Te = aTe;
        }
    }
}

void TWochenplanEintragList::TUe_Verschieben(TWochenplanEintragObj* box, TWochenplanEintragObj* target)
{
    box->Tag = target->Tag;
    box->Te = target->Te;
    // A drop on a header gives Pos 99, which sorts behind the unit's entries until Nummerieren
    // renumbers it.
    box->Pos = target->Header() ? 99 : target->Pos;
    box->Order = 0;
}

void TWochenplanEintragList::Kopieren(TWochenplanEintragObj* source, TWochenplanEintragObj* target)
{
    // A copy onto the same cell does nothing.
    if (source->Tag == target->Tag && source->Te == target->Te)
        return;
    // The sources are collected first because Add appends to m_items while the copies are made.
    QList<TWochenplanEintragObj*> sources;
    if (source->Header()) {
        for (TWochenplanEintragObj* x : m_items)
            if (x->Tag == source->Tag && x->Te == source->Te)
                sources << x;
    } else {
        sources << source;
    }
    for (TWochenplanEintragObj* s : sources) {
        TWochenplanEintragObj* copy;
        if (s->Header()) {
            // A header is not duplicated: the target's existing header takes over the source's
            // times and texts, but not its remark.
            copy = Finden(target->Tag, target->Te, 0);
            if (!copy)
                continue;
        } else {
            copy = Add(target->Tag, target->Te, target->Header() ? 99 : target->Pos, s->Ueb, s->Lststbem, s->Art,
                       s->Kombi);
        }
        // OrigTag 99 marks the copy as not yet stored, so the next save writes it.
        copy->OrigTag = 99;
        copy->WhText = s->WhText;
        copy->MhgText = s->MhgText;
        copy->BwText = s->BwText;
        copy->SetText = s->SetText;
        copy->TimeText = s->TimeText;
        copy->Art = s->Art;
        copy->Von = s->Von;
        copy->Bis = s->Bis;
        copy->AmktText = s->AmktText;
    }
}

void TWochenplanEintragList::Loeschen(TWochenplanEintragObj* box)
{
    if (!box->Header()) {
        // Tag 0 marks a box as removed; Sichern deletes its stored row and leaves it out of
        // writing.
        box->Tag = 0;
        return;
    }
    const int tag = box->Tag, te = box->Te;
    for (TWochenplanEintragObj* x : m_items)
        if (x->Tag == tag && x->Te == te)
            x->Tag = 0;
}

void TWochenplanEintragList::Sortieren()
{
    const auto key = [](const TWochenplanEintragObj* b) {
        // E.g. day 2, unit 1, position 3, Order 0 gives 21030; removed boxes with Tag 0 come
        // first.
        return b->Tag * 10000 + b->Te * 1000 + b->Pos * 10 + b->Order;
    };
    // neighbouring exchanges only: equal keys keep their order
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&key](const TWochenplanEintragObj* a, const TWochenplanEintragObj* b) { return key(a) < key(b); });
}

void TWochenplanEintragList::Nummerieren()
{
    // After sorting, entries are numbered from 1 in each unit and removed boxes are skipped; e.g.
    // positions 1, 3 and 99 become 1, 2 and 3.
    int counter = 1, tag = -1, te = -1;
    for (TWochenplanEintragObj* b : m_items) {
        if (b->Tag == 0)
            continue;
        if (b->Header() || b->Tag != tag || b->Te != te) {
            counter = 1;
            tag = b->Tag;
            te = b->Te;
        }
        if (!b->Header())
            b->Pos = counter++;
    }
}

bool TWochenplanEintragList::unitUsed(const TWochenplanEintragObj* header) const
{
    // After Nummerieren any unit with entries has one at position 1.
    return Finden(header->Tag, header->Te, 1) != nullptr || !header->RemarkLine.isEmpty();
}

void TWochenplanEintragList::UnitTimes(bool all)
{
    // Removed headers are skipped. A used unit gets default times when it has none, or always when
    // all is set; an unused unit is removed only when all is not set.
    for (TWochenplanEintragObj* h : m_items) {
        if (!h->Header() || h->Tag == 0)
            continue;
        if (unitUsed(h)) {
            if (all || h->Von.isEmpty()) {
                h->Art = QStringLiteral("0");
                h->Von = DefaultUnitTime(h->Te, true);
                h->Bis = DefaultUnitTime(h->Te, false);
                if (all)
                    h->OrigTe = 0;  // written anew with the new times
            }
        } else if (!all) {
            h->Tag = 0;
        }
    }
}

bool TWochenplanEintragList::SichernAlsEins(TMysqlObj& db, const QString& spid, const QString& wodate,
                                            const QString& spi, const QString& user, const TWoRow* week)
{
    // the keys the boxes are stored under, which Sichern moves on to the
    // ones it writes
    QHash<TWochenplanEintragObj*, std::array<int, 3>> stored;
    // Sichern moves the Orig keys on as if everything was written; they are kept here so that a
    // failed write can restore them and the next save tries again.
    for (TWochenplanEintragObj* b : m_items)
        stored.insert(b, {b->OrigTag, b->OrigTe, b->OrigPos});
    QStringList writes;
    // Between StartCapture and StopCapture the writes of the board and the week record are
    // collected in writes, which RunAsOne then runs together.
    db.StartCapture(&writes);
    Sichern(db, spid, wodate, spi, user);
    if (week)
        WriteWo(db, *week);
    db.StopCapture();
    if (RunAsOne(db, TWrite::BoardSave, writes))
        return true;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        it.key()->OrigTag = it.value()[0];
        it.key()->OrigTe = it.value()[1];
        it.key()->OrigPos = it.value()[2];
    }
    return false;
}

int TWochenplanEintragList::Sichern(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi,
                                    const QString& user)
{
    // Numbering follows the sorted order, and UnitTimes comes after it because unitUsed looks for
    // an entry at position 1.
    Sortieren();
    Nummerieren();
    UnitTimes(false);

    const auto unitKey = [&](int tag, int te) { return TUnitKey{spid, wodate, spi, tag, te}; };

    // New keys are written before any stored key is marked deleted, and a box
    // is written only once the box stored under its new key has been written
    // (a swap is a cycle, broken by writing one of its boxes first). A box
    // whose write fails keeps its stored row, and so does every box that
    // would have overwritten it: an interrupted save leaves the entries where
    // they were, never gone.
    QList<TWochenplanEintragObj*> pending, failed;
    // Only boxes on the board whose key changed are written; removed ones are only deleted below.
    for (TWochenplanEintragObj* b : m_items)
        if (b->Tag != 0 && b->KeyChanged())
            pending << b;
    QSet<int> writtenKeys;
    QSet<const TWochenplanEintragObj*> written;

    const auto write = [&](TWochenplanEintragObj* b) {
        bool ok;
        if (b->Header()) {
            TTeRow row;
            row.key = unitKey(b->Tag, b->Te);
            row.user = user;
            row.art = b->Art;
            row.von = b->Von;
            row.bis = b->Bis;
            row.bem = b->Bem;
            ok = WriteTe(db, row);
        } else {
            TTeUebRow row;
            row.key = unitKey(b->Tag, b->Te);
            row.pos = b->Pos;
            row.user = user;
            row.ueb = b->Ueb;
            row.lststbem = b->Lststbem;
            row.art = b->Art;
            row.kombi = b->Kombi;
            ok = WriteTeUeb(db, row);
        }
        pending.removeOne(b);
        if (ok) {
            writtenKeys.insert(newKey(b));
            written.insert(b);
        } else {
            failed << b;
        }
    };
    // True when a box other than self is still stored under key.
    const auto holdsKey = [](const QList<TWochenplanEintragObj*>& boxes, const TWochenplanEintragObj* self, int key) {
        for (const TWochenplanEintragObj* o : boxes)
            if (o != self && o->Stored() && storedKey(o) == key)
                return true;
        return false;
    };
    while (!pending.isEmpty()) {
        bool progress = false;
        // The loop runs over a copy because write removes boxes from pending.
        for (TWochenplanEintragObj* b : QList<TWochenplanEintragObj*>(pending)) {
            const int k = newKey(b);
            // E.g. A stored at 1032001 moving to 1032002 and B stored at 1032002 moving to 1032001
            // each wait on the other, so neither is written here and the cycle step below takes
            // over.
            if (!holdsKey(pending, b, k) && !holdsKey(failed, b, k)) {
                write(b);
                progress = true;
            }
        }
        if (progress)
            continue;
        // A cycle: boxes that wait, directly or through others, on a box that
        // failed stay where they are; any other box of the cycle goes first.
        QList<TWochenplanEintragObj*> doomed = failed;
        for (bool grew = true; grew;) {
            grew = false;
            for (TWochenplanEintragObj* b : pending)
                if (!doomed.contains(b) && holdsKey(doomed, b, newKey(b))) {
                    doomed << b;
                    grew = true;
                }
        }
        TWochenplanEintragObj* next = nullptr;
        // Writing the first free box of the cycle overwrites the row of the box it waits on; that
        // box no longer blocks the others, because the box waiting on it is no longer pending.
        for (TWochenplanEintragObj* b : pending)
            if (!doomed.contains(b)) {
                next = b;
                break;
            }
        if (!next)
            break;  // the rest waits on boxes that could not be written
        write(next);
    }
    // Boxes left pending because everything they wait on failed count as not written.
    const int notWritten = int(failed.size() + pending.size());

    // Stored keys left behind, by a moved box that was written or by a removed one.
    for (TWochenplanEintragObj* b : m_items) {
        // Skipped are boxes with no stored row, boxes that stayed in place, and boxes still on the
        // board that were not written, which keep their old row.
        if (!b->Stored() || !b->KeyChanged() || (b->Tag != 0 && !written.contains(b)))
            continue;
        // A stored key that this save wrote again now holds another box's row and must stay.
        if (writtenKeys.contains(storedKey(b)))
            continue;
        if (b->Header())
            SoftDeleteTe(db, unitKey(b->OrigTag, b->OrigTe), user);
        else
            SoftDeleteTeUeb(db, unitKey(b->OrigTag, b->OrigTe), b->OrigPos, user);
    }

    // The boxes now stand for what is stored, so a second save writes nothing.
    for (TWochenplanEintragObj* b : m_items) {
        // Written boxes now count as stored under their new key.
        if (written.contains(b)) {
            b->OrigTag = b->Tag;
            b->OrigTe = b->Te;
            b->OrigPos = b->Pos;
        } else if (b->Tag == 0 && b->Stored()) {
            // A removed box whose row was deleted counts as unstored, so a second save deletes
            // nothing more.
            b->OrigTag = 99;
        }
    }
    return notWritten;
}
