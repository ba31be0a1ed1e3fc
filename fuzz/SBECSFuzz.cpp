// libFuzzer target: a small-body data file as raw bytes through Load, then
// Compute, StateAt and Magnitude at the file's own times and at a time taken
// from the input. Any exception other than EMiravelError, any crash and any
// read outside a buffer (AddressSanitizer) is a finding.
// Built and run by tools/fuzz/run_sbec_fuzz.sh.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzScratch.hpp"
#include "common/Errors.hpp"
#include "sources/SBECS.hpp"

using namespace mv;

namespace {

void Try(TSBEC& sb, Extended t, std::uint8_t flags)
{
    sb.Frame = flags & 1;
    sb.Equinox = (flags >> 1) & 1;
    sb.UseET = (flags >> 2) & 1;
    sb.DistUnit = (flags >> 3) & 1;
    try {
        sb.Compute(t);
        volatile Extended m = sb.Magnitude(sb.Spherical[2] > 0 ? sb.Spherical[2] : 1.0L);
        (void)m;
    } catch (const EMiravelError&) {
    }
    try {
        TVector p, v;
        sb.StateAt((flags & 16) != 0, t, p, v);
    } catch (const EMiravelError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TSBECHeader h;
    (void)DecodeSBECHeader(data, size, h);

    const std::string& file = fuzz::ScratchFile("sbec", ".mvd");
    if (!fuzz::WriteScratch(file, data, size)) return 0;

    try {
        (void)TSBEC::IsDataFile(file);
    } catch (const EMiravelError&) {
    }
    TSBEC sb;
    sb.Load(file);
    if (!sb.Assigned) return 0;

    const std::uint8_t flags = size > 0 ? data[size - 1] : 0;
    double tail = 0.0;
    if (size >= 9) std::memcpy(&tail, data + size - 9, 8);
    Try(sb, sb.JDStart, flags);
    Try(sb, sb.JDEnd, flags);
    Try(sb, (sb.JDStart + sb.JDEnd) / 2, flags);
    Try(sb, tail, flags);
    const int rows = std::min(sb.Header().RecordCount, 4);
    for (int k = 0; k < rows; ++k) {
        const auto& r = sb.Header().RecordRange[static_cast<std::size_t>(k)];
        Try(sb, r[0], flags);
        Try(sb, (static_cast<Extended>(r[0]) + r[1]) / 2, static_cast<std::uint8_t>(flags ^ 0x1F));
        Try(sb, r[1], flags);
    }
    return 0;
}
