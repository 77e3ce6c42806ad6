#pragma once

#include "core/nutrition/adequacy.h"

#include <QColor>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QPainter;

namespace tavolin {

class AdequacyPaintCache;

// The drawing of a ration's adequacy: one bar per nutrient (dry matter, then the grid's 22 in grid
// order) showing supply as % of the requirement on one fixed axis in its zone colour, its figure and
// word in columns of their own, the safe upper limit drawn on the bar, a legend of the colours and marks,
// then the checks and the cost. One routine for the screen panel and the printed page,
// so both show the same thing; every size is taken from the rectangle, so it draws alike in pixels and in
// twips.
struct AdequacyPaintOptions {
    QString fontFamily = QStringLiteral("NanumGothic");
    std::optional<int> selectedSlot; // a bar drawn as selected
    bool horseLoaded = true;         // false: the bars are drawn empty, with a line saying why
    // Kept by a widget that repaints on every keystroke; a page drawn once needs none.
    AdequacyPaintCache* cache = nullptr;
    // Only what lies in this region is drawn (a widget's region to repaint); empty: everything.
    std::optional<QRegion> exposed;
};

// What one drawing keeps for the next on the same device: the row height and legend of a rectangle, the
// column widths of a font size, every text laid out in its font (bar names, figures, words, legend, the
// check sentences). Each is a plain function of its font, width and text, so a drawing from the cache is
// the drawing without it; only what changed is worked out again.
class AdequacyPaintCache {
public:
    AdequacyPaintCache();
    ~AdequacyPaintCache();
    AdequacyPaintCache(const AdequacyPaintCache&) = delete;
    AdequacyPaintCache& operator=(const AdequacyPaintCache&) = delete;

    struct State;
    State& state() { return *m_state; }

private:
    std::unique_ptr<State> m_state;
};

// The slots in the order they are drawn: dry matter, then slots 1..22.
inline constexpr int kAdequacyBars = 23;
// The end of the bars' axis, the same for every horse; a bar beyond it ends in an arrow.
inline constexpr double kAdequacyAxisEndPercent = 10000.0;

// Where the bars were drawn, for finding the bar under a point.
struct AdequacyGeometry {
    QRectF barsRect; // the 23 bar rows, names and words included
    double rowHeight = 0.0;
    // The axis: 0 % at axisLeft, its end at axisLeft + axisWidth.
    double axisLeft = 0.0;
    double axisWidth = 0.0;
    std::array<QRectF, kAdequacyBars> tracks;       // where each bar, its marks and its arrow may be drawn
    std::array<QRectF, kAdequacyBars> percentTexts; // each row's percentage as drawn
    std::array<QRectF, kAdequacyBars> figures; // each row's bar with its marks, and its percentage column
    std::array<QRectF, kAdequacyBars> words;   // each row's word column
    QRectF legendRect;
    QRectF checksRect; // the checks and the cost, with their heading or rule
};
// Where `percent` lies on the drawn axis (clamped to its ends).
double adequacyAxisX(const AdequacyGeometry& geometry, double percent);

AdequacyGeometry paintAdequacy(QPainter& painter, const QRectF& rect, const AdequacyReport& report,
                               const AdequacyPaintOptions& options);

// What a change of one bar row, or of the checks, asks a widget to repaint: the row's bar and percentage
// (its word, when the word changed; the checks) with the reach of their marks and edges into what lies
// beside them. The bar names never change and are not drawn again. A drawing restricted to such an area
// (exposed) draws in it what the whole drawing draws there.
QRect adequacyFigureArea(const AdequacyGeometry& geometry, int slot);
QRect adequacyWordArea(const AdequacyGeometry& geometry, int slot);
QRect adequacyChecksArea(const AdequacyGeometry& geometry);

// The slot whose bar row holds `point`; empty outside the bars.
std::optional<int> adequacyBarAt(const AdequacyGeometry& geometry, const QPointF& point);

// Zone colours and the word shown beside a bar (부족, 근접, 충족, 많음, 참고 초과, 과잉, 체중 증가, 자료
// 부족, 계산 안 함).
QColor zoneColour(Zone zone);
QString zoneScreenWord(const NutrientAdequacy& line);
// Whether a check is drawn as a problem.
QColor verdictColour(Verdict verdict);

// The lines about one nutrient: its supply and requirement, where it comes from (kg × content = amount,
// share), the feeds with unknown values, the limit, and the plain note with its source. Plain text.
QString adequacyDetailText(const AdequacyReport& report, int slot);

} // namespace tavolin
