// Writes the seed corpus of the small-body fuzz target: small but complete
// data files (Keplerian orbits, a comet, records with few nodes, a gap).
// Usage: SBECSFuzzSeeds <directory>
#include <cstdio>
#include <string>

#include "common/Constants.hpp"
#include "sources/KeplerOrbit.hpp"
#include "sources/SBECWriter.hpp"

using namespace mv;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    constexpr Extended kDeg = kDegToRad;
    struct TSeed {
        const char* File;
        std::int32_t Type;
        TKeplerElements El;
        std::int32_t Step, Nodes, Records;
        const char* Lines[4];
    };
    const TSeed seeds[] = {
        {"ceres.mvd",
         0,
         {2451544.5L, 2.7675L, 0.0785L, 10.6L * kDeg, 80.3L * kDeg, 73.6L * kDeg, 0.0L},
         86400,
         5,
         3,
         {"H = 3.34", "G = .12", "NAME = Ceres", "REC = 1"}},
        {"encke.mvd",
         1,
         {2451744.5L, 2.2153L, 0.8471L, 11.8L * kDeg, 334.6L * kDeg, 186.5L * kDeg, 0.0L},
         21600,
         8,
         2,
         {"M1 = 11.5", "K1 = .1D+2", "M2 = 15.", "K2 = 5"}},
        {"eros.mvd",
         0,
         {2451544.5L, 1.458L, 0.2229L, 10.8L * kDeg, 304.3L * kDeg, 178.8L * kDeg, 1.0L},
         3600,
         3,
         1,
         {"H=10.4", "G=0.46", "garbage", "H = x"}},
    };
    for (const auto& s : seeds) {
        TSBECWriterOptions o;
        o.Header.ObjectName = s.File;
        o.Header.ObjectType = s.Type;
        o.Header.PositionScale = 1.0e8;
        o.Header.VelocityScale = 1.0e10;
        for (int i = 0; i < 4; ++i) o.Header.DataLines[static_cast<std::size_t>(i)] = s.Lines[i];
        o.FirstJD = 2451544.5;
        o.StepSeconds = s.Step;
        o.NodesPerRecord = s.Nodes;
        o.RecordCount = s.Records;
        const auto el = s.El;
        WriteSBECFile(dir + s.File,
                      BuildSBECFile(o, [&](double jd, TVector& p, TVector& v) { KeplerState(el, jd, p, v); }));
    }
    return 0;
}
