// The star chart's section of an ephemeris document.
#include <cmath>
#include <string>

#include "starchart/StarChart.hpp"
#include "store/FreeBase.hpp"

namespace mv {

void TStarChart::SaveToDocument(TFreeBase& store, const std::string& base) const
{
    store.WriteFloat(base + "\\ViewPort\\Longitude", viewLongitude_);
    store.WriteFloat(base + "\\ViewPort\\Latitude", viewLatitude_);
    store.WriteFloat(base + "\\ViewPort\\dLat", viewAngle_);
    store.WriteFloat(base + "\\Epoch", epoch_);
    store.WriteInteger(base + "\\GridMode", GridMode);
    store.WriteInteger(base + "\\CenteredBody", CenteredBody);
    store.WriteInteger(base + "\\HoldCentered", HoldCentered ? 1 : 0);
    for (int n = 0; n < kChartItemCount; ++n)
        store.WriteInteger(base + "\\Colors\\Color" + std::to_string(n),
                           static_cast<std::int32_t>(colors_[static_cast<std::size_t>(n)]));
    for (int n = 0; n < kChartItemCount; ++n)
        store.WriteInteger(base + "\\Flags\\Flags" + std::to_string(n), flags_[static_cast<std::size_t>(n)] ? 1 : 0);
    for (int n = 0; n < kChartSeriesCount; ++n) {
        const TSeries& s = series_[static_cast<std::size_t>(n)];
        const std::string key = base + "\\Series\\Series" + std::to_string(n);
        store.WriteInteger(key + "\\Body", n);
        store.WriteString(key + "\\Name", s.Name);
        store.WriteInteger(key + "\\Color", static_cast<std::int32_t>(s.Color));
        store.WriteInteger(key + "\\Visible", s.Visible ? 1 : 0);
        store.WriteInteger(key + "\\ShowPositions", s.ShowPositions ? 1 : 0);
    }
    store.WriteInteger(base + "\\HasData", hasData_ ? 1 : 0);
}

bool TStarChart::SectionValid(const TFreeBase& store, const std::string& base)
{
    const Extended reals[] = {store.ReadFloat(base + "\\ViewPort\\Longitude", 0),
                              store.ReadFloat(base + "\\ViewPort\\Latitude", 0),
                              store.ReadFloat(base + "\\ViewPort\\dLat", 90)};
    for (Extended v : reals)
        if (!std::isfinite(static_cast<double>(v)) || std::fabs(static_cast<double>(v)) > 1e6) return false;
    const Extended epoch = store.ReadFloat(base + "\\Epoch", kChartDefaultEpoch);
    if (!(epoch >= 625673.5L && epoch <= 2816787.5L)) return false;
    const std::int32_t grid = store.ReadInteger(base + "\\GridMode", 1);
    if (grid < 0 || grid > 3) return false;
    const std::int32_t body = store.ReadInteger(base + "\\CenteredBody", 10);
    return body >= 0 && body < kChartSeriesCount && body != 2 && (body < 11 || body > 13);
}

bool TStarChart::LoadFromDocument(const TFreeBase& store, const std::string& base)
{
    const bool wasEnabled = DrawingEnabled;
    DrawingEnabled = false;
    const double lon = static_cast<double>(store.ReadFloat(base + "\\ViewPort\\Longitude", 0));
    const double lat = static_cast<double>(store.ReadFloat(base + "\\ViewPort\\Latitude", 0));
    const double angle = static_cast<double>(store.ReadFloat(base + "\\ViewPort\\dLat", 90));
    SetEpoch(store.ReadFloat(base + "\\Epoch", kChartDefaultEpoch));
    GridMode = store.ReadInteger(base + "\\GridMode", 1);
    CenteredBody = store.ReadInteger(base + "\\CenteredBody", 10);
    HoldCentered = store.ReadInteger(base + "\\HoldCentered", 0) != 0;
    for (int n = 0; n < kChartItemCount; ++n)
        SetItemColor(
            n, static_cast<std::uint32_t>(store.ReadInteger(base + "\\Colors\\Color" + std::to_string(n), 0x00FFFFFF)));
    for (int n = 0; n < kChartItemCount; ++n)
        SetItemFlag(n, store.ReadInteger(base + "\\Flags\\Flags" + std::to_string(n), 1) != 0);
    for (int n = 0; n < kChartSeriesCount; ++n)
        series_[static_cast<std::size_t>(n)].ShowPositions =
            store.ReadInteger(base + "\\Series\\Series" + std::to_string(n) + "\\ShowPositions", 0) != 0;
    SetView(angle, lat, lon);
    DrawingEnabled = wasEnabled;
    return store.ReadInteger(base + "\\HasData", 0) != 0;
}

void TStarChart::ShowChart(int body, Extended epoch, double fieldOfView)
{
    const bool wasEnabled = DrawingEnabled;
    DrawingEnabled = false;
    if (eph_ != nullptr && ChartAvailable(*eph_)) {
        FillPaths();
        SetEpoch(epoch);
        SetViewAngle(fieldOfView);
        InvalidateTimeIndex();
        SetTimeIndex(0);
        CenterOnBody(body);
    } else {
        hasData_ = false;
    }
    DrawingEnabled = wasEnabled;
    if (DrawingEnabled) Redraw();
}

}  // namespace mv
