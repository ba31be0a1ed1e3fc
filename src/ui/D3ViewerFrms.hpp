// TD3ViewerFrm: the "3D-Viewer" pane. A viewer box shows the scene of its
// TD3View (the Sun, the planets and up to three small bodies with their
// dotted orbits at the grid's row); the left mouse button turns the scene,
// the right one moves the camera around it, the wheel moves the grid's row.
// A small movable, collapsible "Rotate/Zoom" panel turns and zooms with
// repeating buttons. The pane runs the create, body selection, central body
// and colour dialogs, follows the grid's row, keeps its document section
// "3D-Viewer" and writes its pictures.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/Document.hpp"
#include "viewer3d/D3View.hpp"

class QMenu;
class QToolButton;

namespace mv {

class TEphemeris;
class TD3ViewerBox;
class TD3ToolPanel;
struct TD3CreateChoice;

class TD3ViewerFrm : public QWidget, public TDocumentSection {
    Q_OBJECT
public:
    explicit TD3ViewerFrm(QWidget* parent = nullptr);
    ~TD3ViewerFrm() override;

    // The engine whose results are shown (not owned; before any other call).
    void SetEngine(const TEphemeris* eph);
    TD3View& View() { return view_; }
    const TD3View& View() const { return view_; }
    bool HasPositions() const { return view_.HasPositions(); }

    // ---- results ----
    void AfterCalculation() { view_.AfterCalculation(); }
    // The grid's row.
    void FollowRow();

    // ---- commands ----
    // "Create 3D-View": true on OK (the view is built).
    bool CreateDialog();
    // What the create dialog proposes for the current results.
    TD3CreateChoice Proposal() const;
    // Builds the view as OK in the create dialog does.
    void CreateView(const TD3CreateChoice& choice);
    bool BodySelectionDialog();
    bool CentralBodyDialog();
    // "Colors": true on OK (all colours applied).
    bool ColorsDialog();
    void SetShowGrid(bool on) { view_.SetShowGrid(on); }
    void SetShowOrbits(bool on) { view_.SetShowOrbits(on); }
    void ZoomIn() { view_.ZoomIn(); }
    void ZoomOut() { view_.ZoomOut(); }
    void ZoomOptimal() { view_.ZoomOptimal(); }
    void RotateLeft() { view_.Rotate(0, 4); }
    void RotateRight() { view_.Rotate(0, -4); }
    void RotateUp() { view_.Rotate(4, 0); }
    void RotateDown() { view_.Rotate(-4, 0); }
    void XYPlaneView() { view_.XYPlaneView(); }
    void YZPlaneView() { view_.YZPlaneView(); }
    void Reset() override;

    // Colours from outside (the star chart's colour dialog).
    void SetBodyColor(int id, std::uint32_t color) { view_.SetBodyColor(id, color); }
    void SetBackgroundColor(std::uint32_t color) { view_.SetBackgroundColor(color); }
    void SetGridColor(std::uint32_t color) { view_.SetGridColor(color); }

    // ---- document ----
    void SaveToDocument(TFreeBase& store, const std::string& base) override;
    void LoadFromDocument(TFreeBase& store, const std::string& base) override;

    // ---- pictures ----
    // The scene at width x height with a black one-pixel frame.
    QImage Picture(int width, int height) const { return view_.Picture(width, height); }
    // JPEG (quality 100) for ".jpg"/".jpeg" in any case, PNG for ".png", else a Windows bitmap.
    bool RenderToFile(const QString& file, int width, int height) const;
    static constexpr int ReportImageSize = 1200;
    QImage ReportImage() const { return Picture(ReportImageSize, ReportImageSize); }
    // The size of "Save as graphics file..." and "Copy": the viewer's, or
    // 1200 x 800 while it is hidden or tiny.
    QSize PictureSize() const;
    void SaveAsGraphicsFile();
    void CopyToClipboard();

    QWidget& ViewerBox() const;
    QWidget& ToolPanel() const;
    QMenu& PopupMenu() const { return *popup_; }
    // The tool panel's buttons by name ("BtnRotateLeft", "BtnZoomIn", ...).
    QToolButton* ToolButton(const QString& name) const;

    // Where the colour dialog's scheme files start (the program directory).
    QString SchemeDir;
    std::function<void(const QString&)> ShowMessage;
    // Moves the grid's current row (the wheel).
    std::function<void(std::int32_t)> GoToRow;

private:
    friend class TD3ViewerBox;
    void Message(const QString& text);
    std::vector<std::pair<int, std::string>> CentralChoices() const;

    TD3View view_;
    const TEphemeris* eph_ = nullptr;
    TD3ViewerBox* box_ = nullptr;
    TD3ToolPanel* panel_ = nullptr;
    QMenu* popup_ = nullptr;
};

}  // namespace mv
