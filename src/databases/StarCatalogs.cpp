/*
 * Loads, writes and epoch-reduces the star chart's catalogues: bright stars come from an SQLite
 * query, faint stars and deep-sky objects from value-stream files. Both file loaders read the
 * whole file into memory and check a header string. They then discard a second string, read a
 * count capped at a table limit, and read records until that count or the first read error. Only
 * after reading do they move every record to the epoch with PlaceForEpoch. Each ReadFrom mirrors
 * its WriteTo field by field, so any change to one must be made to the other.
 */
#include "databases/StarCatalogs.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"
#include "databases/SQLiteDB.hpp"
#include "frames/Frames.hpp"

namespace mv {

namespace {

// ok stays false, with an empty vector, only when the file cannot be opened; an empty readable
// file gives ok true and no bytes, so callers must test ok rather than emptiness.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, bool& ok)
{
    ok = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = true;
    return data;
}

}  // namespace

void PlaceForEpoch(Extended ra2000, Extended dec2000, Extended pmRA, Extended pmDec, Extended jd, Extended& ra,
                   Extended& dec)
{
    // t is in Julian years from kJD2000Jan1: jd = kJD2000Jan1 + 3652.5 gives t = 10, so a pmRA of
    // 0.001 degrees per year adds 0.01 degrees before precession.
    const Extended t = (jd - kJD2000Jan1) / 365.25L;
    const Extended a = (ra2000 + pmRA * t) * kDegToRad;
    const Extended d = (dec2000 + pmDec * t) * kDegToRad;
    // Proper motion is added in degrees before conversion to radians; the vector has radius 1, so
    // only its direction carries the place through precession.
    TVector v = ToRectangular(TVector{a, d, 1.0L});
    Precess(v, -1, jd);
    const TVector s = ToSpherical(v);
    Extended r = s[0] / kDegToRad;
    // Wraps once into [0, 360): -10 becomes 350 and 360 becomes 0.
    if (r < 0) r += 360.0L;
    if (r >= 360.0L) r -= 360.0L;
    ra = r;
    dec = s[1] / kDegToRad;
}

void TStar::UpdateToEpoch(Extended jd)
{
    PlaceForEpoch(RA2000, Dec2000, PmRA, PmDec, jd, RA, Dec);
}

void TFaintStar::UpdateToEpoch(Extended jd)
{
    PlaceForEpoch(RA2000, Dec2000, PmRA, PmDec, jd, RA, Dec);
}

void TFaintStar::ReadFrom(TValueReader& r)
{
    // Fills a temporary and assigns it at the end, so a read that throws midway leaves *this
    // unchanged instead of half-read.
    TFaintStar s;
    s.Number = r.ReadInteger();
    // Dec2000 is read before RA2000; WriteTo keeps the same order.
    s.Dec2000 = r.ReadFloat();
    s.RA2000 = r.ReadFloat();
    s.Vmag = r.ReadFloat();
    s.PmDec = r.ReadFloat();
    s.PmRA = r.ReadFloat();
    // Until UpdateToEpoch runs, the chart place equals the J2000 place.
    s.RA = s.RA2000;
    s.Dec = s.Dec2000;
    *this = s;
}

void TFaintStar::WriteTo(TValueWriter& w) const
{
    w.WriteInteger(Number);
    w.WriteFloat(Dec2000);
    w.WriteFloat(RA2000);
    w.WriteFloat(Vmag);
    w.WriteFloat(PmDec);
    w.WriteFloat(PmRA);
}

// ---- deep-sky objects ---------------------------------------------------------

TDeepSkyObject::TDeepSkyObject(std::string name, Extended ra2000, Extended dec2000)
    : Name(std::move(name)), RA2000(ra2000), Dec2000(dec2000), RA(ra2000), Dec(dec2000)
{}

void TDeepSkyObject::ReadBase(TValueReader& r)
{
    Name = r.ReadString();
    AltName = r.ReadString();
    Con = r.ReadString();
    RA2000 = r.ReadFloat();
    Dec2000 = r.ReadFloat();
    Vmag = r.ReadFloat();
    Mag2 = r.ReadFloat();
    RA = RA2000;
    Dec = Dec2000;
}

void TDeepSkyObject::WriteBase(TValueWriter& w) const
{
    // ReadBase does not read this kind code back: LoadDeepSkyObjects consumes it first to choose
    // the subclass.
    w.WriteInteger(KindCode());
    w.WriteString(Name);
    w.WriteString(AltName);
    w.WriteString(Con);
    w.WriteFloat(RA2000);
    w.WriteFloat(Dec2000);
    w.WriteFloat(Vmag);
    w.WriteFloat(Mag2);
}

void TDeepSkyObject::ReadFrom(TValueReader& r)
{
    ReadBase(r);
}
void TDeepSkyObject::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
}

void TDeepSkyObject::UpdateToEpoch(Extended jd)
{
    // Deep-sky objects carry no proper motion, so only precession moves them.
    PlaceForEpoch(RA2000, Dec2000, 0, 0, jd, RA, Dec);
}

void TOpenCluster::ReadFrom(TValueReader& r)
{
    ReadBase(r);
    Size = r.ReadFloat();
    Extra = r.ReadFloat();
    ExtraCount = r.ReadInteger();
}

void TOpenCluster::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
    w.WriteFloat(Size);
    w.WriteFloat(Extra);
    w.WriteInteger(ExtraCount);
}

void TGlobularCluster::ReadFrom(TValueReader& r)
{
    ReadBase(r);
    Size = r.ReadFloat();
}

void TGlobularCluster::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
    w.WriteFloat(Size);
}

void TGalaxy::ReadFrom(TValueReader& r)
{
    ReadBase(r);
    SizeMinor = r.ReadFloat();
    Size = r.ReadFloat();
    PositionAngle = r.ReadInteger();
}

void TGalaxy::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
    w.WriteFloat(SizeMinor);
    w.WriteFloat(Size);
    w.WriteInteger(PositionAngle);
}

void TGalaxyCluster::ReadFrom(TValueReader& r)
{
    ReadBase(r);
    Size = r.ReadFloat();
}

void TGalaxyCluster::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
    w.WriteFloat(Size);
}

void TPlanetaryNebula::ReadFrom(TValueReader& r)
{
    ReadBase(r);
    SizeMinor = r.ReadFloat();
    Size = r.ReadFloat();
    Extra = r.ReadFloat();
}

void TPlanetaryNebula::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
    w.WriteFloat(SizeMinor);
    w.WriteFloat(Size);
    w.WriteFloat(Extra);
}

void TNebula::ReadFrom(TValueReader& r)
{
    ReadBase(r);
    SizeMinor = r.ReadFloat();
    Size = r.ReadFloat();
}

void TNebula::WriteTo(TValueWriter& w) const
{
    WriteBase(w);
    w.WriteFloat(SizeMinor);
    w.WriteFloat(Size);
}

std::unique_ptr<TDeepSkyObject> CreateDeepSkyObject(int kind)
{
    switch (kind) {
        // Each case matches the KindCode of the class it creates; TOpenClusterNeb inherits
        // TOpenCluster's ReadFrom and WriteTo, so kinds 1 and 2 share one record layout.
        case 1:
            return std::make_unique<TOpenCluster>();
        case 2:
            return std::make_unique<TOpenClusterNeb>();
        case 3:
            return std::make_unique<TGlobularCluster>();
        case 4:
            return std::make_unique<TGalaxy>();
        case 5:
            return std::make_unique<TGalaxyCluster>();
        case 6:
            return std::make_unique<TPlanetaryNebula>();
        case 7:
            return std::make_unique<TNebula>();
        default:
            return nullptr;
    }
}

// ---- files --------------------------------------------------------------------------

bool LoadFaintStars(const std::string& path, Extended epoch, std::vector<TFaintStar>& stars,
                    const TLoadProgress& progress)
{
    bool ok = false;
    std::vector<std::uint8_t> data = ReadWholeFile(path, ok);
    if (!ok) return false;
    TValueReader r(std::move(data));
    std::int32_t count = 0;
    try {
        // A wrong header or unreadable header returns false before stars is assigned.
        if (r.ReadString() != kFaintStarsHeader) return false;
        r.ReadString();
        count = r.ReadInteger();
    } catch (const EMiravelError&) {
        return false;
    }
    std::vector<TFaintStar> out;
    // A count of zero or less reads nothing; a count of 300000 is cut to kMaxFaintStars (200000).
    const std::size_t n = count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), kMaxFaintStars) : 0;
    // Nothing is reserved when no bytes follow the header, so a large count over an empty body
    // allocates nothing up front.
    out.reserve(std::min<std::size_t>(n, r.AtEnd() ? 0 : n));
    try {
        for (std::size_t i = 0; i < n; ++i) {
            TFaintStar s;
            s.ReadFrom(r);
            out.push_back(s);
            // Progress is reported at records 0, 4096, 8192 and so on; no closing call with done
            // equal to total is made.
            if (progress && (i % 4096 == 0)) progress(i, n);
        }
    } catch (const EMiravelError&) {
        // A read error ends reading; the records read so far stay.
    }
    // Epoch reduction also runs on a partial list left by a read error.
    for (auto& s : out) s.UpdateToEpoch(epoch);
    stars = std::move(out);
    return true;
}

bool LoadDeepSkyObjects(const std::string& path, Extended epoch, std::vector<std::unique_ptr<TDeepSkyObject>>& objects)
{
    bool ok = false;
    std::vector<std::uint8_t> data = ReadWholeFile(path, ok);
    if (!ok) return false;
    TValueReader r(std::move(data));
    std::int32_t count = 0;
    try {
        if (r.ReadString() != kDeepSkyHeader) return false;
        r.ReadString();
        count = r.ReadInteger();
    } catch (const EMiravelError&) {
        return false;
    }
    std::vector<std::unique_ptr<TDeepSkyObject>> out;
    const std::size_t n = count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), kMaxDeepSkyObjects) : 0;
    try {
        for (std::size_t i = 0; i < n; ++i) {
            auto obj = CreateDeepSkyObject(r.ReadInteger());
            // An unknown kind code stops reading; the objects before it are kept.
            if (!obj) break;
            obj->ReadFrom(r);
            out.push_back(std::move(obj));
        }
    } catch (const EMiravelError&) {
    }
    for (auto& o : out) o->UpdateToEpoch(epoch);
    objects = std::move(out);
    return true;
}

std::vector<std::uint8_t> EncodeFaintStars(const std::vector<TFaintStar>& stars, const std::string& info)
{
    TValueWriter w;
    w.WriteString(kFaintStarsHeader);
    w.WriteString(info);
    // The full size is written, uncapped; on loading, records past kMaxFaintStars are dropped.
    w.WriteInteger(static_cast<std::int64_t>(stars.size()));
    for (const auto& s : stars) s.WriteTo(w);
    return w.Data();
}

std::vector<std::uint8_t> EncodeDeepSkyObjects(const std::vector<std::unique_ptr<TDeepSkyObject>>& objects,
                                               const std::string& info)
{
    TValueWriter w;
    w.WriteString(kDeepSkyHeader);
    w.WriteString(info);
    w.WriteInteger(static_cast<std::int64_t>(objects.size()));
    // WriteTo writes the kind code first, giving the layout LoadDeepSkyObjects expects.
    for (const auto& o : objects) o->WriteTo(w);
    return w.Data();
}

void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    // An empty byte vector still creates an empty file.
    if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a failed write, and a failing fclose also raises the error.
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) throw EMiravelError("Error writing file:\r\n" + path);
}

std::vector<std::unique_ptr<TStar>> LoadBSCStars(TSQLiteDB& db, int mode)
{
    // Every slot starts null; only rows that pass the HR range check fill one.
    std::vector<std::unique_ptr<TStar>> slots(kStarSlots);
    const char* sql = mode == 0
                          ? "SELECT HR, NAME, FRA, FDEC, pmRA, pmDEC, Vmag, Flamsteed, Bayer, VarID, Con, Spectral, "
                            "MarkAsDouble, MarkAsVariable FROM bsc WHERE (Vmag<=4.5) ORDER BY HR"
                          : "SELECT HR, NAME, FRA, FDEC, pmRA, pmDEC, Vmag, Flamsteed, Bayer, VarID, Con, Spectral, "
                            "MarkAsDouble, MarkAsVariable FROM bsc ORDER BY HR";
    TSQLStatement st = db.Prepare(sql);
    while (st.Step()) {
        const std::int64_t hr = st.Int(0);
        // Rows with an HR outside 0 .. kStarSlots - 1 are skipped; a repeated HR replaces the
        // earlier star.
        if (hr < 0 || hr >= static_cast<std::int64_t>(kStarSlots)) continue;
        auto s = std::make_unique<TStar>();
        s->HR = static_cast<std::int32_t>(hr);
        s->Name = st.Text(1);
        // FRA and FDEC are converted from radians to degrees by dividing by kDegToRad.
        s->RA2000 = static_cast<Extended>(st.Real(2)) / kDegToRad;
        s->Dec2000 = static_cast<Extended>(st.Real(3)) / kDegToRad;
        s->RA = s->RA2000;
        s->Dec = s->Dec2000;
        // The catalogue's pmRA is mu-alpha cos(delta); the chart adds PmRA to
        // the right ascension, so it is divided by cos(delta) here.
        if (!st.IsNull(4)) {
            const Extended c = std::cos(s->Dec2000 * kDegToRad);
            // At Dec2000 = 60 the cosine is 0.5, so 0.36 arcsec per year gives 0.0001 degrees,
            // then 0.0002 degrees of right ascension per year; near a pole the cosine is below
            // 1e-9 and 1 is used instead.
            s->PmRA = static_cast<Extended>(st.Real(4)) / 3600.0L / (std::fabs(c) > 1e-9L ? c : 1.0L);
        }
        if (!st.IsNull(5)) s->PmDec = static_cast<Extended>(st.Real(5)) / 3600.0L;
        // NULL columns leave the struct's defaults, such as Vmag 99 and Flamsteed 0.
        if (!st.IsNull(6)) s->Vmag = st.Real(6);
        if (!st.IsNull(7)) s->Flamsteed = static_cast<std::int32_t>(st.Int(7));
        if (!st.IsNull(8)) s->Bayer = st.Text(8);
        if (!st.IsNull(9)) s->VarID = st.Text(9);
        // Con and Spectral are read without a NULL check.
        s->Con = st.Text(10);
        s->Spectral = Trim(st.Text(11));
        s->MarkAsDouble = st.Int(12) != 0;
        s->MarkAsVariable = st.Int(13) != 0;
        slots[static_cast<std::size_t>(hr)] = std::move(s);
    }
    // Stars stay at their J2000 place until the caller runs UpdateToEpoch on each non-null slot.
    return slots;
}

}  // namespace mv
