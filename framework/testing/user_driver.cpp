/*
 * A single-shot timer that re-arms itself looks for the window on top every two milliseconds and
 * runs the step at the front of a queue on it. Everything hangs on Tick(): it prefers a modal
 * window to the main one, records message boxes, checks the front step against the window and
 * either runs it or fails the test and closes the window. Because the timer is armed before a step
 * runs, a step may open another modal loop and the following step is played inside that loop. The
 * functions at the end compare the recorded boxes with what a test expects and word the
 * differences for gtest.
 */
#include "user_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

#include "application.h"
#include "dialog.h"
#include "frame_window.h"
#include "internal/dialog_widget.h"
#include "internal/frame_widget.h"
#include "internal/message_box_widget.h"
#include "internal/qt_application.h"
#include "internal/text_1252.h"

namespace {

// How often the driver looks at the screen while a loop waits.
constexpr int TickMs = 2;

enum class TExpect { Dialog, MessageBox, MainWindow, Any };

struct TQueuedStep {
    TExpect Expect;
    std::string TemplateName;
    UserDriver::TStep Run;
};

// Null covers every state in which there is nothing to drive yet: no application, a closed frame,
// no widget, or one not visible. Tick() then waits instead of failing.
QWidget* MainWindowWidget() {
    TApplication* application = TApplication::Current();
    if (application == nullptr || application->GetMainWindow() == nullptr ||
        application->GetMainWindow()->IsClosed()) {
        return nullptr;
    }
    QWidget* widget = application->GetMainWindow()->GetHandle();
    return widget != nullptr && widget->isVisible() ? widget : nullptr;
}

std::string Describe(QWidget* window) {
    if (auto* box = dynamic_cast<MessageBoxWidget*>(window)) {
        return "the message box \"" + ToWindows1252(box->text()).value_or("?") + "\" (caption \"" +
               ToWindows1252(box->windowTitle()).value_or("?") + "\")";
    }
    if (auto* dialog = dynamic_cast<DialogWidget*>(window)) {
        // The dialog object behind a widget can be gone while the widget remains, so the owner is
        // checked before its template is read.
        return std::string("the dialog ") +
               (dialog->Owner() != nullptr ? dialog->Owner()->GetTemplate().Name : "(gone)");
    }
    if (dynamic_cast<FrameWidget*>(window) != nullptr) {
        return "the main window";
    }
    return "a window";
}

std::string Describe(const TQueuedStep& step) {
    switch (step.Expect) {
    case TExpect::Dialog:
        return "a step for the dialog " +
               (step.TemplateName.empty() ? std::string("(any)") : step.TemplateName);
    case TExpect::MessageBox:
        return "a step for a message box";
    case TExpect::MainWindow:
        return "a step for the main window";
    case TExpect::Any:
        return "a step for any window";
    }
    return "a step";
}

// Ends a window without asking anyone: a dialog with IDCANCEL, a message box
// with no answer, the main window by destroying it.
void ForceClose(QWidget* window) {
    if (auto* box = dynamic_cast<MessageBoxWidget*>(window)) {
        box->done(0);
    } else if (auto* dialog = dynamic_cast<DialogWidget*>(window)) {
        if (dialog->Owner() != nullptr) {
            dialog->Owner()->EndDialog(IDCANCEL);
        } else {
            dialog->hide();
        }
    } else if (auto* frame = dynamic_cast<FrameWidget*>(window)) {
        if (frame->OwnerFrame() != nullptr) {
            frame->OwnerFrame()->Destroy();
        }
    }
}

} // namespace

struct UserDriver::TState {
    int IdleTimeoutMs;
    std::deque<TQueuedStep> Steps;
    std::vector<TSeenMessageBox> Boxes;
    // Receiver of the timer calls. It is destroyed with this state, and Qt then drops a pending
    // call, so the lambda's `this` does not outlive the driver.
    QObject Context;
    // Time since the driver last had something to do. Only the main window is measured against it;
    // a modal window gets no grace.
    QElapsedTimer SinceProgress;
    // The windows whose steps are running now (a step may open a nested loop).
    std::vector<QWidget*> Driving;
    bool Failed = false;

    void Schedule() {
        QTimer::singleShot(TickMs, &Context, [this] { Tick(); });
    }

    // Emptying the queue keeps the destructor from reporting the same steps again. A modal window
    // that opens afterwards meets an empty queue, so it is reported and closed as well unless new
    // steps were queued.
    void Fail(const std::string& message, QWidget* window) {
        ADD_FAILURE() << message;
        Failed = true;
        Steps.clear();
        ForceClose(window);
    }

    void Record(MessageBoxWidget* box) {
        // Boxes live on the stack; the same address may hold the next one.
        if (box->property("wardlockDriverSeen").toBool()) {
            return;
        }
        // The mark lives on the widget and goes with it, so a box that many ticks see is recorded
        // once.
        box->setProperty("wardlockDriverSeen", true);
        WindowView view(box);
        Boxes.push_back({view.Title(), view.MessageText(), view.ButtonTexts(), view.IconType()});
    }

    static bool Matches(const TQueuedStep& step, QWidget* window, bool modal) {
        switch (step.Expect) {
        case TExpect::Dialog: {
            auto* dialog = dynamic_cast<DialogWidget*>(window);
            return dialog != nullptr && dialog->Owner() != nullptr &&
                   (step.TemplateName.empty() ||
                    step.TemplateName == dialog->Owner()->GetTemplate().Name);
        }
        case TExpect::MessageBox:
            return dynamic_cast<MessageBoxWidget*>(window) != nullptr;
        case TExpect::MainWindow:
            // No cast is needed: without a modal window, Tick() can only have picked the main
            // window.
            return !modal;
        case TExpect::Any:
            return true;
        }
        return false;
    }

    void Tick() {
        // A fresh timer each time: a step may open a nested loop, and the
        // next step must run inside it.
        Schedule();
        // A modal window blocks input to the main window, so it is the one a user would have to
        // deal with first.
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* top = modal != nullptr ? modal : MainWindowWidget();
        if (top == nullptr) {
            // Time before the main window appears does not count as idle.
            SinceProgress.restart();
            return;
        }
        // A step that waits (for an animated click, say) runs the loop for
        // its own window: that is no new window for the next step.
        if (std::find(Driving.begin(), Driving.end(), top) != Driving.end()) {
            SinceProgress.restart();
            return;
        }
        if (auto* box = dynamic_cast<MessageBoxWidget*>(top)) {
            // Recorded before the queue is looked at, so a box that no step answers is still in
            // the list.
            Record(box);
        }
        if (Steps.empty()) {
            // A modal window holds up its caller until it is answered, so it fails at this tick.
            // The main window fails only when the timeout has passed: with 10000, after more than
            // ten seconds without progress.
            if (modal != nullptr) {
                Fail(Describe(top) + " was left open with no step to answer it; closed it", top);
            } else if (SinceProgress.elapsed() > IdleTimeoutMs) {
                Fail("the main window was left open with no step for it; closed it", top);
            }
            return;
        }
        if (!Matches(Steps.front(), top, modal != nullptr)) {
            Fail(Describe(Steps.front()) + " found " + Describe(top) + " on top; closed it", top);
            return;
        }
        // Taken out of the queue before it runs. A nested tick may pop the next step, and the step
        // itself may queue more, so a reference into the deque would not hold.
        TQueuedStep step = std::move(Steps.front());
        Steps.pop_front();
        top->activateWindow();
        WindowView view(top);
        // Works as a stack. A main window step that opens a dialog leaves the frame here; the
        // nested tick adds the dialog, runs its step and removes it before the outer step returns,
        // so pop_back() takes off the right window.
        Driving.push_back(top);
        step.Run(view);
        Driving.pop_back();
        SinceProgress.restart();
    }
};

UserDriver::UserDriver(int idleTimeoutMs) : State(std::make_unique<TState>()) {
    // Timers need the application object, and the clock must run before the first tick reads it.
    EnsureQtApplication();
    State->IdleTimeoutMs = idleTimeoutMs;
    State->SinceProgress.start();
    State->Schedule();
}

UserDriver::~UserDriver() {
    if (!State->Steps.empty()) {
        ADD_FAILURE() << State->Steps.size() << " scripted step(s) never ran; the first was "
                      << Describe(State->Steps.front());
    }
}

void UserDriver::OnDialog(const char* templateName, TStep step) {
    // A null name is stored as an empty one, which Matches() takes as any dialog.
    State->Steps.push_back(
        {TExpect::Dialog, templateName != nullptr ? templateName : "", std::move(step)});
}

void UserDriver::OnMessageBox(TStep step) {
    State->Steps.push_back({TExpect::MessageBox, "", std::move(step)});
}

void UserDriver::OnMainWindow(TStep step) {
    State->Steps.push_back({TExpect::MainWindow, "", std::move(step)});
}

void UserDriver::OnAnyWindow(TStep step) {
    State->Steps.push_back({TExpect::Any, "", std::move(step)});
}

void UserDriver::AnswerMessageBox(int result) {
    // The result is captured by value because the step runs long after this call has returned.
    OnMessageBox([result](WindowView& box) { box.Answer(result); });
}

int UserDriver::PendingSteps() const {
    // A running step has already left the queue and is not counted.
    return static_cast<int>(State->Steps.size());
}

// The reference is to the live list, which can grow whenever an event loop runs, so iterators into
// it should not be kept across one.
const std::vector<TSeenMessageBox>& UserDriver::MessageBoxes() const {
    return State->Boxes;
}

void UseClassicLook() {
    SetClassicLook(true);
}

void PrintTo(const TSeenMessageBox& box, std::ostream* out) {
    *out << "{caption " << ::testing::PrintToString(box.Caption) << ", text "
         << ::testing::PrintToString(box.Text) << ", buttons "
         << ::testing::PrintToString(box.Buttons) << ", icon " << box.IconType << "}";
}

namespace {

// One field decides, in the order text, start of text, caption. With both Text and TextStart
// given, TextStart plays no part.
bool IsSought(const TSeenMessageBox& box, const TExpectedMessageBox& expected) {
    if (!expected.Text.empty()) {
        return box.Text == expected.Text;
    }
    if (!expected.TextStart.empty()) {
        return box.Text.starts_with(expected.TextStart);
    }
    return box.Caption == expected.Caption;
}

// Follows the same order as IsSought(), so that the message names the field that was searched by.
std::string Sought(const TExpectedMessageBox& expected) {
    if (!expected.Text.empty()) {
        return ::testing::PrintToString(expected.Text);
    }
    if (!expected.TextStart.empty()) {
        return "beginning " + ::testing::PrintToString(expected.TextStart);
    }
    return "captioned " + ::testing::PrintToString(expected.Caption);
}

// What of `expected` the box does not show, or "" when it shows all of it.
std::string Mismatch(const TSeenMessageBox& box, const TExpectedMessageBox& expected) {
    // Each difference starts with a space, so they can be appended straight after "expected" in
    // the message. An empty caption or button list means "not compared"; the icon is optional
    // instead, because 0 is a value a box can have.
    std::string differs;
    if (!expected.Caption.empty() && box.Caption != expected.Caption) {
        differs += " caption " + ::testing::PrintToString(expected.Caption);
    }
    if (!expected.Buttons.empty() && box.Buttons != expected.Buttons) {
        differs += " buttons " + ::testing::PrintToString(expected.Buttons);
    }
    if (expected.IconType && box.IconType != *expected.IconType) {
        differs += " icon " + std::to_string(*expected.IconType);
    }
    return differs;
}

} // namespace

::testing::AssertionResult ShowedMessageBox(const std::vector<TSeenMessageBox>& shown,
                                            const TExpectedMessageBox& expected) {
    // The first box that fits the search is the one compared. If two boxes had the same text and
    // only the second had the expected buttons, this would still report the first.
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const TSeenMessageBox& box) {
        return IsSought(box, expected);
    });
    const std::string sought = Sought(expected);
    if (found == shown.end()) {
        return ::testing::AssertionFailure()
               << "no message box " << sought << " among the " << shown.size()
               << " shown: " << ::testing::PrintToString(shown);
    }
    if (const std::string differs = Mismatch(*found, expected); !differs.empty()) {
        return ::testing::AssertionFailure()
               << "the message box " << sought << " was shown as "
               << ::testing::PrintToString(*found) << "; expected" << differs;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsMessageBox(const TSeenMessageBox& box,
                                        const TExpectedMessageBox& expected) {
    // Mismatch() leaves the text out because ShowedMessageBox() has already searched by it. Here
    // nothing was searched, so the text is checked separately.
    std::string differs = Mismatch(box, expected);
    if ((!expected.Text.empty() || !expected.TextStart.empty()) && !IsSought(box, expected)) {
        differs += " text " + Sought(expected);
    }
    if (!differs.empty()) {
        return ::testing::AssertionFailure() << "the message box " << ::testing::PrintToString(box)
                                             << " is not the one expected:" << differs;
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> MessageTexts(const std::vector<TSeenMessageBox>& shown) {
    std::vector<std::string> texts;
    for (const TSeenMessageBox& box : shown) {
        texts.push_back(box.Text);
    }
    return texts;
}
