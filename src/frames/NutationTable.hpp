// Coefficient table of the IAU 1980 theory of nutation (Seidelmann 1982),
// 106 terms, generated at build time by tools/nutation from
// data/nutation/iau1980.txt. Used only by the nutation evaluation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/Extended.hpp"

namespace mv {

// One term: argument = sum of Mult[i] x (l, l', F, D, Omega)[i];
// dpsi += (A + A1 T) sin(argument), deps += (B + B1 T) cos(argument);
// units 0.0001 arcsecond, T in Julian centuries from J2000.
struct TNutationTerm {
    std::int8_t Mult[5];
    Extended A;
    Extended A1;
    Extended B;
    Extended B1;
};

inline constexpr std::size_t NutationTermCount = 106;

// First the leading Omega term, then the 105 terms in the order of the table.
extern const std::array<TNutationTerm, NutationTermCount> IAU1980NutationTerms;

}  // namespace mv
