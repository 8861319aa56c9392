/*
 * Checks text from a user field by field and turns it into the bytes an entry stores.
 * ConvertEntryField runs from UTF-8 through Windows-1252 to the width limit, and writes its output
 * only when every check has passed. AccountNameProblem and AppendNotesLine work on text already in
 * that stored form, so conversion comes first. Problems come back as sentence parts starting with
 * "the" or "an", or as false, and the caller decides how to show them.
 */
#include "entry_fields.h"

#include "pass_list_entry.h"
#include "shown_text.h"
#include "windows_1252.h"

#include <algorithm>

namespace {

bool HasLineBreak(const SecretText& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// Every line break (CR LF, LF or CR) as the notes field stores one: CR LF.
SecretText StoredLineBreaks(const SecretText& text) {
    // The extra 16 bytes leave room for growth, since each lone CR or LF becomes two bytes: "a\nb"
    // goes from 3 to 4.
    SecretText out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR LF pair is consumed as one break; without the skip its LF would be stored as a
            // second one.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            Append(out, "\r\n");
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The first control character the window could not have typed, or -1.
int FirstControl(const SecretText& text, bool notes) {
    for (const char b : text) {
        // Through unsigned char a byte of 0x80 or more stays positive, so a returned byte cannot
        // be mistaken for -1.
        const auto c = static_cast<unsigned char>(b);
        if (IsControlByte(c) && !(notes && (c == '\t' || c == '\r' || c == '\n'))) {
            return c;
        }
    }
    return -1;
}

} // namespace

std::string ConvertEntryField(EntryField field, FieldLabel label, std::string_view utf8,
                              SecretText& out) {
    const std::string name(label.Name);
    const std::string is = label.Plural ? " are " : " is ";
    const std::string holds = label.Plural ? " hold " : " holds ";
    SecretText converted;
    const Utf8Conversion conversion = AppendWindows1252(converted, utf8);
    if (conversion.Result == Utf8Conversion::Outcome::InvalidUtf8) {
        return "the " + name + is + "not valid UTF-8";
    }
    if (conversion.Result == Utf8Conversion::Outcome::Unrepresentable) {
        if (field == EntryField::Account) {
            return "the " + name + " holds " + CodePointName(conversion.CodePoint) +
                   ", which Windows-1252 cannot hold";
        }
        return "the " + name + holds + "a character that Windows-1252 cannot hold";
    }
    // Tested before the other control characters so that NUL gets its own reason. The stored
    // fields are zero-terminated, and a NUL inside would cut the text short.
    if (std::find(converted.begin(), converted.end(), '\0') != converted.end()) {
        return "the " + name + holds + "a NUL character";
    }
    const bool notes = field == EntryField::Notes;
    const bool notesLine = field == EntryField::Url || field == EntryField::Group;
    // One byte of each width is kept for the terminating zero. A URL or group may be as long as
    // the notes, but AppendNotesLine measures it again together with its label and the notes
    // already there.
    std::size_t width =
        notesLine ? TPassListEntry::NotesWidth - 1 : TPassListEntry::AccountWidth - 1;
    if (notes) {
        // Done before the width check, because the limit applies to the stored form: notes of 10
        // characters with two bare LFs count as 12.
        converted = StoredLineBreaks(converted);
        width = TPassListEntry::NotesWidth - 1;
    } else if (HasLineBreak(converted)) {
        return "the " + name + " holds a line break";
    }
    if (const int control = FirstControl(converted, notes); control >= 0) {
        if (field == EntryField::Account) {
            return "the " + name + " holds the control character " +
                   CodePointName(Windows1252ToCodePoint(static_cast<unsigned char>(control)));
        }
        return "the " + name + holds + "a control character" +
               (notes ? " other than tab and line breaks" : "");
    }
    if (converted.size() > width) {
        return "the " + name + is + std::to_string(converted.size()) +
               " characters long in Windows-1252" + (notes ? " (a line break counts as 2)" : "") +
               ", at most " + std::to_string(width) + " fit";
    }
    // The only write to `out`; on every earlier return the caller's buffer is as it was.
    out = std::move(converted);
    return {};
}

NameProblem AccountNameProblem(std::string_view name, std::string_view label, const TPassList& list,
                               std::string_view where, std::optional<std::string_view> keeping) {
    // As the entry's account field holds them: the caller checked the width.
    char field[TPassListEntry::AccountWidth] = {};
    char own[TPassListEntry::AccountWidth] = {};
    // The arrays start zeroed and at most size - 1 bytes are copied, so both names end in a zero
    // whatever their length.
    std::copy_n(name.begin(), std::min(name.size(), sizeof field - 1), field);
    if (keeping) {
        std::copy_n(keeping->begin(), std::min(keeping->size(), sizeof own - 1), own);
    }
    // A null third argument means that no existing entry is being edited; an empty `own` would
    // instead pass for a name.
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

// The line is built apart and measured first, so `notes` is unchanged when the result is false.
// Notes "a" with label "URL: " and text "x" gain 8 bytes, line break included, and end up 9 long.
bool AppendNotesLine(SecretText& notes, std::string_view label, std::string_view text) {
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

// Zero takes the plural: "0 entries".
std::string EntryCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}
