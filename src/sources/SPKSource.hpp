// TSPKSource: the planetary source over the SPK kernels of one JPL DE
// ephemeris (de440s.bsp, de440.bsp, de441_part-1.bsp ...), giving the same
// bodies as the DE binary files: the planets' barycentres, the Sun, the
// Earth-Moon barycentre, the Moon and the Earth.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sources/DEFileSource.hpp"
#include "sources/SPKFile.hpp"

namespace mv {

class TSPKSource : public TJPLSource {
public:
    // Opens the kernels (full paths; their errors pass through) and indexes
    // their readable segments by target. Where segments overlap, a later
    // segment of a file, and a later file of the list, takes precedence
    // (NAIF's rule). DENumber from the kernels, FirstJD/LastJD the earliest
    // and latest coverage of their readable segments, AUinKm the IAU 2012
    // astronomical unit (kernels carry no AU), EMRAT from the Earth's and the
    // Moon's distances to their barycentre. Description: "JPL Planetary
    // Ephemeris DE<n> (SPK kernel <file names>)", followed by a note of the
    // segments skipped (another type than 2 or 3, another frame than J2000)
    // and of the bodies the program does not use.
    explicit TSPKSource(const std::vector<std::string>& kernels);

    // Ids 0..8 (the barycentres, else the planets' centres), 10 and 2 when
    // their segments lead to the Sun's root; 9 and 13 when the Moon and the
    // Earth are there; never 11 and 12 (a kernel holds no nutations and
    // librations: the engine's IAU 1980 nutation and lunar elements serve).
    bool HasBody(std::int32_t body) const override;
    bool HasNutations() const override { return false; }
    bool HasLibrations() const override { return false; }

    std::size_t KernelCount() const { return kernels_.size(); }
    TSPKFile& KernelFile(std::size_t i) { return *kernels_[i]; }
    // The note of skipped segments and unused bodies (empty when none).
    const std::string& Note() const { return note_; }

    // State (km, km/day, J2000 equator) of NAIF body `target` relative to
    // `observer` at JD (TDB) t: along the chains of segments of both to their
    // common root. "Julian date out of range.\r\n(DE<n> JDE: <t>)" when a
    // body has no segment covering t.
    TSPKState RelativeState(std::int32_t target, std::int32_t observer, double t, bool velocity);

protected:
    TDEState HelioState(std::int32_t body, double te, bool velocity) override;

private:
    struct TRef {
        std::uint32_t File = 0;
        std::uint32_t Segment = 0;
        Extended Start = 0.0L, End = 0.0L;  // coverage, TDB seconds past J2000
        std::int32_t Center = 0;
    };
    static constexpr int kMaxChain = 12;
    using TChain = std::array<const TRef*, kMaxChain>;
    // The highest-precedence segment of target covering tsec (nullptr: none).
    const TRef* Find(std::int32_t target, Extended tsec) const;
    // The segments from body to its root at tsec; the count, -1 when too long.
    int Chain(std::int32_t body, Extended tsec, TChain& chain, std::int32_t& root) const;
    // Root of body over all segments (ignoring time); kNoRoot when it loops.
    std::int32_t StaticRoot(std::int32_t body) const;
    // NAIF code of engine body 0..8 (barycentre or centre), 0 when none.
    std::int32_t PlanetCode(std::int32_t body) const;

    std::vector<std::unique_ptr<TSPKFile>> kernels_;
    std::map<std::int32_t, std::vector<TRef>> byTarget_;  // highest precedence first
    std::array<std::int32_t, 9> planetCodes_{};
    std::string note_;
};

}  // namespace mv
