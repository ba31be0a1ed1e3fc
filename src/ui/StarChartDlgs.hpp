// The star chart's dialogs beside the create, view and epoch dialogs of the
// pane itself:
//
// - TStarChartGoToDlg "Go to / Show paths" (equatorial chart) or "Go to"
//   (horizontal chart): the page "Objects" (a check list of the bodies whose
//   checks show their paths, or a plain list in a horizontal chart) and the
//   page "Constellation" (the 88 names); "Hold centered" on the object page.
//   OK waits for a click on an entry.
// - TStarChartOptionsDlg "Options": the chart's switches (grid, boundaries,
//   stars, deep-sky kinds, progress, legend ...) and "Sun, Planets, Moon",
//   the second dialog with the bodies' switches.
// - TStarChartColorsDlg "Colors": a colour selector per drawn entry, and the
//   colour scheme files "*.csf" (load and save).
//
// The options and colour dialogs work on copies of the chart's 61 flags and
// colours; the caller takes Flags() / Colors() back after OK.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace mv {

class TEphemeris;
class TStarChart;
class TColorSelector;

using TChartFlags = std::array<bool, 61>;
using TChartColors = std::array<std::uint32_t, 61>;  // 0xAARRGGBB

class TStarChartGoToDlg : public QDialog {
    Q_OBJECT
public:
    TStarChartGoToDlg(const TStarChart& chart, const TEphemeris& eph, QWidget* parent = nullptr);

    // The bodies of the object pages, in list order.
    const std::vector<int>& Bodies() const { return bodies_; }
    QTabWidget& Pages() const { return *pages_; }
    // The object page in use: the check list (equatorial) or the plain list (horizontal).
    QListWidget& Objects() const;
    QListWidget& Constellations() const { return *constellations_; }
    QCheckBox& HoldCentered() const { return *hold_; }
    QPushButton& OkButton() const { return *ok_; }

    // After OK: a body to centre on (-1 when a constellation was chosen), the
    // constellation number 1 .. 88 (0 when a body was chosen), the check box
    // and, in an equatorial chart, the path checks by body.
    int ChosenBody() const;
    int ChosenConstellation() const;
    bool Hold() const;
    std::map<int, bool> Paths() const;

private:
    void Clicked(bool constellation);

    bool horizontal_ = false;
    std::vector<int> bodies_;
    QTabWidget* pages_ = nullptr;
    QListWidget* checkList_ = nullptr;
    QListWidget* plainList_ = nullptr;
    QListWidget* constellations_ = nullptr;
    QCheckBox* hold_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool constellationChosen_ = false;
};

// "Sun, Planets, Moon": "Show Mercury" .. "Show Small Body 3" (items 0 .. 16).
class TStarChartBodiesDlg : public QDialog {
    Q_OBJECT
public:
    TStarChartBodiesDlg(const TChartFlags& flags, QWidget* parent = nullptr);
    QCheckBox* FlagBox(int item) const;
    // The flags with the dialog's checks.
    TChartFlags Flags() const;

private:
    TChartFlags flags_;
    std::map<int, QCheckBox*> boxes_;
};

class TStarChartOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // faintFile and deepSkyFile: whether "faint.dat" and "deepsky.dat" exist.
    TStarChartOptionsDlg(const TChartFlags& flags, bool faintFile, bool deepSkyFile, QWidget* parent = nullptr);
    QCheckBox* FlagBox(int item) const;
    QPushButton& BodiesButton() const { return *bodies_; }
    TChartFlags Flags() const;

private:
    void UpdateEnabled();

    TChartFlags flags_;
    bool faintFile_ = false, deepSkyFile_ = false;
    std::map<int, QCheckBox*> boxes_;
    QPushButton* bodies_ = nullptr;
};

class TStarChartColorsDlg : public QDialog {
    Q_OBJECT
public:
    // The entries with a selector, in the dialog's order: (caption, item).
    struct TEntry {
        const char* Caption;
        int Item;
    };
    static const std::vector<TEntry>& Entries();

    // schemeDir: where the scheme file dialogs start (the program directory).
    TStarChartColorsDlg(const TChartColors& colors, const std::string& schemeDir, QWidget* parent = nullptr);
    TColorSelector* Selector(int item) const;
    QPushButton& LoadButton() const { return *load_; }
    QPushButton& SaveButton() const { return *save_; }
    // The colours as opaque ARGB values.
    TChartColors Colors() const;

    // Scheme files; false with a message (ShowMessage) when the file cannot
    // be read, is not a scheme, or cannot be written.
    bool LoadScheme(const QString& file);
    bool SaveScheme(const QString& file);
    // Shows a message (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

private:
    void Message(const QString& text);
    void ShowValues();

    std::array<std::uint32_t, 61> bgr_{};  // the dialog's values, 0x00BBGGRR
    std::string schemeDir_;
    std::map<int, TColorSelector*> selectors_;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace mv
