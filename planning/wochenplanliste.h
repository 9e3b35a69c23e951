#pragma once
// The boxes of the weekly plan board: one header box per training unit and
// one small box per entry of a unit, with their place on the board, the
// board operations (move, swap, copy, delete), loading a week from te and
// te_ueb and writing the changed keys back. Kept apart from the window so
// that everything but the painting and the mouse runs without a screen.

#include <QList>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
class TMysqlObj;
struct TWoRow;

// One text of a box as it is drawn, in board coordinates.
struct TBoxText {
    QRect Rect;
    QString Text;
    QFont Font;
};

class TWochenplanEintragObj {
public:
    TWochenplanEintragObj(int tag, int te, int pos, const QString& ueb, const QString& lststbem, const QString& art,
                          const QString& kombi);

    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int GrabX = 0, GrabY = 0;
    int Tag = 0;    // 1 Monday .. 7; 0 removed
    int Te = 0;     // unit 1 .. 3
    int Pos = 0;    // 0 header, 1.. entry position, 99 end of the unit until the next save
    int Order = 1;  // 0 after a move: sorts before a box at the same position
    int OrigTag = 99, OrigTe = 0, OrigPos = 0;  // stored key; OrigTag 99: not stored
    QString Ueb, Lststbem, Art, Kombi;
    QString WhText, MhgText, BwText, SetText;
    QString TimeText;
    QString Von, Bis, Bem;
    QString RemarkLine;
    QString AmktText;

    bool Header() const { return Pos == 0; }
    bool Stored() const { return OrigTag < 99; }
    bool KeyChanged() const { return Tag != OrigTag || Te != OrigTe || Pos != OrigPos; }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // The summary texts of an entry from its Art and Lststbem.
    void EntryTexts();

    // Where the box's texts go: the figures of an entry side by side, moved
    // apart where long figures would run into each other, and kept within
    // the box.
    QVector<TBoxText> Texte() const;
    void Zeichnen(QPainter& p, bool plan, bool selected) const;
};

class TWochenplanEintragList {
public:
    TWochenplanEintragList(int width, int height, int unitCount);
    ~TWochenplanEintragList();
    TWochenplanEintragList(const TWochenplanEintragList&) = delete;
    TWochenplanEintragList& operator=(const TWochenplanEintragList&) = delete;

    // The boxes in list order (owned); the box last clicked.
    const QList<TWochenplanEintragObj*>& Items() const { return m_items; }
    TWochenplanEintragObj* Selected() const { return m_selected; }
    void SetSelected(TWochenplanEintragObj* box) { m_selected = box; }

    void Clear();
    TWochenplanEintragObj* Add(int tag, int te, int pos, const QString& ueb = QString(),
                               const QString& lststbem = QString(), const QString& art = QString(),
                               const QString& kombi = QString());

    // The headers of every day and unit, then the week's stored units and
    // entries of the kind, laid out.
    void Laden(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi);
    void Layout();

    void Zeichnen(QPainter& p, bool plan) const;
    // The last box containing the point (entries win over their header);
    // sets its grab offset. nullptr when none.
    TWochenplanEintragObj* Finden(int x, int y);
    TWochenplanEintragObj* Finden(int tag, int te, int pos) const;

    void TE_Tauschen(TWochenplanEintragObj* a, TWochenplanEintragObj* b);
    void TUe_Verschieben(TWochenplanEintragObj* box, TWochenplanEintragObj* target);
    void Kopieren(TWochenplanEintragObj* source, TWochenplanEintragObj* target);
    void Loeschen(TWochenplanEintragObj* box);

    // Sorts by day, unit, position and order (stable) and numbers every
    // unit's entries 1, 2, 3 ... without gaps.
    void Sortieren();
    void Nummerieren();
    // Units with an entry or a remark and no times get the default times of
    // their unit number; the other headers are removed (Tag 0). With all set,
    // every unit with an entry or remark gets the default times and counts as
    // moved, so it is written anew.
    void UnitTimes(bool all);

    // Writes the changed keys of the boxes to te and te_ueb. Returns the
    // number of boxes whose new key could not be written (their stored rows
    // are kept live).
    int Sichern(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi,
                const QString& user);
    // Sichern with its writes collected and run as one (intent), with the
    // week's record when one is given: a crash in the middle of a move
    // leaves the entry where it was or where it went, never in both places,
    // and the week's remark with the board it was saved with. False when
    // the write failed (and said so): nothing was saved, and the boxes still
    // stand for what is stored, so that the next save writes it all again.
    bool SichernAlsEins(TMysqlObj& db, const QString& spid, const QString& wodate, const QString& spi,
                        const QString& user, const TWoRow* week = nullptr);

private:
    bool unitUsed(const TWochenplanEintragObj* header) const;

    int ColWidth;
    int UnitHeight;
    int LineHeight = 20;
    int UnitCount;
    TWochenplanEintragObj* m_selected = nullptr;
    QList<TWochenplanEintragObj*> m_items;
};

// A text shortened to at most n pixels in the board's font, "..." appended
// when anything was cut.
QString ShortenText(const QString& text, int pixels);
