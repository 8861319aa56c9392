/*
 * Turns UTF-8 text into the Windows-1252 bytes an entry stores, or into a sentence saying why it
 * cannot be stored. Conversion first walks the whole text and collects its faults, and only then
 * is one reason picked and the stored length measured. The account name check and the line
 * appended to the notes both work on bytes already converted, so conversion has to come first. A
 * refused field or notes line leaves the caller's buffer as it was.
 */
#include "entry_fields.h"

#include "control_pictures.h"
#include "pass_list_entry.h"
#include "shown_text.h"
#include "windows_1252.h"

#include <algorithm>
#include <optional>

namespace {

// The first fault of each kind in a field, so that the reason given is the
// same whatever order they come in.
struct FieldFaults {
    std::optional<Utf8Conversion::Outcome> Conversion; // the first; reading stops there
    // Meaningful only when Conversion is Unrepresentable.
    char32_t Unrepresentable = 0;
    bool Nul = false;
    bool LineBreak = false; // in a one-line field
    int Control = -1;       // the first control byte the rules refuse
};

// Converts `utf8` into `out`, its line breaks (CR LF, LF or CR) as the notes
// store one, CR LF, and with `pictures` each control picture as its byte.
FieldFaults Convert(std::string_view utf8, bool notes, bool pictures, SecretText& out) {
    FieldFaults faults;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8At(utf8, i, c);
        if (length == 0) {
            faults.Conversion = Utf8Conversion::Outcome::InvalidUtf8;
            break;
        }
        // Moves past the character before it is judged, so the line break test below can look at
        // utf8[i] as the byte that follows.
        i += length;
        if (const std::optional<unsigned char> control =
                pictures ? PictureControl(c) : std::nullopt) {
            // A byte that came from a picture skips the NUL, line break and control checks below,
            // and is not widened to CR LF. Those checks would otherwise refuse the controls an
            // export wrote as pictures.
            out.push_back(static_cast<char>(*control));
            continue;
        }
        const std::optional<unsigned char> b = CodePointToWindows1252(c);
        if (!b) {
            faults.Conversion = Utf8Conversion::Outcome::Unrepresentable;
            faults.Unrepresentable = c;
            break;
        }
        if (*b == '\0') {
            faults.Nul = true;
        } else if (*b == '\r' || *b == '\n') {
            if (notes) {
                // CR LF is taken as one break, so "a\r\nb" stays 4 bytes, while "a\nb" grows from
                // 3 to 4.
                if (*b == '\r' && i < utf8.size() && utf8[i] == '\n') {
                    ++i;
                }
                Append(out, "\r\n");
                continue;
            }
            // Reading goes on after this fault, as after a NUL or a control, so invalid UTF-8
            // further along is still found and reported ahead of it.
            faults.LineBreak = true;
        } else if (faults.Control < 0 && IsControlByte(*b) && !(notes && *b == '\t')) {
            faults.Control = *b;
        }
        out.push_back(static_cast<char>(*b));
    }
    return faults;
}

} // namespace

std::string ConvertEntryField(EntryField field, FieldLabel label, std::string_view utf8,
                              SecretText& out, FieldSource source) {
    const std::string name(label.Name);
    const std::string is = label.Plural ? " are " : " is ";
    const std::string holds = label.Plural ? " hold " : " holds ";
    const bool notes = field == EntryField::Notes;
    SecretText converted;
    // A character yields at most one byte for its one or more, except a lone CR or LF in the
    // notes, which yields two. The 16 spare bytes cover that many lone breaks without the buffer
    // growing.
    converted.reserve(utf8.size() + 16);
    const FieldFaults faults = Convert(utf8, notes, source == FieldSource::OwnExport, converted);
    if (faults.Conversion == Utf8Conversion::Outcome::InvalidUtf8) {
        return "the " + name + is + "not valid UTF-8";
    }
    if (faults.Conversion == Utf8Conversion::Outcome::Unrepresentable) {
        if (field == EntryField::Account) {
            return "the " + name + " holds " + CodePointName(faults.Unrepresentable) +
                   ", which Windows-1252 cannot hold";
        }
        return "the " + name + holds + "a character that Windows-1252 cannot hold";
    }
    if (faults.Nul) {
        return "the " + name + holds + "a NUL character";
    }
    // These end up in the notes, so the notes' width bounds them, yet they must stay on one line.
    // AppendNotesLine later checks the fit again with the label and the notes already there.
    const bool notesLine = field == EntryField::Url || field == EntryField::Group;
    const std::size_t width =
        notes || notesLine ? TPassListEntry::NotesWidth - 1 : TPassListEntry::AccountWidth - 1;
    if (faults.LineBreak) {
        return "the " + name + " holds a line break";
    }
    if (faults.Control >= 0) {
        if (field == EntryField::Account) {
            return "the " + name + " holds the control character " +
                   CodePointName(
                       Windows1252ToCodePoint(static_cast<unsigned char>(faults.Control)));
        }
        return "the " + name + holds + "a control character" +
               (notes ? " other than tab and line breaks" : "");
    }
    // Counts stored bytes, not UTF-8 ones: "é" takes two bytes in the input and one here.
    if (converted.size() > width) {
        return "the " + name + is + std::to_string(converted.size()) +
               " characters long in Windows-1252" + (notes ? " (a line break counts as 2)" : "") +
               ", at most " + std::to_string(width) + " fit";
    }
    out = std::move(converted);
    return {};
}

NameProblem AccountNameProblem(std::string_view name, std::string_view label, const TPassList& list,
                               std::string_view where, std::optional<std::string_view> keeping) {
    // As the entry's account field holds them: the caller checked the width.
    char field[TPassListEntry::AccountWidth] = {};
    // Both arrays start zeroed and at most AccountWidth - 1 bytes are copied, so each stays
    // NUL-terminated.
    char own[TPassListEntry::AccountWidth] = {};
    std::copy_n(name.begin(), std::min(name.size(), sizeof field - 1), field);
    if (keeping) {
        std::copy_n(keeping->begin(), std::min(keeping->size(), sizeof own - 1), own);
    }
    const AccountNameRule rule = CheckAccountName(field, list, keeping ? own : nullptr);
    const std::string what(label);
    switch (rule) {
    case AccountNameRule::Met:
        break;
    case AccountNameRule::Empty:
        return {rule, "the " + what + " is empty"};
    case AccountNameRule::FirstCharacter:
        return {rule, "the " + what + " must start with a letter A-Z, a-z or a digit 0-9"};
    case AccountNameRule::InUse:
        return {rule, "an account named \"" + ToUtf8(name) + "\" is already " + std::string(where)};
    }
    return {};
}

bool AppendNotesLine(SecretText& notes, std::string_view label, std::string_view text) {
    // Built apart from the notes so that a line that does not fit changes nothing. With notes "a",
    // label "URL: " and text "x", the line is 2 + 5 + 1 = 8 bytes and the notes become 9.
    SecretText line;
    if (!notes.empty() && !View(notes).ends_with("\r\n")) {
        Append(line, "\r\n");
    }
    Append(line, label);
    Append(line, text);
    if (notes.size() + line.size() > TPassListEntry::NotesWidth - 1) {
        return false;
    }
    Append(notes, View(line));
    return true;
}

std::string EntryCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}
