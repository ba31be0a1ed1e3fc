// TFreeBase file format: new tree, load, save, checksums and the x87 80-bit
// float layout.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "store/AtomicFile.hpp"
#include "store/FreeBase.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// The four bytes every store file starts with; Load rejects a file whose first four bytes differ,
// and NewTree and loaded files carry them in header_ for Save to write back.
constexpr std::uint8_t Magic[4] = {'R', 'R', 'F', 'B'};

// Builds the 256-entry table for the byte-at-a-time CRC at compile time: entry n is n pushed
// through eight right shifts, XORing the reflected polynomial whenever the bit shifted out is 1.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

// Little-endian field readers and writers used for every header and record field, so the layout
// does not depend on the host's byte order; GetU16 of the bytes 0x50 0x00 gives 80.
std::uint16_t GetU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Stores the double's IEEE bit pattern least significant byte first, the form of the created and
// saved dates.
void PutDouble(std::uint8_t* p, double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Local date and time as days since 1899-12-30 0h, the fraction being the
// time of day (millisecond resolution).
double NowDateTime()
{
    using namespace std::chrono;
    // Milliseconds since the Unix epoch; the whole seconds select the moment passed to
    // SystemOffsetAt, whose result is added in seconds before dividing by 86400. Example:
    // 1970-01-01 12:00 with an offset of 0 gives 43200 s, so 25569 + 0.5 = 25569.5.
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    const double local = static_cast<double>(ms) / 1000.0 + SystemOffsetAt(secs);
    return 25569.0 + local / 86400.0;  // 25569 days from 1899-12-30 to 1970-01-01
}

// Sequential reader over the file's bytes; every read checks what is left,
// so no length from the file can make it read or allocate past the end.
class TReader {
public:
    // Holds a reference to the buffer, which must outlive the reader; Load keeps both in the same
    // scope.
    TReader(const std::vector<std::uint8_t>& b, std::size_t pos) : b_(b), pos_(pos) {}
    std::size_t Pos() const { return pos_; }
    std::size_t Left() const { return b_.size() - pos_; }
    bool Byte(std::uint8_t& v)
    {
        if (Left() < 1) return false;
        v = b_[pos_++];
        return true;
    }
    bool Int32(std::int32_t& v)
    {
        if (Left() < 4) return false;
        v = static_cast<std::int32_t>(GetU32(b_.data() + pos_));
        pos_ += 4;
        return true;
    }
    // A length-prefixed block (length <= 0: empty).
    template <class Out>
    bool Block(Out& out)
    {
        // A zero or negative length reads as an empty block and leaves out as it was, so callers
        // pass a fresh string or vector.
        std::int32_t n;
        if (!Int32(n)) return false;
        if (n <= 0) return true;
        // Compared with Left before pos_ + n is formed, so a length of 0x7FFFFFFF in a 100-byte
        // file fails without allocating.
        if (static_cast<std::size_t>(n) > Left()) return false;
        out.assign(b_.begin() + static_cast<std::ptrdiff_t>(pos_), b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool Bytes(std::uint8_t* out, std::size_t n)
    {
        if (Left() < n) return false;
        std::memcpy(out, b_.data() + pos_, n);
        pos_ += n;
        return true;
    }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t pos_;
};

// Reads the whole file; false on any I/O error, or when it is larger than a
// store can be (its size is kept as a signed 32-bit value).
bool ReadWholeFile(const std::filesystem::path& name, std::vector<std::uint8_t>& out)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs started with exec while the
    // read runs.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only a regular file passes S_ISREG, so directories and devices fail here before any read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= INT32_MAX;
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            // An interrupted read is retried; 0 at end of file or any other error ends the loop
            // with what was read so far.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);  // a file that shrank meanwhile is judged by what was read
    }
    ::close(fd);
    return ok;
}

// Appends an entry list (root or node) with its records and index records.
class TWriter {
public:
    // Starts with the header image, so every offset taken from Out.size() is an absolute file
    // offset.
    std::vector<std::uint8_t> Out;
    std::vector<std::uint8_t> Index;  // 5-byte records
    std::int32_t IndexCount = 0;
    // Set instead of stopping the write; Save checks it once at the end and then writes nothing.
    bool TooLarge = false;  // a length or an offset does not fit its field

    // A size above INT32_MAX still writes its truncated value but marks TooLarge, which Save then
    // refuses.
    void Length(std::size_t n)
    {
        if (n > static_cast<std::size_t>(INT32_MAX)) TooLarge = true;
        I32(static_cast<std::int32_t>(n));
    }

    void U8(std::uint8_t v) { Out.push_back(v); }
    void I32(std::int32_t v)
    {
        std::uint8_t b[4];
        PutU32(b, static_cast<std::uint32_t>(v));
        Out.insert(Out.end(), b, b + 4);
    }
    void Bytes(const void* p, std::size_t n)
    {
        const auto* c = static_cast<const std::uint8_t*>(p);
        Out.insert(Out.end(), c, c + n);
    }
    void IndexRecord(std::size_t offset, TFBKind kind)
    {
        std::uint8_t r[5];
        // Each offset must fit the record's 4 unsigned bytes and the count the index's int32
        // header.
        if (offset > UINT32_MAX || IndexCount == INT32_MAX) TooLarge = true;
        PutU32(r, static_cast<std::uint32_t>(offset));
        r[4] = static_cast<std::uint8_t>(kind);
        Index.insert(Index.end(), r, r + 5);
        ++IndexCount;
    }

    void Entry(const TFBEntry& e)
    {
        // The index record points at the record's kind byte, so the offset is taken before
        // anything of the record is appended.
        IndexRecord(Out.size(), e.Kind());
        U8(static_cast<std::uint8_t>(e.Kind()));
        Length(e.Name().size());
        Bytes(e.Name().data(), e.Name().size());
        I32(e.Flags());
        // Nodes carry no payload of their own: List pushes the node next, so its child list
        // follows the record at once.
        switch (e.Kind()) {
            case TFBKind::Integer:
                I32(static_cast<const TFBInteger&>(e).Value);
                break;
            case TFBKind::String: {
                const std::string& v = static_cast<const TFBString&>(e).Value;
                Length(v.size());
                Bytes(v.data(), v.size());
                break;
            }
            case TFBKind::Binary: {
                const std::vector<std::uint8_t>& v = static_cast<const TFBBinary&>(e).Data;
                Length(v.size());
                Bytes(v.data(), v.size());
                break;
            }
            case TFBKind::Float: {
                std::uint8_t x[10];
                ExtendedToX87(static_cast<const TFBFloat&>(e).Value, x);
                Bytes(x, 10);
                break;
            }
            case TFBKind::Root:
            case TFBKind::Node:
                break;  // the child list follows
        }
    }

    // The list of `root` and every list below it, depth first, without
    // recursion (a tree read from a file may be deeply nested).
    void List(const TFBNode& root)
    {
        struct Frame {
            const TFBNode* node;
            std::size_t next;
        };
        std::vector<Frame> stack{{&root, 0}};
        while (!stack.empty()) {
            // f.next is advanced before push_back, because push_back may reallocate the stack and
            // leave f dangling.
            Frame& f = stack.back();
            if (f.next < f.node->Count()) {
                const TFBEntry& e = *f.node->Children()[f.next++];
                Entry(e);
                if (e.Kind() == TFBKind::Node) stack.push_back({static_cast<const TFBNode*>(&e), 0});
            } else {
                // A list ends with its 0 byte, and the index gets a Root-kind record at the offset
                // just past it. Example: a version 2 root holding one integer named A gives the
                // record at 80..93 (index 80, kind 2), the terminator at 94 and a Root record with
                // offset 95.
                U8(0);
                IndexRecord(Out.size(), TFBKind::Root);
                stack.pop_back();
            }
        }
    }
};

}  // namespace

std::uint32_t FBChecksum(const std::uint8_t* data, std::size_t size, std::uint32_t reg)
{
    // Each byte shifts the register right by 8 and XORs the table entry of the low byte XOR data;
    // passing an earlier result as reg continues the same sum, as Load does.
    for (std::size_t i = 0; i < size; ++i) reg = CrcTable[(reg ^ data[i]) & 0xFFu] ^ (reg >> 8);
    return reg;
}

void ExtendedToX87(Extended value, std::uint8_t out[10])
{
    // NaN is written with exponent 0x7FFF and the two top significand bits set, infinity with the
    // integer bit only; X87ToExtended tells them apart by the same rule.
    std::uint64_t mant = 0;
    std::uint32_t exp = 0;
    if (std::isnan(value)) {
        exp = 0x7FFF;
        mant = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exp = 0x7FFF;
        mant = 0x8000000000000000ull;
    } else if (value != 0) {
        int e = 0;
        // frexp gives |value| = m 2^e with m in [0.5, 1), so the x87 exponent (bias 16383) is e -
        // 1 + 16383 = e + 16382 and m 2^64 lies in [2^63, 2^64) with the integer bit set. Example:
        // 1.0 gives m 0.5, e 1, exponent 0x3FFF, significand 0x8000000000000000.
        const Extended m = std::frexp(std::fabs(value), &e);  // |value| = m 2^e, m in [0.5, 1)
        const long biased = static_cast<long>(e) + 16382;
        if (biased >= 0x7FFF) {
            exp = 0x7FFF;  // beyond the x87 range (wider long double only)
            mant = 0x8000000000000000ull;
        } else if (biased <= 0) {
            // Exponent field 0 means mant 2^-16445 (16382 + 63), so mant = m 2^(e + 16445) keeps
            // the value as far as 64 bits reach.
            mant = static_cast<std::uint64_t>(std::ldexp(m, e + 16445));  // denormal: mant 2^-16445
        } else {
            exp = static_cast<std::uint32_t>(biased);
            mant = static_cast<std::uint64_t>(std::ldexp(m, 64));
        }
    }
    // signbit, not value < 0, so -0 and negative infinity and NaN keep their sign bit.
    if (std::signbit(value)) exp |= 0x8000u;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mant >> (8 * i));
    out[8] = static_cast<std::uint8_t>(exp);
    out[9] = static_cast<std::uint8_t>(exp >> 8);
}

Extended X87ToExtended(const std::uint8_t in[10])
{
    std::uint64_t mant = 0;
    for (int i = 0; i < 8; ++i) mant |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    const unsigned se = static_cast<unsigned>(in[8]) | (static_cast<unsigned>(in[9]) << 8);
    const bool negative = (se & 0x8000u) != 0;
    const int exp = static_cast<int>(se & 0x7FFFu);
    Extended v;
    if (exp == 0x7FFF) {
        // Infinity needs the integer bit and a zero fraction; the rest is NaN.
        v = mant == 0x8000000000000000ull ? std::numeric_limits<Extended>::infinity()
                                          : std::numeric_limits<Extended>::quiet_NaN();
    } else if (exp == 0) {
        // Inverse of the denormal case above: mant 2^-16445.
        v = std::ldexp(static_cast<Extended>(mant), -16445);
    } else {
        // A normal value is mant 2^(exp - 16383 - 63), so 1.0 is mant 2^63 with exp 16383; the
        // integer bit is not checked, and a cleared one just gives the smaller number mant
        // describes.
        v = std::ldexp(static_cast<Extended>(mant), exp - 16383 - 63);
    }
    // Negating a zero result gives -0, so the sign bit round-trips for zero too.
    return negative ? -v : v;
}

// A new tree gets a version 2 header with data offset 80, created and saved dates both set to now,
// and a root named NewTitle; CurrentFileSize stays 0 because no file exists for it yet.
void TFreeBase::NewTree()
{
    header_.fill(0);
    std::memcpy(header_.data(), Magic, 4);
    PutU16(header_.data() + 4, HeaderSize + ChecksumBlockSize);
    PutU16(header_.data() + 6, 2);
    const double now = NowDateTime();
    PutDouble(header_.data() + 10, now);
    PutDouble(header_.data() + 18, now);
    root_ = std::make_unique<TFBRoot>(NewTitle);
    currentFileSize_ = 0;
}

std::int32_t TFreeBase::Load()
{
    // Cleared first, so every failure return below leaves no tree, a zero header and size 0.
    root_.reset();
    header_.fill(0);
    currentFileSize_ = 0;

    std::vector<std::uint8_t> b;
    // Eight bytes or fewer cannot hold the magic, the data offset and the version read below.
    if (!ReadWholeFile(fileName_, b) || b.size() <= 8) return fbeLoadFailed;
    if (std::memcmp(b.data(), Magic, 4) != 0) return fbeLoadFailed;
    const std::uint16_t version = GetU16(b.data() + 6);
    if (version != 1 && version != 2) return fbeLoadFailed;
    const std::size_t dataOffset = GetU16(b.data() + 4);

    // The header record is read up to the data offset (less the checksum
    // block for version 2); header bytes it does not reach stay 0, bytes
    // beyond the 64-byte record are skipped.
    const std::size_t blockSize = version == 2 ? ChecksumBlockSize : 0;
    // The offset must cover bytes 0..7 and, for version 2, the 16-byte checksum block just before
    // the data. Example: version 2 with offset 80 copies header bytes 0..63 and reads the block at
    // 64..79; version 1 with offset 26 copies bytes 0..25 only, so title and root flags read as 0.
    if (dataOffset < 8 + blockSize || dataOffset > b.size()) return fbeLoadFailed;
    const std::size_t headerBytes = dataOffset - blockSize;
    std::memcpy(header_.data(), b.data(), std::min(headerBytes, HeaderSize));
    std::uint32_t storedData = 0;
    if (version == 2) {
        const std::uint8_t* block = b.data() + headerBytes;
        // The sum covers the whole 64-byte header_, zero-filled part included, which is the record
        // Save sums.
        if (GetU32(block) != FBChecksum(header_.data(), HeaderSize)) {
            header_.fill(0);
            return fbeHeaderChecksum;
        }
        storedData = GetU32(block + 4);
    }

    const char* title = reinterpret_cast<const char*>(header_.data() + 26);
    // strnlen keeps the title inside its 32-byte field even when the file has no terminator in it.
    auto root = std::make_unique<TFBRoot>(std::string(title, strnlen(title, 32)));
    root->SetFlags(static_cast<std::int32_t>(GetU32(header_.data() + 58)));

    TReader r(b, dataOffset);
    // Stack of open lists: a kind byte 0 closes the innermost one, and closing the root's list
    // ends the parse, so bytes after it (the extra byte, the version 2 index) are not parsed.
    std::vector<TFBNode*> parents{root.get()};
    bool ok = true;
    while (ok) {
        std::uint8_t kind;
        // A kind above Float fails, and so does a file that ends before the root's list is closed.
        if (!r.Byte(kind) || kind > static_cast<std::uint8_t>(TFBKind::Float)) {
            ok = false;
            break;
        }
        if (kind == 0) {
            parents.pop_back();
            if (parents.empty()) break;
            continue;
        }
        std::string name;
        std::int32_t flags;
        if (!r.Block(name) || !r.Int32(flags)) {
            ok = false;
            break;
        }
        // Entries join the tree as they are read; on any failure the local root frees everything
        // read so far when Load returns.
        TFBEntry* e = parents.back()->Add(static_cast<TFBKind>(kind), std::move(name));
        e->SetFlags(flags);
        switch (static_cast<TFBKind>(kind)) {
            case TFBKind::Node:
                parents.push_back(static_cast<TFBNode*>(e));
                break;
            case TFBKind::Integer:
                ok = r.Int32(static_cast<TFBInteger*>(e)->Value);
                break;
            case TFBKind::String:
                ok = r.Block(static_cast<TFBString*>(e)->Value);
                break;
            case TFBKind::Binary:
                ok = r.Block(static_cast<TFBBinary*>(e)->Data);
                break;
            case TFBKind::Float: {
                std::uint8_t x[10];
                ok = r.Bytes(x, 10);
                if (ok) static_cast<TFBFloat*>(e)->Value = X87ToExtended(x);
                break;
            }
            case TFBKind::Root:
                ok = false;
                break;
        }
    }
    if (!ok) {
        header_.fill(0);
        return fbeLoadFailed;
    }
    const std::uint8_t trailing = 0;  // the extra byte after the root list
    // The data sum covers the entry lists up to the root's closing byte, then the 0 that Save
    // writes as the extra byte, chained through FBChecksum's register; this is the sum Save stores
    // for the data offset up to the index offset.
    const std::uint32_t data = FBChecksum(&trailing, 1, FBChecksum(b.data() + dataOffset, r.Pos() - dataOffset));
    // Computed for version 1 too, but only a version 2 file carries a stored sum to compare.
    if (version == 2 && data != storedData) {
        header_.fill(0);
        return fbeDataChecksum;
    }
    root_ = std::move(root);
    // Fits the int32 because ReadWholeFile refuses larger files.
    currentFileSize_ = static_cast<std::int32_t>(b.size());
    return fbeOK;
}

bool TFreeBase::Save()
{
    // Without a tree or with a ReadOnly store nothing is written; Flush then reports
    // fbeSaveFailed.
    if (!Active() || openFlag_ == TFBOpenFlag::ReadOnly) return false;

    // current keeps the version of the loaded or new tree; an explicit choice also clears reserved
    // bytes 8..9.
    std::uint16_t version = GetU16(header_.data() + 6);
    switch (saveAsVersion_) {
        case TSaveAsVersion::current:
            break;
        case TSaveAsVersion::Version1:
            version = 1;
            PutU16(header_.data() + 8, 0);
            break;
        case TSaveAsVersion::Version2:
            version = 2;
            PutU16(header_.data() + 8, 0);
            break;
    }
    const bool v2 = version == 2;
    // Version 1 data starts right after the 64-byte header, version 2 after the 16-byte checksum
    // block as well.
    const std::size_t dataOffset = v2 ? HeaderSize + ChecksumBlockSize : HeaderSize;
    PutU16(header_.data() + 4, static_cast<std::uint16_t>(dataOffset));
    PutU16(header_.data() + 6, version);
    PutDouble(header_.data() + 18, NowDateTime());
    // Cut in the root itself, so GetTitle shows the cut title after a save; 31 characters plus the
    // terminator fill the 32-byte field at 26..57.
    if (root_->Name().size() > MaxTitleLength) root_->SetName(root_->Name().substr(0, MaxTitleLength));
    std::memcpy(header_.data() + 26, root_->Name().data(), root_->Name().size());
    header_[26 + root_->Name().size()] = 0;
    PutU32(header_.data() + 58, static_cast<std::uint32_t>(root_->Flags()));
    // header_ is complete from here on, so the header checksum below matches what Load recomputes
    // from the file.
    header_[62] = header_[63] = 0;

    TWriter w;
    w.Out.reserve(4096);
    w.Out.assign(header_.begin(), header_.end());
    // Bytes 64..79 stay zero until the checksums are known after the data and index are written.
    if (v2) w.Out.resize(dataOffset, 0);  // checksum block, filled in below
    w.List(*root_);
    w.U8(0);  // the extra byte after the root list
    if (v2) {
        const std::size_t indexOffset = w.Out.size();
        w.I32(w.IndexCount);
        w.Out.insert(w.Out.end(), w.Index.begin(), w.Index.end());
        std::uint8_t* block = w.Out.data() + HeaderSize;
        PutU32(block, FBChecksum(header_.data(), HeaderSize));
        // The data sum runs from the data offset to the index offset, the extra 0 byte included;
        // the index sum runs from the count to the end of the file.
        PutU32(block + 4, FBChecksum(w.Out.data() + dataOffset, indexOffset - dataOffset));
        PutU32(block + 8, FBChecksum(w.Out.data() + indexOffset, w.Out.size() - indexOffset));
        PutU32(block + 12, static_cast<std::uint32_t>(indexOffset));
    }
    // Nothing that the format cannot hold is written (the old file stays).
    if (w.TooLarge) return false;
    return ReplaceFileContents(fileName_, w.Out.data(), w.Out.size());
}

}  // namespace mv
