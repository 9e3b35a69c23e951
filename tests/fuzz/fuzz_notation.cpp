// The load-step notation: decoding any stored text, its summaries, scaling
// with any ratio, and encoding any editor values must neither crash nor
// produce a text whose steps read back as other values.

#include "fuzz_input.h"
#include "laststufen.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const double ratio = in.Take<double>();
    const int step = in.Take<int>();
    TLoadStepEdit edit{in.Take<double>(), in.Take<double>(), in.Take<double>(), in.Take<double>()};
    const QString text = in.Rest();

    const QVector<TLoadStep> steps = DecodeLoadSteps(text);
    for (TSummaryVariant v : {TSummaryVariant::EntryRow, TSummaryVariant::WeekBox, TSummaryVariant::History,
                              TSummaryVariant::Engine})
        LoadStepSummary(steps, v);
    ScaleLoadSteps(text, ratio, step);

    // whatever the editors hold, the encoded steps read back as themselves
    const QString encoded = EncodeLoadSteps({edit, edit});
    const QVector<TLoadStep> back = DecodeLoadSteps(encoded);
    for (const TLoadStep& s : back)
        if (LoadStepText(s).size() != 9 || s.kg > 9999 || s.sg > 99 || s.anz > 99 || s.ug > 9)
            std::abort();
    if (!encoded.isEmpty() && (back.size() != 2 || LoadStepText(back[0]) + QLatin1Char(';') + LoadStepText(back[1]) != encoded))
        std::abort();
    return 0;
}
