/*
 * Finds and runs the handler for a command or child notification. Dispatch goes from a class's own
 * table along the Base chain and stops at the first match, so one call runs at most one handler.
 */
#include "response_table.h"

#include "window_constants.h"

namespace {

bool Matches(const TResponseEntry& entry, int id, unsigned code) {
    if (entry.Id != id) {
        return false;
    }
    switch (entry.Kind) {
    case TResponseEntry::TKind::Command:
        // Menus and buttons both send code 0.
        return code == BN_CLICKED;
    case TResponseEntry::TKind::ChildNotify:
        return code == entry.Code;
    case TResponseEntry::TKind::ChildNotifyAllCodes:
        return true;
    }
    return false;
}

} // namespace

bool TResponseTable::Dispatch(TWindow& window, int id, unsigned code) const {
    for (const TResponseTable* table = this; table != nullptr; table = table->Base) {
        for (const TResponseEntry& entry : table->Entries) {
            if (Matches(entry, id, code)) {
                // Within a table the listing order decides: an all-codes entry hides later entries
                // with its ID.
                entry.Handler(window, code);
                return true;
            }
        }
    }
    return false;
}
