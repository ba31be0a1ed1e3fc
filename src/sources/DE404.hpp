// TDE404: the planetary source built on S. L. Moshier's analytical
// approximation of JPL DE404 (nine trigonometric series, 3000 BC .. AD 3000,
// Moshier 1992-1995, AA 5.6), with the Moon from the lunar series
// (LunarTheory.hpp). Published fit to DE404: about 0.1" (Earth) to 1"
// (Pluto) over the whole span.
//
// Corrections, each behind a process-wide switch (all on at start-up):
// tabulated residuals for Mercury, the EMB, Mars and Pluto, applied only when
// the optional file "correction.dat" was read, and built-in linear longitude
// corrections for Jupiter, Uranus and Neptune, which need no file (their
// coefficients and what is known of their origin: DE404.cpp, ApplyLinear).
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/Extended.hpp"
#include "frames/Frames.hpp"
#include "sources/DEEphemeris.hpp"

namespace mv {

// Series indices of EvaluateSeries.
enum TDE404Series : std::int32_t {
    sEMB = 0,
    sMercury = 1,
    sVenus = 2,
    sMars = 3,
    sJupiter = 4,
    sSaturn = 5,
    sUranus = 6,
    sNeptune = 7,
    sPluto = 8,
};

// Result of one series evaluation.
struct TSeriesPoint {
    TVector Position;  // heliocentric rectangular, equator and equinox J2000, AU
    Extended L;        // heliocentric ecliptic longitude, equinox J2000, radians (not reduced)
    Extended B;        // latitude, radians
    Extended R;        // radius vector, AU
};

// EvaluateSeries: Moshier's evaluation scheme of one DE404 series at JD t
// (TT). T = (t - 2451545) / 3652500; the nine mean longitudes give sine and
// cosine multiples by angle addition; the argument table is walked summing
// polynomial and periodic terms in longitude, latitude and radius (80-bit).
// The corrections whose switch is on are subtracted from L, B, R; then the
// rectangular ecliptic vector is rotated to the equator of J2000 with the
// mean obliquity of JD 2451544.5 (kJD2000Jan1). `series` is one of TDE404Series (0..8; anything else
// raises EMiravelError). No allocation; results are cached for the last
// exact (series, t, switches) of each series.
TSeriesPoint EvaluateSeries(std::int32_t series, double t);

// ---- correction switches (process-wide; all on at start-up) ----
struct TPlanetCorrectionSwitches {
    bool Mercury = true;
    bool EMB = true;
    bool Mars = true;
    bool Jupiter = true;
    bool Uranus = true;
    bool Neptune = true;
    bool Pluto = true;
};
TPlanetCorrectionSwitches& PlanetCorrectionSwitches();
// The engine's CorrectionMode: 0 Mercury, EMB and Mars on, the others off;
// 1 all seven on; 2 all off. Other values are ignored.
void SetPlanetCorrectionMode(std::int32_t mode);

// ---- tabulated corrections ("correction.dat") ----

// Opens "correction.dat" in programDir (closing a file opened before), reads
// the version from record 11 and keeps the file open. The file is usable when
// it opened, holds exactly 123240 six-byte records and its version is above 0.
// Returns whether it is usable; when it is not, the file is closed and no
// tabulated correction is applied.
bool LoadCorrections(const std::filesystem::path& programDir);
// Closes the correction file (corrections off).
void CloseCorrections();
bool CorrectionsUsable();
// Version number read from the correction file by the last LoadCorrections (0 when
// the file is missing or record 11 holds no number), also when the file is unusable.
std::int32_t CorrectionVersion();
// The start-up message shown when the file is not usable.
inline constexpr const char* kCorrectionFileMessage =
    "Error reading correction file (correction.dat).\r\n"
    "Correction for Mercury, Earth, Mars, and Pluto not possible.";

// ---- the source ----
class TDE404 : public TDEEphemeris {
public:
    TDE404();

    // Prologue, then bodies 0..8 and 13 from the series (position at te,
    // velocity from the forward difference over one hour, skipped when
    // NeedVelocity is 0), body 9 from the lunar series; see DE404.cpp.
    void Compute(std::int32_t body, double t) override;
    // Ids 0..9 and 13.
    bool HasBody(std::int32_t body) const override;
    bool HasNutations() const override { return false; }
    bool HasLibrations() const override { return false; }
};

}  // namespace mv
