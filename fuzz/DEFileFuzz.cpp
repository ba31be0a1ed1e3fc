// libFuzzer target: a JPL DE binary file as raw bytes through TDEFile's header
// reading, then State, BodyState, MoonState and Block at the file's own first,
// middle and last JD and at a time taken from the input. Any exception other
// than EMiravelError, any crash and any read outside a buffer
// (AddressSanitizer) is a finding.
// Built and run by tools/fuzz/run_defile_fuzz.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/Errors.hpp"
#include "sources/DEFile.hpp"

using namespace mv;

namespace {

const std::string& ScratchFile()
{
    static const std::string path = "/tmp/mv_defile_fuzz_" + std::to_string(::getpid()) + ".405";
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

    // A fraction of the span from the input's last 8 bytes.
    double frac = 0.5;
    if (size >= 8) {
        std::uint64_t u;
        std::memcpy(&u, data + size - 8, 8);
        frac = static_cast<double>(u % 1000003u) / 1000003.0;
    }
    try {
        TDEFile f(ScratchFile());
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
