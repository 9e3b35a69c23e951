#pragma once
// The replay of a script or macrocycle file (ImportFile): one class whose
// first pass, the check of every line before anything runs, lives in
// replaycheck.cpp and whose second pass, the run, in replay.cpp; not part of
// the exchange's interface.

#include "exchange_p.h"
#include "scriptline.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace exchangeimpl {

inline bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline QString unreadable(const QString& file, const QString& why)
{
    return QStringLiteral("Datei ") + file + QStringLiteral(" kann nicht gelesen werden: ") + why
        + QStringLiteral(". Bitte prüfen Sie, ob die Datei noch da ist und gelesen werden darf (etwa auf einem "
                         "Wechseldatenträger), und importieren Sie dann noch einmal.");
}

class TReplay {
public:
    TReplay(TMysqlObj& db, TExchangeMemo* memo, bool force, const TExchangeCancel& cancel)
        : m_db(db), m_memo(memo), m_force(force), m_cancel(cancel)
    {
    }

    TExchangeResult Run(const QString& file);

private:
    bool rewind();
    bool readLine(QByteArray* line);
    bool check();
    void apply();
    QString mismatch(const TTableShape& s, const QByteArray& del, const TScriptLine& d, const QByteArray& ins,
                     const TScriptLine& i) const;
    // why a refused file was refused: the file itself, the file beside
    // this database, or a table of this database
    enum class TRefusal { File, OtherDatabase, Table };
    void refuse(int lineNo, const QString& why, TRefusal kind = TRefusal::File);
    bool refusedLine(const QByteArray& line, int lineNo, const TScriptLine& p);
    const QList<TColumnType>* columns(const QByteArray& table);
    qint64 longestLine();
    bool stopped() const;
    bool lost();
    bool damaged();
    bool keyFaults(const QByteArray& line, int lineNo, const TScriptLine& p, bool lone);
    QByteArray rowKey(const QByteArray& line, const TScriptLine& p, int* nullColumn = nullptr);
    bool keyNamedTwice();
    void applyAsOne();
    QStringList statementsAsOne();
    bool stopping();
    bool failed(const QByteArray& sql, int lineNo, qint64* affected, qint64* duplicates = nullptr);
    void missingTable(const QByteArray& table, int lineNo);
    void runPair(const QByteArray& ins, const TScriptLine& i, int insLine, const TTableShape* s);
    void runSingle(const QByteArray& line, const TScriptLine& p, int lineNo);
    const TTableShape* shape(const QByteArray& table);
    const QPair<QByteArray, QByteArray>& pairUpdate(const TTableShape& s);
    const QPair<QByteArray, QByteArray>& pairLookUp(const TTableShape& s);
    bool writeRows(const QByteArray& rows, qint64 count, qint64* inserted, qint64* changed, qint64* met);
    void showCounters();
    void flushBatch();
    void enterTable(const TTableShape* s);
    void leaveTable();

    struct TBatchRow {
        int pos, len;  // the row's "(...)" in m_batch
        int line;      // its INSERT line
    };
    bool writeLookedUp(const QByteArray& batch, const std::vector<TBatchRow>& rows, qint64* inserted, qint64* changed,
                       qint64* met);
    QByteArray m_batch;
    std::vector<TBatchRow> m_batchRows;
    const TTableShape* m_batchTable = nullptr;

    TMysqlObj& m_db;
    TExchangeMemo* m_memo;
    bool m_force;
    const TExchangeCancel& m_cancel;
    QFile m_file;
    int m_lineNo = 0;
    TExchangeResult m_result;
    QSet<QByteArray> m_tables;
    QHash<QByteArray, std::shared_ptr<TTableShape>> m_shapes;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> m_updates, m_lookUps;
    // the last batch met mostly rows stored here already: the next one looks
    // its rows up first (see writeLookedUp); a file tends to be one or the
    // other, rows new here or rows known here, whatever their table
    bool m_lookUp = false;
    // The longest line a real export of the receiver's tables can write,
    // and each table's columns as the receiving server has them.
    qint64 m_maxLine = 0;
    QHash<QByteArray, QList<TColumnType>> m_columns;
    // a statement the disk had no room for ends the run
    bool m_diskFull = false;

    // A macrocycle file (REPLACE lines, the UPDATE that marks the cycle's
    // targets deleted) runs as one recorded write: between that UPDATE and
    // the rows that set the targets again, a crash would leave them deleted.
    bool m_asOne = false;
    qint64 m_rowsAsOne = 0;
    // Every row's key, hashed, with its line: a file that names a row twice
    // is refused (an export writes each row once; which copy should win?).
    struct TKeySeen {
        quint64 hash;
        int line;
    };
    std::vector<TKeySeen> m_keys;
    // the positions of each table's key columns among its columns
    QHash<QByteArray, QList<int>> m_keyPositions;

    // the table whose rows run now, and whether its secondary indexes wait
    // to be built at its end
    const TTableShape* m_current = nullptr;
    bool m_keysOff = false;
    QSet<QByteArray> m_entered;
};

}  // namespace exchangeimpl
