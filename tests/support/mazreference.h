#pragma once
// The analysis engine as its figures are defined: temporary tables built by
// SQL from the entries, targets and week records, and every key figure and
// weekly series one statement over them, run by the server. The engine
// works all of it out in the program; the tests hold its answers against
// these (tests/core/tst_mazobj.cpp, bench_mazobj --compare).
//
// Where the server's order is not fixed by the statements, the definition
// fixes it: the heaviest sets of equal weight are taken in entry order, and
// the set size of the heaviest weekly best set is that of the earliest week.

#include "mysqlobj.h"

#include <QString>
#include <QStringList>

#include <memory>

class TMazReference {
public:
    explicit TMazReference(const TMysqlObj& like);
    ~TMazReference();

    void SetBezug(const QString& reference) { m_bezug = reference; }
    void SetWkwo(bool on) { m_wkwo = on; }
    void Open(const QString& athlete, const QString& exercise, const QString& dataKind, const QString& first,
              const QString& last);
    void OpenMaz(const QString& athlete, const QString& exercise, const QString& dataKind, const QString& maz,
                 bool withCompetitionWeek);
    void SetComparison(const QString& maz, const QString& dataKind);
    TMazReference* Vergleich() const { return m_vergleich.get(); }

    // A key figure at full precision ("nan" for none).
    QString KeyFigure(const QString& name, const QString& param);
    // A weekly series, one text per week: a number at full precision ("" for
    // a week without one) or the text of a text series.
    QStringList Series(const QString& key, const QString& param);
    int WeekCount(const QString& kind);

    // The weeks of the load as the comparison aligned them.
    const QString& Datvon() const { return m_datvon; }

private:
    QString scale(const QString& exercise) const;
    QString weekJoinZf(const QString& cond) const;
    QString competitionJoin() const;
    QString entries(const QString& cond) const;
    void buildZf(const QString& base, bool perWeek);
    void buildTop30();
    void removeWeeks(const QString& first, const QString& last);
    bool ownRows(const QString& code, const QString& probeSql);
    double number(const QString& sql);
    QVector<QStringList> rows(const QString& sql);
    int k17();

    TMysqlObj m_db;
    QString m_spid, m_mazid, m_ueb, m_spi, m_bezug;
    QString m_wovon, m_wobis, m_datvon, m_datbis, m_abp, m_lap;
    int m_zielRei = 0, m_zielSto = 0, m_wkRei = 0, m_wkSto = 0;
    bool m_wkwo = true;
    std::unique_ptr<TMazReference> m_vergleich;
};
