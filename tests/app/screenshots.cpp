// Draws the program's windows as a user sees them (not a test; run by
// scripts/screenshots under a real X server with a window manager, so that
// the pictures show the title bars; offscreen it draws the windows alone):
//   screenshots OUTDIR
// Writes main_window.png, copy_note.png, live_change.png, add_edit_dialog.png,
// locked.png, find_dialog.png and settle_dialog.png (the README's), and
// lock_time.png, find_nothing.png, conflict_note.png, conflict_row.png,
// settle_passwords.png,
// welcome.png, enter_password.png, change_password.png, about.png,
// refused_character.png, save_question.png, other_password.png,
// save_over_question.png, conflict_copy.png, copy_password.png,
// copy_merged.png, generate_menu.png, generated_password.png and opening.png,
// in OUTDIR. Each window that
// reaches past the edge of the screen is named on standard error, and the
// run then fails.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "add_edit_dialog.h"
#include "change_password_dialog.h"
#include "data_file.h"
#include "dirty_flag.h"
#include "enter_password_dialog.h"
#include "find_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "other_password_dialog.h"
#include "pad_password.h"
#include "pass_list.h"
#include "paused_fill.h"
#include "settle_dialog.h"
#include "user_driver.h"
#include "welcome_dialog.h"
#include "window_constants.h"

namespace {

constexpr char Password[] = "master";

struct TSample {
    const char* Account;
    const char* Username;
    const char* Password;
    const char* Notes;
};

constexpr TSample Samples[] = {
    {"Bank", "jdoe", "s3cret!", ""},
    {"Library card", "4711", "1234", "Main branch"},
    {"Mail", "jane.doe@example.org", "correct horse", "Recovery codes in the drawer"},
    {"Phone PIN", "", "8642", ""},
    {"Wi-Fi", "home", "battery staple", "Router in the hall"},
};

bool WriteSamples(const char* extra = nullptr, const char* password = Password,
                  const char* mailUser = nullptr) {
    char key[MasterPasswordSize] = {};
    std::strcpy(key, password);
    PadPassword(key);
    TPassList list;
    for (const TSample& sample : Samples) {
        TPassListEntry entry;
        std::snprintf(entry.account, sizeof entry.account, "%s", sample.Account);
        std::snprintf(entry.username, sizeof entry.username, "%s", sample.Username);
        std::snprintf(entry.password, sizeof entry.password, "%s", sample.Password);
        std::snprintf(entry.notes, sizeof entry.notes, "%s", sample.Notes);
        if (mailUser != nullptr && std::strcmp(sample.Account, "Mail") == 0) {
            std::snprintf(entry.username, sizeof entry.username, "%s", mailUser);
        }
        list.Insert(entry);
    }
    if (extra != nullptr) { // another program's addition
        TPassListEntry entry;
        std::snprintf(entry.account, sizeof entry.account, "%s", extra);
        list.Insert(entry);
    }
    return static_cast<bool>(ReplaceDataFile("pass.dat", key, list));
}

// A new run: the list as a new process starts with it.
void ClearRun() {
    while (PassList.Count() > 0) {
        static_cast<void>(PassList.RemoveAt(0)); // a valid position cannot fail
    }
    DirtyFlag = 0;
}

// Enough entries for the window to show itself before it fills the list.
constexpr int LargeEntries = 2500;

std::string OutDir;
int Failures = 0;

// Waits until the window manager has framed the window, then draws it.
void Picture(WindowView& view, const char* name) {
    view.Pause(300);
    if (!view.Screenshot(OutDir + "/" + name)) {
        std::fprintf(stderr, "screenshots: %s could not be written\n", name);
        ++Failures;
    }
    if (!view.FitsOnScreen()) {
        std::fprintf(stderr, "screenshots: %s reaches past the edge of the screen\n", name);
        ++Failures;
    }
}

void FirstRun() {
    UserDriver user;
    user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
        dialog.Type(IDC_NEW_PASSWORD, "secret");
        Picture(dialog, "welcome.png");
        dialog.Click(IDCANCEL);
    });
    TMyApp app;
    app.Run();
}

void LaterRun() {
    UserDriver user;
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, Password);
        Picture(dialog, "enter_password.png");
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 2);
        Picture(main, "main_window.png");
        main.PickMenu(CM_COPY_PASSWORD);
        Picture(main, "copy_note.png");
        WriteSamples("Insurance"); // as wardlock-cli add would, while the window waits
        main.Pause(1000);
        Picture(main, "live_change.png");
        main.PickMenu(CM_FIND);
    });
    user.OnDialog("DIALOG_FIND", [](WindowView& dialog) {
        dialog.Type(IDC_FIND_TEXT, "drawer");
        dialog.Press("Enter");
        Picture(dialog, "find_dialog.png");
        dialog.ClearText(IDC_FIND_TEXT);
        dialog.Type(IDC_FIND_TEXT, "nowhere");
        dialog.Press("Enter");
        Picture(dialog, "find_nothing.png");
        dialog.Press("Esc");
    });
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 3);
        main.Click(IDC_EDIT);
    });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        Picture(dialog, "add_edit_dialog.png");
        dialog.Type(IDC_ACCOUNT, "\xD0\x9F"); // a Cyrillic letter, refused with a note
        Picture(dialog, "refused_character.png");
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_CHANGE_PASSWORD); });
    user.OnDialog("DIALOG_CHANGE_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_CHANGED_PASSWORD, "new secret");
        Picture(dialog, "change_password.png");
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_ABOUT); });
    user.OnDialog("DIALOG_ABOUT", [](WindowView& dialog) {
        Picture(dialog, "about.png");
        dialog.Press("Esc");
    });
    // Locked: the list hidden under the Enter Password dialog.
    static std::optional<WindowView> locked;
    user.OnMainWindow([](WindowView& main) {
        locked = main;
        main.PickMenu(CM_LOCK);
    });
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        Picture(*locked, "locked.png");
        locked.reset();
        dialog.Type(IDC_MASTER_PASSWORD, Password);
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_LOCK_TIME); });
    user.OnDialog("DIALOG_LOCK_TIME", [](WindowView& dialog) {
        Picture(dialog, "lock_time.png");
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_ADD); });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        dialog.Type(IDC_ACCOUNT, "News");
        dialog.OpenContextMenu(IDC_PASSWORD);
        Picture(dialog, "generate_menu.png");
        dialog.PickContextMenu(IDC_PASSWORD, "&Generate\tCtrl+G");
        Picture(dialog, "generated_password.png");
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        WriteSamples(nullptr, "elsewhere"); // as wardlock-cli passwd would
        main.Click(IDC_QUIT);
    });
    user.OnMessageBox([](WindowView& box) {
        Picture(box, "save_question.png");
        box.Answer(IDYES);
    });
    user.OnDialog("DIALOG_OTHER_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, "elsewhere");
        Picture(dialog, "other_password.png");
        dialog.Click(IDC_SAVE_OVER);
    });
    user.OnMessageBox([](WindowView& box) {
        Picture(box, "save_over_question.png");
        box.Press("Enter"); // No
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    user.OnMessageBox([](WindowView& box) { box.Answer(IDNO); });
    TMyApp app;
    app.Run();
}

const char* const CopyName = "pass.sync-conflict-20270103-161319-UNRTABE.dat";

// A sync tool's conflict copy beside pass.dat, saved under another password.
void CopyRun() {
    const std::string copy = CopyName;
    if (!WriteSamples("Insurance", "elsewhere") || std::rename("pass.dat", copy.c_str()) != 0 ||
        !WriteSamples()) {
        std::fputs("screenshots: the conflict copy could not be written\n", stderr);
        ++Failures;
        return;
    }
    ClearRun();
    UserDriver user;
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, Password);
        dialog.Click(IDOK);
    });
    user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) {
        Picture(dialog, "conflict_copy.png");
        dialog.Click(IDOK);
    });
    user.OnDialog("DIALOG_COPY_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, "elsewhere");
        Picture(dialog, "copy_password.png");
        dialog.Click(IDOK);
    });
    user.OnMessageBox([](WindowView& box) {
        Picture(box, "copy_merged.png");
        box.Answer(IDOK);
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    app.Run();
}

// "Mail" changed in the window and, meanwhile, by another program: both
// versions kept, the note that offers to settle them, and the dialog.
void SettleRun() {
    // A new run: the list as a new process starts with it.
    while (PassList.Count() > 0) {
        static_cast<void>(PassList.RemoveAt(0)); // a valid position cannot fail
    }
    DirtyFlag = 0;
    std::remove(CopyName); // the run before did not save its merge
    if (!WriteSamples()) {
        std::fputs("screenshots: pass.dat could not be written\n", stderr);
        ++Failures;
        return;
    }
    UserDriver user;
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, Password);
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 2);
        main.Click(IDC_EDIT);
    });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        dialog.ClearText(IDC_PASSWORD);
        dialog.Type(IDC_PASSWORD, "tr0ub4dor&3");
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        WriteSamples(nullptr, Password, "jane@example.com"); // as wardlock-cli edit would
        main.Pause(1000);
        Picture(main, "conflict_note.png");
        main.ClickRow(IDC_ACCOUNTS, 2);
        Picture(main, "conflict_row.png");
        main.PickMenu(CM_SETTLE);
    });
    user.OnDialog("DIALOG_SETTLE", [](WindowView& dialog) {
        Picture(dialog, "settle_dialog.png");
        dialog.Click(IDC_SHOW_PASSWORDS);
        Picture(dialog, "settle_passwords.png");
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    user.OnMessageBox([](WindowView& box) { box.Answer(IDNO); });
    TMyApp app;
    app.Run();
}

// A large pass.dat, pictured while the list fills.
void LargeRun() {
    char key[MasterPasswordSize] = {};
    std::strcpy(key, Password);
    PadPassword(key);
    TPassList list;
    for (int i = 0; i < LargeEntries; ++i) {
        TPassListEntry entry;
        std::snprintf(entry.account, sizeof entry.account, "Account %05d", i);
        list.Insert(entry);
    }
    if (!ReplaceDataFile("pass.dat", key, list)) {
        std::fputs("screenshots: the large pass.dat could not be written\n", stderr);
        ++Failures;
        return;
    }
    ClearRun();
    UserDriver user;
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, Password);
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        Picture(main, "opening.png");
        if (PausedFill != nullptr) {
            PausedFill->quit();
        }
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    PausedFillApp app;
    app.Run();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: screenshots OUTDIR\n", stderr);
        return 2;
    }
    char* outDir = realpath(argv[1], nullptr);
    if (outDir == nullptr) {
        std::perror("screenshots: OUTDIR");
        return 2;
    }
    OutDir = outDir;
    std::free(outDir);
    TApplication::SetArguments(argc, argv);
    char scratch[] = "/tmp/wardlock-screenshots-XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
        std::perror("screenshots: scratch directory");
        return 1;
    }
    FirstRun();
    if (!WriteSamples()) {
        std::fputs("screenshots: pass.dat could not be written\n", stderr);
        return 1;
    }
    LaterRun();
    CopyRun();
    SettleRun();
    LargeRun();
    std::remove("pass.dat");
    std::remove("pass.ini");
    rmdir(scratch);
    return Failures == 0 ? 0 : 1;
}
