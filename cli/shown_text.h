#pragma once
// Text from the data file or an input file on its way to the user. A
// terminal takes control characters as commands (ESC starts a sequence that
// can retitle, recolour or rewrite the screen), so where text reaches one,
// every C0 and C1 control and DEL is shown as \xHH instead, as ls and git do.

#include "secret_text.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class LineBreaks : std::uint8_t {
    Escaped, // one-line texts: a line break is a control like the others
    Kept     // notes: LF, CR LF and tab stay as they are; a lone CR is escaped
};

// Appends `utf8` to `out` with its control characters escaped. A byte that is
// not part of valid UTF-8 is escaped too, so nothing raw gets through.
void AppendEscaped(SecretText& out, std::string_view utf8, LineBreaks breaks);

// The same for texts that are not secret (error lines, account names).
std::string Escaped(std::string_view utf8);

// `utf8` in double quotes, as messages quote a name or an argument: "Mail".
std::string Quoted(std::string_view utf8);

// Appends the UTF-8 form of `windows1252`, escaped when `escape` is set.
void AppendShown(SecretText& out, std::string_view windows1252, bool escape,
                 LineBreaks breaks = LineBreaks::Escaped);

// True when `byte`, a Windows-1252 byte as stored, stands for a control
// character: C0, DEL, or one of the five undefined bytes that stand for C1 controls.
bool IsControlByte(unsigned char byte);
