// TDExxx: the planetary source over the JPL DE binary files of one version
// (any DE number, any names, either byte order), read through TDEFileList;
// TJPLSource: what it shares with the SPK kernel source (frames and units);
// CreateDESource: the engine's choice of a JPL source in a directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/DEDirectory.hpp"
#include "sources/DEEphemeris.hpp"
#include "sources/DEFile.hpp"

namespace mv {

// A source of JPL states: heliocentric planets on the J2000 equator (the
// ICRF for DE403 onwards) turned into the request's frame and units.
class TJPLSource : public TDEEphemeris {
public:
    // The prologue, then (te = TimeET, e = J2000 epoch or te):
    // planets 0..8 heliocentric, the Moon geocentric, the Earth; ids 10, 11,
    // 12 leave the prologue's zeros. Vectors on the equator of J2000,
    // precessed to te unless EquinoxJ2000, rotated to the ecliptic of e for
    // Frame 0 (nutation in longitude added to the spherical longitude only)
    // or nutated for e in the spherical triple only for Frame 1. Units AU
    // and AU/day, or km and km/s with UnitsKm. Accuracy: that of the files
    // (the evaluation adds a few micrometres). Nutations and librations come
    // from the engine's own methods (IAU 1980, the lunar elements), never
    // from the files.
    void Compute(std::int32_t body, double t) override;

protected:
    // Body 0..8 and 13 heliocentric, 9 geocentric, at te: AU and AU/day on
    // the J2000 equator (velocity 0 when not wanted). Raises "Julian date
    // out of range.\r\n(DE<n> JDE: <te>)" when no file covers te.
    virtual TDEState HelioState(std::int32_t body, double te, bool velocity) = 0;
    [[noreturn]] void OutOfRange(double te) const;
};

class TDExxx : public TJPLSource {
public:
    // Loads the files matching directory + mask ("unx*.405") and takes the
    // DE number, the first title line, the time span, AU and EMRAT from
    // them. The list's errors pass through.
    TDExxx(const std::string& directory, const std::string& mask);
    // The same over the given files (full paths) of one version; `what`
    // names them in "Could not open ephemeris files." when there is none.
    TDExxx(const std::vector<std::string>& files, const std::string& what);

    // Ids 0..10 as the files hold them; 13 when the EMB and the Moon are
    // both present.
    bool HasBody(std::int32_t body) const override;
    bool HasNutations() const override { return files_.HasBody(11); }
    bool HasLibrations() const override { return files_.HasBody(12); }

    TDEFileList& Files() { return files_; }

protected:
    // Planets from the file covering te minus the Sun, the Moon as stored,
    // the Earth as EMB - Moon / (EMRAT + 1).
    TDEState HelioState(std::int32_t body, double te, bool velocity) override;

private:
    void TakeDescription();
    TDEFileList files_;
};

// The engine's JPL source for a DE number in `directory` (a path separator
// is added when the text does not end with one), found by ScanDEDirectory:
// the version's DE binary files (Format Binary), its SPK kernels (SPK), or
// the binary files when there are some and else the kernels (Any). Files of
// the old installations ("unx*.<DE>") are loaded as a whole when any of
// their expected names is present, so that a foreign file under that mask
// still raises "Ephemeris contains different DE versions.". Raises
// EMiravelError "Could not initialize ephemeris." on any failure, with the
// cause (a file's message, or "No JPL DE<n> ephemeris in the directory.
// (<directory>)") nested (std::throw_with_nested).
std::unique_ptr<TDEEphemeris> CreateDESource(std::int32_t deNumber, TDEFormat format, const std::string& directory);
// CreateDESource with TDEFormat::Any.
std::unique_ptr<TDEEphemeris> CreateDEFileSource(std::int32_t deNumber, const std::string& directory);

// The message of an error and of the errors nested in it, one per line
// ("Could not initialize ephemeris.\r\nEphemeris file does not exist.\r\n...").
std::string ErrorWithCauses(const std::exception& e);

}  // namespace mv
