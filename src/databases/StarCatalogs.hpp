// The star chart's catalogues: bright stars from the `bsc` table, faint stars
// from "faint.dat" and deep-sky objects from "deepsky.dat" (both in the tagged
// value-stream format, common/ValueStream.hpp), and the reduction of their
// J2000 places to a chart epoch.
//
// Units: degrees for every angle (right ascension 0 .. 360, not hours),
// degrees per year for proper motions, arcminutes for deep-sky sizes; epochs
// are Julian dates.
//
// "faint.dat": header string "MV 2.6 Faint Stars", a second string, integer
// N, then N records Number (integer), Dec2000, RA2000, Vmag, PmDec, PmRA
// (reals). "deepsky.dat": header "MV 2.6 Deep Sky Objects", a second
// string, integer N, then N records: kind code 1 .. 7, Name, AltName, Con
// (strings), RA2000, Dec2000, Vmag, Mag2 (reals) and the kind's fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Extended.hpp"

namespace mv {

class TValueReader;
class TValueWriter;
class TSQLiteDB;

inline constexpr const char* kFaintStarsHeader = "MV 2.6 Faint Stars";
inline constexpr const char* kDeepSkyHeader = "MV 2.6 Deep Sky Objects";
// Table sizes: HR slots 0 .. 9199, faint stars, deep-sky objects (enlarged
// from 2500 so that the whole OpenNGC selection fits).
inline constexpr std::size_t kStarSlots = 9200;
inline constexpr std::size_t kMaxFaintStars = 200000;
inline constexpr std::size_t kMaxDeepSkyObjects = 20000;

// Brings a J2000 place with proper motion to the mean equator and equinox of
// jd: t = (jd - 2451544.5) / 365.25 years; ra + pmRA t, dec + pmDec t; then
// precessed from J2000 to jd (Laskar / Bretagnon-Francou, frames/Frames.hpp).
// Right ascension in [0, 360).
void PlaceForEpoch(Extended ra2000, Extended dec2000, Extended pmRA, Extended pmDec, Extended jd, Extended& ra,
                   Extended& dec);

// One bright star (slot = HR number).
struct TStar {
    std::string Name;
    Extended Vmag = 99;
    Extended Dec = 0, RA = 0;  // chart epoch
    std::int32_t Flamsteed = 0;
    std::string Con;
    std::string Bayer;
    Extended Dec2000 = 0, RA2000 = 0;
    Extended PmDec = 0, PmRA = 0;  // degrees per year (PmRA in right ascension)
    std::int32_t HR = 0;
    std::string VarID;
    bool MarkAsDouble = false, MarkAsVariable = false;
    std::string Spectral;

    void UpdateToEpoch(Extended jd);
};

struct TFaintStar {
    std::int32_t Number = 0;
    Extended Dec2000 = 0, RA2000 = 0, Vmag = 99, PmDec = 0, PmRA = 0;
    Extended Dec = 0, RA = 0;

    void UpdateToEpoch(Extended jd);
    void ReadFrom(TValueReader& r);
    void WriteTo(TValueWriter& w) const;
};

class TDeepSkyObject {
public:
    TDeepSkyObject() = default;
    TDeepSkyObject(std::string name, Extended ra2000, Extended dec2000);
    virtual ~TDeepSkyObject() = default;

    // Kind code of the file (1 .. 7; 0 for the base class).
    virtual int KindCode() const { return 0; }
    // The base fields, then the kind's fields (the kind code is read by the loader).
    virtual void ReadFrom(TValueReader& r);
    // Kind code, base fields, kind fields.
    virtual void WriteTo(TValueWriter& w) const;

    void UpdateToEpoch(Extended jd);
    // AltName when not empty, else Name.
    const std::string& DisplayName() const { return AltName.empty() ? Name : AltName; }

    std::string Name, AltName, Con;
    Extended RA2000 = 0, Dec2000 = 0;
    Extended Vmag = 99, Mag2 = 99;
    std::string TypeName = "deep sky object";
    Extended RA = 0, Dec = 0;

protected:
    void ReadBase(TValueReader& r);
    void WriteBase(TValueWriter& w) const;
};

class TOpenCluster : public TDeepSkyObject {
public:
    TOpenCluster() { TypeName = "open cluster"; }
    int KindCode() const override { return 1; }
    void ReadFrom(TValueReader& r) override;
    void WriteTo(TValueWriter& w) const override;
    Extended Size = 0;
    Extended Extra = 99;
    std::int32_t ExtraCount = 0;
};

class TOpenClusterNeb : public TOpenCluster {
public:
    TOpenClusterNeb() { TypeName = "open cluster with nebulosity"; }
    int KindCode() const override { return 2; }
};

class TGlobularCluster : public TDeepSkyObject {
public:
    TGlobularCluster() { TypeName = "globular cluster"; }
    int KindCode() const override { return 3; }
    void ReadFrom(TValueReader& r) override;
    void WriteTo(TValueWriter& w) const override;
    Extended Size = 0;
};

class TGalaxy : public TDeepSkyObject {
public:
    TGalaxy() { TypeName = "galaxy"; }
    int KindCode() const override { return 4; }
    void ReadFrom(TValueReader& r) override;
    void WriteTo(TValueWriter& w) const override;
    bool HasPositionAngle() const { return PositionAngle >= 0; }
    Extended SizeMinor = 0, Size = 0;
    std::int32_t PositionAngle = -1;
};

class TGalaxyCluster : public TDeepSkyObject {
public:
    TGalaxyCluster() { TypeName = "galaxy cluster"; }
    int KindCode() const override { return 5; }
    void ReadFrom(TValueReader& r) override;
    void WriteTo(TValueWriter& w) const override;
    Extended Size = 0;
};

class TPlanetaryNebula : public TDeepSkyObject {
public:
    TPlanetaryNebula() { TypeName = "planetary nebula"; }
    int KindCode() const override { return 6; }
    void ReadFrom(TValueReader& r) override;
    void WriteTo(TValueWriter& w) const override;
    Extended SizeMinor = 0, Size = 0, Extra = 99;
};

class TNebula : public TDeepSkyObject {
public:
    TNebula() { TypeName = "nebula"; }
    int KindCode() const override { return 7; }
    void ReadFrom(TValueReader& r) override;
    void WriteTo(TValueWriter& w) const override;
    Extended SizeMinor = 0, Size = 0;
};

// A new object of a kind code 1 .. 7; nullptr for other codes.
std::unique_ptr<TDeepSkyObject> CreateDeepSkyObject(int kind);

using TLoadProgress = std::function<void(std::size_t done, std::size_t total)>;

// Reads "faint.dat". Returns false (stars untouched) when the file is missing
// or its header differs. Otherwise stars gets the records read (at most
// kMaxFaintStars); a read error ends reading and keeps the records before it.
// Every star is brought to epoch.
bool LoadFaintStars(const std::string& path, Extended epoch, std::vector<TFaintStar>& stars,
                    const TLoadProgress& progress = {});
// Reads "deepsky.dat" likewise (at most kMaxDeepSkyObjects; a kind code
// outside 1 .. 7 ends reading like a read error).
bool LoadDeepSkyObjects(const std::string& path, Extended epoch, std::vector<std::unique_ptr<TDeepSkyObject>>& objects);

// Writers of the two files (header, the given second string, count, records).
std::vector<std::uint8_t> EncodeFaintStars(const std::vector<TFaintStar>& stars, const std::string& info);
std::vector<std::uint8_t> EncodeDeepSkyObjects(const std::vector<std::unique_ptr<TDeepSkyObject>>& objects,
                                               const std::string& info);
// Writes bytes to path; raises EMiravelError("Error writing file:\r\n" + path).
void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The star chart's catalogue query: mode 0 the stars of magnitude 4.5 and
// brighter, mode 1 the whole catalogue. Returns kStarSlots slots indexed by HR
// (null where no star; rows with HR of 9200 or more are skipped). Stars keep
// their J2000 place (RA = RA2000, Dec = Dec2000) until UpdateToEpoch. PmRA is
// the catalogue's mu-alpha cos(delta) / 3600 divided by cos(delta) (degrees of
// right ascension per year).
std::vector<std::unique_ptr<TStar>> LoadBSCStars(TSQLiteDB& db, int mode);

}  // namespace mv
