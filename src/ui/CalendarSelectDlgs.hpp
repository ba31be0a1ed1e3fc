// TCalendarSelectDlg: "Calendars" - the choice of a place's local calendar as
// a radio group of nine entries, indices 0 .. 8 as the engine's local
// calendar types: 0 none, 1 Julian/Gregorian, 2 proleptic Gregorian,
// 3 Julian, 4 Islamic, 5 Hebrew, 6 Egyptian, 7 Coptic, 8 Mayan.
#pragma once

#include <QDialog>
#include <array>

class QRadioButton;

namespace mv {

class TCalendarSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int ItemCount = 9;

    explicit TCalendarSelectDlg(QWidget* parent = nullptr);

    // The checked entry, 0 .. 8.
    int ItemIndex() const;
    // Checks entry index; an index outside 0 .. 8 leaves the choice unchanged.
    void SetItemIndex(int index);
    QRadioButton& Button(int index) const { return *buttons_[static_cast<std::size_t>(index)]; }

private:
    std::array<QRadioButton*, ItemCount> buttons_{};
};

}  // namespace mv
