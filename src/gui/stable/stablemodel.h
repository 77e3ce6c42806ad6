#pragma once

#include "core/stable/stableoverview.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <array>
#include <vector>

namespace tavolin {

// The overview rows as a table: the columns of the overview file, the problem rows tinted with the reasons
// on hover. The sort role gives numbers as numbers; sortRanks gives the order the table sorts in.
class StableOverviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Id,
        Name,
        Number,
        Breed,
        Age,
        Stage,
        Weight,
        Feeds,
        Energy,
        Protein,
        Lowest,
        LowestPercent,
        Unsuitable,
        Cost,
        Stall,
        ColumnCount
    };
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kRowRole = Qt::UserRole + 1; // index into rows()

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<OverviewRow> rows);
    const std::vector<OverviewRow>& rows() const { return m_rows; }

    // Each row's place in the order of `column`: numbers as numbers, texts as the locale collates them
    // (an empty text first), the stall as the barn sheet walks the stalls; rows the column does not tell
    // apart share a place. Worked out on the first use after setRows, so that a sort compares two
    // integers instead of converting and collating two texts in every comparison.
    const std::vector<int>& sortRanks(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The reasons a row is among the horses to look at, one per line; empty for a horse without problem.
    static QString problemText(const OverviewRow& row);

private:
    std::vector<OverviewRow> m_rows;
    mutable std::array<std::vector<int>, ColumnCount> m_sortRanks; // empty until first asked for
};

// Filters by a name, number or stall text, a stage and "problems only"; sorts by the model's sortRanks.
class StableFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit StableFilterModel(QObject* parent = nullptr);

    void setText(const QString& text);
    void setStage(int stage); // −1: every stage
    void setProblemsOnly(bool on);
    // The filters set, as the barn sheet names them ("찾기 \"한라\"", "단계 경주마", "문제 있는 말만");
    // empty when every horse is shown.
    QStringList filterNames() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_text;
    int m_stage = -1;
    bool m_problemsOnly = false;
};

} // namespace tavolin
