// The report: up to five A4 pages (result table, XY plot, parametric plot,
// star chart, 3D view), each with header lines stating the calculation's
// settings, the page's body and optionally the memo text; every printed page
// has the footer "n / total".
//
// The report variables (ReportVariables) are the texts the header lines are
// made of. The layout (TReportLayout) is computed once in points for the
// page's printable area and painted on any paged device: the print preview's
// printer, a real printer, a PDF writer. Text stays text in a PDF. The result
// table is printed as a cross table of the grid's texts: columns across
// before down, so a table wider than the page continues on the next page with
// the following columns (the grid's fixed columns repeated), then the next
// rows follow.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "export/TextTable.hpp"
#include "ui/ReportDlgs.hpp"

class QPagedPaintDevice;

namespace mv {

class TEphemeris;

// What the star chart tells the report (StarChart... variables).
struct TStarChartReportInfo {
    double EpochYear = 2000.0;  // the chart's epoch (outside the topocentric types)
    double FieldDeg = 0.0;      // field of view
    double CenterLonDeg = 0.0;  // azimuth (horizontal type) or right ascension
    double CenterLatDeg = 0.0;  // altitude or declination
};

// The report's variables by name, all texts.
using TReportVariables = std::map<QString, QString>;

struct TReportInputs {
    QString Title;
    TReportFlags Pages{};  // pages 1 .. 5 printed
    TReportFlags Memos{};  // memo after page 1 .. 5
    QString MemoText;
    std::int32_t CurrentIndex = 0;  // the current row's list index
    TStarChartReportInfo StarChart;
};

// The variables Title, TimeScale, TimeShift, EphMode, DiffMode, Interval,
// Nutation, Refraction, StartTime, EndTime, CurrentTime, CurrentTimeJD,
// Observer, AzMode, RefObject, StarChartMode, StarChartEpoch, StarChartdLatVP,
// StarChartLatVP, StarChartLonVP and MemoPage1 .. MemoPage5.
TReportVariables ReportVariables(const TEphemeris& eph, const TReportInputs& inputs);

// The time shift's report text: "" for 0, else the sign, the whole hours and
// "h", " <m>m" when minutes or seconds are not 0, " <s>s" when seconds are
// not 0: 19800 gives "+5h 30m", 7200 "+2h", -3661 "-1h 1m 1s".
QString ReportTimeShiftText(std::int32_t seconds);

// One line of a page's header: a label (may be empty) and its value.
struct TReportLine {
    QString Label;
    QString Value;
    bool Bold = false;
};

// A report page before layout.
struct TReportPage {
    int Number = 1;  // 1 .. 5
    QString Heading;
    QString Date;
    std::vector<TReportLine> Lines;
    bool HasTable = false;
    QImage Picture;
    QString Memo;  // printed after the body when not empty
};

struct TReportContent {
    QString Title;
    TTextTable Table;
    std::vector<TReportPage> Pages;
};

// The pages of a report from its variables, the table and the pictures
// (index 1 .. 4: XY plot, parametric plot, star chart, 3D view).
TReportContent MakeReportContent(const TReportVariables& vars, const TReportFlags& pages, const TTextTable& table,
                                 const std::array<QImage, kReportPageCount>& pictures, const QDateTime& printed);

// A report laid out on pages of a given printable size (points).
class TReportLayout {
public:
    TReportLayout(const TReportContent& content, QSizeF printable);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Paints page i (0-based) in points from the printable area's top left.
    void PaintPage(class QPainter& painter, int i) const;
    // Every text drawn on page i, in order (for tests and HTML).
    QStringList PageTexts(int i) const;

private:
    struct TItem {
        enum Kind { Text, Cell, Picture, Rule } kind = Text;
        QRectF rect;
        QString text;
        int font = 0;   // 0 body, 1 bold, 2 heading, 3 table, 4 table header
        int align = 0;  // Qt alignment flags
        const QImage* picture = nullptr;
    };
    using TPage = std::vector<TItem>;
    void Build(const TReportContent& content);
    TPage& NewPage();
    std::vector<TPage> pages_;
    QSizeF size_;
    double y_ = 0;
};

// A4 portrait with 15 mm margins.
QPageLayout ReportPageLayout();

// Paints the report on a paged device (printer or PDF writer) with its
// current page layout; returns the number of pages.
int PaintReport(const TReportContent& content, QPagedPaintDevice& device);

// The report as a PDF: A4, title = the report's title, creator the product
// name, and XMP metadata with the title, the author and producer (the product
// name) and the subject "Miravel Ephemeris PDF export".
QByteArray ReportPdf(const TReportContent& content);
// The report as one HTML document (pictures embedded as PNG data) and as an
// OpenDocument text.
QByteArray ReportHtml(const TReportContent& content);
QByteArray ReportOdt(const TReportContent& content);

}  // namespace mv
