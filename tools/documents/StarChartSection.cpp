// The star chart's section of an example document: a chart's view, colours
// and flags, written with data so that the program draws it after the
// document's calculation.
#include <memory>
#include <string>

#include "starchart/StarChart.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"

namespace mv {
namespace {

class TStarChartSection : public TDocumentSection {
public:
    TStarChartSection() { Chart.ResetFlags(); }
    void Reset() override {}
    void SaveToDocument(TFreeBase& store, const std::string& base) override
    {
        Chart.SaveToDocument(store, base);
        store.WriteInteger(base + "\\HasData", 1);
    }
    void LoadFromDocument(TFreeBase&, const std::string&) override {}
    TStarChart Chart;
};

}  // namespace
}  // namespace mv

std::unique_ptr<mv::TDocumentSection> MakeStarChartSection(int body, double fieldOfView, double lat, double lon,
                                                           int gridMode, bool holdCentered)
{
    auto s = std::make_unique<mv::TStarChartSection>();
    s->Chart.DrawingEnabled = false;
    s->Chart.CenteredBody = body;
    s->Chart.GridMode = gridMode;
    s->Chart.HoldCentered = holdCentered;
    s->Chart.SetView(fieldOfView, lat, lon);
    return s;
}
