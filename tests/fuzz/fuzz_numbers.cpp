// Numbers as typed and as shown: text to number and back, rounding, list
// fields, and the database's code page.

#include "fuzz_input.h"
#include "numbers.h"
#include "lists.h"
#include "windows1252.h"
#include "zusatzinfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const double value = in.Take<double>();
    const int decimals = in.Take<int8_t>();
    const int field = in.Take<int8_t>();
    const qint64 stored = in.Take<qint64>();
    const QString text = in.Rest();

    FloatToDezText(decimals, value);
    RoundHalfEven(value);
    TextToFloat(text);
    TextToInt(text);
    ListCount(text);
    ListField(text, field, true);
    ListFieldFloat(text, field);
    InList(text, ListField(text, 1));
    SepField(QLatin1Char('/'), text, field);
    ZusatzinfoValueText(stored, decimals);
    ZusatzinfoStoredValue(text, decimals);
    ZusatzinfoAggregate(text);

    // every storable text round-trips through the code page
    const QString storable = StorableText(text);
    const QByteArray bytes = ToWindows1252(storable);
    if (FromWindows1252(bytes.constData(), bytes.size()) != storable)
        std::abort();
    return 0;
}
