// TEphemerisFrm: the result pane. Shows the engine's result table in a
// TResultGrid, keeps the user's choice of bodies and quantities (the engine's
// selection matrix is always their product), runs the calculation for the
// main window, hosts the settings dialogs (ephemeris data, formatting, more
// settings, additional information, refraction) and offers search, selection
// and go-to commands on the grid.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Ephemeris.hpp"

namespace mv {

class TResultGrid;
class TFixStar;
class TSBEC;
class TObserverData;
class TDateTimeList;

class TEphemerisFrm : public QWidget {
    Q_OBJECT
public:
    explicit TEphemerisFrm(QWidget* parent = nullptr);
    ~TEphemerisFrm() override;

    // Attaches the engine and sets the pane's defaults: the grid as the
    // engine's view with output on, dataDir as data directory, EphMode 2,
    // the list CreateList(150, 150, 15, 2451544.5), Venus and Mars with
    // quantities 0, 1 and 2.
    void Attach(TEphemeris& eph, const std::string& dataDir);
    // Forgets the engine (before the engine is destroyed).
    void Detach();
    TEphemeris* Ephemeris() const { return eph_; }
    TResultGrid& Grid() const { return *grid_; }

    // ---- shown bodies and quantities ----
    TBodySet ShownBodies() const { return bodies_; }
    std::uint16_t ShownColumns() const { return columns_; }
    void SetShownBodies(TBodySet bodies) { bodies_ = bodies; }
    void SetShownColumns(std::uint16_t columns) { columns_ = columns; }
    // Sets the engine's matrix to bodies x quantities (no quantity = {0}).
    void ApplySelection();
    // Rebuilds both sets from the engine's matrix.
    void RebuildSelection();

    // ---- calculation ----
    // The calculation step of Recalculate: notice "Calculating.", the time
    // control script (RunScript hook; its list is copied into the engine),
    // Calculate, the sets rebuilt. Returns whether the script and the run
    // succeeded; an engine error is shown as a message.
    bool RunCalculation();
    // Runs the time control pane's script and gives its list, or nullptr when
    // the script failed (the pane reports its own error). Without a hook the
    // engine's own list is calculated.
    std::function<const TDateTimeList*()> RunScript;

    // Notice panel: shown exactly while the results are obsolete.
    void SetNotice(const QString& text);
    void UpdateNotice();
    QLabel& NoticePanel() const { return *notice_; }

    // ---- search, selection, go-to ----
    // Find dialog, then ExecuteSearch.
    void SearchColumn();
    // The search of the find dialog's OK: item of the column list (data
    // column n), search kind 0..5, start in the current row or the first.
    void ExecuteSearch(std::int32_t columnItem, std::int32_t kind, bool fromCurrentRow);
    void SearchAgain();
    void SelectAllCells();
    void SelectCurrentColumn();
    void SelectCurrentRow();
    void GoToRowIndex(std::int32_t index);
    // The selected cells as tab-separated rows.
    QString SelectionText() const;

    // Colours of data cells, fixed cells and text.
    void SetColors(const QColor& background, const QColor& fixed, const QColor& font);

    // ---- dialog launchers (modal; OK writes back and calls Recalculate) ----
    void EphemerisDataDialog();
    void FormattingDialog();
    void MoreSettingsDialog();
    void AddInfoDialog();
    void RefractionDialog();
    // The location database (SelectObserver); on OK the place goes into the
    // engine (ApplyChosenPlace) and Recalculate runs.
    void ObserverDialog();

    // The catalogue dialogs the ephemeris data dialog opens for its slots:
    // the Bright Star Catalogue, the small bodies and the location database
    // (true on OK with the choice). Set by the main window.
    std::function<bool(TFixStar&)> SelectFixedStar;
    std::function<bool(TSBEC&)> SelectSmallBody;
    std::function<bool(TObserverData&, std::int32_t&, double&)> SelectObserver;

    // The main window's Recalculate.
    std::function<void()> Recalculate;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

signals:
    // The user moved the current row (click, keys, wheel).
    void CurrentRowMoved();

private:
    TEphemeris* eph_ = nullptr;
    TResultGrid* grid_;
    QLabel* notice_;
    TBodySet bodies_ = 0;
    std::uint16_t columns_ = 0;
};

}  // namespace mv
