// The report: variables, page layout, painting, PDF, HTML and ODT.
#include "ui/Reports.hpp"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "common/Constants.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/EphemerisTypes.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"
#include "time/TextFormats.hpp"
#include "ui/SplashScreens.hpp"
#include "ui/StatusTexts.hpp"

namespace mv {

namespace {

// clang-format off
const char* const kEphModeTexts[kEphModeCount] = {
    "Ecliptical heliocentric coordinates", "Equatorial heliocentric coordinates",
    "Ecliptical geocentric coordinates", "Equatorial geocentric coordinates",
    "Ecliptical topocentric coordinates", "Equatorial topocentric coordinates",
    "Horizontal topocentric coordinates", "Mean orbital elements",
    "Lunar osculating elements", "Lunar libration"};
const char* const kDiffModeTexts[kDiffModeCount] = {
    "", "Differences (per hour)", "Differences (per day)", "Differences (per interval)",
    "Pos. differences (per interval)"};
// clang-format on

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// An integer with at most `digits` significant digits (T=20, p=1013).
QString SignificantInteger(double v, int digits)
{
    double r = std::round(v);
    if (r != 0) {
        const double magnitude = std::floor(std::log10(std::fabs(r))) + 1;
        if (magnitude > digits) {
            const double unit = std::pow(10.0, magnitude - digits);
            r = std::round(r / unit) * unit;
        }
    }
    return QString::number(static_cast<long long>(r));
}

constexpr double kPt = 1.0;           // layout unit: the point
constexpr double kFooter = 18 * kPt;  // room kept for the footer
constexpr double kGap = 4 * kPt;

QFont FontOf(int kind)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    switch (kind) {
        case 1:
            f.setPixelSize(9);
            f.setBold(true);
            break;
        case 2:
            f.setPixelSize(14);
            f.setBold(true);
            break;
        case 3:
            f.setPixelSize(7);
            break;
        case 4:
            f.setPixelSize(7);
            f.setBold(true);
            break;
        case 5:
            f.setPixelSize(8);
            break;
        default:
            f.setPixelSize(9);
    }
    return f;
}

// The lines of a text wrapped to a width (at word boundaries, or anywhere
// for a word wider than the line).
QStringList WrapText(const QString& text, const QFont& font, double width)
{
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return out;
}

QString TimeWithScale(const TReportVariables& v)
{
    auto var = [&v](const char* name) {
        auto it = v.find(QString::fromLatin1(name));
        return it == v.end() ? QString() : it->second;
    };
    const QString shift = var("TimeShift");
    return var("CurrentTime") + QStringLiteral(" (") + var("TimeScale") +
           (shift.isEmpty() ? QString() : QStringLiteral(" ") + shift) + QStringLiteral(")");
}

}  // namespace

QString ReportTimeShiftText(std::int32_t seconds)
{
    if (seconds == 0) return {};
    const std::int64_t a = std::abs(static_cast<std::int64_t>(seconds));
    const std::int64_t h = a / 3600, m = a % 3600 / 60, s = a % 60;
    QString t = (seconds < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(h) + QStringLiteral("h");
    if (m != 0 || s != 0) t += QStringLiteral(" %1m").arg(m);
    if (s != 0) t += QStringLiteral(" %1s").arg(s);
    return t;
}

TReportVariables ReportVariables(const TEphemeris& eph, const TReportInputs& in)
{
    TReportVariables v;
    const TDateTimeList& list = eph.DateTimeList();
    const int mode = eph.EphMode();
    const bool topo = mode >= 4 && mode <= 6;
    v[QStringLiteral("Title")] = in.Title;
    v[QStringLiteral("TimeScale")] = list.UseET() ? QStringLiteral("ET") : QStringLiteral("UT");
    v[QStringLiteral("TimeShift")] = ReportTimeShiftText(list.TimeShift());
    v[QStringLiteral("EphMode")] = mode < kEphModeCount ? QString::fromLatin1(kEphModeTexts[mode]) : QString();
    v[QStringLiteral("DiffMode")] =
        eph.DiffMode() < kDiffModeCount ? QString::fromLatin1(kDiffModeTexts[eph.DiffMode()]) : QString();
    v[QStringLiteral("Interval")] = list.Count() > 0 ? Q(ListStepText(list)) : QString();
    QString nutation;
    if (mode <= 1)
        nutation = QStringLiteral("(mean equinox of date)");
    else if (mode <= 3)
        nutation = eph.Nutation() ? QStringLiteral("(true equinox of date)") : QStringLiteral("(mean equinox of date)");
    v[QStringLiteral("Nutation")] = nutation;
    QString refraction;
    if (topo) {
        const TObserverData& o = eph.Observer();
        refraction = eph.Refraction()
                         ? QStringLiteral("Corrected for refraction (T=") +
                               SignificantInteger(static_cast<double>(o.Temperature()), 2) + QStringLiteral("°C,") +
                               QStringLiteral(" p=") + SignificantInteger(static_cast<double>(o.Pressure()), 4) +
                               QStringLiteral(" mbar)")
                         : QStringLiteral("Airless (no refraction)");
    }
    v[QStringLiteral("Refraction")] = refraction;
    QString start, end, current, currentJD;
    if (list.Count() > 0) {
        const std::int32_t k = std::clamp(in.CurrentIndex, list.FirstIndex(), list.LastIndex());
        start = Q(list.ItemStr(list.FirstIndex()));
        end = Q(list.ItemStr(list.LastIndex()));
        current = Q(list.ItemStr(k));
        currentJD = QString::number(static_cast<double>(list.Items(k)), 'f', 4);
    }
    v[QStringLiteral("StartTime")] = start;
    v[QStringLiteral("EndTime")] = end;
    v[QStringLiteral("CurrentTime")] = current;
    v[QStringLiteral("CurrentTimeJD")] = currentJD;
    QString observer;
    if (topo) {
        const TObserverData& o = eph.Observer();
        observer = QStringLiteral("Place of observation: ") + Q(o.Place()) + QStringLiteral(" ") + QStringLiteral("(") +
                   Q(FormatLongitude(RadToDMS(o.GeoLongitude()))) + QStringLiteral(", ") +
                   Q(FormatLatitude(RadToDMS(o.GeoLatitude()))) + QStringLiteral(")");
    }
    v[QStringLiteral("Observer")] = observer;
    v[QStringLiteral("AzMode")] = mode == 6 ? (eph.AzimuthMode() ? QStringLiteral("Azimuth measurement: from north")
                                                                 : QStringLiteral("Azimuth measurement: from south"))
                                            : QString();
    bool separation = false;
    for (std::int32_t b = 0; b < kBodyCount; ++b) separation = separation || eph.IsSelected(b, 11);
    v[QStringLiteral("RefObject")] =
        separation && mode <= 6
            ? QStringLiteral("Reference object (angular separation): ") + Q(eph.BodyName(eph.RefObject()))
            : QString();
    v[QStringLiteral("StarChartMode")] = topo ? QStringLiteral("Topocentric mode") : QStringLiteral("Geocentric mode");
    v[QStringLiteral("StarChartEpoch")] = topo ? QString() : QString::number(in.StarChart.EpochYear, 'f', 2);
    const Extended deg = kDegToRad;
    v[QStringLiteral("StarChartdLatVP")] = Q(FormatDMS(RadToDMS(in.StarChart.FieldDeg * deg), 1));
    v[QStringLiteral("StarChartLatVP")] = Q(FormatDMS(RadToDMS(in.StarChart.CenterLatDeg * deg), 1));
    v[QStringLiteral("StarChartLonVP")] = mode == 6 ? Q(FormatDMS(RadToDMS(in.StarChart.CenterLonDeg * deg), 1))
                                                    : Q(FormatHMS(RadToHMS(in.StarChart.CenterLonDeg * deg), 2));
    for (int p = 0; p < kReportPageCount; ++p)
        v[QStringLiteral("MemoPage%1").arg(p + 1)] =
            in.Memos[static_cast<std::size_t>(p)] ? in.MemoText + QStringLiteral("\n") : QString();
    return v;
}

TReportContent MakeReportContent(const TReportVariables& v, const TReportFlags& flags, const TTextTable& table,
                                 const std::array<QImage, kReportPageCount>& pictures, const QDateTime& printed)
{
    auto var = [&](const char* name) {
        auto it = v.find(QString::fromLatin1(name));
        return it == v.end() ? QString() : it->second;
    };
    TReportContent c;
    c.Title = var("Title");
    c.Table = table;
    const QString date = QLocale::c().toString(printed, QStringLiteral("yyyy-MM-dd HH:mm"));
    auto settings = [&](std::vector<TReportLine>& l) {
        l.push_back({{}, var("EphMode"), true});
        l.push_back({{}, var("DiffMode"), true});
        l.push_back({{}, var("Observer"), false});
        l.push_back({{}, var("Refraction"), false});
        l.push_back({{}, var("Nutation"), false});
        const QString shift = var("TimeShift");
        l.push_back({QStringLiteral("Time scale:"),
                     var("TimeScale") + (shift.isEmpty() ? QString() : QStringLiteral(" ") + shift), false});
        l.push_back({{}, var("AzMode"), false});
        l.push_back({{}, var("RefObject"), false});
    };
    auto span = [&](std::vector<TReportLine>& l, const char* startLabel) {
        l.push_back({QString::fromLatin1(startLabel), var("StartTime"), false});
        l.push_back({QStringLiteral("End time:"), var("EndTime"), false});
        l.push_back({QStringLiteral("Step size:"), var("Interval"), false});
    };
    static const char* const suffix[kReportPageCount] = {"", " - XY-Plot", " - Parametric Plot", " - Star Chart",
                                                         " - 3D-View"};
    for (int p = 0; p < kReportPageCount; ++p) {
        if (!flags[static_cast<std::size_t>(p)]) continue;
        TReportPage page;
        page.Number = p + 1;
        page.Heading = c.Title + QString::fromLatin1(suffix[p]);
        page.Date = date;
        auto& l = page.Lines;
        switch (p) {
            case 0:
                settings(l);
                span(l, "Start time");
                page.HasTable = true;
                break;
            case 1:
            case 2:
                settings(l);
                span(l, "Start time");
                l.push_back({QStringLiteral("Marker position:"), TimeWithScale(v), false});
                break;
            case 3: {
                const bool topo = var("StarChartMode") == QStringLiteral("Topocentric mode");
                l.push_back({{}, var("StarChartMode"), true});
                l.push_back({{}, var("Observer"), false});
                l.push_back({{}, var("Refraction"), false});
                l.push_back({{}, var("AzMode"), false});
                l.push_back({QStringLiteral("Time:"), TimeWithScale(v), false});
                l.push_back({QStringLiteral("Center coordinates:"), QStringLiteral(" "), false});
                l.push_back(
                    {topo ? QStringLiteral("Azimuth:") : QStringLiteral("Right asc.:"), var("StarChartLonVP"), false});
                l.push_back({topo ? QStringLiteral("Altitude:") : QStringLiteral("Declination:"), var("StarChartLatVP"),
                             false});
                l.push_back({QStringLiteral("Field of view:"), var("StarChartdLatVP"), false});
                l.push_back({QStringLiteral("Epoch:"), var("StarChartEpoch"), false});
                break;
            }
            default:
                l.push_back({QStringLiteral("Current position:"), TimeWithScale(v), false});
                span(l, "Start time");
        }
        // Lines without a value are left out.
        l.erase(std::remove_if(l.begin(), l.end(), [](const TReportLine& x) { return x.Value.isEmpty(); }), l.end());
        if (p > 0) page.Picture = pictures[static_cast<std::size_t>(p)];
        page.Memo = var(QStringLiteral("MemoPage%1").arg(p + 1).toLatin1().constData());
        c.Pages.push_back(std::move(page));
    }
    return c;
}

// ---- layout ----

TReportLayout::TReportLayout(const TReportContent& content, QSizeF printable) : size_(printable)
{
    Build(content);
}

TReportLayout::TPage& TReportLayout::NewPage()
{
    pages_.emplace_back();
    y_ = 0;
    return pages_.back();
}

void TReportLayout::Build(const TReportContent& content)
{
    const double W = size_.width();
    const double H = size_.height() - kFooter;
    auto lineHeight = [](int font) { return QFontMetricsF(FontOf(font)).lineSpacing(); };
    auto text = [&](const QString& s, int font, double x, double width, int align = Qt::AlignLeft) {
        const double h = lineHeight(font);
        if (y_ + h > H) NewPage();
        pages_.back().push_back({TItem::Text, QRectF(x, y_, width, h), s, font, align, nullptr});
        y_ += h;
    };

    for (const TReportPage& page : content.Pages) {
        NewPage();
        // Heading, date, settings lines.
        for (const QString& l : WrapText(page.Heading, FontOf(2), W)) text(l, 2, 0, W);
        y_ += 2;
        text(page.Date, 0, 0, W);
        y_ += kGap;
        double labelWidth = 0;
        for (const TReportLine& l : page.Lines)
            labelWidth = std::max(labelWidth, QFontMetricsF(FontOf(0)).horizontalAdvance(l.Label));
        if (labelWidth > 0) labelWidth += 8;
        labelWidth = std::min(labelWidth, W / 2);
        for (const TReportLine& l : page.Lines) {
            const int font = l.Bold ? 1 : 0;
            const QStringList lines = WrapText(l.Value, FontOf(font), W - labelWidth);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i == 0 && !l.Label.isEmpty()) {
                    const double h = lineHeight(0);
                    if (y_ + h > H) NewPage();
                    pages_.back().push_back(
                        {TItem::Text, QRectF(0, y_, labelWidth, h), l.Label, 0, Qt::AlignLeft, nullptr});
                }
                text(lines[i], font, labelWidth, W - labelWidth);
            }
        }
        y_ += 2 * kGap;

        if (page.HasTable) {
            const TTextTable& t = content.Table;
            const QFontMetricsF fm(FontOf(3)), fmb(FontOf(4));
            const double rh = fm.lineSpacing() + 3;
            const int cols = t.ColCount();
            std::vector<double> widths(static_cast<std::size_t>(cols), 0);
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < cols; ++c) {
                    if (r == 0 && t.SpanAt(c) != 1) continue;
                    const QString s = Q(t.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
                    auto& w = widths[static_cast<std::size_t>(c)];
                    w = std::max(w, (r < t.HeaderRows ? fmb : fm).horizontalAdvance(s) + 6);
                }
            for (auto& w : widths) w = std::min(w, W);
            // Column groups: the fixed columns, repeated on every group while
            // they take less than half the width, then as many as fit.
            double fixedWidth = 0;
            for (int c = 0; c < std::min(t.FixedCols, cols); ++c) fixedWidth += widths[static_cast<std::size_t>(c)];
            const bool repeat = fixedWidth < W / 2;
            std::vector<std::vector<int>> groups;
            {
                std::vector<int> g;
                double used = 0;
                auto open = [&] {
                    g.clear();
                    used = 0;
                    if (repeat)
                        for (int c = 0; c < std::min(t.FixedCols, cols); ++c) {
                            g.push_back(c);
                            used += widths[static_cast<std::size_t>(c)];
                        }
                };
                open();
                const std::size_t base = g.size();
                for (int c = repeat ? std::min(t.FixedCols, cols) : 0; c < cols; ++c) {
                    const double w = widths[static_cast<std::size_t>(c)];
                    if (g.size() > base && used + w > W) {
                        groups.push_back(g);
                        open();
                    }
                    g.push_back(c);
                    used += w;
                }
                if (g.size() > base || groups.empty()) groups.push_back(g);
            }
            const int headerRows = std::min(t.HeaderRows, t.RowCount());
            auto placeRows = [&](const std::vector<int>& g, int from, int to) {
                double x = 0;
                for (std::size_t i = 0; i < g.size(); ++i) {
                    const int c = g[i];
                    const double w = widths[static_cast<std::size_t>(c)];
                    for (int r = 0; r < headerRows; ++r) {
                        if (r == 0) {
                            // Row 0: a body name over its columns of this group.
                            auto owner = [&](int col) {
                                while (col > 0 && t.SpanAt(col) == 0) --col;
                                return col;
                            };
                            const int o = owner(c);
                            if (i > 0 && g[i - 1] == c - 1 && owner(g[i - 1]) == o) continue;
                            double spanWidth = 0;
                            for (std::size_t j = i;
                                 j < g.size() && owner(g[j]) == o && (j == i || g[j] == g[j - 1] + 1); ++j)
                                spanWidth += widths[static_cast<std::size_t>(g[j])];
                            pages_.back().push_back({TItem::Cell, QRectF(x, y_, spanWidth, rh),
                                                     Q(t.Cells[0][static_cast<std::size_t>(o)]), 4, Qt::AlignHCenter,
                                                     nullptr});
                            continue;
                        }
                        pages_.back().push_back({TItem::Cell, QRectF(x, y_ + r * rh, w, rh),
                                                 Q(t.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]),
                                                 4, Qt::AlignRight, nullptr});
                    }
                    for (int r = from; r < to; ++r)
                        pages_.back().push_back({TItem::Cell, QRectF(x, y_ + (headerRows + r - from) * rh, w, rh),
                                                 Q(t.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]),
                                                 3, Qt::AlignRight, nullptr});
                    x += w;
                }
                y_ += (headerRows + to - from) * rh;
            };
            int row = headerRows;
            if (y_ + (headerRows + 3) * rh > H && y_ > 0) NewPage();
            bool firstBlock = true;
            do {
                const double top = y_;
                const int fit = std::max(1, static_cast<int>((H - top) / rh) - headerRows);
                const int to = std::min(t.RowCount(), row + fit);
                for (std::size_t gi = 0; gi < groups.size(); ++gi) {
                    if (gi > 0) NewPage();
                    if (gi > 0 && firstBlock) y_ = 0;
                    placeRows(groups[gi], row, to);
                }
                row = to;
                firstBlock = false;
                if (row < t.RowCount()) NewPage();
            } while (row < t.RowCount());
            y_ += 2 * kGap;
        }

        if (!page.Picture.isNull()) {
            if (H - y_ < 0.4 * H) NewPage();
            const QSizeF s = QSizeF(page.Picture.size()).scaled(QSizeF(W, H - y_), Qt::KeepAspectRatio);
            pages_.back().push_back(
                {TItem::Picture, QRectF((W - s.width()) / 2, y_, s.width(), s.height()), {}, 0, 0, &page.Picture});
            y_ += s.height() + 2 * kGap;
        }

        if (!page.Memo.isEmpty()) {
            QString memo = page.Memo;
            if (memo.endsWith(QLatin1Char('\n'))) memo.chop(1);
            for (const QString& l : WrapText(memo, FontOf(0), W)) text(l, 0, 0, W);
        }
    }
}

void TReportLayout::PaintPage(QPainter& painter, int i) const
{
    if (i < 0 || i >= PageCount()) return;
    QPen grid(QColor(0x90, 0x90, 0x90));
    grid.setWidthF(0.3);
    for (const TItem& item : pages_[static_cast<std::size_t>(i)]) {
        switch (item.kind) {
            case TItem::Text: {
                painter.setFont(FontOf(item.font));
                painter.setPen(Qt::black);
                painter.drawText(item.rect, item.align | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
                break;
            }
            case TItem::Cell: {
                painter.setPen(grid);
                if (item.font == 4) painter.fillRect(item.rect, QColor(0xEE, 0xEE, 0xEE));
                painter.drawRect(item.rect);
                const QFont f = FontOf(item.font);
                painter.setFont(f);
                painter.setPen(Qt::black);
                const QRectF inner = item.rect.adjusted(3, 0, -3, 0);
                const QString s = QFontMetricsF(f).elidedText(item.text, Qt::ElideRight, inner.width());
                painter.drawText(inner, item.align | Qt::AlignVCenter | Qt::TextSingleLine, s);
                break;
            }
            case TItem::Picture:
                painter.drawImage(item.rect, *item.picture);
                break;
            case TItem::Rule:
                painter.setPen(grid);
                painter.drawLine(item.rect.topLeft(), item.rect.topRight());
                break;
        }
    }
    // Footer: "n / total".
    painter.setFont(FontOf(5));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, size_.height() - kFooter + 6, size_.width(), kFooter - 6),
                     Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1 / %2").arg(i + 1).arg(PageCount()));
}

QStringList TReportLayout::PageTexts(int i) const
{
    QStringList out;
    if (i < 0 || i >= PageCount()) return out;
    for (const TItem& item : pages_[static_cast<std::size_t>(i)])
        if (item.kind == TItem::Text || item.kind == TItem::Cell) out << item.text;
    out << QStringLiteral("%1 / %2").arg(i + 1).arg(PageCount());
    return out;
}

QPageLayout ReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

int PaintReport(const TReportContent& content, QPagedPaintDevice& device)
{
    const QRectF paint = device.pageLayout().paintRect(QPageLayout::Point);
    const TReportLayout layout(content, paint.size());
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < layout.PageCount(); ++i) {
        if (i > 0) device.newPage();
        painter.save();
        painter.scale(device.width() / paint.width(), device.height() / paint.height());
        layout.PaintPage(painter, i);
        painter.restore();
    }
    painter.end();
    return layout.PageCount();
}

QByteArray ReportPdf(const TReportContent& content)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(ReportPageLayout());
        writer.setResolution(300);
        writer.setTitle(content.Title);
        writer.setCreator(QString::fromLatin1(ProductName));
        const QString product = QString::fromLatin1(ProductName).toHtmlEscaped();
        const QString title = content.Title.toHtmlEscaped();
        const QString xmp =
            QStringLiteral(
                "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Miravel Ephemeris PDF "
                "export</rdf:li></rdf:Alt></dc:description>\n"
                "<pdf:Producer>%2</pdf:Producer>\n"
                "<xmp:CreatorTool>%2</xmp:CreatorTool>\n"
                "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>")
                .arg(title, product);
        writer.setDocumentXmpMetadata(xmp.toUtf8());
        PaintReport(content, writer);
    }
    buffer.close();
    return data;
}

namespace {

QString TableFragment(const TTextTable& t)
{
    QString h = QStringLiteral("<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (int r = 0; r < t.RowCount(); ++r) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < t.ColCount();) {
            int span = r == 0 ? t.SpanAt(c) : 1;
            if (span < 1) span = 1;
            const QString s = Q(t.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]).toHtmlEscaped();
            if (r < t.HeaderRows)
                h += (span > 1 ? QStringLiteral("<th colspan=\"%1\">").arg(span) : QStringLiteral("<th>")) + s +
                     QStringLiteral("</th>");
            else
                h += QStringLiteral("<td align=\"right\">") + s + QStringLiteral("</td>");
            c += span;
        }
        h += QStringLiteral("</tr>\n");
    }
    return h + QStringLiteral("</table>\n");
}

// pictureSource(page number) gives an <img> source.
QString ReportHtmlText(const TReportContent& content, const std::function<QString(const TReportPage&)>& pictureSource)
{
    QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                content.Title.toHtmlEscaped() +
                QStringLiteral(
                    "</title>\n<meta name=\"generator\" content=\"Miravel Ephemeris\">\n<style>\n"
                    "body { font-family: sans-serif; font-size: 10pt; }\n"
                    "table.grid { border-collapse: collapse; font-size: 8pt; }\n"
                    "table.grid th, table.grid td { border: 1px solid #999; padding: 1px 4px; "
                    "white-space: nowrap; }\n"
                    "table.grid th { background: #eee; }\n"
                    "</style>\n</head>\n<body>\n");
    bool first = true;
    for (const TReportPage& p : content.Pages) {
        h += first ? QStringLiteral("<div>\n") : QStringLiteral("<div style=\"page-break-before: always\">\n");
        first = false;
        h += QStringLiteral("<h2>") + p.Heading.toHtmlEscaped() + QStringLiteral("</h2>\n<p>") +
             p.Date.toHtmlEscaped() + QStringLiteral("</p>\n<table class=\"settings\">\n");
        for (const TReportLine& l : p.Lines) {
            QString v = l.Value.toHtmlEscaped();
            if (l.Bold) v = QStringLiteral("<b>") + v + QStringLiteral("</b>");
            h += QStringLiteral("<tr><td>") + l.Label.toHtmlEscaped() + QStringLiteral("</td><td>") + v +
                 QStringLiteral("</td></tr>\n");
        }
        h += QStringLiteral("</table>\n<br>\n");
        if (p.HasTable) h += TableFragment(content.Table);
        if (!p.Picture.isNull())
            h += QStringLiteral("<p><img src=\"%1\" width=\"%2\" alt=\"%3\"></p>\n")
                     .arg(pictureSource(p))
                     .arg(std::min(p.Picture.width(), 700))
                     .arg(p.Heading.toHtmlEscaped());
        if (!p.Memo.isEmpty()) h += QStringLiteral("<pre>") + p.Memo.toHtmlEscaped() + QStringLiteral("</pre>\n");
        h += QStringLiteral("</div>\n");
    }
    return h + QStringLiteral("</body>\n</html>\n");
}

QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return png;
}

}  // namespace

QByteArray ReportHtml(const TReportContent& content)
{
    return ReportHtmlText(content,
                          [](const TReportPage& p) {
                              return QStringLiteral("data:image/png;base64,") +
                                     QString::fromLatin1(Png(p.Picture).toBase64());
                          })
        .toUtf8();
}

QByteArray ReportOdt(const TReportContent& content)
{
    QTextDocument doc;
    doc.setMetaInformation(QTextDocument::DocumentTitle, content.Title);
    for (const TReportPage& p : content.Pages)
        if (!p.Picture.isNull())
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture%1.png").arg(p.Number)),
                            QVariant(p.Picture));
    doc.setHtml(
        ReportHtmlText(content, [](const TReportPage& p) { return QStringLiteral("picture%1.png").arg(p.Number); }));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&doc)) return {};
    return data;
}

}  // namespace mv
