/*
 * Splits settings text into classified lines and answers lookups and edits from that list.
 * SplitProfile is the single parser: the lookups walk its lines, and EditProfile plans a change by
 * line index with PlanEdit before WriteEdited builds the new text from the same lines. Lines and
 * lookup results are views into the caller's text, which must outlive them; only EditProfile
 * returns a string of its own.
 */
#include "profile_text.h"

#include "ascii.h"

#include <algorithm>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Sorts one line by its first non-blank character, then by whether it holds a '='. Blank lines,
// comments and lines without '=' stay Other, with an empty Name and Value, but keep their Text so
// that an edit can write them back.
ProfileLine Classify(std::string_view text, std::string_view end) {
    ProfileLine line;
    line.Text = text;
    line.End = end;
    const std::string_view body = Trim(text);
    if (body.empty() || body.front() == ';') {
        return line;
    }
    if (body.front() == '[') {
        const std::string_view inside = body.substr(1);
        line.Type = ProfileLine::Kind::Section;
        // Text after the first ']' is ignored, and a missing ']' is tolerated: "[Main" and "[ Main
        // ] x" both name the section "Main".
        line.Name = Trim(inside.substr(0, inside.find(']')));
        return line;
    }
    // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c".
    const auto equals = body.find('=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.Type = ProfileLine::Kind::Key;
    line.Name = Trim(body.substr(0, equals));
    line.Value = Trim(body.substr(equals + 1));
    return line;
}

// The length check keeps a lone quote from counting as both the opening and the closing one.
// Quotes that do not match, as in "'a", stay part of the value.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Calls visit(index, line) for each key line of the sections named `section`.
template <typename Visit>
void ForEachKeyIn(const std::vector<ProfileLine>& lines, std::string_view section, Visit visit) {
    // Keys above the first section header belong to no section and are not visited. Each header
    // sets this anew, so a section that appears twice has the keys of both parts visited.
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine& line = lines[i];
        if (line.Type == ProfileLine::Kind::Section) {
            inside = SameIgnoringAsciiCase(line.Name, section);
        } else if (inside && line.Type == ProfileLine::Kind::Key) {
            visit(i, line);
        }
    }
}

// The first spelling is the one kept: after "Main", a later "MAIN" is not added.
void AddOnce(std::vector<std::string_view>& names, std::string_view name) {
    const bool known = std::any_of(names.begin(), names.end(), [&](std::string_view n) {
        return SameIgnoringAsciiCase(n, name);
    });
    if (!known) {
        names.push_back(name);
    }
}

// The first line end found stands for the file, even when the file mixes them. LF is the fallback
// for an empty text or a single line without an end.
std::string_view LineEndOf(const std::vector<ProfileLine>& lines) {
    for (const ProfileLine& line : lines) {
        if (!line.End.empty()) {
            return line.End;
        }
    }
    return "\n";
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Classify ends a section name at the first ']', so "a]b" would read back as "a".
bool CanWriteSection(std::string_view name) {
    return !HasLineBreak(name) && name.find(']') == std::string_view::npos;
}

// A name starting with '[' or ';' would read back as a section or a comment, and one holding '='
// would be split there. An empty name passes: "=v" reads back as a key with an empty name.
bool CanWriteKey(std::string_view name) {
    return !HasLineBreak(name) && name.find('=') == std::string_view::npos &&
           (name.empty() || (name.front() != '[' && name.front() != ';'));
}

// What a write does to the lines of the file.
struct ProfileEdit {
    std::vector<bool> Dropped;              // lines that go
    std::optional<std::size_t> Replaced;    // the key line that takes the new value
    std::optional<std::size_t> InsertAfter; // where a new key goes in its section
    bool AddsKey = false;                   // a value to set, on no line yet
};

// Marks what goes and where the key lands; only the first of several
// sections of the name takes a new key.
ProfileEdit PlanEdit(const std::vector<ProfileLine>& lines, std::string_view section,
                     std::optional<std::string_view> key, std::optional<std::string_view> value) {
    ProfileEdit edit;
    edit.Dropped.assign(lines.size(), false);
    bool inside = false;
    bool firstSectionDone = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine& line = lines[i];
        if (line.Type == ProfileLine::Kind::Section) {
            // Tested before `inside` is updated, so the header that ends the first matching
            // section closes it, even if it carries the same name again. For lines [A], x=1, [B],
            // y=2, [A], z=3, a new key in A goes after index 1, not after z=3.
            firstSectionDone = firstSectionDone || inside;
            inside = SameIgnoringAsciiCase(line.Name, section);
            // The header is the starting place, so a section without keys takes the new one
            // directly below its header. Each key met later in that section moves the place down.
            if (inside && !firstSectionDone && !edit.InsertAfter) {
                edit.InsertAfter = i;
            }
        }
        if (!inside) {
            continue;
        }
        // Without a key, the header and everything up to the next header go, comments and blank
        // lines included, in each section of that name.
        if (!key) {
            edit.Dropped[i] = true;
        } else if (line.Type == ProfileLine::Kind::Key) {
            if (!firstSectionDone) {
                edit.InsertAfter = i;
            }
            // A removal drops each matching line, since a later duplicate would otherwise become
            // the value found. A new value goes on the first match only, the one FindProfileValue
            // reads.
            if (SameIgnoringAsciiCase(line.Name, *key)) {
                if (!value) {
                    edit.Dropped[i] = true;
                } else if (!edit.Replaced) {
                    edit.Replaced = i;
                }
            }
        }
    }
    // Also true when the section is missing. InsertAfter is then empty, WriteEdited adds nothing,
    // and EditProfile appends the section instead.
    edit.AddsKey = key && value && !edit.Replaced;
    return edit;
}

// Every line kept, the replaced one with the new key line, and the new key
// line after its place when it is added.
void WriteEdited(const std::vector<ProfileLine>& lines, const ProfileEdit& edit,
                 std::string_view newKeyLine, std::string& out) {
    // An empty Replaced or InsertAfter equals no index, so the comparisons below need no separate
    // check. A replaced line loses its old indentation and spacing but keeps its line end.
    const std::string_view lineEnd = LineEndOf(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (edit.Dropped[i]) {
            continue;
        }
        const ProfileLine& line = lines[i];
        const bool addAfter = edit.AddsKey && edit.InsertAfter == i;
        out += edit.Replaced == i ? newKeyLine : line.Text;
        // A line that gains a follower needs a line end of its own.
        out += line.End.empty() && addAfter ? lineEnd : line.End;
        if (addAfter) {
            out += newKeyLine;
            // A lone CR before an empty LF line would read back as one CR LF,
            // and that empty line would be lost.
            const bool emptyLfNext =
                i + 1 < lines.size() && lines[i + 1].Text.empty() && lines[i + 1].End == "\n";
            // In "x\r[A]\n\n" the key k=1 goes in after "[A]\n", with a bare "\n" following.
            // Ending it with "\r\n" leaves that "\n" as a line of its own.
            out += lineEnd == "\r" && emptyLfNext ? std::string_view("\r\n") : lineEnd;
        }
    }
}

// A new section at the end of the file, holding the new key.
void AppendSection(std::string_view section, std::string_view newKeyLine, std::string_view lineEnd,
                   std::string& out) {
    // Without this, a last line "a=1" would run into the header and read back as the value "1[B]".
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
        out += lineEnd;
    }
    out += "[";
    out += section;
    out += "]";
    out += lineEnd;
    out += newKeyLine;
    out += lineEnd;
}

} // namespace

// Joining Text and End of the lines in order gives back `text` exactly, which is what lets an edit
// keep untouched lines as they are. A text that ends in a line break yields no extra empty line.
std::vector<ProfileLine> SplitProfile(std::string_view text) {
    std::vector<ProfileLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto stop = text.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            lines.push_back(Classify(text.substr(start), {}));
            break;
        }
        const std::size_t endLength =
            text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1;
        lines.push_back(Classify(text.substr(start, stop - start), text.substr(stop, endLength)));
        start = stop + endLength;
    }
    return lines;
}

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    std::optional<std::string_view> found;
    // The line list is gone after this statement, but `found` stays valid because its view points
    // into `text`.
    ForEachKeyIn(SplitProfile(text), section, [&](std::size_t, const ProfileLine& line) {
        if (!found && SameIgnoringAsciiCase(line.Name, key)) {
            found = Unquote(line.Value);
        }
    });
    return found;
}

std::vector<std::string_view> ProfileSectionNames(std::string_view text) {
    std::vector<std::string_view> names;
    for (const ProfileLine& line : SplitProfile(text)) {
        if (line.Type == ProfileLine::Kind::Section) {
            AddOnce(names, line.Name);
        }
    }
    return names;
}

std::vector<std::string_view> ProfileKeyNames(std::string_view text, std::string_view section) {
    std::vector<std::string_view> names;
    ForEachKeyIn(SplitProfile(text), Trim(section),
                 [&](std::size_t, const ProfileLine& line) { AddOnce(names, line.Name); });
    return names;
}

std::optional<std::string> EditProfile(std::string_view text, std::string_view section,
                                       std::optional<std::string_view> key,
                                       std::optional<std::string_view> value) {
    // Names are trimmed before they are checked, so a key " ;x" is refused as ";x".
    section = Trim(section);
    if (key) {
        key = Trim(*key);
    }
    if (!CanWriteSection(section) || (key && !CanWriteKey(*key)) ||
        (value && HasLineBreak(*value))) {
        return std::nullopt;
    }
    const std::vector<ProfileLine> lines = SplitProfile(text);
    const ProfileEdit edit = PlanEdit(lines, section, key, value);
    const std::string newKeyLine =
        key && value ? std::string(*key) + "=" + std::string(*value) : std::string();
    std::string out;
    out.reserve(text.size() + newKeyLine.size() + section.size() + 8);
    WriteEdited(lines, edit, newKeyLine, out);
    // No insertion place means that no section has this name. A removal then leaves `out` equal to
    // `text`.
    if (key && value && !edit.Replaced && !edit.InsertAfter) {
        AppendSection(section, newKeyLine, LineEndOf(lines), out);
    }
    return out;
}
