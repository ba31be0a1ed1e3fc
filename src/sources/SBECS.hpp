// Small bodies: the small-body data file ("*.mvd") and TSBEC, the container
// that serves one minor planet or comet from such a file.
//
// A data file holds a tabulated heliocentric ephemeris: integer-coded
// positions and velocities (ecliptic and equinox J2000) at equidistant nodes,
// grouped in fixed-length data records, after a header with the object's
// names, identification, physical data and the time span of every record.
// All numbers are little-endian.
//
// Header (record 0, 19304 bytes):
//   0      short string (length byte + 8 chars)  magic "MVD00001"
//   16     double   first JD covered (JDStart)
//   24     double   last JD covered (JDEnd)
//   32     double   position scale, integer units per AU
//   40     double   velocity scale, integer units per AU per day
//   48     int32    number of data records
//   56     double   creation date, days since 1899-12-30 0h
//   64     short string[255]   object name
//   320    zero-terminated text (1025 bytes)  name description
//   1345   zero-terminated text (1025 bytes)  remarks
//   2372   int32    object type: 0 minor planet, 1 comet, 2 satellite, 3 spacecraft
//   2376   int32    numeric object id
//   2380   short string[19]    object id text
//   2400   byte     origin (body id of the centre, 10 = Sun)
//   2404   32 x short string[255]  keyed data lines "key = value"
//   10600  512 x (double, double)  first and last JD of each data record
//   18792  short string[255]   source of the data
//   19048  short string[255]   rights notice of the data
// Data record k (k = 1 .. count, 24600 bytes at byte offset 24600 k):
//   0      double   JD of node 0
//   16     int32    node step, seconds
//   20     int32    number of nodes n (at most 1024 fit)
//   24+24i 6 x int32  node i: x, y, z / position scale (AU),
//                     vx, vy, vz / velocity scale (AU per day)
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/Constants.hpp"
#include "common/Extended.hpp"
#include "common/ValueStream.hpp"
#include "frames/Frames.hpp"

namespace mv {

// ---- the file layout ---------------------------------------------------------

inline constexpr std::size_t kSBECHeaderSize = 19304;
inline constexpr std::size_t kSBECRecordSize = 24600;
inline constexpr const char* kSBECMagic = "MVD00001";
inline constexpr int kSBECDataLines = 32;      // keyed lines in the header
inline constexpr int kSBECDataLinesRead = 18;  // lines the container reads
inline constexpr int kSBECMaxRecords = 512;    // rows of the record time table
inline constexpr int kSBECMaxNodes = 1024;     // nodes that fit in a data record
inline constexpr std::size_t kSBECNodeOffset = 24;
inline constexpr std::size_t kSBECNodeSize = 24;

// Byte offsets of the header fields.
struct TSBECHeaderOffsets {
    static constexpr std::size_t Magic = 0;
    static constexpr std::size_t JDStart = 16;
    static constexpr std::size_t JDEnd = 24;
    static constexpr std::size_t PositionScale = 32;
    static constexpr std::size_t VelocityScale = 40;
    static constexpr std::size_t RecordCount = 48;
    static constexpr std::size_t CreationDate = 56;
    static constexpr std::size_t ObjectName = 64;
    static constexpr std::size_t NameDescription = 320;
    static constexpr std::size_t Remarks = 1345;
    static constexpr std::size_t TextSize = 1025;  // zero-terminated texts
    static constexpr std::size_t ObjectType = 2372;
    static constexpr std::size_t ObjectID = 2376;
    static constexpr std::size_t ObjectIDText = 2380;
    static constexpr std::size_t ObjectIDTextMax = 19;  // characters
    static constexpr std::size_t Origin = 2400;
    static constexpr std::size_t DataLines = 2404;
    static constexpr std::size_t ShortStringSize = 256;  // length byte + 255
    static constexpr std::size_t RecordTable = 10600;
    static constexpr std::size_t Source = 18792;
    static constexpr std::size_t Rights = 19048;
};

// Byte offsets of the data record fields.
struct TSBECRecordOffsets {
    static constexpr std::size_t JD0 = 0;
    static constexpr std::size_t Step = 16;
    static constexpr std::size_t NodeCount = 20;
};

// The header's fields. Texts hold the stored 8-bit bytes (Windows-1252), as
// they are in the file.
struct TSBECHeader {
    std::string Magic;
    double JDStart = 0.0;
    double JDEnd = 0.0;
    double PositionScale = 0.0;  // integer units per AU
    double VelocityScale = 0.0;  // integer units per AU per day
    std::int32_t RecordCount = 0;
    double CreationDate = 0.0;  // days since 1899-12-30 0h
    std::string ObjectName;
    std::string NameDescription;
    std::string Remarks;
    std::int32_t ObjectType = 0;  // 0 minor planet, 1 comet, 2 satellite, 3 spacecraft
    std::int32_t ObjectID = 0;
    std::string ObjectIDText;
    std::uint8_t Origin = 10;
    std::array<std::string, kSBECDataLines> DataLines{};
    std::array<std::array<double, 2>, kSBECMaxRecords> RecordRange{};  // first, last JD
    std::string Source;
    std::string Rights;
};

// Reads the header fields from the first kSBECHeaderSize bytes of data.
// Returns false (out unchanged) when fewer bytes are given or the magic is not
// "MVD00001". Every text is cut at its field's end; no byte outside
// data[0 .. kSBECHeaderSize) is read.
bool DecodeSBECHeader(const std::uint8_t* data, std::size_t size, TSBECHeader& out);

// ---- keyed data lines ---------------------------------------------------------

// Splits a keyed data line at its first "=": key (trimmed, in capitals) and
// value (trimmed). Returns false for a line without "=".
bool SplitSBECDataLine(std::string_view line, std::string& key, std::string& value);

// The number normalisation of data values: a value made only of digits, "+",
// "-", ".", "D", "E", "d", "e" gets "0" before a leading "." ("-." becomes
// "-0."), "0" after a trailing ".", and E for the D of "D-" / "D+"
// (Fortran exponents); any other value is returned unchanged.
// ".5D-3" -> "0.5E-3".
std::string NormalizeSBECValue(std::string_view value);

// The data file name of an object: every character other than a digit or a
// latin letter becomes "_", then ".mvd" ("C/1995 O1 (Hale-Bopp)" ->
// "C_1995_O1__Hale_Bopp_.mvd"). Bytes of non-ASCII characters each become "_".
std::string SBECFileNameOf(std::string_view objectName);

// ---- the container ------------------------------------------------------------

class TSBEC {
public:
    TSBEC();
    ~TSBEC();
    TSBEC(const TSBEC&) = delete;
    TSBEC& operator=(const TSBEC&) = delete;

    // Closes the current file and opens fileName. A name with a directory
    // part ("/" or "\") sets the data directory; otherwise the current one is
    // kept. The file is used when its header reads, its magic is "MVD00001",
    // its scales are finite and positive, its record count is positive and
    // data record 1 reads whole; then the header fields, the physical data
    // and Assigned are set. Any failure leaves the container unassigned (its
    // other fields as they were, FileName and the data directory as given),
    // without a message.
    void Load(const std::string& fileName);
    // Load (data directory + SBECFileNameOf(objectName)).
    void LoadByName(const std::string& objectName);
    // Closes the file; the container becomes unassigned.
    void Close();
    // Back to the defaults (closes the file).
    void Reset();

    // The data directory: trimmed, with a path separator appended when it
    // ends in neither "/" nor "\" (an empty text stays empty: the current
    // directory).
    void SetDataDir(const std::string& dir);
    const std::string& DataDir() const { return dataDir_; }

    // JDStart <= t <= JDEnd (both ends included; NaN is not covered); the
    // result is stored in Covered.
    bool Covers(Extended t);

    // Stores t in JD, updates Covered and, when Assigned and Covered, computes
    // the outputs: delta T of t (DeltaT.hpp); te = t when UseET, else t +
    // delta T; StateAt(Equinox, te); for Frame 0 rotated to the ecliptic with
    // the mean obliquity of JD 2451544.5 (Equinox 1) or of te (Equinox 0);
    // Spherical from the position (longitude -pi .. pi); DistUnit 1: AU ->
    // km (x 149597870.0), AU/day -> km/s. Otherwise every output is 0.
    // Raises the input/output errors of StateAt.
    void Compute(Extended t);

    // Heliocentric equatorial position (AU) and velocity (AU/day) at JDE t:
    // the interpolated ecliptic J2000 state rotated with the mean obliquity of
    // JD 2451544.5 and, unless equinoxJ2000, precessed from J2000 to t
    // (Frames.hpp).
    //
    // Interpolation: the first data record whose time span (header table, in
    // file order) contains t is read from the file (the record read last is
    // kept while the file stays open); with step = node
    // step / 86400, e = trunc((t - JD0) / step) and q = (t - JD0) / step - e,
    // e moves to the nearer node (q > 0.5) and is kept within 1 .. n - 2 so
    // that nodes e - 1, e, e + 1 exist, and each component is the three-point
    // (Bessel) quadratic y(e) + q (y(e+1) - y(e-1)) / 2 + q^2 (y(e+1) - 2 y(e)
    // + y(e-1)) / 2. Error: about 0.064 h^3 |y'''| for node spacing h (plus
    // half an integer unit of each scale). The position's length is kept in
    // HelioDistance.
    //
    // Errors (EMiravelError, the input/output errors of a file read):
    // "File not open" when no file is open; "Read beyond end of file" when no
    // record contains t, when the record lies beyond the end of the file, or
    // when the record cannot give the three nodes (a node step that is not
    // positive, fewer than 3 nodes, or nodes needed beyond the node count or
    // beyond the record); "I/O error <n>" for other read failures.
    void StateAt(bool equinoxJ2000, Extended t, TVector& pos, TVector& vel);

    // Visual magnitude for the geocentric distance delta (AU) and the
    // heliocentric distance r of the last interpolation; -100 when a
    // parameter is missing, for other object types, or when r or delta is
    // below 1e-8 (or not a number).
    // Minor planets: the IAU H, G system (Bowell et al. 1989, Asteroids II;
    // Meeus, Astronomical Algorithms, ch. 33) with the phase angle from r,
    // delta and a Sun-Earth distance of 1 AU: needs H and G >= 0 from the
    // file. Comets: M1 + 5 log10(delta) + K1 log10(r): needs M1 from the file
    // and K1 > 0.
    Extended Magnitude(Extended delta) const;

    // Copies name, ids, type, origin and flags, loads the other's file (or
    // only takes its file name and data directory when the other is
    // unassigned) and computes for the other's last time.
    void Assign(const TSBEC& other);

    // The older documents' value stream: name (string), numeric id (integer),
    // id text (string), type, origin, equinox, frame, units (integers), time
    // flag (boolean), first and last JD (floats), file name (string; its
    // directory part is dropped, the file is looked up in `directory`, or in
    // the current data directory when `directory` is empty), then the last
    // time (float); loads the file and computes. Stream errors propagate.
    void ReadLegacy(TValueReader& stream, const std::string& directory);

    // Whether the file starts with the magic "MVD00001". Raises
    // EMiravelError("Error opening data file:\r\n" + fileName) when the file
    // cannot be opened or holds fewer bytes than the magic.
    static bool IsDataFile(const std::string& fileName);

    // ---- identification and request (document keys in brackets) ----
    std::string FileName;            // [FileName] bare file name of the data file
    std::string Name;                // [Name] object name (UTF-8)
    std::int32_t ObjectIDInt = 0;    // [ObjectIDInt]
    std::string ObjectIDStr;         // [ObjectIDStr] (UTF-8)
    std::int32_t ObjectType = 0;     // [ObjectType] 0 minor planet, 1 comet, 2 satellite, 3 spacecraft
    Extended JDStart = kJD2000Jan1;  // [JDStart] first JD covered
    Extended JDEnd = kJD2000Jan1;    // [JDEnd] last JD covered
    bool Assigned = false;           // a data file with at least one record is open
    bool Covered = false;            // the last requested time lies within the file
    Extended JD = kJD2000Jan1;       // [JD] last requested time
    std::uint8_t Origin = 10;        // [Origin] body id of the centre
    std::uint8_t Equinox = 0;        // [Equinox] 1 equinox J2000, 0 of date
    std::uint8_t DistUnit = 0;       // [DistUnit] 1 km and km/s, 0 AU and AU/day
    std::uint8_t UseET = 0;          // [UseET] 1 the time is ET, 0 UT
    std::uint8_t Frame = 0;          // [Frame] 0 ecliptic, 1 equatorial

    // ---- results of the last Compute ----
    TVector Spherical{};            // lon or RA (rad, -pi .. pi), lat or dec (rad), distance
    TVector Position{};             // rectangular position (AU or km)
    TVector Velocity{};             // rectangular velocity (AU/day or km/s)
    Extended HelioDistance = 0.0L;  // heliocentric distance of the last interpolation, AU
    Extended DeltaT = 0.0L;         // delta T of the last Compute, days

    // ---- physical data (-1 when the file has none) ----
    Extended G = -1.0L;   // slope parameter (minor planets)
    Extended H = -1.0L;   // absolute magnitude (minor planets)
    Extended M1 = -1.0L;  // total absolute magnitude (comets)
    Extended K1 = -1.0L;  // total magnitude slope (comets)
    Extended M2 = -1.0L;  // nuclear absolute magnitude (comets; not used)
    Extended K2 = -1.0L;  // nuclear magnitude slope (comets; not used)

    // ---- the file ----
    const TSBECHeader& Header() const { return header_; }
    // The data record read last (kSBECRecordSize bytes).
    const std::vector<std::uint8_t>& Record() const { return record_; }

private:
    // Interpolated ecliptic J2000 state at JDE x.
    void Interpolate(Extended x, TVector& pos, TVector& vel);
    // Reads data record k (1-based) into buffer; raises the input/output errors.
    void ReadRecord(std::int32_t k, std::vector<std::uint8_t>& buffer);
    void ReadPhysicalData(const TSBECHeader& header);

    std::string dataDir_;
    std::FILE* file_ = nullptr;
    TSBECHeader header_;
    std::vector<std::uint8_t> record_;
    std::int32_t recordIndex_ = 0;  // data record held in record_ (0: none)
    bool hFound_ = false;           // H was given in the file (it may be negative)
    bool m1Found_ = false;          // M1 was given in the file (it may be negative)
};

}  // namespace mv
