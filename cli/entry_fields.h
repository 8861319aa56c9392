#pragma once
// The fields of an entry as a user brings them in (a CSV row, the command
// line): UTF-8 text checked against what the window would let them type and
// what the entry can hold, then converted to the stored Windows-1252 bytes.
// import, add and edit give the same reasons; only the field's name differs
// ("the Title" in a CSV row, "the account name" on the command line).

#include "account_name.h"
#include "pass_list.h"
#include "secret_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A URL and a group are kept only as a line of the notes.
enum class EntryField : std::uint8_t { Account, Username, Password, Notes, Url, Group };

// The name of a field in the reasons, and whether it takes a plural verb
// ("the Notes are").
struct FieldLabel {
    std::string_view Name;
    bool Plural = false;
};

// Where the text comes from. A CSV file may be one of wardlock-cli's own
// exports, which writes the controls a field holds as pictures
// (control_pictures.h) and the undefined bytes as the C1 controls they stand for.
enum class FieldSource : std::uint8_t { Typed, OwnExport };

// Converts `utf8` to what `field` stores: Windows-1252, its line breaks as
// CR LF in the notes. An empty result is success; otherwise the reason, which
// names the character only for the account name (the others may be secret).
// Control characters are refused (in the notes all but tab and line breaks);
// from `OwnExport`, their pictures are taken as the bytes they stand for.
std::string ConvertEntryField(EntryField field, FieldLabel label, std::string_view utf8,
                              SecretText& out, FieldSource source = FieldSource::Typed);

// Which rule of the account names (store/account_name.h) `name` breaks, and
// the reason in the command line's words. `name` is in Windows-1252; `label`
// names it ("account name (Title)"); `where` ends the in-use reason ("in the
// file"). `keeping` is the entry's own name when it is being edited.
struct NameProblem {
    AccountNameRule Rule = AccountNameRule::Met;
    std::string Reason; // empty when Met
};
NameProblem AccountNameProblem(std::string_view name, std::string_view label, const TPassList& list,
                               std::string_view where,
                               std::optional<std::string_view> keeping = std::nullopt);

// Appends `label` and `text` ("URL: ...", "Group: ...") as the last line of
// `notes` (both stored forms). False when the notes would then not fit.
bool AppendNotesLine(SecretText& notes, std::string_view label, std::string_view text);

// "1 entry", "2 entries".
std::string EntryCount(std::size_t count);
