// The element catalogues of minor planets and comets.
#include "orbits/ElementCatalog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace mv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<std::string> SplitCsv(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            out.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    out.push_back(Trim(cell));
    return out;
}

// A number cell: NaN when empty or not a number.
double Number(const std::string& cell)
{
    if (cell.empty()) return kNaN;
    char* end = nullptr;
    const double v = std::strtod(cell.c_str(), &end);
    return (end != nullptr && *end == '\0') ? v : kNaN;
}

// The column index of each header name.
std::map<std::string, std::size_t> Columns(const std::string& header)
{
    std::map<std::string, std::size_t> m;
    const std::vector<std::string> names = SplitCsv(header);
    for (std::size_t i = 0; i < names.size(); ++i) m[names[i]] = i;
    return m;
}

struct TRowReader {
    const std::map<std::string, std::size_t>& Cols;
    const std::vector<std::string>& Cells;
    std::string Text(const char* name) const
    {
        auto it = Cols.find(name);
        return it == Cols.end() || it->second >= Cells.size() ? std::string() : Cells[it->second];
    }
    double Num(const char* name) const { return Number(Text(name)); }
};

bool ElementsValid(const TOrbitalElements& el)
{
    return std::isfinite(el.EpochJD) && std::isfinite(el.Q) && el.Q > 0.0 && std::isfinite(el.E) && el.E >= 0.0 &&
           std::isfinite(el.I) && std::isfinite(el.Node) && std::isfinite(el.Peri) &&
           (el.HasPerihelionTime ? std::isfinite(el.PerihelionJD) : std::isfinite(el.MeanAnomaly));
}

// The rows of an element catalogue (a CSV file with a header line) through
// make(row, elements), which returns false for a row to leave out; false with
// a message for a file that cannot be read or holds no valid row.
template <class F>
bool ReadCatalogue(const std::string& path, std::vector<TOrbitalElements>& out, std::string& error, F make)
{
    std::ifstream in(path);
    if (!in) {
        error = "Cannot read the element catalogue " + path;
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) {
        error = "The element catalogue " + path + " is empty";
        return false;
    }
    const auto cols = Columns(line);
    std::size_t added = 0;
    while (std::getline(in, line)) {
        if (Trim(line).empty()) continue;
        const std::vector<std::string> cells = SplitCsv(line);
        TOrbitalElements el;
        if (!make(TRowReader{cols, cells}, el)) continue;
        out.push_back(std::move(el));
        ++added;
    }
    if (added == 0) {
        error = "The element catalogue " + path + " holds no valid line";
        return false;
    }
    return true;
}

bool ReadAsteroids(const std::string& path, std::vector<TOrbitalElements>& out, std::string& error)
{
    return ReadCatalogue(path, out, error, [](const TRowReader& r, TOrbitalElements& el) {
        el.Comet = false;
        const double number = r.Num("number");
        el.Number = std::isfinite(number) ? static_cast<std::int32_t>(number) : 0;
        el.Name = r.Text("name");
        el.Designation = r.Text("designation");
        el.EpochJD = r.Num("epoch_jd_tdb");
        el.A = r.Num("a_au");
        el.E = r.Num("e");
        el.Q = r.Num("q_au");
        if (!std::isfinite(el.Q) && std::isfinite(el.A) && std::isfinite(el.E)) el.Q = el.A * (1.0 - el.E);
        el.I = r.Num("i_deg");
        el.Node = r.Num("node_deg");
        el.Peri = r.Num("peri_deg");
        el.MeanAnomaly = r.Num("mean_anomaly_deg");
        el.HasPerihelionTime = false;
        el.H = r.Num("H");
        el.G = r.Num("G");
        el.M1 = el.K1 = el.M2 = kNaN;
        el.PeriodYears = r.Num("period_yr");
        el.DiameterKm = r.Num("diameter_km");
        el.Albedo = r.Num("albedo");
        el.RotationHours = r.Num("rot_per_h");
        el.OrbitClass = r.Text("class");
        el.OrbitId = r.Text("orbit_id");
        const std::string label = el.Name.empty() ? el.Designation : el.Name;
        el.FullName = el.Number > 0 ? "(" + std::to_string(el.Number) + ") " + label : label;
        return ElementsValid(el) && el.E < 1.0 && std::isfinite(el.A);
    });
}

bool ReadComets(const std::string& path, std::vector<TOrbitalElements>& out, std::string& error)
{
    return ReadCatalogue(path, out, error, [](const TRowReader& r, TOrbitalElements& el) {
        el.Comet = true;
        const double number = r.Num("number");
        el.Number = std::isfinite(number) ? static_cast<std::int32_t>(number) : 0;
        el.Name = r.Text("name");
        el.Designation = r.Text("designation");
        el.FullName = r.Text("full_name");
        if (el.FullName.empty())
            el.FullName = el.Name.empty() ? el.Designation
                          : (!el.Designation.empty() && el.Designation.back() != ' ' &&
                             el.Designation.find('/') == std::string::npos)
                              ? el.Designation + "/" + el.Name
                              : el.Designation + " (" + el.Name + ")";
        el.EpochJD = r.Num("epoch_jd_tdb");
        el.PerihelionJD = r.Num("perihelion_jd_tdb");
        el.HasPerihelionTime = true;
        el.Q = r.Num("q_au");
        el.E = r.Num("e");
        el.A = el.E < 1.0 ? el.Q / (1.0 - el.E) : 0.0;
        el.I = r.Num("i_deg");
        el.Node = r.Num("node_deg");
        el.Peri = r.Num("peri_deg");
        el.MeanAnomaly = kNaN;
        el.H = el.G = kNaN;
        el.M1 = r.Num("M1");
        el.M2 = r.Num("M2");
        el.K1 = r.Num("K1");
        if (!std::isfinite(el.K1)) {
            el.K1 = 10.0;
            el.K1Default = true;
        }
        el.PeriodYears = r.Num("period_yr");
        el.DiameterKm = kNaN;
        el.Albedo = kNaN;
        el.RotationHours = kNaN;
        el.OrbitClass = r.Text("class");
        el.OrbitId = r.Text("orbit_id");
        return ElementsValid(el);
    });
}

// Levenshtein distance (case already folded).
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// The texts an object is known by, folded to lower case: number forms, name,
// designation, full name.
std::vector<std::string> Keys(const TOrbitalElements& el)
{
    std::vector<std::string> k;
    if (!el.Name.empty()) k.push_back(Lower(el.Name));
    if (!el.Designation.empty()) k.push_back(Lower(el.Designation));
    if (!el.FullName.empty()) k.push_back(Lower(el.FullName));
    return k;
}

bool ExactMatch(const TOrbitalElements& el, const std::string& q)
{
    if (!el.Comet && el.Number > 0) {
        const std::string n = std::to_string(el.Number);
        if (q == n || q == "(" + n + ")") return true;
        // "1 Ceres", "(1) Ceres"
        if (!el.Name.empty() && (q == n + " " + Lower(el.Name) || q == "(" + n + ") " + Lower(el.Name))) return true;
    }
    for (const std::string& k : Keys(el))
        if (q == k) return true;
    return false;
}

}  // namespace

bool TElementCatalog::Load(const std::string& dataDir, std::string& error)
{
    std::string dir = dataDir;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    std::vector<TOrbitalElements> objects;
    if (!ReadAsteroids(dir + "asteroids.csv", objects, error)) return false;
    if (!ReadComets(dir + "comets.csv", objects, error)) return false;
    objects_ = std::move(objects);
    return true;
}

std::vector<const TOrbitalElements*> TElementCatalog::Find(const std::string& query, std::size_t maxCount) const
{
    std::vector<const TOrbitalElements*> exact, partial;
    const std::string q = Lower(Trim(query));
    if (q.empty() || maxCount == 0) return {};
    for (const TOrbitalElements& el : objects_) {
        if (ExactMatch(el, q)) {
            exact.push_back(&el);
            continue;
        }
        for (const std::string& k : Keys(el))
            if (k.find(q) != std::string::npos) {
                partial.push_back(&el);
                break;
            }
    }
    exact.insert(exact.end(), partial.begin(), partial.end());
    if (exact.size() > maxCount) exact.resize(maxCount);
    return exact;
}

std::vector<const TOrbitalElements*> TElementCatalog::NearMatches(const std::string& query, std::size_t maxCount) const
{
    const std::string q = Lower(Trim(query));
    if (q.empty() || maxCount == 0) return {};
    // Allowed distance grows with the query's length: a typo or two.
    const std::size_t allowed = std::max<std::size_t>(1, q.size() / 3);
    std::vector<std::pair<std::size_t, const TOrbitalElements*>> scored;
    for (const TOrbitalElements& el : objects_) {
        std::size_t best = std::numeric_limits<std::size_t>::max();
        for (const std::string& k : Keys(el)) {
            best = std::min(best, EditDistance(q, k));
            // A word of the key ("halley" in "1p/halley").
            std::size_t start = 0;
            while (start < k.size()) {
                std::size_t end = k.find_first_of(" /()-", start);
                if (end == std::string::npos) end = k.size();
                if (end > start) best = std::min(best, EditDistance(q, k.substr(start, end - start)));
                start = end + 1;
            }
            if (k.find(q) != std::string::npos) best = std::min<std::size_t>(best, 1);
        }
        if (best <= allowed) scored.emplace_back(best, &el);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const TOrbitalElements*> out;
    for (const auto& s : scored) {
        if (out.size() >= maxCount) break;
        out.push_back(s.second);
    }
    return out;
}

const TOrbitalElements* TElementCatalog::FindExact(const std::string& query) const
{
    const std::string q = Lower(Trim(query));
    if (q.empty()) return nullptr;
    const TOrbitalElements* found = nullptr;
    int count = 0;
    for (const TOrbitalElements& el : objects_)
        if (ExactMatch(el, q)) {
            found = &el;
            ++count;
        }
    // A bare number names the minor planet even when a periodic comet has it.
    if (count > 1) {
        const TOrbitalElements* asteroid = nullptr;
        int asteroids = 0;
        for (const TOrbitalElements& el : objects_)
            if (!el.Comet && ExactMatch(el, q)) {
                asteroid = &el;
                ++asteroids;
            }
        if (asteroids == 1) return asteroid;
        return nullptr;
    }
    return found;
}

}  // namespace mv
