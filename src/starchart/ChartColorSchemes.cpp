#include "starchart/ChartColorSchemes.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace mv {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr) *error = text;
}

}  // namespace

std::uint32_t BgrFromArgb(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

std::uint32_t OpaqueArgbFromBgr(std::uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

bool WriteColorScheme(const std::string& file, const TColorScheme& colors, std::string* error)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        SetError(error, "Cannot write the file " + file + ".");
        return false;
    }
    out << "[Colors]\r\n";
    for (int n = 0; n < kColorSchemeEntries; ++n)
        out << "Color" << n << '=' << (colors[static_cast<std::size_t>(n)] & 0xFFFFFFu) << "\r\n";
    out.flush();
    if (!out) {
        SetError(error, "Cannot write the file " + file + ".");
        return false;
    }
    return true;
}

bool ReadColorScheme(const std::string& file, TColorScheme& colors, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, "Cannot read the file " + file + ".");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // UTF-8 byte order mark
    const std::string notScheme = file + " is not a color scheme file.";
    // A text file: no NUL bytes, no other control characters than tabs and line ends.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 && c != '\t' && c != '\r' && c != '\n';
        })) {
        SetError(error, notScheme);
        return false;
    }
    TColorScheme read = colors;
    bool inColors = false, sawColors = false;
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                SetError(error, notScheme);
                return false;
            }
            inColors = EqualNoCase(Trim(line.substr(1, line.size() - 2)), "Colors");
            sawColors = sawColors || inColors;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            SetError(error, notScheme);
            return false;
        }
        if (!inColors) continue;
        const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key.size() < 6 || !EqualNoCase(key.substr(0, 5), "Color")) continue;
        int n = -1;
        const std::string_view digits = key.substr(5);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || p != digits.data() + digits.size() || n < 0 || n >= kColorSchemeEntries) continue;
        long long v = 0;
        auto [q, ec2] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec2 != std::errc() || q != value.data() + value.size()) continue;
        read[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(v) & 0xFFFFFFu;
    }
    if (!sawColors) {
        SetError(error, notScheme);
        return false;
    }
    colors = read;
    return true;
}

}  // namespace mv
