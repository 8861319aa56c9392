// Measures the start of a run, offscreen, through the test driver (not a
// test; scripts/measure_startup runs it):
//   startup_probe --prepare   writes pass.dat with 128 entries here
//   startup_probe             one run: the enter-password dialog, OK, the
//                             main window with 128 rows, Quit
// Prints "gate_ms ok_to_main_ms max_rss_kib". The gate time counts from
// WARDLOCK_T0_NS (CLOCK_REALTIME, set by the caller just before it starts
// the process), so it includes loading the program. The driver looks at
// the screen every 2 ms, so each figure may be up to 2 ms late.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <string>

#include "data_file.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "pad_password.h"
#include "pass_list.h"
#include "user_driver.h"
#include "window_constants.h"

namespace {

constexpr char Password[] = "measure-me";
constexpr int Entries = 128;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int Prepare() {
    char key[MasterPasswordSize] = {};
    std::strcpy(key, Password);
    PadPassword(key);
    TPassList list;
    for (int i = 0; i < Entries; ++i) {
        TPassListEntry entry;
        std::snprintf(entry.account, sizeof entry.account, "account %03d", i);
        std::snprintf(entry.username, sizeof entry.username, "user%03d@example.org", i);
        std::snprintf(entry.password, sizeof entry.password, "password-%03d", i);
        std::snprintf(entry.notes, sizeof entry.notes, "notes for entry %d", i);
        list.Insert(entry);
    }
    const DataFileResult saved = ReplaceDataFile("pass.dat", key, list);
    if (!saved) {
        std::fprintf(stderr, "startup_probe: %s\n", saved.Reason.Reason.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--prepare") == 0) {
        return Prepare();
    }
    const char* start = std::getenv("WARDLOCK_T0_NS");
    const long long t0 = start != nullptr ? std::atoll(start) : NowNs();
    TApplication::SetArguments(argc, argv);

    long long shown = 0, ok = 0, mainShown = 0;
    std::size_t rows = 0;
    int status = 0;
    {
        UserDriver user;
        user.OnDialog("DIALOG_ENTER_PASSWORD", [&](WindowView& dialog) {
            shown = NowNs();
            dialog.Type(IDC_MASTER_PASSWORD, Password);
            ok = NowNs();
            dialog.Click(IDOK);
        });
        user.OnMainWindow([&](WindowView& main) {
            mainShown = NowNs();
            rows = main.ListRows(IDC_ACCOUNTS).size();
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        status = app.Run();
    }
    if (status != 0 || rows != Entries || shown == 0 || mainShown == 0) {
        std::fprintf(stderr, "startup_probe: the run went wrong (status %d, %zu rows)\n", status,
                     rows);
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.2f %.2f %ld\n", (shown - t0) / 1e6, (mainShown - ok) / 1e6, usage.ru_maxrss);
    return 0;
}
