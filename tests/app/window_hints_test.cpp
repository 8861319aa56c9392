// What the window manager is told of each kind of window, read as it reads
// it (xprop under Xvfb, tests/support/with_desktop.sh): a frame of fixed
// size offers no resizing and no maximize button; the main window keeps its
// minimize button, and every window its close button.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <QWidget>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "served_paste.h"
#include "window_constants.h"

namespace {

using WindowHintsTest = AppTest;

struct THints {
    std::uint32_t Functions = 0;
    std::uint32_t Decorations = 0;
    bool operator==(const THints&) const = default;
};

void PrintTo(const THints& hints, std::ostream* out) {
    *out << std::hex << "{functions 0x" << hints.Functions << ", decorations 0x"
         << hints.Decorations << "}";
}

// The functions and decorations words of _MOTIF_WM_HINTS, as xprop prints
// them ("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2c, 0x3a, 0x0, 0x0").
THints HintsOf(const WindowView& window) {
    const ProgramRun read =
        RunServed({"xprop", "-id", std::to_string(window.Widget()->winId()), "_MOTIF_WM_HINTS"});
    EXPECT_EQ(read.Exit, 0) << read.Err;
    const std::size_t equals = read.Out.find(" = ");
    if (equals == std::string::npos) {
        ADD_FAILURE() << "no hints: " << read.Out;
        return {};
    }
    std::istringstream words(read.Out.substr(equals + 3));
    std::vector<std::uint32_t> values;
    std::string word;
    while (std::getline(words, word, ',')) {
        values.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    }
    EXPECT_EQ(values.size(), 5u) << read.Out;
    EXPECT_EQ(values.empty() ? 0 : values[0], 0x3u) << "functions and decorations both given";
    return values.size() >= 3 ? THints{values[1], values[2]} : THints{};
}

// Motif's bits: functions move 0x4, minimize 0x8, close 0x20; decorations
// border 0x2, title 0x8, menu 0x10, minimize 0x20. Resize (0x2, 0x4) and
// maximize (0x10, 0x40) are never there.
constexpr THints MainWindowHints{0x2c, 0x3a};
constexpr THints DialogHints{0x24, 0x1a};

} // namespace

TEST_F(WindowHintsTest, FixedFramesOfferNeitherResizingNorMaximize) {
    WriteDataFile("pw", NumberedEntries(2));
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(HintsOf(main), MainWindowHints);
        main.Click(IDC_ADD);
    });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        EXPECT_EQ(HintsOf(dialog), DialogHints);
        dialog.Click(IDOK); // no account name: a message box says so
    });
    user.OnMessageBox([](WindowView& box) {
        EXPECT_EQ(HintsOf(box), DialogHints);
        box.Answer(IDOK);
    });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) { dialog.Click(IDCANCEL); });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}
