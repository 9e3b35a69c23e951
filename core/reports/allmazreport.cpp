// The overviews over all macrocycles of an athlete: week tables that align
// every macrocycle at its competition week, and the side-by-side summary of
// the selected macrocycles. They read the athlete's entries once and load
// the report's engine with each macrocycle's share of them.

#include "individualanalysereport.h"

#include "mazobj.h"
#include "mysqlobj.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A black table with one pixel of spacing behind white rows draws the grid lines between the
// cells.
const QString kInnerTable = QStringLiteral("<TABLE bgColor=#000000 cellspacing=1 cellpadding=1 width=100%>");
const QString kWhite = QStringLiteral("<TR bgColor=#FFFFFF>");

// One white row with a single cell of class cls; extra attributes follow a space only when given.
QString tr1(const QString& cls, const QString& text, const QString& extra = QString())
{
    return kWhite + QStringLiteral("<TD class=") + cls + (extra.isEmpty() ? QString() : QLatin1Char(' ') + extra)
        + QLatin1Char('>') + text + QStringLiteral("</TD></TR>");
}

// A label over several rows beside the row names.
QStringList labelBlock(const QString& label, const QStringList& rows)
{
    // The label cell sits in the first row and spans all of them. Three names give rowspan=3
    // beside them, and an empty list gives only the table tags.
    QStringList out;
    out << kInnerTable;
    for (int i = 0; i < rows.size(); ++i) {
        QString line = kWhite;
        if (i == 0)
            line += QStringLiteral("<TD rowspan=") + QString::number(rows.size())
                + QStringLiteral(" width=38% class=n_fett_left>") + label + QStringLiteral("</TD>");
        line += QStringLiteral("<TD class=n_fett>") + rows[i] + QStringLiteral("</TD></TR>");
        out << line;
    }
    out << QStringLiteral("</TABLE>");
    return out;
}

// One row per value, so a column lines up with a labelBlock of as many rows: four head values,
// three per group, six per exercise.
QStringList valueBlock(const QString& cls, const QStringList& values)
{
    QStringList out;
    out << kInnerTable;
    for (const QString& v : values)
        out << tr1(cls, v);
    out << QStringLiteral("</TABLE>");
    return out;
}

// Each group as key-figure code and label, in the order the summary shows them.
const char* const kSummaryGroups[][2] = {{"117", "K1-7"}, {"115", "K1-5"}, {"101", "K1"}, {"102", "K2"}, {"103", "K3"},
                                         {"104", "K4"},    {"105", "K5"},   {"106", "K6"}, {"107", "K7"}};

}  // namespace

// The athlete's macrocycles through maz_sp. The selected ones come oldest end first and all of
// them newest first. A failed query gives an empty list.
QStringList TIndividualanalyseReport::mazList(bool selectedOnly)
{
    TMysqlObj& db = m_session.Db();
    db.Query(QStringLiteral("SELECT maz.id FROM maz LEFT JOIN maz_sp ON (maz.id=maz_sp.mazid AND maz_sp.del=\"N\") "
                            "WHERE spid=\"")
             + TMysqlObj::Escape(m_maz.Spid()) + QLatin1Char('"')
             + (selectedOnly ? QStringLiteral(" AND auswahl=\"Y\" ORDER BY bis") : QStringLiteral(" ORDER BY bis DESC")));
    QStringList ids;
    if (db.LastError().isEmpty())
        while (db.Next())
            ids << db.Field(1);
    return ids;
}

void TIndividualanalyseReport::AllMazExerciseTables(const QString& exercise)
{
    const QString head = QStringLiteral("TÜ ") + exercise + QLatin1Char(' ');
    // Three tables of the one exercise (Wh, MHG, BW), with the engine loaded for that exercise
    // alone.
    allMazTables(exercise, {{TSeries::wh, exercise, head + QStringLiteral("Wh")},
                            {TSeries::mhg, exercise, head + QStringLiteral("MHG")},
                            {TSeries::bw, exercise, head + QStringLiteral("BW")}});
}

void TIndividualanalyseReport::AllMazComplexTables(TSeries key, const QList<QPair<QString, QString>>& groups)
{
    std::vector<TAllMazTable> tables;
    for (const auto& g : groups)
        tables.push_back({key, g.first, QStringLiteral("Komplex ") + g.second});
    // "0" loads the engine with all exercises, so every group's figure comes from the same load.
    allMazTables(QStringLiteral("0"), tables);
}

void TIndividualanalyseReport::allMazTables(const QString& filter, const std::vector<TAllMazTable>& tables)
{
    // The number of week columns, counted back from the competition week.
    const int n = WeekColumns;
    const QString athlete = m_maz.Spid();

    // Every table shows the same macrocycles from the same engine load, so
    // each macrocycle is loaded once for all tables.
    struct TLine {
        QString title;
        QStringList values, plan;
        bool first = false;  // what was done, and for the weeks to come the plan
    };
    std::vector<std::vector<TLine>> lines(tables.size());
    // first[t] stays true while the macrocycles read so far, newest first, have no values for
    // table t. Such lines are shown with the plan filling their empty weeks.
    std::vector<bool> first(tables.size(), true);
    // the athlete's training of all macrocycles in one read
    m_maz.ReadAhead(athlete, QStringLiteral("I"));
    for (const QString& id : mazList(false)) {
        const bool anyFirst = std::find(first.begin(), first.end(), true) != first.end();
        std::vector<QStringList> plans(tables.size());
        // The plan ("S") is loaded only while some table still needs it, and before the actual
        // load, which leaves the engine on "I".
        if (anyFirst) {
            m_maz.OpenMaz(athlete, filter, QStringLiteral("S"), id, true);
            for (size_t t = 0; t < tables.size(); ++t)
                if (first[t]) {
                    // Werteliste gives the per-week list of the series FirstValue last set, so the
                    // two calls must stay in this order.
                    m_maz.FirstValue(tables[t].key, tables[t].param, 0);
                    plans[t] = m_maz.Werteliste();
                }
        }
        m_maz.OpenMaz(athlete, filter, QStringLiteral("I"), id, true);
        const QString title = m_maz.MazShortTitle().toHtmlEscaped();
        for (size_t t = 0; t < tables.size(); ++t) {
            m_maz.FirstValue(tables[t].key, tables[t].param, 0);
            TLine line;
            line.title = title;
            line.values = m_maz.Werteliste();
            line.plan = plans[t];
            line.first = first[t];
            // The newest macrocycle is always a first line; a later one is one only when all newer
            // ones were empty for that table.
            if (first[t])
                first[t] = line.values.isEmpty();
            lines[t].push_back(std::move(line));
        }
    }
    // Ends the single read started before the loop.
    m_maz.ForgetReadAhead();

    Border = 0;
    for (size_t t = 0; t < tables.size(); ++t) {
        m_page << QStringLiteral("<CENTER><TABLE bgColor=#000000 cellspacing=1 cellpadding=1>");
        beginRow(QStringLiteral("n_fett"));
        cell(tables[t].heading, QStringLiteral("g_fett_left"), QStringLiteral("colspan=") + QString::number(n + 1));
        endRow();
        beginRow(QStringLiteral("n_fett"));
        cell(QStringLiteral("Wo->WK"));
        // Headers run from n down to 1, so the competition week is the rightmost column.
        for (int k = n; k >= 1; --k)
            cell(QString::number(k), QString(), QStringLiteral("width=35"));
        endRow();
        for (TLine& line : lines[t]) {
            beginRow(QStringLiteral("n"));
            cell(line.title, QStringLiteral("n_fett"));
            QStringList& values = line.values;
            // A first line keeps its own length: actual values bold and, where a week is empty,
            // the plan's value or blank when the plan is shorter.
            if (line.first) {
                for (int i = 0; i < values.size(); ++i) {
                    if (!values[i].isEmpty())
                        cell(values[i], QStringLiteral("n_fett"));
                    else
                        cell(line.plan.value(i), QStringLiteral("k"));
                }
            } else {
                // column k is the k-th week before the macrocycle's competition
                while (values.size() < n)
                    values.prepend(QString());
                while (values.size() > n)
                    values.removeFirst();
                for (const QString& v : values)
                    cell(v);
            }
            endRow();
        }
        m_page << QStringLiteral("</TABLE></CENTER>");
    }
}

// One column per selected macrocycle, oldest first: a head block, the group blocks, then a row per
// exercise that has Wh in any of them.
void TIndividualanalyseReport::AllMazSummary()
{
    Border = 0;
    const QString athlete = m_maz.Spid();
    // Wkwo is carried into every OpenMaz of the summary.
    const bool withCompetitionWeek = m_maz.Wkwo();
    const QStringList mazs = mazList(true);

    // One pass over the selected macrocycles: the engine holds all exercises,
    // so the columns and every exercise's figures come from one load each.
    struct TExerciseFigures {
        double sum = NaN;
        QStringList texts;
    };
    struct TColumn {
        QStringList head;
        std::vector<QStringList> groups;
        // Indexed by exercise number 1 to 29; index 0 stays unused.
        TExerciseFigures exercises[30];
    };
    std::vector<TColumn> columns;
    m_maz.ReadAhead(athlete, QStringLiteral("I"));
    for (const QString& id : mazs) {
        m_maz.OpenMaz(athlete, QStringLiteral("0"), QStringLiteral("I"), id, withCompetitionWeek);
        TColumn col;
        // The two values are divided by 10 and rounded half to even each, and their sum once. So
        // 1005 and 1025 show 100/102, yet the sum shows 203.
        const int rei = int(RoundHalfEven(m_maz.WkRei() / 10.0));
        const int sto = int(RoundHalfEven(m_maz.WkSto() / 10.0));
        const int zk = int(RoundHalfEven((m_maz.WkRei() + m_maz.WkSto()) / 10.0));
        // Four head values, matching the four labels of the first block.
        col.head << m_maz.MazShortTitle().toHtmlEscaped() << QString::number(m_maz.WeekCount(TWeekCount::ges))
                 << QString::number(rei) + QLatin1Char('/') + QString::number(sto) << QString::number(zk);
        for (const auto& g : kSummaryGroups) {
            const QString code = QString::fromLatin1(g[0]);
            QStringList v;
            for (const TKeyFigure f : {TKeyFigure::avgk_wh, TKeyFigure::avgk_mhg, TKeyFigure::avgk_t})
                v << QStringLiteral("&nbsp;") + m_maz.KeyFigureText(f, code, 0)
                        + QStringLiteral("&nbsp;");
            col.groups.push_back(v);
        }
        for (int ex = 1; ex <= 29; ++ex) {
            const QString e = QString::number(ex);
            TExerciseFigures& fig = col.exercises[ex];
            fig.sum = m_maz.KeyFigure(TKeyFigure::sumwh, e);
            // an exercise without rows in this macrocycle has no figures at all
            if (std::isnan(fig.sum)) {
                // Six empty texts keep the column at the six rows its labels have.
                fig.texts = QStringList(6, QString());
                continue;
            }
            for (const TKeyFigure f : {TKeyFigure::sumwh, TKeyFigure::avgwh, TKeyFigure::maxmhg, TKeyFigure::avgmhg,
                                       TKeyFigure::maxbw, TKeyFigure::bw30})
                fig.texts << m_maz.KeyFigureText(f, e, 0);
        }
        columns.push_back(std::move(col));
    }
    m_maz.ForgetReadAhead();

    m_page << QStringLiteral("<CENTER><TABLE cellspacing=0 cellpadding=0>");
    m_page << QStringLiteral("<TR><TD valign=top>");
    m_page << kInnerTable;
    for (const char* l : {"MAZ", "Wochen", "Reißen/Stoßen&nbsp;&nbsp;&nbsp;", "Zweikampf"})
        m_page << tr1(QStringLiteral("n_fett_left"), QString::fromUtf8(l));
    m_page << QStringLiteral("</TABLE>");
    for (const auto& g : kSummaryGroups)
        m_page << labelBlock(QString::fromLatin1(g[1]), {QStringLiteral("WH"), QStringLiteral("MHG"), QStringLiteral("t")});
    m_page << QStringLiteral("</TD>");
    for (const TColumn& col : columns) {
        m_page << QStringLiteral("<TD valign=top>");
        m_page << valueBlock(QStringLiteral("n_fett"), col.head);
        for (const QStringList& g : col.groups)
            m_page << valueBlock(QStringLiteral("n"), g);
        m_page << QStringLiteral("</TD>");
    }
    m_page << QStringLiteral("</TR>");

    for (int ex = 1; ex <= 29; ++ex) {
        int total = 0;
        for (const TColumn& col : columns)
            total += std::isnan(col.exercises[ex].sum) ? 0 : int(RoundHalfEven(col.exercises[ex].sum));
        if (total <= 0)
            continue;
        m_page << QStringLiteral("<TR><TD valign=top>");
        m_page << labelBlock(QStringLiteral("TÜ ") + QString::number(ex),
                             {QStringLiteral("WH ges."), QStringLiteral("WH/Wo."), QStringLiteral("MHG-BW"),
                              QStringLiteral("MHG"), QStringLiteral("BW"), QStringLiteral("BW 30")});
        m_page << QStringLiteral("</TD>");
        for (const TColumn& col : columns) {
            m_page << QStringLiteral("<TD valign=top>");
            m_page << valueBlock(QStringLiteral("n"), col.exercises[ex].texts);
            m_page << QStringLiteral("</TD>");
        }
        m_page << QStringLiteral("</TR>");
    }
    m_page << QStringLiteral("</TABLE></CENTER>");
}
