#pragma once
// One table of an old Lomvira folder (Paradox ".db" with its memo file
// ".mb"), read record by record as texts: the import needs nothing more, and
// texts keep it independent of how each column happened to be typed there.
// Dates read as "dd.mm.yyyy", timestamps as "dd.mm.yyyy hh:mm:ss", numbers
// with a decimal point, NULL and empty fields as the empty text. Texts are
// converted from the table's code page.
//
// The file names are found in any letter case, since the old folders come
// from systems that did not care ("SP.DB", "sp.db", "Sp.Db").

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TParadoxTable {
public:
    TParadoxTable();
    ~TParadoxTable();
    TParadoxTable(const TParadoxTable&) = delete;
    TParadoxTable& operator=(const TParadoxTable&) = delete;

    // Opens "<name>.db" of folder; false with Error() set when the file is
    // missing or not a readable table.
    bool Open(const QString& folder, const QString& name);
    void Close();

    int RecordCount() const;
    QStringList FieldNames() const;  // lower case
    bool HasField(const QString& name) const;

    // Reads record recno (0-based) into row, keyed by lower-case field
    // names; false with Error() set when the record cannot be read.
    bool Read(int recno, QHash<QString, QString>& row);

    QString Error() const { return m_error; }
    // The file that was opened (or looked for), for messages.
    QString FileName() const { return m_fileName; }

    // The file of folder whose name equals fileName in any letter case;
    // empty when there is none.
    static QString FindFile(const QString& folder, const QString& fileName);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
    QString m_error;
    QString m_fileName;
};
