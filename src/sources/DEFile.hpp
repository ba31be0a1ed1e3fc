// TDEFile: one JPL DE binary ephemeris file of any development ephemeris
// (DE102 .. DE441 and later), under any name and in either byte order;
// TDEFileList: the files of one version, sorted and joined by their spans.
//
// File layout (JPL binary, 32-bit integers and IEEE 64-bit reals in the byte
// order of the machine that wrote it: big-endian "unx" export files,
// little-endian "lnx" Linux files; fixed-length records): record 0 is the
// header (titles, constant names, time span, pointer table), record 1 the
// constant values, records 2.. the Chebyshev coefficients of consecutive time
// intervals (Standish, JPL IOM 312.F-98-048). Files with more than 400
// constants (DE430 onwards) keep the further names after the libration
// pointers, followed by the pointers of the lunar mantle's angular velocity
// and of TT-TDB (DE430t, DE440t); older files have zeros there.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/Extended.hpp"

namespace mv {

// Number of data records each file keeps in memory.
inline constexpr int kDEBlockCacheSize = 100;
// Highest Chebyshev degree, components and sub-intervals a body may have.
inline constexpr int kDEMaxDegree = 14;
inline constexpr int kDEMaxSubIntervals = 8;
// Plausible DE numbers and constant counts (what decides the byte order), and
// the longest record the reader accepts (JPL's longest is 1122 reals).
inline constexpr std::int32_t kDEMaxNumber = 9999;
inline constexpr std::int32_t kDEMaxConstants = 8192;
inline constexpr std::int32_t kDEMaxRecordLength = 65536;

// Byte order of the numbers of a file.
enum class TDEByteOrder : std::uint8_t { Big, Little };

// Record length in bytes of the files of a DE number (102: 6184; 200, 202:
// 6608; 403, 405: 8144; 406: 5824); 0 for any other number (the reader then
// derives it from the file's pointer table).
std::int32_t DERecordLength(std::int32_t deNumber);

// The files every installation of a version must hold ("unxp1600.200" ..);
// empty for a DE number without a file source.
std::vector<std::string> DEExpectedFiles(std::int32_t deNumber);

// Availability check of the old installations: whether every expected file
// of the version exists in `directory` (false for a DE number without such a
// list). The directory scan (DEDirectory.hpp) applies it when any of those
// names is present and otherwise takes any file of the version.
bool DEFilesAvailable(std::int32_t deNumber, const std::string& directory);
// Whether any expected file name of the version exists in `directory`.
bool DEAnyExpectedFilePresent(std::int32_t deNumber, const std::string& directory);

// A state vector: position x, y, z then velocity x, y, z.
using TDEState = std::array<Extended, 6>;

class TDEFile {
public:
    // Opens the file and reads its header and constants. The byte order is
    // the one in which both the DE number (1..9999) and NCON (0..8192) are
    // plausible; the record length comes from the table of DE numbers, else
    // from the pointer table (the largest coefficient position times 8).
    // EMiravelError "Ephemeris file does not exist.\r\n(File: <name>)" when it
    // is missing, "Error reading ephemeris file header.\r\n(File: <name>)" on
    // a read error or a header the reader cannot use (no plausible byte
    // order, constants beyond the record, empty time span, absurd pointers or
    // one that reaches beyond a record, a "DENUM" constant that contradicts
    // the header, a derived record length that does not put the first data
    // record at the header's first JD).
    explicit TDEFile(const std::string& fileName);
    ~TDEFile();
    TDEFile(const TDEFile&) = delete;
    TDEFile& operator=(const TDEFile&) = delete;

    // Index 0..10 (Mercury .. Pluto, Moon, Sun): start position not 0;
    // 11 nutations: all three numbers non-zero; 12 librations likewise.
    bool HasBody(std::int32_t index) const;
    // First JD <= t < last JD.
    bool Covers(double t) const;
    // Chebyshev evaluation (Newhall 1989) of body index 0..12 at JDE t:
    // position km and velocity km/day, barycentric (Moon geocentric; for
    // nutations and librations radians and radians/day). Double-precision
    // coefficients, 80-bit sums: agrees with JPL's own reader to a few
    // micrometres. With velocity false the velocity is left 0.
    // EMiravelError "Error reading ephemeris block.\r\n(File: <name> Block: <k>)"
    // when the record is missing, unreadable or its times are unusable.
    TDEState State(std::int32_t body, double t, bool velocity = true);
    // Planet 0..8 at JDE t with the checks of the file; heliocentric
    // subtracts the Sun; kmUnits 0: AU and AU/day, 1: km and km/s, else km
    // and km/day.
    TDEState BodyState(std::int32_t body, std::int32_t kmUnits, bool heliocentric, double t, bool velocity = true);
    // The geocentric Moon, units as BodyState.
    TDEState MoonState(std::int32_t kmUnits, double t, bool velocity = true);
    // Title line n = 1..3, trimmed; empty for any other n.
    std::string TitleLine(std::int32_t n) const;

    // Data record k (1..RecordCount), byte order already reversed; nullptr
    // outside 1..RecordCount. Through the 100-slot cache (round robin).
    const double* Block(std::int32_t k);

    const std::string& FileName() const { return fileName_; }
    double FirstJD() const { return firstJD_; }
    double LastJD() const { return lastJD_; }
    double Span() const { return span_; }
    Extended AU() const { return au_; }
    Extended EMRAT() const { return emrat_; }
    std::int32_t DENumber() const { return deNumber_; }
    TDEByteOrder ByteOrder() const { return byteOrder_; }
    // Whether the record length came from the pointer table (a DE number the
    // length table does not list).
    bool RecordLengthDerived() const { return lengthDerived_; }
    std::int32_t RecordLength() const { return recordLength_; }
    std::int32_t RecordCount() const { return recordCount_; }
    std::int32_t ConstantCount() const { return ncon_; }
    std::string ConstantName(std::int32_t i) const;  // 0-based (up to NCON - 1 or 399), trimmed
    double ConstantValue(std::int32_t i) const;      // 0-based
    std::int64_t BlockRequests() const { return blockRequests_; }
    std::int64_t BlockHits() const { return blockHits_; }
    std::int32_t FilledSlots() const { return filledSlots_; }
    // Block number held by cache slot 0..99 (0: empty).
    std::int32_t SlotBlock(std::int32_t slot) const;

private:
    [[noreturn]] void HeaderError() const;
    [[noreturn]] void BlockError(std::int32_t k) const;
    void Chebyshev(Extended x, int degree);

    std::string fileName_;
    std::FILE* file_ = nullptr;
    std::string titles_[3];
    std::vector<std::string> constNames_;
    std::vector<double> constValues_;
    double firstJD_ = 0.0, lastJD_ = 0.0, span_ = 0.0;
    std::int32_t ncon_ = 0;
    Extended au_ = 0.0L, emrat_ = 0.0L;
    std::int32_t ipt_[12][3]{};
    std::int32_t lpt_[3]{};
    std::int32_t rpt_[3]{};  // lunar mantle angular velocity (3 components)
    std::int32_t tpt_[3]{};  // TT-TDB (1 component)
    std::int32_t deNumber_ = 0;
    TDEByteOrder byteOrder_ = TDEByteOrder::Big;
    bool lengthDerived_ = false;
    std::int32_t recordLength_ = 0;
    std::int32_t recordCount_ = 0;

    struct TSlot {
        std::int32_t block = 0;
        std::unique_ptr<double[]> buffer;
    };
    std::array<TSlot, kDEBlockCacheSize> slots_;
    std::int32_t slotCounter_ = 0;  // last slot filled, 1..100 (0: none yet)
    std::int32_t filledSlots_ = 0;
    std::int64_t blockRequests_ = 0;
    std::int64_t blockHits_ = 0;
    std::vector<unsigned char> raw_;  // one record as read

    double coef_[kDEMaxSubIntervals][3][kDEMaxDegree + 1]{};
    Extended lastX_ = -1.0L;
    int lastDegree_ = 1;  // T_ and V_ hold degrees 0 .. lastDegree_ for lastX_
    Extended T_[kDEMaxDegree + 1]{};
    Extended V_[kDEMaxDegree + 1]{};
};

class TDEFileList {
public:
    // Opens every file matching directory + mask ('*' and '?' wildcards in
    // the file name), then as LoadFiles with the text directory + mask.
    void Load(const std::string& directory, const std::string& mask);
    // Opens the files (full paths), sorts them by first JD and checks that
    // they are one version: "Could not open ephemeris files.\r\n(<what>)"
    // when there is none, "Ephemeris contains different DE versions." when
    // DE numbers or first title lines differ; a file's own error aborts.
    // The files may leave gaps between their spans.
    void LoadFiles(const std::vector<std::string>& paths, const std::string& what);
    // The first file with first JD <= t < last JD (the file of the previous
    // call is tried first); "JDE out of valid range.\r\n(JDE: <t>)" when none.
    TDEFile& FileFor(double t);
    // Whether some file covers t.
    bool Covers(double t) const;
    bool HasBody(std::int32_t index) const;
    TDEState BodyState(std::int32_t body, std::int32_t kmUnits, bool heliocentric, double t, bool velocity = true);
    TDEState MoonState(std::int32_t kmUnits, double t, bool velocity = true);

    std::size_t Count() const { return files_.size(); }
    TDEFile& File(std::size_t i) { return *files_[i]; }
    const std::string& Directory() const { return directory_; }
    const std::string& Mask() const { return mask_; }
    double FirstJD() const { return firstJD_; }
    double LastJD() const { return lastJD_; }
    std::int32_t DENumber() const { return deNumber_; }
    const std::string& Title() const { return title_; }
    Extended EMRAT() const { return emrat_; }
    Extended AU() const { return au_; }

private:
    std::vector<std::unique_ptr<TDEFile>> files_;
    std::size_t lastFile_ = 0;
    std::vector<double> endBefore_;  // largest last JD of the files before file i
    std::string directory_, mask_, title_;
    double firstJD_ = 0.0, lastJD_ = 0.0;
    std::int32_t deNumber_ = 0;
    Extended emrat_ = 0.0L, au_ = 0.0L;
};

}  // namespace mv
