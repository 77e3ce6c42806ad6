#include "core/store/tables.h"

#include "core/nutrition/nutrients.h"
#include "core/store/database.h"

#include <stdexcept>

namespace tavolin {

namespace {

constexpr const char* kNoDate = "'9999-01-01'";

std::vector<TableDefinition> makeTables() {
    using T = ColumnType;
    TableDefinition horses{
        "개체",
        {
            {"번호", T::Integer},
            {"마명", T::Text},
            {"마번", T::Text}, // kept as typed: studbook numbers keep leading zeros and letters
            {"말종류", T::Integer, true, "3"},
            {"생년월일", T::Text, true},
            {"월령", T::Integer, true, "0"},
            {"말상태", T::Integer, true, "0"},
            {"임신시도", T::Boolean, true, "0"},
            {"종부일1", T::Text, true, kNoDate},
            {"분만일", T::Text, true, kNoDate},
            {"이유일", T::Text, true, kNoDate},
            // The saved ration as the releases before 사양구성 wrote it; kept as it was at the move and
            // neither read nor written since.
            {"특이사항", T::Text},
            {"체중", T::Real, false, nullptr, 2},
            {"급여횟수", T::Integer, true, "2", 2},
            {"성별", T::Integer, false, nullptr, 2},
            {"사양단계", T::Integer, false, nullptr, 4},
            {"사양수준", T::Integer, false, nullptr, 4},
            {"마방", T::Text, false, nullptr, 4},
            // Raised by every write that changes the horse's own fields, and by every write of its ration.
            {"버전", T::Integer, true, "0", 5},
            {"사양버전", T::Integer, true, "0", 5},
        },
        "번호"};

    TableDefinition feeds{"사료",
                          {
                              {"번호", T::Integer, false, nullptr, 5},
                              {"사료명", T::Text, true, "''"},
                              {"사료종류", T::Integer, true, "1"},
                          },
                          "번호"};
    for (const auto& n : kCatalogueNutrients)
        feeds.columns.push_back({n.column, T::Real, true, "0"});
    feeds.columns.push_back({"고정", T::Boolean, true, "0"});
    feeds.columns.push_back({"건물", T::Real, false, nullptr, 2});
    feeds.columns.push_back({"전분", T::Real, false, nullptr, 2});
    feeds.columns.push_back({"단가", T::Real, false, nullptr, 2});
    feeds.columns.push_back({"미분석", T::Text, true, "''", 2});
    feeds.columns.push_back({"일일최대", T::Real, false, nullptr, 4});
    feeds.columns.push_back({"버전", T::Integer, true, "0", 5});

    TableDefinition help{"도움말", {{"번호", T::Integer, false, nullptr, 5}, {"도움", T::Text}}, "번호"};

    TableDefinition history{"사양이력",
                            {
                                {"번호", T::Integer, false, nullptr, 3},
                                {"개체", T::Integer, true, nullptr, 3},
                                {"저장일시", T::Text, true, nullptr, 3},
                                {"사양단계", T::Integer, true, nullptr, 3},
                                {"사양수준", T::Integer, true, nullptr, 3},
                                {"체중", T::Real, true, nullptr, 3},
                                {"월령", T::Integer, true, nullptr, 3},
                                {"사료", T::Text, true, "''", 3},
                                {"일일비용", T::Real, false, nullptr, 3},
                                {"가격없는사료", T::Integer, true, "0", 3},
                                {"가소화에너지", T::Real, false, nullptr, 3},
                                {"조단백질", T::Real, false, nullptr, 3},
                                {"부적합", T::Integer, false, nullptr, 3},
                            },
                            "번호",
                            {},
                            {{"사양이력_개체", {"개체", "번호"}}},
                            3};

    TableDefinition weights{"체중기록",
                            {
                                {"번호", T::Integer, false, nullptr, 3},
                                {"개체", T::Integer, true, nullptr, 3},
                                {"측정일", T::Text, true, nullptr, 3},
                                {"체중", T::Real, true, nullptr, 3},
                                {"흉위", T::Real, false, nullptr, 3},
                                {"체장", T::Real, false, nullptr, 3},
                                {"방법", T::Integer, true, "0", 3},
                            },
                            "번호",
                            {},
                            {{"체중기록_개체", {"개체", "측정일"}}},
                            3};

    // A horse's saved ration, one row per filled slot: the feed by its key, the amount exactly as typed.
    TableDefinition rations{"사양구성",
                            {
                                {"개체", T::Integer, true, nullptr, 5},
                                {"사료", T::Integer, true, nullptr, 5},
                                {"순서", T::Integer, true, nullptr, 5},
                                {"투입량", T::Text, true, "''", 5},
                            },
                            nullptr,
                            {"개체", "순서"},
                            {},
                            5,
                            true};

    // The layout version, one row, in a table both engines have.
    TableDefinition version{"스키마", {{"버전", T::Integer, true, nullptr, 5}}, nullptr, {}, {}, 5};

    // Who changed what, written by the triggers of changelog.cpp only; read by an object's last change
    // (대상, 키) and whole, oldest first.
    TableDefinition changes{"변경기록",
                            {
                                {"번호", T::Integer, false, nullptr, 6},
                                {"일시", T::Text, true, "''", 6},
                                {"사용자", T::Text, true, "''", 6},
                                {"대상", T::Text, true, "''", 6},
                                {"키", T::Text, true, "''", 6},
                                {"내용", T::Text, true, "''", 6},
                            },
                            "번호",
                            {},
                            {{"변경기록_대상", {"대상", "키", "번호"}}},
                            6};

    return {std::move(horses),  std::move(feeds),   std::move(help),    std::move(history),
            std::move(weights), std::move(rations), std::move(version), std::move(changes)};
}

const char* typeName(ColumnType type, SqlDialect dialect) {
    const bool sqlite = dialect == SqlDialect::Sqlite;
    switch (type) {
    case ColumnType::Integer:
        return sqlite ? "INTEGER" : "bigint";
    case ColumnType::Real:
        return sqlite ? "REAL" : "double precision";
    case ColumnType::Text:
        return sqlite ? "TEXT" : "text";
    case ColumnType::Boolean:
        return sqlite ? "BOOLEAN" : "smallint";
    }
    return "";
}

} // namespace

const ColumnDefinition* TableDefinition::column(const std::string& wanted) const {
    for (const auto& c : columns)
        if (sameColumnName(c.name, wanted))
            return &c;
    return nullptr;
}

const std::vector<TableDefinition>& storeTables() {
    static const std::vector<TableDefinition> tables = makeTables();
    return tables;
}

const TableDefinition& storeTable(const std::string& name) {
    for (const auto& table : storeTables())
        if (name == table.name)
            return table;
    throw std::out_of_range("no table " + name);
}

bool ownerWritesOnly(std::string_view table) {
    return table == "스키마" || table == "변경기록";
}

std::string columnDefinition(const TableDefinition& table, const ColumnDefinition& column,
                             SqlDialect dialect) {
    std::string sql = quoteIdentifier(column.name) + " ";
    if (table.generatedKey && sameColumnName(column.name, table.generatedKey))
        return sql + (dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                    : "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    sql += typeName(column.type, dialect);
    if (column.notNull)
        sql += " NOT NULL";
    if (column.defaultValue) {
        sql += " DEFAULT ";
        sql += column.defaultValue;
    }
    return sql;
}

std::vector<std::string> createStatements(const TableDefinition& table, SqlDialect dialect,
                                          const std::string& as) {
    std::string create = "CREATE TABLE " + quoteIdentifier(as.empty() ? table.name : as) + " (";
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        create += (c ? ", " : "") + columnDefinition(table, table.columns[c], dialect);
    if (!table.compositeKey.empty()) {
        create += ", PRIMARY KEY (";
        for (std::size_t c = 0; c < table.compositeKey.size(); ++c)
            create += (c ? ", " : "") + quoteIdentifier(table.compositeKey[c]);
        create += ")";
    }
    create += ")";
    if (table.clustered && dialect == SqlDialect::Sqlite)
        create += " WITHOUT ROWID";
    std::vector<std::string> statements{create};
    if (!as.empty())
        return statements;
    for (const auto& index : table.indexes) {
        std::string sql =
            "CREATE INDEX " + quoteIdentifier(index.name) + " ON " + quoteIdentifier(table.name) + " (";
        for (std::size_t c = 0; c < index.columns.size(); ++c)
            sql += (c ? ", " : "") + quoteIdentifier(index.columns[c]);
        statements.push_back(sql + ")");
    }
    return statements;
}

} // namespace tavolin
