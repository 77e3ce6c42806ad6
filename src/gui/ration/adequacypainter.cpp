#include "gui/ration/adequacypainter.h"

#include "core/nutrition/nutrients.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace tavolin {

namespace {

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString number(double value, int decimals) {
    return QString::fromStdString(formatDecimal(value, decimals));
}

constexpr double kFontShare = 0.66; // text height as a share of the row height

// One fixed axis for every horse, on the screen and on paper, so that two horses compare bar by bar:
// 0 to 100 % in proportion on the first 40 % of the track, where shortfalls are read, then 100 to
// 10,000 % logarithmic, 30 % of the track a decade. That end holds the 300 % guide and every delivered
// limit (the highest, copper, lies near 2,500 % of an adult's need); a bar beyond it ends in a mark.
constexpr double kLinearShare = 0.4;
constexpr double kAxisEndPercent = kAdequacyAxisEndPercent;

double axisFraction(double percent) {
    const double p = std::clamp(percent, 0.0, kAxisEndPercent);
    if (p <= 100.0)
        return kLinearShare * p / 100.0;
    return kLinearShare + (1.0 - kLinearShare) * std::log10(p / 100.0) / std::log10(kAxisEndPercent / 100.0);
}

struct Scale {
    double left = 0.0;
    double width = 0.0;

    double x(double percent) const { return left + width * axisFraction(percent); }
};

std::optional<double> limitPercent(const NutrientAdequacy& line) {
    if (!line.dailyLimit || line.requirement <= 0.0)
        return std::nullopt;
    return *line.dailyLimit / line.requirement * 100.0;
}

QString barName(int slot) {
    return slot == 0 ? QStringLiteral("건물")
                     : fromStd(kRationNutrients[static_cast<std::size_t>(slot)].name);
}

// A check as drawn: its verdict, then its sentence with each number kept on one line with its unit.
QString checkText(const CheckResult& check) {
    static const QRegularExpression numberAndUnit(QStringLiteral("(\\d) (%|kg|g)"));
    QString sentence = QString::fromStdString(check.sentence);
    sentence.replace(numberAndUnit, QStringLiteral("\\1\u00a0\\2"));
    return QStringLiteral("[%1] %2").arg(fromStd(verdictWord(check.verdict)), sentence);
}

QColor textColourFor(Zone zone) {
    switch (zone) {
    case Zone::Near:
        return QColor(0x8a, 0x6d, 0x00); // the bar's yellow is too light for text
    case Zone::Met:
        return QColor(0x1b, 0x6e, 0x20);
    case Zone::Plenty:
        return QColor(0x8d, 0x5a, 0x00);
    default:
        return zoneColour(zone).darker(115);
    }
}

QFont fontOf(const AdequacyPaintOptions& options, double pixels, bool bold = false) {
    QFont font(options.fontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

// A check sentence laid out for one font and width, drawn from as often as it is wanted.
struct CheckLayout {
    QString text;
    QFont font;
    double width = 0.0;
    const QPaintDevice* device = nullptr;
    std::shared_ptr<QTextLayout> layout;
    double height = 0.0; // the lines, without the gap below
};

} // namespace

namespace {

std::shared_ptr<QTextLayout> layOutCheck(const QString& text, const QFont& font, double width,
                                         QPaintDevice* device, double& height) {
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    auto layout = std::make_shared<QTextLayout>(text, font, device);
    layout->setTextOption(wrap);
    // The shaped glyphs stay with the layout: drawing it does not shape the sentence again.
    layout->setCacheEnabled(true);
    height = 0.0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

} // namespace

QColor zoneColour(Zone zone) {
    switch (zone) {
    case Zone::Short:
        return QColor(0xef, 0x8a, 0x17);
    case Zone::Near:
        return QColor(0xf2, 0xc9, 0x1f);
    case Zone::Met:
        return QColor(0x4c, 0xaf, 0x50);
    case Zone::Plenty:
        return QColor(0xc8, 0x8a, 0x00);
    case Zone::EnergyExcess:
        return QColor(0xe6, 0x5c, 0x00);
    case Zone::Over:
        return QColor(0xd3, 0x2f, 0x2f);
    case Zone::Unknown:
        return QColor(0x90, 0x90, 0x90);
    case Zone::NotComputed:
    case Zone::NoRequirement:
        break;
    }
    return QColor(0xbd, 0xbd, 0xbd);
}

QString zoneScreenWord(const NutrientAdequacy& line) {
    switch (line.zone) {
    case Zone::Short:
        return QStringLiteral("부족");
    case Zone::Near:
        return QStringLiteral("근접");
    case Zone::Met:
        return QStringLiteral("충족");
    case Zone::Plenty:
        return line.overAdvisoryLimit ? QStringLiteral("참고 초과") : QStringLiteral("많음");
    case Zone::EnergyExcess:
        return QStringLiteral("체중 증가");
    case Zone::Over:
        return QStringLiteral("과잉");
    case Zone::Unknown:
        return QStringLiteral("자료 부족");
    case Zone::NotComputed:
        return QStringLiteral("계산 안 함");
    case Zone::NoRequirement:
        break;
    }
    return QStringLiteral("-");
}

QColor verdictColour(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return QColor(0x42, 0x42, 0x42);
    case Verdict::Fail:
        return QColor(0xc6, 0x28, 0x28);
    case Verdict::Unknown:
        break;
    }
    return QColor(0x8d, 0x5a, 0x00);
}

namespace {

// A one-line text laid out once in one font, drawn with the line drawing QPainter::drawText(rect, flags,
// text) uses and at the place it computes, so that a drawing from it is the drawing of drawText.
class LineText {
public:
    LineText(const QString& text, const QFont& font, QPaintDevice* device)
        : m_text(text), m_font(font), m_device(device), m_layout(text, font, device) {
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000); // unwrapped
            line.setPosition(QPointF(0, 0));
            m_width = line.naturalTextWidth();
            m_advance = line.horizontalAdvance();
            m_height = line.ascent() + line.descent();
        }
        m_layout.endLayout();
    }

    // As QFontMetricsF::horizontalAdvance gives it: the same shaping, without laying it out again.
    double advance() const { return m_advance; }

    bool is(const QString& text, const QFont& font, const QPaintDevice* device) const {
        return m_device == device && m_text == text && m_font == font;
    }

    // The rectangle the text takes in `r`.
    QRectF bounds(const QRectF& r, int flags) const {
        return QRectF(r.x() + xOffset(r, flags, m_width), r.y() + yOffset(r, flags), m_width, m_height);
    }

    void draw(QPainter& painter, const QRectF& r, int flags) const {
        if (m_layout.lineCount() == 0)
            return;
        // Clipped to the rectangle only when it overflows, as drawText does.
        const bool clip = !r.contains(bounds(r, flags));
        if (clip) {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
        }
        m_layout.lineAt(0).draw(&painter,
                                QPointF(r.x() + xOffset(r, flags, m_advance), r.y() + yOffset(r, flags)));
        if (clip)
            painter.restore();
    }

private:
    static double xOffset(const QRectF& r, int flags, double width) {
        if (flags & Qt::AlignRight)
            return r.width() - width;
        if (flags & Qt::AlignHCenter)
            return (r.width() - width) / 2;
        return 0.0;
    }
    double yOffset(const QRectF& r, int flags) const {
        if (flags & Qt::AlignBottom)
            return r.height() - m_height;
        if (flags & Qt::AlignVCenter)
            return (r.height() - m_height) / 2;
        return 0.0;
    }

    QString m_text;
    QFont m_font;
    const QPaintDevice* m_device;
    QTextLayout m_layout;
    double m_width = 0.0;
    double m_advance = 0.0;
    double m_height = 0.0;
};

// One place a text is drawn, with the text last laid out there.
struct TextSlot {
    std::unique_ptr<LineText> laid;

    const LineText& layOut(const QString& text, const QFont& font, QPaintDevice* device) {
        if (!laid || !laid->is(text, font, device))
            laid = std::make_unique<LineText>(text, font, device);
        return *laid;
    }
};

// Draws `text` in `font` into `r` as QPainter::drawText(r, flags, text) does, from the layout kept in
// `slot` when there is one; gives the rectangle the text takes.
QRectF drawLine(QPainter& painter, TextSlot* slot, const QRectF& r, int flags, const QString& text,
                const QFont& font) {
    if (!slot) {
        painter.setFont(font);
        QRectF bounds;
        painter.drawText(r, flags, text, &bounds);
        return bounds;
    }
    const LineText& laid = slot->layOut(text, font, painter.device());
    laid.draw(painter, r, flags);
    return laid.bounds(r, flags);
}

// `area` with what may be drawn past its edges: the ends of the widest marks (a square cap over a row's
// edge) and a pixel of antialiasing.
QRect withReach(const QRectF& area, double rowHeight) {
    const double reach = rowHeight * 0.1 + 1.0;
    return area.adjusted(-1.0, -reach, 1.0, reach).toAlignedRect();
}

// The marks drawn across a bar row.
enum class Guide { Ninety, Hundred, Decade, Plenty, Limit, AdvisoryLimit };

void drawGuide(QPainter& painter, Guide guide, double x, double top, double h) {
    QPen pen;
    double from = 0.1;
    double to = 0.9;
    switch (guide) {
    case Guide::Ninety:
        pen = QPen(QColor(0x9e, 0x9e, 0x9e), h * 0.05, Qt::DotLine);
        break;
    case Guide::Hundred:
        pen = QPen(QColor(0x42, 0x42, 0x42), h * 0.06);
        break;
    case Guide::Decade:
        pen = QPen(QColor(0xc8, 0xc8, 0xc8), h * 0.04);
        from = 0.2;
        to = 0.8;
        break;
    case Guide::Plenty:
        pen = QPen(QColor(0xb0, 0x78, 0x00), h * 0.06, Qt::DotLine);
        break;
    case Guide::Limit:
        pen = QPen(QColor(0xc6, 0x28, 0x28), h * 0.12);
        from = 0.02;
        to = 0.98;
        break;
    case Guide::AdvisoryLimit:
        pen = QPen(QColor(0xa0, 0x6a, 0x00), h * 0.12, Qt::DashLine);
        from = 0.02;
        to = 0.98;
        break;
    }
    painter.setPen(pen);
    painter.drawLine(QPointF(x, top + h * from), QPointF(x, top + h * to));
}

// A bar that runs past the end of the axis ends in an arrow; its figure stays in the text column.
void drawOverflowMark(QPainter& painter, const QRectF& track) {
    const double w = track.height() * 0.8;
    QPainterPath arrow;
    arrow.moveTo(track.right() - w, track.top());
    arrow.lineTo(track.right(), track.center().y());
    arrow.lineTo(track.right() - w, track.bottom());
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(0x21, 0x21, 0x21));
}

QString percentText(double percent) {
    // From 1,000 % on a tenth tells nothing and would only widen the column.
    return number(percent, percent >= 1000.0 ? 0 : 1) + QStringLiteral(" %");
}

// `font`, or a smaller one in which a text `w` wide in it fits `width`.
QFont fittedFont(const QFont& font, double w, double width) {
    if (w <= width || w <= 0.0)
        return font;
    QFont smaller = font;
    smaller.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * 0.97 * width / w))));
    return smaller;
}

// The legend under the bars: the zone colours, then the marks, flowed over as many lines as the width
// needs.
struct LegendItem {
    enum class Sample { Zone, Guide, Overflow };
    Sample sample = Sample::Zone;
    Zone zone = Zone::Met;
    Guide guide = Guide::Hundred;
    QString text;
};

const std::vector<LegendItem>& legendItems() {
    using S = LegendItem::Sample;
    static const std::vector<LegendItem> items = {
        {S::Zone, Zone::Short, {}, QStringLiteral("부족")},
        {S::Zone, Zone::Near, {}, QStringLiteral("근접")},
        {S::Zone, Zone::Met, {}, QStringLiteral("충족")},
        {S::Zone, Zone::Plenty, {}, QStringLiteral("많음")},
        {S::Zone, Zone::Over, {}, QStringLiteral("과잉")},
        {S::Zone, Zone::EnergyExcess, {}, QStringLiteral("체중 증가")},
        {S::Zone, Zone::Unknown, {}, QStringLiteral("자료 부족")},
        {S::Guide, {}, Guide::Ninety, QStringLiteral("90 %")},
        {S::Guide, {}, Guide::Hundred, QStringLiteral("100 %")},
        {S::Guide, {}, Guide::Plenty, QStringLiteral("300 % 많음 기준")},
        {S::Guide, {}, Guide::Limit, QStringLiteral("안전 상한")},
        {S::Guide, {}, Guide::AdvisoryLimit, QStringLiteral("참고 상한")},
        {S::Overflow, {}, {}, QStringLiteral("10,000 % 넘음")},
    };
    return items;
}

struct LegendEntry {
    std::size_t item = 0;
    double x = 0.0; // from the legend's left
};
using LegendRow = std::vector<LegendEntry>;

double legendSampleWidth(double h) {
    return h * 0.7;
}

std::vector<LegendRow> layOutLegend(const QFontMetricsF& metrics, double h, double width) {
    std::vector<LegendRow> rows(1);
    double x = 0.0;
    const double gap = h * 0.55;
    for (std::size_t i = 0; i < legendItems().size(); ++i) {
        const double w = legendSampleWidth(h) + h * 0.2 + metrics.horizontalAdvance(legendItems()[i].text);
        if (x > 0.0 && x + w > width) {
            rows.emplace_back();
            x = 0.0;
        }
        rows.back().push_back({i, x});
        x += w + gap;
    }
    return rows;
}

// Draws the legend; with `texts` kept from the last drawing, only the samples and texts `shows` asks for.
template <typename Shows>
void drawLegend(QPainter& painter, const std::vector<LegendRow>& rows, const QPointF& at, double h,
                const QFont& font, std::vector<TextSlot>* texts, const Shows& shows) {
    painter.setFont(font);
    if (texts)
        texts->resize(legendItems().size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double top = at.y() + static_cast<double>(r) * h;
        for (const LegendEntry& entry : rows[r]) {
            const LegendItem& item = legendItems()[entry.item];
            const double left = at.x() + entry.x;
            const QRectF sample(left, top + h * 0.2, legendSampleWidth(h), h * 0.6);
            // A guide's mark runs almost the whole height of the line.
            const QRectF sampleArea =
                item.sample == LegendItem::Sample::Guide ? QRectF(left, top, sample.width(), h) : sample;
            if (shows(sampleArea)) {
                switch (item.sample) {
                case LegendItem::Sample::Zone:
                    painter.fillRect(sample, zoneColour(item.zone));
                    if (item.zone == Zone::Unknown)
                        painter.fillRect(sample, QBrush(QColor(0x60, 0x60, 0x60), Qt::BDiagPattern));
                    break;
                case LegendItem::Sample::Guide:
                    painter.fillRect(sample, QColor(0xe6, 0xe6, 0xe6));
                    drawGuide(painter, item.guide, sample.center().x(), top, h);
                    break;
                case LegendItem::Sample::Overflow:
                    painter.fillRect(sample, QColor(0xe6, 0xe6, 0xe6));
                    drawOverflowMark(painter, sample);
                    break;
                }
            }
            painter.setPen(Qt::black);
            const QRectF textRect(sample.right() + h * 0.2, top, h * 20, h);
            const int flags = Qt::AlignLeft | Qt::AlignVCenter;
            if (!texts) {
                drawLine(painter, nullptr, textRect, flags, item.text, font);
                continue;
            }
            const LineText& laid = (*texts)[entry.item].layOut(item.text, font, painter.device());
            if (shows(laid.bounds(textRect, flags)))
                laid.draw(painter, textRect, flags);
        }
    }
}

} // namespace

struct AdequacyPaintCache::State {
    // The row height and legend of the last rectangle size, font family and device.
    std::optional<std::tuple<QSizeF, QString, const QPaintDevice*>> rowsKey;
    double rowHeight = 0.0;
    std::vector<LegendRow> legend;
    // The column widths of the last font and device.
    std::optional<QFont> widthsFont;
    const QPaintDevice* widthsDevice = nullptr;
    double nameWidth = 0.0;
    double percentWidth = 0.0;
    double wordWidth = 0.0;
    // The drawn text of each check as last made from its sentence and verdict.
    std::array<std::optional<std::pair<std::string, Verdict>>, kCheckCount> checkSources;
    std::array<QString, kCheckCount> checkTexts;
    // The check layouts the last drawing made or used.
    std::vector<CheckLayout> layouts;
    // Each place of a text, with its text as last laid out.
    TextSlot heading;
    TextSlot checksHeading;
    std::array<TextSlot, 4> marks;
    std::vector<TextSlot> legendTexts;
    std::array<TextSlot, kAdequacyBars> names;
    std::array<TextSlot, kAdequacyBars> percents;
    std::array<TextSlot, kAdequacyBars> words;
};

AdequacyPaintCache::AdequacyPaintCache() : m_state(std::make_unique<State>()) {}
AdequacyPaintCache::~AdequacyPaintCache() = default;

AdequacyGeometry paintAdequacy(QPainter& painter, const QRectF& rect, const AdequacyReport& report,
                               const AdequacyPaintOptions& options) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double checkGap = 0.5;
    // A wide rectangle takes the checks beside the bars, a tall one below them.
    const bool beside = rect.width() >= rect.height() * 1.2;
    const double barsWidth = beside ? rect.width() * 0.6 : rect.width();
    const double checksLeft = beside ? rect.left() + barsWidth + rect.width() * 0.02 : rect.left();
    const double checksWidth = rect.right() - checksLeft;

    // The row height that lets the bars and the legend fill the rectangle, within reason.
    double h = std::min(rect.height() / (beside ? 26.0 : 36.0), barsWidth / 16.0);
    // Each check is laid out once per size tried and drawn from that layout; with a cache, a layout of
    // the same text, font and width from the last drawing is taken again.
    AdequacyPaintCache::State* cache = options.cache ? &options.cache->state() : nullptr;
    std::vector<CheckLayout> made;
    std::array<std::shared_ptr<QTextLayout>, kCheckCount> checkLayouts;
    std::array<double, kCheckCount> checkHeights{};
    std::array<QString, kCheckCount> checkTexts;
    for (std::size_t i = 0; i < report.checks.size(); ++i) {
        const CheckResult& check = report.checks[i];
        if (!cache) {
            checkTexts[i] = checkText(check);
            continue;
        }
        auto& source = cache->checkSources[i];
        if (!source || source->first != check.sentence || source->second != check.verdict) {
            cache->checkTexts[i] = checkText(check);
            source.emplace(check.sentence, check.verdict);
        }
        checkTexts[i] = cache->checkTexts[i];
    }
    const auto layoutOf = [&](std::size_t i, const QFont& checkFont, double& height) {
        if (cache) {
            for (const std::vector<CheckLayout>* list : {&made, &cache->layouts})
                for (const CheckLayout& c : *list)
                    if (c.width == checksWidth && c.device == painter.device() && c.font == checkFont &&
                        c.text == checkTexts[i]) {
                        height = c.height;
                        if (list != &made)
                            made.push_back(c);
                        return c.layout;
                    }
        }
        auto layout = layOutCheck(checkTexts[i], checkFont, checksWidth, painter.device(), height);
        if (cache)
            made.push_back({checkTexts[i], checkFont, checksWidth, painter.device(), layout, height});
        return layout;
    };
    std::vector<LegendRow> legend;
    // The bars' row height follows from the rectangle alone, never from one ration's figures or
    // sentences, so that every horse is drawn on the same axis. In a tall rectangle rows are kept for the
    // checks below.
    const double checkRows = beside ? 0.0 : 10.0 + checkGap;
    const auto rowsKey = std::make_tuple(rect.size(), options.fontFamily, painter.device());
    if (cache && cache->rowsKey == rowsKey) {
        h = cache->rowHeight;
        legend = cache->legend;
    } else {
        for (int attempt = 0; attempt < 20; ++attempt) {
            legend =
                layOutLegend(QFontMetricsF(fontOf(options, h * kFontShare), painter.device()), h, barsWidth);
            if (h * (1 + kAdequacyBars + static_cast<double>(legend.size()) + checkRows) <= rect.height())
                break;
            h *= 0.95;
        }
        if (cache) {
            cache->rowsKey = rowsKey;
            cache->rowHeight = h;
            cache->legend = legend;
        }
    }
    // What this drawing is asked to draw: all of it, or what reaches the part of a widget to repaint.
    const auto shows = [&](const QRectF& area) {
        return !options.exposed || options.exposed->intersects(withReach(area, h));
    };
    // The checks take the room that is left, in a smaller type when they need it.
    const double barsBottom = rect.top() + h * (1 + kAdequacyBars + static_cast<double>(legend.size()));
    const double checksRoom = beside ? rect.height() - h : rect.bottom() - barsBottom - h * checkGap;
    const QRectF checksRect = beside
                                  ? QRectF(checksLeft, rect.top(), checksWidth, rect.height())
                                  : QRectF(rect.left(), barsBottom, rect.width(), rect.bottom() - barsBottom);
    const bool drawChecks = shows(checksRect);
    double checkH = h;
    for (int attempt = 0; attempt < 20 && drawChecks; ++attempt) {
        double checksHeight = 0.0;
        for (std::size_t i = 0; i < report.checks.size(); ++i) {
            double height = 0.0;
            checkLayouts[i] = layoutOf(
                i, fontOf(options, checkH * kFontShare, report.checks[i].verdict == Verdict::Fail), height);
            checkHeights[i] = height + checkH * 0.25;
            checksHeight += checkHeights[i];
        }
        if (checksHeight <= checksRoom)
            break;
        checkH *= 0.95;
    }
    if (cache && drawChecks)
        cache->layouts = std::move(made);

    const QFont font = fontOf(options, h * kFontShare);
    const QFont bold = fontOf(options, h * kFontShare, true);
    const QFontMetricsF metrics(font, painter.device());
    const double pad = h * 0.3;
    // The widest bar name, percentage and word of this font.
    double nameWidth = 0.0;
    double percentWidth = 0.0;
    double wordWidth = 0.0;
    if (cache && cache->widthsFont == font && cache->widthsDevice == painter.device()) {
        nameWidth = cache->nameWidth;
        percentWidth = cache->percentWidth;
        wordWidth = cache->wordWidth;
    } else {
        const QFontMetricsF boldMetrics(bold, painter.device());
        for (int slot = 0; slot < kAdequacyBars; ++slot)
            nameWidth = std::max(nameWidth, metrics.horizontalAdvance(barName(slot)));
        percentWidth = metrics.horizontalAdvance(QStringLiteral("99,999 %"));
        wordWidth = boldMetrics.horizontalAdvance(QStringLiteral("계산 안 함"));
        if (cache) {
            cache->widthsFont = font;
            cache->widthsDevice = painter.device();
            cache->nameWidth = nameWidth;
            cache->percentWidth = percentWidth;
            cache->wordWidth = wordWidth;
        }
    }
    nameWidth += pad;
    percentWidth += pad;
    wordWidth += pad;

    Scale scale;
    scale.left = rect.left() + nameWidth;
    scale.width = std::max(h, barsWidth - nameWidth - percentWidth - wordWidth);

    AdequacyGeometry geometry;
    geometry.rowHeight = h;
    geometry.barsRect = QRectF(rect.left(), rect.top() + h, barsWidth, h * kAdequacyBars);
    geometry.axisLeft = scale.left;
    geometry.axisWidth = scale.width;
    geometry.checksRect = checksRect;

    // Heading: what the bars measure, and the marks of the axis that find room, its two ends first; the
    // marks between them are smaller and without the sign, as on a ruler.
    const QFont markFont = fontOf(options, h * kFontShare * 0.85);
    const QFontMetricsF markMetrics(markFont, painter.device());
    const auto markLabel = [](double percent) {
        const bool end = percent == 100.0 || percent == kAxisEndPercent;
        return number(percent, 0) + (end ? QStringLiteral(" %") : QString());
    };
    const auto markRect = [&](double percent) {
        const double w = markMetrics.horizontalAdvance(markLabel(percent));
        const double x = std::min(scale.x(percent) - w / 2, scale.left + scale.width - w);
        return QRectF(x, rect.top(), w, h);
    };
    if (shows(QRectF(rect.left(), rect.top(), rect.width(), h))) {
        painter.setPen(Qt::black);
        drawLine(
            painter, cache ? &cache->heading : nullptr,
            QRectF(rect.left(), rect.top(), std::max(0.0, markRect(100.0).left() - pad - rect.left()), h),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("요구량 대비"), bold);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        std::vector<QRectF> drawnMarks;
        std::size_t m = 0;
        for (const double mark : {100.0, kAxisEndPercent, 1000.0, kPlentyAbovePercent}) {
            const QRectF at = markRect(mark);
            const bool free = std::none_of(drawnMarks.begin(), drawnMarks.end(), [&](const QRectF& other) {
                return at.adjusted(-pad, 0, pad, 0).intersects(other);
            });
            TextSlot* slot = cache ? &cache->marks[m++] : nullptr;
            if (!free)
                continue;
            drawnMarks.push_back(at);
            drawLine(painter, slot, at, Qt::AlignCenter, markLabel(mark), markFont);
        }
    }

    const QRectF legendRect(rect.left(), geometry.barsRect.bottom(), barsWidth,
                            h * static_cast<double>(legend.size()));
    geometry.legendRect = legendRect;
    if (shows(legendRect))
        drawLegend(painter, legend, legendRect.topLeft(), h, font, cache ? &cache->legendTexts : nullptr,
                   shows);

    if (!options.horseLoaded) {
        painter.setFont(font);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(geometry.barsRect, Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("개체를 불러오면 사료마다의 영양 충족도가 여기에 표시됩니다."));
        painter.restore();
        return geometry;
    }

    for (int slot = 0; slot < kAdequacyBars; ++slot) {
        const NutrientAdequacy& line = report.nutrients[static_cast<std::size_t>(slot)];
        const auto at = static_cast<std::size_t>(slot);
        const double top = geometry.barsRect.top() + slot * h;
        const QRectF row(rect.left(), top, barsWidth, h);
        const QRectF track(scale.left, top + h * 0.2, scale.width, h * 0.6);
        geometry.tracks[at] = track;
        const bool drawn = line.percent && line.zone != Zone::NotComputed;
        const QRectF column(scale.left + scale.width, top, percentWidth, h);
        const QString percent = drawn ? percentText(*line.percent) : QStringLiteral("-");
        // The figure in its font: one too wide for the column is drawn smaller, never over the bar.
        const double percentAdvance =
            cache ? cache->percents[at].layOut(percent, font, painter.device()).advance()
                  : metrics.horizontalAdvance(percent);
        const QFont percentFont = fittedFont(font, percentAdvance, percentWidth - pad);
        // The bar with its marks (a mark's half width reaches left of the axis) and the percentage; the
        // word beside them.
        const QRectF figures(scale.left - h * 0.06, top, scale.width + h * 0.06 + percentWidth, h);
        const QRectF word(column.right() + pad * 0.3, top, wordWidth, h);
        geometry.figures[at] = figures;
        geometry.words[at] = word;
        const bool showsFigures = shows(figures);
        if (!shows(row) || !showsFigures) {
            geometry.percentTexts[at] =
                (cache ? cache->percents[at]
                             .layOut(percent, percentFont, painter.device())
                             .bounds(column, Qt::AlignRight | Qt::AlignVCenter)
                       : QFontMetricsF(percentFont, painter.device())
                             .boundingRect(column, Qt::AlignRight | Qt::AlignVCenter, percent))
                    .intersected(column);
            if (!shows(row))
                continue;
        }
        if (options.selectedSlot == slot)
            painter.fillRect(row, QColor(0xdc, 0xea, 0xf7));
        else if (slot % 2 == 1)
            painter.fillRect(row, QColor(0xf7, 0xf7, 0xf7));

        painter.setPen(Qt::black);
        const QRectF name(rect.left() + pad * 0.3, top, nameWidth, h);
        // Every name ends within the widest name's advance, short of the bar's marks.
        if (shows(QRectF(name.left(), top, nameWidth - pad, h)))
            drawLine(painter, cache ? &cache->names[at] : nullptr, name, Qt::AlignLeft | Qt::AlignVCenter,
                     barName(slot), font);

        if (showsFigures) {
            // Track, the guides, the bar, the limit.
            painter.fillRect(track, QColor(0xe6, 0xe6, 0xe6));
            if (drawn) {
                const QRectF bar(track.left(), track.top(), scale.x(*line.percent) - track.left(),
                                 track.height());
                painter.fillRect(bar, zoneColour(line.zone));
                if (line.zone == Zone::Unknown)
                    painter.fillRect(bar, QBrush(QColor(0x60, 0x60, 0x60), Qt::BDiagPattern));
            }
            drawGuide(painter, Guide::Decade, scale.x(1000.0), top, h);
            drawGuide(painter, Guide::Ninety, scale.x(90.0), top, h);
            drawGuide(painter, Guide::Hundred, scale.x(100.0), top, h);
            // The 300 % guide only where it is the reference: a nutrient judged by its percentage alone.
            if (slot >= 2 && slot != kCobaltSlot && !line.dailyLimit)
                drawGuide(painter, Guide::Plenty, scale.x(kPlentyAbovePercent), top, h);
            if (const auto lp = limitPercent(line); lp && *lp <= kAxisEndPercent)
                drawGuide(painter, line.limitAdvisory ? Guide::AdvisoryLimit : Guide::Limit, scale.x(*lp),
                          top, h);
            if (drawn && *line.percent > kAxisEndPercent)
                drawOverflowMark(painter, track);

            // The percentage in its own column.
            painter.setPen(Qt::black);
            painter.save();
            painter.setClipRect(column);
            const QRectF textRect = drawLine(painter, cache ? &cache->percents[at] : nullptr, column,
                                             Qt::AlignRight | Qt::AlignVCenter, percent, percentFont);
            painter.restore();
            geometry.percentTexts[at] = textRect.intersected(column);
        }

        if (shows(word)) {
            painter.setPen(textColourFor(line.zone));
            drawLine(painter, cache ? &cache->words[at] : nullptr, word, Qt::AlignLeft | Qt::AlignVCenter,
                     zoneScreenWord(line), bold);
        }
    }

    // The checks, a passing one quiet, a failing one in the colour of a problem.
    if (!drawChecks) {
        painter.restore();
        return geometry;
    }
    double y = 0.0;
    if (beside) {
        painter.setPen(Qt::black);
        drawLine(painter, cache ? &cache->checksHeading : nullptr,
                 QRectF(checksLeft, rect.top(), checksWidth, h), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("점검과 사료비"), bold);
        y = rect.top() + h;
    } else {
        y = legendRect.bottom() + h * checkGap;
        painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), h * 0.04));
        painter.drawLine(QPointF(rect.left(), y - h * checkGap / 2),
                         QPointF(rect.right(), y - h * checkGap / 2));
    }
    for (std::size_t i = 0; i < report.checks.size(); ++i) {
        painter.setPen(verdictColour(report.checks[i].verdict));
        checkLayouts[i]->draw(&painter, QPointF(checksLeft, y));
        y += checkHeights[i];
    }
    painter.restore();
    return geometry;
}

QRect adequacyFigureArea(const AdequacyGeometry& geometry, int slot) {
    return withReach(geometry.figures[static_cast<std::size_t>(slot)], geometry.rowHeight);
}

QRect adequacyWordArea(const AdequacyGeometry& geometry, int slot) {
    return withReach(geometry.words[static_cast<std::size_t>(slot)], geometry.rowHeight);
}

QRect adequacyChecksArea(const AdequacyGeometry& geometry) {
    return withReach(geometry.checksRect, geometry.rowHeight);
}

double adequacyAxisX(const AdequacyGeometry& geometry, double percent) {
    return geometry.axisLeft + geometry.axisWidth * axisFraction(percent);
}

std::optional<int> adequacyBarAt(const AdequacyGeometry& geometry, const QPointF& point) {
    if (!geometry.barsRect.contains(point) || geometry.rowHeight <= 0.0)
        return std::nullopt;
    const int slot = static_cast<int>((point.y() - geometry.barsRect.top()) / geometry.rowHeight);
    if (slot < 0 || slot >= kAdequacyBars)
        return std::nullopt;
    return slot;
}

QString adequacyDetailText(const AdequacyReport& report, int slot) {
    if (slot < 0 || slot >= kAdequacyBars)
        return {};
    const NutrientAdequacy& line = report.nutrients[static_cast<std::size_t>(slot)];
    const QString unit = QString::fromStdString(dailyUnit(slot)).section(QLatin1Char('/'), 0, 0);
    QStringList lines;
    QString head = QStringLiteral("%1: 공급 %2 %3/일, 요구 %4 %3/일")
                       .arg(barName(slot), number(line.supply, 2), unit, number(line.requirement, 2));
    if (line.zone == Zone::NotComputed)
        head += QStringLiteral(" — 사료의 코발트는 계산하지 않고 요구량을 채운 것으로 봅니다");
    else if (line.percent)
        head += QStringLiteral(" (%1 %, %2)").arg(number(*line.percent, 1), zoneScreenWord(line));
    lines << head;
    if (line.zone == Zone::Plenty && !line.dailyLimit)
        lines << QStringLiteral(
            "많음: 요구량의 3배(300 %)를 넘습니다. 상한이 알려지지 않은 영양소에 이 프로그램이 "
            "쓰는 참고 기준이며, 중독 한계가 아닙니다.");
    else if (line.zone == Zone::Plenty)
        lines << QStringLiteral(
            "참고 상한을 넘습니다. 확인되지 않은 상한이라 과잉으로 치지 않고 알려만 줍니다.");
    if (line.dailyLimit) {
        if (slot == 0) {
            lines << QStringLiteral("상한: 요구 건물량의 110 % = %1 kg/일").arg(number(*line.dailyLimit, 2));
        } else {
            for (const UpperLimit& limit : deliveredUpperLimits())
                if (limit.slot == slot)
                    lines << QStringLiteral("상한%1: %2 %3 건물 × 요구 건물량 %4 kg = %5 %6/일")
                                 .arg(line.limitAdvisory ? QStringLiteral("(참고)") : QString(),
                                      number(limit.perKgDm, 0), QString::fromStdString(limit.unit),
                                      number(report.nutrients[0].requirement, 2), number(*line.dailyLimit, 2),
                                      unit);
        }
    }
    if (line.contributions.empty() && line.zone != Zone::NotComputed)
        lines << QStringLiteral("이 영양소를 주는 사료가 없습니다.");
    const QString perKgUnit = slot == 0 ? QStringLiteral("%") : unit + QStringLiteral("/kg");
    for (const Contribution& c : line.contributions) {
        if (c.unknown) {
            lines << QStringLiteral("· %1 %2 kg × 분석값 없음")
                         .arg(QString::fromStdString(c.feed), number(c.kg, 2));
            continue;
        }
        const QString content = slot == 0 ? number(c.content * 100.0, 1) : number(c.content, 2);
        lines << QStringLiteral("· %1 %2 kg × %3 %4 = %5 %6 (%7 %)")
                     .arg(QString::fromStdString(c.feed), number(c.kg, 2), content, perKgUnit,
                          number(c.amount, 2), unit, number(c.share * 100.0, 1));
    }
    if (!line.unknownFeeds.empty()) {
        QStringList names;
        for (const std::string& name : line.unknownFeeds)
            names << QString::fromStdString(name);
        lines << QStringLiteral("값을 모르는 사료: %1 (공급량은 이들을 뺀 최소값입니다)")
                     .arg(names.join(QStringLiteral(", ")));
    }
    const NutrientNote& note = deliveredNutrientNotes()[static_cast<std::size_t>(slot)];
    lines << QString::fromStdString(note.text) + QStringLiteral(" (출처: ") +
                 QString::fromStdString(note.source) + QStringLiteral(")");
    return lines.join(QLatin1Char('\n'));
}

} // namespace tavolin
