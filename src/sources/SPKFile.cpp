// NAIF SPK kernels: file record, summaries, segments of types 2 and 3.
#include "sources/SPKFile.hpp"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"

namespace mv {

namespace {

constexpr std::size_t kRecordBytes = 1024;
constexpr int kMaxSummariesPerRecord = 25;  // (128 - 3) / 5
constexpr int kSummaryReals = 5;            // ND + (NI + 1) / 2 for ND = 2, NI = 6
// Each segment name takes 40 bytes, so the 25 names of one summary record fill 1000 bytes of its
// 1024-byte name record.
constexpr int kNameChars = 40;              // 8 x kSummaryReals
constexpr double kJ2000 = 2451545.0;        // JD of TDB 0 s
// The FTP validation string of a DAF file record (bytes 699..726): a text-mode
// transfer changes its line ends or its eighth-bit characters.
constexpr char kFtpString[] = "FTPSTR:\r:\n:\r\n:\r\0:\x81:\x10\xce:ENDFTP";
// The literal contains an embedded zero byte, so its 28 compared bytes, up to "ENDFTP", are
// counted explicitly rather than found by a string length.
constexpr std::size_t kFtpLength = 28;

// Builds the value from four bytes in the given order, then reinterprets it as signed; bytes 00 00
// 00 02 give 2 read Big but 33554432 read Little.
std::int32_t Int32At(const unsigned char* p, TDEByteOrder order)
{
    std::uint32_t u;
    if (order == TDEByteOrder::Big)
        u = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
            std::uint32_t{p[3]};
    else
        u = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
            std::uint32_t{p[0]};
    return static_cast<std::int32_t>(u);
}

// Copies n reals with memcpy, which works at any alignment of src, then swaps the bytes of each
// one only when the file order differs from the host's.
void Reals(const unsigned char* src, double* dst, std::size_t n, TDEByteOrder order)
{
    constexpr TDEByteOrder host = std::endian::native == std::endian::little ? TDEByteOrder::Little : TDEByteOrder::Big;
    if (n == 0) return;
    std::memcpy(dst, src, n * 8);
    if (order == host) return;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t u;
        std::memcpy(&u, dst + i, 8);
        // Reverses the eight bytes of one real.
        u = ((u & 0x00000000000000FFull) << 56) | ((u & 0x000000000000FF00ull) << 40) |
            ((u & 0x0000000000FF0000ull) << 24) | ((u & 0x00000000FF000000ull) << 8) |
            ((u & 0x000000FF00000000ull) >> 8) | ((u & 0x0000FF0000000000ull) >> 24) |
            ((u & 0x00FF000000000000ull) >> 40) | ((u & 0xFF00000000000000ull) >> 56);
        std::memcpy(dst + i, &u, 8);
    }
}

double RealAt(const unsigned char* p, TDEByteOrder order)
{
    double d;
    Reals(p, &d, 1, order);
    return d;
}

// A real that must hold a whole number in lo..hi.
bool WholeIn(double v, double lo, double hi, std::int64_t& out)
{
    // The negated comparison also rejects NaN, and the range check before the cast keeps the
    // conversion defined; 3.0 in 0..25 gives 3, while 2.5 or 26.0 fail.
    if (!(v >= lo && v <= hi) || v != std::floor(v)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

// The DE number of a segment name "DE-0440LE-0440" (0 when it is none).
std::int32_t DENumberOfName(const std::string& name)
{
    if (name.size() < 4 || name.compare(0, 3, "DE-") != 0) return 0;
    std::int32_t n = 0;
    std::size_t i = 3, digits = 0;
    // At most five digits are read after "DE-"; for "DE-0440LE-0440" the digits 0440 give 440 and
    // reading stops at 'L'.
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && digits < 5; ++i, ++digits)
        n = n * 10 + (name[i] - '0');
    // Fewer than three digits, or a number outside 1..kDEMaxNumber, means no DE number.
    return digits >= 3 && n >= 1 && n <= kDEMaxNumber ? n : 0;
}

// The DE number of a kernel's file name "de440s.bsp", "DE441_part-1.bsp".
std::int32_t DENumberOfFileName(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() < 5 || std::tolower(static_cast<unsigned char>(name[0])) != 'd' ||
        std::tolower(static_cast<unsigned char>(name[1])) != 'e')
        return 0;
    std::int32_t n = 0;
    std::size_t i = 2;
    // Reads digits at positions 2..5 only, so at most four; "de440s.bsp" stops at 's' with 440.
    for (; i < name.size() && i < 6 && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
        n = n * 10 + (name[i] - '0');
    // Needs three or four digits not followed by another digit; "de12345.bsp" gives 0.
    if (i - 2 < 3 || (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))) return 0;
    return n >= 1 && n <= kDEMaxNumber ? n : 0;
}

// Seeks to an absolute offset given as 64 bits; returns 0 on success, as fseek does.
int Seek(std::FILE* f, std::int64_t offset)
{
#if defined(_WIN32)
    return _fseeki64(f, offset, SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

}  // namespace

bool LooksLikeSPK(const unsigned char* head, std::size_t n)
{
    // Either of the two DAF identification words is accepted; fewer than 8 bytes never match.
    return n >= 8 && (std::memcmp(head, "DAF/SPK ", 8) == 0 || std::memcmp(head, "NAIF/DAF", 8) == 0);
}

void TSPKFile::KernelError() const
{
    throw EMiravelError(FormatMsg("Error reading SPK kernel.\r\n(File: %s)", {fileName_}));
}

void TSPKFile::SegmentError(std::size_t i) const
{
    throw EMiravelError(
        FormatMsg("Error reading SPK segment.\r\n(File: %s Segment: %d)", {fileName_, static_cast<long long>(i)}));
}

bool TSPKFile::ReadAt(std::int64_t byteOffset, unsigned char* dst, std::size_t n)
{
    // The test n > fileSize_ - byteOffset avoids the overflow that byteOffset + n could cause; a
    // short or out-of-range read returns false so that each caller raises its own error.
    if (byteOffset < 0 || byteOffset > fileSize_ || static_cast<std::int64_t>(n) > fileSize_ - byteOffset) return false;
    return Seek(file_, byteOffset) == 0 && std::fread(dst, 1, n, file_) == n;
}

TSPKFile::TSPKFile(const std::string& fileName) : fileName_(fileName)
{
    std::error_code ec;
    // A failing status query yields false, which is reported as a missing kernel.
    if (!std::filesystem::is_regular_file(std::filesystem::path(fileName), ec))
        throw EMiravelError(FormatMsg("SPK kernel does not exist.\r\n(File: %s)", {fileName}));
    const auto size = std::filesystem::file_size(std::filesystem::path(fileName), ec);
    if (ec) KernelError();
    fileSize_ = static_cast<std::int64_t>(size);
    file_ = std::fopen(fileName.c_str(), "rb");
    if (file_ == nullptr) KernelError();
    // A constructor that throws runs no destructor, so the catch below must close file_ itself.
    try {
        // ---- file record ----
        unsigned char fr[kRecordBytes];
        // A file shorter than one record fails here.
        if (!ReadAt(0, fr, sizeof fr) || !LooksLikeSPK(fr, sizeof fr)) KernelError();
        // Bytes 88..95 of the file record hold the byte-order word.
        if (std::memcmp(fr + 88, "BIG-IEEE", 8) == 0) {
            byteOrder_ = TDEByteOrder::Big;
        } else if (std::memcmp(fr + 88, "LTL-IEEE", 8) == 0) {
            byteOrder_ = TDEByteOrder::Little;
        } else {
            // Files older than the format string (blank there): the order in
            // which ND reads 2. Any other format (VAX reals) is not IEEE.
            for (int i = 88; i < 96; ++i)
                if (fr[i] != ' ' && fr[i] != '\0') KernelError();
            // ND lies at bytes 8..11; bytes 02 00 00 00 read 2 only in little-endian order, which
            // picks that order.
            if (Int32At(fr + 8, TDEByteOrder::Big) == 2)
                byteOrder_ = TDEByteOrder::Big;
            else if (Int32At(fr + 8, TDEByteOrder::Little) == 2)
                byteOrder_ = TDEByteOrder::Little;
            else
                KernelError();
        }
        const std::int32_t nd = Int32At(fr + 8, byteOrder_), ni = Int32At(fr + 12, byteOrder_);
        // Only ND = 2 and NI = 6 give the 5-real summaries (2 + (6 + 1) / 2) that the loop below
        // relies on.
        if (nd != 2 || ni != 6) KernelError();
        // Bytes 16..75 hold the 60-character internal name.
        internalName_ = Trim(std::string_view(reinterpret_cast<const char*>(fr + 16), 60));
        // Files without the FTP string pass; only a present but altered string is rejected.
        if (std::memcmp(fr + 699, "FTPSTR:", 7) == 0 && std::memcmp(fr + 699, kFtpString, kFtpLength) != 0)
            KernelError();  // line ends or 8-bit characters changed by a text-mode transfer
        // Whole records only; trailing bytes of a partial record are not counted.
        const std::int64_t records = fileSize_ / static_cast<std::int64_t>(kRecordBytes);

        // ---- summary records (each followed by its name record) ----
        unsigned char sr[2 * kRecordBytes];
        // The first summary record number lies at bytes 76..79; 0 ends the chain.
        std::int64_t rec = Int32At(fr + 76, byteOrder_);
        std::int64_t visited = 0;
        while (rec != 0) {
            // A chain longer than the file has records loops.
            if (++visited > records || rec < 2 || rec + 1 > records) KernelError();
            // One 2048-byte read fetches the summary record and its name record.
            if (!ReadAt((rec - 1) * static_cast<std::int64_t>(kRecordBytes), sr, sizeof sr)) KernelError();
            std::int64_t next = 0, count = 0;
            // The record's reals are NEXT (byte 0), PREV (byte 8, unused) and NSUM (byte 16); NEXT
            // is range-checked again when followed.
            if (!WholeIn(RealAt(sr, byteOrder_), 0.0, static_cast<double>(records), next) ||
                !WholeIn(RealAt(sr + 16, byteOrder_), 0.0, kMaxSummariesPerRecord, count))
                KernelError();
            for (std::int64_t j = 0; j < count; ++j) {
                // Summaries follow the three control reals, 40 bytes each; summary 24 ends at byte
                // 24 + 25 * 40 = 1024.
                const unsigned char* s = sr + 24 + j * kSummaryReals * 8;
                TSPKSegment seg;
                seg.StartET = RealAt(s, byteOrder_);
                seg.EndET = RealAt(s + 8, byteOrder_);
                // The six integers fill the summary's last three reals, bytes 16..39.
                seg.Target = Int32At(s + 16, byteOrder_);
                seg.Center = Int32At(s + 20, byteOrder_);
                seg.Frame = Int32At(s + 24, byteOrder_);
                seg.Type = Int32At(s + 28, byteOrder_);
                seg.Begin = Int32At(s + 32, byteOrder_);
                seg.End = Int32At(s + 36, byteOrder_);
                seg.Name = Trim(
                    std::string_view(reinterpret_cast<const char*>(sr + kRecordBytes + j * kNameChars), kNameChars));
                // The data must lie in the file after the file record.
                if (!(std::isfinite(seg.StartET) && std::isfinite(seg.EndET) && seg.StartET <= seg.EndET) ||
                    seg.Begin < 129 || seg.End < seg.Begin || seg.End > fileSize_ / 8)
                    KernelError();
                if (segments_.size() >= kSPKMaxSegments) KernelError();
                segments_.push_back(std::move(seg));
            }
            rec = next;
        }
    } catch (...) {
        std::fclose(file_);
        file_ = nullptr;
        throw;
    }
    // One unchecked cache entry per segment, in the order of segments_.
    data_.resize(segments_.size());

    bool any = false;
    for (const TSPKSegment& s : segments_) {
        // The first segment name that yields a DE number wins; unusable segments are considered
        // too.
        if (deNumber_ == 0) deNumber_ = DENumberOfName(s.Name);
        if (!s.Usable()) continue;
        // 86400 seconds per day, so StartET = -86400 gives JD 2451544.0.
        const double first = kJ2000 + s.StartET / 86400.0, last = kJ2000 + s.EndET / 86400.0;
        // The first usable segment seeds the minimum and maximum; with none, both stay 0.
        firstJD_ = any ? std::min(firstJD_, first) : first;
        lastJD_ = any ? std::max(lastJD_, last) : last;
        any = true;
    }
    if (deNumber_ == 0) deNumber_ = DENumberOfFileName(fileName_);
}

TSPKFile::~TSPKFile()
{
    // The file stays open for the object's life because records are read on demand.
    if (file_ != nullptr) std::fclose(file_);
}

void TSPKFile::CheckSegment(std::size_t i)
{
    TSegmentData& d = data_[i];
    // The directory is validated once per segment; failures throw, so Checked stays false and the
    // next call checks again.
    if (d.Checked) return;
    const TSPKSegment& s = segments_[i];
    if (!s.Usable()) SegmentError(i);
    // INIT, INTLEN, RSIZE, N closing the segment.
    unsigned char b[32];
    // The directory is the last four words, End-3..End, which start at byte (End - 4) * 8 because
    // addresses count from 1.
    if (s.End - s.Begin + 1 < 4 || !ReadAt((s.End - 4) * 8, b, sizeof b)) SegmentError(i);
    double dir[4];
    Reals(b, dir, 4, byteOrder_);
    const std::int64_t words = s.End - s.Begin + 1 - 4;
    const int components = s.Type == 2 ? 3 : 6;
    std::int64_t rsize = 0, count = 0;
    // A type 2 segment with 13 coefficients per component has RSIZE = 2 + 3 * 13 = 41, so N
    // records fill exactly 41 N words before the directory. The INTLEN test also rejects zero and
    // NaN, which State divides by.
    if (!std::isfinite(dir[0]) || !(dir[1] > 0.0 && std::isfinite(dir[1])) ||
        !WholeIn(dir[2], 2 + components, 2 + components * kSPKMaxCoefficients, rsize) ||
        (rsize - 2) % components != 0 || !WholeIn(dir[3], 1.0, static_cast<double>(words), count) ||
        count * rsize != words)
        SegmentError(i);
    d.Init = dir[0];
    d.IntLen = dir[1];
    d.RSize = rsize;
    d.Count = count;
    // (41 - 2) / 3 = 13 in that example; the RSIZE limit keeps this at most kSPKMaxCoefficients,
    // the size of the arrays in State.
    d.Coefficients = static_cast<std::int32_t>((rsize - 2) / components);
    d.Checked = true;
}

const double* TSPKFile::Record(std::size_t i, std::int64_t index)
{
    TSegmentData& d = data_[i];
    // Two records are cached per segment; a matching index is served without reading.
    for (int k = 0; k < 2; ++k)
        if (d.Index[static_cast<std::size_t>(k)] == index) {
            ++recordHits_;
            return d.Record[static_cast<std::size_t>(k)].data();
        }
    const auto slot = static_cast<std::size_t>(d.Next);
    // Misses alternate between the two slots, so a miss replaces the slot filled two misses
    // earlier, hits notwithstanding.
    d.Next = 1 - d.Next;
    std::vector<double>& buf = d.Record[slot];
    buf.resize(static_cast<std::size_t>(d.RSize));
    // raw_ is one scratch buffer shared by all segments.
    raw_.resize(buf.size() * 8);
    // Marking the slot empty first means a read that throws leaves no stale index pointing at a
    // half-filled buffer.
    d.Index[slot] = -1;  // until the read succeeded
    // Record index (from 0) starts at word Begin + index * RSize, that is, byte (Begin - 1 + index
    // * RSize) * 8.
    if (!ReadAt((segments_[i].Begin - 1 + index * d.RSize) * 8, raw_.data(), raw_.size())) SegmentError(i);
    Reals(raw_.data(), buf.data(), buf.size(), byteOrder_);
    d.Index[slot] = index;
    ++recordReads_;
    return buf.data();
}

TSPKState TSPKFile::State(std::size_t i, double t, bool velocity)
{
    if (i >= segments_.size()) SegmentError(i);
    CheckSegment(i);
    const TSegmentData& d = data_[i];
    // Subtracting kJ2000 in Extended before scaling keeps the fraction of the day that a double JD
    // near 2.45e6 holds.
    const Extended tsec = (static_cast<Extended>(t) - kJ2000) * 86400.0L;
    const Extended r = std::floor((tsec - d.Init) / d.IntLen);
    std::int64_t index;
    // A time exactly at the end of coverage gives r == Count; with Init 0, IntLen 1382400 and
    // Count 10, tsec 13824000 gives r = 10 and uses record 9.
    if (r == static_cast<Extended>(d.Count))
        index = d.Count - 1;  // the end of the last record
    else if (r >= 0.0L && r < static_cast<Extended>(d.Count))
        index = static_cast<std::int64_t>(r);
    else
        SegmentError(i);
    const double* rec = Record(i, index);
    const Extended mid = rec[0], radius = rec[1];
    if (!(radius > 0.0L) || !std::isfinite(mid)) SegmentError(i);
    // x maps the record's interval [mid - radius, mid + radius] onto [-1, 1].
    const Extended x = (tsec - mid) / radius;
    // Records abut: t lies in its record up to the rounding of the times.
    if (!(std::fabs(x) <= 1.0L + 1e-9L)) SegmentError(i);

    // T holds the Chebyshev polynomials at x; V holds their derivatives dT/dx, from T'k = 2 Tk-1 +
    // 2 x T'k-1 - T'k-2 with T'0 = 0, T'1 = 1 and T'2 = 4x.
    const int n = d.Coefficients;
    Extended T[kSPKMaxCoefficients], V[kSPKMaxCoefficients];
    T[0] = 1.0L;
    V[0] = 0.0L;
    if (n > 1) {
        T[1] = x;
        V[1] = 1.0L;
    }
    if (n > 2) V[2] = 4.0L * x;
    for (int k = 2; k < n; ++k) {
        T[k] = 2.0L * x * T[k - 1] - T[k - 2];
        if (k >= 3) V[k] = 2.0L * x * V[k - 1] + 2.0L * T[k - 1] - V[k - 2];
    }

    TSPKState s{};
    // The coefficients follow the midpoint and radius, n per component: component j occupies c[j
    // n] .. c[j n + n - 1].
    const double* c = rec + 2;
    for (int j = 0; j < 3; ++j) {
        Extended p = 0.0L;
        // Sums from the highest degree down.
        for (int k = n - 1; k >= 0; --k) p += T[k] * c[j * n + k];
        s[static_cast<std::size_t>(j)] = p;
    }
    // Without velocity, the last three components keep the zeros of s{}.
    if (!velocity) return s;
    if (segments_[i].Type == 2) {
        // The derivative of the position series, per day.
        const Extended scale = 86400.0L / radius;
        for (int j = 0; j < 3; ++j) {
            Extended v = 0.0L;
            for (int k = n - 1; k >= 1; --k) v += V[k] * c[j * n + k];
            s[static_cast<std::size_t>(j + 3)] = v * scale;
        }
    } else {
        for (int j = 0; j < 3; ++j) {
            Extended v = 0.0L;
            for (int k = n - 1; k >= 0; --k) v += T[k] * c[(j + 3) * n + k];
            // Type 3 stores km/s; times 86400 it gives km/day.
            s[static_cast<std::size_t>(j + 3)] = v * 86400.0L;
        }
    }
    return s;
}

}  // namespace mv
