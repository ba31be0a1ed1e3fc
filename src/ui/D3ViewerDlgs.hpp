// The 3D viewer's dialogs: "Create 3D-View" (TD3ViewerCreatePlotDlg), "Select
// bodies" (TD3ViewerBodySelectionDlg), "Central body"
// (TD3ViewerCentralObjectDlg) and "Colors" (TD3ViewerColorDlg) with its colour
// schemes. Colours are 0x00BBGGRR values; the colour array has the view's 20
// slots (0 .. 16 bodies, 17 grid, 18 background, 19 the central body).
#pragma once

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QRadioButton;

namespace mv {

using TD3Colors = std::array<std::uint32_t, 20>;

// A colour choice: 40 fixed colours, the current colour when it is none of
// them, and "More Colors..." (the full colour dialog with the current colour).
class TD3ColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TD3ColorBox(QWidget* parent = nullptr);
    void SetValue(std::uint32_t bgr);
    std::uint32_t Value() const { return value_; }
    // The 40 fixed colours (0x00BBGGRR).
    static const std::array<std::uint32_t, 40>& FixedColors();
    // The full colour dialog; an invalid colour when cancelled. A
    // QColorDialog unless replaced.
    std::function<QColor(const QColor& initial)> ChooseColor;

private:
    void Rebuild();
    void Activated(int index);
    std::uint32_t value_ = 0;
};

// Colour schemes ("*.csf"): an INI text with the section "Colors". Save
// writes "Color50" (background), "Color51" (grid), then "Color0" ..
// "Color19"; Load reads the body colours 0 .. 16 (default: the current
// value), "Color50" (default 0) and "Color51" (default 4210752). False when
// the file cannot be written or read.
bool SaveD3ColorScheme(const QString& file, const TD3Colors& colors);
bool LoadD3ColorScheme(const QString& file, TD3Colors& colors);

class TD3ViewerColorDlg : public QDialog {
    Q_OBJECT
public:
    TD3ViewerColorDlg(const TD3Colors& colors, QWidget* parent = nullptr);
    // The colours with the dialog's choices (the central body slot as given).
    TD3Colors Colors() const;
    void SetColors(const TD3Colors& colors);
    // The choice for a slot (0 .. 16 bodies, 17 grid, 18 background); nullptr
    // for a slot without one.
    TD3ColorBox* Box(int slot) const;
    // File names of the scheme buttons; the file dialogs unless replaced.
    std::function<QString()> AskLoadFile;
    std::function<QString()> AskSaveFile;
    void LoadScheme();
    void SaveScheme();
    // The program directory the scheme dialogs start in.
    QString SchemeDir;

private:
    TD3Colors colors_;
    std::vector<std::pair<int, TD3ColorBox*>> boxes_;
};

// A check list of the twelve bodies with "A" and "N".
struct TD3BodyChoice {
    int Body;
    std::string Name;
    bool Checked;
};

class TD3ViewerBodySelectionDlg : public QDialog {
    Q_OBJECT
public:
    TD3ViewerBodySelectionDlg(const std::vector<TD3BodyChoice>& bodies, QWidget* parent = nullptr);
    std::vector<TD3BodyChoice> Bodies() const;
    QListWidget& List() const { return *list_; }

private:
    std::vector<TD3BodyChoice> bodies_;
    QListWidget* list_ = nullptr;
};

class TD3ViewerCentralObjectDlg : public QDialog {
    Q_OBJECT
public:
    // choices: (body id, name) in id order; current preselected when listed.
    TD3ViewerCentralObjectDlg(const std::vector<std::pair<int, std::string>>& choices, int current,
                              QWidget* parent = nullptr);
    // The chosen body; -1 when none.
    int Chosen() const;
    QListWidget& List() const { return *list_; }

private:
    std::vector<std::pair<int, std::string>> choices_;
    QListWidget* list_ = nullptr;
};

struct TD3CreateChoice {
    std::vector<TD3BodyChoice> Bodies;
    int CentralBody = 10;  // 10 heliocentric, 13 geocentric
    bool ShowGrid = true;
    bool ShowOrbits = true;
    TD3Colors Colors{};
};

class TD3ViewerCreatePlotDlg : public QDialog {
    Q_OBJECT
public:
    TD3ViewerCreatePlotDlg(const TD3CreateChoice& proposal, QWidget* parent = nullptr);
    TD3CreateChoice Choice() const;
    QListWidget& List() const { return *list_; }
    // The colour dialog on the dialog's own copy of the colours.
    void ColorsDialog();
    // Runs the colour dialog (exec unless replaced, e.g. by tests).
    std::function<int(TD3ViewerColorDlg&)> ExecColors;

private:
    TD3CreateChoice choice_;
    QListWidget* list_ = nullptr;
    QRadioButton* helio_ = nullptr;
    QRadioButton* geo_ = nullptr;
    QCheckBox* grid_ = nullptr;
    QCheckBox* orbits_ = nullptr;
};

}  // namespace mv
