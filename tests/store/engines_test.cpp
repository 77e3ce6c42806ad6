// The store's SQL on both engines: a data file and a throw-away PostgreSQL server.

#include "core/store/database.h"
#include "core/store/postgres.h"
#include "core/store/tables.h"
#include "support/engines.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// One column of each logical type behind a generated key.
const TableDefinition& sampleTable() {
    using T = ColumnType;
    static const TableDefinition table{
        "시험",
        {{"번호", T::Integer}, {"정수", T::Integer}, {"실수", T::Real}, {"글", T::Text}, {"예", T::Boolean}},
        "번호"};
    return table;
}

class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    // The SQLite run gets a file in the fixture's temporary directory. The PostgreSQL run gets a
    // fresh database on the shared cluster, so no test sees another's tables. If the cluster can't
    // be had, the test is skipped before its body runs and m_db stays empty.
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            m_db = std::make_unique<Database>(m_dir.file("horse.db"), Database::Mode::ReadWriteCreate);
            return;
        }
        std::string whyNot;
        PgCluster* cluster = PgCluster::shared(whyNot);
        if (!cluster)
            GTEST_SKIP() << whyNot;
        m_db = std::make_unique<Database>(openPostgres(cluster->createDatabase()));
    }

    Database& db() { return *m_db; }
    // Chooses the SQL flavour that createStatements renders for, from the engine under test.
    SqlDialect dialect() const {
        return GetParam() == Engine::Sqlite ? SqlDialect::Sqlite : SqlDialect::Postgres;
    }
    // A table may need several statements; they run in the order given.
    void create(const TableDefinition& table) {
        for (const auto& sql : createStatements(table, dialect()))
            db().exec(sql);
    }
    // Only 정수 is bound and the key is read back through RETURNING, so the caller learns the
    // generated key the same way on both engines.
    std::int64_t insertSample(std::int64_t number) {
        Statement insert = db().prepare("INSERT INTO \"시험\" (\"정수\") VALUES (?1) RETURNING \"번호\"");
        insert.bind(1, number);
        return toInt(insert.runReturning());
    }
    // The 정수 of every sample row, by key.
    std::vector<std::int64_t> sampleNumbers() {
        // Ordering by the generated key gives insertion order, because new keys only grow.
        Statement select = db().prepare("SELECT \"정수\" FROM \"시험\" ORDER BY \"번호\"");
        std::vector<std::int64_t> out;
        while (select.step())
            out.push_back(toInt(select.column(0)));
        return out;
    }

private:
    TempDir m_dir;
    std::unique_ptr<Database> m_db;
};

// The value a column's DEFAULT literal gives back, typed as the column reads.
Value defaultValue(const ColumnDefinition& column) {
    // Only called for columns that have a default. A quoted literal gives the text between its
    // quotes, for example "'A'" gives "A". Otherwise a Real column parses as a double and every
    // other type, Boolean included, as a 64-bit integer.
    const std::string literal = column.defaultValue;
    if (literal.front() == '\'')
        return literal.substr(1, literal.size() - 2);
    if (column.type == ColumnType::Real)
        return std::stod(literal);
    return static_cast<std::int64_t>(std::stoll(literal));
}

// A Boolean is given as the integer 1, the form in which it reads back. A type outside the switch
// falls through to an empty Value.
Value givenValue(ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        return std::int64_t{7};
    case ColumnType::Real:
        return 2.5;
    case ColumnType::Text:
        return std::string("말");
    case ColumnType::Boolean:
        return std::int64_t{1};
    }
    return {};
}

} // namespace

// All tables are created before any insert, so a table's row never waits on another table's
// creation.
TEST_P(EngineTest, EveryStoreTableIsMadeFromItsRenderingAndReadsBackTyped) {
    for (const auto& table : storeTables())
        create(table);
    for (const auto& table : storeTables()) {
        SCOPED_TRACE(table.name);
        // A row naming only what has neither a default nor room for NULL; the rest come from the layout.
        std::vector<const ColumnDefinition*> given;
        // Only NOT NULL columns without a default must be supplied; everything else is left to the
        // column layout.
        for (const auto& column : table.columns)
            if (column.notNull && !column.defaultValue)
                given.push_back(&column);
        std::string names;
        std::string places;
        for (std::size_t i = 0; i < given.size(); ++i) {
            names += (i ? ", " : "") + quoteIdentifier(given[i]->name);
            // Placeholders are numbered from 1, so two given columns give "?1, ?2".
            places += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        // A table whose columns all have a default or allow NULL gets DEFAULT VALUES, since an
        // empty column list is not valid.
        Statement insert =
            db().prepare("INSERT INTO " + quoteIdentifier(table.name) +
                         (given.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + places + ")"));
        for (std::size_t i = 0; i < given.size(); ++i)
            insert.bind(static_cast<int>(i + 1), givenValue(given[i]->type));
        // An INSERT without RETURNING yields no row, so step() is false while changes() still
        // reports the one row written.
        EXPECT_FALSE(insert.step());
        EXPECT_EQ(insert.changes(), 1);

        std::string all;
        for (const auto& column : table.columns)
            all += (all.empty() ? "" : ", ") + quoteIdentifier(column.name);
        Statement select = db().prepare("SELECT " + all + " FROM " + quoteIdentifier(table.name));
        ASSERT_TRUE(select.step());
        ASSERT_EQ(select.columnCount(), static_cast<int>(table.columns.size()));
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const auto& column = table.columns[i];
            SCOPED_TRACE(std::string(column.name));
            const int index = static_cast<int>(i);
            EXPECT_EQ(select.columnName(index), column.name);
            const Value value = select.column(index);
            // Each table starts empty, so the generated key of its first row is 1.
            if (table.generatedKey && column.name == table.generatedKey)
                EXPECT_EQ(value, Value(std::int64_t{1}));
            else if (column.notNull && !column.defaultValue)
                EXPECT_EQ(value, givenValue(column.type));
            else if (column.defaultValue)
                EXPECT_EQ(value, defaultValue(column));
            else
                EXPECT_TRUE(isNull(value));
        }
        // Exactly one row may exist, or the insert was counted wrongly.
        EXPECT_FALSE(select.step());
    }
}

TEST_P(EngineTest, ValuesOfEveryTypeComeBackExactlyAsBound) {
    create(sampleTable());
    const Value none = std::monostate{};
    using I = std::int64_t;
    // The rows probe the edges of each type: both int64 limits, a subnormal and the largest
    // double, and quotes and a newline inside text. They also hold text that looks like a number
    // or a placeholder ("1e5", "0.1", "?1") and an empty string, which must stay distinct from
    // NULL.
    const std::vector<std::vector<Value>> rows = {
        {I{std::numeric_limits<I>::max()}, 0.1, std::string("귀리 '압착' \"2호\""), I{1}},
        {I{std::numeric_limits<I>::min()}, 1e-300, std::string(), I{0}},
        {I{-1}, 1.0 / 3.0, std::string("?1 물음표, 줄\n바꿈"), none},
        {I{0}, std::numeric_limits<double>::max(), std::string("1e5"), I{1}},
        {I{42}, std::numeric_limits<double>::denorm_min(), std::string("마방 A-10"), I{0}},
        {I{-7}, -2.5, std::string("0.1"), I{1}},
        // Left unbound after reset(): every value NULL.
        {none, none, none, none},
    };
    Statement insert = db().prepare("INSERT INTO \"시험\" (\"정수\", \"실수\", \"글\", \"예\") VALUES (?1, "
                                    "?2, ?3, ?4) RETURNING \"번호\"");
    for (const auto& row : rows) {
        insert.reset();
        // NULL cells are left unbound. Row 3's 예 is NULL right after row 2 bound 0 there, so the
        // test also shows that reset() drops the previous row's bindings.
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!isNull(row[c]))
                insert.bind(static_cast<int>(c + 1), row[c]);
        insert.runReturning();
    }

    Statement select =
        db().prepare("SELECT \"정수\", \"실수\", \"글\", \"예\" FROM \"시험\" ORDER BY \"번호\"");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(select.step());
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(select.column(static_cast<int>(c)), rows[r][c]) << "column " << c;
    }
    EXPECT_FALSE(select.step());

    // Placeholders inside quoted text and names are text, not parameters.
    Statement quoted =
        db().prepare("SELECT \"글\" || '?2 그대로' AS \"왜?1\" FROM \"시험\" WHERE \"정수\" = ?1");
    // Only the ?1 outside quotes is a parameter, so one bind suffices. Row 42's text "마방 A-10"
    // joined to the literal gives the expected "마방 A-10?2 그대로".
    quoted.bind(1, I{42});
    ASSERT_TRUE(quoted.step());
    EXPECT_EQ(quoted.columnName(0), "왜?1");
    EXPECT_EQ(quoted.column(0), Value(std::string("마방 A-10?2 그대로")));
}

TEST_P(EngineTest, NewKeysOnlyGrowAndWritesCountTheirRows) {
    create(sampleTable());
    const std::int64_t first = insertSample(1);
    const std::int64_t second = insertSample(2);
    const std::int64_t third = insertSample(3);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);

    Statement update = db().prepare("UPDATE \"시험\" SET \"예\" = 1 WHERE \"정수\" >= ?1");
    update.bind(1, std::int64_t{2});
    // 정수 >= 2 matches the rows holding 2 and 3, so two rows change.
    EXPECT_FALSE(update.step());
    EXPECT_EQ(update.changes(), 2);

    Statement remove = db().prepare("DELETE FROM \"시험\" WHERE \"번호\" = ?1");
    remove.bind(1, third);
    remove.step();
    EXPECT_EQ(remove.changes(), 1);
    remove.reset();
    remove.bind(1, third);
    // The same key deleted a second time matches nothing. changes() counts this execution only,
    // not the earlier delete.
    remove.step();
    EXPECT_EQ(remove.changes(), 0);

    Statement read = db().prepare("SELECT \"번호\" FROM \"시험\"");
    while (read.step()) {
    }
    // A SELECT reports no changes, whatever the statements before it wrote.
    EXPECT_EQ(read.changes(), 0);

    // A deleted record's key is never handed out again: old references must not find a new record.
    EXPECT_GT(insertSample(4), third);
}

TEST_P(EngineTest, TransactionsCommitRollBackAndNestAsSavepoints) {
    create(sampleTable());
    {
        Transaction transaction(db());
        insertSample(1);
        transaction.commit();
    }
    try {
        // The exception destroys the Transaction without commit. That rolls back the insert of 2
        // and leaves no transaction open.
        Transaction transaction(db());
        insertSample(2);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sampleNumbers(), (std::vector<std::int64_t>{1}));

    {
        Transaction outer(db());
        EXPECT_TRUE(db().inTransaction());
        insertSample(3);
        {
            // This inner transaction ends without commit, so 4 is undone while the outer
            // transaction keeps 3.
            Transaction inner(db());
            insertSample(4);
        }
        // A write the server refuses inside a nested transaction undoes that one only.
        try {
            Transaction inner(db());
            insertSample(5);
            // MIN of the existing keys is reinserted as an explicit key, which forces a unique
            // violation. The error unwinds only this inner level, discarding 5, and the outer
            // transaction still accepts 6 and commits. On PostgreSQL this works only if inner
            // levels are savepoints, since an error otherwise aborts the whole transaction.
            Statement duplicate =
                db().prepare("INSERT INTO \"시험\" (\"번호\") SELECT MIN(\"번호\") FROM \"시험\"");
            duplicate.step();
            ADD_FAILURE() << "a second row with the same key was stored";
        } catch (const StoreError& error) {
            EXPECT_EQ(sqlState(error), "23505") << error.detail();
        }
        insertSample(6);
        outer.commit();
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sampleNumbers(), (std::vector<std::int64_t>{1, 3, 6}));
}

TEST_P(EngineTest, AUniqueViolationIsAStoreErrorWithSqlState23505) {
    create(storeTable("사양구성"));
    Statement insert =
        db().prepare("INSERT INTO \"사양구성\" (\"개체\", \"사료\", \"순서\") VALUES (?1, ?2, ?3)");
    const auto add = [&](std::int64_t feed, std::int64_t slot) {
        insert.reset();
        // bind returns the statement, so the three bindings chain.
        insert.bind(1, std::int64_t{1}).bind(2, feed).bind(3, slot);
        insert.step();
    };
    add(10, 0);
    try {
        // Same horse and slot but a different feed: this fails, so uniqueness covers horse and
        // slot and not the feed.
        add(11, 0);
        FAIL() << "the same horse and slot were stored twice";
    } catch (const StoreError& error) {
        EXPECT_EQ(sqlState(error), "23505");
        EXPECT_FALSE(error.detail().empty());
        EXPECT_FALSE(std::string(error.what()).empty());
    }
    // Outside a transaction the connection goes on as before.
    add(12, 1);
    Statement count = db().prepare("SELECT COUNT(*) FROM \"사양구성\"");
    ASSERT_TRUE(count.step());
    // Two rows remain, (10, slot 0) and (12, slot 1); the refused row left nothing behind.
    EXPECT_EQ(toInt(count.column(0)), 2);
}

// Each test above runs once per engine, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, bothEngines(), engineName);
