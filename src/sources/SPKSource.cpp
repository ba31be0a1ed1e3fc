// TSPKSource: planetary states from the SPK kernels of a JPL DE ephemeris.
#include "sources/SPKSource.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"

namespace mv {

namespace {

constexpr Extended kJ2000 = 2451545.0L;
// INT_MIN serves as the no-root marker, a value none of the codes used here take.
constexpr std::int32_t kNoRoot = INT_MIN;
constexpr std::int32_t kSun = 10, kEMB = 3, kMoon = 301, kEarth = 399;
constexpr Extended kAU2012 = 149597870.700L;  // km, IAU 2012 Resolution B2
constexpr std::size_t kNoteItems = 6;         // items listed before "..."

Extended Seconds(double jd)
{
    // TDB seconds past J2000; JD 2451546.0 gives 86400.
    return (static_cast<Extended>(jd) - kJ2000) * 86400.0L;
}

// The NAIF codes the program reads: the barycentres 0..10, the planets'
// centres 199..999, the Moon and the Earth.
bool KnownBody(std::int32_t code)
{
    // 499 passes (499 % 100 == 99), 301 is the Moon, and 302 or 2000001 fail.
    return (code >= 0 && code <= 10) || (code >= 199 && code <= 999 && code % 100 == 99) || code == kMoon;
}

std::string List(const std::vector<std::string>& items)
{
    std::string text;
    // Lists at most six items; with eight, the sixth is followed by " ... (8 in all)".
    for (std::size_t i = 0; i < items.size() && i < kNoteItems; ++i) text += (i ? ", " : "") + items[i];
    if (items.size() > kNoteItems) text += FormatMsg(" ... (%d in all)", {static_cast<long long>(items.size())});
    return text;
}

}  // namespace

TSPKSource::TSPKSource(const std::vector<std::string>& kernels)
{
    std::vector<std::string> paths = kernels;
    // Precedence follows sorted path order, not the order given: a file later in the sort
    // overrides earlier ones where both cover t.
    std::sort(paths.begin(), paths.end());
    // Any kernel that fails to open throws out of the constructor.
    for (const std::string& p : paths) kernels_.push_back(std::make_unique<TSPKFile>(p));
    if (kernels_.empty()) throw EMiravelError("Could not open ephemeris files.\r\n(SPK)");
    Kernel = true;

    std::vector<std::string> skipped;
    std::set<std::int32_t> unknown;
    bool any = false;
    Extended first = 0.0L, last = 0.0L;
    // Highest precedence first: the last file, and in a file the last segment.
    for (std::size_t f = kernels_.size(); f-- > 0;) {
        const std::vector<TSPKSegment>& segs = kernels_[f]->Segments();
        for (std::size_t i = segs.size(); i-- > 0;) {
            const TSPKSegment& s = segs[i];
            if (!s.Usable()) {
                // For a type 2 or 3 segment the frame is the reason, otherwise the type; a type 2
                // segment for target 5 in frame 17 reads "5 (frame 17)".
                skipped.push_back(FormatMsg(s.Type == 2 || s.Type == 3 ? "%d (frame %d)" : "%d (type %d)",
                                            {s.Target, s.Type == 2 || s.Type == 3 ? s.Frame : s.Type}));
                continue;
            }
            // Segments of unknown bodies are still indexed, so a chain can pass through them, but
            // they do not count towards the coverage.
            if (!KnownBody(s.Target)) unknown.insert(s.Target);
            TRef r;
            r.File = static_cast<std::uint32_t>(f);
            r.Segment = static_cast<std::uint32_t>(i);
            r.Start = s.StartET;
            r.End = s.EndET;
            r.Center = s.Center;
            byTarget_[s.Target].push_back(r);
            if (KnownBody(s.Target)) {
                // Coverage is the union over all known bodies: earliest start and latest end.
                first = any ? std::min(first, r.Start) : r.Start;
                last = any ? std::max(last, r.End) : r.End;
                any = true;
            }
        }
    }
    // Restores file order for the note.
    std::reverse(skipped.begin(), skipped.end());  // file order
    // Index b tries the barycentre b + 1 first, then the centre (b + 1) * 100 + 99; b = 2 gives 3
    // when present, else 399.
    for (std::int32_t b = 0; b <= 8; ++b) planetCodes_[static_cast<std::size_t>(b)] = PlanetCode(b);

    // The DE number comes from the first kernel in sorted order.
    DENumber = kernels_.front()->DENumber();
    FirstJD = any ? static_cast<double>(kJ2000 + first / 86400.0L) : 0.0;
    LastJD = any ? static_cast<double>(kJ2000 + last / 86400.0L) : 0.0;
    AUinKm = kAU2012;
    // EMRAT: the Moon is EMRAT times farther from the Earth-Moon barycentre
    // than the Earth is.
    if (HasBody(9) && HasBody(13)) {
        try {
            // The ratio is sampled once, at the middle of the coverage, using positions only; if
            // it cannot be computed, EMRAT is left unchanged.
            const Extended t = FirstJD + (LastJD - FirstJD) / 2.0L;
            const TSPKState m = RelativeState(kMoon, kEMB, static_cast<double>(t), false);
            const TSPKState e = RelativeState(kEarth, kEMB, static_cast<double>(t), false);
            const Extended rm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            const Extended re = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            if (re > 0.0L && std::isfinite(rm / re)) EMRAT = rm / re;
        } catch (const EMiravelError&) {
            // A damaged segment is reported when a row needs it.
        }
    }

    std::string names;
    for (const auto& k : kernels_)
        names += (names.empty() ? "" : ", ") + std::filesystem::path(k->FileName()).filename().string();
    Description = FormatMsg("JPL Planetary Ephemeris DE%d (SPK kernel %s)", {DENumber, names});
    std::vector<std::string> unused;
    for (std::int32_t b : unknown) unused.push_back(std::to_string(b));
    if (!skipped.empty())
        note_ = "Segments skipped (body, another type than 2 or 3 or another frame than J2000): " + List(skipped) + ".";
    if (!unused.empty()) note_ += std::string(note_.empty() ? "" : " ") + "Bodies not used: " + List(unused) + ".";
    if (!note_.empty()) Description += ". " + note_;
}

const TSPKSource::TRef* TSPKSource::Find(std::int32_t target, Extended tsec) const
{
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    // A linear scan in precedence order over closed intervals, so a time on a shared boundary
    // takes the higher-precedence segment.
    for (const TRef& r : it->second)
        if (r.Start <= tsec && tsec <= r.End) return &r;
    return nullptr;
}

// Follows target-to-centre links valid at tsec. For a kernel whose 301 segment is centred on 3 and
// whose 3 segment is centred on 0, with no segment for 0, body 301 gives n = 2 and root 0.
int TSPKSource::Chain(std::int32_t body, Extended tsec, TChain& chain, std::int32_t& root) const
{
    int n = 0;
    while (const TRef* r = Find(body, tsec)) {
        // Stops before the chain array overflows; -1 marks a (kMaxChain + 1)-th link.
        if (n == kMaxChain) return -1;  // a loop or an absurd depth
        chain[static_cast<std::size_t>(n++)] = r;
        body = r->Center;
    }
    root = body;
    return n;
}

std::int32_t TSPKSource::StaticRoot(std::int32_t body) const
{
    // Ignores time and follows the first, highest-precedence, segment of each target; a loop
    // exhausts the depth and gives kNoRoot.
    for (int depth = 0; depth <= kMaxChain; ++depth) {
        const auto it = byTarget_.find(body);
        if (it == byTarget_.end()) return body;
        body = it->second.front().Center;
    }
    return kNoRoot;
}

std::int32_t TSPKSource::PlanetCode(std::int32_t body) const
{
    for (std::int32_t code : {body + 1, (body + 1) * 100 + 99})
        if (byTarget_.count(code) != 0) return code;
    return 0;
}

bool TSPKSource::HasBody(std::int32_t body) const
{
    // A Sun segment is required, and every body asked for must reach the Sun's root; body 10 needs
    // only that root to exist.
    const std::int32_t sunRoot = byTarget_.count(kSun) != 0 ? StaticRoot(kSun) : kNoRoot;
    auto linked = [&](std::int32_t a, std::int32_t b) {
        if (byTarget_.count(a) == 0 || byTarget_.count(b) == 0) return false;
        const std::int32_t root = StaticRoot(a);
        return root != kNoRoot && root == StaticRoot(b);
    };
    if (body >= 0 && body <= 8) {
        const std::int32_t code = planetCodes_[static_cast<std::size_t>(body)];
        return code != 0 && sunRoot != kNoRoot && StaticRoot(code) == sunRoot;
    }
    if (body == 10) return sunRoot != kNoRoot;
    if (body == 9) return linked(kMoon, kEarth);
    if (body == 13) return linked(kEarth, kSun);
    return false;
}

TSPKState TSPKSource::RelativeState(std::int32_t target, std::int32_t observer, double t, bool velocity)
{
    const Extended tsec = Seconds(t);
    TChain a{}, b{};
    std::int32_t rootA = 0, rootB = 0;
    int na = Chain(target, tsec, a, rootA);
    int nb = Chain(observer, tsec, b, rootB);
    // Both chains must meet at one root at t (HasBody has checked that the
    // segments exist; a chain that stops early is a gap in the coverage).
    if (na < 0 || nb < 0 || rootA != rootB) OutOfRange(t);
    // The common part of the two chains cancels.
    while (na > 0 && nb > 0 && a[static_cast<std::size_t>(na - 1)] == b[static_cast<std::size_t>(nb - 1)]) {
        --na;
        --nb;
    }
    TSPKState s{};
    for (int i = 0; i < na; ++i) {
        const TRef& r = *a[static_cast<std::size_t>(i)];
        const TSPKState x = kernels_[r.File]->State(r.Segment, t, velocity);
        for (std::size_t j = 0; j < 6; ++j) s[j] += x[j];
    }
    for (int i = 0; i < nb; ++i) {
        const TRef& r = *b[static_cast<std::size_t>(i)];
        const TSPKState x = kernels_[r.File]->State(r.Segment, t, velocity);
        for (std::size_t j = 0; j < 6; ++j) s[j] -= x[j];
    }
    return s;
}

TDEState TSPKSource::HelioState(std::int32_t body, double te, bool velocity)
{
    TSPKState s;
    // Bodies 0..8 are taken relative to the Sun, 9 (the Moon) relative to the Earth, and any other
    // body is treated as 13, the Earth relative to the Sun.
    if (body <= 8)
        s = RelativeState(planetCodes_[static_cast<std::size_t>(body)], kSun, te, velocity);
    else if (body == 9)
        s = RelativeState(kMoon, kEarth, te, velocity);
    else  // 13
        s = RelativeState(kEarth, kSun, te, velocity);
    TDEState out;
    // km and km/day become AU and AU/day.
    for (std::size_t j = 0; j < 6; ++j) out[j] = s[j] / AUinKm;
    return out;
}

}  // namespace mv
