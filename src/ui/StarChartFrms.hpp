// TStarChartFrm: the "Star chart" pane. A paint box shows the chart's body
// layer (TStarChart renders both layers at the box's size), a six-panel
// status bar below it tells the position and object under the mouse, the
// epoch, the displayed instant, the time shift and the kind of position, and
// a small "Nav/Zoom" panel pans and zooms. The pane runs the create-chart,
// view, epoch, go-to, options and colour dialogs (the last three in
// StarChartDlgs), shows a "Progress" window during long loads, follows the
// grid's row (directly, or after 400 ms while the chart is held centred or
// horizontal) and keeps its document section "Star Chart".
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Extended.hpp"
#include "store/Document.hpp"

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;

namespace mv {

class TEphemeris;
class TStarChart;
class TStarChartPaintBox;

// The pane's header does not include the chart's (its names meet the plots'
// in the main window); StarChartFrms.cpp and the tests include it.

// What the create-chart dialog proposes for the current results.
struct TChartProposal {
    bool Horizontal = false;
    std::vector<int> Bodies;  // the chart bodies with a selected column, in the dialog's order
    int Center = 10;
    double FieldOfView = 45;  // degrees, 6 .. 45
    Extended Epoch = 2451544.5L;
};

class TStarChartFrm : public QWidget, public TDocumentSection {
    Q_OBJECT
public:
    explicit TStarChartFrm(QWidget* parent = nullptr);
    ~TStarChartFrm() override;

    // The engine whose results are charted and the catalogue database with
    // the bright stars (not owned; before any other call). The engine also
    // gives the physical data of the body under the mouse.
    void Attach(TEphemeris& eph, const std::string& catalogFile);
    TStarChart& Chart() { return *chart_; }
    const TStarChart& Chart() const { return *chart_; }
    bool HasData() const;
    // What the report tells of the chart: epoch (decimal year), field of
    // view, centre longitude and latitude (degrees).
    std::array<double, 4> ReportInfo() const;

    // ---- commands ----
    // The dialog for the current results; true when a chart was created.
    bool CreateChartDialog();
    static TChartProposal Propose(const TEphemeris& eph);
    // Field of view for a centre body over the whole list (twice the largest
    // distance from its position at the grid's row, rounded, 6 .. 45).
    static double ProposedFieldOfView(const TEphemeris& eph, int body);
    void ShowChart(int body, Extended epoch, double fieldOfView);
    void Reset() override;
    void AfterCalculation();
    // The grid's row changed: SetTimeIndex now, or after 400 ms while held
    // centred or horizontal (a change within the wait restarts it).
    void FollowRow();
    // The pending delayed row change, at once (tests, pictures).
    void FlushFollow();
    void ZoomIn();
    void ZoomOut();
    void IncLatitude();
    void DecLatitude();
    void IncLongitude();
    void DecLongitude();
    void CenterHere();
    bool ViewDialog();
    bool EpochDialog();
    // "Go to / Show paths" ("Go to" in a horizontal chart): true after OK.
    bool GoToDialog();
    // "Options" and "Colors" on the chart's flags and colours: true after OK
    // (the colour dialog then calls ColorsAccepted).
    bool OptionsDialog();
    bool ColorsDialog();
    // Centring commands of the go-to dialog (the view is redrawn).
    bool CenterOnBody(int body);
    bool CenterOnConstellation(int n);
    // Where the colour scheme dialogs start (the program directory; by
    // default the catalogue database's directory).
    std::string SchemeDir;
    // Epoch dialog input: the JD for a decimal year text; false for a text
    // that is not a number; jd unchanged (true) for a year out of range.
    static bool ReadEpochText(const QString& text, Extended& jd);

    // ---- status bar ----
    QString StatusText(int panel) const;
    static QString TimeShiftText(double seconds);
    // Mouse position on the pane (pixels): the status bar's position panels.
    void MouseAt(QPoint p);
    // The object under a pixel ("" when none): a body with its magnitude,
    // phase, elongation and apparent diameter, a star with its Flamsteed or
    // HR number, Bayer name, name, magnitude and spectrum, or a deep-sky
    // object with its kind, constellation and magnitude.
    QString ObjectAt(QPoint p) const;
    // "Alpha 2" for the Bayer code "*a2"; a code without "*" unchanged.
    static QString BayerName(const std::string& code);
    // The "Progress" window of long loads (nullptr while none is open).
    QWidget* ProgressWindow() const;
    // Rubber band from a to b (pane pixels): zooms when wider and higher than 5.
    bool RubberBand(QPoint a, QPoint b);

    // ---- document ----
    void SaveToDocument(TFreeBase& store, const std::string& base) override;
    void LoadFromDocument(TFreeBase& store, const std::string& base) override;

    // ---- pictures ----
    // The chart with bodies on a w x h opaque picture with a black 1-pixel frame.
    QImage Picture(int width, int height);
    // JPEG (quality 100) for ".jpg"/".jpeg", PNG for ".png", else a Windows bitmap.
    bool RenderToFile(const QString& file, int width, int height);
    QSize ReportImageSize() const;
    QImage ReportImage();
    void SaveAsGraphicsFile();
    void CopyToClipboard();

    QWidget& PaintBox() const;
    QMenu& PopupMenu() const { return *popup_; }
    QLineEdit& ViewAngleEdit() const { return *eViewAngle_; }

    std::function<void(const QString&)> ShowMessage;
    // Moves the grid's current row (the wheel).
    std::function<void(std::int32_t)> GoToRow;
    // Makes the pane visible (ShowChart).
    std::function<void()> ShowPane;
    // Colour exchange with the 3D viewer (done by the main window): called
    // after OK in the chart's colour dialog; the main window reads entries
    // 0 .. 16, 50 and 51 through Chart().ItemColor.
    std::function<void()> ColorsAccepted;
    // Redraws both layers after the chart's colours were set from outside
    // (Chart().SetItemColor), then repaints.
    void RedrawChart();

private:
    friend class TStarChartPaintBox;
    void Message(const QString& text);
    void EnsureStars();
    void ViewChanged();
    void RefreshStatus();
    void ReadViewAngleEdit();
    void SphereAt(QPoint p, double& lon, double& lat) const;
    QString BodyText(int body) const;
    void Progress(int percent, const QString& text);
    void ApplyFlags(const std::array<bool, 61>& flags);

    std::unique_ptr<TStarChart> chart_;
    const TEphemeris* eph_ = nullptr;
    TEphemeris* ephMut_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::string catalogFile_;
    TStarChartPaintBox* paintBox_ = nullptr;
    std::array<QLabel*, 6> panels_{};
    QLineEdit* eViewAngle_ = nullptr;
    QMenu* popup_ = nullptr;
    QTimer* followTimer_ = nullptr;
    double mouseLon_ = 0, mouseLat_ = 0;
    QString objectText_;
};

}  // namespace mv
