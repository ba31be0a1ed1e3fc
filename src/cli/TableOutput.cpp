#include "cli/TableOutput.hpp"

#include <algorithm>

#include "common/MessageFormat.hpp"

namespace mv::cli {

namespace {

// Characters on screen of a UTF-8 text.
std::size_t DisplayWidth(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

bool IsOutputFormat(const std::string& format)
{
    return format == "text" || format == "csv" || format == "tsv" || format == "json";
}

std::string CsvField(const std::string& s, char separator)
{
    if (s.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string JsonString(const std::string& s)
{
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20)
                    out += std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
                else
                    out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void WriteTable(std::ostream& out, const std::string& format, const std::vector<std::string>& header,
                const std::vector<std::vector<TOutputCell>>& rows, const std::vector<std::size_t>& leftAligned)
{
    if (format == "csv" || format == "tsv") {
        char sep = format == "csv" ? ',' : '\t';
        auto line = [&](auto&& field, std::size_t count) {
            for (std::size_t j = 0; j < count; ++j) out << (j ? std::string(1, sep) : "") << CsvField(field(j), sep);
            out << "\n";
        };
        line([&](std::size_t j) { return header[j]; }, header.size());
        for (const auto& r : rows) line([&](std::size_t j) { return r[j].Text; }, r.size());
    } else if (format == "json") {
        out << "[";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            out << (r ? ",\n " : "\n ") << "{";
            for (std::size_t j = 0; j < header.size() && j < rows[r].size(); ++j) {
                const TOutputCell& c = rows[r][j];
                out << (j ? ", " : "") << JsonString(header[j]) << ": ";
                if (c.Number)
                    out << (c.Text.empty() ? "null" : c.Text);
                else
                    out << JsonString(c.Text);
            }
            out << "}";
        }
        out << (rows.empty() ? "]\n" : "\n]\n");
    } else {
        std::vector<std::size_t> width(header.size(), 0);
        for (std::size_t j = 0; j < header.size(); ++j) width[j] = DisplayWidth(header[j]);
        for (const auto& r : rows)
            for (std::size_t j = 0; j < r.size() && j < width.size(); ++j)
                width[j] = std::max(width[j], DisplayWidth(r[j].Text));
        auto line = [&](auto&& field, std::size_t count) {
            std::string s;
            for (std::size_t j = 0; j < count && j < width.size(); ++j) {
                const std::string& f = field(j);
                std::string pad(width[j] - DisplayWidth(f), ' ');
                bool left = std::find(leftAligned.begin(), leftAligned.end(), j) != leftAligned.end();
                if (j) s += "  ";
                s += left ? f + pad : pad + f;
            }
            while (!s.empty() && s.back() == ' ') s.pop_back();
            out << s << "\n";
        };
        line([&](std::size_t j) -> const std::string& { return header[j]; }, header.size());
        for (const auto& r : rows) line([&](std::size_t j) -> const std::string& { return r[j].Text; }, r.size());
    }
}

}  // namespace mv::cli
