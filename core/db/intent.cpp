#include "intent.h"

#include "message.h"
#include "mysqlobj.h"
#include "seam.h"
#include "files.h"
#include "damage.h"
#include "storage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <atomic>
#include <mutex>

namespace {

QString recordName()
{
    // ordered by time: records run in the order they were made
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('-')
        + TMysqlObj::NewID() + QStringLiteral(".json");
}

bool writeRecord(const QString& file, const TMysqlObj& db, const QStringList& statements)
{
    QJsonObject o;
    o.insert(QStringLiteral("host"), db.Host());
    o.insert(QStringLiteral("database"), db.Database());
    o.insert(QStringLiteral("statements"), QJsonArray::fromStringList(statements));
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return f.write(bytes) == bytes.size() && f.commit();
}

// Runs until the first failure; true when all ran.
bool runAll(TMysqlObj& db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        db.Query(sql);
        if (!db.LastError().isEmpty())
            return false;
    }
    return true;
}

QString serverKey(const TMysqlObj& db)
{
    return db.Host().toLower() + QLatin1Char('|') + db.Database();
}

// The servers with records left unfinished in this session; the count lets
// every write look at it without taking the lock.
std::mutex leftMutex;
QSet<QString> leftFor;
std::atomic<int> leftCount{0};
// set while this thread completes records: their own statements pass
thread_local bool completing = false;

void markLeft(const TMysqlObj& db, bool left)
{
    std::lock_guard<std::mutex> lock(leftMutex);
    if (left)
        leftFor.insert(serverKey(db));
    else
        leftFor.remove(serverKey(db));
    leftCount = int(leftFor.size());
}

enum class TOutcome { Done, Failed, NotNow };

// Runs the records of db's server in the order they were made, until one
// cannot run now. A record that fails is set aside with one message.
TOutcome completeRecords(TMysqlObj& db, int* done)
{
    const QDir dir(PendingWritesDir());
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    TOutcome outcome = TOutcome::Done;
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        // a record belongs to the server it was meant for
        if (o.value(QStringLiteral("host")).toString().compare(db.Host(), Qt::CaseInsensitive) != 0
            || o.value(QStringLiteral("database")).toString() != db.Database())
            continue;
        QStringList statements;
        for (const QJsonValue& v : o.value(QStringLiteral("statements")).toArray())
            statements << v.toString();
        // a record is never refused half way: its room is looked at first
        if (!db.HasRoom(statements.value(0)))
            return TOutcome::NotNow;
        const bool show = db.ShowErrors();
        db.SetShowErrors(false);
        db.SetRoomChecked(true);
        const bool ok = runAll(db, statements);
        db.SetRoomChecked(false);
        db.SetShowErrors(show);
        if (ok) {
            QFile::remove(path);
            if (done)
                ++*done;
        } else if (db.Refused()) {
            // the connection is gone or the like: the record waits
            ShowMsg(db.LastError());
            return TOutcome::NotNow;
        } else {
            QFile::rename(path, path + QStringLiteral(".failed"));
            qWarning("%s: %s (%s)", qPrintable(name), qPrintable(db.LastError()), qPrintable(db.LastSql()));
            ShowMsg(QStringLiteral("Eine beim letzten Mal unterbrochene Speicherung konnte nicht abgeschlossen werden: %1. "
                                   "Die Aufzeichnung liegt in \"%2\".")
                        .arg(WriteFailureReason(db.LastError()), path + QStringLiteral(".failed")));
            outcome = TOutcome::Failed;
        }
    }
    return outcome;
}

}  // namespace

QString PendingWritesDir()
{
    return ProgramDir() + QStringLiteral("/pending");
}

const QList<TWrite>& RecordedWrites()
{
    static const QList<TWrite>& all = *new QList<TWrite>{
#define LOM_WRITE_ITEM(id, name, subject) TWrite::id,
        LOM_RECORDED_WRITES(LOM_WRITE_ITEM)
#undef LOM_WRITE_ITEM
    };
    return all;
}

const char* WriteName(TWrite write)
{
    switch (write) {
#define LOM_WRITE_CASE(id, name, subject) \
    case TWrite::id:                      \
        return name;
        LOM_RECORDED_WRITES(LOM_WRITE_CASE)
#undef LOM_WRITE_CASE
    }
    return "";
}

QString WriteSubject(TWrite write)
{
    switch (write) {
#define LOM_WRITE_SUBJECT(id, name, subject) \
    case TWrite::id:                         \
        return QStringLiteral(subject);
        LOM_RECORDED_WRITES(LOM_WRITE_SUBJECT)
#undef LOM_WRITE_SUBJECT
    }
    return QString();
}

namespace {

void went(TWrite write, TWriteWay way)
{
    if (TDbSeams::Get().WriteWent)
        TDbSeams::Get().WriteWent(write, way);
}

// The word at i (letters, digits, '_', '$', or a `quoted` name) and the
// position after it and the blanks behind it; empty at a sign or the end.
QString wordAt(const QString& sql, int& i)
{
    const int n = int(sql.size());
    QString word;
    if (i < n && sql[i] == QLatin1Char('`')) {
        for (++i; i < n; ++i) {
            if (sql[i] == QLatin1Char('`')) {
                if (i + 1 < n && sql[i + 1] == QLatin1Char('`')) {
                    word += QLatin1Char('`');
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            word += sql[i];
        }
    } else {
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
            word += sql[i++];
    }
    while (i < n && sql[i].isSpace())
        ++i;
    return word;
}

// What a statement of a unit is: the verb, the table it writes, where its
// name stands, and what selects the rows it changes or removes.
struct TShape {
    QString Verb;   // UPDATE, DELETE, REPLACE or INSERT
    QString Table;
    int NameStart = 0, NameEnd = 0;
    QString Where;  // UPDATE and DELETE: the condition ("1" without one)
};

// The shape of a statement that names the table it writes after its first
// words (UPDATE t SET, REPLACE [INTO] t, INSERT [IGNORE] [INTO] t, DELETE
// FROM t WHERE) and reads no other (no SELECT, FROM or JOIN outside its
// texts, one statement only); false otherwise.
bool writeShape(const QString& sql, TShape* shape)
{
    int i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    const QString verb = wordAt(sql, i).toUpper();
    const bool update = verb == QLatin1String("UPDATE"), remove = verb == QLatin1String("DELETE");
    if (!update && !remove && verb != QLatin1String("REPLACE") && verb != QLatin1String("INSERT"))
        return false;
    static const QStringList& kModifiers = *new QStringList{QStringLiteral("LOW_PRIORITY"), QStringLiteral("DELAYED"),
                                           QStringLiteral("HIGH_PRIORITY"), QStringLiteral("QUICK"),
                                           QStringLiteral("IGNORE")};
    // the modifiers, INTO or FROM, then the name
    QString table;
    int nameStart = 0;
    bool from = false;
    while (table.isEmpty()) {
        const bool quoted = i < sql.size() && sql[i] == QLatin1Char('`');
        nameStart = i;
        const QString w = wordAt(sql, i);
        const QString upper = quoted ? QString() : w.toUpper();
        if (w.isEmpty())
            return false;
        if (kModifiers.contains(upper) || (upper == QLatin1String("INTO") && !update && !remove))
            continue;
        if (remove && !from) {
            // DELETE t FROM ...: more than one table
            if (upper != QLatin1String("FROM"))
                return false;
            from = true;
            continue;
        }
        table = w;
    }
    int nameEnd = i;
    while (nameEnd > nameStart && sql[nameEnd - 1].isSpace())
        --nameEnd;
    // what follows the name: no database before it, no alias after it
    const QString next = i < sql.size() && sql[i] == QLatin1Char('(') ? QStringLiteral("(") : sql.mid(i, 6).toUpper();
    const bool simple = update ? next.startsWith(QLatin1String("SET"))
        : remove               ? next.startsWith(QLatin1String("WHERE")) || i >= sql.size()
                               : next.startsWith(QLatin1String("SET")) || next.startsWith(QLatin1String("VALUE"))
                    || next == QLatin1String("(");
    if (!simple)
        return false;
    // the rest, outside its texts and quoted names; the condition runs from
    // WHERE to the end or to ORDER BY or LIMIT
    const int n = int(sql.size());
    int whereStart = -1, whereEnd = n;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('\\')) {
                    ++i;
                } else if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
        } else if (c == QLatin1Char('`')) {
            wordAt(sql, i);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int at = i;
            const QString w = wordAt(sql, i).toUpper();
            if (w == QLatin1String("SELECT") || w == QLatin1String("FROM") || w == QLatin1String("JOIN"))
                return false;
            if (w == QLatin1String("WHERE") && whereStart < 0)
                whereStart = i;
            else if ((w == QLatin1String("ORDER") || w == QLatin1String("LIMIT")) && whereStart >= 0 && whereEnd == n)
                whereEnd = at;
        } else if (c == QLatin1Char(';')) {
            return false;
        } else {
            ++i;
        }
    }
    shape->Verb = verb;
    shape->Table = table;
    shape->NameStart = nameStart;
    shape->NameEnd = nameEnd;
    shape->Where = whereStart < 0 ? QStringLiteral("1") : sql.mid(whereStart, whereEnd - whereStart).trimmed();
    if (shape->Where.isEmpty())
        shape->Where = QStringLiteral("1");
    return true;
}

QString writtenTable(const QString& sql)
{
    TShape shape;
    return writeShape(sql, &shape) ? shape.Table : QString();
}

}  // namespace

QStringList UnitTables(const QStringList& statements)
{
    QStringList tables;
    for (const QString& sql : statements) {
        const QString t = writtenTable(sql);
        if (t.isEmpty())
            return {};
        if (!tables.contains(t))
            tables << t;
    }
    return tables;
}

namespace {

QString quotedName(const QString& name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// Past a text in quotes ("..." or '...') or a quoted name at i.
void skipQuoted(const QString& sql, int& i)
{
    const int n = int(sql.size());
    const QChar q = sql[i];
    for (++i; i < n; ++i) {
        if (sql[i] == QLatin1Char('\\') && q != QLatin1Char('`')) {
            ++i;
        } else if (sql[i] == q) {
            if (i + 1 < n && sql[i + 1] == q) {
                ++i;
                continue;
            }
            break;
        }
    }
    ++i;
}

// The items of the list at i, split at its commas (parentheses, texts and
// quoted names kept whole): from an opening '(' to its ')', or, without one,
// to the end or to a WHERE, ORDER or LIMIT outside parentheses. i ends
// behind it and the blanks after it. False when a '(' does not close.
bool listAt(const QString& sql, int& i, QStringList* items)
{
    const int n = int(sql.size());
    const bool enclosed = i < n && sql[i] == QLatin1Char('(');
    if (enclosed)
        ++i;
    int depth = 0, start = i;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            skipQuoted(sql, i);
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (!enclosed)
                return false;
            *items << sql.mid(start, i - start).trimmed();
            ++i;
            while (i < n && sql[i].isSpace())
                ++i;
            return true;
        } else if (c == QLatin1Char(',') && depth == 0) {
            *items << sql.mid(start, i - start).trimmed();
            start = ++i;
        } else if (!enclosed && depth == 0 && (c.isLetter() || c == QLatin1Char('_'))) {
            const int at = i;
            const QString w = wordAt(sql, i).toUpper();
            if (w == QLatin1String("WHERE") || w == QLatin1String("ORDER") || w == QLatin1String("LIMIT")) {
                *items << sql.mid(start, at - start).trimmed();
                i = at;
                return true;
            }
        } else {
            ++i;
        }
    }
    if (enclosed)
        return false;
    *items << sql.mid(start).trimmed();
    return true;
}

// The column an assignment ("col=value", "`col`=value", "t.col=value")
// sets, in lower case, and its value; false when it is not one.
bool assignment(const QString& item, QString* column, QString* value)
{
    int i = 0;
    QString name;
    while (true) {
        if (i >= item.size())
            return false;
        const bool quoted = item[i] == QLatin1Char('`');
        name = wordAt(item, i);
        if (name.isEmpty() || (!quoted && name[0].isDigit()))
            return false;
        if (i < item.size() && item[i] == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    if (i >= item.size() || item[i] != QLatin1Char('='))
        return false;
    *column = name.toLower();
    *value = item.mid(i + 1).trimmed();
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
    if (value.size() >= 2 && (value[0] == QLatin1Char('"') || value[0] == QLatin1Char('\''))) {
        const QChar q = value[0];
        text = value.mid(1, value.size() - 2);
        if (!value.endsWith(q) || text.contains(q) || text.contains(QLatin1Char('\\')))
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

// The keys of the rows an INSERT or REPLACE writes, each as its values in
// key order, when every row spells out its whole key in values stored as
// written (types: TableKeyTypes); false otherwise (a column left to its
// default, an expression, a row met by ON DUPLICATE KEY UPDATE).
bool spelledKeys(const QString& sql, const TShape& shape, const QStringList& key, const QStringList& types,
                 QList<QStringList>* rows)
{
    const int n = int(sql.size());
    int i = shape.NameEnd;
    while (i < n && sql[i].isSpace())
        ++i;
    QList<QStringList> values;
    QStringList columns;
    if (i < n && sql[i] == QLatin1Char('(')) {
        QStringList names;
        if (!listAt(sql, i, &names))
            return false;
        for (const QString& name : names) {
            int at = 0;
            const QString c = wordAt(name, at);
            if (c.isEmpty() || at != name.size())
                return false;
            columns << c.toLower();
        }
        const QString word = wordAt(sql, i).toUpper();
        if (word != QLatin1String("VALUES") && word != QLatin1String("VALUE"))
            return false;
        while (true) {
            QStringList tuple;
            if (i >= n || sql[i] != QLatin1Char('(') || !listAt(sql, i, &tuple) || tuple.size() != columns.size())
                return false;
            values << tuple;
            if (i >= n)
                break;
            if (sql[i] != QLatin1Char(','))
                return false;
            ++i;
            while (i < n && sql[i].isSpace())
                ++i;
        }
    } else {
        if (wordAt(sql, i).toUpper() != QLatin1String("SET"))
            return false;
        QStringList items, tuple;
        if (!listAt(sql, i, &items) || i < n)
            return false;
        for (const QString& item : items) {
            QString column, value;
            if (!assignment(item, &column, &value))
                return false;
            columns << column;
            tuple << value;
        }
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

// A condition that selects the rows under the keys and only few others:
// each key column in the values it takes where those make few more keys
// than there are (one statement's rows share most of their key), else the
// keys one by one. Cheap for the server to plan and to look up.
QString keysCondition(const QStringList& key, const QList<QStringList>& rows)
{
    QList<QStringList> distinct(key.size());
    double keys = 1;
    for (int k = 0; k < key.size(); ++k) {
        for (const QStringList& row : rows) {
            if (!distinct[k].contains(row[k]))
                distinct[k] << row[k];
        }
        keys *= double(distinct[k].size());
    }
    QStringList parts;
    if (keys <= 4.0 * double(rows.size()) + 16) {
        for (int k = 0; k < key.size(); ++k)
            parts << quotedName(key[k]) + (distinct[k].size() == 1 ? QLatin1Char('=') + distinct[k][0]
                                                                   : QStringLiteral(" IN (") + distinct[k].join(QLatin1Char(',')) + QLatin1Char(')'));
        return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    for (const QStringList& row : rows) {
        QStringList each;
        for (int k = 0; k < key.size(); ++k)
            each << quotedName(key[k]) + QLatin1Char('=') + row[k];
        parts << QLatin1Char('(') + each.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Whether an UPDATE may set a column of the key (true when its assignments
// cannot be read).
bool setsKey(const QString& sql, const TShape& shape, const QStringList& key)
{
    int i = shape.NameEnd;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    if (wordAt(sql, i).toUpper() != QLatin1String("SET"))
        return true;
    QStringList items;
    if (!listAt(sql, i, &items))
        return true;
    for (const QString& item : items) {
        QString column, value;
        if (!assignment(item, &column, &value))
            return true;
        for (const QString& k : key) {
            if (k.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// The guard of a write (TMysqlObj::TUnitGuard). The undo deletes every key
// the write touched and writes back the image: each touched key's row as it
// was before the write (none, when there was none), so the tables are as
// before, whichever statement failed and however far it got.
//
// Where every statement on a table touches rows its text names (it removes
// or changes rows by a condition, and leaves their keys; it writes rows
// whose whole key it spells out, and the primary key is the only unique
// one), the image is taken once, before the first statement, into a table
// kept for the connection: the rows its conditions select then and the rows
// under the keys it writes. A later
// statement's condition can only select a row an earlier one changed, whose
// image is kept already. The keys it writes are deleted by the undo only
// once the image is whole (@lom_unit_kept).
//
// Otherwise, before each statement, the rows it may touch are found by
// running it on an empty copy of its table (or on a copy of the rows its
// condition selects): their keys, and the rows stored under those keys, are
// what it can change; the image keeps each key's row as before the first
// statement that touched it, and the touched keys are listed. A table
// without a primary key is kept whole.
//
// spelled: whether the image may be taken once (not where a completion
// runs in place of failed statements). False when a statement is not of
// the simple forms (UnitTables) or a table's key cannot be read.
bool buildGuard(TMysqlObj& db, const QStringList& statements, TMysqlObj::TUnitGuard* guard, bool spelled = true)
{
    QStringList tables;
    QHash<QString, QStringList> keys;
    QList<TShape> shapes;
    for (const QString& sql : statements) {
        TShape shape;
        if (!writeShape(sql, &shape))
            return false;
        if (!keys.contains(shape.Table)) {
            const QStringList key = TablePrimaryKey(db, shape.Table);
            if (!db.LastError().isEmpty())
                return false;
            keys.insert(shape.Table, key);
            tables << shape.Table;
        }
        shapes << shape;
    }
    // the tables whose image is taken once: what selects the rows to keep,
    // and the keys written
    QHash<QString, QStringList> selects;
    QHash<QString, QString> written;
    for (const QString& t : tables) {
        const QStringList key = keys.value(t);
        const QStringList types = spelled && !key.isEmpty() ? TableKeyTypes(db, t) : QStringList();
        if (types.size() != key.size() || key.isEmpty())
            continue;
        QStringList select;
        QList<QStringList> rows;
        bool once = true;
        for (int i = 0; once && i < statements.size(); ++i) {
            const TShape& s = shapes[i];
            if (s.Table != t)
                continue;
            if (s.Verb == QLatin1String("DELETE") || s.Verb == QLatin1String("UPDATE")) {
                once = s.Verb == QLatin1String("DELETE") || !setsKey(statements[i], s, key);
                select << QLatin1Char('(') + s.Where + QLatin1Char(')');
            } else {
                once = spelledKeys(statements[i], s, key, types, &rows);
            }
        }
        if (!once)
            continue;
        if (!rows.isEmpty()) {
            written.insert(t, keysCondition(key, rows));
            select << written.value(t);
        }
        selects.insert(t, select);
    }
    const auto temp = [](const QString& kind, const QString& table) {
        return quotedName(QStringLiteral("lom_unit_") + kind + QLatin1Char('_') + table);
    };
    // the images kept once stay for the connection, emptied before each
    // write (named after the definitions they copy); the others go with it
    QStringList first, names;
    for (const QString& t : tables) {
        if (!selects.contains(t))
            names << temp(QStringLiteral("dry"), t) << temp(QStringLiteral("image"), t) << temp(QStringLiteral("touched"), t);
    }
    if (!names.isEmpty()) {
        const QString drop = QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + names.join(QLatin1Char(','));
        guard->Setup << drop;
        guard->Teardown << drop;
    }
    if (!selects.isEmpty())
        guard->Setup << QStringLiteral("SET @lom_unit_kept=0");
    for (const QString& t : tables) {
        const QString dry = temp(QStringLiteral("dry"), t), image = temp(QStringLiteral("image"), t),
                      touched = temp(QStringLiteral("touched"), t);
        QStringList key;
        for (const QString& c : keys.value(t))
            key << quotedName(c);
        const QString k = key.join(QLatin1Char(','));
        if (selects.contains(t)) {
            const QString kept = quotedName(QStringLiteral("lom_kept_%1_").arg(TableDefinitionsSeen()) + t);
            guard->Setup << QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + kept + QStringLiteral(" LIKE ") + quotedName(t)
                         << QStringLiteral("DELETE FROM ") + kept;
            // a definition changed from outside shows as a failure: the
            // next write lays the table down anew
            guard->Reset << QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + kept;
            first << QStringLiteral("INSERT ") + kept + QStringLiteral(" SELECT * FROM ") + quotedName(t)
                    + QStringLiteral(" WHERE ") + selects.value(t).join(QStringLiteral(" OR "));
            // a row under those keys now is in the image or new
            if (written.contains(t))
                guard->Undo << QStringLiteral("DELETE FROM ") + quotedName(t) + QStringLiteral(" WHERE @lom_unit_kept=1 AND ")
                        + written.value(t);
            guard->Undo << QStringLiteral("REPLACE ") + quotedName(t) + QStringLiteral(" SELECT * FROM ") + kept;
            continue;
        }
        guard->Setup << QStringLiteral("CREATE TEMPORARY TABLE ") + image + QStringLiteral(" LIKE ") + quotedName(t);
        if (key.isEmpty()) {
            guard->Undo << QStringLiteral("DELETE FROM ") + quotedName(t)
                        << QStringLiteral("INSERT ") + quotedName(t) + QStringLiteral(" SELECT * FROM ") + image;
            continue;
        }
        guard->Setup << QStringLiteral("CREATE TEMPORARY TABLE ") + dry + QStringLiteral(" LIKE ") + quotedName(t)
                     << QStringLiteral("CREATE TEMPORARY TABLE ") + touched + QStringLiteral(" (PRIMARY KEY (") + k
                + QStringLiteral(")) SELECT ") + k + QStringLiteral(" FROM ") + quotedName(t) + QStringLiteral(" LIMIT 0");
        guard->Undo << QStringLiteral("DELETE FROM ") + quotedName(t) + QStringLiteral(" WHERE (") + k
                + QStringLiteral(") IN (SELECT ") + k + QStringLiteral(" FROM ") + touched + QLatin1Char(')')
                    << QStringLiteral("REPLACE ") + quotedName(t) + QStringLiteral(" SELECT * FROM ") + image;
    }
    if (!first.isEmpty())
        first << QStringLiteral("SET @lom_unit_kept=1");
    QSet<QString> wholeKept;
    for (int i = 0; i < statements.size(); ++i) {
        const TShape& s = shapes[i];
        const QString table = quotedName(s.Table), dry = temp(QStringLiteral("dry"), s.Table),
                      image = temp(QStringLiteral("image"), s.Table), touched = temp(QStringLiteral("touched"), s.Table);
        QStringList before = i == 0 ? first : QStringList();
        QStringList key;
        for (const QString& c : keys.value(s.Table))
            key << quotedName(c);
        if (selects.contains(s.Table)) {
            guard->Before << before;
            continue;
        }
        if (key.isEmpty()) {
            if (!wholeKept.contains(s.Table))
                before << QStringLiteral("INSERT ") + image + QStringLiteral(" SELECT * FROM ") + table;
            wholeKept.insert(s.Table);
            guard->Before << before;
            continue;
        }
        const QString k = key.join(QLatin1Char(','));
        const QString fresh = QStringLiteral(" AND (") + k + QStringLiteral(") NOT IN (SELECT ") + k + QStringLiteral(" FROM ")
            + touched + QLatin1Char(')');
        const QString inDry = QLatin1Char('(') + k + QStringLiteral(") IN (SELECT ") + k + QStringLiteral(" FROM ") + dry
            + QLatin1Char(')');
        const QString onDry = statements[i].left(s.NameStart) + dry + statements[i].mid(s.NameEnd);
        const QString keep = QStringLiteral("INSERT IGNORE ") + image + QStringLiteral(" SELECT * FROM ") + table
            + QStringLiteral(" WHERE ");
        const QString note = QStringLiteral("INSERT IGNORE ") + touched + QStringLiteral(" SELECT ") + k + QStringLiteral(" FROM ");
        if (s.Verb == QLatin1String("DELETE")) {
            before << keep + QLatin1Char('(') + s.Where + QLatin1Char(')') + fresh
                   << note + table + QStringLiteral(" WHERE ") + s.Where;
        } else if (s.Verb == QLatin1String("UPDATE")) {
            // the rows it selects, and where they go when it changes their key
            before << QStringLiteral("DELETE FROM ") + dry
                   << QStringLiteral("INSERT ") + dry + QStringLiteral(" SELECT * FROM ") + table + QStringLiteral(" WHERE ") + s.Where
                   << onDry
                   << keep + QLatin1Char('(') + s.Where + QLatin1Char(')') + fresh << keep + inDry + fresh
                   << note + table + QStringLiteral(" WHERE ") + s.Where << note + dry;
        } else {
            // the rows it writes, and those stored under their keys
            before << QStringLiteral("DELETE FROM ") + dry << onDry << keep + inDry + fresh << note + dry;
        }
        guard->Before << before;
    }
    return true;
}

// Tells that a write was not saved, once: what and why, in the coach's
// words; the server's own text goes to the log.
void tellNotSaved(TWrite write, const QString& error, const QString& sql, bool undone)
{
    qWarning("%s: %s (%s)", WriteName(write), qPrintable(error), qPrintable(sql));
    // a damaged table has a message of its own, once it is repaired
    if (DamageStopsThisThread())
        return;
    ShowMsg(undone ? QStringLiteral("%1 wurde nicht gespeichert: %2. Es wurde nichts geändert.")
                         .arg(WriteSubject(write), WriteFailureReason(error))
                   : QStringLiteral("%1 wurde nicht vollständig gespeichert: %2. Was fehlt, wird vor der nächsten "
                                    "Speicherung nachgetragen.")
                         .arg(WriteSubject(write), WriteFailureReason(error)));
}

// Runs statements without a box until the first failure; true when all ran.
bool runQuiet(TMysqlObj& db, const QStringList& statements)
{
    const bool show = db.ShowErrors();
    db.SetShowErrors(false);
    const bool ok = runAll(db, statements);
    db.SetShowErrors(show);
    return ok;
}

// A record of completion, then the statements that make it, each after its
// guard; the record is removed once they ran, when none of them reached the
// server, or when what ran was undone.
bool runRecorded(TMysqlObj& db, TWrite write, const QStringList& completion)
{
    const QString dir = PendingWritesDir();
    const QString file = dir + QLatin1Char('/') + recordName();
    if (!QDir().mkpath(dir) || !writeRecord(file, db, completion)) {
        ShowMsg(QStringLiteral("Die Änderungen konnten nicht gespeichert werden: im Ordner \"%1\" ist kein Platz "
                               "oder er ist nicht beschreibbar. Es wurde nichts geändert.")
                    .arg(dir));
        return false;
    }
    TMysqlObj::TUnitGuard guard;
    const qint64 sent = db.WritesSent();
    db.SetRoomChecked(true);
    // where the images cannot be laid down (the server's temporary folder
    // is gone) the write runs without an undo
    const bool guarded = buildGuard(db, completion, &guard) && runQuiet(db, guard.Setup);
    bool whole = true;
    QString error, failedSql;
    for (int i = 0; whole && i < completion.size(); ++i) {
        if (guarded && !runQuiet(db, guard.Before[i])) {
            whole = false;
        } else if (!runQuiet(db, {completion[i]})) {
            whole = false;
        }
        if (!whole) {
            error = db.LastError();
            failedSql = db.LastSql();
        }
    }
    const bool reached = db.WritesSent() != sent;
    const bool refused = !whole && db.Refused();
    const bool undone = !whole && guarded && (!reached || runQuiet(db, guard.Undo));
    runQuiet(db, guard.Teardown);
    if (!whole)
        runQuiet(db, guard.Reset);
    db.SetRoomChecked(false);
    if (whole || !reached || undone) {
        // written, refused before its first write, or undone: nothing to complete
        QFile::remove(file);
        // a refusal has said why already
        if (!whole && !refused)
            tellNotSaved(write, error, failedSql, true);
        return whole;
    }
    // completed before the next write on this server, or at the next start
    markLeft(db, true);
    tellNotSaved(write, error, failedSql, false);
    return false;
}

}  // namespace

QString WriteFailureReason(const QString& error)
{
    bool number = false;
    const int code = error.section(QStringLiteral(" - "), 0, 0).trimmed().toInt(&number);
    // the program's own texts ("0 - ...") say it in its words already
    if (number && code == 0)
        return error.section(QStringLiteral(" - "), 1).trimmed();
    switch (code) {
    case 1022:
    case 1062:
    case 1586:
        return QStringLiteral("unter demselben Schlüssel sind bereits Daten gespeichert");
    case 1048:
    case 1364:
        return QStringLiteral("ein Wert, der nicht fehlen darf, fehlt");
    case 1406:
        return QStringLiteral("ein Wert ist zu lang für sein Feld");
    case 1264:
        return QStringLiteral("ein Wert liegt außerhalb des erlaubten Bereichs");
    case 1265:
    case 1292:
    case 1366:
        return QStringLiteral("ein Wert passt nicht zu seinem Feld");
    case 1146:
        return QStringLiteral("eine Tabelle der Datenbank fehlt");
    case 1054:
        return QStringLiteral("eine Spalte fehlt in der Datenbank");
    case 1021:
    case 1114:
        return QStringLiteral("der Datenträger ist voll");
    case 1099:
    case 1100:
    case 1205:
        return QStringLiteral("eine Tabelle wird gerade anderweitig benutzt");
    default:
        return QStringLiteral("der Datenbankserver hat die Änderung abgelehnt (Fehler %1)").arg(code);
    }
}

bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements, const QStringList& completion)
{
    if (statements.isEmpty())
        return true;
    // a full disk refuses the write before anything is recorded or written
    if (!db.HasRoom(statements.first()))
        return false;
    // an earlier write left unfinished goes first
    if (!CompleteLeftWrites(db))
        return false;
    // the completion may run in the unit too: its tables are locked as well
    const QStringList all = completion == statements ? statements : statements + completion;
    TMysqlObj::TUnitGuard guard;
    const QStringList tables = db.Embedded() && buildGuard(db, all, &guard, completion == statements) ? UnitTables(all) : QStringList();
    if (!tables.isEmpty() && TablesCrashSafe(db, tables)) {
        QStringList locks;
        for (const QString& t : tables)
            locks << quotedName(t) + QStringLiteral(" WRITE");
        const QString dir = PendingWritesDir();
        const QString file = dir + QLatin1Char('/') + recordName();
        bool recorded = false;
        db.SetRoomChecked(true);
        const TMysqlObj::TUnitEnd end =
            db.RunUnit(locks.join(QStringLiteral(", ")), statements, completion, guard, [&] {
                // what ran stands once the unit ends: what completes the write is
                // recorded before
                recorded = QDir().mkpath(dir) && writeRecord(file, db, completion);
            });
        db.SetRoomChecked(false);
        if (end != TMysqlObj::TUnitEnd::NotRun)
            went(write, TWriteWay::Unit);
        if (end == TMysqlObj::TUnitEnd::Done)
            return true;
        if (end == TMysqlObj::TUnitEnd::Undone) {
            tellNotSaved(write, db.LastError(), db.LastSql(), true);
            return false;
        }
        if (end == TMysqlObj::TUnitEnd::Failed) {
            if (recorded)
                markLeft(db, true);
            tellNotSaved(write, db.LastError(), db.LastSql(), false);
            return false;
        }
        // not as a unit now (tables held open elsewhere): recorded instead
    }
    went(write, TWriteWay::Record);
    return runRecorded(db, write, completion);
}

bool RunAsOne(TMysqlObj& db, TWrite write, const QStringList& statements)
{
    return RunAsOne(db, write, statements, statements);
}

bool RunPreparedAsOne(TMysqlObj& db, TWrite write, const std::function<QStringList()>& prepare)
{
    QStringList statements;
    {
        TMysqlErrorGate gate;
        statements = prepare();
        if (TMysqlErrorGate::Tripped())
            return false;
    }
    return RunAsOne(db, write, statements);
}

int CompletePendingWrites(TMysqlObj& db)
{
    int done = 0;
    completing = true;
    const TOutcome outcome = completeRecords(db, &done);
    completing = false;
    markLeft(db, outcome == TOutcome::NotNow);
    return done;
}

bool WritesLeft()
{
    return leftCount.load() > 0 && !completing;
}

bool CompleteLeftWrites(TMysqlObj& db)
{
    if (leftCount.load() == 0 || completing)
        return true;
    {
        std::lock_guard<std::mutex> lock(leftMutex);
        if (!leftFor.contains(serverKey(db)))
            return true;
    }
    // one thread at a time: a worker's write may meet the same record
    static std::mutex completeMutex;
    std::lock_guard<std::mutex> lock(completeMutex);
    completing = true;
    const TOutcome outcome = completeRecords(db, nullptr);
    completing = false;
    markLeft(db, outcome == TOutcome::NotNow);
    return outcome != TOutcome::NotNow;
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
