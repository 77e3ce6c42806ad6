// One keystroke in an amount box of the ration window as the user waits for it: the key pressed and
// released, the supply, balance row and adequacy panel worked out, and every paint it causes done and
// flushed; 15 feeds chosen from catalogues of 100, 1,001 and 10,000. Beside it in the same run: the same
// keystroke into a plain line edit, and a bare SQLite read of the 15 feeds by name.
#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationslots.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "gui/app/appearance.h"
#include "gui/ration/rationwindow.h"
#include "support/guisupport.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Counts the paint events of every widget of a window.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(object, event);
    }
};

void countPaints(QWidget* window, PaintCounter& counter) {
    window->installEventFilter(&counter);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(&counter);
}

// Presses one key in `box` and runs the event loop until nothing is pending: every update the
// keystroke asked for is painted and flushed, as the user sees it.
void keystroke(QWidget* box, Qt::Key key) {
    QTest::keyClick(box, key);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// The delivered catalogue filled up to `size` feeds with made-up contents, dry matter, starch and price
// (every third without a price, every fifth with iodine not analysed); a horse with a 15-feed ration on
// the screen, the pasture among the feeds, the others spread over the table.
struct Screen {
    TempStore store;
    std::unique_ptr<RationWindow> window;
    std::vector<std::string> rationNames;

    explicit Screen(int size) {
        Database& db = store.db();
        const int delivered = fillCatalogueTo(db, size);
        std::vector<std::string> names;
        Statement all = db.prepare("SELECT \"사료명\" FROM \"사료\" ORDER BY \"번호\"");
        while (all.step())
            names.push_back(toText(all.column(0)));
        std::vector<RationEntry> entries;
        for (std::size_t row = 0; row < names.size(); ++row)
            if (names[row] == kPastureFeedName)
                entries.push_back({static_cast<int>(row), ""});
        const int step = (size - delivered) / 14;
        for (int k = 0; k < 14; ++k)
            entries.push_back({delivered + k * step, "2.5"});
        std::sort(entries.begin(), entries.end(),
                  [](const RationEntry& a, const RationEntry& b) { return a.index < b.index; });

        window = showAdultRationWindow(db, entries);
        if (window->rationEntries().size() != 15)
            throw std::runtime_error("the ration did not take 15 feeds");
        for (const RationEntry& entry : window->rationEntries())
            rationNames.push_back(names[static_cast<std::size_t>(entry.index)]);
        // The second slot holds a made-up feed at 2.5: the keystrokes make it 2.55 and 2.5 again.
        box()->setFocus();
        box()->setCursorPosition(static_cast<int>(box()->text().size()));
        QApplication::processEvents();
    }
    QLineEdit* box() const { return window->findChild<QLineEdit*>(QStringLiteral("투입량_1")); }
};

void BM_KeystrokeInRationWindow(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    QLineEdit* box = screen.box();
    PaintCounter counter;
    countPaints(screen.window.get(), counter);
    bool typed = false;
    for (auto _ : state) {
        keystroke(box, typed ? Qt::Key_Backspace : Qt::Key_5);
        typed = !typed;
    }
    if (box->text() != QStringLiteral("2.5") && box->text() != QStringLiteral("2.55"))
        state.SkipWithError("the amount box did not take the keystrokes");
    // Paint events per keystroke: the box and the panels it changed, never none.
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeystrokeInRationWindow)->Arg(100)->Arg(1001)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor: the same keystroke into a plain line edit of the same width in a bare window.
void BM_KeystrokeInPlainLineEdit(benchmark::State& state) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(QStringLiteral("2.5"), &window);
    box->setFixedWidth(64);
    box->setAlignment(Qt::AlignRight);
    layout->addWidget(box);
    window.resize(1600, 900);
    window.show();
    box->setFocus();
    box->setCursorPosition(3);
    QApplication::processEvents();
    PaintCounter counter;
    countPaints(&window, counter);
    bool typed = false;
    for (auto _ : state) {
        keystroke(box, typed ? Qt::Key_Backspace : Qt::Key_5);
        typed = !typed;
    }
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeystrokeInPlainLineEdit)->Unit(benchmark::kMicrosecond);

// A bare SQLite read of the 15 feeds of the ration by name, every nutrient column: what a keystroke
// cost in the store alone when it read them.
void BM_BareSqliteReadOfTheRationFeeds(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    std::string sql = "SELECT \"번호\", \"사료명\"";
    for (const auto& n : kCatalogueNutrients)
        sql += ", " + quoteIdentifier(n.column);
    sql += " FROM \"사료\" WHERE \"사료명\" IN (";
    for (std::size_t i = 0; i < screen.rationNames.size(); ++i)
        sql += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    sql += ") ORDER BY \"번호\"";
    sqlite3* db = sqliteHandle(screen.store.db());
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        for (std::size_t i = 0; i < screen.rationNames.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), screen.rationNames[i].c_str(),
                              static_cast<int>(screen.rationNames[i].size()), SQLITE_STATIC);
        double sum = 0.0;
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int column = 2; column < 2 + static_cast<int>(kCatalogueNutrients.size()); ++column)
                sum += sqlite3_column_double(statement, column);
        }
        sqlite3_finalize(statement);
        if (rows != 15)
            state.SkipWithError("the read did not find the 15 feeds");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareSqliteReadOfTheRationFeeds)->Arg(100)->Arg(1001)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

// The application lives in main, so that it goes before Qt's own statics at exit.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
