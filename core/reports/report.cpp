#include "report.h"

#include "html.h"
#include "konst.h"
#include "mysqlobj.h"
#include "numbers.h"

#include <QHash>

namespace {

QHash<int, TReportBody>& bodies()
{
    static QHash<int, TReportBody> table;
    return table;
}

int bodyKey(quint8 kind, int variant)
{
    return kind * 16 + variant;
}

}  // namespace

void RegisterReportBody(quint8 kind, int variant, TReportBody body)
{
    bodies().insert(bodyKey(kind, variant), std::move(body));
}

TReportBody ReportBody(quint8 kind, int variant)
{
    return bodies().value(bodyKey(kind, variant));
}

TReportEngine& ReportEngine()
{
    static TReportEngine engine;
    return engine;
}

QStringList ReportPage(quint8 kind, int variant)
{
    QStringList page;
    QStringList* previous = HtmlPage;
    HtmlPage = &page;
    const TReportEngine& engine = ReportEngine();
    TReportContext context;
    context.Kind = kind;
    context.Variant = variant;
    context.Maz = engine.Create ? engine.Create() : nullptr;
    HtmlHead();
    if (const TReportBody body = ReportBody(kind, variant))
        body(context);
    HtmlPage = &page;
    HtmlFoot();
    if (context.Maz && engine.Free)
        engine.Free(context.Maz);
    HtmlPage = previous;
    return page;
}

QVector<TIdItem> MazItems(TMysqlObj& db, const QString& sql)
{
    QVector<TIdItem> items;
    db.Query(sql);
    if (!db.LastError().isEmpty())
        return items;
    while (db.Next())
        items.append(MazItem(db.Field(2), db.Field(3), StrToIntDef(db.Field(5), -1), db.Field(6)));
    return items;
}

TIdItem MazItem(const QString& bis, const QString& bez, int sex, const QString& id)
{
    return {TMysqlObj::SqlToWeek(bis) + QLatin1Char(' ') + bez + QLatin1Char(' ') + SexNames.value(sex), id};
}
