/*
 * Builds the HTML lines of the group analysis page: a title block, then the tables of the kind the
 * parameters name. Every table derives from TGroupTable and is driven in a fixed order by
 * runTables: the constructor writes the heading and header rows, Framework adds the framework
 * plan's rows from one load of the plan, Athlete adds one row per athlete from one load of that
 * athlete, and Finish adds the average row and closes the grid. Week and intensity tables average
 * in a TStatistikObj keyed by cell position. Volume tables average on the server through a
 * temporary table on the session's second connection.
 */
#include "gruppenanalysereport.h"

#include "html.h"
#include "konst.h"
#include "mazobj.h"
#include "mysqlobj.h"
#include "report.h"
#include "statistik.h"
#include "numbers.h"
#include "lists.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Every table is wrapped in these two lines. The black background shows through the one-pixel cell
// spacing as grid lines between the cells.
const QString kGridOpen = QStringLiteral("<CENTER><TABLE bgColor=#000000 cellspacing=1 cellpadding=1>");
const QString kGridClose = QStringLiteral("</TABLE></CENTER>");
// Label of the average row under every table, written as an HTML character reference.
const QString kAverage = QStringLiteral("&#216");
// Legend printed under the week tables. It explains the three key figure columns that Framework
// heads with "1)", "2)" and "3)".
const QString kWhLegend =
    QStringLiteral("Wh: 1) Gesamtumfang; 2) Wh pro Wo; 3) durchschnittl. Zuwachs von Woche zu Woche (Regression)");

// Used for every text that comes from the database or the parameters (names, week marks, the
// macrocycle title, the exercise), so that markup characters in it show as text.
QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

QString heading(const QString& text)
{
    return QStringLiteral("<FONT class=n_fett_left>") + text + QStringLiteral("</FONT>");
}

QString legend(const QString& text)
{
    return QStringLiteral("<FONT class=k>") + text + QStringLiteral("</FONT>");
}

// A number text of a cell as the value of a "statistik" column: parsed, never
// pasted; NULL when the cell is empty.
QString sqlInt(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("NULL");
    // The value is rounded half to even, so a text that parses to 12.5 gives 12 and one that
    // parses to 13.5 gives 14. This matches the int(10) columns of "statistik".
    return QString::number(qint64(RoundHalfEven(TextToFloat(text))));
}

}  // namespace

// --- the tables ------------------------------------------------------------------------

// The framework plan's weeks as every week table heads its columns.
struct TFrameworkWeeks {
    // Count is the number of weeks of the framework plan's load. TWeekTable's average row uses it
    // for its week cells. Wo holds the week labels, and Wklg and Bel hold the plan's wklg and bel
    // series, one text per week.
    int Count = 0;
    QStringList Wo, Wklg, Bel;
};

// One table of the report: its heading and header rows, the framework plan's
// row where it has one, one row per athlete from the athlete's load, and the
// average row with the closing lines.
class TGroupTable {
public:
    // Tables are destroyed through TGroupTable pointers only where they are owned as such (the
    // unique_ptr vector of GroupComplexTables).
    virtual ~TGroupTable() = default;
    // The default adds nothing. runTables calls Framework only when it loaded the plan, and only
    // the week tables override it.
    virtual void Framework(TMazObj& maz, const TFrameworkWeeks& weeks)
    {
        Q_UNUSED(maz);
        Q_UNUSED(weeks);
    }
    // Called with the engine already opened on this athlete. The table must read everything it
    // needs now, because the next athlete's load replaces it.
    virtual void Athlete(TMazObj& maz, const QString& name) = 0;
    virtual void Finish() = 0;
    // Filled by the constructor, Framework, Athlete and Finish. runTables appends it to the page
    // only after Finish.
    QStringList Lines;
};

namespace {

// --- week tables (art "gesamt") -------------------------------------------------------------

// The weekly values of every athlete with three key figures, averaged by
// week position through a statistics object: the weekly volume of an
// exercise group, or one measure of one exercise.
class TWeekTable : public TGroupTable {
public:
    // One of the three trailing columns of a week table: the key figure, and the decimals used
    // both for the athletes' cells and for their average.
    struct TFigure {
        TKeyFigure figure;
        int decimals;
    };

    // exercise: the second label column "Ziel" and the exercise's reference
    // weight in it; ro: the framework plan's row of the series.
    TWeekTable(const QString& title, TSeries key, const QString& param, bool exercise, bool ro,
               const TFigure (&figures)[3])
        : m_key(key), m_param(param), m_exercise(exercise), m_ro(ro)
    {
        for (int i = 0; i < 3; ++i)
            m_figures[i] = figures[i];
        // The heading goes first, so it stays above the grid that Framework opens.
        Lines << title;
    }

    // The grid opens here and not in the constructor, so a week table gets its header rows only
    // when the framework plan was loaded. Without this call m_weeks stays 0 and the average row
    // has no week cells.
    void Framework(TMazObj& maz, const TFrameworkWeeks& weeks) override
    {
        m_weeks = weeks.Count;
        Lines << kGridOpen;
        // The three header rows: the week labels, then the wklg marks, then the bel marks. Only
        // the first row carries the label texts.
        const QStringList* series[] = {&weeks.Wo, &weeks.Wklg, &weeks.Bel};
        for (int r = 0; r < 3; ++r) {
            THtmlRow row(QStringLiteral("n_fett"));
            labels(row, r == 0 ? QStringLiteral("Sportler") : QString(),
                   r == 0 ? QStringLiteral("Ziel") : QString());
            // the marks are free text of the week records
            for (const QString& text : *series[r])
                row.Cell(html(text));
            // The third header row numbers the key figure columns so that the legend can refer to
            // them. The other rows get empty cells to keep the column count equal.
            if (r == 2)
                row.Cell(QStringLiteral("1)"), QStringLiteral("k"), sfLeft)
                    .Cell(QStringLiteral("2)"), QStringLiteral("k"))
                    .Cell(QStringLiteral("3)"), QStringLiteral("k"));
            else
                row.Cell(QString(), QString(), sfLeft).Cell(QString()).Cell(QString());
            Lines << row.Line();
        }
        // Reads the series from the framework plan's load, which is still in the engine because
        // runTables calls Framework before opening any athlete. This row is not added to m_stat,
        // so the averages cover the athletes only.
        if (m_ro) {
            THtmlRow row(QStringLiteral("n"));
            labels(row, QStringLiteral("RO"), QString());
            maz.FirstValue(m_key, m_param, 0);
            row.Cells(maz.Werteliste());
            row.Cell(QString(), QStringLiteral("k"), sfLeft)
                .Cell(QString(), QStringLiteral("k"))
                .Cell(QString(), QStringLiteral("k"));
            Lines << row.Line();
        }
    }

    // Exercise tables put the athlete's target for the exercise into the "Ziel" column. The other
    // tables have only the name column, which carries the right border.
    void Athlete(TMazObj& maz, const QString& name) override
    {
        THtmlRow row(QStringLiteral("n"));
        if (m_exercise)
            row.Cell(html(name), QStringLiteral("n_left")).Cell(maz.TargetText(m_param), QString(), sfRight);
        else
            row.Cell(html(name), QStringLiteral("n_left"), sfRight);
        // i is the 1-based week position. It is the key of that week's mean, so the athletes'
        // weeks are averaged by position and not by date.
        int i = 0;
        while (maz.NextValue(m_key, m_param)) {
            ++i;
            const QString text = maz.ValueText(0);
            row.Cell(text);
            // For the BW series the cell text holds "load/SG[/ANZ]". For example, "112.5/3/2" adds
            // 112.5 to week i. The load is rounded to one decimal, and a load of 0 or one that
            // does not parse is left out of the mean.
            if (m_key == TSeries::bw_sg_anz) {
                // the best load before the first "/" of "load/SG[/ANZ]"
                const double load = RoundHalfEven(TextToFloat(SepField(QLatin1Char('/'), text, 1)) * 10) / 10;
                if (load > 0)
                    m_stat.Add(QString::number(i), load);
            } else if (!std::isnan(maz.Value())) {
                m_stat.Add(QString::number(i), maz.Value());
            }
        }
        // The key figures go into the keys 100, 101 and 102. These stay clear of the week
        // positions as long as a macrocycle has fewer than 100 weeks. NaN figures are shown as the
        // engine's text but are not averaged.
        for (int f = 0; f < 3; ++f) {
            const TKeyFigure figure = m_figures[f].figure;
            const double v = maz.KeyFigure(figure, m_param);
            row.Cell(maz.KeyFigureText(figure, m_param, m_figures[f].decimals), QStringLiteral("n"),
                     f == 0 ? int(sfLeft) : 0);
            if (!std::isnan(v))
                m_stat.Add(QString::number(100 + f), v);
        }
        Lines << row.Line();
    }

    // Week means are shown without decimals. The key figure means use the decimals of their
    // TFigure, and the first carries the same left border as in the athlete rows.
    void Finish() override
    {
        THtmlRow row(QStringLiteral("n_fett"));
        labels(row, kAverage, QString(), true);
        for (int i = 1; i <= m_weeks; ++i)
            row.Cell(m_stat.MeanText(QString::number(i), 0));
        for (int f = 0; f < 3; ++f)
            row.Cell(m_stat.MeanText(QString::number(100 + f), m_figures[f].decimals), QString(),
                     f == 0 ? int(sfLeft) : 0);
        Lines << row.Line() << kGridClose;
    }

private:
    // The label cells of a row, the last with the right border; in the
    // exercise tables the average sign stands in the second column.
    void labels(THtmlRow& row, const QString& first, const QString& second, bool average = false)
    {
        // Non-exercise tables have one label column. Exercise tables have two, and the average row
        // leaves the first empty so that the sign stands under "Ziel".
        if (!m_exercise) {
            row.Cell(first, QString(), sfRight);
        } else if (average) {
            row.Cell(QString()).Cell(first, QString(), sfRight);
        } else {
            row.Cell(first).Cell(second, QString(), sfRight);
        }
    }

    TSeries m_key;
    QString m_param;
    bool m_exercise, m_ro;
    TFigure m_figures[3];
    int m_weeks = 0;
    // Collects the athletes' values by cell key across all Athlete calls, for Finish.
    TStatistikObj m_stat;
};

// --- volume tables (art "umfang") -----------------------------------------------------------------

// A table whose average row the server computes: each athlete's column
// values go into the temporary table "statistik" on the build's second
// connection (the athlete list is read on its first), the averages come
// from one statement over it, and the table is dropped again.
class TVolumeTable : public TGroupTable {
public:
    // The subclass constructors append their header rows after these lines. columns must equal the
    // number of values each Cells call appends, because the INSERT fills sp_1 to sp_n by position.
    // This gives 19, 19 and 10 for the three subclasses.
    TVolumeTable(const QString& title, int columns, TMysqlObj& db) : m_columns(columns), m_db(db)
    {
        Lines << QStringLiteral("<BR>") << heading(title) << kGridOpen;
    }

    void Athlete(TMazObj& maz, const QString& name) override
    {
        THtmlRow row(QStringLiteral("n"));
        row.Cell(html(name), QStringLiteral("n_left"));
        QStringList values;
        Cells(maz, row, values);
        Lines << row.Line();
        // Each athlete's values wait here until Finish, when the server averages them all at once.
        m_values << values;
    }

    void Finish() override
    {
        const QStringList averages = serverAverages(m_db);
        THtmlRow row(QStringLiteral("n_fett"));
        row.Cell(kAverage);
        for (int k = 0; k < m_columns; ++k)
            row.Cell(averages.value(k));
        Lines << row.Line() << kGridClose;
    }

protected:
    // The cells of one athlete; one value per column ("NULL" for none).
    virtual void Cells(TMazObj& maz, THtmlRow& row, QStringList& values) = 0;
    // The average of column k (0-based) as shown, from the server's AVG;
    // the first column of a table may be kept in tenths.
    virtual QString AverageText(int k, const QString& average) const
    {
        // By default the server's AVG is shown as a whole number.
        Q_UNUSED(k);
        return FloatToDezText(0, TextToFloat(average));
    }

    // A cell and its column value: the text, or NULL when it is empty.
    static void textCell(THtmlRow& row, QStringList& values, const QString& text, const QString& extra = QString())
    {
        // The cell shows the text unchanged, while the column value is the parsed and rounded
        // number from sqlInt.
        row.Cell(text, QString(), 0, extra);
        values << sqlInt(text);
    }

    // A header cell over the given number of columns. The value columns
    // get no fixed width: the viewer keeps a cell width exactly, where a
    // browser widens the cell to its text, so a wider number or heading would
    // break inside its cell.
    static QString head(const QString& text, int columns, int rows = 1)
    {
        // Used for the header rows of the volume tables. A rows value of 2 lets "Name" and the
        // count columns span both header rows.
        QString extra;
        if (columns > 1)
            extra = QStringLiteral(" colspan=") + QString::number(columns);
        if (rows > 1)
            extra += QStringLiteral(" rowspan=") + QString::number(rows);
        return QStringLiteral("<TD") + extra + QLatin1Char('>') + text + QStringLiteral("</TD>");
    }

private:
    // MySQL temporary tables live per connection. So the create, inserts, select and drop must all
    // run on db. The three volume tables all use the name "statistik", which works because
    // runTables calls their Finish one after another and each drops the table again.
    QStringList serverAverages(TMysqlObj& db)
    {
        QStringList columns, averages;
        for (int k = 1; k <= m_columns; ++k)
            columns << QStringLiteral("sp_") + QString::number(k) + QStringLiteral(" int(10) default NULL");
        // a table left over by an earlier failure would take the new rows
        // into the wrong columns
        db.Query(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS statistik"));
        // Every column allows NULL, so a value that is "NULL" leaves that athlete out of the
        // column's AVG.
        db.Query(QStringLiteral("CREATE TEMPORARY TABLE statistik (") + columns.join(QLatin1Char(','))
                 + QLatin1Char(')'));
        // When the create fails, no averages are returned, and Finish writes empty average cells.
        if (!db.LastError().isEmpty())
            return averages;
        for (const QStringList& v : std::as_const(m_values))
            db.Query(QStringLiteral("INSERT INTO statistik VALUES(") + v.join(QLatin1Char(',')) + QLatin1Char(')'));
        // AVG skips NULL and gives NULL over no values: an empty cell
        QStringList select;
        for (int k = 1; k <= m_columns; ++k)
            select << QStringLiteral("AVG(sp_") + QString::number(k) + QLatin1Char(')');
        db.Query(QStringLiteral("SELECT ") + select.join(QLatin1Char(',')) + QStringLiteral(" FROM statistik"));
        if (db.LastError().isEmpty() && db.Next())
            for (int k = 1; k <= m_columns; ++k) {
                // Fields are 1-based, so field k is AVG(sp_k). Its average is formatted by
                // AverageText with the 0-based index k - 1.
                const QString avg = db.Field(k);
                averages << (avg.isEmpty() ? QString() : AverageText(k - 1, avg));
            }
        // The table is dropped after each use, so the next volume table creates it with its own
        // column count.
        db.Query(QStringLiteral("DROP TABLE statistik"));
        return averages;
    }

    int m_columns;
    TMysqlObj& m_db;
    QVector<QStringList> m_values;
};

// Each code gives a Wh column and a % column, which is 16 of the table's 19 columns.
const char* const kMainExercises[] = {"1", "3", "5", "26", "13", "14", "19", "20"};

class TMainExerciseTable : public TVolumeTable {
public:
    explicit TMainExerciseTable(TMysqlObj& db)
        : TVolumeTable(QStringLiteral("Umfangskennziffern in den Haupttrainingsübungen (Wh/Wo)"), 19, db)
    {
        // The header row has 20 columns: Name, TE and TÜ, which span both header rows, then two
        // per exercise, then K 1-7. This matches the name cell plus the 19 value cells.
        QString r1 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>") + head(QStringLiteral("Name"), 1, 2)
            + head(QStringLiteral("TE<BR>Anz"), 1, 2) + head(QStringLiteral("TÜ<BR>Anz"), 1, 2);
        QString r2 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>");
        for (const char* ex : kMainExercises) {
            r1 += head(QStringLiteral("TÜ ") + QString::fromLatin1(ex), 2);
            r2 += QStringLiteral("<TD>Wh</TD><TD>%</TD>");
        }
        r1 += head(QStringLiteral("K 1-7"), 1);
        r2 += QStringLiteral("<TD>Wh</TD>");
        Lines << r1 + QStringLiteral("</TR>") << r2 + QStringLiteral("</TR>");
    }

protected:
    void Cells(TMazObj& maz, THtmlRow& row, QStringList& values) override
    {
        // The number of training units may have a decimal. It is stored in tenths because the
        // columns are integers: 3.7 and 4.3 become 37 and 43, whose AVG of 40 AverageText shows as
        // 4.0.
        const double units = maz.KeyFigure(TKeyFigure::anzte, QString());
        row.Cell(FloatToDezText(1, units));
        // units per week in tenths: the column is whole numbers
        values << (std::isnan(units) ? QStringLiteral("NULL") : QString::number(qint64(RoundHalfEven(units * 10))));
        textCell(row, values, maz.KeyFigureText(TKeyFigure::anzueb, QString(), 0));
        // The total repetitions of K 1-7 over the macrocycle are the base of every exercise's
        // share.
        const int all = maz.KeyFigureInt(TKeyFigure::sumk_wh, QStringLiteral("117"));
        for (const char* e : kMainExercises) {
            const QString ex = QString::fromLatin1(e);
            textCell(row, values, maz.KeyFigureText(TKeyFigure::avgwh, ex, 0));
            QString share;
            // An exercise share is its total repetitions over the K 1-7 total: 300 of 1200 gives
            // 25. When the total is 0 the cell stays empty and the value is NULL.
            if (all > 0)
                share = FloatToDezText(0, maz.KeyFigureInt(TKeyFigure::sumwh, ex) / double(all) * 100);
            textCell(row, values, share);
        }
        const QString k17 = maz.KeyFigureText(TKeyFigure::avgk_wh, QStringLiteral("117"), 0);
        row.Cell(k17);
        // A K 1-7 average of 0, or one that does not parse, is left out of the column's mean.
        values << (StrToIntDef(k17, 0) > 0 ? sqlInt(k17) : QStringLiteral("NULL"));
    }

    // Units per week were kept in tenths; shown with the decimal comma like
    // every number of the reports.
    QString AverageText(int k, const QString& average) const override
    {
        // Column 0 holds the units in tenths, so the AVG is divided by 10 again and shown with one
        // decimal.
        if (k == 0)
            return FloatToDezText(1, TextToFloat(average) / 10);
        return TVolumeTable::AverageText(k, average);
    }
};

class TComplexTable : public TVolumeTable {
public:
    explicit TComplexTable(TMysqlObj& db)
        : TVolumeTable(QStringLiteral("Umfangskennziffern in den Übungskomplexen (Wh/Wo)"), 19, db)
    {
        // The header row has 20 columns: Name, seven complexes of two each, then K 1-5 with three
        // (Wh, %, t) and K 1-7 with two (Wh, t). These line up with the 16 pairs and single
        // figures that Cells writes.
        QString r1 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>") + head(QStringLiteral("Name"), 1, 2);
        QString r2 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>");
        for (int k = 1; k <= 7; ++k) {
            r1 += head(QStringLiteral("K ") + QString::number(k), 2);
            r2 += QStringLiteral("<TD>Wh</TD><TD>%</TD>");
        }
        r1 += head(QStringLiteral("K 1-5"), 3) + head(QStringLiteral("K 1-7"), 2);
        r2 += QStringLiteral("<TD>Wh</TD><TD>%</TD><TD>t</TD><TD>Wh</TD><TD>t</TD>");
        Lines << r1 + QStringLiteral("</TR>") << r2 + QStringLiteral("</TR>");
    }

protected:
    void Cells(TMazObj& maz, THtmlRow& row, QStringList& values) override
    {
        // Unlike the main exercise table, the base of the shares here is the weekly K 1-7 average
        // and not the total.
        const int all = maz.KeyFigureInt(TKeyFigure::avgk_wh, QStringLiteral("117"));
        for (const char* c : {"101", "102", "103", "104", "105", "106", "107", "115"}) {
            const QString code = QString::fromLatin1(c);
            const QString wh = maz.KeyFigureText(TKeyFigure::avgk_wh, code, 0);
            textCell(row, values, wh);
            const int part = StrToIntDef(wh, 0);
            // The share exists only when the complex's value and the base have the same sign and
            // neither is 0. For example, 150 of 600 gives 25. The product is taken in 64 bits, so
            // large values cannot overflow it.
            textCell(row, values, qint64(part) * all > 0 ? FloatToDezText(0, part / double(all) * 100) : QString());
        }
        // These three fill the "t" column of K 1-5 and the Wh and t columns of K 1-7.
        positiveCell(maz, row, values, TKeyFigure::avgk_t, QStringLiteral("115"));
        positiveCell(maz, row, values, TKeyFigure::avgk_wh, QStringLiteral("117"));
        positiveCell(maz, row, values, TKeyFigure::avgk_t, QStringLiteral("117"));
    }

private:
    // A figure with 0 decimals, averaged only where it is above 0.
    static void positiveCell(TMazObj& maz, THtmlRow& row, QStringList& values, TKeyFigure figure,
                             const QString& code)
    {
        // The cell shows the engine's text even for 0. Only values above 0 enter the average.
        const double v = maz.KeyFigure(figure, code);
        const QString text = maz.KeyFigureText(figure, code, 0);
        row.Cell(text);
        values << (v > 0 ? sqlInt(text) : QStringLiteral("NULL"));
    }
};

class TAbilityTable : public TVolumeTable {
public:
    explicit TAbilityTable(TMysqlObj& db)
        : TVolumeTable(QStringLiteral("Umfangskennziffern in den Fähigkeitskomplexen (Wh/Wo)"), 10, db)
    {
        QString r1 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>") + head(QStringLiteral("Name"), 1, 2);
        QString r2 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>");
        for (const char* h : {"Bewegungsfertigkeit<br>(K1,K2,K7)", "Schnellkraftfähigkeit<br>(K1,K2,K3,K7)",
                              "Maximalkraftfähigkeit<br>(K4,K5,K6)", "Reissen", "Stossen"}) {
            r1 += head(QString::fromUtf8(h), 2);
            r2 += QStringLiteral("<TD>Wh</TD><TD>%</TD>");
        }
        Lines << r1 + QStringLiteral("</TR>") << r2 + QStringLiteral("</TR>");
    }

protected:
    void Cells(TMazObj& maz, THtmlRow& row, QStringList& values) override
    {
        // Each group's weekly repetitions are the sum of its codes' weekly averages. The last two
        // groups are the single codes 1 and 3, headed Reissen and Stossen.
        static const QStringList groups[] = {{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("107")},
                                             {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                                              QStringLiteral("107")},
                                             {QStringLiteral("104"), QStringLiteral("105"), QStringLiteral("106")},
                                             {QStringLiteral("1")},
                                             {QStringLiteral("3")}};
        const int all = maz.KeyFigureInt(TKeyFigure::avgk_wh, QStringLiteral("117"));
        for (const QStringList& g : groups) {
            int wh = 0;
            for (const QString& code : g)
                wh += maz.KeyFigureInt(TKeyFigure::avgk_wh, code);
            // The sum is always written as a number, so an athlete without repetitions in a group
            // shows 0, and that 0 enters the column's average.
            textCell(row, values, QString::number(wh));
            // A share is written only when the sum and the base are both nonzero and of the same
            // sign, with the same rule as in TComplexTable.
            textCell(row, values, qint64(wh) * all > 0 ? FloatToDezText(0, wh / double(all) * 100) : QString());
        }
    }
};

// --- intensity tables (art "intensitaet") ------------------------------------------------------------

// Four exercises with seven key figures each, averaged by cell position
// through a statistics object (0 where no athlete has a value).
class TIntensityTable : public TGroupTable {
public:
    explicit TIntensityTable(const QStringList& exercises) : m_exercises(exercises)
    {
        Lines << QStringLiteral("<BR><CENTER>") << kGridOpen;
        // Name and Bez. span all three header rows. Each exercise then spans seven columns: three
        // under Mhg and four under BW.
        QString r1 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF><TD rowspan=3>Name</TD><TD rowspan=3>Bez.</TD>");
        QString r2 = QStringLiteral("<TR class=n_fett bgColor=#FFFFFF>");
        QString r3 = QStringLiteral("<TR class=k_fett bgColor=#FFFFFF>");
        for (const QString& ex : m_exercises) {
            r1 += QStringLiteral("<TD colspan=7>TÜ ") + ex + QStringLiteral("</TD>");
            r2 += QStringLiteral("<TD colspan=3>Mhg</TD><TD colspan=4>BW</TD>");
            r3 += QStringLiteral("<TD>Ab</TD><TD>SG</TD><TD>Max</TD><TD>30</TD><TD>SG</TD><TD>Max</TD><TD>SG</TD>");
        }
        Lines << r1 + QStringLiteral("</TR>") << r2 + QStringLiteral("</TR>") << r3 + QStringLiteral("</TR>");
    }

    void Athlete(TMazObj& maz, const QString& name) override
    {
        // the key figure and the decimals of each position of an exercise
        // block; -1: the integer part, cut
        static const struct {
            TKeyFigure figure;
            int decimals;
        } cells[] = {{TKeyFigure::avgmhg, 0}, {TKeyFigure::avgsg, 1}, {TKeyFigure::maxmhg, 0}, {TKeyFigure::bw30, 0},
                     {TKeyFigure::sg30, 1},   {TKeyFigure::maxbw, -1}, {TKeyFigure::maxbwsg, 0}};
        THtmlRow row(QStringLiteral("n"));
        // The "Bez." column shows the athlete's target for the first exercise of the table only.
        row.Cell(html(name), QStringLiteral("n_left")).Cell(maz.TargetText(m_exercises.value(0)));
        // position runs from 1 to 28 over the four exercises of seven cells each. It is the key of
        // each cell's mean in m_stat.
        int position = 0;
        for (const QString& ex : m_exercises)
            for (const auto& c : cells) {
                ++position;
                const double v = maz.KeyFigure(c.figure, ex);
                // A figure without a value leaves its cell empty and stays out of that position's
                // mean.
                if (std::isnan(v)) {
                    row.Cell(QString());
                    continue;
                }
                m_stat.Add(QString::number(position), v);
                row.Cell(FloatToDezText(c.decimals, v));
            }
        Lines << row.Line();
    }

    void Finish() override
    {
        THtmlRow row(QStringLiteral("n_fett"));
        row.Cell(QString()).Cell(kAverage);
        const int positions = 7 * int(m_exercises.size());
        for (int p = 1; p <= positions; ++p) {
            // The SG columns get one decimal in the average row. These are the 2nd, 5th and 7th
            // cells of each block, so p % 7 is 2, 5 or 0. For example, p = 14 is the last SG
            // column of the second exercise.
            const int m = p % 7;
            row.Cell(FloatToDezText(m == 0 || m == 2 || m == 5 ? 1 : 0, m_stat.Mean(QString::number(p))));
        }
        Lines << row.Line() << kGridClose;
    }

private:
    QStringList m_exercises;
    TStatistikObj m_stat;
};

}  // namespace

// --- the report ------------------------------------------------------------------------

TGruppenanalyseReport::TGruppenanalyseReport(const TGruppenanalyseParams& params, TMazObj& maz,
                                             TReportSession& session, QStringList& page)
    : m_params(params), m_maz(maz), m_session(session), m_page(page)
{
}

// The athletes linked to the macrocycle, neither deleted nor deselected, ordered by gew. On a
// query error the list is empty, and runTables then reports that no athletes are chosen.
QVector<TGroupAthlete> TGruppenanalyseReport::Athletes()
{
    QVector<TGroupAthlete> list;
    // read whole before any athlete is loaded; the engine's statements run
    // on connections of its own
    TMysqlObj& db = m_session.Db();
    // Fields 1 and 2 are spid and name. They are taken from sp through a LEFT JOIN on the
    // athlete's id.
    db.Query(QStringLiteral("SELECT sp.spid,sp.name FROM maz_sp LEFT JOIN sp ON (sp.spid=maz_sp.spid) WHERE mazid=")
             + TMysqlObj::Quote(m_maz.Mazid())
             + QStringLiteral(" AND maz_sp.del=\"N\" AND maz_sp.auswahl=\"Y\" ORDER BY gew"));
    if (db.LastError().isEmpty())
        while (db.Next())
            list.append({db.Field(1), db.Field(2)});
    return list;
}

void TGruppenanalyseReport::title()
{
    m_page << QStringLiteral("<CENTER><TABLE class=border_1_1 border=0 cellspacing=1 cellpadding=4 width=450>");
    m_page << QStringLiteral("<TR><TD class=g_fett>Abschnittsanalyse</TD></TR>");
    // A nonzero sex gives "Frauen", zero gives "Männer". The value is escaped before it goes into
    // the cell.
    const QString maz = m_session.Db().QueryValue(QStringLiteral("SELECT CONCAT(bez,\" \",IF(sex,\"Frauen\",\"Männer\")) FROM maz WHERE id=")
                                + TMysqlObj::Quote(m_maz.Mazid()));
    m_page << QStringLiteral("<TR><TD class=n>") + html(maz) + QStringLiteral("</TD></TR>");
    m_page << QStringLiteral("</TABLE></CENTER>") << QStringLiteral("<BR>");
}

// The engine settings must come first. runTables takes the macrocycle and the competition-week
// flag from the engine, and IntensityTables takes the reference from it. Any other kind leaves the
// page with only the title block.
void TGruppenanalyseReport::Build()
{
    m_maz.SetMazid(m_params.Mazid);
    m_maz.SetWkwo(m_params.WithCompetitionWeek);
    m_maz.SetBezug(m_params.Reference);
    title();
    const QString& art = m_params.Kind;
    if (art == QLatin1String("gesamt")) {
        const QString exercise = m_params.Exercise.trimmed();
        // When the complexes are chosen they win over an exercise. With neither, nothing follows
        // the title.
        if (m_params.Complexes)
            GroupComplexTables();
        else if (!exercise.isEmpty())
            GroupExerciseTables(exercise);
    } else if (art == QLatin1String("umfang")) {
        VolumeTables();
    } else if (art == QLatin1String("intensitaet")) {
        IntensityTables();
    }
}

void TGruppenanalyseReport::runTables(const QVector<TGroupTable*>& tables, bool framework)
{
    // Read once before any OpenMaz, so every load below opens the same macrocycle with the same
    // setting.
    const QString mazid = m_maz.Mazid();
    const bool wkwo = m_maz.Wkwo();
    const QVector<TGroupAthlete> athletes = Athletes();
    // The message is written, but the tables still follow with their header rows and an average
    // row.
    if (athletes.isEmpty())
        m_page << QStringLiteral("<CENTER><FONT class=n_fett>Für diesen MAZ sind keine Sportler ausgewählt.</FONT>"
                                 "</CENTER><BR>");
    if (framework) {
        // the framework plan: the macrocycle's id in place of the athlete
        m_maz.OpenMaz(mazid, QStringLiteral("0"), QStringLiteral("S"), mazid, wkwo);
        TFrameworkWeeks weeks;
        weeks.Count = m_maz.WeekCount(TWeekCount::ges);
        weeks.Wo = WeekLabels(m_maz);
        m_maz.FirstValue(TSeries::wklg, QString(), 0);
        weeks.Wklg = m_maz.Werteliste();
        m_maz.FirstValue(TSeries::bel, QString(), 0);
        weeks.Bel = m_maz.Werteliste();
        // Every table takes its framework rows now, while the plan is the engine's load. The first
        // athlete's OpenMaz replaces it.
        for (TGroupTable* t : tables)
            t->Framework(m_maz, weeks);
    }
    // the data kind of the athletes' rows: ITP targets or actual training
    const QString kind = m_params.Spi == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("I");
    // Each athlete is loaded exactly once, and every table reads its row from that load before the
    // next athlete is opened.
    for (const TGroupAthlete& a : athletes) {
        m_maz.OpenMaz(a.spid, QStringLiteral("0"), kind, mazid, wkwo);
        for (TGroupTable* t : tables)
            t->Athlete(m_maz, a.name);
    }
    // Finish runs in table order, so the volume tables' server statements run one after another,
    // and the page gets the tables in the order of the vector.
    for (TGroupTable* t : tables) {
        t->Finish();
        m_page << t->Lines;
    }
}

// Nine week tables of the complexes' weekly repetitions. Only K 1-7 (117) and K 1-5 (115) show the
// framework plan's row.
void TGruppenanalyseReport::GroupComplexTables()
{
    static const char* const groups[][2] = {{"K 1-7", "117"}, {"K 1-5", "115"}, {"K 1", "101"},
                                            {"K 2", "102"},   {"K 3", "103"},   {"K 4", "104"},
                                            {"K 5", "105"},   {"K 6", "106"},   {"K 7", "107"}};
    static const TWeekTable::TFigure figures[3] = {
        {TKeyFigure::sumk_wh, 0}, {TKeyFigure::avgk_wh, 0}, {TKeyFigure::regk_wh, 0}};
    // The tables live in owned until runTables has appended their lines, and tables passes them on
    // as plain pointers.
    std::vector<std::unique_ptr<TGroupTable>> owned;
    QVector<TGroupTable*> tables;
    for (const auto& g : groups) {
        const QString code = QString::fromLatin1(g[1]);
        const bool ro = code == QLatin1String("117") || code == QLatin1String("115");
        owned.push_back(std::make_unique<TWeekTable>(
            heading(QStringLiteral("Umfangskennziffern ") + QString::fromLatin1(g[0]) + QStringLiteral(" (Wh/Wo)")),
            TSeries::k_wh, code, false, ro, figures));
        tables << owned.back().get();
    }
    runTables(tables, true);
    m_page << legend(kWhLegend);
}

void TGruppenanalyseReport::GroupExerciseTables(const QString& exercise)
{
    using TFigures = TWeekTable::TFigure[3];
    const QString u = html(exercise);
    // Regression figures get one decimal. The sums, averages and maxima are whole numbers.
    const TFigures wh = {{TKeyFigure::sumwh, 0}, {TKeyFigure::avgwh, 0}, {TKeyFigure::regwh, 1}};
    const TFigures mhg = {{TKeyFigure::maxmhg, 0}, {TKeyFigure::avgmhg, 0}, {TKeyFigure::regmhg, 1}};
    const TFigures bw = {{TKeyFigure::maxbw, 0}, {TKeyFigure::bw30, 0}, {TKeyFigure::regbw, 1}};
    auto title = [](const QString& text) { return QStringLiteral("<BR>") + heading(text) + QStringLiteral("<BR>"); };
    // The repetitions table has no framework row, while the MHG and BW tables show one. The
    // escaped exercise is used only in the titles, and the engine gets the text unchanged.
    TWeekTable whTable(title(QStringLiteral("Umfangskennziffern WH/WO TÜ ") + u), TSeries::wh, exercise, true, false,
                       wh);
    TWeekTable mhgTable(title(QStringLiteral("Intensitätskennziffern MHG TÜ ") + u), TSeries::mhg, exercise, true,
                        true, mhg);
    TWeekTable bwTable(title(QStringLiteral("Intensitätskennziffern BW TÜ ") + u), TSeries::bw_sg_anz, exercise,
                       true, true, bw);
    runTables({&whTable, &mhgTable, &bwTable}, true);
    m_page << legend(kWhLegend);
    m_page << QStringLiteral("<BR>")
                  + legend(QStringLiteral("Mhg: 1) max. Wo.-Mhg; 2) Abschnitts-Mhg; 3) durchschnittl. Zuwachs von "
                                          "Woche zu Woche (Regression)"));
    m_page << QStringLiteral("<BR>")
                  + legend(QStringLiteral("BW: 1) max. BW; 2) Mhg der 30 höchsten Versuche; 3) durchschnittl. Zuwachs "
                                          "von Woche zu Woche (Regression)"));
}

void TGruppenanalyseReport::VolumeTables()
{
    // The volume tables share the second connection for their temporary table, and the athlete
    // list is read on the first.
    TMysqlObj& db = m_session.Db2();
    TMainExerciseTable main(db);
    TComplexTable complexes(db);
    TAbilityTable abilities(db);
    // Volume tables have no framework rows, so the plan is not loaded.
    runTables({&main, &complexes, &abilities}, false);
}

void TGruppenanalyseReport::IntensityTables()
{
    m_page << heading(QStringLiteral("Intensitätskennziffern in den Haupttrainingsübungen"));
    // A reference other than "ziel" or "wk" adds no subheading.
    if (m_maz.Bezug() == QLatin1String("ziel"))
        m_page << QStringLiteral("<BR>") + heading(QStringLiteral("Bezug zur MAZ-Zielstellung"));
    else if (m_maz.Bezug() == QLatin1String("wk"))
        m_page << QStringLiteral("<BR>") + heading(QStringLiteral("Bezug zur MAZ-Wettkampfleistung"));
    // Three tables of four exercise codes each. Each code's seven key figures fill one block of
    // columns.
    TIntensityTable t1(QStringList{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("13"), QStringLiteral("22")});
    TIntensityTable t2(QStringList{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("14")});
    TIntensityTable t3(
        QStringList{QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("26")});
    runTables({&t1, &t2, &t3}, false);
    m_page << QStringLiteral("<BR><CENTER>");
}

// All macrocycles that are not deleted, latest end week first. MazItems turns the selected columns
// into the chooser items.
QVector<TIdItem> GroupMazItems(TMysqlObj& db)
{
    return MazItems(db, QStringLiteral("SELECT von,bis,bez,kbez,sex,maz.id FROM maz WHERE del=\"N\" ORDER BY bis DESC"));
}

void BuildReportBody(const TGruppenanalyseParams& params, const TPageSettings&, TReportSession& session,
                     QStringList& page)
{
    // Each build gets a new engine from the session. It is freed when the build returns, so no
    // load carries over between builds.
    const std::unique_ptr<TMazObj> maz = session.NewEngine();
    TGruppenanalyseReport(params, *maz, session, page).Build();
}
