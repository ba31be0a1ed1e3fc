// libFuzzer target: an SPK kernel as raw bytes through TSPKFile (file record,
// summary chain, segments) and TSPKSource (bodies, chains, notes), then the
// states of every segment and of the source's bodies at the kernel's own
// first, middle and last JD and at a time taken from the input. Any
// exception other than EMiravelError, any crash, any read outside a buffer
// (AddressSanitizer) and any allocation beyond the file's own size is a
// finding. Built and run by tools/fuzz/run_spk_fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzScratch.hpp"
#include "common/Errors.hpp"
#include "sources/SPKFile.hpp"
#include "sources/SPKSource.hpp"

using namespace mv;
using mv::fuzz::Try;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& file = fuzz::ScratchFile("spk", ".bsp");
    if (!fuzz::WriteScratch(file, data, size)) return 0;
    const double frac = fuzz::TailFraction(data, size);
    Try([&] {
        TSPKFile k(file);
        const double first = k.FirstJD(), last = k.LastJD();
        for (std::size_t i = 0; i < k.Segments().size() && i < 64; ++i) {
            const TSPKSegment& s = k.Segments()[i];
            const double a = 2451545.0 + s.StartET / 86400.0, b = 2451545.0 + s.EndET / 86400.0;
            for (double t : {a, b, a + (b - a) * frac, first + (last - first) * 0.5})
                Try([&] {
                    volatile Extended x = k.State(i, t, (i & 1) != 0)[3];
                    (void)x;
                });
        }
    });
    Try([&] {
        TSPKSource s({file});
        s.TimeIsET = 1;
        s.EvaluateDeltaT = 0;
        const double times[] = {s.FirstJD, s.LastJD, s.FirstJD + (s.LastJD - s.FirstJD) * frac};
        for (double t : times)
            for (std::int32_t body = -1; body <= 14; ++body) {
                s.Frame = static_cast<std::uint8_t>(body & 1);
                s.EquinoxJ2000 = static_cast<std::uint8_t>((body >> 1) & 1);
                Try([&] {
                    s.Compute(body, t);
                    volatile Extended x = s.Position[0];
                    (void)x;
                });
            }
    });
    return 0;
}
