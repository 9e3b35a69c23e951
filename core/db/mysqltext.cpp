// Texts for statements: escaping and quoting in the connection's character
// set, new ids, and the conversions between the dates and weeks people type
// and the server's.

#include "mysqlobj.h"
#include "mysqlobj_p.h"

#include "dates.h"

#include <QUuid>

#include <mysql.h>

#include <array>
#include <vector>

using namespace mysqlimpl;

namespace {

// The escapes of mysql_escape_string for a single-byte character set: the
// letter after the backslash for each byte, none for most. Made by the
// compiler, so nothing of it is made or ended while the program runs.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> code{};
    code[0] = '0';
    code[int('\n')] = 'n';
    code[int('\r')] = 'r';
    code[int('\\')] = '\\';
    code[int('\'')] = '\'';
    code[int('"')] = '"';
    code[0x1A] = 'Z';
    return code;
}();

}  // namespace

// Done here because exports run it on every byte of a database.
char* TMysqlObj::EscapeInto(char* out, const char* data, unsigned long length)
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = in + length;
    for (; in < end; ++in) {
        const char c = kEscapes[*in];
        if (c) {
            *out++ = '\\';
            *out++ = c;
        } else {
            *out++ = char(*in);
        }
    }
    return out;
}

QString TMysqlObj::NewID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString TMysqlObj::Escape(const QString& text)
{
    // NUL is escaped like any other byte: the text after it is kept
    const QByteArray in = toDb(text);
    std::vector<char> out(size_t(in.size()) * 2 + 1);
    const unsigned long n = mysql_escape_string(out.data(), in.constData(), static_cast<unsigned long>(in.size()));
    return fromDb(out.data(), n);
}

QString TMysqlObj::Quote(const QString& text)
{
    return QLatin1Char('"') + Escape(text) + QLatin1Char('"');
}

QString TMysqlObj::IntOrNull(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QString::number(v) : QStringLiteral("NULL");
}

// --- date and week conversions --------------------------------------------------

QString TMysqlObj::DateToSql(const QString& date)
{
    if (date.size() == 10)
        return date.mid(6, 4) + QLatin1Char('-') + date.mid(3, 2) + QLatin1Char('-') + date.left(2);
    if (date.size() == 8) {
        const QString century = date[6].digitValue() >= 0 && date[6].digitValue() < 5 ? QStringLiteral("20")
                                                                                          : QStringLiteral("19");
        return century + date.mid(6, 2) + QLatin1Char('-') + date.mid(3, 2) + QLatin1Char('-') + date.left(2);
    }
    return QString();
}

QString TMysqlObj::WeekToSql(const QString& week)
{
    return DateToSql(DateToStr(WeekToDate(week).date()));
}

QString TMysqlObj::SqlToDate(const QString& sql)
{
    if (sql.size() < 10)
        return QString();
    return sql.mid(8, 2) + QLatin1Char('.') + sql.mid(5, 2) + QLatin1Char('.') + sql.left(4);
}

QString TMysqlObj::SqlToWeek(const QString& sql)
{
    return WeekOfDate(StrToDate(SqlToDate(sql)));
}

QString TMysqlObj::SqlToDateTime(const QString& sql)
{
    if (sql.size() != 19)
        return sql;
    return SqlToDate(sql) + sql.mid(10);
}

QString TMysqlObj::DateTimeToSql(const QString& text)
{
    if (text.size() < 10)
        return QString();
    const QString date = DateToSql(text.left(10));
    if (text.size() <= 10)
        return date + QStringLiteral(" 00:00:00");
    return date + QLatin1Char(' ') + text.mid(11).trimmed();
}

QString TMysqlObj::NextWeek(const QString& dateOrWeek)
{
    const QString d = dateOrWeek.contains(QLatin1Char('/')) ? WeekToSql(dateOrWeek) : dateOrWeek;
    return QueryValue(QStringLiteral("SELECT ADDDATE(\"") + Escape(d) + QStringLiteral("\", interval 7 day)"));
}

QString TMysqlObj::PrevWeek(const QString& dateOrWeek)
{
    const QString d = dateOrWeek.contains(QLatin1Char('/')) ? WeekToSql(dateOrWeek) : dateOrWeek;
    return QueryValue(QStringLiteral("SELECT ADDDATE(\"") + Escape(d) + QStringLiteral("\", interval -7 day)"));
}
