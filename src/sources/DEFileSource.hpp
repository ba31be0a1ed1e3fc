// TDExxx: the planetary source over the JPL DE binary files of one version
// (DE200, DE202, DE403, DE405, DE406), read through TDEFileList.
#pragma once

#include <cstdint>
#include <string>

#include "sources/DEEphemeris.hpp"
#include "sources/DEFile.hpp"

namespace mv {

class TDExxx : public TDEEphemeris {
public:
    // Loads the files matching directory + mask ("unx*.405") and takes the
    // DE number, the first title line, the time span, AU and EMRAT from
    // them. The list's errors pass through.
    TDExxx(const std::string& directory, const std::string& mask);

    // The prologue, then (te = TimeET, e = J2000 epoch or te):
    // planets 0..8 heliocentric from the files, the Moon geocentric, the
    // Earth as EMB - Moon / (EMRAT + 1); ids 10, 11, 12 leave the prologue's
    // zeros. Vectors on the equator of J2000 (ICRF for DE403 onwards),
    // precessed to te unless EquinoxJ2000, rotated to the ecliptic of e for
    // Frame 0 (nutation in longitude added to the spherical longitude only)
    // or nutated for e in the spherical triple only for Frame 1. Units AU
    // and AU/day, or km and km/s with UnitsKm. Accuracy: that of the files
    // (the evaluation adds a few micrometres).
    void Compute(std::int32_t body, double t) override;
    // Ids 0..10 as the files hold them; 13 when the EMB and the Moon are
    // both present.
    bool HasBody(std::int32_t body) const override;
    bool HasNutations() const override { return files_.HasBody(11); }
    bool HasLibrations() const override { return files_.HasBody(12); }

    TDEFileList& Files() { return files_; }

private:
    TDEFileList files_;
};

// The engine's file source for a DE number: checks that every expected file
// of the version is in `directory` (a path separator is added when the text
// does not end with one), then loads "unx*.<DE>". Raises
// "Could not initialize ephemeris." on any failure.
std::unique_ptr<TDEEphemeris> CreateDEFileSource(std::int32_t deNumber, const std::string& directory);

}  // namespace mv
