// JPL DE binary ephemeris files: header, record cache, Chebyshev evaluation,
// and the list of the files of one version.
#include "sources/DEFile.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"

namespace mv {

namespace {

constexpr int kTitleLength = 84;
constexpr int kNameLength = 6;
constexpr int kHeaderNames = 400;  // names kept in the fixed part of the header
// Header fields: 3 titles, 400 names, 3 JDs, NCON, AU, EMRAT, 12 x 3
// pointers, DE number, 3 libration pointers; then the names beyond 400 and
// the pointers of the lunar mantle and of TT-TDB (3 x 2 integers).
constexpr int kHeaderBytes = 3 * kTitleLength + kHeaderNames * kNameLength + 3 * 8 + 4 + 8 + 8 + 36 * 4 + 4 + 12;
constexpr int kOffNcon = 2676;
constexpr int kOffDENumber = 2840;

std::uint32_t RawInt32(const unsigned char* p, TDEByteOrder order)
{
    if (order == TDEByteOrder::Big)
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
               std::uint32_t{p[3]};
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]};
}

std::int32_t GetInt32(const unsigned char* p, TDEByteOrder order)
{
    return static_cast<std::int32_t>(RawInt32(p, order));
}

double GetReal(const unsigned char* p, TDEByteOrder order)
{
    std::uint64_t u = 0;
    if (order == TDEByteOrder::Big)
        for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
    else
        for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// Converts n reals of the file's byte order into doubles.
void GetReals(const unsigned char* src, double* dst, std::size_t n, TDEByteOrder order)
{
    constexpr TDEByteOrder host = std::endian::native == std::endian::little ? TDEByteOrder::Little : TDEByteOrder::Big;
    if (n == 0) return;  // no constants: the buffers may be null
    if (order == host) {
        std::memcpy(dst, src, n * 8);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t u;
        std::memcpy(&u, src + i * 8, 8);
        u = ((u & 0x00000000000000FFull) << 56) | ((u & 0x000000000000FF00ull) << 40) |
            ((u & 0x0000000000FF0000ull) << 24) | ((u & 0x00000000FF000000ull) << 8) |
            ((u & 0x000000FF00000000ull) >> 8) | ((u & 0x0000FF0000000000ull) >> 24) |
            ((u & 0x00FF000000000000ull) >> 40) | ((u & 0xFF00000000000000ull) >> 56);
        std::memcpy(dst + i, &u, 8);
    }
}

// The byte order in which a header's DE number and NCON are both plausible
// (a 32-bit value below 65536 read in the other order is at least 65536, so
// at most one order qualifies); nothing when neither does.
bool PlausibleOrder(const unsigned char* header, TDEByteOrder& order)
{
    for (TDEByteOrder o : {TDEByteOrder::Big, TDEByteOrder::Little}) {
        const std::int32_t de = GetInt32(header + kOffDENumber, o);
        const std::int32_t ncon = GetInt32(header + kOffNcon, o);
        if (de >= 1 && de <= kDEMaxNumber && ncon >= 0 && ncon <= kDEMaxConstants) {
            order = o;
            return true;
        }
    }
    return false;
}

// Components of the pointer entries 0..14 (11 nutations: 2, 14 TT-TDB: 1).
int Components(int entry)
{
    return entry == 11 ? 2 : entry == 14 ? 1 : 3;
}

// '*' any run of characters, '?' one character; everything else literal.
bool MatchMask(const char* mask, const char* name)
{
    if (*mask == '\0') return *name == '\0';
    if (*mask == '*') {
        for (const char* n = name;; ++n) {
            if (MatchMask(mask + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*mask != '?' && *mask != *name) return false;
    return MatchMask(mask + 1, name + 1);
}

}  // namespace

// ---- versions -----------------------------------------------------------------

std::int32_t DERecordLength(std::int32_t deNumber)
{
    switch (deNumber) {
        case 102:
            return 6184;
        case 200:
        case 202:
            return 6608;
        case 403:
        case 405:
            return 8144;
        case 406:
            return 5824;
        default:
            return 0;
    }
}

std::vector<std::string> DEExpectedFiles(std::int32_t deNumber)
{
    std::vector<std::string> names;
    switch (deNumber) {
        case 200:
        case 405:
            for (int year = 1600; year <= 2150; year += 50)
                names.push_back("unxp" + std::to_string(year) + "." + std::to_string(deNumber));
            break;
        case 202:
            names = {"unxp1950.202", "unxp2000.202"};
            break;
        case 403:
            names = {"unxp1950.403", "unxp1975.403", "unxp2000.403"};
            break;
        case 406:
            names = {"unxp2700.406", "unxp2400.406", "unxp2100.406", "unxp1800.406", "unxp1500.406",
                     "unxp1200.406", "unxp0900.406", "unxp0600.406", "unxp0300.406", "unxp0000.406",
                     "unxm0300.406", "unxm0600.406", "unxm0900.406", "unxm1200.406", "unxm1500.406",
                     "unxm1800.406", "unxm2100.406", "unxm2400.406", "unxm2700.406", "unxm3000.406"};
            break;
        default:
            break;
    }
    return names;
}

bool DEFilesAvailable(std::int32_t deNumber, const std::string& directory)
{
    const std::vector<std::string> names = DEExpectedFiles(deNumber);
    if (names.empty()) return false;
    for (const std::string& name : names) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(directory + name), ec)) return false;
    }
    return true;
}

bool DEAnyExpectedFilePresent(std::int32_t deNumber, const std::string& directory)
{
    for (const std::string& name : DEExpectedFiles(deNumber)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(directory + name), ec)) return true;
    }
    return false;
}

// ---- TDEFile --------------------------------------------------------------------

void TDEFile::HeaderError() const
{
    throw EMiravelError(FormatMsg("Error reading ephemeris file header.\r\n(File: %s)", {fileName_}));
}

void TDEFile::BlockError(std::int32_t k) const
{
    throw EMiravelError(FormatMsg("Error reading ephemeris block.\r\n(File: %s Block: %d)", {fileName_, k}));
}

TDEFile::TDEFile(const std::string& fileName) : fileName_(fileName)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(fileName), ec))
        throw EMiravelError(FormatMsg("Ephemeris file does not exist.\r\n(File: %s)", {fileName}));
    file_ = std::fopen(fileName.c_str(), "rb");
    if (file_ == nullptr) HeaderError();
    try {
        if (std::fseek(file_, 0, SEEK_END) != 0) HeaderError();
        const long size = std::ftell(file_);
        if (size < kHeaderBytes || std::fseek(file_, 0, SEEK_SET) != 0) HeaderError();

        std::vector<unsigned char> h(kHeaderBytes);
        if (std::fread(h.data(), 1, h.size(), file_) != h.size()) HeaderError();
        if (!PlausibleOrder(h.data(), byteOrder_)) HeaderError();
        const TDEByteOrder o = byteOrder_;
        const unsigned char* p = h.data();
        for (auto& title : titles_) {
            title = Trim(std::string_view(reinterpret_cast<const char*>(p), kTitleLength));
            p += kTitleLength;
        }
        constNames_.resize(kHeaderNames);
        for (auto& name : constNames_) {
            name.assign(reinterpret_cast<const char*>(p), kNameLength);
            p += kNameLength;
        }
        firstJD_ = GetReal(p, o);
        lastJD_ = GetReal(p + 8, o);
        span_ = GetReal(p + 16, o);
        p += 24;
        ncon_ = GetInt32(p, o);
        p += 4;
        au_ = GetReal(p, o);
        emrat_ = GetReal(p + 8, o);
        p += 16;
        for (auto& body : ipt_)
            for (auto& v : body) {
                v = GetInt32(p, o);
                p += 4;
            }
        deNumber_ = GetInt32(p, o);
        p += 4;
        for (auto& v : lpt_) {
            v = GetInt32(p, o);
            p += 4;
        }

        // Names beyond 400, then the lunar mantle and TT-TDB pointers (files
        // of the versions in the length table predate both and may hold
        // anything there). NCON is at most kDEMaxConstants here, so the
        // extension read is bounded (under 50 kB).
        const bool known = DERecordLength(deNumber_) != 0;
        const long extraNames = ncon_ > kHeaderNames ? ncon_ - kHeaderNames : 0;
        const long extensionBytes = extraNames * kNameLength + 24;
        if (!known) {
            std::vector<unsigned char> ext(static_cast<std::size_t>(extensionBytes));
            const std::size_t got = std::fread(ext.data(), 1, ext.size(), file_);
            // The names must be there; the two pointer triples may be cut off
            // only in a file too short for any data record (checked below).
            if (got < static_cast<std::size_t>(extraNames * kNameLength)) HeaderError();
            ext.resize(static_cast<std::size_t>(extensionBytes), 0);
            const unsigned char* q = ext.data();
            for (long i = 0; i < extraNames; ++i) {
                constNames_.emplace_back(reinterpret_cast<const char*>(q), kNameLength);
                q += kNameLength;
            }
            for (auto& v : rpt_) {
                v = GetInt32(q, o);
                q += 4;
            }
            for (auto& v : tpt_) {
                v = GetInt32(q, o);
                q += 4;
            }
            // An entry is absent when any of its numbers is 0 (as for the
            // nutations and librations); otherwise it is checked below.
            if (rpt_[0] == 0 || rpt_[1] == 0 || rpt_[2] == 0) rpt_[0] = rpt_[1] = rpt_[2] = 0;
            if (tpt_[0] == 0 || tpt_[1] == 0 || tpt_[2] == 0) tpt_[0] = tpt_[1] = tpt_[2] = 0;
        } else if (extraNames > 0) {
            HeaderError();  // the versions of the length table have at most 400 constants
        }

        // What the reader relies on: a sensible time span and pointers that
        // stay inside one record.
        if (!(std::isfinite(firstJD_) && std::isfinite(lastJD_) && std::isfinite(span_) && firstJD_ < lastJD_ &&
              span_ > 0.0))
            HeaderError();
        std::int64_t lastWord = 2;  // the two JDs of a record
        for (int entry = 0; entry <= 14; ++entry) {
            const std::int32_t* e = entry <= 11 ? ipt_[entry] : entry == 12 ? lpt_ : entry == 13 ? rpt_ : tpt_;
            const bool present = entry <= 10 ? e[0] != 0 : e[0] != 0 && e[1] != 0 && e[2] != 0;
            if (!present) continue;
            if (e[0] < 3 || e[1] < 1 || e[1] > kDEMaxDegree + 1 || e[2] < 1 || e[2] > kDEMaxSubIntervals) HeaderError();
            lastWord = std::max(lastWord, std::int64_t{e[0]} - 1 + std::int64_t{e[2]} * Components(entry) * e[1]);
        }
        if (lastWord * 8 > kDEMaxRecordLength) HeaderError();
        recordLength_ = known ? DERecordLength(deNumber_) : static_cast<std::int32_t>(lastWord * 8);
        lengthDerived_ = !known;
        if (lastWord * 8 > recordLength_) HeaderError();
        // Header and constants must fit in their records.
        if (kHeaderBytes + (known ? 0 : extensionBytes) > recordLength_ || std::int64_t{ncon_} * 8 > recordLength_)
            HeaderError();

        if (std::fseek(file_, recordLength_, SEEK_SET) != 0) HeaderError();
        std::vector<unsigned char> values(static_cast<std::size_t>(ncon_) * 8);
        if (std::fread(values.data(), 1, values.size(), file_) != values.size()) HeaderError();
        constValues_.resize(static_cast<std::size_t>(ncon_));
        GetReals(values.data(), constValues_.data(), constValues_.size(), o);
        // The "DENUM" constant, when the file has one, names the same version.
        for (std::int32_t i = 0; i < ncon_; ++i)
            if (ConstantName(i) == "DENUM" && constValues_[static_cast<std::size_t>(i)] != deNumber_) HeaderError();

        const long records = size / recordLength_ - 2;
        recordCount_ = records < 0 ? 0 : static_cast<std::int32_t>(std::min<long>(records, INT32_MAX - 2));
        // A derived record length must put the first data record at the
        // header's first JD with the header's span.
        if (lengthDerived_ && recordCount_ > 0) {
            unsigned char b[16];
            if (std::fseek(file_, 2L * recordLength_, SEEK_SET) != 0 || std::fread(b, 1, 16, file_) != 16)
                HeaderError();
            if (GetReal(b, o) != firstJD_ || GetReal(b + 8, o) - GetReal(b, o) != span_) HeaderError();
        }
    } catch (...) {
        std::fclose(file_);
        file_ = nullptr;
        throw;
    }
    raw_.resize(static_cast<std::size_t>(recordLength_));
    lastX_ = -1.0L;
    Chebyshev(0.0L, kDEMaxDegree);
}

TDEFile::~TDEFile()
{
    if (file_ != nullptr) std::fclose(file_);
}

bool TDEFile::HasBody(std::int32_t index) const
{
    if (index >= 0 && index <= 10) return ipt_[index][0] != 0;
    if (index == 11) return ipt_[11][0] != 0 && ipt_[11][1] != 0 && ipt_[11][2] != 0;
    if (index == 12) return lpt_[0] != 0 && lpt_[1] != 0 && lpt_[2] != 0;
    return false;
}

bool TDEFile::Covers(double t) const
{
    return firstJD_ <= t && t < lastJD_;
}

std::string TDEFile::TitleLine(std::int32_t n) const
{
    return n >= 1 && n <= 3 ? titles_[n - 1] : std::string();
}

std::string TDEFile::ConstantName(std::int32_t i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < constNames_.size() ? Trim(constNames_[static_cast<std::size_t>(i)])
                                                                      : std::string();
}

double TDEFile::ConstantValue(std::int32_t i) const
{
    return i >= 0 && i < ncon_ ? constValues_[static_cast<std::size_t>(i)] : 0.0;
}

std::int32_t TDEFile::SlotBlock(std::int32_t slot) const
{
    return slot >= 0 && slot < kDEBlockCacheSize ? slots_[static_cast<std::size_t>(slot)].block : 0;
}

const double* TDEFile::Block(std::int32_t k)
{
    if (k < 1 || k > recordCount_) return nullptr;
    ++blockRequests_;
    for (const TSlot& s : slots_)
        if (s.block == k) {
            ++blockHits_;
            return s.buffer.get();
        }
    slotCounter_ = slotCounter_ >= kDEBlockCacheSize ? 1 : slotCounter_ + 1;
    TSlot& slot = slots_[static_cast<std::size_t>(slotCounter_ - 1)];
    if (!slot.buffer) {
        slot.buffer = std::make_unique<double[]>(static_cast<std::size_t>(recordLength_ / 8));
        ++filledSlots_;
    }
    slot.block = 0;  // until the read succeeded
    const long offset = (static_cast<long>(k) + 1) * recordLength_;
    if (std::fseek(file_, offset, SEEK_SET) != 0 || std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size())
        BlockError(k);
    GetReals(raw_.data(), slot.buffer.get(), static_cast<std::size_t>(recordLength_ / 8), byteOrder_);
    slot.block = k;
    return slot.buffer.get();
}

void TDEFile::Chebyshev(Extended x, int degree)
{
    // T and V up to `degree` (the values of degree d do not depend on how
    // far the recursion went, so a longer run extends a shorter one).
    if (x == lastX_ && degree <= lastDegree_) return;
    int from = 2;
    if (x != lastX_) {
        T_[0] = 1.0L;
        T_[1] = x;
        V_[0] = 0.0L;
        V_[1] = 1.0L;
        V_[2] = 4.0L * x;
        lastDegree_ = 1;
    } else {
        from = lastDegree_ + 1;
    }
    for (int k = from; k <= degree; ++k) {
        T_[k] = 2.0L * x * T_[k - 1] - T_[k - 2];
        if (k >= 3) V_[k] = 2.0L * x * V_[k - 1] + 2.0L * T_[k - 1] - V_[k - 2];
    }
    if (degree > lastDegree_) lastDegree_ = degree;
    lastX_ = x;
}

TDEState TDEFile::State(std::int32_t body, double t, bool velocity)
{
    if (!HasBody(body)) throw EMiravelError(FormatMsg("Body not in file.\r\n(File: %s Body: %d)", {fileName_, body}));
    if (!(firstJD_ <= t && t <= lastJD_))
        throw EMiravelError(FormatMsg("Julian date out of range.\r\n(File: %s JDE: %g)", {fileName_, t}));

    // Record of t: the last record serves t = last JD exactly.
    std::int32_t k;
    if (t == lastJD_) {
        k = recordCount_;
    } else {
        const double r = std::trunc((t - firstJD_) / span_);
        const double n = static_cast<double>(recordCount_);
        // r = N only by rounding just below the last JD of a complete file; beyond
        // that the record is missing (a truncated file) and reported as such.
        k = r >= n && r <= n && lastJD_ - firstJD_ <= n * span_ ? recordCount_
            : r >= 2147483646.0                                 ? 2147483647
                                                                : static_cast<std::int32_t>(r) + 1;
    }
    const double* rec = Block(k);
    if (rec == nullptr) BlockError(k);
    const Extended start = rec[0], end = rec[1];
    const Extended tau = (static_cast<Extended>(t) - start) / (end - start);
    if (!(tau >= 0.0L && tau <= 1.0L)) BlockError(k);

    const std::int32_t* e = body == 12 ? lpt_ : ipt_[body];
    const int n = e[1], m = e[2], c = body == 11 ? 2 : 3;

    const Extended mt = static_cast<Extended>(m) * tau;
    int i = static_cast<int>(std::trunc(mt));
    if (i >= m) i = m - 1;  // the record's end belongs to its last sub-interval
    const Extended x = 2.0L * (mt - static_cast<Extended>(i)) - 1.0L;

    // Copy the coefficients of sub-interval i (bounds checked when the header was read).
    const double* src = rec + (e[0] - 1);
    for (int j = 0; j < c; ++j)
        for (int d = 0; d < n; ++d) coef_[i][j][d] = src[(i * c + j) * n + d];
    Chebyshev(x, n - 1);

    TDEState s{};
    for (int j = 0; j < c; ++j) {
        Extended p = 0.0L;
        for (int d = n - 1; d >= 0; --d) p += T_[d] * coef_[i][j][d];
        s[static_cast<std::size_t>(j)] = p;
    }
    if (velocity) {
        const Extended scale = 2.0L * static_cast<Extended>(m) / static_cast<Extended>(span_);
        for (int j = 0; j < c; ++j) {
            Extended v = 0.0L;
            for (int d = n - 1; d >= 1; --d) v += V_[d] * coef_[i][j][d];
            s[static_cast<std::size_t>(j + 3)] = v * scale;
        }
    }
    return s;
}

namespace {

void ApplyUnits(TDEState& s, std::int32_t kmUnits, Extended au)
{
    if (kmUnits == 0) {
        for (auto& v : s) v /= au;
    } else if (kmUnits == 1) {
        for (int j = 3; j < 6; ++j) s[static_cast<std::size_t>(j)] /= 86400.0L;
    }
}

}  // namespace

TDEState TDEFile::BodyState(std::int32_t body, std::int32_t kmUnits, bool heliocentric, double t, bool velocity)
{
    if (!Covers(t)) throw EMiravelError(FormatMsg("Julian date out of range.\r\n(File: %s JDE: %g)", {fileName_, t}));
    if (body > 8) throw EMiravelError(FormatMsg("Body not allowed here.\r\n(File: %s Body: %d)", {fileName_, body}));
    if (!HasBody(body)) throw EMiravelError(FormatMsg("Body not in file.\r\n(File: %s Body: %d)", {fileName_, body}));
    TDEState s = State(body, t, velocity);
    if (heliocentric) {
        if (!HasBody(10)) throw EMiravelError(FormatMsg("Body not in file.\r\n(File: %s Body: %d)", {fileName_, 10}));
        const TDEState sun = State(10, t, velocity);
        for (std::size_t j = 0; j < 6; ++j) s[j] -= sun[j];
    }
    ApplyUnits(s, kmUnits, au_);
    return s;
}

TDEState TDEFile::MoonState(std::int32_t kmUnits, double t, bool velocity)
{
    if (!Covers(t)) throw EMiravelError(FormatMsg("Julian date out of range.\r\n(File: %s JDE: %g)", {fileName_, t}));
    if (!HasBody(9)) throw EMiravelError(FormatMsg("Body not in file.\r\n(File: %s Body: %d)", {fileName_, 9}));
    TDEState s = State(9, t, velocity);
    ApplyUnits(s, kmUnits, au_);
    return s;
}

// ---- TDEFileList -------------------------------------------------------------------

void TDEFileList::Load(const std::string& directory, const std::string& mask)
{
    files_.clear();
    directory_ = directory;
    mask_ = mask;
    std::vector<std::string> paths;
    std::error_code ec;
    const std::filesystem::path dir(directory.empty() ? std::string(".") : directory);
    for (std::filesystem::directory_iterator it(dir, ec), endIt; !ec && it != endIt; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fec;
        if (it->is_directory(fec)) continue;
        if (MatchMask(mask.c_str(), name.c_str())) paths.push_back(directory + name);
    }
    LoadFiles(paths, directory + mask);
    directory_ = directory;
    mask_ = mask;
}

void TDEFileList::LoadFiles(const std::vector<std::string>& paths, const std::string& what)
{
    files_.clear();
    endBefore_.clear();
    lastFile_ = 0;
    directory_.clear();
    mask_.clear();
    firstJD_ = lastJD_ = 0.0;
    deNumber_ = 0;
    title_.clear();
    emrat_ = au_ = 0.0L;

    std::vector<std::string> names = paths;
    std::sort(names.begin(), names.end());  // a stable order for files with equal first JDs
    for (const std::string& name : names) files_.push_back(std::make_unique<TDEFile>(name));
    std::stable_sort(files_.begin(), files_.end(),
                     [](const auto& a, const auto& b) { return a->FirstJD() < b->FirstJD(); });
    if (files_.empty()) throw EMiravelError("Could not open ephemeris files.\r\n(" + what + ")");

    const TDEFile& first = *files_.front();
    firstJD_ = first.FirstJD();
    lastJD_ = first.LastJD();
    for (const auto& f : files_) lastJD_ = std::max(lastJD_, f->LastJD());
    deNumber_ = first.DENumber();
    title_ = first.TitleLine(1);
    emrat_ = first.EMRAT();
    au_ = first.AU();
    for (const auto& f : files_)
        if (f->DENumber() != deNumber_ || f->TitleLine(1) != title_)
            throw EMiravelError("Ephemeris contains different DE versions.");
    endBefore_.assign(files_.size(), firstJD_);
    for (std::size_t i = 1; i < files_.size(); ++i)
        endBefore_[i] = std::max(endBefore_[i - 1], files_[i - 1]->LastJD());
}

TDEFile& TDEFileList::FileFor(double t)
{
    if (lastFile_ < files_.size()) {
        // The file of the previous call serves unless an earlier file also
        // covers t (none does when t is past all their last JDs).
        TDEFile& f = *files_[lastFile_];
        if (f.Covers(t) && t >= endBefore_[lastFile_]) return f;
    }
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i]->Covers(t)) {
            lastFile_ = i;
            return *files_[i];
        }
    throw EMiravelError(FormatMsg("JDE out of valid range.\r\n(JDE: %g)", {t}));
}

bool TDEFileList::Covers(double t) const
{
    for (const auto& f : files_)
        if (f->Covers(t)) return true;
    return false;
}

bool TDEFileList::HasBody(std::int32_t index) const
{
    return !files_.empty() && files_.front()->HasBody(index);
}

TDEState TDEFileList::BodyState(std::int32_t body, std::int32_t kmUnits, bool heliocentric, double t, bool velocity)
{
    return FileFor(t).BodyState(body, kmUnits, heliocentric, t, velocity);
}

TDEState TDEFileList::MoonState(std::int32_t kmUnits, double t, bool velocity)
{
    return FileFor(t).MoonState(kmUnits, t, velocity);
}

}  // namespace mv
