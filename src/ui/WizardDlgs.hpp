// TWizardDlg: "Create new ephemeris" - the six pages of a new ephemeris:
// what is computed (type, quantities, reference object), for which bodies,
// for which instants (the time span dialog's fields and checks), for which
// observer, which additional columns and which views are created at once.
// A step panel at the left lists the pages; each page has a header. The
// wizard only collects: the main window prepares it, shows it and applies
// the result (TMVMainForm::FileNewCommand). Choosing a type sets the
// engine's EphMode at once so that the quantity captions follow; the caller
// restores it on Cancel.
//
// TBodySelectionDlg: "Body selection" - the major bodies, three small-body
// entries and three fixed-star entries, opened by the wizard's "More...".
// It works on its own star and small-body copies.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/Extended.hpp"
#include "engine/Ephemeris.hpp"
#include "timecontrol/TimeDlgData.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace mv {

class TEventCalculatorDlg;
class TFixStar;
class TObserverData;
class TSBEC;
class TTimeSpanFrame;

class TBodySelectionDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBodySelectionDlg(QWidget* parent = nullptr);
    ~TBodySelectionDlg() override;

    // The set shown by the ticks and the bodies that can be ticked.
    void SetBodies(TBodySet bodies);
    TBodySet Bodies() const { return bodies_; }
    void SetAvailableBodies(TBodySet available);
    // The dialog's own copies (entry 0..2); after copying into them the
    // caller calls RefreshEntries.
    TFixStar& FixedStar(int entry) const { return *stars_[static_cast<std::size_t>(entry)]; }
    TSBEC& SmallBody(int entry) const { return *smallBodies_[static_cast<std::size_t>(entry)]; }
    void RefreshEntries();

    // A click on a body's item (ticking an unassigned small body is refused).
    void SetBodyTicked(std::int32_t id, bool flag);
    bool BodyTicked(std::int32_t id) const;
    bool BodyEnabled(std::int32_t id) const;
    QString EntryText(std::int32_t id) const;
    // A chosen object into entry 0..2: refused with "The selected object
    // (<name>) is already in list." when another entry holds one of that
    // name; otherwise copied and ticked (a small body only when it holds an
    // object). Returns whether it was taken.
    bool AssignFixedStar(int entry, const TFixStar& star);
    bool AssignSmallBody(int entry, const TSBEC& body);
    // "Select small body object" / "Select fixed star" (or a double click):
    // the catalogue dialog for the selected entry (the first when none).
    void SelectSmallBodyCommand();
    void SelectFixedStarCommand();

    QListWidget& MajorList() const { return *major_; }
    QListWidget& SmallBodyList() const { return *small_; }
    QListWidget& FixedStarList() const { return *starList_; }
    QPushButton& SmallBodyButton() const { return *smallButton_; }
    QPushButton& FixedStarButton() const { return *starButton_; }
    QPushButton& OkButton() const { return *ok_; }

    // The small-body dialog and the Bright Star Catalogue browser: fill the
    // object and return true on OK.
    std::function<bool(TSBEC&)> SelectSmallBody;
    std::function<bool(TFixStar&)> SelectFixedStar;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

private:
    QListWidgetItem* Item(std::int32_t id) const;
    void ItemChanged(QListWidgetItem* item);
    void SyncTicks();
    void Message(const QString& text);

    QListWidget* major_;
    QListWidget* small_;
    QListWidget* starList_;
    QPushButton* smallButton_;
    QPushButton* starButton_;
    QPushButton* ok_ = nullptr;
    std::array<std::unique_ptr<TFixStar>, 3> stars_;
    std::array<std::unique_ptr<TSBEC>, 3> smallBodies_;
    TBodySet bodies_ = 0;
    TBodySet available_ = 0;
    bool filling_ = false;
};

class TWizardDlg : public QDialog {
    Q_OBJECT
public:
    enum TPage { wpEphemerisData, wpBodies, wpTime, wpObserver, wpAddInfo, wpMiscellaneous, wpCount };
    enum TButton { wbToStart, wbToLast, wbBack, wbNext, wbFinish, wbCancel, wbCount };

    // The bodies a type starts with when page 1 is left with Next.
    static TBodySet PresetBodies(std::int32_t type);
    // The observer page's texts: the zone ("GMT", "GMT+5:30", "GMT-4:30"
    // from seconds), the elevation (empty from 9990 m on) and the local
    // calendar by type 0 to 8.
    static QString ZoneText(std::int32_t seconds);
    static QString ElevationText(Extended metres);
    static QString LocalCalendarText(std::int32_t type);
    // The header texts of a page (title, subtitle; pages 5 and 6 have none).
    static QString PageTitle(int page);
    static QString PageSubtitle(int page);

    // The engine gives the quantity captions, body names and valid range;
    // choosing a type sets its EphMode. It must outlive the wizard.
    explicit TWizardDlg(TEphemeris& eph, QWidget* parent = nullptr);
    ~TWizardDlg() override;

    // ---- inputs and results ----
    void SetType(std::int32_t type);
    std::int32_t Type() const { return type_; }
    // Column bits 0..11; Quantities gives the ticked and enabled items.
    void SetQuantities(std::uint16_t columns);
    std::uint16_t Quantities() const;
    void SetRefObject(std::int32_t id);
    std::int32_t RefObject() const { return refObject_; }
    void SetBodies(TBodySet bodies);
    TBodySet Bodies() const { return bodies_; }
    void SetAvailableBodies(TBodySet available);
    TBodySet AvailableBodies() const { return available_; }
    // The wizard's own copies (0..2); the caller copies in and reads back.
    TFixStar& FixedStar(int entry) const { return *stars_[static_cast<std::size_t>(entry)]; }
    TSBEC& SmallBody(int entry) const { return *smallBodies_[static_cast<std::size_t>(entry)]; }
    // The reference list from the engine's names and the copies.
    void RebuildReferenceList();
    void SetTimeData(const TTimeDlgData& data);
    TTimeDlgData TimeData() const;
    void SetObserver(const TObserverData& observer);
    const TObserverData& Observer() const { return *observer_; }
    void SetLocalCalendar(std::int32_t type);
    std::int32_t LocalCalendar() const { return localCalendar_; }
    void SetReformDate(double jd) { reform_ = jd; }
    double ReformDate() const { return reform_; }
    // Item 0..15; AddInfo gives the ticked and enabled items ("Local
    // calendar" is disabled without a local calendar).
    void SetAddInfo(int item, bool flag);
    bool AddInfo(int item) const;
    void SetCreateStarChart(bool flag);
    bool CreateStarChart() const;
    void SetCreate3DView(bool flag);
    bool Create3DView() const;
    // Whether this program can create a 3D view; without it "Create 3D-view"
    // stays disabled whatever the type.
    void SetViewerAvailable(bool flag) { viewerAvailable_ = flag; }

    // ---- navigation (the buttons) ----
    int CurrentPage() const;
    // Next and Back with the page's rules; false when the page was kept
    // (a failing check, a disabled button).
    bool Next();
    bool Back();
    void ToStartPage();
    void ToLastPage();
    // Finish (last page only): false after the message when none of the
    // chosen bodies can be calculated in the type.
    bool Finish();
    QPushButton& Button(TButton b) const { return *buttons_[b]; }
    // "More...": the body selection dialog.
    void MoreCommand();
    // "Change": the location database.
    void ChangeObserverCommand();

    // ---- controls ----
    QListWidget& TypeList() const { return *types_; }
    QListWidget& QuantityList() const { return *quantities_; }
    QComboBox& ReferenceList() const { return *reference_; }
    QListWidget& MajorList() const { return *major_; }
    QPushButton& MoreButton() const { return *more_; }
    TTimeSpanFrame& TimeFrame() const { return *timeFrame_; }
    QTableWidget& ObserverGrid() const { return *observerGrid_; }
    QPushButton& ChangeButton() const { return *change_; }
    QListWidget& AddInfoList() const { return *addInfo_; }
    QCheckBox& StarChartBox() const { return *starChart_; }
    QCheckBox& ViewBox() const { return *view3D_; }
    QLabel& StepLabel(int page) const { return *steps_[static_cast<std::size_t>(page)]; }

    // The catalogue dialogs (fill the object and return true on OK).
    std::function<bool(TSBEC&)> SelectSmallBody;
    std::function<bool(TFixStar&)> SelectFixedStar;
    // The location database: observer, local calendar type and reform date.
    std::function<bool(TObserverData&, std::int32_t&, double&)> SelectObserver;
    // The time page's delta T button.
    std::function<void()> DeltaTDialog;
    // Runs the body selection dialog (exec unless replaced).
    std::function<bool(TBodySelectionDlg&)> ExecBodySelection;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void GoTo(int page);
    void UpdateButtons();
    void UpdateQuantityNext();
    void RefreshMajorList();
    void RefreshObserverGrid();
    void UpdateLocalCalendarItem();
    void UpdateOptions();
    bool LeaveTimePage();
    bool NextEnabled() const;
    void Message(const QString& text);

    TEphemeris& eph_;
    std::unique_ptr<TObserverData> observer_;
    std::array<std::unique_ptr<TFixStar>, 3> stars_;
    std::array<std::unique_ptr<TSBEC>, 3> smallBodies_;
    std::int32_t type_ = 2;
    std::int32_t refObject_ = bSun;
    TBodySet bodies_ = 0;
    TBodySet available_ = 0;
    std::int32_t localCalendar_ = 0;
    double reform_ = 0;
    bool viewerAvailable_ = true;
    bool filling_ = false;

    QStackedWidget* pages_ = nullptr;
    std::array<QLabel*, wpCount> steps_{};
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    std::array<QPushButton*, wbCount> buttons_{};
    QListWidget* types_ = nullptr;
    QListWidget* quantities_ = nullptr;
    QComboBox* reference_ = nullptr;
    QWidget* referenceGroup_ = nullptr;
    QListWidget* major_ = nullptr;
    QPushButton* more_ = nullptr;
    TTimeSpanFrame* timeFrame_ = nullptr;
    QTableWidget* observerGrid_ = nullptr;
    QPushButton* change_ = nullptr;
    QListWidget* addInfo_ = nullptr;
    QCheckBox* starChart_ = nullptr;
    QCheckBox* view3D_ = nullptr;
};

}  // namespace mv
