#pragma once
// The entries as XML in the unencrypted interchange layout that desktop
// password managers import: one group holding one entry per account.

#include "pass_list_entry.h"
#include "secret_text.h"
#include "system_random.h"

#include <cstddef>
#include <span>
#include <string>

struct [[nodiscard]] XmlExport {
    bool Ok = false;
    std::string Reason; // why an entry cannot be written; names only the account
    SecretText Xml;
};

// Every text in UTF-8; line breaks are kept byte for byte (CR as a character
// reference, which an XML reader does not fold into LF). A control character
// that XML 1.0 cannot carry (below U+0020 other than tab, LF and CR) is
// refused: writing it would make the whole file unreadable. Throws std::bad_alloc.
XmlExport ExportXml(std::span<const TPassListEntry> entries, RandomFill random = SystemRandomFill);
