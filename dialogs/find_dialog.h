#pragma once
// Edit > Find: a text looked for in the account names, user names and notes
// of the list behind the dialog (never in passwords). Find Next (the default,
// so Enter) and Find Previous select the next match through the owner and
// leave the dialog open; when nothing holds the text, the dialog says so in
// control 504. Close (Escape) ends it; the text stays for F3 and Shift+F3.

#include "dialog.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TControl;
class TEdit;

// Controls of DIALOG_FIND.
enum TFindControl : int {
    IDC_FIND_TEXT = 501,
    IDC_FIND_NEXT = 502,
    IDC_FIND_PREVIOUS = 503,
    IDC_FIND_RESULT = 504,
};

// The longest text that can be looked for: a whole note.
inline constexpr std::size_t FindTextSize = 256;

// What the dialog and F3 say when no entry holds `text` (Windows-1252).
std::string NothingFoundSentence(std::string_view text);

class TFindDialog : public TDialog {
public:
    // `find` selects the next (forward) or previous entry that holds the
    // text, and says whether there was one.
    using TFinder = std::function<bool(std::string_view text, bool forward)>;
    TFindDialog(TWindow* parent, std::string text, TFinder find);
    ~TFindDialog() override;

    TEdit* TextEdit;  // 501
    TControl* Result; // 504

    void WindowReady() override;
    // The text as it stood when the dialog ended.
    const std::string& Text() const { return Wanted; }

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    void FindNext();
    void FindPrevious();
    void Look(bool forward);
    std::string Wanted;
    TFinder Find;
};
