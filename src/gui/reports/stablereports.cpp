#include "gui/reports/stablereports.h"

#include "core/nutrition/adequacy.h"
#include "core/stable/stallorder.h"
#include "gui/reports/reportframe.h"
#include "gui/reports/reportpreview.h"

#include <array>

namespace tavolin {

namespace {

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kCellInset = 30;
constexpr double kBodyPoints = 8;
constexpr int kHeaderTop = 1250;
constexpr int kHeaderHeight = 420;

struct Column {
    const char16_t* heading;
    const char16_t* field;
    int width;
    Qt::Alignment alignment;
};

// Lays the columns out from the frame's left edge: a heading in the page header, a field in the detail
// band; gives the right edge.
int addColumns(ReportLayout& report, const Column* columns, std::size_t count, int detailHeight,
               int headerTop = kHeaderTop) {
    auto& header = report.pageHeader.items;
    auto& detail = report.detail.items;
    int x = kFrameLeft;
    for (std::size_t c = 0; c < count; ++c) {
        const Column& column = columns[c];
        const QString field = QString::fromUtf16(column.field);
        const QRect cell(x + kCellInset, 0, column.width - 2 * kCellInset, 0);
        ReportItem heading =
            reportLabel(QStringLiteral("lblHeading%1").arg(field),
                        QRect(cell.left(), headerTop, cell.width(), kHeaderHeight),
                        QString::fromUtf16(column.heading), kBodyPoints, Qt::AlignCenter, true);
        heading.wordWrap = true;
        header.push_back(heading);
        ReportItem item = reportField(QStringLiteral("txt%1").arg(field),
                                      QRect(cell.left(), 15, cell.width(), detailHeight - 40), field,
                                      kBodyPoints, column.alignment, false);
        item.wordWrap = true;
        detail.push_back(item);
        x += column.width;
    }
    header.push_back(reportRule(QRect(kFrameLeft, headerTop - 40, x - kFrameLeft, 20)));
    header.push_back(reportRule(QRect(kFrameLeft, headerTop + kHeaderHeight + 20, x - kFrameLeft, 20)));
    detail.push_back(reportRule(QRect(kFrameLeft, detailHeight - 10, x - kFrameLeft, 6)));
    return x;
}

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

constexpr int kBarnDetailHeight = 520;
const std::array<Column, 6> kBarnColumns{{
    {u"마방", u"마방", 900, kCentre},
    {u"마번", u"마번", 800, kCentre},
    {u"마명", u"마명", 1900, kLeft},
    {u"사양단계", u"사양단계", 1600, kLeft},
    {u"급여", u"급여횟수", 700, kCentre},
    {u"사료와 1회 급여량", u"급여량", 10400, kLeft},
}};

const std::array<Column, 6> kPurchaseColumns{{
    {u"사료명", u"사료명", 4600, kLeft},
    {u"일일 (kg)", u"일일", 1700, kRight},
    {u"7일 (kg)", u"칠일", 1700, kRight},
    {u"30일 (kg)", u"삼십일", 1900, kRight},
    {u"단가 (원/kg)", u"단가", 1700, kRight},
    {u"30일 비용 (원)", u"비용", 2300, kRight},
}};

QString kg(double value) {
    return fromStd(formatDecimal(value, 2));
}

QString won(const std::optional<double>& value) {
    return value ? fromStd(formatDecimal(*value, 0)) : QStringLiteral("가격 없음");
}

} // namespace

QString barnSheetFeeds(const OverviewRow& row) {
    if (!row.hasRation)
        return QStringLiteral("저장된 사양 없음");
    // A feed and its amount stay on one line: the blanks inside an item do not break, only the
    // separators between items do.
    QStringList parts;
    for (const OverviewFeed& feed : row.feeds) {
        QString part = fromStd(feed.name()) + QLatin1Char(' ') +
                       fromStd(perMealText(feed.dailyKg, row.mealsPerDay, feed.pasture));
        part.replace(QLatin1Char(' '), QChar(0x00A0));
        parts << part;
    }
    return parts.join(QStringLiteral("  ·  "));
}

QString barnSheetFilterLine(const QStringList& filters, int stableHorses, int printedHorses) {
    return QStringLiteral("필터: %1 — %2마리 중 %3마리")
        .arg(filters.join(QStringLiteral(", ")))
        .arg(stableHorses)
        .arg(printedHorses);
}

ReportLayout barnSheetLayout(const QString& filterLine) {
    ReportLayout report = reportFrame(QStringLiteral("rpt급여표"), QStringLiteral("급여표"),
                                      kHeaderTop + kHeaderHeight + 80, kBarnDetailHeight);
    const int right = addColumns(report, kBarnColumns.data(), kBarnColumns.size(), kBarnDetailHeight);
    if (!filterLine.isEmpty())
        report.pageHeader.items.push_back(
            reportLabel(QStringLiteral("lblFilter"),
                        QRect(kFrameLeft + 5000, kFrameDateTop, right - kFrameLeft - 5000, kFrameDateHeight),
                        filterLine, 9, kRight, true));
    return report;
}

ReportData barnSheetData(const std::vector<OverviewRow>& rows) {
    ReportData data({"마방", "마번", "마명", "사양단계", "급여횟수", "급여량"});
    for (const OverviewRow& row : inStallOrder(rows))
        data.addRow({row.stall, row.number, row.name, row.stageText, std::to_string(row.mealsPerDay) + "회",
                     barnSheetFeeds(row).toStdString()});
    return data;
}

ReportLayout purchaseListLayout(const PurchaseList& list) {
    constexpr int kDetail = 380;
    ReportLayout report = reportFrame(QStringLiteral("rpt사료구매목록"), QStringLiteral("사료 구매 목록"),
                                      kHeaderTop + kHeaderHeight + 80, kDetail);
    const int right = addColumns(report, kPurchaseColumns.data(), kPurchaseColumns.size(), kDetail);
    report.pageHeader.items.push_back(
        reportLabel(QStringLiteral("lblHorses"),
                    QRect(kFrameLeft + 5000, kFrameDateTop, right - kFrameLeft - 5000, kFrameDateHeight),
                    QStringLiteral("사양이 저장된 말 %1두의 합계").arg(list.horses), 9, kRight));

    // The stable's total under the last row, in the columns of the list.
    ReportBand& footer = report.reportFooter;
    footer.height = 1300;
    footer.items.clear();
    footer.items.push_back(reportRule(QRect(kFrameLeft, 20, right - kFrameLeft, 20)));
    const bool anyPriced = list.unpricedFeeds < static_cast<int>(list.lines.size());
    const QString totals[] = {QStringLiteral("합계"),
                              kg(list.dailyKg),
                              kg(list.dailyKg * 7),
                              kg(list.dailyKg * 30),
                              QString(),
                              anyPriced ? fromStd(formatDecimal(list.dailyCost * 30, 0))
                                        : QStringLiteral("가격 없음")};
    int x = kFrameLeft;
    for (std::size_t c = 0; c < kPurchaseColumns.size(); ++c) {
        footer.items.push_back(
            reportLabel(QStringLiteral("lblTotal%1").arg(c),
                        QRect(x + kCellInset, 80, kPurchaseColumns[c].width - 2 * kCellInset, 330), totals[c],
                        9, kPurchaseColumns[c].alignment, true));
        x += kPurchaseColumns[c].width;
    }
    QStringList notes;
    if (list.unpricedFeeds > 0)
        notes << QStringLiteral(
                     "가격 없는 사료 %1종은 비용에 들어 있지 않습니다 (사료 창에서 단가를 넣으십시오).")
                     .arg(list.unpricedFeeds);
    if (list.pastureLeftOut)
        notes << QStringLiteral("방목초지는 사서 주는 사료가 아니어서 목록에서 뺐습니다.");
    if (list.lines.empty())
        notes << QStringLiteral("사양이 저장된 말이 없습니다.");
    footer.items.push_back(reportLabel(QStringLiteral("lblNotes"),
                                       QRect(kFrameLeft + kCellInset, 480, right - kFrameLeft, 700),
                                       notes.join(QLatin1Char('\n')), 9, Qt::AlignLeft | Qt::AlignTop));
    footer.items.back().wordWrap = true;
    return report;
}

ReportData purchaseListData(const PurchaseList& list) {
    ReportData data({"사료명", "일일", "칠일", "삼십일", "단가", "비용"});
    for (const PurchaseLine& line : list.lines)
        data.addRow({line.feed, kg(line.dailyKg).toStdString(), kg(line.kgFor(7)).toStdString(),
                     kg(line.kgFor(30)).toStdString(),
                     line.priceWonPerKg ? formatDecimal(*line.priceWonPerKg, 0) : std::string("가격 없음"),
                     won(line.costFor(30)).toStdString()});
    return data;
}

void showBarnSheet(QWidget* parent, const std::vector<OverviewRow>& rows, const QString& filterLine) {
    previewReport(parent, barnSheetLayout(filterLine), barnSheetData(rows));
}

void showPurchaseList(QWidget* parent, const PurchaseList& list) {
    previewReport(parent, purchaseListLayout(list), purchaseListData(list));
}

bool exportBarnSheetPdf(const std::vector<OverviewRow>& rows, const QString& path, QString* error,
                        const QString& filterLine) {
    return writeReportPdf(barnSheetLayout(filterLine), barnSheetData(rows), path, error);
}

bool exportPurchaseListPdf(const PurchaseList& list, const QString& path, QString* error) {
    return writeReportPdf(purchaseListLayout(list), purchaseListData(list), path, error);
}

} // namespace tavolin
