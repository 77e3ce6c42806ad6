/*
 * Shows an adequacy report as a canvas of bars above a fixed-height, read-only detail box. The
 * canvas paints through paintAdequacy with its own paint cache. It stores the returned geometry in
 * the panel, where slotAt and showReport's repaint areas read it. showReport compares the new
 * report with the kept one and asks for a repaint of only what differs. Hover and clicks reach the
 * panel through pointAt and selectSlot, and refreshDetail fills the box from the hovered slot,
 * else the selected one.
 */
#include "gui/ration/adequacypanel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace tavolin {

namespace {
// Height of the detail box in text lines; a longer text scrolls inside it.
constexpr int kDetailLines = 4;
} // namespace

// The drawing of the panel: paints with paintAdequacy, reports the bar under the mouse.
class AdequacyCanvas : public QWidget {
public:
    explicit AdequacyCanvas(AdequacyPanel* panel) : QWidget(panel), m_panel(panel) {
        setObjectName(QStringLiteral("충족도그림"));
        setMouseTracking(true);
        // The drawing fills its whole rectangle: what lies beneath is not painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(360, 400);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    // The canvas is opaque, so it fills white itself before drawing. Only the event's region is
    // drawn, inset 4 px left and right and 2 px top and bottom. The returned geometry replaces the
    // panel's for later hit tests and repaint areas.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        AdequacyPaintOptions options;
        options.fontFamily = font().family();
        options.selectedSlot = m_panel->m_selected;
        options.horseLoaded = m_panel->m_horseLoaded;
        options.cache = &m_cache;
        options.exposed = event->region();
        m_panel->m_geometry =
            paintAdequacy(painter, QRectF(rect()).adjusted(4, 2, -4, -2), m_panel->m_report, options);
    }
    // Reports the slot under the cursor, which may be none, and shows that nutrient's detail as a
    // tooltip, or hides it away from the bars.
    void mouseMoveEvent(QMouseEvent* event) override {
        const auto slot = m_panel->slotAt(event->position().toPoint());
        m_panel->pointAt(slot);
        if (slot)
            QToolTip::showText(event->globalPosition().toPoint(),
                               adequacyDetailText(m_panel->m_report, *slot), this);
        else
            QToolTip::hideText();
    }
    // Clearing the hover lets the detail fall back to the selected slot.
    void leaveEvent(QEvent*) override { m_panel->pointAt(std::nullopt); }
    // A click on the selected bar clears the selection, and a click on another bar selects it. For
    // example, with 5 selected, clicking 5 gives none and clicking 7 gives 7. Clicks outside the
    // bars do nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (const auto slot = m_panel->slotAt(event->position().toPoint()))
            m_panel->selectSlot(m_panel->m_selected == slot ? std::nullopt : slot);
    }

private:
    AdequacyPanel* m_panel;
    // Kept for the canvas's lifetime, so repaints after each keystroke reuse laid-out text and
    // widths.
    AdequacyPaintCache m_cache;
};

AdequacyPanel::AdequacyPanel(QWidget* parent) : QGroupBox(QStringLiteral("영양 충족도"), parent) {
    setObjectName(QStringLiteral("영양충족도"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_canvas = new AdequacyCanvas(this);
    layout->addWidget(m_canvas, 1);
    // The detail has a fixed height and scrolls: a longer text never pushes the bars away from the
    // pointer that asked for it.
    m_detail = new QPlainTextEdit(this);
    m_detail->setObjectName(QStringLiteral("충족도설명"));
    m_detail->setReadOnly(true);
    m_detail->setFocusPolicy(Qt::ClickFocus); // not a stop of the window's tab order
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_detail->setBackgroundRole(QPalette::Window);
    m_detail->viewport()->setAutoFillBackground(false);
    // Line spacing times four, plus the document margin above and below.
    m_detail->setFixedHeight(m_detail->fontMetrics().lineSpacing() * kDetailLines +
                             2 * static_cast<int>(m_detail->document()->documentMargin()));
    layout->addWidget(m_detail);
    // Fills the box before the first report arrives.
    refreshDetail();
}

namespace {

// Whether the bar row of a nutrient is drawn alike for both lines: its figure, bar, word and limit.
bool drawnAlike(const NutrientAdequacy& a, const NutrientAdequacy& b) {
    // Only fields that change the drawn row are compared; a difference elsewhere asks for no
    // repaint.
    return a.percent == b.percent && a.zone == b.zone && a.overAdvisoryLimit == b.overAdvisoryLimit &&
           a.dailyLimit == b.dailyLimit && a.requirement == b.requirement &&
           a.limitAdvisory == b.limitAdvisory;
}

bool checksDrawnAlike(const AdequacyReport& a, const AdequacyReport& b) {
    for (std::size_t i = 0; i < a.checks.size(); ++i)
        if (a.checks[i].sentence != b.checks[i].sentence || a.checks[i].verdict != b.checks[i].verdict)
            return false;
    return true;
}

} // namespace

void AdequacyPanel::showReport(const AdequacyReport& report, bool horseLoaded) {
    // A keystroke changes some bars, figures and words and the checks: only they are drawn again. The rows'
    // height and columns follow from the panel's size and font alone.
    const bool whole = horseLoaded != m_horseLoaded || m_geometry.rowHeight <= 0.0;
    QRegion changed;
    if (!whole) {
        for (int slot = 0; slot < kAdequacyBars; ++slot) {
            const NutrientAdequacy& was = m_report.nutrients[static_cast<std::size_t>(slot)];
            const NutrientAdequacy& now = report.nutrients[static_cast<std::size_t>(slot)];
            if (!drawnAlike(was, now))
                changed += adequacyFigureArea(m_geometry, slot);
            // The word column is checked on its own, so a new figure with the same word leaves the
            // word untouched.
            if (was.zone != now.zone || zoneScreenWord(was) != zoneScreenWord(now))
                changed += adequacyWordArea(m_geometry, slot);
        }
        if (!checksDrawnAlike(m_report, report))
            changed += adequacyChecksArea(m_geometry);
    }
    // Replaced only after the old report has been compared.
    m_report = report;
    m_horseLoaded = horseLoaded;
    refreshDetail();
    // An identical report changes nothing and asks for no repaint.
    if (whole)
        m_canvas->update();
    else if (!changed.isEmpty())
        m_canvas->update(changed);
}

void AdequacyPanel::selectSlot(std::optional<int> slot) {
    m_selected = slot;
    refreshDetail();
    // The whole canvas is repainted, since the highlight may move between rows.
    m_canvas->update();
}

std::optional<int> AdequacyPanel::slotAt(const QPoint& point) const {
    return adequacyBarAt(m_geometry, QPointF(point));
}

QRect AdequacyPanel::barRowRect(int slot) const {
    const QRectF& bars = m_geometry.barsRect;
    // Row top is barsRect's top plus slot times rowHeight. For example, top 10, height 20 and slot
    // 3 give rows 70 to 90, rounded outward to whole pixels.
    return QRectF(bars.left(), bars.top() + slot * m_geometry.rowHeight, bars.width(), m_geometry.rowHeight)
        .toAlignedRect();
}

QString AdequacyPanel::detailText() const {
    return m_detail->toPlainText();
}

void AdequacyPanel::pointAt(std::optional<int> slot) {
    // Moves within the same row leave the detail alone.
    if (slot == m_hovered)
        return;
    m_hovered = slot;
    refreshDetail();
}

void AdequacyPanel::refreshDetail() {
    // The hovered slot wins over the selected one.
    const std::optional<int> slot = m_hovered ? m_hovered : m_selected;
    const QString text =
        m_horseLoaded && slot
            ? adequacyDetailText(m_report, *slot)
            : QStringLiteral("막대를 가리키거나 누르면 그 영양소를 주는 사료와 설명이 여기에 나옵니다.");
    // Unchanged text is not set again, so the box keeps its scroll position.
    if (text != m_detail->toPlainText())
        m_detail->setPlainText(text);
}

} // namespace tavolin
