// Crash safety of the writing commands: a child process opens a copy of a prepared database with
// openStore, runs one of the program's writes, and is killed with SIGKILL at many points of it. The file
// is then reopened as the program would reopen it, must pass SQLite's integrity check, and every record
// must be in its old or its new state, never a mix of the two. On files only: these kill the process that
// holds the file; a server stopped in the middle of a save or an import is tests/store/serverloss_test.cpp.
#include "core/dates.h"
#include "core/feeds/feedcatalogue.h"
#include "core/horses/horseentry.h"
#include "core/horses/horsestore.h"
#include "core/horses/rationhistory.h"
#include "core/nutrition/rationtext.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/refresh.h"
#include "core/store/schema.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

namespace {

using Row = std::vector<Value>;
using Table = std::vector<Row>;
using Clock = std::chrono::steady_clock;

// Kill points per operation.
constexpr int kKillPoints = 40;

const Date kToday = ymd(2026, 5, 15);

Table readTable(Database& db, const char* table) {
    // Every table has a key of its own but the saved rations, which are kept in horse and slot order.
    const std::string order = std::string(table) == "사양구성" ? "\"개체\", \"순서\"" : "rowid";
    Statement select =
        db.prepare(std::string("SELECT * FROM ") + quoteIdentifier(table) + " ORDER BY " + order);
    Table rows;
    while (select.step()) {
        Row row;
        for (int c = 0; c < select.columnCount(); ++c)
            row.push_back(select.column(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The horses without their write counters (the last two columns), which every write raises: a record
// written back to what it was is the same record.
Table horseFields(Database& db) {
    Table rows = readTable(db, "개체");
    for (auto& row : rows)
        row.resize(row.size() - 2);
    return rows;
}

std::string integrityCheck(Database& db) {
    Statement check = db.prepare("PRAGMA integrity_check");
    std::string result;
    while (check.step())
        result += toText(check.column(0));
    return result;
}

// A counter in memory shared with the child: how many writes the child has completed.
class SharedCounter {
public:
    SharedCounter() {
        void* memory = mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("mmap");
        m_value = new (memory) std::atomic<long>(0);
    }
    ~SharedCounter() { munmap(m_value, sizeof(std::atomic<long>)); }
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;
    void reset() { m_value->store(0); }
    void set(long value) { m_value->store(value); }
    long get() const { return m_value->load(); }

private:
    std::atomic<long>* m_value = nullptr;
};

void pause(std::chrono::microseconds delay) {
    if (delay.count() <= 0)
        return;
    timespec wait{static_cast<time_t>(delay.count() / 1000000),
                  static_cast<long>(delay.count() % 1000000) * 1000};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

struct ChildEnd {
    bool killed = false;     // SIGKILL ended it
    bool finished = false;   // it returned from the write before the kill
    bool hotJournal = false; // a rollback journal was left behind: the kill fell inside a write
    Clock::duration ran{};   // from the start of the write to the end of the child
};

// Runs `body` in a child process. The child calls `begin` when the write to be interrupted starts;
// `delay` later it is killed with SIGKILL (a negative delay lets it run to its end). The child never
// returns into the test: it leaves with _exit. `path` names the database file whose rollback journal
// tells whether the kill fell inside a write.
using ChildBody = std::function<void(const std::function<void()>& begin)>;
ChildEnd runInChild(const std::string& path, std::chrono::microseconds delay, const ChildBody& body) {
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        close(ready[0]);
        int code = 0;
        try {
            body([&] {
                const char go = 'g';
                if (write(ready[1], &go, 1) != 1)
                    _exit(4);
            });
        } catch (const std::exception& error) {
            std::fprintf(stderr, "child: %s\n", error.what());
            code = 3;
        }
        _exit(code);
    }
    close(ready[1]);
    char go = 0;
    const bool started = read(ready[0], &go, 1) == 1;
    close(ready[0]);
    const auto start = Clock::now();
    if (started && delay.count() >= 0) {
        pause(delay);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildEnd end;
    end.ran = Clock::now() - start;
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    end.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(started) << "the child did not reach the write";
    EXPECT_TRUE(end.killed || end.finished) << "the child failed (status " << status << ")";
    std::error_code ignored;
    end.hotJournal = std::filesystem::file_size(path + "-journal", ignored) > 0 && !ignored;
    return end;
}

// Runs `work` in a child process on the database file `path`, opened there with openStore before the
// write begins.
ChildEnd runChild(const std::string& path, std::chrono::microseconds delay,
                  const std::function<void(Database&)>& work) {
    return runInChild(path, delay, [&](const std::function<void()>& begin) {
        auto db = openStore(path);
        begin();
        work(*db);
    });
}

// Reopens the file after a kill the way the program does; a hot journal is rolled back here.
std::unique_ptr<Database> reopen(const std::string& path) {
    auto db = openStore(path);
    EXPECT_EQ(integrityCheck(*db), "ok");
    return db;
}

// A template database copied afresh for every kill point.
class Template {
public:
    Template() : m_path(m_dir.file("template.db")) {}
    std::unique_ptr<Database> create() { return openStore(m_path); }
    std::string copy(const std::string& name) const {
        const std::string target = m_dir.file(name);
        std::error_code ignored;
        std::filesystem::remove(target + "-journal", ignored);
        std::filesystem::copy_file(m_path, target, std::filesystem::copy_options::overwrite_existing);
        return target;
    }

private:
    TempDir m_dir;
    std::string m_path;
};

// What the kill points of one operation ended in.
struct Tally {
    int points = 0;
    int oldState = 0;
    int newState = 0;
    int hotJournal = 0;
    int finished = 0;
    void print(const char* operation) const {
        std::printf("[crash safety] %s: %d kill points, %d old state, %d new state, %d with a hot journal "
                    "(killed inside a write), %d finished before the kill\n",
                    operation, points, oldState, newState, hotJournal, finished);
    }
};

// Delays spread evenly from 0 to a little past the measured length of the write.
std::chrono::microseconds killDelay(int point, Clock::duration length) {
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(length) * 11 / 10;
    return span * point / (kKillPoints - 1);
}

// The length of a write that is not killed: the middle of three runs, as the machine may be busy.
Clock::duration middleOfThree(const std::function<Clock::duration()>& run) {
    std::vector<Clock::duration> lengths{run(), run(), run()};
    std::sort(lengths.begin(), lengths.end());
    return lengths[1];
}

Clock::duration measure(const Template& source, const std::function<void(Database&)>& work) {
    return middleOfThree(
        [&] { return runChild(source.copy("measure.db"), std::chrono::microseconds(-1), work).ran; });
}

// ---- Horse entries -------------------------------------------------------------------------------

HorseFields registration(long i) {
    HorseFields fields;
    fields.name = "말" + std::to_string(i);
    fields.number = i % 7 == 0 ? Value{} : Value{std::int64_t{i}};
    fields.birth = *makeDate(2000 + static_cast<int>(i % 25), 1 + static_cast<int>(i % 12),
                             1 + static_cast<int>(i % 28));
    fields.breedCode = 1 + static_cast<int>(i % 3);
    fields.pregnancyAttempt = i % 2 == 1;
    fields.stagePosition = static_cast<int>(i % 6);
    fields.breeding = ymd(2025, 6, 10);
    fields.foaling = i % 3 == 0 ? ymd(2026, 4, 2) : kNoDate;
    return fields;
}

// Two entries for the same mare that the lactation rules turn into different records: A keeps her
// lactating (foaled last month, not weaned); B records a weaning date after a breeding that followed the
// foaling, which makes her pregnant and clears the foaling and weaning dates.
HorseFields lactationEntry(int horse, bool weaned) {
    HorseFields fields;
    fields.name = (weaned ? "나" : "가") + std::to_string(horse);
    fields.number = Value{std::int64_t{weaned ? 1000 + horse : horse}};
    fields.birth = weaned ? ymd(2012, 3, 1 + horse % 28) : ymd(2014, 7, 1 + horse % 28);
    fields.breedCode = weaned ? 1 : 2;
    fields.pregnancyAttempt = true;
    fields.stagePosition = 4;
    fields.breeding = weaned ? ymd(2026, 4, 20) : ymd(2025, 5, 1);
    fields.foaling = ymd(2026, 4, 2);
    fields.weaning = weaned ? ymd(2026, 5, 1) : kNoDate;
    return fields;
}

} // namespace

// 개체등록 in a loop, one transaction per horse: after the kill every completed registration is there,
// the one in progress is there whole or not at all, and the numbering has no gap.
TEST(CrashSafety, RegisterHorseSurvivesKill) {
    FixedToday today(kToday);
    Template source;
    source.create().reset();

    // The records a registration writes, made once in one transaction of a reference store.
    TempStore reference;
    Table expected;
    auto extendReference = [&](std::size_t count) {
        Transaction batch(reference.db());
        for (std::size_t i = expected.size() + 1; i <= count; ++i)
            registerHorse(reference.db(), registration(static_cast<long>(i)));
        batch.commit();
        expected = readTable(reference.db(), "개체");
    };

    SharedCounter completed;
    const auto registerLoop = [&](Database& db) {
        for (long i = 1;; ++i) {
            registerHorse(db, registration(i));
            completed.set(i);
        }
    };
    Tally tally;
    for (int point = 0; point < kKillPoints; ++point) {
        completed.reset();
        const std::string path = source.copy("register.db");
        const auto end = runChild(path, std::chrono::microseconds(500 * point), registerLoop);
        ASSERT_TRUE(end.killed);
        const long done = completed.get();
        auto db = reopen(path);
        const Table rows = readTable(*db, "개체");
        const long count = static_cast<long>(rows.size());
        ++tally.points;
        tally.hotJournal += end.hotJournal;
        if (count == done)
            ++tally.oldState;
        else
            ++tally.newState;
        ASSERT_TRUE(count == done || count == done + 1)
            << "kill point " << point << ": " << count << " records after " << done << " registrations";
        if (expected.size() < rows.size())
            extendReference(rows.size() + 200);
        for (std::size_t r = 0; r < rows.size(); ++r)
            ASSERT_EQ(rows[r], expected[r]) << "kill point " << point << ", record " << r + 1;
        Statement sequence = db->prepare("SELECT seq FROM sqlite_sequence WHERE name = '개체'");
        const long seq = sequence.step() ? static_cast<long>(toInt(sequence.column(0))) : 0;
        EXPECT_EQ(seq, count) << "kill point " << point;
    }
    tally.print("register");
}

// 수정 with the lactation rules, over and over on 24 mares, each write switching a mare between two
// records that differ in every written column.
TEST(CrashSafety, ModifyHorseSurvivesKill) {
    FixedToday today(kToday);
    constexpr int kHorses = 24;
    Template source;
    {
        auto db = source.create();
        for (int h = 1; h <= kHorses; ++h) {
            registerHorse(*db, registration(h));
            ASSERT_TRUE(modifyHorse(*db, h, lactationEntry(h, true)));
        }
    }
    // The two records of each mare, and proof that they do not depend on what the record held before.
    Table stateA;
    Table stateB;
    {
        const std::string path = source.copy("reference.db");
        auto db = openStore(path);
        stateB = horseFields(*db);
        for (int h = 1; h <= kHorses; ++h)
            modifyHorse(*db, h, lactationEntry(h, false));
        stateA = horseFields(*db);
        for (int h = 1; h <= kHorses; ++h)
            modifyHorse(*db, h, lactationEntry(h, true));
        ASSERT_EQ(horseFields(*db), stateB);
    }
    const std::size_t statusColumn = 6;
    ASSERT_EQ(toInt(stateA[0][statusColumn]), 4); // lactating
    ASSERT_EQ(toInt(stateB[0][statusColumn]), 3); // pregnant
    // 마명, 마번, 말종류, 생년월일, 월령, 말상태, 종부일1 and 분만일 differ between the two records.
    for (std::size_t h = 0; h < kHorses; ++h)
        for (std::size_t c : {1, 2, 3, 4, 5, 6, 8, 9})
            ASSERT_NE(stateA[h][c], stateB[h][c]) << "mare " << h + 1 << ", column " << c;

    // Write k (counted from 0) goes to mare k % 24 and writes record A on even rounds, B on odd ones.
    const auto stateAfter = [&](long k) { return (k / kHorses) % 2 == 0; }; // true: A
    SharedCounter completed;
    const auto modifyLoop = [&](Database& db) {
        for (long k = 0;; ++k) {
            modifyHorse(db, k % kHorses + 1,
                        lactationEntry(static_cast<int>(k % kHorses + 1), !stateAfter(k)));
            completed.set(k + 1);
        }
    };
    Tally tally;
    for (int point = 0; point < kKillPoints; ++point) {
        completed.reset();
        const std::string path = source.copy("modify.db");
        const auto end = runChild(path, std::chrono::microseconds(500 * point), modifyLoop);
        ASSERT_TRUE(end.killed);
        const long done = completed.get();
        auto db = reopen(path);
        const Table rows = horseFields(*db);
        ASSERT_EQ(rows.size(), std::size_t{kHorses});
        ++tally.points;
        tally.hotJournal += end.hotJournal;
        for (long h = 0; h < kHorses; ++h) {
            // The last completed write to this mare decides; before any, she holds record B.
            bool expectA = false;
            for (long k = done - 1; k >= 0; --k)
                if (k % kHorses == h) {
                    expectA = stateAfter(k);
                    break;
                }
            const Row& row = rows[static_cast<std::size_t>(h)];
            const Row& wanted =
                expectA ? stateA[static_cast<std::size_t>(h)] : stateB[static_cast<std::size_t>(h)];
            if (row == wanted) {
                if (h == done % kHorses)
                    ++tally.oldState;
                continue;
            }
            // Only the write in progress may have landed, and then whole.
            const Row& next =
                stateAfter(done) ? stateA[static_cast<std::size_t>(h)] : stateB[static_cast<std::size_t>(h)];
            ASSERT_TRUE(h == done % kHorses && row == next)
                << "kill point " << point << ": mare " << h + 1 << " after " << done << " writes";
            ++tally.newState;
        }
    }
    tally.print("modify");
}

// 사양등록 with its history, over and over on 24 horses: after the kill there is one 사양이력 row for
// every completed save (and perhaps the one in progress, whole), and each horse's saved ration is the
// ration of its last history row: the two are never out of step.
TEST(CrashSafety, RationSaveWithHistorySurvivesKill) {
    constexpr int kHorses = 24;
    Template source;
    {
        auto db = source.create();
        Transaction batch(*db);
        for (int h = 1; h <= kHorses; ++h)
            addHorse(*db, {.name = "말" + std::to_string(h), .number = std::to_string(h), .ration = "0/0;"});
        batch.commit();
    }
    // Save k goes to horse k % 24 + 1 with a ration (the first feed, by key) and a feed list that both carry
    // k.
    const auto rationOf = [](long k) { return "1/" + std::to_string(k) + ";"; };
    const auto snapshotOf = [](long k) {
        RationSnapshot s;
        s.bodyWeightKg = 500;
        s.feeds = {{"귀리", std::to_string(k)}, {"볏짚", "8"}};
        return s;
    };
    SharedCounter completed;
    const auto saveLoop = [&](Database& db) {
        for (long k = 0;; ++k) {
            if (!saveRationWithHistory(db, k % kHorses + 1, rationOf(k), snapshotOf(k)))
                _exit(5);
            completed.set(k + 1);
        }
    };
    Tally tally;
    for (int point = 0; point < kKillPoints; ++point) {
        completed.reset();
        const std::string path = source.copy("history.db");
        const auto end = runChild(path, std::chrono::microseconds(500 * point), saveLoop);
        ASSERT_TRUE(end.killed);
        const long done = completed.get();
        auto db = reopen(path);
        ++tally.points;
        tally.hotJournal += end.hotJournal;
        const Table rows = readTable(*db, "사양이력");
        const long count = static_cast<long>(rows.size());
        ASSERT_TRUE(count == done || count == done + 1)
            << "kill point " << point << ": " << count << " history rows after " << done << " saves";
        count == done ? ++tally.oldState : ++tally.newState;
        for (long h = 1; h <= kHorses; ++h) {
            std::string expected = "1/0;";
            for (long k = count - 1; k >= 0; --k)
                if (k % kHorses + 1 == h) {
                    expected = rationOf(k);
                    break;
                }
            const auto horse = readHorseRecord(*db, h);
            ASSERT_TRUE(horse);
            ASSERT_EQ(horse->savedRation, expected) << "kill point " << point << ", horse " << h;
            const auto history = rationHistory(*db, h);
            if (!history.empty()) {
                const long k = std::stol(history.front().ration.feeds.at(0).amount);
                ASSERT_EQ(rationOf(k), expected) << "kill point " << point << ", horse " << h;
            }
        }
    }
    tally.print("ration save with history");
}

// 삭제 of a feed that every saved ration feeds: in one transaction the feed goes and all 5,000 rations
// lose its slot. After the kill either the feed is there and every ration is as it was, or the feed is
// gone and every ration has lost it (its other slots kept, its counter raised).
TEST(CrashSafety, FeedDeleteRewritesEveryRationOrNone) {
    constexpr int kHorses = 5000;
    constexpr int kDeletedPosition = 25; // after the 25 delivered feeds
    Template source;
    {
        auto db = source.create();
        Transaction batch(*db);
        for (int f = 0; f < 5; ++f)
            addFeed(*db, "추가사료" + std::to_string(f), 2, f);
        for (int h = 1; h <= kHorses; ++h) {
            std::string ration;
            if (h % 5 == 0)
                ration = "25/" + std::to_string(h) + ";";
            else
                ration = "3/1.5;25/" + std::to_string(h) + ";27/0.5;29/" + std::to_string(h % 100) + ";";
            addHorse(*db, {.name = "말" + std::to_string(h), .number = std::to_string(h), .ration = ration});
        }
        batch.commit();
    }
    Table oldHorses;
    Table oldFeeds;
    Table oldRations;
    {
        auto db = openStore(source.copy("reference.db"));
        oldHorses = readTable(*db, "개체");
        oldFeeds = readTable(*db, "사료");
        oldRations = readTable(*db, "사양구성");
    }
    const std::int64_t deletedKey = toInt(oldFeeds[kDeletedPosition][0]);
    Table newHorses = oldHorses;
    const std::size_t counterColumn = oldHorses.front().size() - 1; // 사양버전
    for (auto& row : newHorses)
        row[counterColumn] = toInt(row[counterColumn]) + 1;
    Table newFeeds = oldFeeds;
    newFeeds.erase(newFeeds.begin() + kDeletedPosition);
    Table newRations;
    for (const auto& row : oldRations)
        if (toInt(row[1]) != deletedKey)
            newRations.push_back(row);
    ASSERT_EQ(newRations.size(), oldRations.size() - kHorses);

    const auto deleteFeed = [](Database& db) {
        const auto result = deleteFeedRecord(db, "추가사료0");
        if (result.outcome != FeedWriteOutcome::Written || result.rationsLosingFeed != kHorses)
            _exit(5);
    };
    const auto length = measure(source, deleteFeed);
    Tally tally;
    for (int point = 0; point < kKillPoints; ++point) {
        const std::string path = source.copy("delete.db");
        const auto end = runChild(path, killDelay(point, length), deleteFeed);
        auto db = reopen(path);
        const Table horses = readTable(*db, "개체");
        const Table feeds = readTable(*db, "사료");
        const Table rations = readTable(*db, "사양구성");
        ++tally.points;
        tally.hotJournal += end.hotJournal;
        tally.finished += end.finished;
        if (feeds == oldFeeds) {
            ASSERT_TRUE(horses == oldHorses && rations == oldRations)
                << "kill point " << point << ": feed present, rations changed";
            ++tally.oldState;
        } else {
            ASSERT_TRUE(feeds == newFeeds) << "kill point " << point;
            ASSERT_TRUE(horses == newHorses && rations == newRations)
                << "kill point " << point << ": feed gone, rations not all without it";
            ++tally.newState;
        }
    }
    tally.print("feed delete");
    std::printf("[crash safety] feed delete of %d rations took %.1f ms when not killed\n", kHorses,
                std::chrono::duration<double, std::milli>(length).count());
}

// The start-up refresh of 5,000 horses, each of which the calendar moves: after the kill either every
// horse has its new stage (and its age in months, written with it) or none has.
TEST(CrashSafety, StartupRefreshWritesEveryHorseOrNone) {
    constexpr int kHorses = 5000;
    Template source;
    {
        auto db = source.create();
        Transaction batch(*db);
        for (int h = 1; h <= kHorses; ++h) {
            HorseRow row{.name = "말" + std::to_string(h), .number = std::to_string(h)};
            row.ageMonths = 0;
            if (h % 2 == 0) {
                row.status = 2; // growing, born 2000 to 2023: past 24 months it rests
                row.birth = formatIsoDate(*makeDate(2000 + h % 24, 1 + h % 12, 1 + h % 28));
            } else {
                row.status = 4; // lactating, foaled long ago: rests, foaling date cleared
                row.birth = formatIsoDate(*makeDate(2000 + h % 20, 1 + h % 12, 1 + h % 28));
                row.foaling = "2025-01-01";
            }
            addHorse(*db, row);
        }
        batch.commit();
    }
    Table oldHorses;
    Table newHorses;
    {
        auto db = openStore(source.copy("reference.db"));
        oldHorses = readTable(*db, "개체");
        const auto result = refreshHorseAges(*db, kToday);
        ASSERT_EQ(result.written, kHorses);
        newHorses = readTable(*db, "개체");
    }
    for (std::size_t h = 0; h < oldHorses.size(); ++h)
        ASSERT_NE(oldHorses[h], newHorses[h]) << "horse " << h + 1;

    const auto refresh = [](Database& db) { refreshHorseAges(db, kToday); };
    const auto length = measure(source, refresh);
    Tally tally;
    for (int point = 0; point < kKillPoints; ++point) {
        const std::string path = source.copy("refresh.db");
        const auto end = runChild(path, killDelay(point, length), refresh);
        auto db = reopen(path);
        const Table horses = readTable(*db, "개체");
        ++tally.points;
        tally.hotJournal += end.hotJournal;
        tally.finished += end.finished;
        if (horses == oldHorses) {
            ++tally.oldState;
        } else {
            std::size_t updated = 0;
            for (std::size_t h = 0; h < horses.size() && h < newHorses.size(); ++h)
                updated += horses[h] == newHorses[h];
            ASSERT_TRUE(horses == newHorses)
                << "kill point " << point << ": " << updated << " of " << kHorses << " horses refreshed";
            ++tally.newState;
        }
    }
    tally.print("refresh");
    std::printf("[crash safety] refresh of %d horses took %.1f ms when not killed\n", kHorses,
                std::chrono::duration<double, std::milli>(length).count());
}

// The first start on a new file: the tables, the delivered catalogue and the help text are written. After
// a kill there is either no file (the next start makes it afresh) or a complete one, never a file the
// program cannot open or one with part of the catalogue.
TEST(CrashSafety, NewFileIsCompleteOrAbsent) {
    TempDir dir;
    Table feeds;
    Table help;
    {
        auto db = openStore(dir.file("reference.db"));
        feeds = readTable(*db, "사료");
        help = readTable(*db, "도움말");
    }
    ASSERT_EQ(feeds.size(), 25u);
    ASSERT_FALSE(help.empty());
    const auto expectComplete = [&](const std::string& path, int point) {
        std::unique_ptr<Database> db;
        ASSERT_NO_THROW(db = reopen(path)) << "kill point " << point;
        EXPECT_EQ(readTable(*db, "사료"), feeds) << "kill point " << point;
        EXPECT_EQ(readTable(*db, "도움말"), help) << "kill point " << point;
        EXPECT_TRUE(readTable(*db, "개체").empty()) << "kill point " << point;
    };

    const std::string path = dir.file("horse.db");
    const auto create = [&](const std::function<void()>& begin) {
        begin();
        openStore(path);
    };
    const auto length = middleOfThree([&] {
        std::filesystem::remove(path);
        return runInChild(path, std::chrono::microseconds(-1), create).ran;
    });
    Tally tally;
    for (int point = 0; point < kKillPoints; ++point) {
        std::filesystem::remove(path);
        const auto end = runInChild(path, killDelay(point, length), create);
        ++tally.points;
        tally.finished += end.finished;
        tally.hotJournal += std::filesystem::exists(path + ".creating-journal");
        // Without a file, the next start makes it afresh, whatever the interrupted one left beside it.
        if (std::filesystem::exists(path))
            ++tally.newState;
        else
            ++tally.oldState;
        expectComplete(path, point);
    }
    tally.print("new file");
    std::printf("[crash safety] creating a new file took %.1f ms when not killed\n",
                std::chrono::duration<double, std::milli>(length).count());
}

// Opening a file of an older version migrates it in one transaction: after a kill the file is of its old
// version with every table as the old release left it, or of the current version with every table as a
// finished migration leaves it; never between.
TEST(CrashSafety, MigrationLeavesTheOldVersionOrTheNew) {
    const auto tables = [](Database& db) {
        std::vector<Table> all{readTable(db, "사료"), readTable(db, "개체"), readTable(db, "도움말")};
        for (const char* added : {"사양이력", "체중기록"})
            all.push_back(tableColumns(db, added).empty() ? Table{} : readTable(db, added));
        all.push_back({{Value{static_cast<std::int64_t>(tableColumns(db, "사양이력").size())}}});
        return all;
    };
    for (const auto& [fixtureName, oldVersion] :
         std::vector<std::pair<std::string, int>>{{"version1.db", 1}, {"version2.db", 2}}) {
        SCOPED_TRACE(fixtureName);
        TempDir dir;
        const std::string fixture = std::string(TAVOLIN_FIXTURES) + "/" + fixtureName;
        std::vector<Table> oldTables;
        std::vector<Table> newTables;
        {
            const std::string path = dir.file("reference.db");
            std::filesystem::copy_file(fixture, path);
            {
                Database db(path, Database::Mode::ReadOnly);
                oldTables = tables(db);
            }
            auto db = openStore(path);
            newTables = tables(*db);
        }
        ASSERT_NE(oldTables, newTables);

        const std::string path = dir.file("horse.db");
        const auto copyFixture = [&] {
            std::error_code ignored;
            std::filesystem::remove(path + "-journal", ignored);
            std::filesystem::copy_file(fixture, path, std::filesystem::copy_options::overwrite_existing);
        };
        const auto migrate = [&](const std::function<void()>& begin) {
            begin();
            openStore(path);
        };
        const auto length = middleOfThree([&] {
            copyFixture();
            return runInChild(path, std::chrono::microseconds(-1), migrate).ran;
        });
        Tally tally;
        for (int point = 0; point < kKillPoints; ++point) {
            copyFixture();
            const auto end = runInChild(path, killDelay(point, length), migrate);
            ++tally.points;
            tally.hotJournal += end.hotJournal;
            tally.finished += end.finished;
            // Opened without migrating, as an older release would open it; a hot journal is rolled back.
            Database db(path, Database::Mode::ReadWrite);
            EXPECT_EQ(integrityCheck(db), "ok");
            const int version = storedSchemaVersion(db);
            if (version == oldVersion) {
                ASSERT_TRUE(tables(db) == oldTables) << "kill point " << point << ": old version but changed";
                ++tally.oldState;
            } else {
                ASSERT_EQ(version, kSchemaVersion) << "kill point " << point;
                ASSERT_TRUE(tables(db) == newTables)
                    << "kill point " << point << ": new version but incomplete";
                ++tally.newState;
            }
        }
        tally.print(("migration from version " + std::to_string(oldVersion)).c_str());
        std::printf("[crash safety] migrating %s took %.1f ms when not killed\n", fixtureName.c_str(),
                    std::chrono::duration<double, std::milli>(length).count());
    }
}

// A writer killed inside its transaction (a migration on a big file, say) leaves a hot journal. The
// exports open the file read-only, which cannot roll a journal back: they recover it, as the program's
// start does, and read the file as it was before the write, instead of calling it read-only.
TEST(CrashSafety, AHotJournalIsRecoveredByTheReadOnlyOpening) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    const std::string untouched = dir.file("untouched.db");
    for (const std::string& file : {path, untouched})
        std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version3.db", file);
    const auto contents = [](Database& db) {
        return std::vector<Table>{readTable(db, "사료"), readTable(db, "개체"), readTable(db, "체중기록")};
    };
    const auto end =
        runInChild(path, std::chrono::microseconds(1000), [&](const std::function<void()>& begin) {
            Database db(path, Database::Mode::ReadWrite);
            // A cache of two pages spills the changed pages into the file, after the journal is synced.
            db.exec("PRAGMA cache_size = 2");
            db.exec("BEGIN");
            db.exec("DELETE FROM \"사료\"");
            db.exec("DELETE FROM \"개체\"");
            begin();
            for (;;)
                ::pause();
        });
    ASSERT_TRUE(end.killed);
    ASSERT_TRUE(end.hotJournal) << "the kill left no journal to recover";

    std::unique_ptr<Database> read;
    try {
        read = openForReading(path);
    } catch (const StoreError& error) {
        FAIL() << error.what() << " / " << error.detail();
    }
    EXPECT_TRUE(contents(*read) == contents(*openForReading(untouched))) << "read as before the write";
    EXPECT_EQ(storedSchemaVersion(*read), kSchemaVersion) << "migrated in memory";
    read.reset();
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    Database file(path, Database::Mode::ReadOnly);
    EXPECT_EQ(integrityCheck(file), "ok");
    EXPECT_EQ(storedSchemaVersion(file), 3) << "the file itself is only rolled back";
}
