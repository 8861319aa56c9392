// No password lingers in the window program's memory. Each case plants
// passwords made at random for this run, plays the user through the real
// dialogs offscreen, and then, with the main window open, reads every
// private writable mapping of the process (heap, stacks, anonymous memory,
// libraries' data) through /proc/self/mem and counts each password as 8-bit
// text and as UTF-16: none may be left of a password the program no longer
// holds, and exactly the one 8-bit copy of each it keeps: the main window's
// master password and the account list. The file as loaded, the base of a
// merge at the next save, is kept sealed; after Change Password the old
// master password it opens with is kept once, until that save.
//
// The sanitizer build is the run that counts: its allocator keeps freed
// memory in quarantine instead of handing it out again, so a copy that was
// freed unwiped is still there to be found. In the normal build malloc soon
// reuses such a chunk and may write over the copy, so that one freed unwiped
// on every paint can go unseen there.
// Reading through /proc/self/mem passes its checks on freed memory; its
// shadow memory (mappings of more than 1 GiB) holds no data and is skipped.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <vector>

#include "add_edit_dialog.h"
#include "change_password_dialog.h"
#include "dirty_flag.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "pass_list.h"
#include "scratch_dir.h"
#include "served_paste.h"
#include "test_entries.h"
#include "user_driver.h"
#include "welcome_dialog.h"
#include "window_clipboard.h"
#include "window_constants.h"

namespace {

// The planted passwords and their UTF-16 forms live in a page of their own,
// which the scan leaves out; nothing else in the test makes a copy of them.
enum TSecret : int { Master, NewMaster, OldEntry, NewEntry, Wrong, UserName, SecretCount };
constexpr std::size_t MaxLength = 31;

struct TPlants {
    char Text[SecretCount][MaxLength + 1];
    char Utf16[SecretCount][2 * MaxLength];
    std::size_t Length[SecretCount];
};

TPlants* Plants = nullptr;

// Where the scan reads to: a mapping of its own, also left out.
constexpr std::size_t ChunkBytes = 1 << 20;
constexpr std::size_t ReadBytes = ChunkBytes + 2 * MaxLength;
char* ReadBuffer = nullptr;

std::string_view Secret(TSecret which) {
    return {Plants->Text[which], Plants->Length[which]};
}

void Plant(TSecret which, std::size_t length) {
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[MaxLength];
    ASSERT_EQ(getrandom(random, length, 0), static_cast<ssize_t>(length));
    for (std::size_t i = 0; i < length; ++i) {
        Plants->Text[which][i] = Alphabet[random[i] % (sizeof Alphabet - 1)];
        Plants->Utf16[which][2 * i] = Plants->Text[which][i];
        Plants->Utf16[which][2 * i + 1] = '\0';
    }
    Plants->Text[which][length] = '\0';
    Plants->Length[which] = length;
    std::memset(random, 0, sizeof random);
}

struct TCopies {
    int Bytes8 = 0;
    int Utf16 = 0;
};

struct TRange {
    std::uintptr_t Start, End;
};

// Private writable mappings, less the test's own pages and the sanitizer's
// shadow.
std::vector<TRange> ScannedRanges() {
    std::vector<TRange> ranges;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return ranges;
    }
    char line[512];
    const auto plants = reinterpret_cast<std::uintptr_t>(Plants);
    const auto reads = reinterpret_cast<std::uintptr_t>(ReadBuffer);
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char perms[5] = "";
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &end, perms) != 3) {
            continue;
        }
        const bool privateWritable = perms[0] == 'r' && perms[1] == 'w' && perms[3] == 'p';
        const bool shadow = end - start > (std::uintptr_t{1} << 30);
        const bool ours = (plants >= start && plants < end) || (reads >= start && reads < end);
        if (privateWritable && !shadow && !ours && std::strstr(line, "[vvar]") == nullptr) {
            ranges.push_back({start, end});
        }
    }
    std::fclose(maps);
    return ranges;
}

int Occurrences(const char* data, std::size_t size, std::string_view needle) {
    int count = 0;
    const char* at = data;
    const char* end = data + size;
    while (at < end) {
        const void* found =
            memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size());
        if (found == nullptr) {
            break;
        }
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    return count;
}

// Every copy of the secrets in the scanned memory.
std::vector<TCopies> ScanMemory() {
    std::vector<TCopies> copies(SecretCount);
    const std::vector<TRange> ranges = ScannedRanges();
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0) {
        ADD_FAILURE() << "cannot open /proc/self/mem";
        return copies;
    }
    for (const TRange& range : ranges) {
        // Chunks overlap by a needle's length, and a copy counts in the
        // chunk where it starts.
        for (std::uintptr_t at = range.Start; at < range.End; at += ChunkBytes) {
            const std::size_t want = std::min<std::uintptr_t>(ReadBytes, range.End - at);
            const ssize_t got = ::pread(mem, ReadBuffer, want, static_cast<off_t>(at));
            if (got <= 0) {
                break; // a guard page or a mapping gone meanwhile
            }
            const auto size = static_cast<std::size_t>(got);
            for (int s = 0; s < SecretCount; ++s) {
                const std::size_t length = Plants->Length[s];
                if (length == 0) {
                    continue;
                }
                const std::size_t starts8 = std::min(size, ChunkBytes + length - 1);
                const std::size_t starts16 = std::min(size, ChunkBytes + 2 * length - 1);
                copies[s].Bytes8 += Occurrences(ReadBuffer, starts8, {Plants->Text[s], length});
                copies[s].Utf16 +=
                    Occurrences(ReadBuffer, starts16, {Plants->Utf16[s], 2 * length - 1});
            }
        }
    }
    ::close(mem);
    std::memset(ReadBuffer, 0, ReadBytes);
    return copies;
}

// What pass.dat holds at the start of a case: written by a child process, so
// that this process never had the passwords in the store's hands.
struct TStartFile {
    bool Exists = false;
    bool WithEntry = false;
};

void WriteStartFile(const TStartFile& file) {
    if (!file.Exists) {
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<TPassListEntry> entries;
        if (file.WithEntry) {
            entries.push_back(MakeEntry("Mail", "alice", Secret(OldEntry)));
        }
        SaveEntries("pass.dat", std::string(Secret(Master)), entries);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct TExpected {
    TSecret Which;
    int Bytes8;
};

// A password the program holds: in its own buffer, once.
constexpr int Held = 1;

struct TScanCase {
    const char* Name;
    std::size_t MasterLength;
    TStartFile File;
    // The user's steps up to the main window with every dialog closed.
    std::function<void(UserDriver&)> Steps;
    // Every secret planted in this case, with the 8-bit copies expected; no
    // case expects a UTF-16 copy, as the program keeps none.
    std::vector<TExpected> Expected;
    // The steps changed something: Quit asks whether to save (No).
    bool AsksToSave = false;
};

void PrintTo(const TScanCase& c, std::ostream* out) {
    *out << c.Name;
}

void EnterMaster(UserDriver& user) {
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, Secret(Master));
        dialog.Click(IDOK);
    });
}

void ChangeTo(UserDriver& user, int button) {
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_CHANGE_PASSWORD); });
    user.OnDialog("DIALOG_CHANGE_PASSWORD", [button](WindowView& dialog) {
        dialog.Type(IDC_CHANGED_PASSWORD, Secret(NewMaster));
        dialog.Type(IDC_CHANGED_PASSWORD_AGAIN, Secret(NewMaster));
        dialog.Click(button);
    });
}

void EditPassword(UserDriver& user, int button) {
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_EDIT); });
    user.OnDialog("DIALOG_ADDEDIT", [button](WindowView& dialog) {
        dialog.ClearText(IDC_PASSWORD);
        dialog.Type(IDC_PASSWORD, Secret(NewEntry));
        // Drawn in clear, as the user sees it.
        EXPECT_TRUE(dialog.Screenshot("edit.png"));
        dialog.Click(button);
    });
}

class MemoryScan : public testing::TestWithParam<TScanCase> {
protected:
    static void SetUpTestSuite() {
        void* page = mmap(nullptr, sizeof(TPlants), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        void* reads =
            mmap(nullptr, ReadBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        ASSERT_NE(reads, MAP_FAILED);
        Plants = static_cast<TPlants*>(page);
        ReadBuffer = static_cast<char*>(reads);
    }
    void SetUp() override {
        std::memset(Plants, 0, sizeof(TPlants));
        while (PassList.Count() > 0) {
            PassList.RemoveAt(0);
        }
        DirtyFlag = 0;
    }
    void TearDown() override {
        while (PassList.Count() > 0) {
            PassList.RemoveAt(0);
        }
    }

    ScratchDir Work;
    WorkingDirectory InWork{Work.Dir()};
};

TEST_P(MemoryScan, OnlyThePasswordsTheProgramHoldsAreInItsMemory) {
    const TScanCase& c = GetParam();
    Plant(Master, c.MasterLength);
    for (const TExpected& expected : c.Expected) {
        if (expected.Which != Master) {
            Plant(expected.Which, expected.Which == Wrong ? 12 : 16);
        }
    }
    WriteStartFile(c.File);

    std::vector<TCopies> found;
    {
        UserDriver user;
        c.Steps(user);
        user.OnMainWindow([&found](WindowView& main) {
            found = ScanMemory();
            main.PickMenu(CM_EXIT);
        });
        if (c.AsksToSave) {
            user.AnswerMessageBox(IDNO);
        }
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
    }
    ASSERT_EQ(found.size(), static_cast<std::size_t>(SecretCount));
    static const char* const Names[] = {"master password",    "new master password",
                                        "old entry password", "new entry password",
                                        "wrong password",     "user name"};
    for (const TExpected& expected : c.Expected) {
        const TCopies& copies = found[expected.Which];
        std::printf("%s | %s | 8-bit %d | UTF-16 %d\n", c.Name, Names[expected.Which],
                    copies.Bytes8, copies.Utf16);
        EXPECT_EQ(copies.Bytes8, expected.Bytes8) << Names[expected.Which] << " as 8-bit text";
        EXPECT_EQ(copies.Utf16, 0) << Names[expected.Which] << " as UTF-16";
    }
}

void Welcome(UserDriver& user) {
    user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
        dialog.Type(IDC_NEW_PASSWORD, Secret(Master));
        dialog.Type(IDC_CONFIRM_PASSWORD, Secret(Master));
        dialog.Click(IDOK);
    });
}

// Two passwords that differ: both edits are cleared, then the right one.
void WelcomeAfterAMismatch(UserDriver& user) {
    user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
        dialog.Type(IDC_NEW_PASSWORD, Secret(Wrong));
        dialog.Type(IDC_CONFIRM_PASSWORD, Secret(Master));
        dialog.Click(IDOK);
    });
    user.AnswerMessageBox(IDOK);
    Welcome(user);
}

const TScanCase Cases[] = {
    {"ChangePasswordCancelled",
     16,
     {true, true},
     [](UserDriver& user) {
         EnterMaster(user);
         ChangeTo(user, IDCANCEL);
     },
     {{Master, Held}, {NewMaster, 0}, {OldEntry, Held}}},
    {"ChangePasswordOk",
     16,
     {true, true},
     [](UserDriver& user) {
         EnterMaster(user);
         ChangeTo(user, IDOK);
     },
     {{Master, Held}, {NewMaster, Held}, {OldEntry, Held}},
     true},
    {"Welcome12", 12, {false, false}, Welcome, {{Master, Held}}},
    {"Welcome16", 16, {false, false}, Welcome, {{Master, Held}}},
    {"Welcome24", 24, {false, false}, Welcome, {{Master, Held}}},
    {"WelcomeAfterAMismatch",
     16,
     {false, false},
     WelcomeAfterAMismatch,
     {{Master, Held}, {Wrong, 0}}},
    {"EntryPasswordReplacedInEdit",
     16,
     {true, true},
     [](UserDriver& user) {
         EnterMaster(user);
         EditPassword(user, IDOK);
     },
     {{Master, Held}, {OldEntry, 0}, {NewEntry, Held}},
     true},
    {"TypedIntoEditThenCancelled",
     16,
     {true, true},
     [](UserDriver& user) {
         EnterMaster(user);
         EditPassword(user, IDCANCEL);
     },
     {{Master, Held}, {OldEntry, Held}, {NewEntry, 0}}},
    {"TypedIntoAdd",
     16,
     {true, false},
     [](UserDriver& user) {
         EnterMaster(user);
         user.OnMainWindow([](WindowView& main) { main.Click(IDC_ADD); });
         user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
             dialog.Type(IDC_ACCOUNT, "Bank");
             dialog.Type(IDC_PASSWORD, Secret(NewEntry));
             dialog.Click(IDOK);
         });
     },
     {{Master, Held}, {NewEntry, Held}},
     true},
    {"EnterPassword8", 8, {true, false}, EnterMaster, {{Master, Held}}},
    {"EnterPassword31", 31, {true, false}, EnterMaster, {{Master, Held}}},
    {"WrongPasswordFirst",
     16,
     {true, false},
     [](UserDriver& user) {
         user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
             dialog.Type(IDC_MASTER_PASSWORD, Secret(Wrong));
             dialog.Click(IDOK);
         });
         user.AnswerMessageBox(IDOK);
         EnterMaster(user);
     },
     {{Master, Held}, {Wrong, 0}}},
    {"PasswordCopiedThenCleared",
     16,
     {true, true},
     [](UserDriver& user) {
         EnterMaster(user);
         user.OnMainWindow([](WindowView& main) {
             TestClipboardClock clock;
             main.Press("Ctrl+C");
             clock.Advance(std::chrono::seconds(30));
         });
     },
     {{Master, Held}, {OldEntry, Held}}},
};

// Another program pastes the copied password (xclip, under Xvfb: the
// Latin-1 STRING, UTF8_STRING and TEXT). While it is on the clipboard the
// program holds it three times: the list's entry and the clipboard's UTF-8
// and Latin-1 forms, in locked pages; the paste leaves no copy of its own.
// After the clearing only the entry is left, and after the removal none.
TEST_F(MemoryScan, APasteServedToAnotherProgramLeavesNoCopy) {
    if (OnWayland() || std::getenv("DISPLAY") == nullptr ||
        std::string_view(std::getenv("QT_QPA_PLATFORM") != nullptr ? std::getenv("QT_QPA_PLATFORM")
                                                                   : "") != "xcb") {
        GTEST_SKIP() << "needs X11 (tests/support/with_desktop.sh x11)";
    }
    Plant(Master, 16);
    Plant(OldEntry, 16);
    WriteStartFile({true, true});
    {
        const int expected = ::open("expected", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(expected, 0);
        ASSERT_EQ(::write(expected, Plants->Text[OldEntry], Plants->Length[OldEntry]),
                  static_cast<ssize_t>(Plants->Length[OldEntry]));
        ::close(expected);
    }
    struct TStage {
        const char* Name;
        int Bytes8;
        TCopies Found;
    };
    TStage stages[] = {{"after the paste", Held + 2, {}},
                       {"after the clear", Held, {}},
                       {"after the removal", 0, {}}};
    {
        TestClipboardClock clock;
        UserDriver user;
        EnterMaster(user);
        user.OnMainWindow([&](WindowView& main) {
            main.PickMenu(CM_COPY_PASSWORD);
            // Compared by cmp, so that the test itself holds no pasted copy.
            for (const char* target : {"STRING", "UTF8_STRING", "TEXT"}) {
                const ProgramRun paste = RunServed(
                    {"sh", "-c", "xclip -o -selection clipboard -t \"$0\" | cmp -s - expected",
                     target});
                EXPECT_EQ(paste.Exit, 0) << target << ": " << paste.Err;
            }
            stages[0].Found = ScanMemory()[OldEntry];
            clock.Advance(std::chrono::seconds(ClipboardClearSeconds));
            RunLoopFor(1000); // the empty text given up
            stages[1].Found = ScanMemory()[OldEntry];
            main.Click(IDC_REMOVE);
            stages[2].Found = ScanMemory()[OldEntry];
            main.PickMenu(CM_EXIT);
        });
        user.AnswerMessageBox(IDYES); // remove "Mail"
        user.AnswerMessageBox(IDNO);  // not saved
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
    }
    for (const TStage& stage : stages) {
        std::printf("paste through xclip | %s | 8-bit %d | UTF-16 %d\n", stage.Name,
                    stage.Found.Bytes8, stage.Found.Utf16);
        EXPECT_EQ(stage.Found.Bytes8, stage.Bytes8) << stage.Name;
        EXPECT_EQ(stage.Found.Utf16, 0) << stage.Name;
    }
}

// Locked, the window holds no secret in clear: not the master password, not
// an entry's password or user name, saved or not yet, in 8-bit text (UTF-8 and
// Latin-1 alike: the plants are ASCII) or UTF-16. Opened again, it holds
// each once, as before.
TEST_F(MemoryScan, ALockedWindowHoldsNoSecret) {
    Plant(Master, 16);
    Plant(OldEntry, 16);
    Plant(NewEntry, 16);
    Plant(UserName, 14);
    Plant(Wrong, 12);
    WriteStartFile({true, true});
    const TSecret planted[] = {Master, OldEntry, NewEntry, UserName, Wrong};
    std::vector<TCopies> locked;
    std::vector<TCopies> opened;
    {
        UserDriver user;
        EnterMaster(user);
        user.OnMainWindow([](WindowView& main) { main.Click(IDC_ADD); });
        user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
            dialog.Type(IDC_ACCOUNT, "Bank");
            dialog.Type(IDC_USERNAME, Secret(UserName));
            dialog.Type(IDC_PASSWORD, Secret(NewEntry));
            dialog.Click(IDOK);
        });
        user.OnMainWindow([](WindowView& main) {
            main.PickMenu(CM_COPY_PASSWORD);
            main.Press("Ctrl+L");
        });
        user.OnDialog("DIALOG_ENTER_PASSWORD", [&locked](WindowView& dialog) {
            locked = ScanMemory();
            dialog.Type(IDC_MASTER_PASSWORD, Secret(Wrong));
            dialog.Click(IDOK);
        });
        user.AnswerMessageBox(IDOK);
        EnterMaster(user);
        user.OnMainWindow([&opened](WindowView& main) {
            opened = ScanMemory();
            main.PickMenu(CM_EXIT);
        });
        user.AnswerMessageBox(IDNO); // not saved
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
    }
    ASSERT_EQ(locked.size(), static_cast<std::size_t>(SecretCount));
    ASSERT_EQ(opened.size(), static_cast<std::size_t>(SecretCount));
    for (const TSecret which : planted) {
        std::printf("locked | secret %d | 8-bit %d | UTF-16 %d\n", which, locked[which].Bytes8,
                    locked[which].Utf16);
        EXPECT_EQ(locked[which].Bytes8, 0) << "secret " << which << " while locked";
        EXPECT_EQ(locked[which].Utf16, 0) << "secret " << which << " while locked";
        const int held = which == Wrong ? 0 : Held;
        EXPECT_EQ(opened[which].Bytes8, held) << "secret " << which << " opened again";
        EXPECT_EQ(opened[which].Utf16, 0) << "secret " << which << " opened again";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryScan, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TScanCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
