/*
 * Writes Paradox tables through pxlib and turns texts into a DOS code page through iconv, for the
 * Paradox import's tests. toCodePage converts one UTF-8 text. writeTable builds the field list,
 * creates the file and sets its code page, and attaches a .mb blob file when any field is a memo.
 * It then turns each row of texts into pxlib values by field type and inserts them one record at a
 * time. writeFolder writes the six tables with fixed layouts from a TOldFolder and stops at the
 * first table that fails, and fixture supplies the rows.
 */
#pragma once
// Paradox tables written with the Paradox library's own writer, in the old
// DOS code page, as the old program left them behind: the fixtures of the
// Paradox import's tests and the seeds of its fuzz target (never files
// from elsewhere).

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

extern "C" {
#include <paradox.h>
}
#include <iconv.h>

#include <cstdlib>
#include <cstring>


// One column for PX_create_file: its name, its pxlib type code and its length in bytes, as the
// layouts in writeFolder pass them (4 for dates, 8 for timestamps).
struct TPxField {
    const char* name;
    char type;
    int length;
};

inline QByteArray toCodePage(const QString& text, const char* codePage)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codePage, "UTF-8");
    // A single-byte code page needs at most one byte per UTF-8 byte, so the input size plus four
    // always fits. For example, "Müller" is 7 bytes in UTF-8 and 6 in CP850, so 5 of the 11 bytes
    // are left over.
    QByteArray out(utf8.size() + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // Cutting off the unused tail that iconv reports in outLeft leaves exactly the converted
    // bytes.
    out.truncate(out.size() - int(outLeft));
    return out;
}

// Values as the reader gives them back: dates "dd.mm.yyyy", timestamps
// "dd.mm.yyyy hh:mm:ss", numbers and texts; "" is NULL.
inline bool writeTable(const QString& folder, const QString& fileName, const QList<TPxField>& fields,
                const QList<QStringList>& rows, int codePage = 850)
{
    pxdoc_t* doc = PX_new();
    // the library frees the field list with the table
    auto* list = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * size_t(fields.size())));
    for (int i = 0; i < fields.size(); ++i) {
        list[i].px_fname = strdup(fields[i].name);
        list[i].px_ftype = fields[i].type;
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
    }
    const QString path = QDir(folder).filePath(fileName);
    // false before anything is written when the file cannot be created.
    if (PX_create_file(doc, list, int(fields.size()), QFile::encodeName(path).constData(), pxfFileTypNonIndexDB) < 0)
        return false;
    PX_set_value(doc, "codepage", float(codePage));
    bool memo = false;
    for (const TPxField& f : fields)
        memo = memo || f.type == pxfMemoBLOb;
    // The blob file shares the table's base name, e.g. "spinfo.db" gives "spinfo.mb" and "Wk.Db"
    // gives "Wk.mb".
    if (memo)
        PX_set_blob_file(doc, QFile::encodeName(QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + ".mb")).constData());
    // The iconv name of the code page, "CP850" by default.
    const QByteArray cp = "CP" + QByteArray::number(codePage);
    for (const QStringList& row : rows) {
        // keep owns the converted bytes of the whole row, so the str.val pointers stay valid until
        // PX_insert_record has run.
        QList<QByteArray> keep;
        QVector<pxval_t*> values;
        for (int i = 0; i < fields.size(); ++i) {
            auto* v = static_cast<pxval_t*>(std::calloc(1, sizeof(pxval_t)));
            // value() yields "" for a column past the row's end, so short rows get NULLs there.
            const QString text = row.value(i);
            v->isnull = text.isEmpty();
            if (!text.isEmpty()) {
                // The date comes from the first ten characters and the time from the twelfth on. A
                // plain date gives an invalid time, which only a timestamp field would use.
                const QDate date = QDate::fromString(text.left(10), "dd.MM.yyyy");
                const QTime time = QTime::fromString(text.mid(11), "HH:mm:ss");
                switch (fields[i].type) {
                case pxfDate: {
                    // The library builds the date value; only its number is copied before the made
                    // value is freed through the document's own free.
                    pxval_t* made = PX_make_date(doc, date.year(), date.month(), date.day());
                    v->value.lval = made->value.lval;
                    doc->free(doc, made);
                    break;
                }
                case pxfTimestamp: {
                    pxval_t* made = PX_make_timestamp(doc, date.year(), date.month(), date.day(), time.hour(),
                                                      time.minute(), time.second());
                    v->value.dval = made->value.dval;
                    doc->free(doc, made);
                    break;
                }
                case pxfShort:
                case pxfLong:
                    // QString::toLong gives 0 for text that is not a number; "-1250" becomes
                    // -1250.
                    v->value.lval = text.toLong();
                    break;
                case pxfNumber:
                    v->value.dval = text.toDouble();
                    break;
                default:
                    // Every other type, alpha and memo fields included, is stored as converted
                    // text.
                    keep << toCodePage(text, cp.constData());
                    v->value.str.val = keep.last().data();
                    v->value.str.len = keep.last().size();
                }
            }
            values << v;
        }
        if (PX_insert_record(doc, values.data()) < 0)
            return false;
        // Each value was calloc'ed for this row and is freed once the record is inserted.
        for (pxval_t* v : values)
            std::free(v);
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}

// The old Lomvira folder's six tables with a few rows of two old athletes.
struct TOldFolder {
    QList<QStringList> sp, spinfo, wk, wo, ueb, te;
};

inline bool writeFolder(const QString& folder, const TOldFolder& data)
{
    // The folder is created first because writeTable only opens files inside it.
    QDir().mkpath(folder);
    const char T = pxfTimestamp;
    return writeTable(folder, "SP.DB",
                      {{"spid", pxfAlpha, 40}, {"name", pxfAlpha, 20}, {"vorname", pxfAlpha, 19}, {"geb", pxfDate, 4},
                       {"adresse", pxfAlpha, 60}, {"telefon", pxfAlpha, 30}},
                      data.sp)
           && writeTable(folder, "spinfo.db",
                         {{"spid", pxfAlpha, 40}, {"kategorie", pxfAlpha, 10}, {"von", pxfDate, 4}, {"korrektur", T, 8},
                          {"info", pxfMemoBLOb, 40}},
                         data.spinfo)
           && writeTable(folder, "Wk.Db",
                         {{"spid", pxfAlpha, 40}, {"datum", pxfDate, 4}, {"korrektur", T, 8}, {"wkart", pxfShort, 2},
                          {"wk", pxfAlpha, 30}, {"ort", pxfAlpha, 20}, {"gew", pxfAlpha, 8}, {"rei1", pxfLong, 4},
                          {"rei2", pxfLong, 4}, {"rei3", pxfLong, 4}, {"sto1", pxfLong, 4}, {"sto2", pxfLong, 4},
                          {"sto3", pxfLong, 4}, {"zk", pxfLong, 4}, {"bem", pxfMemoBLOb, 20}},
                         data.wk)
           && writeTable(folder, "wo.db",
                         {{"spid", pxfAlpha, 40}, {"wodate", pxfDate, 4}, {"korrektur", T, 8}, {"bel", pxfShort, 2},
                          {"wklg", pxfAlpha, 5}, {"bem", pxfMemoBLOb, 30}},
                         data.wo)
           && writeTable(folder, "UEB.db",
                         {{"spid", pxfAlpha, 40}, {"wodate", pxfDate, 4}, {"ueb", pxfShort, 2}, {"korrektur", T, 8},
                          {"sollwh", pxfShort, 2}, {"sollmhg", pxfLong, 4}, {"sollbw", pxfLong, 4},
                          {"sollbwsganz", pxfAlpha, 10}},
                         data.ueb)
           && writeTable(folder, "te.DB",
                         {{"spid", pxfAlpha, 40}, {"wodate", pxfDate, 4}, {"tag", pxfAlpha, 2}, {"te", pxfShort, 2},
                          {"pos", pxfShort, 2}, {"ueb", pxfShort, 2}, {"korrektur", T, 8}, {"lststbem", pxfMemoBLOb, 24},
                          {"art", pxfShort, 2}, {"kombi", pxfShort, 2}},
                         data.te);
}

// Rows for two athletes: mueller_j appears in every table, meier_k only in SP.DB and spinfo.db. An
// empty text, such as meier_k's address, is written as NULL.
inline TOldFolder fixture()
{
    TOldFolder f;
    f.sp = {{"mueller_j", "MÜLLER", "jörg", "03.04.1985", "Hauptstraße 5, Leipzig", "0341 123"},
            {"meier_k", "Meier", "Karl", "01.01.1990", "", ""}};
    // the first is changed exactly on the start day and stays out
    f.spinfo = {{"mueller_j", "Verein", "01.01.2000", "01.01.1980 00:00:00", "SC DHfK"},
                {"mueller_j", "Verein", "01.01.2002", "05.01.2002 10:00:00", "SV Halle"},
                {"mueller_j", "Verein", "01.06.2004", "05.06.2004 10:00:00", "Chemie \"Leipzig\""},
                {"meier_k", "Verein", "01.01.2002", "05.01.2002 10:00:00", "andere"}};
    // attempts: failed ones negative; the old total is wrong on purpose
    f.wk = {{"mueller_j", "12.06.2006", "12.06.2006 20:00:00", "2", "DM", "Leipzig", "9420", "1200", "-1250", "1250",
             "1500", "-1550", "-1550", "9999", "gut\\gemacht"},
            {"mueller_j", "10.03.2004", "10.03.2004 20:00:00", "1", "NT", "Halle", "x", "1000", "", "", "1200", "", "",
             "2200", ""}};
    f.wo = {{"mueller_j", "05.06.2006", "05.06.2006 09:00:00", "", "WK", "Wettkampfwoche mit Übernachtung"}};
    f.ueb = {{"mueller_j", "05.06.2006", "1", "05.06.2006 09:00:00", "40", "1000", "1200", "3/5"},
             {"mueller_j", "05.06.2006", "2", "05.06.2006 09:00:00", "20", "900", "1000", "5"}};
    // the second entry has a long plan line that no longer fits the record
    f.te = {{"mueller_j", "05.06.2006", "1", "1", "1", "1", "05.06.2006 09:00:00", "100003010;110002020\r\n100003010",
             "0", "0"},
            {"mueller_j", "05.06.2006", "2", "1", "1", "2",
             "05.06.2006 09:00:00",
             "080005010;090005010;100003010;105002010;110001010;115001010;120001010;125001010;130001010", "0", "0"}};
    return f;
}
