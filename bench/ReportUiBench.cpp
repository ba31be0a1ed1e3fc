// The report to PDF: five pages (the 2049-row x 60-column table over many
// pages, four 1200 x 800 pictures), laid out and written by the report engine.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

#include "LargeTable.hpp"
#include "ui/Reports.hpp"

namespace {

mv::TReportContent Content()
{
    const mv::TTextTable t = mv::bench::LargeTable();
    std::array<QImage, mv::kReportPageCount> pictures{};
    for (int p = 1; p < mv::kReportPageCount; ++p) {
        QImage image(1200, 800, QImage::Format_RGB32);
        image.fill(QColor(10, 20, 60));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::yellow, 3));
        for (int i = 0; i < 200; ++i) painter.drawLine(i * 6, 0, 1200 - i * 6, 800);
        pictures[static_cast<std::size_t>(p)] = image;
    }
    mv::TReportVariables v;
    v[QStringLiteral("Title")] = QStringLiteral("Report benchmark");
    v[QStringLiteral("EphMode")] = QStringLiteral("Equatorial geocentric coordinates");
    return mv::MakeReportContent(v, {true, true, true, true, true}, t, pictures, QDateTime::currentDateTime());
}

void BM_ReportPdfFivePages2049Rows(benchmark::State& state)
{
    const mv::TReportContent content = Content();
    qsizetype bytes = 0;
    for (auto _ : state) bytes = mv::ReportPdf(content).size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["pages"] =
        mv::TReportLayout(content, mv::ReportPageLayout().paintRect(QPageLayout::Point).size()).PageCount();
}

}  // namespace

BENCHMARK(BM_ReportPdfFivePages2049Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
