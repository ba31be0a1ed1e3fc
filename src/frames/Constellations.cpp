// Constellation lookup (N. G. Roman 1987, B1875.0 boundary table). The name
// lists and the table itself are generated (tools/constellations).
#include "frames/Constellations.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

namespace {

std::string_view Entry(const std::array<std::string_view, kConstellationCount>& list, int n)
{
    if (n < 1 || n > kConstellationCount) return {};
    return list[static_cast<std::size_t>(n - 1)];
}

}  // namespace

std::string_view ConstellationAbbreviation(int n)
{
    return Entry(ConstellationAbbreviations(), n);
}
std::string_view ConstellationName(int n)
{
    return Entry(ConstellationNames(), n);
}
std::string_view ConstellationGenitive(int n)
{
    return Entry(ConstellationGenitives(), n);
}

int ConstellationB1875(Extended raSeconds, Extended decArcsec)
{
    if (!std::isfinite(raSeconds) || !std::isfinite(decArcsec)) return 0;
    Extended a = std::fmod(raSeconds, 86400.0L);
    if (a < 0.0L) a += 86400.0L;
    if (a >= 86400.0L) a = 0.0L;  // -tiny + 86400 rounds up to 86400
    const std::span<const TConstellationBoundary> rows = ConstellationBoundaries();
    if (!(std::fabs(decArcsec) < 1e15L)) {
        for (const TConstellationBoundary& row : rows)
            if (row.LowRA <= a && a < row.HighRA && decArcsec > row.LowDec) return row.Number;
        return 0;
    }
    // The bounds are integers, so the tests hold exactly for the integer parts:
    // L <= a and a < H for floor(a), dec > D for ceil(dec).
    const long long ra = IntegralToInt64(FloorExact(a));
    const long long dec = IntegralToInt64(-FloorExact(-decArcsec));
    // The table runs from north to south (LowDec never increases): the rows
    // whose LowDec is not below dec, which never match, form its head.
    static const bool southward = std::is_sorted(
        rows.begin(), rows.end(),
        [](const TConstellationBoundary& x, const TConstellationBoundary& y) { return x.LowDec > y.LowDec; });
    auto first = rows.begin();
    if (southward)
        first = std::partition_point(rows.begin(), rows.end(),
                                     [dec](const TConstellationBoundary& row) { return row.LowDec >= dec; });
    for (auto it = first; it != rows.end(); ++it)
        if (it->LowRA <= ra && ra < it->HighRA && dec > it->LowDec) return it->Number;
    return 0;
}

int Constellation(Extended ra, Extended dec, Extended t)
{
    if (!std::isfinite(ra) || !std::isfinite(dec) || !std::isfinite(t)) return 0;
    TVector v = ToRectangular({ra, dec, 1.0L});
    Precess(v, +1, t);       // equinox of t -> J2000
    Precess(v, -1, kB1875);  // J2000 -> B1875.0
    const TVector s = ToSpherical(v);
    return ConstellationB1875(s[0] * (43200.0L / kPi), s[1] * (648000.0L / kPi));
}

}  // namespace mv
