// The 3D viewer's section of an example document: the bodies shown, the
// central body, the camera turned from the XY plane and the zoom, written
// so that the program builds the view after the document's calculation.
#include <initializer_list>
#include <memory>
#include <string>

#include "store/Document.hpp"
#include "viewer3d/D3View.hpp"

namespace mv {
namespace {

class TD3ViewerSection : public TDocumentSection {
public:
    void Reset() override {}
    void SaveToDocument(TFreeBase& store, const std::string& base) override { View.SaveToDocument(store, base); }
    void LoadFromDocument(TFreeBase&, const std::string&) override {}
    TD3View View;
};

}  // namespace
}  // namespace mv

std::unique_ptr<mv::TDocumentSection> MakeD3ViewerSection(std::initializer_list<int> bodies, int centralBody,
                                                          double pitch, double turn, double scale)
{
    auto s = std::make_unique<mv::TD3ViewerSection>();
    for (int id : bodies) s->View.Series(id).Visible = true;
    s->View.Series(10).Visible = true;
    s->View.SetCentralBody(centralBody);
    s->View.XYPlaneView();
    s->View.Rotate(pitch, turn);
    s->View.SetViewScale(scale);
    s->View.ToolPanelCollapsed = false;
    return s;
}
