// TEphDataDlg: "Ephemeris data" - the ephemeris type, the quantities (column
// captions of the chosen type), the reference object of the angular
// separation, the bodies (the major bodies, three small-body entries and
// three fixed-star entries) and the planetary ephemeris: the built-in series
// or a JPL version found in the engine's data directory (DE binary files of
// any name and byte order, SPK kernels), listed with its span. The dialog works on its own copies of the small
// bodies and fixed stars and writes everything back on OK; choosing a type
// sets the engine's EphMode at once so that the captions follow, and Cancel
// restores it.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Ephemeris.hpp"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace mv {

class TSBEC;
class TFixStar;
class TObserverData;

class TEphDataDlg : public QDialog {
    Q_OBJECT
public:
    // Major bodies in list order and the reference list's body ids.
    static constexpr std::array<std::int32_t, 11> kMajorBodies = {bSun,     bMercury, bVenus,  bEarth,   bMoon, bMars,
                                                                  bJupiter, bSaturn,  bUranus, bNeptune, bPluto};
    static constexpr std::array<std::int32_t, 17> kReferenceBodies = {
        bSun,     bMercury, bVenus,      bEarth,      bMoon,       bMars,     bJupiter,  bSaturn,  bUranus,
        bNeptune, bPluto,   bSmallBody1, bSmallBody2, bSmallBody3, bFixStar1, bFixStar2, bFixStar3};

    explicit TEphDataDlg(TEphemeris& eph, QWidget* parent = nullptr);
    ~TEphDataDlg() override;

    // Fills the dialog from the engine and the pane's shown sets.
    void LoadFrom(TBodySet bodies, std::uint16_t columns);
    // OK: writes type, quantities, reference, bodies, stars and small bodies
    // into the engine (the matrix is the product of the sets), marks the
    // results obsolete and gives the two sets back.
    void StoreTo(TBodySet& bodies, std::uint16_t& columns);
    // Cancel: the EphMode and obsolete state in force when LoadFrom ran.
    void Restore();

    // The planetary ephemeris list: entry 0 "DE404 (built-in series)", then
    // the usable versions of the data directory ("DE405   1599-12-09 ..
    // 2201-02-20", "DE440 (SPK)   ..."), read when LoadFrom runs; the current
    // source is selected (and listed even when its files are gone). OK gives
    // the engine the chosen one when it differs; a failure shows the reason
    // and keeps the engine's source.
    QComboBox& Sources() const { return *sources_; }
    // Files of the data directory that look like ephemerides but cannot be
    // read, one per line ("name: message"); empty when none.
    QString SourceProblems() const;

    // Type, quantity and body operations as the controls do them.
    void ChooseMode(std::int32_t mode);
    void SetColumnTicked(std::int32_t col, bool flag);
    bool ColumnTicked(std::int32_t col) const;
    bool ColumnEnabled(std::int32_t col) const;
    void SetBodyTicked(std::int32_t id, bool flag);
    bool BodyTicked(std::int32_t id) const;
    bool BodyEnabled(std::int32_t id) const;
    bool ReferenceEnabled() const;
    bool OkEnabled() const;
    // Body id of the reference list's current position.
    std::int32_t ReferenceBody() const;
    QComboBox& ReferenceList() const { return *reference_; }
    QComboBox& Modes() const { return *modes_; }

    // Puts a copy of star into fixed-star entry 0..2: refused with "The
    // selected object (<name>) is already in list." when another entry holds
    // a star of that name; otherwise copied and ticked. The reference list is
    // rebuilt in both cases. Returns whether it was taken.
    bool AssignFixedStar(int entry, const TFixStar& star);
    // The same for small-body entry 0..2, comparing object names; ticked only
    // when an object was assigned.
    bool AssignSmallBody(int entry, const TSBEC& body);
    const TFixStar& FixedStarCopy(int entry) const { return *stars_[static_cast<std::size_t>(entry)]; }

    // The Bright Star Catalogue browser and the small-body dialog: fill the
    // object and return true on OK. Without a hook the buttons are disabled.
    std::function<bool(TFixStar&)> SelectFixedStar;
    std::function<bool(TSBEC&)> SelectSmallBody;
    // The location database: fills the observer, the local calendar type and
    // the reform date and returns true on OK. The choice is written into the
    // engine by StoreTo (observer, list time shift, local calendar). Without
    // a hook the observer row is hidden.
    std::function<bool(TObserverData&, std::int32_t&, double&)> SelectObserver;
    // "Observer...": the location database for the request's observer.
    void OnSelectObserver();
    // The observer's place as the dialog shows it (the choice once made).
    QString ObserverText() const;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

private:
    QListWidgetItem* BodyItem(std::int32_t id) const;
    void RefreshEntries();
    void RebuildReference();
    void UpdateStates();
    void OnBodyItemChanged(QListWidgetItem* item);
    void OnSelectStar();
    void OnSelectSmallBody();
    void Message(const QString& text);
    void FillSources();

    TEphemeris& eph_;
    QComboBox* sources_;
    QLabel* sourceNote_;
    QComboBox* modes_;
    QListWidget* columns_;
    QComboBox* reference_;
    QListWidget* major_;
    QListWidget* small_;
    QListWidget* stars_list_;
    QPushButton* smallButton_;
    QPushButton* starButton_;
    QLabel* observerLabel_ = nullptr;
    QPushButton* observerButton_ = nullptr;
    std::unique_ptr<TObserverData> observer_;
    bool observerChosen_ = false;
    std::int32_t observerCalendar_ = 0;
    double observerReform_ = 0;
    QPushButton* ok_;
    std::array<std::unique_ptr<TSBEC>, 3> bodies_;
    std::array<std::unique_ptr<TFixStar>, 3> stars_;
    QString problems_;
    std::int32_t originalMode_ = 0;
    bool originalObsolete_ = true;
    bool filling_ = false;
};

}  // namespace mv
