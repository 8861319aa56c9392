#pragma once
// UserDriver: plays the user in tests against the real widgets, offscreen.
// Steps are queued in order; each runs when the event loop next waits (in a
// modal dialog's or message box's own loop, or the main loop) with the window
// it expects on top. A window that no step answers, a step that finds another
// window, or a main window idle past the timeout fails the test and is closed,
// so a test never hangs. Steps left over fail the test when the driver goes.
//
//   UserDriver user;
//   user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
//       dialog.Type(101, "secret");
//       dialog.Click(IDOK);
//   });
//   user.OnMessageBox([](WindowView& box) { box.Answer(IDOK); });
//   user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) { dialog.Click(IDCANCEL); });
//   EXPECT_EQ(welcome.Execute(), IDCANCEL);

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "window_constants.h"
#include "window_view.h"

struct TSeenMessageBox {
    std::string Caption;
    std::string Text;
    std::vector<std::string> Buttons;
    unsigned IconType = 0;
};

// {caption, text, buttons, icon}, quoted, for gtest's messages.
void PrintTo(const TSeenMessageBox& box, std::ostream* out);

// A message box a test looks for: found by its text, by the start of its
// text, or by its caption when neither is given. Only the fields given are
// compared.
struct TExpectedMessageBox {
    std::string Caption = {};
    std::string Text = {};
    std::string TextStart = {};
    std::vector<std::string> Buttons = {};
    std::optional<unsigned> IconType = {};
};

// Success when a box in `shown` is the one `expected` looks for and shows
// every field it gives; otherwise the failure lists every box that was shown.
//   EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), {.Text = "...", .Buttons = {"OK"}}));
::testing::AssertionResult ShowedMessageBox(const std::vector<TSeenMessageBox>& shown,
                                            const TExpectedMessageBox& expected);
// The same for one box: it shows every field `expected` gives, its text too.
::testing::AssertionResult IsMessageBox(const TSeenMessageBox& box,
                                        const TExpectedMessageBox& expected);
// The texts of the boxes in the order they were shown: a test that means the
// order compares this whole.
std::vector<std::string> MessageTexts(const std::vector<TSeenMessageBox>& shown);

class UserDriver {
public:
    using TStep = std::function<void(WindowView&)>;

    explicit UserDriver(int idleTimeoutMs = 10000);
    ~UserDriver();
    UserDriver(const UserDriver&) = delete;
    UserDriver& operator=(const UserDriver&) = delete;

    // The next step runs on a dialog of this template (nullptr: any dialog).
    void OnDialog(const char* templateName, TStep step);
    void OnMessageBox(TStep step);
    // The main window (the application's frame) with no modal window open.
    void OnMainWindow(TStep step);
    // Whatever window is on top.
    void OnAnyWindow(TStep step);
    // Shortcut: the next window is a message box; press this button.
    void AnswerMessageBox(int result);

    int PendingSteps() const;
    // Every message box that was shown while the driver lived, in order.
    const std::vector<TSeenMessageBox>& MessageBoxes() const;

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// The 3-D look that the program asks for, for tests that draw windows
// without a TApplication.
void UseClassicLook();
