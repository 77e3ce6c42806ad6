// One data file is open in one program: every name that leads to the file finds it taken. On files only:
// a server stable is shared by design, and its two-programs cases are tests/store/conflict_test.cpp.
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/schema.h"
#include "core/store/value.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

namespace {

std::unique_ptr<FileLock> lockFile(const std::string& path) {
    return std::make_unique<FileLock>(lockPathFor(path), path);
}

} // namespace

TEST(FileLock, EveryNameOfAnOpenFileIsRefusedAndAnotherFileIsNot) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    openStore(path).reset();
    std::filesystem::create_directory(dir.file("elsewhere"));
    const std::string other = dir.file("other.db");
    openStore(other).reset();

    const struct {
        const char* name;
        std::function<std::string()> make;
        FileLock::Result expected;
    } cases[] = {
        {"the same path", [&] { return path; }, FileLock::Result::HeldElsewhere},
        {"a symbolic link",
         [&] {
             const std::string link = dir.file("symbolic.db");
             std::filesystem::create_symlink(path, link);
             return link;
         },
         FileLock::Result::HeldElsewhere},
        // Its own lock file in its own folder: only the file's identity tells.
        {"a hard link in another folder",
         [&] {
             const std::string link = dir.file("elsewhere/hard.db");
             std::filesystem::create_hard_link(path, link);
             return link;
         },
         FileLock::Result::HeldElsewhere},
        {"another file", [&] { return other; }, FileLock::Result::Locked},
        {"a file not made yet", [&] { return dir.file("new.db"); }, FileLock::Result::Locked},
    };
    auto held = lockFile(path);
    ASSERT_EQ(held->result(), FileLock::Result::Locked);
    std::vector<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        names.push_back(c.make());
        EXPECT_EQ(lockFile(names.back())->result(), c.expected);
    }
    // Released, every name may be taken again (one at a time).
    held.reset();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lockFile(name)->result(), FileLock::Result::Locked);
    }
}

// The identity lock and SQLite's own locks on the file do not meet: the connection reads and writes
// under the lock, before and after a refused lock through another name.
TEST(FileLock, TheDatabaseIsUsableUnderTheLock) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    openStore(path).reset();
    FileLock lock(lockPathFor(path), path);
    ASSERT_EQ(lock.result(), FileLock::Result::Locked);
    auto db = openStore(path);
    db->exec("CREATE TABLE t(x)");
    db->exec("INSERT INTO t VALUES (1)");
    const std::string link = dir.file("hard.db");
    std::filesystem::create_hard_link(path, link);
    EXPECT_EQ(FileLock(lockPathFor(link), link).result(), FileLock::Result::HeldElsewhere);
    db->exec("INSERT INTO t VALUES (2)");
    Statement count = db->prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(toInt(count.column(0)), 2);
}
