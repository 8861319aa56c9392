#pragma once
// A growable list of entries whose storage is wiped when released.

#include "pass_list_entry.h"
#include "secret_text.h"

#include <vector>

using EntryList = std::vector<TPassListEntry, WipingAllocator<TPassListEntry>>;
