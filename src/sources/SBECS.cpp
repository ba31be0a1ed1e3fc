// Small-body data files and the TSBEC container.
#include "sources/SBECS.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/DeltaT.hpp"

namespace mv {

namespace {

// Delta T is evaluated only for instants the calendar code can represent.
constexpr Extended kDeltaTWindow = 1.0e8L;  // days

// One message covers both a read past the end of the file and every case in Interpolate where no
// record or no three nodes can serve the requested time, so callers see a single text for "no data
// here".
constexpr const char* kReadBeyondEOF = "Read beyond end of file";
constexpr const char* kFileNotOpen = "File not open";

// Builds the value from the last byte (the most significant) down to the first. For the bytes 01
// 02 with n = 2 the result is 0x0201. n must not exceed 8, or the leading bytes are shifted out.
std::uint64_t LoadLE(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | p[i];
    return v;
}

double LoadDouble(const std::uint8_t* p)
{
    // The 8 bytes are taken as the bit pattern of an IEEE double, not converted as a number, so a
    // NaN or an infinity in the file comes through unchanged; Load checks the scales and
    // Interpolate checks JD0 with isfinite.
    return std::bit_cast<double>(LoadLE(p, 8));
}

std::int32_t LoadInt32(const std::uint8_t* p)
{
    // Passing through uint32 first makes bit 31 the sign: the bytes FF FF FF FF give 0xFFFFFFFF,
    // which becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LoadLE(p, 4)));
}

// Short string: a length byte, then the characters; at most maxChars are taken.
std::string LoadShortString(const std::uint8_t* p, std::size_t maxChars)
{
    // The length byte may claim up to 255 characters, and clamping keeps the copy inside the
    // field. A magic field whose length byte is 12 still yields only 8 characters.
    const std::size_t n = std::min<std::size_t>(p[0], maxChars);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// Zero-terminated text of at most size bytes.
std::string LoadZString(const std::uint8_t* p, std::size_t size)
{
    // Stops at the first zero byte. When the field holds none, all size bytes are taken, so an
    // unterminated text stays within its field.
    const void* z = std::memchr(p, 0, size);
    const std::size_t n = z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - p) : size;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Directory part (with its trailing separator) and file part of a path; "/"
// and "\" both separate.
void SplitPath(const std::string& path, std::string& dir, std::string& name)
{
    // The last separator of either kind decides the split: "a\\b/c.mvd" gives "a\\b/" and "c.mvd".
    // A path that ends in a separator gives an empty name, which Load treats as no file.
    const std::size_t k = path.find_last_of("/\\");
    if (k == std::string::npos) {
        dir.clear();
        name = path;
    } else {
        dir = path.substr(0, k + 1);
        name = path.substr(k + 1);
    }
}

// A short read at end of file gets its own message. Otherwise errno is reported, and the fixed
// code 5 is used when errno was left at zero; ReadRecord clears errno before seeking so that this
// test means something.
[[noreturn]] void RaiseReadError(std::FILE* f)
{
    if (std::feof(f)) throw EMiravelError(kReadBeyondEOF);
    throw EMiravelError(FormatMsg("I/O error %d", {errno != 0 ? errno : 5}));
}

// A seek failure or any short read returns false instead of throwing, so Load can reject a
// truncated file quietly.
bool ReadAt(std::FILE* f, long offset, std::uint8_t* buffer, std::size_t size)
{
    if (std::fseek(f, offset, SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, size, f) == size;
}

}  // namespace

// ---------------------------------------------------------------------------
// The header.

bool DecodeSBECHeader(const std::uint8_t* data, std::size_t size, TSBECHeader& out)
{
    using O = TSBECHeaderOffsets;
    // The whole header block must be present because every offset below is read without further
    // size checks.
    if (data == nullptr || size < kSBECHeaderSize) return false;
    if (LoadShortString(data + O::Magic, 8) != kSBECMagic) return false;
    // Fields are decoded into a local and moved at the end, so out changes only on success.
    TSBECHeader h;
    h.Magic = kSBECMagic;
    h.JDStart = LoadDouble(data + O::JDStart);
    h.JDEnd = LoadDouble(data + O::JDEnd);
    h.PositionScale = LoadDouble(data + O::PositionScale);
    h.VelocityScale = LoadDouble(data + O::VelocityScale);
    h.RecordCount = LoadInt32(data + O::RecordCount);
    h.CreationDate = LoadDouble(data + O::CreationDate);
    // ShortStringSize - 1 is 255, the most that a length byte can express.
    h.ObjectName = LoadShortString(data + O::ObjectName, O::ShortStringSize - 1);
    h.NameDescription = LoadZString(data + O::NameDescription, O::TextSize);
    h.Remarks = LoadZString(data + O::Remarks, O::TextSize);
    h.ObjectType = LoadInt32(data + O::ObjectType);
    h.ObjectID = LoadInt32(data + O::ObjectID);
    h.ObjectIDText = LoadShortString(data + O::ObjectIDText, O::ObjectIDTextMax);
    // Origin is a single byte, not an int32 like the neighbouring fields.
    h.Origin = data[O::Origin];
    // All 32 data lines are decoded, but ReadPhysicalData looks only at the first
    // kSBECDataLinesRead of them.
    for (int i = 0; i < kSBECDataLines; ++i)
        h.DataLines[i] = LoadShortString(data + O::DataLines + i * O::ShortStringSize, O::ShortStringSize - 1);
    // All 512 rows are decoded whatever RecordCount says; Interpolate searches only
    // min(RecordCount, 512) of them.
    for (int k = 0; k < kSBECMaxRecords; ++k) {
        h.RecordRange[k][0] = LoadDouble(data + O::RecordTable + 16 * k);
        h.RecordRange[k][1] = LoadDouble(data + O::RecordTable + 16 * k + 8);
    }
    h.Source = LoadShortString(data + O::Source, O::ShortStringSize - 1);
    h.Rights = LoadShortString(data + O::Rights, O::ShortStringSize - 1);
    out = std::move(h);
    return true;
}

// ---------------------------------------------------------------------------
// Keyed data lines.

bool SplitSBECDataLine(std::string_view line, std::string& key, std::string& value)
{
    // Only the first "=" splits, so "A = b = c" gives the key "A" and the value "b = c".
    const std::size_t k = line.find('=');
    if (k == std::string_view::npos) return false;
    key = UpperCase(Trim(line.substr(0, k)));
    value = Trim(line.substr(k + 1));
    return true;
}

std::string NormalizeSBECValue(std::string_view value)
{
    std::string s(value);
    if (s.empty()) return s;
    // Any character outside the numeric set leaves the value untouched: "12 km" stays "12 km" and
    // is then rejected by TryStrToFloat.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'D' || c == 'E' || c == 'd' ||
              c == 'e'))
            return s;
    // Worked cases: ".5D-3" becomes "0.5D-3" here, and "-.5" becomes "-0.5".
    if (s[0] == '.')
        s.insert(0, "0");
    else if (s.size() >= 2 && s[0] == '-' && s[1] == '.')
        s.insert(1, "0");
    // "3." becomes "3.0".
    if (s.back() == '.') s.push_back('0');
    // Only an upper-case D directly followed by a sign is rewritten, so "1.0D3" and "1.0d-3" stay
    // as they are.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == 'D' && (s[i + 1] == '-' || s[i + 1] == '+')) s[i] = 'E';
    return s;
}

std::string SBECFileNameOf(std::string_view objectName)
{
    std::string s;
    // The four extra characters are for ".mvd".
    s.reserve(objectName.size() + 4);
    for (char c : objectName) {
        // The test works per byte, so each byte of a multi-byte UTF-8 character becomes its own
        // "_".
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        s.push_back(keep ? c : '_');
    }
    return s + ".mvd";
}

// ---------------------------------------------------------------------------
// The container.

TSBEC::TSBEC() : record_(kSBECRecordSize, 0) {}

TSBEC::~TSBEC()
{
    // The open FILE handle is released through Close.
    Close();
}

void TSBEC::Close()
{
    // Close may run when no file is open. Clearing recordIndex_ forces the next Interpolate on a
    // newly loaded file to read its record instead of reusing stale bytes.
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    recordIndex_ = 0;
    Assigned = false;
}

void TSBEC::Reset()
{
    Close();
    FileName.clear();
    Name.clear();
    ObjectIDInt = 0;
    ObjectIDStr.clear();
    ObjectType = 0;
    // The three times go back to the J2000 constant, so Covers is then true only for exactly that
    // instant.
    JDStart = JDEnd = JD = kJD2000Jan1;
    Covered = false;
    Origin = 10;
    Equinox = DistUnit = UseET = Frame = 0;
    Spherical = Position = Velocity = TVector{};
    HelioDistance = DeltaT = 0.0L;
    // -1 marks physical data as absent; Magnitude tests the found flags together with these
    // values.
    G = H = M1 = K1 = M2 = K2 = -1.0L;
    hFound_ = m1Found_ = false;
    header_ = TSBECHeader{};
    // The buffer keeps its full record length and only its bytes are zeroed, because ReadRecord
    // fills it by size.
    std::fill(record_.begin(), record_.end(), std::uint8_t{0});
}

void TSBEC::SetDataDir(const std::string& dir)
{
    dataDir_ = Trim(dir);
    // "data" becomes "data/", while "data\\" is kept as it is.
    if (!dataDir_.empty() && dataDir_.back() != '/' && dataDir_.back() != '\\') dataDir_.push_back('/');
}

void TSBEC::Load(const std::string& fileName)
{
    // Closing first means a failed load leaves the container unassigned instead of still serving
    // the previous file.
    Close();
    std::string dir, name;
    SplitPath(fileName, dir, name);
    // A bare name keeps the current data directory.
    if (!dir.empty()) SetDataDir(dir);
    // FileName is set before any check, so it keeps the requested name even when the open or a
    // check fails.
    FileName = name;

    const std::string path = dataDir_ + name;
    std::FILE* f = name.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr) return;

    std::vector<std::uint8_t> buffer(kSBECHeaderSize);
    TSBECHeader header;
    // The header lies at offset 0. DecodeSBECHeader rejects a wrong magic, and the short-circuit
    // skips decoding after a failed read.
    bool ok = ReadAt(f, 0, buffer.data(), buffer.size()) && DecodeSBECHeader(buffer.data(), buffer.size(), header);
    // Scales that cannot turn integers into distances make the file unusable.
    ok = ok && std::isfinite(header.PositionScale) && header.PositionScale > 0.0 &&
         std::isfinite(header.VelocityScale) && header.VelocityScale > 0.0 && header.RecordCount > 0;
    // Data record 1 starts at byte kSBECRecordSize because record 0, the header, takes one full
    // record length. Reading it proves that at least one data record exists and preloads the
    // cache.
    std::vector<std::uint8_t> record(kSBECRecordSize);
    ok = ok && ReadAt(f, static_cast<long>(kSBECRecordSize), record.data(), record.size());
    // On failure only FileName and the data directory have changed; the header fields and the
    // physical data keep their old values.
    if (!ok) {
        std::fclose(f);
        return;
    }

    file_ = f;
    header_ = std::move(header);
    record_ = std::move(record);
    // Matches the record just read, so an Interpolate that falls in record 1 needs no disk access.
    recordIndex_ = 1;
    // header_ keeps the raw Windows-1252 bytes, and only the public texts are converted to UTF-8.
    Name = Windows1252ToUtf8(header_.ObjectName);
    ObjectIDInt = header_.ObjectID;
    ObjectIDStr = Windows1252ToUtf8(header_.ObjectIDText);
    ObjectType = header_.ObjectType;
    JDStart = header_.JDStart;
    JDEnd = header_.JDEnd;
    Origin = header_.Origin;
    // ObjectType must be assigned before this call, because ReadPhysicalData picks its keys by the
    // object type.
    ReadPhysicalData(header_);
    Assigned = true;
}

void TSBEC::ReadPhysicalData(const TSBECHeader& header)
{
    // Cleared first so that values from a previously loaded file cannot survive.
    G = H = M1 = K1 = M2 = K2 = -1.0L;
    hFound_ = m1Found_ = false;
    for (int i = 0; i < kSBECDataLinesRead; ++i) {
        std::string key, value;
        if (!SplitSBECDataLine(header.DataLines[i], key, value)) continue;
        Extended x = 0.0L;
        // A line whose value does not parse is skipped and leaves its field at -1. When a key
        // repeats, the later line wins.
        if (!TryStrToFloat(NormalizeSBECValue(value), x)) continue;
        // Minor planets (0) take G and H, comets (1) take M1, K1, M2 and K2, and any other type
        // keeps all of them at -1.
        if (ObjectType == 0) {
            if (key == "G") G = x;
            if (key == "H") {
                H = x;
                // H may be negative, so -1 cannot mark its absence and a separate flag records it.
                hFound_ = true;
            }
        } else if (ObjectType == 1) {
            if (key == "M1") {
                M1 = x;
                m1Found_ = true;
            }
            if (key == "K1") K1 = x;
            if (key == "M2") M2 = x;
            if (key == "K2") K2 = x;
        }
    }
}

void TSBEC::LoadByName(const std::string& objectName)
{
    // The path passed on contains the data directory, so Load splits it off and sets the same
    // directory again.
    Load(dataDir_ + SBECFileNameOf(objectName));
}

bool TSBEC::Covers(Extended t)
{
    // A NaN fails both comparisons and counts as not covered.
    Covered = JDStart <= t && t <= JDEnd;
    return Covered;
}

void TSBEC::ReadRecord(std::int32_t k, std::vector<std::uint8_t>& buffer)
{
    if (file_ == nullptr) throw EMiravelError(kFileNotOpen);
    // Cleared so that RaiseReadError can tell whether fseek or fread set errno.
    errno = 0;
    // Record k starts at byte 24600 k; the product is formed in long.
    const long offset = static_cast<long>(kSBECRecordSize) * k;
    if (std::fseek(file_, offset, SEEK_SET) != 0) RaiseReadError(file_);
    if (std::fread(buffer.data(), 1, kSBECRecordSize, file_) != kSBECRecordSize) RaiseReadError(file_);
}

void TSBEC::Interpolate(Extended x, TVector& pos, TVector& vel)
{
    if (file_ == nullptr) throw EMiravelError(kFileNotOpen);
    // 1. The first record whose time span contains x; none: the record after
    //    the last one would be read, which lies beyond the end of the file.
    const std::int32_t count = std::min<std::int32_t>(header_.RecordCount, kSBECMaxRecords);
    // Linear search in file order. Where spans overlap, the first row wins: records that share a
    // boundary node both contain that JD, and the earlier record is used.
    std::int32_t k = 0;
    while (k < count && !(header_.RecordRange[k][0] <= x && x <= header_.RecordRange[k][1])) ++k;
    // No row within the searched count contains x.
    if (k >= count) throw EMiravelError(kReadBeyondEOF);
    // The open file's records do not change while it is open (a new or
    // replaced file is read by Load), so the record read last is reused.
    if (recordIndex_ != k + 1) {
        // Cleared before the read, so that if ReadRecord throws, a partly overwritten record_ is
        // never taken for record k + 1 later.
        recordIndex_ = 0;
        // Table row k describes data record k + 1, because record 0 is the header.
        ReadRecord(k + 1, record_);
        recordIndex_ = k + 1;
    }

    const std::uint8_t* rec = record_.data();
    // JD0, the step and the node count come from the record itself, not from the header table.
    const Extended jd0 = LoadDouble(rec + TSBECRecordOffsets::JD0);
    const std::int32_t stepSeconds = LoadInt32(rec + TSBECRecordOffsets::Step);
    const std::int32_t n = LoadInt32(rec + TSBECRecordOffsets::NodeCount);
    // The three nodes must lie within the node count and within the record.
    const std::int32_t usable = std::min<std::int32_t>(n, kSBECMaxNodes);
    // Three nodes are needed. usable caps the stored node count at the 1024 nodes that fit in a
    // record.
    if (stepSeconds <= 0 || usable < 3 || !std::isfinite(jd0)) throw EMiravelError(kReadBeyondEOF);

    // 2. Node index and fraction.
    const Extended step = static_cast<Extended>(stepSeconds) / 86400.0L;
    const Extended d = (x - jd0) / step;
    // d is bounded before trunc so the conversion to int32 cannot overflow. The negated comparison
    // also rejects NaN.
    if (!(std::fabs(d) < static_cast<Extended>(kSBECMaxNodes) + 2.0L)) throw EMiravelError(kReadBeyondEOF);
    // Trace with a 1-day step and x = JD0 + 4.7: d = 4.7, e = 4, q = 0.7; q > 0.5 moves e to 5,
    // and q is then recomputed as -0.3, using nodes 4, 5 and 6.
    auto e = static_cast<std::int32_t>(std::trunc(d));
    Extended q = (x - jd0 - e * step) / step;
    // 3. The middle node: the nearer one, and never the first or the last.
    if (q > 0.5L && e < n - 1) ++e;
    // For d = 0.2, e is 0 and becomes 1, so nodes 0, 1 and 2 are used with q = -0.8.
    if (e == 0) e = 1;
    if (e + 1 == n) --e;
    // Final guard: the middle node needs a neighbour on each side within both the node count and
    // the record capacity.
    if (e < 1 || e + 1 >= usable) throw EMiravelError(kReadBeyondEOF);
    // q is recomputed relative to the final middle node, so after the clamps its size can exceed
    // 0.5 (-0.8 in the case above).
    q = (x - jd0 - e * step) / step;

    // 4. Three-point quadratic in every component.
    const std::uint8_t* node = rec + kSBECNodeOffset + kSBECNodeSize * static_cast<std::size_t>(e - 1);
    const Extended q2 = q * q;
    for (int c = 0; c < 6; ++c) {
        const Extended scale =
            c < 3 ? static_cast<Extended>(header_.PositionScale) : static_cast<Extended>(header_.VelocityScale);
        // Each node holds six int32 in the order x, y, z, vx, vy, vz. The first three are divided
        // by the position scale and the others by the velocity scale, both checked positive by
        // Load.
        const Extended ym = LoadInt32(node + 4 * c) / scale;
        const Extended y0 = LoadInt32(node + kSBECNodeSize + 4 * c) / scale;
        const Extended yp = LoadInt32(node + 2 * kSBECNodeSize + 4 * c) / scale;
        // Check: q = 0 gives y0, q = 1 gives y0 + yp - y0 = yp, and q = -1 gives ym, so the curve
        // passes through all three nodes.
        const Extended y = y0 + q * (yp - ym) / 2.0L + q2 * (yp - 2.0L * y0 + ym) / 2.0L;
        (c < 3 ? pos[c] : vel[c - 3]) = y;
    }
    // 5. Heliocentric distance.
    HelioDistance = std::sqrt(pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]);
}

void TSBEC::StateAt(bool equinoxJ2000, Extended t, TVector& pos, TVector& vel)
{
    TVector p{}, v{};
    Interpolate(t, p, v);
    // The file stores ecliptic J2000 states, so the J2000 obliquity is used whatever t is.
    const TObliquity eps = ObliquityOf(kJD2000Jan1);
    EclToEqu(p, eps);
    EclToEqu(v, eps);
    if (!equinoxJ2000) {
        Precess(p, -1, t);
        Precess(v, -1, t);
    }
    // The outputs are written only after every step has succeeded, so a thrown error leaves pos
    // and vel untouched.
    pos = p;
    vel = v;
}

void TSBEC::Compute(Extended t)
{
    // JD is stored even when nothing can be computed.
    JD = t;
    Covers(t);
    // Only the three vectors are zeroed; DeltaT and HelioDistance keep their previous values.
    if (!(Assigned && Covered)) {
        Spherical = Position = Velocity = TVector{};
        return;
    }
    // Outside plus or minus 1e8 days, delta T is taken as 0.
    DeltaT = std::fabs(t) < kDeltaTWindow ? deltaT(t) : 0.0L;
    // With UseET the given time is already ephemeris time; otherwise delta T is added.
    const Extended te = UseET ? t : t + DeltaT;
    TVector p{}, v{};
    StateAt(Equinox != 0, te, p, v);
    // StateAt returns equatorial coordinates, so the ecliptic frame rotates them back with the
    // obliquity of the chosen equinox.
    if (Frame == 0) {
        const TObliquity eps = ObliquityOf(Equinox ? kJD2000Jan1 : te);
        EquToEcl(p, eps);
        EquToEcl(v, eps);
    }
    // The angles are taken in AU before any unit change; afterwards only the distance s[2] is
    // scaled.
    TVector s = ToSpherical(p);
    if (DistUnit == 1) {
        for (int i = 0; i < 3; ++i) {
            p[i] *= kAUinKm;
            // AU/day multiplied by km per AU and divided by 86400 s per day gives km/s.
            v[i] *= kAUinKm / 86400.0L;
        }
        s[2] *= kAUinKm;
    }
    Spherical = s;
    Position = p;
    Velocity = v;
}

Extended TSBEC::Magnitude(Extended delta) const
{
    const Extended r = HelioDistance;
    // The negated comparisons also reject NaN distances.
    if (!(r >= 1e-8L) || !(delta >= 1e-8L)) return -100.0L;
    if (ObjectType == 0) {
        if (!(hFound_ && G >= 0.0L)) return -100.0L;
        // Phase angle with the Sun-Earth distance taken as 1 AU.
        const Extended cosb = std::clamp((r * r + delta * delta - 1.0L) / (2.0L * r * delta), -1.0L, 1.0L);
        const Extended tb = std::tan(std::acos(cosb) / 2.0L);
        const Extended phi1 = std::exp(-3.33L * std::pow(tb, 0.63L));
        const Extended phi2 = std::exp(-1.87L * std::pow(tb, 1.22L));
        // At zero phase both phase functions are 1, leaving H + 5 log10(r delta).
        return H + 5.0L * std::log10(r * delta) - 2.5L * std::log10((1.0L - G) * phi1 + G * phi2);
    }
    if (ObjectType == 1) {
        if (!(m1Found_ && K1 > 0.0L)) return -100.0L;
        // K1 multiplies log10(r) directly, so the catalogue's slope enters as stored.
        return M1 + 5.0L * std::log10(delta) + K1 * std::log10(r);
    }
    return -100.0L;
}

void TSBEC::Assign(const TSBEC& other)
{
    // Assigning an object to itself returns at once.
    if (&other == this) return;
    Name = other.Name;
    ObjectIDInt = other.ObjectIDInt;
    ObjectIDStr = other.ObjectIDStr;
    ObjectType = other.ObjectType;
    Origin = other.Origin;
    Equinox = other.Equinox;
    DistUnit = other.DistUnit;
    UseET = other.UseET;
    Frame = other.Frame;
    // Loading by directory and file name opens a separate FILE handle instead of sharing the
    // other's.
    if (other.Assigned) {
        dataDir_ = other.dataDir_;
        Load(other.dataDir_ + other.FileName);
    } else {
        // This container becomes unassigned but keeps the other's name and directory for a later
        // Load.
        Close();
        dataDir_ = other.dataDir_;
        FileName = other.FileName;
    }
    // When the load failed, Compute zeroes the outputs.
    Compute(other.JD);
}

void TSBEC::ReadLegacy(TValueReader& stream, const std::string& directory)
{
    // The fields must be read in exactly the stream's order.
    Name = stream.ReadString();
    ObjectIDInt = stream.ReadInteger();
    ObjectIDStr = stream.ReadString();
    ObjectType = stream.ReadInteger();
    Origin = static_cast<std::uint8_t>(stream.ReadInteger());
    Equinox = static_cast<std::uint8_t>(stream.ReadInteger());
    Frame = static_cast<std::uint8_t>(stream.ReadInteger());
    DistUnit = static_cast<std::uint8_t>(stream.ReadInteger());
    UseET = stream.ReadBoolean() ? 1 : 0;
    // These values stay in effect only when Load fails; a successful Load replaces them with the
    // file header's.
    JDStart = stream.ReadFloat();
    JDEnd = stream.ReadFloat();
    std::string dir, name;
    // The stored directory part is discarded; only the bare name is used.
    SplitPath(stream.ReadString(), dir, name);
    // A blank directory keeps the current data directory.
    if (!Trim(directory).empty()) SetDataDir(directory);
    Load(name);
    const Extended t = stream.ReadFloat();
    Compute(t);
}

bool TSBEC::IsDataFile(const std::string& fileName)
{
    // fileName is opened as given, without the data directory.
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    // Nine bytes: the length byte plus the 8 characters of the magic.
    std::uint8_t magic[9];
    const bool read = f != nullptr && std::fread(magic, 1, sizeof magic, f) == sizeof magic;
    if (f != nullptr) std::fclose(f);
    // The handle is closed before the throw, also after a short read.
    if (!read) throw EMiravelError("Error opening data file:\r\n" + fileName);
    return LoadShortString(magic, 8) == kSBECMagic;
}

}  // namespace mv
