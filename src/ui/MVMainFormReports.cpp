// TMVMainForm: "Export data..." and "Print / create report..." with the
// report's preview, print and exports, and the --report batch writer.
#include <QAction>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>

#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "export/TableWriters.hpp"
#include "export/TextTable.hpp"
#include "store/AtomicFile.hpp"
#include "store/Document.hpp"
#include "time/DateTimeList.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ReportDlgs.hpp"
#include "ui/SplashScreens.hpp"

namespace mv {

namespace {

// The panes of report pages 2 .. 5, by page index 1 .. 4.
struct TPicturePane {
    const char* Name;
    TPaneId Pane;
};
constexpr TPicturePane kPicturePanes[kReportPageCount] = {{"", TPaneId::DCEphemeris},
                                                          {"xyplot", TPaneId::DCXYPlot},
                                                          {"paramplot", TPaneId::DCParamPlot},
                                                          {"starchart", TPaneId::DCStarChart},
                                                          {"3dviewer", TPaneId::DCD3Viewer}};

// The export's file types in the order of the save dialog's filter.
constexpr TTableFormat kExportFormats[] = {TTableFormat::Xlsx, TTableFormat::Html, TTableFormat::Text,
                                           TTableFormat::Csv};
const char* const kExportFilters[] = {"Excel 2007 and later, not the old .xls (*.xlsx)", "HTML (*.html)",
                                      "ASCII Text (*.txt)", "Comma Separated Values (*.csv)"};

}  // namespace

void TMVMainForm::SetPaneReportImage(const QString& name, std::function<QImage()> image)
{
    paneReportImages_[name] = std::move(image);
}

QImage TMVMainForm::PaneReportImage(const QString& name) const
{
    const auto it = paneReportImages_.find(name);
    if (it == paneReportImages_.end() || !it->second) return {};
    return it->second();
}

TReportFlags TMVMainForm::ReportPagesAvailable(std::array<QImage, kReportPageCount>* pictures) const
{
    TReportFlags f{};
    // The table: the result pane is visible and holds rows.
    f[0] = Dock(TPaneId::DCEphemeris)->isVisible() && eph_->DateTimeList().Count() > 0;
    for (int p = 1; p < kReportPageCount; ++p) {
        const TPicturePane& pane = kPicturePanes[p];
        if (!Dock(pane.Pane)->isVisible()) continue;
        QImage image = PaneReportImage(QString::fromLatin1(pane.Name));
        f[static_cast<std::size_t>(p)] = !image.isNull();
        if (pictures != nullptr) (*pictures)[static_cast<std::size_t>(p)] = std::move(image);
    }
    return f;
}

bool TMVMainForm::ReportMemoAvailable() const
{
    return Dock(TPaneId::DCMemo)->isVisible() && !memoFrm_->Editor().toPlainText().trimmed().isEmpty();
}

TReportContent TMVMainForm::BuildReport(const QString& title, const TReportFlags& pages, const TReportFlags& memos,
                                        const std::array<QImage, kReportPageCount>* pictures) const
{
    TReportInputs in;
    in.Title = title;
    in.Pages = pages;
    in.Memos = memos;
    in.MemoText = memoFrm_->Editor().toPlainText();
    const TDateTimeList& list = eph_->DateTimeList();
    const std::int32_t row = eph_->GridRowIndex();
    in.CurrentIndex = row >= list.FirstIndex() && row <= list.LastIndex() ? row : list.FirstIndex();
    if (StarChartReportInfo) in.StarChart = StarChartReportInfo();
    const TReportVariables vars = ReportVariables(*eph_, in);

    std::array<QImage, kReportPageCount> images{};
    if (pictures != nullptr) images = *pictures;
    for (int p = 1; p < kReportPageCount; ++p)
        if (pages[static_cast<std::size_t>(p)] && images[static_cast<std::size_t>(p)].isNull())
            images[static_cast<std::size_t>(p)] = PaneReportImage(QString::fromLatin1(kPicturePanes[p].Name));
    TTextTable table;
    if (pages[0]) table = eph_->TableView() != nullptr ? CaptureTable(*eph_->TableView()) : EngineTable(*eph_);
    return MakeReportContent(vars, pages, table, images, QDateTime::currentDateTime());
}

int TMVMainForm::WriteReportFile(const QString& file, const std::vector<int>* pages, const QString& title)
{
    std::array<QImage, kReportPageCount> pictures{};
    const TReportFlags available = ReportPagesAvailable(&pictures);
    TReportFlags chosen{};
    if (pages == nullptr) {
        chosen = available;
    } else {
        for (int p : *pages) {
            if (p < 1 || p > kReportPageCount) {
                Message(QStringLiteral("There is no report page %1 (pages 1 to 5).").arg(p));
                return 1;
            }
            if (!available[static_cast<std::size_t>(p - 1)]) {
                Message(QStringLiteral("Report page %1 has nothing to print.").arg(p));
                return 1;
            }
            chosen[static_cast<std::size_t>(p - 1)] = true;
        }
    }
    if (std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; })) {
        Message(QStringLiteral("The report has no page to print."));
        return 1;
    }
    const QString reportTitle = title.isNull() ? ProposedReportTitle(docs_->Files.FileName()) : title;
    const TReportContent content = BuildReport(reportTitle, chosen, TReportFlags{}, &pictures);
    const QByteArray pdf = ReportPdf(content);
    if (pdf.isEmpty() ||
        !ReplaceFileContents(file.toStdString(), pdf.constData(), static_cast<std::size_t>(pdf.size()))) {
        Message(QStringLiteral("The file \"%1\" could not be written.").arg(file));
        return 1;
    }
    return 0;
}

bool TMVMainForm::ExportGrid(const QString& file, int format)
{
    try {
        const TTextTable table = eph_->TableView() != nullptr ? CaptureTable(*eph_->TableView()) : EngineTable(*eph_);
        const std::string title = ProposedReportTitle(docs_->Files.FileName()).toStdString();
        WriteTableFile(file.toStdString(), static_cast<TTableFormat>(format), table, title);
    } catch (const EMiravelError& e) {
        Message(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TMVMainForm::ExportCommand()
{
    QStringList filters;
    for (const char* f : kExportFilters) filters << QString::fromLatin1(f);
    const std::filesystem::path doc = docs_->Files.FileName();
    const std::filesystem::path start =
        (doc.empty() ? DocumentsDir() / "ephemeris" : doc.parent_path() / doc.stem()).replace_extension(".xlsx");
    QFileDialog dlg(this, QStringLiteral("Export data"), QString::fromStdString(start.string()),
                    filters.join(QStringLiteral(";;")));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("xlsx"));
    connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filters](const QString& filter) {
        const auto i = filters.indexOf(filter);
        if (i >= 0) dlg.setDefaultSuffix(QString::fromLatin1(TableFormatExtension(kExportFormats[i])));
    });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const auto index = std::max<qsizetype>(filters.indexOf(dlg.selectedNameFilter()), 0);
    const TTableFormat format = kExportFormats[index];
    QString file = dlg.selectedFiles().first();
    // The chosen file type decides; a name with another extension gets the type's.
    const QString ext = QString::fromLatin1(TableFormatExtension(format));
    TTableFormat byName{};
    if (!TableFormatOfFile(file.toStdString(), byName) || byName != format) file += QLatin1Char('.') + ext;
    ExportGrid(file, static_cast<int>(format));
}

void TMVMainForm::ReportCommand()
{
    std::array<QImage, kReportPageCount> pictures{};
    const TReportFlags available = ReportPagesAvailable(&pictures);
    TReportDlg dlg(ProposedReportTitle(docs_->Files.FileName()), available, ReportMemoAvailable(), this);
    if (dlg.exec() != QDialog::Accepted) return;
    const TReportContent content = BuildReport(dlg.Title(), dlg.PageFlags(), dlg.MemoFlags(), &pictures);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPageLayout());
    printer.setDocName(content.Title);
    printer.setCreator(QString::fromLatin1(ProductName));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(content.Title);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [&content](QPrinter* p) { PaintReport(content, *p); });

    // Export from the preview: PDF (opened afterwards), HTML, ODT.
    auto exportTo = [this, &preview, &content](const QString& filter, const QString& suffix, bool open) {
        const std::filesystem::path doc = docs_->Files.FileName();
        const std::filesystem::path dir = doc.empty() ? DocumentsDir() : doc.parent_path();
        QString file = QFileDialog::getSaveFileName(
            &preview, QStringLiteral("Export"),
            QString::fromStdString(
                (dir / (content.Title.left(80).toStdString() + "." + suffix.toStdString())).string()),
            filter);
        if (file.isEmpty()) return;
        if (QFileInfo(file).suffix().isEmpty()) file += QLatin1Char('.') + suffix;
        const QByteArray bytes = suffix == QLatin1String("pdf")    ? ReportPdf(content)
                                 : suffix == QLatin1String("html") ? ReportHtml(content)
                                                                   : ReportOdt(content);
        if (bytes.isEmpty() ||
            !ReplaceFileContents(file.toStdString(), bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
            Message(QStringLiteral("The file \"%1\" could not be written.").arg(file));
            return;
        }
        if (open) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    if (auto* bar = preview.findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(QStringLiteral("PDF..."), &preview,
                       [exportTo] { exportTo(QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), true); })
            ->setToolTip(QStringLiteral("Export as PDF"));
        bar->addAction(QStringLiteral("HTML..."), &preview,
                       [exportTo] { exportTo(QStringLiteral("HTML (*.html)"), QStringLiteral("html"), false); })
            ->setToolTip(QStringLiteral("Export as HTML"));
        bar->addAction(
               QStringLiteral("ODT..."), &preview,
               [exportTo] { exportTo(QStringLiteral("OpenDocument Text (*.odt)"), QStringLiteral("odt"), false); })
            ->setToolTip(QStringLiteral("Export as OpenDocument text"));
    }
    preview.exec();
}

}  // namespace mv
