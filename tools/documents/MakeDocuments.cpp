// mv_make_documents DIR: writes "standard.mvt" and three example documents
// into DIR through TDocumentHost::SaveDocumentAs:
//   standard.mvt          geocentric apparent equatorial places of the Sun,
//                         the Moon and the planets, daily for 31 days from today
//   moon-berlin-week.mv   the Moon's topocentric place at Berlin, hourly for a week
//   planets-year.mv       heliocentric ecliptic longitudes of the planets,
//                         every 5 days for a year from 2027 January 1
//   sun-today.mv          the Sun's azimuth and altitude at Berlin today, every 10 minutes
//   mars-retrograde.mv    Mars' apparent declination against right ascension,
//                         daily over half a year around the opposition of
//                         2027 February 19: the retrograde loop in the
//                         parametric plot
//   moon-sun-2027.mv      the Moon's distance and the Sun's declination, daily
//                         through 2027, with an XY plot of both on two axes
//   moon-venus-evening.mv the crescent Moon beside Venus in the evening sky
//                         at Berlin on 2026 August 15, every 10 minutes:
//                         a horizontal star chart held on the Moon
//   inner-planets-3d.mv   Mercury, Venus, the Earth and Mars around the Sun,
//                         every 2 days through 2027: a heliocentric 3D view
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "plots/ParamPlot.hpp"
#include "plots/ParamPlotDefinition.hpp"
#include "plots/XYPlotModel.hpp"
#include "store/Document.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/TimeControl.hpp"
#include "timecontrol/TimeDlgData.hpp"

namespace fs = std::filesystem;
using namespace mv;

// The star chart's section (StarChartSection.cpp: the chart's names meet the
// plots' in one unit): centred body, field of view, latitude, longitude, grid
// mode, held centred, written with data.
std::unique_ptr<TDocumentSection> MakeStarChartSection(int body, double fieldOfView, double lat, double lon,
                                                       int gridMode, bool holdCentered);

// The 3D viewer's section (D3ViewerSection.cpp): the bodies shown, the central
// body, the turn of the view from the XY plane (pitch, turn in degrees) and the zoom.
std::unique_ptr<TDocumentSection> MakeD3ViewerSection(std::initializer_list<int> bodies, int centralBody, double pitch,
                                                      double turn, double scale);

namespace {

// The XY plot's section of a document written from a plot definition.
struct TXYPlotSection : TDocumentSection {
    TXYPlotModel Model;
    void Reset() override {}
    void SaveToDocument(TFreeBase& store, const std::string& base) override
    {
        Model.SaveToDocument(store, base, TXYScaleRanges{});
    }
    void LoadFromDocument(TFreeBase&, const std::string&) override {}
};
TXYPlotSection* gXYPlot = nullptr;  // the plot of the document being made, if any

struct TUI : TDocumentUI {
    void ShowMessage(const std::string& text) override { std::cerr << text << "\n"; }
};

void SelectColumns(TEphemeris& eph, std::initializer_list<std::int32_t> bodies,
                   std::initializer_list<std::int32_t> columns)
{
    for (std::int32_t b : bodies)
        for (std::int32_t c : columns) eph.SetSelected(b, c, true);
}

// The parametric plot's section of a document: a plot definition with the
// pane's reset values and the given changes.
class TParamPlotSection : public TDocumentSection {
public:
    TParamPlotSection() { ResetParamPlot(Plot, Info); }
    void Reset() override {}
    void SaveToDocument(TFreeBase& store, const std::string& base) override
    {
        SaveParamPlotToDocument(store, base, Plot, Info);
    }
    void LoadFromDocument(TFreeBase&, const std::string&) override {}
    TParamPlot Plot;
    TParamPlotInfo Info;
};

// One document: a fresh engine with Berlin as the observer, set up by `setup`,
// the script of `dlg`, the list the script builds, saved to file (with the
// parametric plot's section when one is given).
template <class F>
bool Make(const fs::path& file, const TTimeDlgData& dlg, const std::string& memo, F setup,
          TDocumentSection* paramPlot = nullptr, TDocumentSection* starChart = nullptr,
          TDocumentSection* viewer3d = nullptr)
{
    TEphemeris eph(404, "");
    TTimeControl control(eph.Observer());
    TUI ui;
    const fs::path dir = file.parent_path();
    TDocumentHost host(eph, control, {dir, dir, dir, dir});
    host.SetUI(&ui);
    if (paramPlot != nullptr) host.SetSection(TDocumentPane::ParamPlot, paramPlot);
    if (starChart != nullptr) host.SetSection(TDocumentPane::StarChart, starChart);
    if (viewer3d != nullptr) host.SetSection(TDocumentPane::Viewer3D, viewer3d);
    setup(eph);
    if (gXYPlot != nullptr) {
        gXYPlot->Model.UpdateAxisUnits(eph);
        host.SetSection(TDocumentPane::XYPlot, gXYPlot);
    }
    control.SetValidRange(eph.FirstJD(), eph.LastJD());
    if (!control.ApplyTimeDlgData(dlg) || !control.RunScript()) {
        std::cerr << file << ": " << control.InfoText() << "\n";
        return false;
    }
    eph.DateTimeList().Assign(control.List());
    host.Memo.Text = memo;
    host.Memo.WordWrap = true;
    std::error_code ec;
    fs::remove(file, ec);
    if (!host.SaveDocumentAs(file)) return false;
    std::cout << file.string() << ": " << eph.DateTimeList().Count() << " instants\n";
    return true;
}

TTimeDlgData Steps(const char* jd0, std::int32_t steps, const char* stepSize)
{
    TTimeDlgData d;
    d.Definition = 0;
    d.TimeScale = 0;
    d.TimeShift = "StdTimeZone";
    d.JD0 = jd0;
    d.StepsA = steps;
    d.StepsB = 0;
    d.StepSize = stepSize;
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: mv_make_documents DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    bool ok = true;
    try {
        ok &= Make(dir / "standard.mvt", Steps("Today", 30, "1d 00:00:00"),
                   "Geocentric apparent places of the Sun, the Moon and the planets.", [](TEphemeris& e) {
                       e.SetEphMode(3);
                       SelectColumns(e, {10, 9, 0, 1, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 6});
                   });
        ok &= Make(dir / "moon-berlin-week.mv", Steps("Today", 168, "0d 01:00:00"),
                   "The Moon's topocentric place at Berlin for a week, hourly.", [](TEphemeris& e) {
                       e.SetEphMode(5);
                       SelectColumns(e, {9}, {0, 1, 2, 7, 8});
                       e.SetGlobalSelected(15, true);  // local mean sidereal time
                   });
        ok &= Make(dir / "planets-year.mv", Steps("2027-01-01 00:00", 73, "5d 00:00:00"),
                   "Heliocentric ecliptic longitudes of the planets for a year.", [](TEphemeris& e) {
                       e.SetEphMode(0);
                       e.AngleFmt = 1;
                       SelectColumns(e, {0, 1, 13, 3, 4, 5, 6, 7, 8}, {0});
                   });
        ok &= Make(dir / "sun-today.mv", Steps("Today", 144, "0d 00:10:00"),
                   "The Sun's azimuth and altitude at Berlin today, every 10 minutes.", [](TEphemeris& e) {
                       e.SetEphMode(6);
                       e.SetRefraction(1);
                       SelectColumns(e, {10}, {0, 1});
                   });
        TParamPlotSection loop;
        loop.Info.EphMode = 3;
        loop.Info.XBody = loop.Info.YBody = 3;
        loop.Info.XColumn = 0;
        loop.Info.YColumn = 1;
        loop.Info.XCaption = "Mars: " + ColumnCaptionOf(3, 0);
        loop.Info.YCaption = "Mars: " + ColumnCaptionOf(3, 1);
        loop.Info.HasData = true;
        loop.Plot.SetPreserveAspectRatio(false);
        loop.Plot.Series.Frequency = 30;
        loop.Plot.Series.LabelFormat = 4;  // dates
        ok &= Make(
            dir / "mars-retrograde.mv", Steps("2026-11-19 00:00", 182, "1d 00:00:00"),
            "Mars' retrograde loop: apparent declination against right ascension, daily from 2026 November 19 "
            "to 2027 May 20, around the opposition of 2027 February 19. The parametric plot pane shows the loop "
            "(View > Parametric plot).",
            [](TEphemeris& e) {
                e.SetEphMode(3);
                SelectColumns(e, {3}, {0, 1, 2, 6});
            },
            &loop);
        // The Moon's distance (km, left axis) and the Sun's declination (right
        // axis) through 2027: the XY plot opens with both.
        TXYPlotSection plot;
        plot.Model.Reset(3);
        TXYSeries& moon = plot.Model.Info.Series[0];
        moon.HasData = true;
        moon.Body = 9;
        moon.Column = 2;
        moon.Caption = "Moon: distance";
        moon.LineWidth = 2;
        TXYSeries& sun = plot.Model.Info.Series[1];
        sun.HasData = true;
        sun.Body = 10;
        sun.Column = 1;
        sun.SecYAxis = true;
        sun.Caption = "Sun: declination";
        sun.LineWidth = 2;
        plot.Model.Settings.GridStyle = gsDotted;
        gXYPlot = &plot;
        ok &= Make(dir / "moon-sun-2027.mv", Steps("2027-01-01 00:00", 364, "1d 00:00:00"),
                   "The Moon's distance and the Sun's declination through 2027 (see the XY-Plot pane).",
                   [](TEphemeris& e) {
                       e.SetEphMode(3);
                       e.MoonDistFmt = 1;
                       SelectColumns(e, {10, 9}, {0, 1, 2});
                   });
        gXYPlot = nullptr;
        const auto chart = MakeStarChartSection(9, 70, 10, 270, 2, true);
        ok &= Make(
            dir / "moon-venus-evening.mv", Steps("2026-08-15 19:30", 12, "0d 00:10:00"),
            "The crescent Moon beside Venus in the evening sky at Berlin, 2026 August 15 from 19:30 local time, "
            "every 10 minutes. The star chart pane shows the western sky held on the Moon (View > Star chart); "
            "step through the rows to follow the two setting.",
            [](TEphemeris& e) {
                e.SetEphMode(6);
                e.SetRefraction(1);
                SelectColumns(e, {10, 9, 0, 1, 3, 4, 5}, {0, 1, 2});
            },
            nullptr, chart.get());
        // Seen from 35 degrees above the ecliptic, the inner planets fill the view.
        const auto view = MakeD3ViewerSection({0, 1, 13, 3}, 10, -55, 0, 0.85);
        ok &= Make(
            dir / "inner-planets-3d.mv", Steps("2027-01-01 00:00", 182, "2d 00:00:00"),
            "Mercury, Venus, the Earth and Mars around the Sun through 2027, every 2 days. The 3D-Viewer pane "
            "(View > 3D-viewer) shows their orbits; turn the view with the left mouse button, step through the "
            "rows with the mouse wheel, and centre it on the Earth with 3D-Viewer > Heliocentric / planetocentric "
            "view to see Mars' loop.",
            [](TEphemeris& e) {
                e.SetEphMode(0);
                SelectColumns(e, {0, 1, 13, 3}, {0, 1, 2});
            },
            nullptr, nullptr, view.get());
    } catch (const EMiravelError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return ok ? 0 : 1;
}
