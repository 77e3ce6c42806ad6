// The first start of a day, as the user waits for it: the frame is built on a fresh copy of the stable's
// file (today's backup not yet taken), shown maximized, painted, and the start-up work that follows the
// first paint (backup, refresh, messages) has run; and the same to the first paint alone. Beside it, in
// the same run, an empty QMainWindow built, shown and painted the same way, the floor any Qt 6 program
// pays. The file copy and the window's destruction are outside the timed region. With 0, 10,000 and 100,000
// horses, last refreshed the day before (the state the program leaves the file in), so that today's start
// moves nobody, as on most days.
#include "core/clock.h"
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

using namespace tavolin;
using namespace tavolin::test;

namespace {

const Date kToday = ymd(2026, 12, 13);
const Date kYesterday = ymd(2026, 12, 12);

// A stable's file with `horses` horses, made once per size.
const std::string& stableFile(int horses) {
    static std::map<int, std::unique_ptr<TempDir>> dirs;
    static std::map<int, std::string> paths;
    if (const auto found = paths.find(horses); found != paths.end())
        return found->second;
    auto& dir = dirs[horses] = std::make_unique<TempDir>();
    const std::string path = dir->file("horse.db");
    {
        auto db = openStore(path);
        addSampleHorses(*db, horses);
        refreshHorseAges(*db, kYesterday);
    }
    return paths[horses] = path;
}

// Whether the deferred start-up has run; a frame without one (the release before) finished in its
// constructor.
template <typename Window> bool startupDone(Window& window) {
    if constexpr (requires { window.startupFinished(); })
        return window.startupFinished();
    else
        return true;
}

// The time on `clock` once the first paint of `window` has been flushed: a call queued from its first
// paint event runs after the paint, at the next turn of the event loop, before anything queued later
// (the frame's deferred start-up among them).
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, const QElapsedTimer& clock) : m_window(window), m_clock(clock) {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_paintedAt >= 0; }
    double seconds() const { return static_cast<double>(m_paintedAt) * 1e-9; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this, [this] { m_paintedAt = m_clock.nsecsElapsed(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* m_window;
    const QElapsedTimer& m_clock;
    bool m_seen = false;
    qint64 m_paintedAt = -1;
};

template <typename Done> void runEventsUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The frame to its first paint (what the user sees first), or until the deferred start-up has run too.
// Timed by hand: the copy before and the teardown after are not what the user waits for.
void frameStart(benchmark::State& state, bool untilStartupDone) {
    const std::string& source = stableFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto dir = std::make_unique<TempDir>();
        const std::string path = dir->file("horse.db");
        std::filesystem::copy_file(source, path);

        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<MainWindow>(QString::fromStdString(path));
        FirstPaint paint(window.get(), clock);
        window->showMaximized();
        runEventsUntil([&] { return paint.painted() && startupDone(*window); });
        const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(untilStartupDone ? seconds : paint.seconds());

        if (!std::filesystem::exists(backupFolder(path) + "/horse-2026-12-13.db"))
            state.SkipWithError("today's backup was not taken");
    }
}

void BM_FirstStartOfDay(benchmark::State& state) {
    frameStart(state, true);
}
BENCHMARK(BM_FirstStartOfDay)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FirstStartOfDayToFirstPaint(benchmark::State& state) {
    frameStart(state, false);
}
BENCHMARK(BM_FirstStartOfDayToFirstPaint)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor: an empty Qt 6 main window, shown maximized and painted.
void BM_EmptyQtWindow(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        FirstPaint paint(window.get(), clock);
        window->showMaximized();
        runEventsUntil([&] { return paint.painted(); });
        state.SetIterationTime(paint.seconds());
    }
}
BENCHMARK(BM_EmptyQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setToday(kToday);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
