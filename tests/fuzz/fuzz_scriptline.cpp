// Lines of an exchange script or macrocycle file as damage or a hostile hand
// may leave them: taking a line apart and holding its values against the
// columns of the shipped schema (and of the other column types a server may
// have) must end, stay inside the line, and take no value that the server
// would store changed. An input is one or more lines. A line that parses,
// cut anywhere, either still parses or is told as cut off.

#include "mysqlobj.h"
#include "scriptline.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <cstdlib>

namespace {

// The shipped tables' columns as the server describes them.
QHash<QByteArray, QList<TColumnType>> schemaColumns()
{
    QHash<QByteArray, QList<TColumnType>> tables;
    static const QRegularExpression table(QStringLiteral("CREATE TABLE `(\\w+)`"));
    static const QRegularExpression column(QStringLiteral("^\\s*`(\\w+)` (\\w+(?:\\(\\d+\\))?)(.*)$"));
    for (const QString& statement : SchemaStatements()) {
        const QByteArray name = table.match(statement).captured(1).toLatin1();
        for (const QString& line : statement.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = column.match(line);
            if (!m.hasMatch())
                continue;
            const QString type = m.captured(2);
            const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("char\\((\\d+)\\)")).match(type);
            const qint64 length = width.hasMatch() ? width.captured(1).toLongLong() : (type == QLatin1String("text") ? 65535 : -1);
            TColumnType c = DescribeColumn(m.captured(1).toLatin1(), type.toLatin1(),
                                           !m.captured(3).contains(QLatin1String("NOT NULL")), length, 0);
            c.First = "1970-01-01 00:00:01";
            c.Last = "2038-01-19 03:14:07";
            tables[name] << c;
        }
    }
    return tables;
}

// Column types the schema does not use but a server may have.
QList<TColumnType> otherColumns()
{
    QList<TColumnType> list;
    for (const char* type : {"tinyint(4)", "bigint(20) unsigned", "decimal(8,3)", "float", "double", "year(4)",
                             "enum('N','Y','a''b')", "set('a','b')", "datetime(3)", "time(2)", "varchar(3)", "geometry"})
        list << DescribeColumn("x", type, true, 3, 3);
    return list;
}

bool digits(const QByteArray& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.isEmpty();
}

// What a taken value must be, checked another way than the check does it.
void holdTaken(const TColumnType& c, const QByteArray& literal)
{
    const bool quoted = literal.startsWith('"');
    const QByteArray v = quoted ? literal.mid(1, literal.size() - 2) : literal;
    if (literal.compare("NULL", Qt::CaseInsensitive) == 0 || literal.toUpper().startsWith("NOW"))
        return;
    switch (c.Kind) {
    case TColumnType::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (c.Length < 8 && (!ok || n < -(qint64(1) << (8 * c.Length - 1)) || n >= (qint64(1) << (8 * c.Length))))
            std::abort();
        break;
    }
    case TColumnType::Date: {
        const QDate d = QDate::fromString(QString::fromLatin1(v), QStringLiteral("yyyy-MM-dd"));
        const bool zeroPart = v.mid(5, 2) == "00" || v.mid(8, 2) == "00";
        if (v.size() != 10 || (!d.isValid() && !zeroPart && !v.startsWith("0000")))
            std::abort();
        break;
    }
    case TColumnType::Timestamp:
        if (v < c.First && !v.startsWith("0000-00-00 00:00:00"))
            std::abort();
        break;
    case TColumnType::Year:
        if (v.size() != 4 || !digits(v))
            std::abort();
        break;
    case TColumnType::Other:
        std::abort();
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QHash<QByteArray, QList<TColumnType>> tables = schemaColumns();
    static const QList<TColumnType> others = otherColumns();
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& raw : input.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        TScriptLine parsed;
        if (!ParseScriptLine(line, &parsed))
            continue;
        if (line.size() <= 600)
            for (qsizetype n = 0; n < line.size(); ++n) {
                TScriptLine part;
                bool cut = false;
                if (!ParseScriptLine(line.left(n), &part, &cut) && !cut)
                    std::abort();
            }
        std::vector<TSlice> slices = parsed.Values;
        slices.insert(slices.end(), parsed.KeyValues.begin(), parsed.KeyValues.end());
        if (parsed.Form == TScriptForm::GuardedDelete)
            slices.push_back(parsed.Korrektur);
        for (const TSlice& s : slices)
            if (s.pos < 0 || s.len <= 0 || s.pos + s.len > line.size())
                std::abort();
        const QList<TColumnType> columns = tables.value(parsed.Table);
        if (!columns.isEmpty() && parsed.Form != TScriptForm::GuardedDelete)
            RowFault(columns, parsed.Table, line, parsed);
        for (size_t i = 0; i < parsed.Values.size(); ++i) {
            const QByteArray literal = SliceOf(line, parsed.Values[i]);
            for (const TColumnType& c : others + columns)
                if (ValueFault(c, literal.constData(), int(literal.size())).isEmpty())
                    holdTaken(c, literal);
        }
    }
    return 0;
}
