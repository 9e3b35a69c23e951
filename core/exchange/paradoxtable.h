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
//
// Old files may be damaged in any way, and the Paradox library trusts what
// it reads (a block chain that loops makes it loop for good). So the file is
// read in a process of its own, the program started again as the reader,
// with a limit on its memory and on the time it may stay silent; a reader
// that dies or falls silent makes the table unreadable, never the program.
// The reader itself checks the file's head and block chain before the
// library sees them, and reads dates and memos itself.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The reading itself, in the process that runs it: the reader process and
// the fuzz target.
class TParadoxFile {
public:
    TParadoxFile();
    ~TParadoxFile();
    TParadoxFile(const TParadoxFile&) = delete;
    TParadoxFile& operator=(const TParadoxFile&) = delete;

    // Opens the ".db" file (the memo file, when needed, is the file of the
    // same name ending ".mb" in any letter case); false with Error() set when
    // it is no readable table.
    bool Open(const QString& fileName);
    int RecordCount() const;
    QStringList FieldNames() const;  // lower case
    // The values of record recno (0-based) in field order; false with
    // Error() set when the record cannot be read.
    bool Read(int recno, QStringList& values);
    QString Error() const { return m_error; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
    QString m_error;
};

// The reader process: writes the field names and every record of the table
// to standard output, the reason of a failure to standard error. The exit
// code is 0 when the table was read whole. The executable of the program
// runs it when started as "<program> --paradox-reader <file>".
int ParadoxReaderMain(const QString& fileName);
extern const char* const ParadoxReaderArgument;

// What the reader process of a table runs as and may take. The program
// reads these and never changes them: the values below are its own. Tests
// turn them (a reader script, limits small enough to reach) through
// TTestSeam, which only tests/support defines (the source rules test
// refuses it anywhere else).
struct TParadoxSeam {
    // The executable started as the reader; empty: the program itself (a
    // test names the program's binary).
    QString ReaderProgram;
    // The processor seconds the reader may spend (a damaged table that
    // makes it loop), the seconds it may stay silent without them (a file
    // that stops answering), and the address space it may take. A busy
    // machine slows a sound reader down in wall time, not in processor time.
    int CpuSeconds = 5;
    int SilentSeconds = 60;
    qint64 MemoryLimitBytes = qint64(1) << 30;
};

class TTestSeam;

class TParadoxTable {
public:
    TParadoxTable();
    ~TParadoxTable();
    TParadoxTable(const TParadoxTable&) = delete;
    TParadoxTable& operator=(const TParadoxTable&) = delete;

    // Opens "<name>.db" of folder and reads it whole through the reader
    // process; false with Error() set when the file is missing or not a
    // readable table.
    bool Open(const QString& folder, const QString& name);
    void Close();

    int RecordCount() const;
    QStringList FieldNames() const;  // lower case
    bool HasField(const QString& name) const;

    // Record recno (0-based) into row, keyed by lower-case field names.
    bool Read(int recno, QHash<QString, QString>& row);

    QString Error() const { return m_error; }
    // The file that was opened (or looked for), for messages.
    QString FileName() const { return m_fileName; }

    // The file of folder whose name equals fileName in any letter case;
    // empty when there is none.
    static QString FindFile(const QString& folder, const QString& fileName);

    // What the reader process runs as and may take (TParadoxSeam).
    static const TParadoxSeam& Seam() { return s_seam; }

private:
    friend class TTestSeam;
    static TParadoxSeam s_seam;

    QStringList m_names;
    QByteArray m_data;           // the records as the reader wrote them
    QVector<qint64> m_records;   // where each record starts in m_data
    QString m_error;
    QString m_fileName;
};
