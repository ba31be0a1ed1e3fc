// libFuzzer target: a JPL DE binary file as raw bytes through TDEFile's header
// reading, then State, BodyState, MoonState and Block at the file's own first,
// middle and last JD and at a time taken from the input. Any exception other
// than EMiravelError, any crash and any read outside a buffer
// (AddressSanitizer) is a finding.
// Built and run by tools/fuzz/run_defile_fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzScratch.hpp"
#include "common/Errors.hpp"
#include "sources/DEFile.hpp"

using namespace mv;
using mv::fuzz::Try;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& file = fuzz::ScratchFile("defile", ".405");
    if (!fuzz::WriteScratch(file, data, size)) return 0;
    const double frac = fuzz::TailFraction(data, size);
    try {
        TDEFile f(file);
        const double first = f.FirstJD(), last = f.LastJD();
        const double times[] = {first, last, first + (last - first) * 0.5, first + (last - first) * frac,
                                first + f.Span() * 1.5};
        for (double t : times) {
            for (std::int32_t body = -1; body <= 13; ++body) {
                Try([&] {
                    volatile Extended x = f.State(body, t)[5];
                    (void)x;
                });
                Try([&] {
                    volatile Extended x = f.BodyState(body, body & 1, body & 2, t, body & 4)[0];
                    (void)x;
                });
            }
            Try([&] {
                volatile Extended x = f.MoonState(2, t)[3];
                (void)x;
            });
        }
        for (std::int32_t k = -1; k <= f.RecordCount() + 1 && k < 8; ++k) Try([&] { (void)f.Block(k); });
        (void)f.TitleLine(1);
        for (std::int32_t i = 0; i < f.ConstantCount(); ++i) (void)f.ConstantValue(i);
    } catch (const EMiravelError&) {
    }
    return 0;
}
