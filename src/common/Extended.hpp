// 80-bit extended precision, the arithmetic of every date, angle and position.
#pragma once

#include <limits>

namespace mv {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits >= 64,
              "Miravel Ephemeris needs an 80-bit (64-bit mantissa) long double");

}  // namespace mv
