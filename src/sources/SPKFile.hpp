// TSPKFile: one NAIF SPK kernel (".bsp"), the format in which JPL publishes
// its current planetary ephemerides (de440s.bsp, de440.bsp, de441 ...).
//
// Format (NAIF "DAF Required Reading", "SPK Required Reading"): a file of
// 1024-byte records. Record 1, the file record: "DAF/SPK " (or "NAIF/DAF"),
// ND = 2 and NI = 6 (the numbers of double and integer components of a
// summary), the internal file name, the first and last summary record, the
// first free address and "BIG-IEEE" or "LTL-IEEE" (the byte order). Summary
// records form a doubly linked list: next, previous, count, then up to 25
// summaries of 5 reals each (start and end time in TDB seconds past J2000;
// target, centre, frame, segment type, first and last address packed as six
// 32-bit integers); each is followed by a record of the 40-character segment
// names. Addresses count 8-byte words from 1.
//
// Segment types read: 2 (Chebyshev position; velocity from the derivative)
// and 3 (Chebyshev position and velocity). Their data are records of RSIZE
// reals (midpoint and half-length of the interval in seconds, then the
// coefficients of x, y, z and for type 3 of vx, vy, vz), closed by INIT,
// INTLEN, RSIZE and N. Positions in km, velocities in km/s, frame 1 is
// J2000 (the ICRF for the DE kernels).
//
// Opening reads the file record and the summaries only; a segment's closing
// numbers are read at its first use and its records on demand (two per
// segment kept). Nothing is allocated from a count the file states: the
// summaries held are those actually present (at most kSPKMaxSegments), the
// record length is checked against the segment's size and a fixed limit.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/Extended.hpp"
#include "sources/DEFile.hpp"

namespace mv {

// Coefficients per component a type 2 or 3 record may have, and the number
// of segments a kernel may hold.
inline constexpr std::int32_t kSPKMaxCoefficients = 64;
inline constexpr std::size_t kSPKMaxSegments = 100000;
// NAIF frame code of J2000 (the ICRF for JPL's kernels).
inline constexpr std::int32_t kSPKFrameJ2000 = 1;

struct TSPKSegment {
    std::string Name;      // the segment name, trimmed ("DE-0440LE-0440")
    double StartET = 0.0;  // coverage, TDB seconds past J2000
    double EndET = 0.0;
    std::int32_t Target = 0;  // NAIF body codes
    std::int32_t Center = 0;
    std::int32_t Frame = 0;  // NAIF frame code
    std::int32_t Type = 0;   // SPK segment type
    std::int64_t Begin = 0;  // first and last word address of the data
    std::int64_t End = 0;
    // Readable by this reader: type 2 or 3 in frame J2000.
    bool Usable() const { return (Type == 2 || Type == 3) && Frame == kSPKFrameJ2000; }
};

// Position (km) and velocity (km/day) of a segment's target relative to its
// centre, J2000 frame.
using TSPKState = std::array<Extended, 6>;

class TSPKFile {
public:
    // Opens the kernel and reads its summaries. EMiravelError
    // "SPK kernel does not exist.\r\n(File: <name>)" when it is missing,
    // "Error reading SPK kernel.\r\n(File: <name>)" when it is not a DAF SPK
    // file, was damaged by a text-mode transfer, or its file record or
    // summaries are unreadable or inconsistent (a summary chain that loops or
    // leaves the file, a count above 25, a segment that reaches beyond the
    // end of the file).
    explicit TSPKFile(const std::string& fileName);
    ~TSPKFile();
    TSPKFile(const TSPKFile&) = delete;
    TSPKFile& operator=(const TSPKFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    TDEByteOrder ByteOrder() const { return byteOrder_; }
    const std::string& InternalName() const { return internalName_; }
    const std::vector<TSPKSegment>& Segments() const { return segments_; }
    // The DE number of the ephemeris: from the segment names ("DE-0440..."),
    // else from the file name ("de440s.bsp"), else 0.
    std::int32_t DENumber() const { return deNumber_; }
    // Coverage of the readable segments (JD TDB); 0 and 0 when there is none.
    double FirstJD() const { return firstJD_; }
    double LastJD() const { return lastJD_; }

    // State of segment i at t (JD TDB): position km, velocity km/day (0 when
    // velocity is false), relative to the segment's centre. The caller
    // checks the coverage; EMiravelError "Error reading SPK segment.\r\n(File:
    // <name> Segment: <i>)" for a segment that cannot be read (not of type 2
    // or 3, closing numbers inconsistent with its size, a record that is
    // unreadable or does not contain t).
    TSPKState State(std::size_t i, double t, bool velocity = true);

    // Records read from the file and requests served from the per-segment cache.
    std::int64_t RecordReads() const { return recordReads_; }
    std::int64_t RecordHits() const { return recordHits_; }

private:
    struct TSegmentData {
        bool Checked = false;
        double Init = 0.0, IntLen = 0.0;
        std::int64_t RSize = 0, Count = 0;
        std::int32_t Coefficients = 0;  // per component
        std::array<std::int64_t, 2> Index{-1, -1};
        std::array<std::vector<double>, 2> Record;
        int Next = 0;
    };
    [[noreturn]] void KernelError() const;
    [[noreturn]] void SegmentError(std::size_t i) const;
    bool ReadAt(std::int64_t byteOffset, unsigned char* dst, std::size_t n);
    void CheckSegment(std::size_t i);
    const double* Record(std::size_t i, std::int64_t index);

    std::string fileName_;
    std::FILE* file_ = nullptr;
    std::int64_t fileSize_ = 0;
    TDEByteOrder byteOrder_ = TDEByteOrder::Little;
    std::string internalName_;
    std::vector<TSPKSegment> segments_;
    std::vector<TSegmentData> data_;
    std::vector<unsigned char> raw_;
    std::int32_t deNumber_ = 0;
    double firstJD_ = 0.0, lastJD_ = 0.0;
    std::int64_t recordReads_ = 0, recordHits_ = 0;
};

// Whether the first bytes of a file (at least 8) begin like a DAF SPK kernel.
bool LooksLikeSPK(const unsigned char* head, std::size_t n);

}  // namespace mv
