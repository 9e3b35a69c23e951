/*
 * Takes one line of an exchange script apart into a TScriptLine with a TSqlReader cursor, then
 * checks its literals against the receiving table's columns. parseLine chooses a path by the
 * line's first word: a guarded DELETE, INSERT IGNORE, REPLACE, or one of the fixed statements,
 * which matchFixed follows piece by piece. Each path records through a shared flag whether the
 * line ended too early, and ParseScriptLine reports that flag only when parsing failed.
 * DescribeColumn turns the server's type text into a kind, length, scale and members. ValueFault
 * tests one literal against such a column, and RowFault runs it over every value of a parsed line
 * and returns the first fault.
 */
#include "scriptline.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

// --- taking a line apart ------------------------------------------------------------

namespace {

using TCursor = TSqlReader<char>;

// Only ASCII letters, digits and '_' count, so a name holding any other byte is refused.
bool plainNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A table's or column's name as the program writes it: bare, of letters,
// digits and '_'.
bool plainName(TCursor& c, const QByteArray& line, QByteArray* out)
{
    TSlice s;
    bool quoted = false;
    // A name in backquotes is refused even when its characters would be plain.
    if (!c.Name(&s, &quoted) || quoted)
        return false;
    // The slice's offsets point into the line, so its bytes are checked there.
    for (int i = s.pos; i < s.End(); ++i)
        if (!plainNameChar(line[i]))
            return false;
    *out = QByteArray(line.constData() + s.pos, s.len);
    return true;
}

// A literal: a text in double quotes, NULL, NOW() or a plain number.
bool value(TCursor& c, TSlice* out)
{
    c.Blanks();
    const int start = c.Pos();
    // The text is tried first; if it fails because the line ended inside the quotes, CutOff
    // reports that and nothing else is tried.
    if (c.Text(out, '"'))
        return true;
    if (c.CutOff())
        return false;
    if (c.Word("NULL")) {
        out->pos = start;
        out->len = c.Pos() - start;
        return true;
    }
    // Records whether the line ended inside a start of NULL, because trying NOW comes next.
    const bool cutNull = c.CutOff();
    if (c.Word("NOW")) {
        if (c.Word("(") && c.Word(")")) {
            out->pos = start;
            out->len = c.Pos() - start;
            return true;
        }
        return false;  // CutOff tells whether the line ended inside
    }
    // A line ending inside either word is marked as cut off, so the caller's note reads it even
    // though no word matched.
    if (cutNull || c.CutOff()) {
        c.MarkCutOff();
        return false;
    }
    // Anything else must be a plain number, as the cursor's Number reads one.
    return c.Number(out);
}

// The macrocycle file's fixed statements, in the order of TFixedForm; '?'
// stands for a text literal, a blank for one or more blanks.
const char* const kFixedForms[] = {
    "DELETE maz_sp FROM maz_sp LEFT JOIN sp ON (maz_sp.del=\"N\" AND sp.del=\"N\" AND maz_sp.spid=sp.spid) "
    "WHERE mazid=? AND mazid<>maz_sp.spid AND sp.spid is NULL",
    "UPDATE ueb SET del=\"Y\",korrektur=NOW(),korrektur2=NOW(),user=? WHERE spid=?",
};

// Walks the form text and the line together: blanks in the form are skipped, each '?' takes one
// double-quoted text into Values, and every other run must match as a word.
bool matchFixed(const QByteArray& line, int form, TScriptLine* out, bool* cut)
{
    out->Form = TScriptForm::Fixed;
    out->FixedForm = form;
    out->Values.clear();
    TCursor c = SqlReader(line);
    // every way out below that fails tells whether the line ended too early
    struct TCutNote {
        TCursor& c;
        bool* cut;
        // Runs on every return, so each failing exit tells the caller whether the line ended too
        // early.
        ~TCutNote() { *cut = c.CutOff(); }
    } note{c, cut};
    int p = 0;
    const QByteArray f(kFixedForms[form]);
    while (p < f.size()) {
        if (f[p] == ' ') {
            ++p;
            continue;  // the cursor skips blanks before every piece
        }
        if (f[p] == '?') {
            TSlice s;
            if (!c.Text(&s, '"'))
                return false;
            out->Values.push_back(s);
            ++p;
            continue;
        }
        // the longest run up to the next blank or placeholder, as one piece
        int q = p;
        while (q < f.size() && f[q] != ' ' && f[q] != '?')
            ++q;
        const QByteArray piece = f.mid(p, q - p);
        const int before = c.Pos();
        if (!c.Word(piece.constData()))
            return false;
        // a blank in the form must be a blank in the line, and none elsewhere
        if (p > 0 && f[p - 1] != ' ' && c.Pos() - before != piece.size())
            return false;
        p = q;
    }
    // Trailing text after the last piece makes the line no fixed form.
    return c.AtEnd();
}

// ValueList starts at the first literal after the blanks and ends where the cursor stands after
// the last literal. Values holds one slice per literal in order.
bool parseValues(TCursor& c, TScriptLine* out)
{
    if (!c.Word("VALUES") || !c.Word("("))
        return false;
    c.Blanks();
    out->ValueList.pos = c.Pos();
    out->Values.clear();
    for (;;) {
        TSlice v;
        if (!value(c, &v))
            return false;
        out->Values.push_back(v);
        if (c.Word(","))
            continue;
        out->ValueList.len = c.Pos() - out->ValueList.pos;
        break;
    }
    // The closing parenthesis must end the line.
    return c.Word(")") && c.AtEnd();
}

bool parseLine(const QByteArray& line, TScriptLine* out, bool* cut)
{
    TCursor c = SqlReader(line);
    out->FixedForm = -1;
    struct TCutNote {
        TCursor& c;
        bool* cut;
        // When matchFixed runs, it writes *cut through its own note. This note then stays silent,
        // so it does not overwrite that result when parseLine returns.
        bool fixed = false;  // matchFixed tells it itself
        ~TCutNote()
        {
            if (!fixed)
                *cut = c.CutOff();
        }
    } note{c, cut};
    if (c.Word("DELETE")) {
        if (!c.Word("FROM")) {
            // "DELETE FR..." is a guarded DELETE cut off, as well
            const bool fromCut = c.CutOff();
            note.fixed = true;
            const bool fixed = matchFixed(line, kFixedDeleteLeavers, out, cut);
            *cut = *cut || fromCut;
            return fixed;
        }
        out->Form = TScriptForm::GuardedDelete;
        if (!plainName(c, line, &out->Table) || !c.Word("WHERE"))
            return false;
        out->KeyColumns.clear();
        out->KeyValues.clear();
        for (;;) {
            QByteArray column;
            if (!plainName(c, line, &column))
                return false;
            // The korrektur comparison ends the condition and must follow at least one key. For
            // example, DELETE FROM t WHERE a="1" AND korrektur<"x" gives KeyColumns {a} and one
            // KeyValue.
            if (column.compare("korrektur", Qt::CaseInsensitive) == 0) {
                if (!c.Word("<") || !c.Text(&out->Korrektur, '"'))
                    return false;
                return c.AtEnd() && !out->KeyColumns.isEmpty();
            }
            TSlice v;
            // Each key before the guard has the shape column="text" AND.
            if (!c.Word("=") || !c.Text(&v, '"') || !c.Word("AND"))
                return false;
            out->KeyColumns << column;
            out->KeyValues.push_back(v);
        }
    }
    if (c.Word("INSERT")) {
        out->Form = TScriptForm::InsertIgnore;
        return c.Word("IGNORE") && c.Word("INTO") && plainName(c, line, &out->Table) && parseValues(c, out);
    }
    if (c.Word("REPLACE")) {
        out->Form = TScriptForm::Replace;
        // INTO is optional for REPLACE, so the result of reading it is ignored.
        c.Word("INTO");
        return plainName(c, line, &out->Table) && parseValues(c, out);
    }
    if (c.Word("UPDATE")) {
        note.fixed = true;
        return matchFixed(line, kFixedDropTargets, out, cut);
    }
    // none of the first words: a line cut within one of them
    note.fixed = true;
    // Each verb is read again from the line's start. A line such as "INS" fails INSERT only
    // because it ended, so it counts as cut off.
    for (const char* verb : {"DELETE", "INSERT", "REPLACE", "UPDATE"}) {
        TCursor v = SqlReader(line);
        if (!v.Word(verb) && v.CutOff())
            *cut = true;
    }
    return false;
}

}  // namespace

// A line that parsed never reports itself as cut off; the flag matters only when parsing failed.
bool ParseScriptLine(const QByteArray& line, TScriptLine* out, bool* cutOff)
{
    bool cut = false;
    const bool parsed = parseLine(line, out, &cut);
    if (cutOff)
        *cutOff = !parsed && cut;
    return parsed;
}

bool SameKeyValue(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return true;
    // The empty text written as "" and NULL in any letter case name the same empty key.
    auto empty = [](const QByteArray& v) { return v == "\"\"" || v.compare("NULL", Qt::CaseInsensitive) == 0; };
    return empty(a) && empty(b);
}

// --- the receiving columns -----------------------------------------------------------

namespace {

// The members of "enum('a','b''c')" or "set(...)": quoted with '', a quote
// inside doubled.
QList<QByteArray> members(const QByteArray& type)
{
    // Example: enum('a','b''c') gives a and b'c, since a doubled quote inside a member stands for
    // one quote.
    QList<QByteArray> list;
    int p = type.indexOf('(');
    if (p < 0)
        return list;
    ++p;
    // The loop goes on only while the character after the skipped comma opens another member.
    while (p < type.size() && type[p] == '\'') {
        QByteArray m;
        ++p;
        for (; p < type.size(); ++p) {
            if (type[p] == '\'') {
                if (p + 1 < type.size() && type[p + 1] == '\'') {
                    m += '\'';
                    ++p;
                    continue;
                }
                break;
            }
            m += type[p];
        }
        list << m;
        p += 2;  // the closing quote and the comma (or the parenthesis)
    }
    return list;
}

// The first and second number in the parentheses of "decimal(8,2)".
void precision(const QByteArray& type, qint64* digits, int* scale)
{
    // digits keeps its old value when no first number is there, and scale becomes 0 without a
    // second one. So decimal(8) gives 8 and 0.
    const int open = type.indexOf('(');
    if (open < 0)
        return;
    const int close = type.indexOf(')', open);
    const QList<QByteArray> parts = type.mid(open + 1, close - open - 1).split(',');
    bool ok = false;
    const int m = parts.value(0).trimmed().toInt(&ok);
    if (ok)
        *digits = m;
    const int d = parts.value(1).trimmed().toInt(&ok);
    *scale = ok ? d : 0;
}

}  // namespace

TColumnType DescribeColumn(const QByteArray& name, const QByteArray& columnType, bool nullable, qint64 maxLength,
                           int fraction)
{
    TColumnType c;
    c.Name = name;
    c.Type = columnType;
    c.Nullable = nullable;
    // Matching uses a trimmed, lower-case copy, while Type keeps the server's text for messages.
    const QByteArray type = columnType.trimmed().toLower();
    int end = 0;
    // The base name ends at '(' or a blank, so "int(11) unsigned" gives "int".
    while (end < type.size() && type[end] != '(' && type[end] != ' ')
        ++end;
    const QByteArray base = type.left(end);
    c.Unsigned = type.contains(" unsigned");
    static const struct {
        const char* name;
        int bytes;
    } integers[] = {{"tinyint", 1}, {"smallint", 2}, {"mediumint", 3}, {"int", 4}, {"integer", 4}, {"bigint", 8}};
    for (const auto& i : integers)
        if (base == i.name) {
            c.Kind = TColumnType::Integer;
            c.Length = i.bytes;
            // For an integer, Length is the column's width in bytes, which integerFits turns into
            // its range.
            return c;
        }
    if (base == "decimal" || base == "numeric" || base == "dec" || base == "fixed") {
        c.Kind = TColumnType::Decimal;
        // Without parentheses a decimal counts as ten digits with scale 0.
        c.Length = 10;
        precision(type, &c.Length, &c.Scale);
    } else if (base == "float" || base == "double" || base == "real") {
        c.Kind = TColumnType::Float;
        // Length in bytes decides in floatFits whether the float bound applies.
        c.Length = base == "float" ? 4 : 8;
    } else if (base == "date") {
        c.Kind = TColumnType::Date;
    } else if (base == "datetime" || base == "timestamp" || base == "time") {
        c.Kind = base == "datetime" ? TColumnType::DateTime
                                    : (base == "time" ? TColumnType::Time : TColumnType::Timestamp);
        // The fraction of seconds is kept between 0 and 6 digits.
        c.Scale = qBound(0, fraction, 6);
    } else if (base == "year") {
        c.Kind = TColumnType::Year;
    } else if (base == "char" || base == "varchar" || base.endsWith("text") || base == "binary" || base == "varbinary"
               || base.endsWith("blob")) {
        c.Kind = TColumnType::Text;
        c.Length = maxLength;
    } else if (base == "enum" || base == "set") {
        c.Kind = base == "enum" ? TColumnType::Enum : TColumnType::Set;
        // The members come from the original type text, so their letter case is kept.
        c.Members = members(columnType);
    }
    return c;
}

// --- the values ------------------------------------------------------------------------

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// n digits at p as a number; -1 when one is none.
int digits(const char* p, int n)
{
    // Any non-digit among the n characters gives -1, which every caller treats as not fitting.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!digit(p[i]))
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

bool leapYear(int y)
{
    // the server's rule: the year 0 is none
    return y != 0 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// "yyyy-mm-dd" at p as the server stores it unchanged in a session without
// NO_ZERO_IN_DATE: a zero month or day stands, a day the month lacks (30
// February) would become 0000-00-00. full: month and day must be real ones
// (a timestamp, unless it is zero as a whole).
bool dateFits(const char* p, bool full)
{
    if (p[4] != '-' || p[7] != '-')
        return false;
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0 || m > 12 || d > 31)
        return false;
    // A zero month or day is accepted unless full is set. With full, only an all-zero date passes.
    if (m == 0 || d == 0)
        return !full || (y == 0 && m == 0 && d == 0);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A 30th of February fails here, because the last day is 28, or 29 in a leap year.
    const int last = m == 2 && leapYear(y) ? 29 : days[m - 1];
    return d <= last && (!full || y > 0);
}

// ":mm:ss" and an optional fraction of at most scale digits from p to end.
bool minutesFit(const char* p, const char* end, int scale)
{
    if (end - p < 6 || p[0] != ':' || p[3] != ':')
        return false;
    const int m = digits(p + 1, 2), s = digits(p + 4, 2);
    if (m < 0 || s < 0 || m > 59 || s > 59)
        return false;
    p += 6;
    if (p == end)
        return true;
    // A fraction needs between one and scale digits after the point, so with scale 0 no fraction
    // is allowed.
    if (*p != '.' || end - p - 1 < 1 || end - p - 1 > scale)
        return false;
    for (++p; p < end; ++p)
        if (!digit(*p))
            return false;
    return true;
}

bool dateTimeFits(const char* p, int n, int scale, bool full)
{
    // The date takes characters 0 to 9, a blank stands at 10, the hour at 11 and 12, and ":mm:ss"
    // starts at 13.
    if (n < 19 || p[10] != ' ')
        return false;
    const int h = digits(p + 11, 2);
    return dateFits(p, full) && h >= 0 && h <= 23 && minutesFit(p + 13, p + n, scale);
}

bool zeroDateTime(const char* p, int n)
{
    static const char zero[] = "0000-00-00 00:00:00";
    if (n < 19 || std::memcmp(p, zero, 19) != 0)
        return false;
    for (int i = 20; i < n; ++i)
        if (p[i] != '0')
            return false;
    return true;
}

// Hours have two or three digits, up to 838, and may carry a minus. "-838:59:59" fits, but any
// nonzero fraction after 838:59:59 fails.
bool timeFits(const char* p, int n, int scale)
{
    const char* end = p + n;
    const bool negative = n > 0 && *p == '-';
    if (negative)
        ++p;
    const char* colon = p;
    while (colon < end && digit(*colon))
        ++colon;
    const int hourDigits = int(colon - p);
    if (hourDigits < 2 || hourDigits > 3 || !minutesFit(colon, end, scale))
        return false;
    const int h = digits(p, hourDigits);
    if (h > 838)
        return false;
    // 838:59:59 is the last time there is: no fraction beyond it
    if (h == 838 && colon[1] == '5' && colon[2] == '9' && colon[4] == '5' && colon[5] == '9')
        for (const char* f = colon + 7; f < end; ++f)
            if (*f != '0')
                return false;
    return true;
}

// An integer as the server stores it unchanged: digits with an optional
// minus, within the range of a column of bytes bytes.
bool integerFits(const char* p, int n, int bytes, bool isUnsigned)
{
    bool negative = false;
    if (n > 0 && *p == '-') {
        negative = true;
        ++p;
        --n;
    }
    if (n == 0)
        return false;
    // Leading zeros are dropped but one is kept, so "000" reads as 0 and "-0" stays possible.
    while (n > 1 && *p == '0') {
        ++p;
        --n;
    }
    // More than 20 digits exceed any 8-byte range. The 128-bit sum of at most 20 digits cannot
    // overflow.
    if (n > 20)
        return false;
    unsigned __int128 v = 0;
    for (int i = 0; i < n; ++i) {
        if (!digit(p[i]))
            return false;
        v = v * 10 + unsigned(p[i] - '0');
    }
    const int bits = 8 * bytes;
    // An unsigned column takes only "-0" as a negative value, and at most 2^bits-1. For example, a
    // 1-byte column takes 255 but not 256.
    if (isUnsigned)
        return (!negative || v == 0) && v <= ((unsigned __int128)1 << bits) - 1;
    // A signed column of 1 byte gives half = 128, so values from -128 to 127 fit.
    const unsigned __int128 half = (unsigned __int128)1 << (bits - 1);
    return negative ? v <= half : v < half;
}

bool decimalFits(const char* p, int n, qint64 precision, int scale, bool isUnsigned)
{
    const char* end = p + n;
    if (p < end && *p == '-') {
        if (isUnsigned)
            return false;
        ++p;
    }
    // Leading zeros are skipped, but the one before a point is kept, so "0.5" keeps its zero.
    while (p + 1 < end && *p == '0' && p[1] != '.')
        ++p;
    const char* point = p;
    while (point < end && digit(*point))
        ++point;
    const qint64 whole = point - p;
    qint64 fraction = 0;
    if (point < end) {
        if (*point != '.')
            return false;
        for (const char* f = point + 1; f < end; ++f, ++fraction)
            if (!digit(*f))
                return false;
    }
    // A lone zero before the point counts as no whole digits. Example for decimal(5,2): "123.45"
    // fits with 3 <= 5-2 whole digits and 2 fraction digits, while "1234.5" fails.
    const bool zeroWhole = whole == 1 && *p == '0';
    return (whole > 0 || fraction > 0) && (zeroWhole ? 0 : whole) <= precision - scale && fraction <= scale;
}

bool floatFits(const char* p, int n, qint64 bytes, bool isUnsigned)
{
    // the form a number is written in, no more ("inf", "0x1p3" and blanks
    // are no numbers to the server)
    const char* end = p + n;
    // The shape is checked by hand first: an optional minus, at least one mantissa digit around an
    // optional point, and an optional exponent with digits.
    const char* q = p;
    if (q < end && *q == '-')
        ++q;
    int mantissa = 0;
    while (q < end && digit(*q))
        ++q, ++mantissa;
    if (q < end && *q == '.')
        for (++q; q < end && digit(*q); ++q)
            ++mantissa;
    if (mantissa == 0)
        return false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        const char* exponent = q;
        while (q < end && digit(*q))
            ++q;
        if (q == exponent)
            return false;
    }
    if (q != end)
        return false;
    // The copy gives strtod a terminated string that ends exactly at the literal.
    const QByteArray text(p, n);
    const double v = std::strtod(text.constData(), nullptr);
    if (!std::isfinite(v) || (isUnsigned && v < 0))
        return false;
    // An 8-byte column takes any finite value, while a 4-byte column takes only values up to
    // FLT_MAX in size.
    return bytes == 8 || std::fabs(v) <= double(FLT_MAX);
}

// The stored bytes of a text in double quotes: each backslash sequence one
// byte, except \% and \_, which the server keeps as they stand (two
// bytes); a doubled quote one quote.
QByteArray unescaped(const char* p, int n)
{
    QByteArray out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A doubled quote inside the text stands for one quote.
        if (p[i] == '"' && i + 1 < n && p[i + 1] == '"') {
            out += p[i++];
            continue;
        }
        if (p[i] != '\\' || i + 1 >= n) {
            out += p[i];
            continue;
        }
        const char c = p[++i];
        switch (c) {
        case '0': out += '\0'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'Z': out += '\x1a'; break;
        case '%':
        case '_': out += '\\'; out += c; break;
        default: out += c; break;
        }
    }
    return out;
}

// Counts the same bytes that unescaped would produce, without building them. For example, a\%
// counts 3: the 'a' plus the two bytes that \% keeps.
qint64 textLength(const char* p, int n)
{
    qint64 length = 0;
    for (int i = 0; i < n; ++i, ++length)
        if (p[i] == '"' && i + 1 < n && p[i + 1] == '"') {
            ++i;
        } else if (p[i] == '\\' && i + 1 < n) {
            ++i;
            if (p[i] == '%' || p[i] == '_')
                ++length;
        }
    return length;
}

bool word(const char* p, int n, const char* w)
{
    const int len = int(std::strlen(w));
    // The whole literal must equal the word, in any letter case.
    return n == len && qstrnicmp(p, w, uint(len)) == 0;
}

// What a value of the kind must be, for the message.
QString expected(const TColumnType& c)
{
    switch (c.Kind) {
    case TColumnType::Integer:
        return QStringLiteral("keine ganze Zahl im Bereich der Spalte");
    case TColumnType::Decimal:
        return QStringLiteral("keine Zahl mit höchstens %1 Stellen vor und %2 nach dem Punkt")
            .arg(c.Length - c.Scale)
            .arg(c.Scale);
    case TColumnType::Float:
        return QStringLiteral("keine Zahl im Bereich der Spalte");
    case TColumnType::Date:
        return QStringLiteral("kein gültiges Datum (JJJJ-MM-TT)");
    case TColumnType::DateTime:
        return QStringLiteral("keine gültige Zeitangabe (JJJJ-MM-TT hh:mm:ss)");
    case TColumnType::Timestamp:
        return QStringLiteral("kein gültiger Zeitstempel (JJJJ-MM-TT hh:mm:ss, von %1 bis %2)")
            .arg(QString::fromLatin1(c.First), QString::fromLatin1(c.Last));
    case TColumnType::Time:
        return QStringLiteral("keine gültige Uhrzeit (hh:mm:ss)");
    case TColumnType::Year:
        return QStringLiteral("kein gültiges Jahr (1901 bis 2155)");
    case TColumnType::Enum:
    case TColumnType::Set:
        return QStringLiteral("keiner der Werte der Spalte");
    case TColumnType::Text:
    case TColumnType::Other:
        break;
    }
    return QString();
}

}  // namespace

QString ValueFault(const TColumnType& c, const char* literal, int length)
{
    if (word(literal, length, "NULL")) {
        // A text or timestamp column takes NULL even when not nullable, as the header says.
        if (c.Nullable || c.Kind == TColumnType::Text || c.Kind == TColumnType::Timestamp)
            return QString();
        return QStringLiteral("NULL ist in dieser Spalte nicht erlaubt");
    }
    if (c.Kind == TColumnType::Other)
        return QStringLiteral("Spalten dieser Art werden beim Einspielen nicht unterstützt");
    // NOW(), possibly with blanks inside
    if (length >= 3 && qstrnicmp(literal, "NOW", 3) == 0) {
        if (c.Kind == TColumnType::DateTime || c.Kind == TColumnType::Timestamp)
            return QString();
        return QStringLiteral("NOW() gehört nur in eine Spalte mit Datum und Uhrzeit");
    }
    // The checks below work on the text inside the quotes. Only date, time, year, enum and set
    // demand that the literal was quoted.
    const bool quoted = length >= 2 && literal[0] == '"';
    const char* p = quoted ? literal + 1 : literal;
    const int n = quoted ? length - 2 : length;
    if (c.Kind == TColumnType::Text) {
        // A Length of -1 means no bound is known, and the stored length is compared, not the
        // written one.
        if (c.Length >= 0 && textLength(p, n) > c.Length)
            return QStringLiteral("länger als die Spalte (%1 Zeichen)").arg(c.Length);
        return QString();
    }
    // only a text carries escapes; a number or date never needs one
    if (std::memchr(p, '\\', size_t(n)) != nullptr && c.Kind != TColumnType::Enum && c.Kind != TColumnType::Set)
        return expected(c);
    bool fits = false;
    switch (c.Kind) {
    case TColumnType::Integer:
        fits = integerFits(p, n, int(c.Length), c.Unsigned);
        break;
    case TColumnType::Decimal:
        fits = decimalFits(p, n, c.Length, c.Scale, c.Unsigned);
        break;
    case TColumnType::Float:
        fits = floatFits(p, n, c.Length, c.Unsigned);
        break;
    case TColumnType::Date:
        fits = quoted && n == 10 && dateFits(p, false);
        break;
    case TColumnType::DateTime:
        fits = quoted && dateTimeFits(p, n, c.Scale, false);
        break;
    case TColumnType::Timestamp:
        // outside the range of the seconds since 1970 the server counts,
        // it would store zero
        fits = quoted
            && (zeroDateTime(p, n)
                || (dateTimeFits(p, n, c.Scale, true)
                    && (c.First.isEmpty() || std::memcmp(p, c.First.constData(), 19) >= 0)
                    && (c.Last.isEmpty() || std::memcmp(p, c.Last.constData(), 19) <= 0)));
        break;
    case TColumnType::Time:
        fits = quoted && timeFits(p, n, c.Scale);
        break;
    case TColumnType::Year: {
        // The year must be four digits in quotes; "0000" reads as 0 and is taken.
        const int y = n == 4 ? digits(p, 4) : -1;
        fits = quoted && (y == 0 || (y >= 1901 && y <= 2155));
        break;
    }
    case TColumnType::Enum:
        fits = quoted && c.Members.contains(unescaped(p, n));
        break;
    case TColumnType::Set: {
        fits = quoted;
        const QByteArray value = unescaped(p, n);
        // An empty set value fits; otherwise every comma-separated part must be one of the
        // members.
        if (fits && !value.isEmpty())
            for (const QByteArray& m : value.split(','))
                fits = fits && c.Members.contains(m);
        break;
    }
    case TColumnType::Text:
    case TColumnType::Other:
        break;
    }
    return fits ? QString() : expected(c);
}

namespace {

// A literal for a message: the first characters, control characters shown
// as '?'.
QString shown(const char* p, int n)
{
    // At most 40 bytes are read as Latin-1, and "..." marks a longer literal.
    QString s = QString::fromLatin1(p, qMin(n, 40));
    for (QChar& ch : s)
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() < 0xA0))
            ch = QLatin1Char('?');
    return n > 40 ? s + QStringLiteral("...") : s;
}

}  // namespace

QString RowFault(const QList<TColumnType>& columns, const QByteArray& table, const QByteArray& line,
                 const TScriptLine& parsed)
{
    // A wrong count of values is reported before any single value is checked.
    if (int(parsed.Values.size()) != columns.size())
        return QStringLiteral("die Zeile hat %1 Werte, die Tabelle %2 hier aber %3 Spalten")
            .arg(parsed.Values.size())
            .arg(QString::fromLatin1(table))
            .arg(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const TSlice& v = parsed.Values[size_t(i)];
        // Each value's slice points into the line, and the first column whose check fails ends the
        // loop with a message.
        const QString fault = ValueFault(columns[i], line.constData() + v.pos, v.len);
        if (!fault.isEmpty())
            return QStringLiteral("der Wert %1 (%2) passt nicht in die Spalte %3 (%4): %5")
                .arg(i + 1)
                .arg(shown(line.constData() + v.pos, v.len), QString::fromLatin1(columns[i].Name),
                     QString::fromLatin1(columns[i].Type), fault);
    }
    return QString();
}
