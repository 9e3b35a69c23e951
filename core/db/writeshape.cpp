// The statements of a write as the reader takes them (sqlreader.h): the
// table each writes and what selects the rows it changes, the keys of the
// rows it spells out, whether it may change a key; and rows spelled out as
// statements that write them back.

#include "intent.h"
#include "intent_p.h"

#include "mysqlobj.h"
#include "sqlreader.h"

#include <QDate>
#include <QRegularExpression>

using namespace intentimpl;

namespace {

using TReader = TSqlReader<QChar>;
using TKind = TReader::TKind;

// A reader of the piece s of sql alone.
TReader readerOf(const QString& sql, const TSlice& s)
{
    return TReader(sql.constData() + s.pos, s.len);
}

QString textOf(const QString& sql, const TSlice& s)
{
    return sql.mid(s.pos, s.len);
}

// The column an assignment ("col=value", "`col`=value", "t.col=value")
// sets, in lower case, and its value; false when it is not one.
bool assignment(const QString& sql, const TSlice& item, QString* column, QString* value)
{
    const QString text = textOf(sql, item);
    TReader r = SqlReader(text);
    TSlice name;
    do {
        if (!r.Name(&name))
            return false;
    } while (r.Word("."));
    if (!r.Word("="))
        return false;
    *column = TReader::NameText(text, name).toLower();
    *value = text.mid(r.Pos()).trimmed();
    return true;
}

// The assignments after SET at the reader: to the end, or to a WHERE,
// ORDER or LIMIT; false when one is none.
bool assignments(const QString& sql, TReader& r, QStringList* columns, QStringList* values)
{
    std::vector<TSlice> items;
    if (!r.Word("SET") || !r.List(&items, {"WHERE", "ORDER", "LIMIT"}))
        return false;
    for (const TSlice& item : items) {
        QString column, value;
        if (!assignment(sql, item, &column, &value))
            return false;
        *columns << column;
        *values << value;
    }
    return true;
}

// Whether value spells out a key value that is stored exactly as written
// into a key column of the type: a text in quotes (no escapes) that needs no
// cutting or conversion, or a whole number within the column's range. A
// value the server would cut or convert could meet a row under another key
// than the one written.
bool storedAsWritten(const QString& value, const QString& type)
{
    QString text = value;
    TReader r = SqlReader(value);
    TSlice quoted;
    if (r.Text(&quoted)) {
        if (!r.AtEnd())
            return false;
        text = value.mid(1, value.size() - 2);
        if (text.contains(value[0]) || text.contains(QLatin1Char('\\')))
            return false;
    }
    static const QRegularExpression& sized = *new QRegularExpression(QStringLiteral("^(var)?char\\((\\d+)\\)$"));
    static const QRegularExpression& integer = *new QRegularExpression(QStringLiteral("^(tiny|small|medium|big)?int\\b"));
    static const QRegularExpression& whole = *new QRegularExpression(QStringLiteral("^-?[0-9]+$"));
    if (const QRegularExpressionMatch m = sized.match(type); m.hasMatch())
        return text != value && text.size() <= m.captured(2).toInt();
    if (const QRegularExpressionMatch m = integer.match(type); m.hasMatch()) {
        const QString size = m.captured(1);
        const int digits = size == QLatin1String("tiny") ? 2 : size == QLatin1String("small") ? 4
            : size == QLatin1String("medium")                                                  ? 6
            : size == QLatin1String("big")                                                     ? 18
                                                                                               : 9;
        const bool negative = text.startsWith(QLatin1Char('-'));
        return whole.match(text).hasMatch() && text.size() - (negative ? 1 : 0) <= digits
            && !(negative && type.contains(QLatin1String("unsigned")));
    }
    if (text == value)
        return false;
    if (type == QLatin1String("date"))
        return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
    if (type == QLatin1String("time"))
        return text.size() == 8 && QTime::fromString(text, QStringLiteral("HH:mm:ss")).isValid();
    if (type == QLatin1String("datetime"))
        return text.size() == 19 && QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    return false;
}

}  // namespace

namespace intentimpl {

bool WriteShape(const QString& sql, TShape* shape)
{
    TReader r = SqlReader(sql);
    TSlice verb;
    if (r.Next(&verb) != TKind::Name)
        return false;
    const bool update = r.Is(verb, "UPDATE"), remove = r.Is(verb, "DELETE");
    if (!update && !remove && !r.Is(verb, "REPLACE") && !r.Is(verb, "INSERT"))
        return false;
    // the modifiers, INTO or FROM, then the name
    TSlice name;
    bool from = false;
    for (;;) {
        bool quoted = false;
        if (!r.Name(&name, &quoted))
            return false;
        if (!quoted
            && (r.Is(name, "LOW_PRIORITY") || r.Is(name, "DELAYED") || r.Is(name, "HIGH_PRIORITY") || r.Is(name, "QUICK")
                || r.Is(name, "IGNORE") || (r.Is(name, "INTO") && !update && !remove)))
            continue;
        if (remove && !from) {
            // DELETE t FROM ...: more than one table
            if (quoted || !r.Is(name, "FROM"))
                return false;
            from = true;
            continue;
        }
        break;
    }
    // what follows the name: no database before it, no alias after it
    const int afterName = r.Pos();
    TSlice next;
    const TKind kind = r.Next(&next);
    const bool word = kind == TKind::Name;
    const bool simple = update ? word && r.Is(next, "SET")
        : remove               ? kind == TKind::End || (word && r.Is(next, "WHERE"))
                               : (word && (r.Is(next, "SET") || r.Is(next, "VALUES") || r.Is(next, "VALUE")))
                    || (kind == TKind::Sign && sql[next.pos] == QLatin1Char('('));
    if (!simple)
        return false;
    r.Seek(afterName);
    // the rest reads no other table and holds no second statement; the
    // condition runs from WHERE to the end or to ORDER BY or LIMIT. A
    // comment may hold what the server runs: a statement with one is none
    // of these.
    int whereStart = -1, whereEnd = int(sql.size());
    for (;;) {
        TSlice p;
        const TKind k = r.Next(&p);
        if (k == TKind::End)
            break;
        if (k == TKind::Open || k == TKind::Comment || (k == TKind::Sign && sql[p.pos] == QLatin1Char(';')))
            return false;
        if (k != TKind::Name)
            continue;
        if (r.Is(p, "SELECT") || r.Is(p, "FROM") || r.Is(p, "JOIN"))
            return false;
        if (r.Is(p, "WHERE") && whereStart < 0)
            whereStart = p.End();
        else if ((r.Is(p, "ORDER") || r.Is(p, "LIMIT")) && whereStart >= 0 && whereEnd == int(sql.size()))
            whereEnd = p.pos;
    }
    shape->Verb = textOf(sql, verb).toUpper();
    shape->Table = TReader::NameText(sql, name);
    shape->NameStart = name.pos;
    shape->NameEnd = name.End();
    shape->Where = whereStart < 0 ? QString() : sql.mid(whereStart, whereEnd - whereStart).trimmed();
    if (shape->Where.isEmpty())
        shape->Where = QStringLiteral("1");
    return true;
}

bool SpelledKeys(const QString& sql, const TShape& shape, const QStringList& key, const QStringList& types,
                 QList<QStringList>* rows)
{
    TReader r = SqlReader(sql);
    r.Seek(shape.NameEnd);
    r.Blanks();
    QList<QStringList> values;
    QStringList columns;
    if (r.Pos() < r.Size() && r.at(r.Pos()) == u'(') {
        std::vector<TSlice> names;
        if (!r.List(&names))
            return false;
        for (const TSlice& n : names) {
            TReader one = readerOf(sql, n);
            TSlice column;
            if (!one.Name(&column) || !one.AtEnd())
                return false;
            columns << TReader::NameText(textOf(sql, n), column).toLower();
        }
        if (!r.Word("VALUES") && !r.Word("VALUE"))
            return false;
        do {
            r.Blanks();
            std::vector<TSlice> tuple;
            if (r.Pos() >= r.Size() || r.at(r.Pos()) != u'(' || !r.List(&tuple) || int(tuple.size()) != columns.size())
                return false;
            QStringList texts;
            for (const TSlice& v : tuple)
                texts << textOf(sql, v);
            values << texts;
        } while (r.Word(","));
        if (!r.AtEnd())
            return false;
    } else {
        QStringList tuple;
        if (!assignments(sql, r, &columns, &tuple) || !r.AtEnd())
            return false;
        values << tuple;
    }
    for (const QStringList& tuple : values) {
        QStringList row;
        for (int k = 0; k < key.size(); ++k) {
            const int at = int(columns.indexOf(key[k].toLower()));
            if (at < 0 || columns.indexOf(key[k].toLower(), at + 1) >= 0 || !storedAsWritten(tuple[at], types[k]))
                return false;
            row << tuple[at];
        }
        *rows << row;
    }
    return true;
}

bool SetsKey(const QString& sql, const TShape& shape, const QStringList& key)
{
    TReader r = SqlReader(sql);
    r.Seek(shape.NameEnd);
    QStringList columns, values;
    if (!assignments(sql, r, &columns, &values))
        return true;
    for (const QString& column : std::as_const(columns))
        for (const QString& k : key)
            if (k.compare(column, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

}  // namespace intentimpl

QStringList UnitTables(const QStringList& statements)
{
    QStringList tables;
    for (const QString& sql : statements) {
        TShape shape;
        if (!WriteShape(sql, &shape))
            return {};
        if (!tables.contains(shape.Table))
            tables << shape.Table;
    }
    return tables;
}

QStringList RowsAsReplace(TMysqlObj& db, const QString& sourceTable, const QString& targetTable, const QString& where,
                          const QHash<QString, QString>& values)
{
    // one read: the rows, and behind their columns the values that replace some
    const QStringList replaced = values.keys();
    QString sql = QStringLiteral("SELECT *");
    for (const QString& c : replaced)
        sql += QLatin1Char(',') + values.value(c);
    db.Query(sql + QStringLiteral(" FROM ") + sourceTable + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    const int n = int(db.Columns().size() - replaced.size());
    if (!db.LastError().isEmpty() || n <= 0)
        return {};
    const QStringList columns = db.Columns().mid(0, n);
    QVector<int> field(n);
    for (int i = 0; i < n; ++i) {
        const int r = int(replaced.indexOf(columns[i]));
        field[i] = r < 0 ? i + 1 : n + r + 1;
    }
    QStringList tuples;
    while (db.Next()) {
        QStringList row;
        for (int f : field)
            row << (db.FieldIsNull(f) ? QStringLiteral("NULL") : TMysqlObj::Quote(db.Field(f)));
        tuples << QLatin1Char('(') + row.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QStringList out;
    const QString head = QStringLiteral("REPLACE ") + targetTable + QStringLiteral(" (`") + columns.join(QStringLiteral("`,`"))
        + QStringLiteral("`) VALUES ");
    // chunks keep each statement well below the server's packet size
    for (int i = 0; i < tuples.size(); i += 200)
        out << head + tuples.mid(i, 200).join(QLatin1Char(','));
    return out;
}
