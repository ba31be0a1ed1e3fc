// The JPL ephemerides of a directory.
#include "sources/DEDirectory.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "common/MessageFormat.hpp"
#include "sources/DEFile.hpp"
#include "sources/SPKFile.hpp"

namespace mv {

namespace {

namespace fs = std::filesystem;

// Header bytes that decide what a file is (the DE header's fixed part).
constexpr std::size_t kProbeBytes = 2856;

// The DE number of a header whose DE number and NCON are plausible in one
// byte order (0 otherwise).
std::int32_t ProbeDENumber(const unsigned char* h, std::size_t n)
{
    // A buffer shorter than the fixed header cannot hold either field, so it is rejected before
    // any read past its end.
    if (n < kProbeBytes) return 0;
    // Big-endian is tried first; the first byte order in which both fields fall in their ranges
    // decides, so a header plausible in both orders reports its big-endian DE number.
    for (bool big : {true, false}) {
        // Reads the four bytes at `at` as an unsigned integer in the order under test. The cast to
        // signed turns values with the top bit set negative, so they fail the lower bounds.
        auto get = [&](std::size_t at) {
            const unsigned char* p = h + at;
            const std::uint32_t u = big ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                              (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]}
                                        : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                              (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]};
            return static_cast<std::int32_t>(u);
        };
        const std::int32_t de = get(2840), ncon = get(2676);
        if (de >= 1 && de <= kDEMaxNumber && ncon >= 0 && ncon <= kDEMaxConstants) return de;
    }
    return 0;
}

std::string WithSeparator(const std::string& directory)
{
    // An empty directory stays empty, so the scan falls back to "." and the file paths are bare
    // names.
    if (directory.empty() || directory.back() == '/' || directory.back() == '\\') return directory;
    return directory + '/';
}

}  // namespace

std::string TDEVersion::Caption() const
{
    return "DE" + std::to_string(DENumber) + (Format == TDEFormat::SPK ? " (SPK)" : "");
}

const TDEVersion* TDEDirectory::Find(std::int32_t deNumber, TDEFormat format) const
{
    // Binary comes before SPK, so with Any a binary version of that number wins over a kernel.
    for (TDEFormat f : {TDEFormat::Binary, TDEFormat::SPK}) {
        if (format != TDEFormat::Any && format != f) continue;
        for (const TDEVersion& v : Versions)
            if (v.DENumber == deNumber && v.Format == f) return &v;
    }
    return nullptr;
}

const TDEVersion* TDEDirectory::Newest() const
{
    const TDEVersion* best = nullptr;
    for (const TDEVersion& v : Versions) {
        if (!v.Available) continue;
        // A higher DE number always wins. At an equal number, only a binary version replaces a
        // kernel; otherwise the first one met is kept.
        if (best == nullptr || v.DENumber > best->DENumber ||
            (v.DENumber == best->DENumber && best->Format == TDEFormat::SPK && v.Format == TDEFormat::Binary))
            best = &v;
    }
    return best;
}

TDEDirectory ScanDEDirectory(const std::string& directory)
{
    TDEDirectory result;
    result.Directory = WithSeparator(directory);
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path dir(result.Directory.empty() ? std::string(".") : result.Directory);
    // The error_code overloads end the loop quietly on an unreadable directory or a failed step,
    // leaving whatever was collected (possibly nothing).
    for (fs::directory_iterator it(dir, ec), endIt; !ec && it != endIt; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        names.push_back(it->path().filename().string());
    }
    // Sorting here makes each version's Files list and the Problems list follow file name order.
    std::sort(names.begin(), names.end());

    // The map key orders versions by DE number, then Binary (0) before SPK (1); the loop at the
    // end copies them out in that order.
    std::map<std::pair<std::int32_t, TDEFormat>, TDEVersion> versions;
    auto add = [&](std::int32_t de, TDEFormat format, const std::string& path, double first, double last,
                   const std::string& title) {
        TDEVersion& v = versions[{de, format}];
        // Only the first file of a version, the first by name, sets the title; later files only
        // widen FirstJD..LastJD.
        if (v.Files.empty()) {
            v.DENumber = de;
            v.Format = format;
            v.FirstJD = first;
            v.LastJD = last;
            v.Title = title;
        }
        v.FirstJD = std::min(v.FirstJD, first);
        v.LastJD = std::max(v.LastJD, last);
        v.Files.push_back(path);
    };

    unsigned char head[kProbeBytes];
    for (const std::string& name : names) {
        const std::string path = result.Directory + name;
        std::size_t n = 0;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            n = std::fread(head, 1, sizeof head, f);
            std::fclose(f);
        }
        if (LooksLikeSPK(head, n)) {
            try {
                const TSPKFile k(path);
                // A kernel without a DE number or with an empty span becomes a problem with no
                // version, and is not probed as a binary file.
                if (k.DENumber() == 0 || k.FirstJD() >= k.LastJD()) {
                    result.Problems.push_back(
                        {path, "No JPL DE ephemeris in this SPK kernel.", k.DENumber(), TDEFormat::SPK});
                    continue;
                }
                std::string title;
                // The title is the name of the first usable segment, or empty when no segment is
                // usable.
                for (const TSPKSegment& s : k.Segments())
                    if (s.Usable()) {
                        title = s.Name;
                        break;
                    }
                add(k.DENumber(), TDEFormat::SPK, path, k.FirstJD(), k.LastJD(), title);
            } catch (const std::exception& e) {
                result.Problems.push_back({path, e.what(), 0, TDEFormat::SPK});
            }
            continue;
        }
        const std::int32_t de = ProbeDENumber(head, n);
        // Files whose header fails the probe are skipped silently and are not reported as
        // problems.
        if (de == 0) continue;  // not an ephemeris
        try {
            const TDEFile f(path);
            add(f.DENumber(), TDEFormat::Binary, path, f.FirstJD(), f.LastJD(), f.TitleLine(1));
        } catch (const std::exception& e) {
            result.Problems.push_back({path, e.what(), de, TDEFormat::Binary});
        }
    }

    for (auto& [key, v] : versions) {
        // Kernels always count as available. A binary version counts when none of its expected
        // installation names is present, or when all of them are.
        v.Available = v.Format == TDEFormat::SPK || !DEAnyExpectedFilePresent(v.DENumber, result.Directory) ||
                      DEFilesAvailable(v.DENumber, result.Directory);
        result.Versions.push_back(std::move(v));
    }
    return result;
}

std::string DEDateText(double jd)
{
    // Non-finite or very distant JDs are shown as a raw JD and not as a calendar date.
    if (!std::isfinite(jd) || std::fabs(jd) > 1e9) return "JD " + FloatToGeneral(jd);
    // Meeus ch. 7 for JD >= 0; earlier dates are moved forward by whole
    // cycles of 4 Julian years (1461 days) first.
    long long shift = 0;
    // The half day moves the day boundary from noon to midnight.
    double j = jd + 0.5;
    if (j < 0.0) {
        // E.g. jd = -1000: j = -999.5, shift = ceil(999.5/1461) = 1, j = 461.5. The year is then
        // taken back by 4 at the end.
        shift = static_cast<long long>(std::ceil(-j / 1461.0));
        j += static_cast<double>(shift) * 1461.0;
    }
    const double z = std::floor(j);
    double a = z;
    // 2299161 is the JD of the Gregorian start, 1582-10-15. Only days from then on get the century
    // correction.
    if (z >= 2299161.0) {
        const double alpha = std::floor((z - 1867216.25) / 36524.25);
        a = z + 1.0 + alpha - std::floor(alpha / 4.0);
    }
    const double b = a + 1524.0;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double e = std::floor((b - d) / 30.6001);
    const auto day = static_cast<int>(b - d - std::floor(30.6001 * e));
    const auto month = static_cast<int>(e < 14.0 ? e - 1.0 : e - 13.0);
    // E.g. JD 2451545.0: z = 2451545, alpha = 15, a = 2451558, b = 2453082, c = 6715, d = 2452653,
    // e = 14, day 1, month 1, year 6715 - 4715 = 2000, giving "2000-01-01".
    const long long year = static_cast<long long>(month > 2 ? c - 4716.0 : c - 4715.0) - 4 * shift;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld-%02d-%02d", year, month, day);
    return buf;
}

}  // namespace mv
