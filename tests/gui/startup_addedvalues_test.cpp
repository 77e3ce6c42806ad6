// Start-up with an older file and with values in the added columns that a hand-edited file may hold: the
// program opens, reads them as unknown, and says so once, naming the feeds and horses; the values stay as
// stored.
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "support/guisupport.h"

#include <filesystem>

using namespace tavolin;
using namespace tavolin::test;

TEST(StartupAddedValues, UnreadableValuesAreSaidOnceAndLeftAlone) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    {
        auto db = openStore(path);
        addHorse(*db, {.name = "고친말", .birth = "2015-01-01"});
        db->exec("UPDATE \"개체\" SET \"급여횟수\" = 9");
        db->exec("UPDATE \"사료\" SET \"건물\" = '구십' WHERE \"사료명\" = '보리'");
    }
    FixedToday fixed(2026, 12, 13);
    MessageCapture messages;
    {
        MainWindow window(QString::fromStdString(path));
        ASSERT_FALSE(window.startupFailed());
        window.finishStartup();
        ASSERT_EQ(messages.messages().size(), 1)
            << messages.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(messages.last().contains(QStringLiteral("사료: 보리")));
        EXPECT_TRUE(messages.last().contains(QStringLiteral("개체 번호: 1")));
        Statement stored = window.database()->prepare("SELECT (SELECT \"급여횟수\" FROM \"개체\"), (SELECT "
                                                      "\"건물\" FROM \"사료\" WHERE \"사료명\" = '보리')");
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(toInt(stored.column(0)), 9);
        EXPECT_EQ(toText(stored.column(1)), "구십");
    }
}

// A file of the version-1 release: today's backup is made first and keeps the file as it was; the file
// itself is then migrated, and what the migration left out is said once.
TEST(StartupAddedValues, TheDailyBackupOfAnOlderFileIsTakenBeforeItIsMigrated) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version1.db", path);
    FixedToday fixed(2026, 12, 13);
    MessageCapture messages;
    {
        MainWindow window(QString::fromStdString(path));
        ASSERT_FALSE(window.startupFailed());
        // Taken by the constructor already, as the migration needs it; the rest of the start waits.
        EXPECT_TRUE(std::filesystem::exists(backupFolder(path) + "/horse-2026-12-13.db"));
        EXPECT_FALSE(window.startupFinished());
        EXPECT_EQ(storedSchemaVersion(*window.database()), kSchemaVersion);
    }
    const std::string backup = backupFolder(path) + "/horse-2026-12-13.db";
    ASSERT_TRUE(std::filesystem::exists(backup));
    Database copy(backup, Database::Mode::ReadOnly);
    EXPECT_EQ(storedSchemaVersion(copy), 1);
    // The one entry of its saved rations that no load could read (번개's feed 27 of 27) is said once.
    ASSERT_EQ(messages.messages().size(), 1) << messages.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("번개(마번 101) 1개")))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("백업"))) << messages.last().toStdString();
}
