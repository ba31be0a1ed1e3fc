// The report: the dialog's rules, the report variables, and the PDF, HTML and
// ODT files read back by independent readers (poppler's pdftotext, pdfinfo
// and pdftoppm, unzip); the grid export from the main window; --report of
// the real program.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>

#include "MainWindowFixture.hpp"
#include "ProgramRuns.hpp"
#include "TableReadBack.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "export/TableWriters.hpp"
#include "sources/BodyIds.hpp"
#include "time/DateTimeList.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ReportDlgs.hpp"
#include "ui/Reports.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Runs a program; its standard output (empty when it is missing or fails).
QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return {};
    if (exitCode != nullptr) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

int PdfPages(const QString& file)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// Share of pixels that are not white in a page rendered by pdftoppm.
double InkOfPage(const QString& pdf, int page, const QString& dir)
{
    const QString prefix = dir + QStringLiteral("/page%1").arg(page);
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull()) return -1;
    long ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return static_cast<double>(ink) / (image.width() * image.height());
}

QImage TestPicture()
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 60));
    QPainter p(&image);
    p.setPen(QPen(Qt::yellow, 4));
    for (int i = 0; i < 10; ++i) p.drawLine(0, i * 50, 800, 500 - i * 50);
    p.end();
    return image;
}

// ---- dialog ----

TEST(ReportDlg, TitleProposal)
{
    test::App();
    const std::pair<const char*, const char*> cases[] = {{"", "Miravel Ephemeris"},
                                                         {"/home/u/orbit.mv", "orbit"},
                                                         {"orbit.mv", "orbit"},
                                                         {"/d/my.orbit.mv", "my.orbit"},
                                                         {"/d/sun today.mvt", "sun today"}};
    for (const auto& [file, title] : cases) EXPECT_EQ(ProposedReportTitle(file).toStdString(), title) << file;
}

TEST(ReportDlg, PageAndMemoBoxesFollowThePanes)
{
    test::App();
    // Pages 1, 2, 4 have something to print; the memo pane holds text.
    TReportDlg dlg(QStringLiteral("t"), {true, true, false, true, false}, true);
    for (int i = 0; i < kReportPageCount; ++i) {
        const bool available = i == 0 || i == 1 || i == 3;
        EXPECT_EQ(dlg.CBPage[i]->isEnabled(), available) << i;
        EXPECT_EQ(dlg.CBPage[i]->isChecked(), available) << i;
        EXPECT_FALSE(dlg.CBMemo[i]->isChecked()) << i;
        EXPECT_EQ(dlg.CBMemo[i]->isEnabled(), available) << i;
    }
    EXPECT_TRUE(dlg.BtnOK->isEnabled());
    // Unticking page 2 disables its memo box; a ticked memo of an unticked page does not count.
    dlg.CBMemo[1]->click();
    dlg.CBMemo[0]->click();
    dlg.CBPage[1]->click();
    EXPECT_FALSE(dlg.CBMemo[1]->isEnabled());
    EXPECT_EQ(dlg.PageFlags(), (TReportFlags{true, false, false, true, false}));
    EXPECT_EQ(dlg.MemoFlags(), (TReportFlags{true, false, false, false, false}));
    // No page ticked: OK disabled; ticking one enables it again.
    dlg.CBPage[0]->click();
    dlg.CBPage[3]->click();
    EXPECT_FALSE(dlg.BtnOK->isEnabled());
    dlg.CBPage[3]->click();
    EXPECT_TRUE(dlg.BtnOK->isEnabled());

    // The memo pane hidden (or blank): no memo box can be ticked.
    TReportDlg hidden(QStringLiteral("t"), {true, true, true, true, true}, false);
    for (auto* box : hidden.CBMemo) {
        EXPECT_FALSE(box->isEnabled());
        box->click();
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(hidden.MemoFlags(), TReportFlags{});
    // Nothing to print at all (an empty result table): OK stays disabled.
    TReportDlg none(QStringLiteral("t"), {}, true);
    EXPECT_FALSE(none.BtnOK->isEnabled());
    none.CBPage[0]->click();
    EXPECT_FALSE(none.BtnOK->isEnabled());
    EXPECT_EQ(none.PageFlags(), TReportFlags{});
}

// ---- variables ----

TEST(ReportVariables, TimeShiftTexts)
{
    const std::pair<int, const char*> cases[] = {{0, ""},          {19800, "+5h 30m"},   {7200, "+2h"},
                                                 {-3600, "-1h"},   {-3661, "-1h 1m 1s"}, {45, "+0h 0m 45s"},
                                                 {-43200, "-12h"}, {3630, "+1h 0m 30s"}, {60, "+0h 1m"}};
    for (const auto& [shift, text] : cases) EXPECT_EQ(ReportTimeShiftText(shift).toStdString(), text) << shift;
}

TEST(ReportVariables, SettingsTextsByType)
{
    TEphemeris eph{404, "."};
    TDateTimeList& list = eph.DateTimeList();
    list.Clear();
    list.SetSort(false);
    for (int d = 0; d < 5; ++d) list.Add(2451544.5L + d * 0.25L);
    list.SetFirstIndex(0);
    list.SetTimeShift(19800);
    TObserverData& o = eph.Observer();
    o.SetPlace("Berlin (Germany)");
    o.SetTemperature(12.6L);
    o.SetPressure(1013.25L);
    TReportInputs in;
    in.Title = QStringLiteral("Moon's \"path\"");
    in.CurrentIndex = 2;
    in.Memos = {true, false, true, false, false};
    in.MemoText = QStringLiteral("note");
    in.StarChart = {2000.0, 45.0, 90.0, 20.5};

    auto vars = [&] { return ReportVariables(eph, in); };
    auto at = [](const TReportVariables& v, const char* name) { return v.at(QString::fromLatin1(name)).toStdString(); };

    // EphMode 2: no observer, refraction or azimuth texts; geocentric chart.
    eph.SetEphMode(2);
    eph.SetNutation(1);
    TReportVariables v = vars();
    EXPECT_EQ(at(v, "Title"), "Moon's \"path\"");  // unchanged, quotes and all
    EXPECT_EQ(at(v, "EphMode"), "Ecliptical geocentric coordinates");
    EXPECT_EQ(at(v, "Observer"), "");
    EXPECT_EQ(at(v, "Refraction"), "");
    EXPECT_EQ(at(v, "AzMode"), "");
    EXPECT_EQ(at(v, "StarChartMode"), "Geocentric mode");
    EXPECT_EQ(at(v, "StarChartEpoch"), "2000.00");
    EXPECT_EQ(at(v, "Nutation"), "(true equinox of date)");
    EXPECT_EQ(at(v, "TimeScale"), "UT");
    EXPECT_EQ(at(v, "TimeShift"), "+5h 30m");
    EXPECT_EQ(at(v, "Interval"), "6h 0m 0s (0.2500 d)");  // only leading zero parts are left out
    EXPECT_EQ(at(v, "StartTime"), list.ItemStr(0));
    EXPECT_EQ(at(v, "EndTime"), list.ItemStr(4));
    EXPECT_EQ(at(v, "CurrentTime"), list.ItemStr(2));
    EXPECT_EQ(at(v, "CurrentTimeJD"), "2451545.0000");
    EXPECT_EQ(at(v, "MemoPage1"), "note\n");
    EXPECT_EQ(at(v, "MemoPage2"), "");
    EXPECT_EQ(at(v, "MemoPage3"), "note\n");
    EXPECT_EQ(at(v, "RefObject"), "");
    EXPECT_EQ(at(v, "DiffMode"), "");
    EXPECT_EQ(at(v, "StarChartLonVP").substr(0, 3), "6h ");  // 90 degrees of right ascension
    eph.SetNutation(0);
    EXPECT_EQ(at(vars(), "Nutation"), "(mean equinox of date)");

    // clang-format off
    struct TCase { int mode; int refraction; int azimuth; int diff; const char* nutation; const char* refractionText;
                   const char* azText; const char* chart; const char* diffText; };
    const TCase cases[] = {
        {0, 0, 0, 0, "(mean equinox of date)", "", "", "Geocentric mode", ""},
        {1, 1, 0, 1, "(mean equinox of date)", "", "", "Geocentric mode", "Differences (per hour)"},
        {4, 1, 0, 2, "", "Corrected for refraction (T=13°C, p=1013 mbar)", "", "Topocentric mode", "Differences (per day)"},
        {5, 0, 0, 3, "", "Airless (no refraction)", "", "Topocentric mode", "Differences (per interval)"},
        {6, 1, 0, 4, "", "Corrected for refraction (T=13°C, p=1013 mbar)", "Azimuth measurement: from south",
         "Topocentric mode", "Pos. differences (per interval)"},
        {6, 0, 1, 0, "", "Airless (no refraction)", "Azimuth measurement: from north", "Topocentric mode", ""},
        {7, 1, 1, 0, "", "", "", "Geocentric mode", ""},
        {9, 1, 1, 0, "", "", "", "Geocentric mode", ""},
    };
    // clang-format on
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        eph.SetEphMode(c.mode);
        eph.SetRefraction(c.refraction);
        eph.SetAzimuthMode(c.azimuth);
        eph.SetDiffMode(c.diff);
        v = vars();
        EXPECT_EQ(at(v, "Nutation"), c.nutation);
        EXPECT_EQ(at(v, "Refraction"), c.refractionText);
        EXPECT_EQ(at(v, "AzMode"), c.azText);
        EXPECT_EQ(at(v, "StarChartMode"), c.chart);
        EXPECT_EQ(at(v, "DiffMode"), c.diffText);
        const bool topo = c.mode >= 4 && c.mode <= 6;
        EXPECT_EQ(at(v, "Observer"),
                  topo ? "Place of observation: Berlin (Germany) (13° 30' 40'' E, 52° 30' 00'' N)" : "");
        EXPECT_EQ(at(v, "StarChartEpoch"), topo ? "" : "2000.00");
    }
    eph.SetDiffMode(0);

    // The reference object: only with quantity 11 shown and in types 0 to 6.
    eph.SetEphMode(3);
    EXPECT_EQ(at(vars(), "RefObject"), "");
    eph.SetSelected(bMars, 11, true);
    eph.SetRefObject(bMoon);
    EXPECT_EQ(at(vars(), "RefObject"), "Reference object (angular separation): Moon");

    // A list that is not evenly spaced.
    list.Add(2451550.0L);
    EXPECT_EQ(at(vars(), "Interval"), "variable (0.250-4.500 d)");
    // Temperatures and pressures: integers with at most 2 and 4 significant digits.
    eph.SetEphMode(4);
    eph.SetRefraction(1);
    o.SetTemperature(-4.4L);
    o.SetPressure(987.6L);
    EXPECT_EQ(at(vars(), "Refraction"), "Corrected for refraction (T=-4°C, p=988 mbar)");
}

// ---- the report of the main window ----

class ReportWindowTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(test::ShowAndWaitStarted(*form));
        // A copy: an open document is written back when it is closed.
        const fs::path doc = fs::path(dir.path().toStdString()) / "moon-berlin-week.mv";
        fs::copy_file(fs::path(MV_SOURCE_DIR) / "data" / "documents" / "moon-berlin-week.mv", doc);
        ASSERT_TRUE(form->OpenFile(doc));
        QCoreApplication::processEvents();
    }
};

TEST_F(ReportWindowTest, PicturePagesFollowTheRegistry)
{
    std::array<QImage, kReportPageCount> pictures{};
    TReportFlags f = form->ReportPagesAvailable(&pictures);
    EXPECT_TRUE(f[0]);
    EXPECT_FALSE(f[1]);  // nothing registered
    form->Dock(TPaneId::DCXYPlot)->show();
    form->SetPaneReportImage(QStringLiteral("xyplot"), [] { return QImage(); });
    EXPECT_FALSE(form->ReportPagesAvailable()[1]);  // registered, nothing to show
    form->SetPaneReportImage(QStringLiteral("xyplot"), [] { return TestPicture(); });
    f = form->ReportPagesAvailable(&pictures);
    EXPECT_TRUE(f[1]);
    EXPECT_EQ(pictures[1].size(), QSize(800, 500));
    form->Dock(TPaneId::DCXYPlot)->hide();
    EXPECT_FALSE(form->ReportPagesAvailable()[1]);  // a hidden pane has nothing to print
    // The memo boxes need a visible memo with text that is not blank.
    form->Dock(TPaneId::DCMemo)->show();
    form->MemoFrm().Editor().setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(form->ReportMemoAvailable());
    form->MemoFrm().Editor().setPlainText(QStringLiteral("Observed with the 8-inch."));
    EXPECT_TRUE(form->ReportMemoAvailable());
    form->Dock(TPaneId::DCMemo)->hide();
    EXPECT_FALSE(form->ReportMemoAvailable());
}

TEST_F(ReportWindowTest, PdfHtmlAndOdtReadBack)
{
    if (!HavePoppler()) GTEST_SKIP() << "needs poppler-utils";
    form->Dock(TPaneId::DCXYPlot)->show();
    form->Dock(TPaneId::DCMemo)->show();
    form->SetPaneReportImage(QStringLiteral("xyplot"), [] { return TestPicture(); });
    form->MemoFrm().Editor().setPlainText(QStringLiteral("Memo line one\nMemo: Ångström"));
    const QString title = QStringLiteral("Moon's week");
    const TReportContent content =
        form->BuildReport(title, {true, true, false, false, false}, {false, true, false, false, false});
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = ReportPdf(content);
    std::printf("report PDF of %d table rows: %lld ms, %lld bytes\n", content.Table.RowCount() - 2,
                static_cast<long long>(timer.elapsed()), static_cast<long long>(bytes.size()));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const int pages = PdfPages(pdf);
    const TReportLayout layout(content, ReportPageLayout().paintRect(QPageLayout::Point).size());
    EXPECT_EQ(pages, layout.PageCount());
    ASSERT_GE(pages, 2);
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(title)) << "the title with its quote, unchanged";
    EXPECT_TRUE(text.contains(title + QStringLiteral(" - XY-Plot")));
    EXPECT_TRUE(text.contains(QStringLiteral("Step size:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Marker position:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Time scale:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Memo: Ångström")));
    // pdftotext keeps the footer's narrow blanks out: "1/4".
    QString packed = text;
    packed.remove(QLatin1Char(' '));
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(packed.contains(QStringLiteral("%1/%2").arg(p).arg(pages))) << "footer of page " << p;
    // Every cell of the table is in the PDF's text (page 1 and its continuation pages).
    const TTextTable& t = content.Table;
    ASSERT_GT(t.RowCount(), 2);
    const QString simple = text.simplified();
    int missing = 0;
    for (int r = 2; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColCount(); ++c) {
            // Runs of blanks read back as one ("2026-12-14  00:00").
            const QString cell = QString::fromStdString(t.Cells[r][c]).simplified();
            if (!cell.isEmpty() && !simple.contains(cell)) ++missing;
        }
    std::printf("table cells missing from the PDF's text: %d of %d\n", missing, (t.RowCount() - 2) * t.ColCount());
    EXPECT_EQ(missing, 0);
    // The metadata: title in the document information, subject and author in XMP.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.simplified().contains(QStringLiteral("Title: Moon's week"))) << info.toStdString();
    EXPECT_TRUE(info.simplified().contains(QStringLiteral("Creator: Miravel Ephemeris"))) << info.toStdString();
    EXPECT_TRUE(info.simplified().contains(QStringLiteral("Page size: 595 x 842 pts (A4)"))) << info.toStdString();
    const QString meta = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    EXPECT_TRUE(meta.contains(QStringLiteral("Miravel Ephemeris PDF export"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("<pdf:Producer>Miravel Ephemeris</pdf:Producer>")));
    EXPECT_TRUE(meta.contains(QStringLiteral("<rdf:li>Miravel Ephemeris</rdf:li>")));
    // The picture page is not blank.
    const double ink = InkOfPage(pdf, pages, dir.path());
    std::printf("ink on the XY plot page: %.3f\n", ink);
    EXPECT_GT(ink, 0.2);

    // HTML: the title, the table's cells, the picture as PNG data, the memo.
    const QByteArray html = ReportHtml(content);
    const QString h = QString::fromUtf8(html);
    EXPECT_TRUE(h.contains(QStringLiteral("<title>Moon&#x27;s week</title>")) ||
                h.contains(QStringLiteral("<title>Moon's week</title>")));
    EXPECT_TRUE(h.contains(QStringLiteral("data:image/png;base64,")));
    EXPECT_TRUE(h.contains(QStringLiteral("Memo: Ångström")));
    EXPECT_TRUE(h.contains(QString::fromStdString(t.Cells[2][1]).toHtmlEscaped()));
    // ODT: a zip with content.xml holding the texts and the picture.
    const QString odt = dir.filePath(QStringLiteral("report.odt"));
    QFile o(odt);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(ReportOdt(content));
    o.close();
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        const QString list = RunTool(QStringLiteral("unzip"), {QStringLiteral("-l"), odt});
        EXPECT_TRUE(list.contains(QStringLiteral("content.xml")));
        EXPECT_TRUE(list.contains(QStringLiteral("Pictures/"))) << list.toStdString();  // the picture (PNG or JPEG)
        const QString xml =
            RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
        EXPECT_TRUE(xml.contains(QStringLiteral("Step size:")));
        EXPECT_TRUE(xml.contains(QString::fromStdString(t.Cells[2][1]).toHtmlEscaped()));
    }
}

TEST_F(ReportWindowTest, WideTablesContinueAcrossBeforeDown)
{
    // A table of 40 columns and 120 rows: the following columns continue on
    // the next page, the next rows after all columns of the first rows.
    TTextTable t;
    t.FixedCols = 1;
    t.Cells.assign(122, std::vector<std::string>(40));
    t.Cells[0][1] = "Body";
    t.HeaderSpans = {{1, 39}};
    for (int c = 0; c < 40; ++c) t.Cells[1][c] = "col" + std::to_string(c);
    for (int r = 2; r < 122; ++r)
        for (int c = 0; c < 40; ++c) t.Cells[r][c] = "r" + std::to_string(r) + "c" + std::to_string(c) + "xxxx";
    TReportVariables v;
    v[QStringLiteral("Title")] = QStringLiteral("wide");
    const TReportContent content = MakeReportContent(v, {true, false, false, false, false}, t, {}, QDateTime());
    const TReportLayout layout(content, ReportPageLayout().paintRect(QPageLayout::Point).size());
    ASSERT_GE(layout.PageCount(), 4);
    const QStringList first = layout.PageTexts(0), second = layout.PageTexts(1);
    EXPECT_TRUE(first.contains(QStringLiteral("r2c1xxxx")));
    EXPECT_FALSE(first.contains(QStringLiteral("r2c39xxxx")));
    // Page 2 carries on with the next columns of the same rows, the instants repeated.
    EXPECT_TRUE(second.contains(QStringLiteral("r2c0xxxx")));
    EXPECT_FALSE(second.contains(QStringLiteral("r2c1xxxx")));
    EXPECT_TRUE(second.contains(QStringLiteral("Body")));
    // Every cell appears exactly once outside the repeated first column.
    std::map<QString, int> seen;
    for (int p = 0; p < layout.PageCount(); ++p)
        for (const QString& s : layout.PageTexts(p)) ++seen[s];
    for (int r = 2; r < 122; ++r)
        for (int c = 1; c < 40; ++c) EXPECT_EQ(seen[QString::fromStdString(t.Cells[r][c])], 1) << r << "," << c;
    // The last page ends with the last row's last columns.
    EXPECT_TRUE(layout.PageTexts(layout.PageCount() - 1).contains(QStringLiteral("r121c39xxxx")));
}

TEST_F(ReportWindowTest, LongTitlesAndAnEmptyTable)
{
    // A title of 10 000 characters with quotes and line breaks: a report still.
    QString title;
    while (title.size() < 10000) title += QStringLiteral("It's a \"long\"\ntitle ");
    title.truncate(10000);
    const TReportContent content = form->BuildReport(title, {true, false, false, false, false}, {});
    EXPECT_EQ(content.Title, title);
    const QByteArray pdf = ReportPdf(content);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_EQ(form->WriteReportFile(file, nullptr, title), 0) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    if (HavePoppler()) {
        EXPECT_GE(PdfPages(file), 2);
    }

    // A page that cannot be printed, a page that does not exist: messages, no file.
    messages.Texts.clear();
    const QString nothing = dir.filePath(QStringLiteral("nothing.pdf"));
    const std::vector<int> seven = {7};
    EXPECT_EQ(form->WriteReportFile(nothing, &seven, QString()), 1);
    EXPECT_EQ(messages.Texts.value(0), QStringLiteral("There is no report page 7 (pages 1 to 5)."));
    const std::vector<int> xy = {2};
    EXPECT_EQ(form->WriteReportFile(nothing, &xy, QString()), 1);
    EXPECT_EQ(messages.Texts.value(1), QStringLiteral("Report page 2 has nothing to print."));
    // A directory that cannot be written.
    EXPECT_EQ(form->WriteReportFile(dir.filePath(QStringLiteral("no/such/dir/r.pdf")), nullptr, QString()), 1);
    EXPECT_TRUE(messages.Texts.value(2).endsWith(QStringLiteral("could not be written.")));
    // An empty result table: no page can be printed.
    form->Ephemeris().DateTimeList().Clear();
    EXPECT_EQ(form->ReportPagesAvailable(), TReportFlags{});
    EXPECT_EQ(form->WriteReportFile(nothing, nullptr, QString()), 1);
    EXPECT_EQ(messages.Texts.value(3), QStringLiteral("The report has no page to print."));
    EXPECT_FALSE(QFileInfo::exists(nothing));
}

TEST_F(ReportWindowTest, ExportWritesTheGridsTexts)
{
    const QString csv = dir.filePath(QStringLiteral("grid.csv"));
    ASSERT_TRUE(form->ExportGrid(csv, static_cast<int>(TTableFormat::Csv)));
    const auto rb = test::ReadBack("csv", csv.toStdString());
    const TTableView& grid = *form->Ephemeris().TableView();
    ASSERT_EQ(rb.Rows, grid.RowCount());
    ASSERT_EQ(rb.Cols, grid.ColCount());
    int compared = 0;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c, ++compared)
            EXPECT_EQ(rb.Shown(r, c), grid.Cell(c, r)) << r << "," << c;
    std::printf("grid cells compared with the exported CSV: %d\n", compared);
    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    ASSERT_TRUE(form->ExportGrid(xlsx, static_cast<int>(TTableFormat::Xlsx)));
    const auto wb = test::ReadBack("xlsx", xlsx.toStdString());
    EXPECT_EQ(wb.Title, "moon-berlin-week");
    for (int r = 2; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (grid.Cell(c, r).empty()) continue;
            EXPECT_EQ(wb.Shown(r, c), grid.Cell(c, r)) << r << "," << c;
        }
    // A file in a directory that does not exist: a message, no file.
    messages.Texts.clear();
    EXPECT_FALSE(
        form->ExportGrid(dir.filePath(QStringLiteral("no/dir/grid.csv")), static_cast<int>(TTableFormat::Csv)));
    EXPECT_EQ(messages.Texts.size(), 1);
}

// ---- the real program ----

TEST(ReportEndToEnd, ReportOptionWritesAPdf)
{
    test::App();
    if (test::DesktopProgram().isEmpty() || !HavePoppler()) GTEST_SKIP() << "needs the built program and poppler-utils";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto run = [&](const QStringList& args, QString* err) {
        const test::TProgramRun r = test::RunDesktop(dir.filePath(QStringLiteral("program")), args);
        EXPECT_TRUE(r.Finished);
        if (err != nullptr) *err = r.Errors;
        return r.ExitCode;
    };
    const QString pdf = dir.filePath(QStringLiteral("week.pdf"));
    const QString doc = dir.filePath(QStringLiteral("moon-berlin-week.mv"));
    ASSERT_TRUE(test::CopyExample("moon-berlin-week.mv", doc));
    QString err;
    ASSERT_EQ(run({QStringLiteral("--report"), pdf, QStringLiteral("--report-pages"), QStringLiteral("1"),
                   QStringLiteral("--report-title"), QStringLiteral("Moon's week"), doc},
                  &err),
              0)
        << err.toStdString();
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 1);
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Moon's week")));
    EXPECT_TRUE(text.contains(QStringLiteral("Step size:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Time scale:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Moon")));
    EXPECT_TRUE(text.contains(QStringLiteral("1/%1").arg(pages)) || text.contains(QStringLiteral("1 / %1").arg(pages)));
    // A page that does not exist: a message and exit 1, the old file kept.
    const QByteArray before = [&] {
        QFile f(pdf);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(run({QStringLiteral("--report"), pdf, QStringLiteral("--report-pages"), QStringLiteral("9"), doc}, &err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("There is no report page 9"))) << err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A document with a plot: the picture page of the real pane is drawn.
TEST(ReportEndToEnd, ReportOfADocumentWithAPlotHasItsPicture)
{
    test::App();
    if (test::DesktopProgram().isEmpty() || !HavePoppler()) GTEST_SKIP() << "needs the built program and poppler-utils";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("mars.pdf"));
    const QString doc = dir.filePath(QStringLiteral("mars-retrograde.mv"));
    ASSERT_TRUE(test::CopyExample("mars-retrograde.mv", doc));
    const test::TProgramRun r = test::RunDesktop(
        dir.filePath(QStringLiteral("program")),
        {QStringLiteral("--report"), pdf, QStringLiteral("--report-pages"), QStringLiteral("1,3"), doc});
    ASSERT_TRUE(r.Finished);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 2);
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Mars")));
    // The plot's page is the last one: the loop and its axes leave ink on it.
    const double ink = InkOfPage(pdf, pages, dir.path());
    std::printf("ink on the parametric plot's page %d of %d: %.1f%%\n", pages, pages, ink * 100);
    EXPECT_GT(ink, 0.02);
}

}  // namespace
}  // namespace mv
