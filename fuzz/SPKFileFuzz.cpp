// libFuzzer target: an SPK kernel as raw bytes through TSPKFile (file record,
// summary chain, segments) and TSPKSource (bodies, chains, notes), then the
// states of every segment and of the source's bodies at the kernel's own
// first, middle and last JD and at a time taken from the input. Any
// exception other than EMiravelError, any crash, any read outside a buffer
// (AddressSanitizer) and any allocation beyond the file's own size is a
// finding. Built and run by tools/fuzz/run_spk_fuzz.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/Errors.hpp"
#include "sources/SPKFile.hpp"
#include "sources/SPKSource.hpp"

using namespace mv;

namespace {

const std::string& ScratchFile()
{
    static const std::string path = "/tmp/mv_spk_fuzz_" + std::to_string(::getpid()) + ".bsp";
    return path;
}

template <class F>
void Try(F&& f)
{
    try {
        f();
    } catch (const EMiravelError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen(ScratchFile().c_str(), "wb");
    if (out == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    double frac = 0.5;
    if (size >= 8) {
        std::uint64_t u;
        std::memcpy(&u, data + size - 8, 8);
        frac = static_cast<double>(u % 1000003u) / 1000003.0;
    }
    Try([&] {
        TSPKFile k(ScratchFile());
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
        TSPKSource s({ScratchFile()});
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
