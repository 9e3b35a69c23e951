// Week and date texts as they are typed: every conversion ends, and a week
// that converts to a date gives a date the database can hold.

#include "fuzz_input.h"
#include "mysqlobj.h"
#include "dates.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const QString text = in.Rest();

    const QDate monday = WeekToDate(text).date();
    if (!monday.isValid() || monday.year() < 1000 || monday.year() > 10000)
        std::abort();
    WeekOfDate(monday);
    const QDate date = StrToDate(text);
    if (date.isValid() && (date.year() < 1000 || date.year() > 9999))
        std::abort();
    WeekOfDate(date);
    DateToStr(date);
    TMysqlObj::DateToSql(text);
    TMysqlObj::WeekToSql(text);
    TMysqlObj::SqlToDate(text);
    TMysqlObj::SqlToWeek(text);
    TMysqlObj::SqlToDateTime(text);
    TMysqlObj::DateTimeToSql(text);
    return 0;
}
