#pragma once

#include "core/store/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// The rows a report prints, handed to it when it is printed: values by column, columns found by name
// without regard to letter case, as the store does.
class ReportData {
public:
    ReportData() = default;
    explicit ReportData(std::vector<std::string> columns);

    const std::vector<std::string>& columns() const { return m_columns; }
    std::optional<std::size_t> columnIndex(std::string_view column) const;

    // Appends a row; missing trailing values are empty.
    void addRow(std::vector<Value> values);
    std::size_t rowCount() const { return m_rows.size(); }
    const std::vector<Value>& row(std::size_t index) const { return m_rows[index]; }

private:
    std::vector<std::string> m_columns;
    std::vector<std::vector<Value>> m_rows;
};

} // namespace tavolin
