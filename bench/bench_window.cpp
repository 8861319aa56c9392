// The main window at 100,000 entries, against a one-core load of the same
// file (LoadFileIntoList, as BM_LoadInOrder/100000 in bench_store times it). Built
// with the window layer and the tests (it plays the user through the test
// driver), run offscreen:
//
//   build/bench/bench_window
//
// Each iteration is a whole run through the test driver: the password
// typed, OK, the main window, Quit. The time reported is from OK to the
// main window's first paint ("on screen"); "filled_ms" is from OK to the
// list filled and usable (the blocks unsealed on every core), and
// "of_one_core_load" the on-screen time as a share of the one-core load.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "block_threads.h"
#include "data_file.h"
#include "data_file_at_path.h"
#include "dirty_flag.h"
#include "main_window.h"
#include "make_entry.h"
#include "my_app.h"
#include "pad_password.h"
#include "pass_list.h"
#include "user_driver.h"
#include "window_constants.h"

namespace {

constexpr char Password[] = "bench password";
constexpr std::size_t Entries = 100000;

std::array<char, MasterPasswordSize> Key() {
    std::array<char, MasterPasswordSize> key{};
    std::memcpy(key.data(), Password, sizeof Password - 1);
    PadPassword(key.data());
    return key;
}

// pass.dat of `Entries` entries in a directory of its own, which becomes the
// working directory.
void PrepareFile() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    std::string dir = (std::filesystem::temp_directory_path() / "wardlock-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
        std::perror("wardlock bench directory");
        std::exit(1);
    }
    static const std::string kept = dir;
    std::atexit([] { std::filesystem::remove_all(kept); });
    TPassList list;
    for (std::size_t i = 0; i < Entries; ++i) {
        char account[32];
        std::snprintf(account, sizeof account, "Account %06zu", i);
        list.Insert(MakeEntry(account, "user" + std::to_string(i) + "@example.org",
                              "pw-" + std::to_string(i * 7919), "Some notes\r\nover two lines"));
    }
    if (!ReplaceDataFile(DataFileName, Key(), list)) {
        std::fprintf(stderr, "cannot write %s\n", DataFileName);
        std::exit(1);
    }
}

void EmptyList() {
    while (PassList.Count() > 0) {
        PassList.RemoveAt(PassList.Count() - 1);
    }
    DirtyFlag = 0;
}

// The first paint of the main window's frame after `armed`.
class FirstPaint : public QObject {
public:
    QElapsedTimer* Clock = nullptr;
    qint64 At = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (At < 0 && event->type() == QEvent::Paint && Clock != nullptr) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget != nullptr && qobject_cast<QMainWindow*>(widget->window()) != nullptr) {
                At = Clock->nsecsElapsed();
            }
        }
        return false;
    }
};

double OneCoreLoadSeconds() {
    SetBlockThreadLimit(1);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        TPassList list;
        const auto start = std::chrono::steady_clock::now();
        if (!LoadFileIntoList(DataFileName, Key(), list)) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetBlockThreadLimit(0); // the window on every core
    return best;
}

void BM_MainWindowOnScreen(benchmark::State& state) {
    PrepareFile();
    const double load = OneCoreLoadSeconds();
    double shownTotal = 0;
    double filledTotal = 0;
    for (auto _ : state) {
        EmptyList();
        QElapsedTimer clock;
        qint64 filled = -1;
        std::size_t rows = 0;
        FirstPaint paint;
        {
            UserDriver user;
            qApp->installEventFilter(&paint);
            user.OnDialog("DIALOG_ENTER_PASSWORD", [&](WindowView& dialog) {
                dialog.Type(304, Password);
                paint.Clock = &clock;
                clock.start();
                dialog.Click(IDOK);
            });
            user.OnMainWindow([&](WindowView& main) {
                filled = clock.nsecsElapsed();
                rows = main.ListRows(IDC_ACCOUNTS).size();
                main.Click(IDC_QUIT);
            });
            TMyApp app;
            app.Run();
            qApp->removeEventFilter(&paint);
        }
        if (rows != Entries || paint.At < 0) {
            state.SkipWithError("the main window did not show the file");
            break;
        }
        state.SetIterationTime(static_cast<double>(paint.At) / 1e9);
        shownTotal += static_cast<double>(paint.At) / 1e9;
        filledTotal += static_cast<double>(filled) / 1e9;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["filled_ms"] = filledTotal / n * 1000;
    state.counters["one_core_load_ms"] = load * 1000;
    state.counters["of_one_core_load"] = shownTotal / n / load;
}
BENCHMARK(BM_MainWindowOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication::SetArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
