#pragma once
// WindowView: one top-level window as the user sees it (a dialog, a message
// box, the main frame), with what the user can do to it. Controls are found
// by their template IDs. Texts read back are the program's Windows-1252 bytes;
// texts typed are UTF-8 characters, as a keyboard would send them.

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "secret_text.h"

class QWidget;
class TWindow;

struct TViewSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TViewSize&) const = default;
};

struct TViewRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TViewRect&) const = default;
};

// A window as drawn, in device pixels (Ratio of them to a window pixel).
struct TViewPicture {
    int Width = 0;
    int Height = 0;
    double Ratio = 1;
    std::vector<unsigned> Pixels; // 0xRRGGBB, row by row
    unsigned At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// A control's text as read back, in Windows-1252 bytes: it may be a
// password, so it lives in a buffer that is wiped when it goes. Compared in
// place with the text a test expects.
class TControlText {
public:
    std::string_view View() const { return ::View(Bytes); }
    bool operator==(std::string_view expected) const { return View() == expected; }
    bool empty() const { return Bytes.empty(); }
    std::size_t size() const { return Bytes.size(); }
    friend void PrintTo(const TControlText& text, std::ostream* out);

private:
    friend class WindowView;
    SecretText Bytes;
};

class WindowView {
public:
    // The top-level window that holds this window.
    explicit WindowView(const TWindow& window);
    explicit WindowView(QWidget* topLevel);
    ~WindowView();
    WindowView(const WindowView&);
    WindowView& operator=(const WindowView&);

    // What kind of window it is.
    bool IsMessageBox() const;
    bool IsDialog() const;
    bool IsFrame() const;
    bool IsVisible() const;
    // The dialog's template name; "" for other windows.
    std::string TemplateName() const;

    std::string Title() const;
    TViewSize Size() const;
    // The client area: a dialog's own size, a frame's client window.
    TViewSize ClientSize() const;

    // Message boxes.
    std::string MessageText() const;
    std::vector<std::string> ButtonTexts() const;
    // The MB_ICON* value of the box's icon, 0 for none.
    unsigned IconType() const;
    // Presses the button that returns this result (IDOK, IDYES ...).
    void Answer(int result);
    // Where that button stands in the box.
    TViewRect ButtonRect(int result) const;

    // Controls.
    bool HasControl(int id) const;
    TControlText Text(int id) const;
    // The characters the control shows (asterisks for a password edit).
    TControlText ShownText(int id) const;
    bool IsPasswordEdit(int id) const;
    // An edit that keeps its text out of the toolkit's strings.
    bool IsSecretEdit(int id) const;
    bool IsEnabled(int id) const;
    // The name a screen reader hears for the control.
    std::string AccessibleName(int id) const;
    bool IsControlVisible(int id) const;
    bool HasFocus(int id) const;
    // The ID of the control with the focus; 0 when none has it.
    int FocusedId() const;
    // The push button that Enter would press now, 0 when none.
    int DefaultButtonId() const;
    TViewRect ControlRect(int id) const;
    // Where every control of the window stands, statics included.
    std::vector<TViewRect> ControlRects() const;
    // IDs in tab order, starting at the first tab stop.
    std::vector<int> TabOrder() const;

    std::vector<std::string> ListRows(int id) const;
    int ListSelection(int id) const;
    // How many rows the list box's view holds: whole rows give a whole number.
    double ListRowsInView(int id) const;
    // The scroll bars a list box or multi-line edit shows now.
    struct TScrollBars {
        bool Horizontal = false;
        bool Vertical = false;
        bool operator==(const TScrollBars&) const = default;
    };
    TScrollBars ScrollBarsShown(int id) const;

    // Typing: focuses the control, puts the caret at the end and types.
    // "\n" presses Enter, "\t" presses Tab.
    void Type(int id, std::string_view utf8);
    // Puts the text on the clipboard, focuses the control and pastes with
    // Ctrl+V: over the selection, else at the end.
    void Paste(int id, std::string_view utf8);
    // Opens a control's context menu, as its keyboard key does, and leaves
    // it open (closed by the next pick or by a click elsewhere).
    void OpenContextMenu(int id);
    // The items of a control's context menu, as it shows them ("&Copy\tCtrl+C",
    // no separators); the menu is closed again.
    std::vector<std::string> ContextMenuItems(int id);
    // Opens the control's context menu and chooses the item with this text
    // (as ContextMenuItems gives it); a failure when there is none.
    void PickContextMenu(int id, std::string_view item);
    // The note that the window shows beside a control now (why a typed or
    // pasted text was refused), UTF-8; "" when none is shown.
    std::string Note() const;
    // Where that note stands; empty when none is shown.
    TViewRect NoteRect() const;
    // A click on the note shown in the window (nothing when none is shown).
    void ClickNote();
    // Selects all of the control's text and deletes it, by the keyboard.
    void ClearText(int id);
    // Clicks a control with the mouse (a push button is pressed).
    void Click(int id);
    // Clicks a list row; with ctrl, Ctrl+click.
    void ClickRow(int id, int row, bool ctrl = false);
    void DoubleClickRow(int id, int row);
    // Presses keys at the focused control: "Enter", "Esc", "Tab", "Shift+Tab",
    // "Alt+F", "Y", "Down" ... (Qt's key names).
    void Press(std::string_view keys);
    // The title bar's close button.
    void CloseByTitleBar();

    // Lets the program run for a while with no input, as a user pausing.
    void Pause(int milliseconds);

    // True when the window carries the program's icon (ICON).
    bool HasProgramIcon() const;
    // The colour (0xRRGGBB) of one pixel of the window as drawn now, in the
    // window's own coordinates.
    unsigned PixelAt(int x, int y) const;
    // The whole window as drawn now.
    TViewPicture Picture() const;

    // Frames: the menu bar.
    std::vector<std::string> MenuTitles() const;
    // The popups that stand at the right end of the bar.
    std::vector<std::string> RightMenuTitles() const;
    // The items of one popup: texts with their '&', "-" for a separator.
    std::vector<std::string> MenuItems(std::string_view popupTitle) const;
    bool IsMenuChecked(int command) const;
    bool IsMenuEnabled(int command) const;
    // The title of the popup that is open now, "" when none is.
    std::string OpenMenuTitle() const;
    // The point size of the menu bar's font.
    int MenuBarFontPoints() const;
    // Where the menu bar stands in the frame.
    TViewRect MenuBarRect() const;
    // Chooses an item as a click on it would.
    void PickMenu(int command);
    bool CanResize() const;
    bool HasMaximizeBox() const;
    bool HasMinimizeBox() const;
    // Asks the window system to resize or maximize; returns the size after.
    TViewSize TryResize(int width, int height);
    TViewSize TryMaximize();

    // Writes a picture of the window to a PNG file; false on failure. On a
    // real X server the picture holds the frame that the window manager
    // drew (title bar, border); offscreen, the window alone.
    bool Screenshot(const std::string& path) const;
    // True when the whole window, its frame included, lies on the screen's
    // available area.
    bool FitsOnScreen() const;

    QWidget* Widget() const;

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// How often the program has beeped so far.
int BeepsHeard();
// The note shown last beside any control, even in a window that has gone
// since, UTF-8; "" when none was shown yet.
std::string LastNoteShown();
// The last few notes shown (at most 16), the newest last, UTF-8.
std::vector<std::string> RecentNotesShown();

// A picture of any window (the whole top-level window that holds it).
bool SaveScreenshot(const TWindow& window, const std::string& path);

// The clipboard as another program would read it: its text (Windows-1252
// bytes) and the data of one format; "" when it has none.
std::string ClipboardText();
std::string ClipboardData(const char* mimeType);
// Puts plain text on the clipboard, as another program's copy would.
void CopyToClipboard(std::string_view utf8);

// While it lives, the clearing of a copied secret follows this clock, which
// stands still until the test moves it.
class TestClipboardClock {
public:
    TestClipboardClock();
    ~TestClipboardClock();
    TestClipboardClock(const TestClipboardClock&) = delete;
    TestClipboardClock& operator=(const TestClipboardClock&) = delete;

    // Moves the clock on; a clearing that has come due happens now.
    void Advance(std::chrono::milliseconds by);
};
