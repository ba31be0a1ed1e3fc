#include "ui/ReopenLists.hpp"

#include <algorithm>
#include <system_error>

#include "common/MessageFormat.hpp"
#include "store/Config.hpp"
#include "store/FreeBase.hpp"

namespace mv {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return UpperCase(a) == UpperCase(b);
}

std::string WithoutTrailingSeparator(std::string s)
{
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

}  // namespace

void TReopenList::Add(const std::string& path)
{
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const std::string& s) { return SameIgnoringCase(s, path); });
    if (it != items_.end()) items_.erase(it);
    items_.insert(items_.begin(), path);
    if (items_.size() > MaxCount) items_.resize(MaxCount);
}

void TReopenList::Load(const TFreeBase& cfg)
{
    items_.clear();
    const std::int32_t count = cfg.ReadInteger(cfg::LRUCount, cfg::DefaultLRUCount);
    for (std::int32_t n = 0; n < count && n < 1000; ++n) {
        const std::string item = cfg.ReadString(cfg::LRUItemKey(n), "");
        std::error_code ec;
        if (item.empty() || !std::filesystem::is_regular_file(std::filesystem::path(item), ec)) continue;
        if (items_.size() < MaxCount) items_.push_back(item);
    }
}

void TReopenList::Save(TFreeBase& cfg) const
{
    if (!cfg.Active()) return;
    // Entries beyond the new count from an earlier, longer list are removed.
    const std::int32_t old = cfg.ReadInteger(cfg::LRUCount, 0);
    for (std::int32_t n = static_cast<std::int32_t>(items_.size()); n < old && n < 1000; ++n)
        if (TFBEntry* e = cfg.GetEntry(cfg::LRUItemKey(n), TFBKind::String)) e->Destroy();
    cfg.WriteInteger(cfg::LRUCount, static_cast<std::int32_t>(items_.size()));
    for (std::size_t n = 0; n < items_.size(); ++n)
        cfg.WriteString(cfg::LRUItemKey(static_cast<std::int32_t>(n)), items_[n]);
}

std::string TReopenList::Caption(std::size_t index, const std::filesystem::path& documentsDir) const
{
    if (index >= items_.size()) return std::string();
    const std::filesystem::path p(items_[index]);
    const std::string dir = WithoutTrailingSeparator(p.parent_path().string());
    const std::string docs = WithoutTrailingSeparator(documentsDir.string());
    const std::string shown = SameIgnoringCase(dir, docs) ? p.filename().string() : items_[index];
    return "&" + std::to_string(index + 1) + " " + shown;
}

std::string CommandLineDocument(const std::vector<std::string>& args, const std::filesystem::path& programDir)
{
    if (args.empty()) return std::string();
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += args[i];
    }
    std::string name = Trim(joined);
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    if (name.empty()) return std::string();
    if (std::filesystem::path(name).parent_path().empty()) name = (programDir / name).string();
    return name;
}

}  // namespace mv
