#pragma once
// How a CSV export carries the control characters a field may hold, so that
// the import gives back the same bytes. Each C0 control and DEL is written as
// its picture from Unicode's Control Pictures block (ESC as U+241B, DEL as
// U+2421), and the five bytes Windows-1252 leaves undefined, which stand for
// C1 controls, as U+E000 plus the byte in the Private Use Area (0x81 as
// U+E081); the notes keep their tabs and CR LF line breaks as they are. No
// Windows-1252 byte stands for one of these characters, so no text of the
// file can be taken for one, and they need no escape of their own.

#include "secret_text.h"

#include <optional>
#include <string_view>

// The picture of a control byte (0x01 to 0x1F, 0x7F and the five undefined
// bytes), or 0 for any other byte.
char32_t ControlPicture(unsigned char byte);

// The control byte a picture stands for, if `c` is one.
std::optional<unsigned char> PictureControl(char32_t c);

// Appends the UTF-8 form of `windows1252` with its controls as pictures. In
// `notes`, tabs and CR LF pairs stay; a lone CR or LF becomes a picture.
void AppendWithPictures(SecretText& out, std::string_view windows1252, bool notes);
