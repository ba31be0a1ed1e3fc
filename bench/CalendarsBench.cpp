// Speed of the calendars: one new instant per call, as the result grid's local
// calendar column and the conversion dialog use them.
#include <benchmark/benchmark.h>

#include <memory>

#include "time/CalendarConversion.hpp"
#include "time/Calendars.hpp"

using namespace mv;

namespace {

std::unique_ptr<TCalendar> Make(int kind)
{
    switch (kind) {
        case 0:
            return std::make_unique<TJulianGregorianCal>();
        case 1:
            return std::make_unique<TGregorianCal>();
        case 2:
            return std::make_unique<TJulianCal>();
        case 3:
            return std::make_unique<TMoslemCal>();
        case 4:
            return std::make_unique<THebrewCal>();
        case 5:
            return std::make_unique<TEgyptianCal>();
        case 6:
            return std::make_unique<TCopticCal>();
        default:
            return std::make_unique<TMayanCal>();
    }
}

// SetCalendarJD (date fields of a new day) and the date text.
void BM_SetCalendarJD(benchmark::State& state)
{
    auto cal = Make(static_cast<int>(state.range(0)));
    state.SetLabel(cal->Name());
    Extended jd = 625700.3L;
    for (auto _ : state) {
        jd += 3.37L;
        if (jd > 2816000.0L) jd = 625700.3L;
        cal->SetCalendarJD(jd);
        benchmark::DoNotOptimize(cal->Day());
    }
}
BENCHMARK(BM_SetCalendarJD)->DenseRange(0, 7);

void BM_GetText(benchmark::State& state)
{
    auto cal = Make(static_cast<int>(state.range(0)));
    state.SetLabel(cal->Name());
    cal->SetCalendarJD(2451545.3L);
    for (auto _ : state) benchmark::DoNotOptimize(cal->GetText());
}
BENCHMARK(BM_GetText)->DenseRange(0, 7);

// All eight rows of the conversion for a new JD.
void BM_ConversionRows(benchmark::State& state)
{
    TCalendarConversion conv;
    Extended jd = 625700.3L;
    for (auto _ : state) {
        jd += 3.37L;
        if (jd > 2816000.0L) jd = 625700.3L;
        conv.SetJD(jd);
        benchmark::DoNotOptimize(conv.Rows());
    }
}
BENCHMARK(BM_ConversionRows);

}  // namespace

BENCHMARK_MAIN();
