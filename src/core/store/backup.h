#pragma once

#include "core/dates.h"

#include <functional>
#include <memory>
#include <string>

namespace tavolin {

class Database;

// Copies the open database into `targetPath` with SQLite's online backup (a consistent copy, written to
// a temporary name and moved into place). Throws StoreError.
void backupDatabase(Database& db, const std::string& targetPath);

// A copy of the open database in memory (SQLite's online backup; from a server, copyStable into a new
// stable in memory), for work on the records that must not reach the stored data: the copy may be
// written, the source is only read. Throws StoreError.
std::unique_ptr<Database> copyIntoMemory(Database& source);

struct DailyBackupResult {
    std::string path;  // the backup of today
    bool made = false; // false when today's backup already existed
    int removed = 0;   // older backups removed beyond the kept number
};

// Keeps one backup per day in the folder "<stem>-backups" beside the database file, named
// "<stem>-YYYY-MM-DD.db"; only the newest `keep` are kept. Throws StoreError (and nothing else from the
// file system) when the folder cannot be made or read or the copy fails.
DailyBackupResult dailyBackup(Database& db, const Date& today, int keep = 7);

// The folder that holds the daily backups of the database at `databasePath`.
std::string backupFolder(const std::string& databasePath);

// The backup a command makes before openStore migrates (its beforeMigration step): today's daily backup.
// When today's backup cannot be made, the cause goes to `failure`; if the file is also of an older
// version, StoreError is thrown, so that openStore does not migrate a file of which no copy as it was
// exists. A current file is still opened.
std::function<void(Database&)> backupBeforeMigration(const Date& today, std::string& failure);

} // namespace tavolin
