// Configuration keys and defaults.
#include "store/Config.hpp"

#include "store/FreeBase.hpp"

namespace mv {

std::string cfg::LRUItemKey(std::int32_t n)
{
    return std::string(LRUItemPrefix) + std::to_string(n);
}

TMainColors ReadMainColors(const TFreeBase& store)
{
    TMainColors c;
    c.Background = store.ReadInteger(cfg::Color1, cfg::DefaultColor1);
    c.HeaderFrame = store.ReadInteger(cfg::Color2, cfg::DefaultColor2);
    c.Font = store.ReadInteger(cfg::Color3, cfg::DefaultColor3);
    return c;
}

bool WriteMainColors(TFreeBase& store, const TMainColors& colors)
{
    const bool a = store.WriteInteger(cfg::Color1, colors.Background);
    const bool b = store.WriteInteger(cfg::Color2, colors.HeaderFrame);
    const bool c = store.WriteInteger(cfg::Color3, colors.Font);
    return a && b && c;
}

bool ReadToolbarVisible(const TFreeBase& store)
{
    return store.ReadInteger(cfg::Toolbar, cfg::DefaultToolbar) != 0;
}

}  // namespace mv
