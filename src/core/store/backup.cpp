#include "core/store/backup.h"

#include "core/store/copystable.h"
#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/schema.h"
#include "core/store/sqlite.h"
#include "core/store/tables.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tavolin {

namespace fs = std::filesystem;

void backupDatabase(Database& db, const std::string& targetPath) {
    const std::string partial = targetPath + ".part";
    std::error_code ignored;
    fs::remove(partial, ignored);
    {
        Database target(partial, Database::Mode::ReadWriteCreate);
        sqlite3_backup* backup = sqlite3_backup_init(sqliteHandle(target), "main", sqliteHandle(db), "main");
        if (!backup)
            checkSqlite(target, sqlite3_errcode(sqliteHandle(target)), "backup");
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            fs::remove(partial, ignored);
            checkSqlite(target, rc, "backup");
        }
    }
    std::error_code error;
    fs::rename(partial, targetPath, error);
    if (error) {
        fs::remove(partial, ignored);
        throw StoreError("백업 파일을 만들 수 없습니다.", error.message());
    }
}

std::unique_ptr<Database> copyIntoMemory(Database& source) {
    auto copy = std::make_unique<Database>(":memory:", Database::Mode::ReadWriteCreate);
    if (source.dialect() != SqlDialect::Sqlite) {
        // From a server: a new stable in memory, then the server's copied over it as --copy-data does.
        Transaction creation(*copy);
        createSchema(*copy);
        insertDefaultContent(*copy);
        creation.commit();
        copyStable(source, *copy);
        return copy;
    }
    sqlite3_backup* backup = sqlite3_backup_init(sqliteHandle(*copy), "main", sqliteHandle(source), "main");
    if (!backup)
        checkSqlite(*copy, sqlite3_errcode(sqliteHandle(*copy)), "copy into memory");
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        checkSqlite(*copy, rc, "copy into memory");
    return copy;
}

std::string backupFolder(const std::string& databasePath) {
    const fs::path path(databasePath);
    return (path.parent_path() / (path.stem().string() + "-backups")).string();
}

namespace {

// "<folder>/<stem>-YYYY-MM-DD.db": the date sorts the backups by age.
fs::path dailyBackupPath(const std::string& databasePath, const Date& day) {
    return fs::path(backupFolder(databasePath)) /
           (fs::path(databasePath).stem().string() + "-" + formatIsoDate(day) + ".db");
}

} // namespace

DailyBackupResult dailyBackup(Database& db, const Date& today, int keep) {
    // Only the error-code forms of std::filesystem here: a folder that cannot be read is a message at
    // start-up, never an exception that ends the program.
    const fs::path folder(backupFolder(db.path()));
    const std::string stem = fs::path(db.path()).stem().string();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw StoreError("백업 폴더를 만들 수 없습니다.", error.message());

    DailyBackupResult result;
    result.path = dailyBackupPath(db.path(), today).string();
    const bool exists = fs::exists(result.path, error);
    if (error)
        throw StoreError("오늘의 백업 파일을 확인할 수 없습니다.", error.message());
    if (!exists) {
        backupDatabase(db, result.path);
        result.made = true;
    }

    std::vector<fs::path> backups;
    fs::directory_iterator entry(folder, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == stem.size() + 14 && name.rfind(stem + "-", 0) == 0 && name.ends_with(".db") &&
            parseIsoDate(name.substr(stem.size() + 1, 10)))
            backups.push_back(entry->path());
    }
    if (error)
        throw StoreError("백업 폴더를 읽을 수 없어 오래된 백업 파일을 정리하지 못했습니다.", error.message());
    std::sort(backups.begin(), backups.end());
    while (static_cast<int>(backups.size()) > keep) {
        if (fs::remove(backups.front(), error))
            ++result.removed;
        backups.erase(backups.begin());
    }
    return result;
}

std::function<void(Database&)> backupBeforeMigration(const Date& today, std::string& failure) {
    return [today, &failure](Database& db) {
        try {
            dailyBackup(db, today);
            return;
        } catch (const StoreError& error) {
            failure = error.what();
            if (!error.detail().empty())
                failure += " (" + error.detail() + ")";
        }
        // Old backups that could not be cleared away do not stop anything: today's copy is there.
        std::error_code ignored;
        if (fs::exists(dailyBackupPath(db.path(), today), ignored))
            return;
        if (storedSchemaVersion(db) < kSchemaVersion)
            throw StoreError("오늘의 백업 파일을 만들지 못해 이전 버전의 데이터 파일을 새 버전으로 바꾸지 "
                             "않았습니다. 백업 폴더에 쓸 수 있게 한 뒤 다시 하십시오. 원인: " +
                             failure);
    };
}

} // namespace tavolin
