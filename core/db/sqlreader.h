#pragma once
// The one reader of statement text: its words, names, texts in quotes,
// numbers, signs and lists, read as the server reads them (blanks, backslash
// escapes and doubled quotes in texts, `quoted` names with doubled
// backticks, names of letters, digits, '_', '$' and any character beyond
// ASCII). It knows no statement: each user keeps its own grammar on top of
// it: what a write of several statements touches (intent), which tables a
// damaged table's error concerns (damage), the lines of an exchange script
// (scriptline). Text of either kind: a QString, or bytes as the server's
// character set has them (the exchange's lines, read as fast as the bytes
// go by).
//
// A comment is a piece of its own and never a blank: the server runs what
// stands in some of them (/*! ... */), so a grammar that meets one decides
// what it means to it.

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

// A piece of a text: where it stands.
struct TSlice {
    int pos = 0;
    int len = 0;
    int End() const { return pos + len; }
};

template <class TChar>
class TSqlReader {
public:
    TSqlReader(const TChar* text, int size) : m_s(text), m_e(size) {}

    // What a piece is (Next).
    enum class TKind {
        End,         // nothing but blanks left
        Name,        // a bare name or word: SELECT, te_ueb, 1abc (digits alone are a number)
        QuotedName,  // `name`, the backticks included
        Text,        // '...' or "...", the quotes included
        Number,      // a run of digits and points after an optional minus
        Sign,        // any other character: ( ) , ; = . and the like
        Comment,     // -- ..., # ... to the line's end, /* ... */
        Open,        // a text, quoted name or comment that does not end
    };

    int Pos() const { return m_p; }
    void Seek(int pos) { m_p = pos; }
    int Size() const { return m_e; }
    // Whether the last piece that did not match failed because the text
    // ended where it still had to go on: a text cut off there.
    bool CutOff() const { return m_cut; }
    void MarkCutOff() { m_cut = true; }

    void Blanks()
    {
        while (m_p < m_e && blank(at(m_p)))
            ++m_p;
    }
    bool AtEnd()
    {
        Blanks();
        return m_p == m_e;
    }

    // A word or sign w, any letter case, after blanks; a word must not run
    // on into a further name character.
    bool Word(const char* w)
    {
        Blanks();
        const int n = int(std::strlen(w));
        if (m_e - m_p < n) {
            m_cut = same(m_p, w, m_e - m_p);
            return false;
        }
        m_cut = false;
        if (!same(m_p, w, n))
            return false;
        if (nameChar(char16_t((unsigned char)w[n - 1])) && m_p + n < m_e && nameChar(at(m_p + n)))
            return false;
        m_p += n;
        return true;
    }
    // Whether the slice is the word w, any letter case.
    bool Is(const TSlice& s, const char* w) const
    {
        return s.len == int(std::strlen(w)) && same(s.pos, w, s.len);
    }

    // A name after blanks: bare or `quoted` (quoted tells which).
    bool Name(TSlice* out, bool* quoted = nullptr)
    {
        Blanks();
        const int start = m_p;
        if (m_p < m_e && at(m_p) == u'`') {
            if (!closing(u'`'))
                return false;
            if (quoted)
                *quoted = true;
        } else {
            // a name may begin with digits, but is none when it is no more
            int p = m_p;
            while (p < m_e && nameChar(at(p)))
                ++p;
            m_cut = p == m_e;
            if (p == m_p || allDigits(m_p, p))
                return false;
            m_p = p;
            if (quoted)
                *quoted = false;
        }
        out->pos = start;
        out->len = m_p - start;
        return true;
    }

    // A text in quotes after blanks: in the quote given, or in either
    // (quote 0). The slice keeps the quotes.
    bool Text(TSlice* out, char quote = 0)
    {
        Blanks();
        m_cut = m_p >= m_e;
        if (m_p >= m_e)
            return false;
        const char16_t q = at(m_p);
        if (quote ? q != char16_t(quote) : q != u'"' && q != u'\'')
            return false;
        const int start = m_p;
        if (!closing(q))
            return false;
        out->pos = start;
        out->len = m_p - start;
        return true;
    }

    // A run of digits and points after an optional minus, after blanks:
    // what a number is made of; whether it is one is its user's to judge.
    bool Number(TSlice* out)
    {
        Blanks();
        int p = m_p;
        if (p < m_e && at(p) == u'-')
            ++p;
        const int digits = p;
        while (p < m_e && ((at(p) >= u'0' && at(p) <= u'9') || at(p) == u'.'))
            ++p;
        m_cut = p == m_e && p == digits;
        if (p == digits)
            return false;
        out->pos = m_p;
        out->len = p - m_p;
        m_p = p;
        return true;
    }

    // The next piece after blanks, whatever it is.
    TKind Next(TSlice* out)
    {
        Blanks();
        out->pos = m_p;
        out->len = 0;
        if (m_p >= m_e)
            return TKind::End;
        const char16_t c = at(m_p);
        TKind kind = TKind::Sign;
        bool ended = true;
        if (c == u'"' || c == u'\'') {
            kind = TKind::Text;
            ended = closing(c);
        } else if (c == u'`') {
            kind = TKind::QuotedName;
            ended = closing(c);
        } else if (c == u'#' || (c == u'-' && m_p + 2 <= m_e && at(m_p + 1) == u'-' && (m_p + 2 == m_e || blank(at(m_p + 2))))) {
            kind = TKind::Comment;
            while (m_p < m_e && at(m_p) != u'\n')
                ++m_p;
        } else if (c == u'/' && m_p + 1 < m_e && at(m_p + 1) == u'*') {
            kind = TKind::Comment;
            int p = m_p + 2;
            while (p + 1 < m_e && !(at(p) == u'*' && at(p + 1) == u'/'))
                ++p;
            ended = p + 1 < m_e;
            m_p = ended ? p + 2 : m_e;
        } else if (nameChar(c)) {
            int p = m_p;
            while (p < m_e && nameChar(at(p)))
                ++p;
            if (allDigits(m_p, p)) {
                TSlice n;
                Number(&n);
                kind = TKind::Number;
            } else {
                kind = TKind::Name;
                m_p = p;
            }
        } else {
            ++m_p;
        }
        out->len = m_p - out->pos;
        return ended ? kind : TKind::Open;
    }

    // The items of a list, split at its commas (parentheses, texts, quoted
    // names and comments kept whole), each from its first piece to its
    // last: from an opening '(' to its ')' or, without one, to the end or
    // to a bare word of stops (upper case) outside parentheses. The reader
    // stands behind the list. False when a '(' or a piece does not end.
    bool List(std::vector<TSlice>* items, const std::vector<const char*>& stops = {})
    {
        Blanks();
        const bool enclosed = m_p < m_e && at(m_p) == u'(';
        if (enclosed)
            ++m_p;
        int depth = 0, first = -1, last = -1;
        const auto item = [&] {
            items->push_back(first < 0 ? TSlice{m_p, 0} : TSlice{first, last - first});
            first = last = -1;
        };
        for (;;) {
            const int before = m_p;
            TSlice s;
            const TKind kind = Next(&s);
            if (kind == TKind::Open)
                return false;
            if (kind == TKind::End) {
                if (enclosed)
                    return false;
                item();
                return true;
            }
            if (kind == TKind::Sign && depth == 0 && at(s.pos) == u')') {
                if (!enclosed)
                    return false;
                item();
                return true;
            }
            if (kind == TKind::Sign && depth == 0 && at(s.pos) == u',') {
                item();
                continue;
            }
            if (!enclosed && depth == 0 && kind == TKind::Name) {
                bool stop = false;
                for (const char* w : stops)
                    stop = stop || Is(s, w);
                if (stop) {
                    m_p = before;
                    item();
                    return true;
                }
            }
            if (kind == TKind::Sign && at(s.pos) == u'(')
                ++depth;
            else if (kind == TKind::Sign && at(s.pos) == u')')
                --depth;
            if (first < 0)
                first = s.pos;
            last = s.End();
        }
    }

    // The character at i, as a code of the server's character set or of
    // UTF-16.
    char16_t at(int i) const { return unit(m_s[i]); }

    // A name as the server takes it: a quoted one without its backticks,
    // a doubled one single.
    static QString NameText(const QString& text, const TSlice& s)
    {
        if (s.len < 2 || text[s.pos] != QLatin1Char('`'))
            return text.mid(s.pos, s.len);
        return text.mid(s.pos + 1, s.len - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    }

private:
    static char16_t unit(char c) { return char16_t((unsigned char)c); }
    static char16_t unit(QChar c) { return c.unicode(); }
    static bool blank(char16_t c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    }
    static bool nameChar(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'
            || c >= 0x80;
    }
    bool allDigits(int from, int to) const
    {
        for (int i = from; i < to; ++i)
            if (at(i) < u'0' || at(i) > u'9')
                return false;
        return true;
    }
    // n characters at p against w (ASCII), any letter case.
    bool same(int p, const char* w, int n) const
    {
        for (int i = 0; i < n; ++i) {
            char16_t a = at(p + i), b = char16_t((unsigned char)w[i]);
            if (a >= u'a' && a <= u'z')
                a = char16_t(a - 32);
            if (b >= u'a' && b <= u'z')
                b = char16_t(b - 32);
            if (a != b)
                return false;
        }
        return true;
    }
    // From the opening quote q at the reader to behind its closing one: a
    // doubled quote stands for one, a backslash escapes the next character
    // in a text (not in a quoted name). False, at the end, when none closes.
    bool closing(char16_t q)
    {
        int p = m_p + 1;
        for (; p < m_e; ++p) {
            const char16_t c = at(p);
            if (c == u'\\' && q != u'`') {
                ++p;
            } else if (c == q) {
                if (p + 1 < m_e && at(p + 1) == q) {
                    ++p;
                    continue;
                }
                break;
            }
        }
        m_cut = p >= m_e;
        if (p >= m_e) {
            m_p = m_e;
            return false;
        }
        m_p = p + 1;
        return true;
    }

    const TChar* m_s;
    int m_p = 0;
    int m_e;
    bool m_cut = false;
};

// Readers of the two kinds of text.
inline TSqlReader<QChar> SqlReader(const QString& text)
{
    return TSqlReader<QChar>(text.constData(), int(text.size()));
}
inline TSqlReader<char> SqlReader(const QByteArray& text)
{
    return TSqlReader<char>(text.constData(), int(text.size()));
}
