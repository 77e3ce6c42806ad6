// The daily backups are copies of a data file, so these run on a file only; a server stable is backed up
// whole into a file with --copy-data (tests/store/copy_test.cpp).
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/value.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tavolin;
using namespace tavolin::test;
namespace fs = std::filesystem;

TEST(Backup, OnePerDayAndOnlyTheLastSevenKept) {
    TempStore store;
    addHorse(store.db(), {.name = "가", .ration = "0/5;"});
    for (int day = 1; day <= 9; ++day) {
        const auto result = dailyBackup(store.db(), ymd(2026, 12, day));
        EXPECT_TRUE(result.made);
    }
    // A second start on the same day keeps the morning's copy.
    addHorse(store.db(), {.name = "나"});
    const auto again = dailyBackup(store.db(), ymd(2026, 12, 9));
    EXPECT_FALSE(again.made);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(backupFolder(store.path())))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front(), "horse-2026-12-03.db");
    EXPECT_EQ(names.back(), "horse-2026-12-09.db");

    // The copy is a whole database with the records of its day.
    Database copy(again.path, Database::Mode::ReadOnly);
    Statement horses = copy.prepare("SELECT \"번호\" FROM \"개체\"");
    ASSERT_TRUE(horses.step());
    EXPECT_EQ(rationPositions(copy, toInt(horses.column(0))), "0/5;");
    EXPECT_FALSE(horses.step()); // one record
    Statement check = copy.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(toText(check.column(0)), "ok");
}

TEST(Backup, OtherFilesInTheFolderAreLeftAlone) {
    TempStore store;
    fs::create_directories(backupFolder(store.path()));
    const auto foreign = fs::path(backupFolder(store.path())) / "메모.txt";
    std::ofstream(foreign) << "x";
    for (int day = 1; day <= 8; ++day)
        dailyBackup(store.db(), ymd(2026, 11, day), 2);
    EXPECT_TRUE(fs::exists(foreign));
}

// A folder or file that cannot be used is a StoreError for the start-up message, never an exception of
// the file system that would end the program. (Tests may run as root, who reads every folder: a file
// where the folder should be and a link that points to itself stand in for an unreadable folder.)
TEST(Backup, AnUnusableFolderIsAStoreErrorAndTheDatabaseIsUntouched) {
    const struct {
        const char* label;
        void (*block)(const fs::path& folder);
    } cases[] = {
        {"a file where the folder should be", [](const fs::path& folder) { std::ofstream(folder) << "x"; }},
        {"today's backup a link to itself",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             fs::create_symlink("horse-2026-12-13.db", folder / "horse-2026-12-13.db");
         }},
        {"the folder a link to itself",
         [](const fs::path& folder) { fs::create_symlink(folder.filename(), folder); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempStore store;
        addHorse(store.db(), {.name = "가"});
        c.block(backupFolder(store.path()));
        try {
            dailyBackup(store.db(), ymd(2026, 12, 13));
            ADD_FAILURE() << "no error";
        } catch (const StoreError& error) {
            EXPECT_FALSE(std::string(error.what()).empty());
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not a StoreError: " << error.what();
        }
        Statement count = store.db().prepare("SELECT COUNT(*) FROM 개체");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(toInt(count.column(0)), 1);
    }
}
