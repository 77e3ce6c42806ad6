#include "gui/stable/stablemodel.h"

#include "core/horses/birthdate.h"
#include "core/nutrition/adequacy.h"
#include "core/nutrition/stagepanel.h"
#include "core/stable/stallorder.h"

#include <QBrush>
#include <QCollator>
#include <QCollatorSortKey>
#include <QColor>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace tavolin {

namespace {

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString percentText(const std::optional<double>& value) {
    return value ? fromStd(formatDecimal(*value, 1)) + QStringLiteral(" %") : QString();
}

// Empty values sort before every number.
double sortNumber(const std::optional<double>& value) {
    return value ? *value : -std::numeric_limits<double>::max();
}

bool isTextColumn(int column) {
    using C = StableOverviewModel::Column;
    return column == C::Name || column == C::Number || column == C::Breed || column == C::Stage ||
           column == C::Lowest;
}

// The text a text column shows.
std::string_view columnText(const OverviewRow& row, int column) {
    switch (column) {
    case StableOverviewModel::Name:
        return row.name;
    case StableOverviewModel::Number:
        return row.number;
    case StableOverviewModel::Breed:
        return breedLabel(row.breedCode);
    case StableOverviewModel::Stage:
        return row.stageText;
    default:
        return row.lowestName();
    }
}

// The number a number column sorts by.
double columnNumber(const OverviewRow& row, int column) {
    switch (column) {
    case StableOverviewModel::Id:
        return static_cast<double>(row.id);
    case StableOverviewModel::Age:
        return static_cast<double>(row.ageMonths);
    case StableOverviewModel::Weight:
        return row.bodyWeightKg;
    case StableOverviewModel::Feeds:
        return row.feedCount();
    case StableOverviewModel::Energy:
        return sortNumber(row.energyPercent);
    case StableOverviewModel::Protein:
        return sortNumber(row.proteinPercent);
    case StableOverviewModel::LowestPercent:
        return sortNumber(row.lowestPercent);
    case StableOverviewModel::Unsuitable:
        return row.hasRation ? row.unsuitableCount() : -1;
    case StableOverviewModel::Cost:
        return sortNumber(row.costPerDay);
    default:
        return 0.0;
    }
}

// Places 0, 1, … of the items 0..count−1 in the order `before` (a strict weak order); items neither
// before the other share a place.
template <typename Before> std::vector<int> ranksBy(std::size_t count, Before before) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), before);
    std::vector<int> ranks(count);
    int rank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && before(order[i - 1], order[i]))
            ++rank;
        ranks[static_cast<std::size_t>(order[i])] = rank;
    }
    return ranks;
}

// The order QString::localeAwareCompare gives, which the table sorted texts by: each distinct text is
// collated once, by the default locale's sort key.
std::vector<int> textRanks(const std::vector<OverviewRow>& rows, int column) {
    std::unordered_map<std::string_view, int> distinctOf;
    std::vector<int> rowDistinct;
    rowDistinct.reserve(rows.size());
    std::vector<QString> texts;
    for (const OverviewRow& row : rows) {
        const std::string_view text = columnText(row, column);
        const auto [at, added] = distinctOf.emplace(text, static_cast<int>(texts.size()));
        if (added)
            texts.push_back(fromStd(text));
        rowDistinct.push_back(at->second);
    }
    distinctOf = {};

    const QCollator collator;
    // In the C locale (or when the locale's collation could not be opened) the collator compares the
    // UTF-16 texts themselves, which its sort key (UTF-8 bytes, or nothing) does not match.
    const bool plain =
        collator.locale().language() == QLocale::C ||
        collator.sortKey(QStringLiteral("a")).compare(collator.sortKey(QStringLiteral("b"))) == 0;
    std::vector<int> distinctRanks;
    if (plain) {
        distinctRanks = ranksBy(texts.size(), [&](int a, int b) {
            return texts[static_cast<std::size_t>(a)] < texts[static_cast<std::size_t>(b)];
        });
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString& text : texts)
            keys.push_back(collator.sortKey(text));
        distinctRanks = ranksBy(texts.size(), [&](int a, int b) {
            const QString& ta = texts[static_cast<std::size_t>(a)];
            const QString& tb = texts[static_cast<std::size_t>(b)];
            if (ta.isEmpty() || tb.isEmpty())
                return ta.isEmpty() && !tb.isEmpty();
            return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
        });
    }
    std::vector<int> ranks;
    ranks.reserve(rows.size());
    for (const int distinct : rowDistinct)
        ranks.push_back(distinctRanks[static_cast<std::size_t>(distinct)]);
    return ranks;
}

const QColor kProblemTint(253, 232, 232);
const QColor kProblemText(176, 0, 32);

} // namespace

void StableOverviewModel::setRows(std::vector<OverviewRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    for (std::vector<int>& ranks : m_sortRanks)
        ranks = {};
    endResetModel();
}

const std::vector<int>& StableOverviewModel::sortRanks(int column) const {
    static const std::vector<int> none;
    if (column < 0 || column >= ColumnCount)
        return none;
    std::vector<int>& ranks = m_sortRanks[static_cast<std::size_t>(column)];
    if (ranks.size() == m_rows.size())
        return ranks;
    if (column == Stall) {
        ranks = ranksBy(m_rows.size(), [this](int a, int b) {
            return stallBefore(m_rows[static_cast<std::size_t>(a)], m_rows[static_cast<std::size_t>(b)]);
        });
    } else if (isTextColumn(column)) {
        ranks = textRanks(m_rows, column);
    } else {
        std::vector<double> numbers;
        numbers.reserve(m_rows.size());
        for (const OverviewRow& row : m_rows)
            numbers.push_back(columnNumber(row, column));
        ranks = ranksBy(m_rows.size(), [&numbers](int a, int b) {
            return numbers[static_cast<std::size_t>(a)] < numbers[static_cast<std::size_t>(b)];
        });
    }
    return ranks;
}

int StableOverviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StableOverviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString StableOverviewModel::problemText(const OverviewRow& row) {
    QStringList reasons;
    if (!row.hasRation)
        reasons << QStringLiteral("저장된 사양이 없습니다");
    if (row.unreadEntries > 0)
        reasons << QStringLiteral("저장된 사양 가운데 %1개 항목은 사료 목록에 없어 빠졌습니다")
                       .arg(row.unreadEntries);
    if (row.shortNutrients > 0)
        reasons << QStringLiteral("요구량의 90 %에 못 미치는 영양소 %1개").arg(row.shortNutrients);
    if (row.limitCrossings > 0)
        reasons << QStringLiteral("안전 상한을 넘은 영양소 %1개").arg(row.limitCrossings);
    if (row.failedChecks > 0)
        reasons << QStringLiteral("부적합 점검 항목 %1개 (건물·조사료·칼슘:인·1회 농후사료·1회 전분 가운데)")
                       .arg(row.failedChecks);
    return reasons.join(QLatin1Char('\n'));
}

QVariant StableOverviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const OverviewRow& row = m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == kRowRole)
        return index.row();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Id:
            return QString::number(row.id);
        case Name:
            return fromStd(row.name);
        case Number:
            return fromStd(row.number);
        case Breed:
            return fromStd(breedLabel(row.breedCode));
        case Age:
            return row.ageUnknown ? fromStd(kUnknownAgeText) : QStringLiteral("%1개월").arg(row.ageMonths);
        case Stage:
            return fromStd(row.stageText);
        case Weight:
            return fromStd(usedWeightText({row.bodyWeightKg, row.weightMeasured}));
        case Feeds:
            return row.hasRation ? QString::number(row.feedCount()) : QStringLiteral("사양 없음");
        case Energy:
            return percentText(row.energyPercent);
        case Protein:
            return percentText(row.proteinPercent);
        case Lowest:
            return fromStd(row.lowestName());
        case LowestPercent:
            return percentText(row.lowestPercent);
        case Unsuitable:
            return row.hasRation ? QString::number(row.unsuitableCount()) : QString();
        case Cost:
            if (!row.costPerDay)
                return row.hasRation ? QStringLiteral("가격 없음") : QString();
            return fromStd(formatDecimal(*row.costPerDay, 0)) + QStringLiteral(" 원") +
                   (row.unpricedFeeds > 0 ? QStringLiteral(" *") : QString());
        case Stall:
            return fromStd(row.stall);
        default:
            return {};
        }
    }
    if (role == kSortRole)
        return isTextColumn(column) || column == Stall ? data(index, Qt::DisplayRole)
                                                       : QVariant(columnNumber(row, column));
    if (role == Qt::TextAlignmentRole) {
        switch (column) {
        case Name:
        case Stage:
        case Lowest:
        case Breed:
        case Stall:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (role == Qt::BackgroundRole && row.problem)
        return QBrush(kProblemTint);
    if (role == Qt::ForegroundRole) {
        const bool fault =
            (column == LowestPercent && row.lowestPercent && *row.lowestPercent < kShortBelowPercent) ||
            (column == Unsuitable && row.hasRation && row.unsuitableCount() > 0) ||
            (column == Feeds && (!row.hasRation || row.unreadEntries > 0));
        if (fault)
            return QBrush(kProblemText);
    }
    if (role == Qt::ToolTipRole) {
        if (column == Cost && row.unpricedFeeds > 0)
            return QStringLiteral("가격 없는 사료 %1종은 비용에 들어 있지 않습니다").arg(row.unpricedFeeds);
        const QString problems = problemText(row);
        return problems.isEmpty() ? QVariant() : QVariant(problems);
    }
    return {};
}

QVariant StableOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char16_t* const titles[ColumnCount] = {
        u"번호",        u"마명",        u"마번",     u"말종류",       u"월령",
        u"사양단계",    u"체중",        u"사료수",   u"가소화에너지", u"조단백질",
        u"최저 영양소", u"최저 충족률", u"부적합수", u"일일 비용",    u"마방"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}

// ---------------------------------------------------------------------------------------------------

StableFilterModel::StableFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(StableOverviewModel::kSortRole);
    setDynamicSortFilter(false);
}

void StableFilterModel::setText(const QString& text) {
    m_text = text.trimmed();
    invalidateRowsFilter();
}

void StableFilterModel::setStage(int stage) {
    m_stage = stage;
    invalidateRowsFilter();
}

void StableFilterModel::setProblemsOnly(bool on) {
    m_problemsOnly = on;
    invalidateRowsFilter();
}

bool StableFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* model = static_cast<const StableOverviewModel*>(sourceModel());
    const OverviewRow& row = model->rows()[static_cast<std::size_t>(sourceRow)];
    if (m_problemsOnly && !row.problem)
        return false;
    if (m_stage >= 0 && row.stage != m_stage)
        return false;
    if (!m_text.isEmpty() && !QString::fromStdString(row.name).contains(m_text, Qt::CaseInsensitive) &&
        !QString::fromStdString(row.number).contains(m_text) &&
        !QString::fromStdString(row.stall).contains(m_text, Qt::CaseInsensitive))
        return false;
    return true;
}

bool StableFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto& ranks = static_cast<const StableOverviewModel*>(sourceModel())->sortRanks(left.column());
    return ranks[static_cast<std::size_t>(left.row())] < ranks[static_cast<std::size_t>(right.row())];
}

QStringList StableFilterModel::filterNames() const {
    QStringList names;
    if (!m_text.isEmpty())
        names << QStringLiteral("찾기 \"%1\"").arg(m_text);
    if (m_stage >= 0 && m_stage < static_cast<int>(kStageNames.size()))
        names << QStringLiteral("단계 ") + fromStd(kStageNames[static_cast<std::size_t>(m_stage)]);
    if (m_problemsOnly)
        names << QStringLiteral("문제 있는 말만");
    return names;
}

} // namespace tavolin
