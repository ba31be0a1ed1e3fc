// Integer parts of 80-bit values without switching the x87 rounding mode.
//
// The library's truncl/floorl and the compiler's long double -> integer
// conversions set the x87 control word to "truncate" and back around every
// operation (two FLDCW, each of which stalls the floating-point unit); on
// the hot paths of the series and the date conversions these switches cost
// more than the arithmetic around them. For |x| < 2^62, adding and removing
// 1.5 x 2^63 rounds x to the nearest integer in the default rounding mode (no
// fraction bit is left in between; the x87 default precision of 64 bits is
// assumed, as everywhere in this program); one comparison turns that into
// the truncation or the floor. The results equal the library's exactly,
// signed zeros included; larger values and NaN go to the library.
#pragma once

#include <cmath>

#include "common/Extended.hpp"

namespace mv {

namespace integer_parts_detail {
inline constexpr Extended kExactLimit = 0x1p62L;
inline constexpr Extended kRoundingMagic = 0x1.8p63L;
inline Extended NearestInt(Extended x)
{
    return (x + kRoundingMagic) - kRoundingMagic;
}
}  // namespace integer_parts_detail

// truncl(x), exactly.
inline Extended TruncExact(Extended x)
{
    using namespace integer_parts_detail;
    if (!(std::fabs(x) < kExactLimit)) return std::trunc(x);
    Extended r = NearestInt(x);
    if (x >= 0) {
        if (r > x) r -= 1;
    } else if (r < x) {
        r += 1;
    }
    return r == 0 ? std::copysign(r, x) : r;  // -1 < x <= -0 gives -0, as truncl does
}

// floorl(x), exactly.
inline Extended FloorExact(Extended x)
{
    using namespace integer_parts_detail;
    if (!(std::fabs(x) < kExactLimit)) return std::floor(x);
    Extended r = NearestInt(x);
    if (r > x) r -= 1;
    return r == 0 ? std::copysign(r, x) : r;  // floorl(-0) is -0
}

// An integral value as an integer: below 2^53 through double (exact,
// converted by the SSE unit), otherwise by the plain conversion. Only for
// values that are already integers: a fraction could round up on the way
// through double.
inline long long IntegralToInt64(Extended integral)
{
    if (std::fabs(integral) < 0x1p53L) return static_cast<long long>(static_cast<double>(integral));
    return static_cast<long long>(integral);
}

}  // namespace mv
