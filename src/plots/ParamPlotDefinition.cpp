#include "plots/ParamPlotDefinition.hpp"

#include <cmath>

#include "engine/Ephemeris.hpp"
#include "plots/ParamPlot.hpp"
#include "sources/BodyIds.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"

namespace mv {

namespace {

bool Within(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    return lo <= v && v <= hi;
}

std::uint32_t ColorOf(std::int32_t v)
{
    return static_cast<std::uint32_t>(v) & 0xFFFFFFu;
}

std::int32_t IntOf(std::uint32_t c)
{
    return static_cast<std::int32_t>(c & 0xFFFFFFu);
}

void SaveAxis(TFreeBase& s, const std::string& base, const TAxisSettings& a)
{
    s.WriteInteger(base + "\\ShowGrid", a.ShowGrid ? 1 : 0);
    s.WriteInteger(base + "\\Color", IntOf(a.GridColor));
    s.WriteInteger(base + "\\Style", a.GridStyle);
    s.WriteInteger(base + "\\Ticks", a.Ticks);
}

bool LoadAxis(const TFreeBase& s, const std::string& base, TAxisSettings& a)
{
    a.ShowGrid = s.ReadInteger(base + "\\ShowGrid", 1) != 0;
    a.GridColor = ColorOf(s.ReadInteger(base + "\\Color", 0x808080));
    a.GridStyle = s.ReadInteger(base + "\\Style", 0);
    a.Ticks = s.ReadInteger(base + "\\Ticks", 5);
    return Within(a.GridStyle, 0, 2) && Within(a.Ticks, 1, 100);
}

}  // namespace

double ParamPlotUnitFactor(std::int32_t ephMode, std::int32_t body, std::int32_t column, std::int32_t moonDistFmt,
                           std::int32_t velocityFmt)
{
    if (ephMode >= 2 && ephMode <= 6 && body == bMoon && column == 2) {
        if (moonDistFmt == 1) return kKmPerAU;
        if (moonDistFmt == 2) return kEarthRadiiPerAU;
    }
    if ((ephMode == 0 || ephMode == 1) && column >= 6 && column <= 9 && velocityFmt == 0) return kKmPerSecPerAUPerDay;
    if ((ephMode == 7 || ephMode == 8) && body == bMoon && column == 0 && moonDistFmt == 1) return kKmPerAU;
    return 1.0;
}

void ResetParamPlot(TParamPlot& plot, TParamPlotInfo& info)
{
    plot.SetMargins(50, 10, 10, 30);
    plot.SetPreserveAspectRatio(true);
    plot.Detect360 = true;
    for (TAxisSettings* a : {&plot.XAxis, &plot.YAxis}) {
        *a = TAxisSettings{};
        a->GridColor = 0xC0C0C0;
        a->GridStyle = 0;
        a->ShowGrid = true;
        a->Ticks = 5;
    }
    plot.XAxis.Title = "X";
    plot.YAxis.Title = "Y";
    TSeries& s = plot.Series;
    s = TSeries{};
    s.Visible = true;
    s.PointSize = 4;
    s.Frequency = 0;
    s.LineColor = 0x800000;
    s.PointColor = 0x0000FF;
    s.Style = 2;
    s.LineWidth = 1;
    s.PointStyle = 2;
    s.LabelColor = 0x0000FF;
    s.LabelFormat = 0;
    plot.SetAutoScale(true);
    info = TParamPlotInfo{};
}

bool ParamPlotPointAt(const TEphemeris& eph, const TParamPlotInfo& info, std::int32_t row, double& x, double& y)
{
    if (!info.HasData) return false;
    const TDateTimeList& list = eph.DateTimeList();
    if (row < list.FirstIndex() || row > list.LastIndex() || row < kFirstRowIndex || row > kLastRowIndex) return false;
    if (row > eph.LastCalculatedIndex()) return false;
    if (!eph.HasValue(info.XBody, info.XColumn, row) || !eph.HasValue(info.YBody, info.YColumn, row)) return false;
    const double fx = ParamPlotUnitFactor(info.EphMode, info.XBody, info.XColumn, eph.MoonDistFmt, eph.VelocityFmt);
    const double fy = ParamPlotUnitFactor(info.EphMode, info.YBody, info.YColumn, eph.MoonDistFmt, eph.VelocityFmt);
    x = static_cast<double>(eph.Value(info.XBody, info.XColumn, row)) * fx;
    y = static_cast<double>(eph.Value(info.YBody, info.YColumn, row)) * fy;
    return std::isfinite(x) && std::isfinite(y);
}

bool BuildParamPlotPoints(const TEphemeris& eph, TParamPlot& plot, TParamPlotInfo& info)
{
    plot.Series.Clear();
    info.HasData = info.HasData && eph.IsSelected(info.XBody, info.XColumn) &&
                   eph.IsSelected(info.YBody, info.YColumn) && info.EphMode == eph.EphMode();
    if (!info.HasData) {
        ResetParamPlot(plot, info);
        return false;
    }
    plot.XAxis.Title = info.XCaption;
    plot.YAxis.Title = info.YCaption;
    const TDateTimeList& list = eph.DateTimeList();
    for (std::int32_t i = list.FirstIndex(); i <= list.LastIndex(); ++i) {
        TDataPoint p;
        if (!ParamPlotPointAt(eph, info, i, p.X, p.Y)) continue;
        p.JD = list.Items(i);
        p.TimeShift = list.TimeShift();
        plot.Series.Add(p);
    }
    plot.SetAutoScale(true);
    return true;
}

void SaveParamPlotToDocument(TFreeBase& store, const std::string& base, const TParamPlot& plot,
                             const TParamPlotInfo& info)
{
    DeleteDocumentNode(store, base);
    const TSeries& s = plot.Series;
    store.WriteInteger(base + "\\BgColor", IntOf(plot.BgColor()));
    store.WriteInteger(base + "\\PlotColor", IntOf(plot.PlotColor()));
    store.WriteInteger(base + "\\PreserveAspectRatio", plot.PreserveAspectRatio() ? 1 : 0);
    store.WriteInteger(base + "\\Detect360", plot.Detect360 ? 1 : 0);
    store.WriteInteger(base + "\\Series\\Style", s.Style);
    store.WriteInteger(base + "\\Series\\Show", s.Visible ? 1 : 0);
    store.WriteInteger(base + "\\Series\\LineWidth", s.LineWidth);
    store.WriteInteger(base + "\\Series\\LineColor", IntOf(s.LineColor));
    store.WriteInteger(base + "\\Series\\PointColor", IntOf(s.PointColor));
    store.WriteInteger(base + "\\Series\\PointSize", s.PointSize);
    store.WriteInteger(base + "\\Series\\PointStyle", s.PointStyle);
    store.WriteInteger(base + "\\Series\\LabelColor", IntOf(s.LabelColor));
    store.WriteInteger(base + "\\Series\\LabelFormat", s.LabelFormat);
    store.WriteInteger(base + "\\Series\\Frequency", s.Frequency);
    SaveAxis(store, base + "\\XAxis", plot.XAxis);
    SaveAxis(store, base + "\\YAxis", plot.YAxis);
    store.WriteInteger(base + "\\PlotInfo\\EphMode", info.EphMode);
    store.WriteInteger(base + "\\PlotInfo\\XBody", info.XBody);
    store.WriteInteger(base + "\\PlotInfo\\YBody", info.YBody);
    store.WriteInteger(base + "\\PlotInfo\\XColumn", info.XColumn);
    store.WriteInteger(base + "\\PlotInfo\\YColumn", info.YColumn);
    store.WriteString(base + "\\PlotInfo\\XCaption", info.XCaption);
    store.WriteString(base + "\\PlotInfo\\YCaption", info.YCaption);
    store.WriteInteger(base + "\\PlotInfo\\HasData", info.HasData ? 1 : 0);
}

bool LoadParamPlotFromDocument(const TFreeBase& store, const std::string& base, TParamPlot& plot, TParamPlotInfo& info)
{
    ResetParamPlot(plot, info);
    TSeries& s = plot.Series;
    plot.SetBgColor(ColorOf(store.ReadInteger(base + "\\BgColor", IntOf(plot.BgColor()))));
    plot.SetPlotColor(ColorOf(store.ReadInteger(base + "\\PlotColor", IntOf(plot.PlotColor()))));
    plot.SetPreserveAspectRatio(store.ReadInteger(base + "\\PreserveAspectRatio", 1) != 0);
    plot.Detect360 = store.ReadInteger(base + "\\Detect360", 1) != 0;
    s.Style = store.ReadInteger(base + "\\Series\\Style", 1);
    s.Visible = store.ReadInteger(base + "\\Series\\Show", 1) != 0;
    s.LineWidth = store.ReadInteger(base + "\\Series\\LineWidth", 1);
    s.LineColor = ColorOf(store.ReadInteger(base + "\\Series\\LineColor", 0x800000));
    s.PointColor = ColorOf(store.ReadInteger(base + "\\Series\\PointColor", 0x800000));
    s.PointSize = store.ReadInteger(base + "\\Series\\PointSize", 5);
    s.PointStyle = store.ReadInteger(base + "\\Series\\PointStyle", 1);
    s.LabelColor = ColorOf(store.ReadInteger(base + "\\Series\\LabelColor", 0x000080));
    s.LabelFormat = store.ReadInteger(base + "\\Series\\LabelFormat", 0);
    s.Frequency = store.ReadInteger(base + "\\Series\\Frequency", 0);
    bool ok = LoadAxis(store, base + "\\XAxis", plot.XAxis);
    ok = LoadAxis(store, base + "\\YAxis", plot.YAxis) && ok;
    info.EphMode = store.ReadInteger(base + "\\PlotInfo\\EphMode", 0);
    info.XBody = store.ReadInteger(base + "\\PlotInfo\\XBody", 0);
    info.YBody = store.ReadInteger(base + "\\PlotInfo\\YBody", 0);
    info.XColumn = store.ReadInteger(base + "\\PlotInfo\\XColumn", 0);
    info.YColumn = store.ReadInteger(base + "\\PlotInfo\\YColumn", 0);
    info.XCaption = store.ReadString(base + "\\PlotInfo\\XCaption", "");
    info.YCaption = store.ReadString(base + "\\PlotInfo\\YCaption", "");
    info.HasData = store.ReadInteger(base + "\\PlotInfo\\HasData", 0) != 0;
    ok = ok && Within(s.Style, 0, 2) && Within(s.LineWidth, 0, 16) && Within(s.PointSize, 0, 32) &&
         Within(s.PointStyle, 0, 3) && Within(s.LabelFormat, 0, 6) && Within(s.Frequency, 0, 100000) &&
         Within(info.EphMode, 0, kEphModeCount - 1) && Within(info.XBody, 0, kBodyCount - 1) &&
         Within(info.YBody, 0, kBodyCount - 1) && Within(info.XColumn, 0, kColumnCount - 1) &&
         Within(info.YColumn, 0, kColumnCount - 1);
    if (!ok) {
        ResetParamPlot(plot, info);
        return false;
    }
    plot.XAxis.Title = info.HasData ? info.XCaption : "X";
    plot.YAxis.Title = info.HasData ? info.YCaption : "Y";
    return true;
}

}  // namespace mv
