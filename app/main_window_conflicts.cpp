// The two versions of an account that a merge kept (changed here and by the
// other program): told apart beside the list while they stand, and settled
// by the user in the settle dialog.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dirty_flag.h"
#include "list_box.h"
#include "main_window.h"
#include "merge_note.h"
#include "pass_list.h"
#include "settle_dialog.h"
#include "wipe_guard.h"

namespace {

// The conflicts after which both versions stand in the list.
bool BothKept(MergeConflictKind kind) {
    return kind == MergeConflictKind::RenamedHereChangedThere ||
           kind == MergeConflictKind::ChangedHereRenamedThere ||
           kind == MergeConflictKind::RenamedOnBoth || kind == MergeConflictKind::ChangedOnBoth;
}

// The name is compared as text, the rest through RestOf of the same base, so both sides of that
// comparison are made the same way. An entry edited in any field that Rest covers no longer
// matches.
bool IsEntryOf(const MergeBase& base, std::size_t i, const TPassListEntry& entry) {
    return base.Account(i) == FieldText(entry.account) && base.Rest(i) == base.RestOf(entry);
}

bool InBase(const MergeBase& base, const TPassListEntry& entry) {
    for (std::size_t i = 0; i < base.Size(); ++i) {
        if (IsEntryOf(base, i, entry)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Runs once PassList holds the merged list. Names alone can't tell the versions apart when both
// sides kept the name, so `before` decides: with Mail/a in it and the merged list holding Mail/a
// in row 2 and Mail/b in row 5, mine becomes 2 and theirs 5.
bool TMainWindow::NoteKeptTwice(const MergeBase& before, const EntryMerge& merge) {
    bool kept = false;
    for (const MergeConflict& conflict : merge.Report.Conflicts) {
        if (!BothKept(conflict.Kind) || conflict.Here.empty() || conflict.There.empty()) {
            continue;
        }
        // This window's version was in its list before the merge; the other
        // program's, of its name, was not.
        int mine = -1;
        int theirs = -1;
        for (std::size_t i = 0; i < PassList.Count(); ++i) {
            const TPassListEntry& entry = PassList.EntryAt(i);
            const std::string_view name = FieldText(entry.account);
            if (name != conflict.Here && name != conflict.There) {
                continue;
            }
            const bool wasHere = InBase(before, entry);
            // The first fitting row wins for each side. A second row that was already in `before`
            // fails the other test too, so it is never taken for the other program's.
            if (mine < 0 && wasHere && name == conflict.Here) {
                mine = static_cast<int>(i);
            } else if (theirs < 0 && !wasHere && name == conflict.There) {
                theirs = static_cast<int>(i);
            }
        }
        // With one version not found there is no pair to settle, and the conflict is passed over.
        if (mine < 0 || theirs < 0) {
            continue;
        }
        // These copies hold whole entries, so the guard is set up before they are filled and
        // covers an early exit as well. The order matters: index 0 is this window's version and
        // index 1 the other's, as KeptTwiceRows and SettleCommand read them.
        TPassListEntry versions[2];
        WipeGuard versionsGuard(versions);
        versions[0] = PassList.EntryAt(static_cast<std::size_t>(mine));
        versions[1] = PassList.EntryAt(static_cast<std::size_t>(theirs));
        KeptTwice.emplace_back(std::span<const TPassListEntry>(versions));
        kept = true;
    }
    return kept;
}

// Rows are looked up afresh on each call, because adding or removing an entry shifts them. One row
// never stands for both versions: if the two are alike, the first row found goes to `first` and
// the next to `second`.
std::pair<int, int> TMainWindow::KeptTwiceRows(std::size_t i) const {
    const MergeBase& versions = KeptTwice[i];
    std::pair<int, int> rows{-1, -1};
    for (std::size_t row = 0; row < PassList.Count(); ++row) {
        const TPassListEntry& entry = PassList.EntryAt(row);
        if (rows.first < 0 && IsEntryOf(versions, 0, entry)) {
            rows.first = static_cast<int>(row);
        } else if (rows.second < 0 && IsEntryOf(versions, 1, entry)) {
            rows.second = static_cast<int>(row);
        }
    }
    return rows;
}

void TMainWindow::ForgetSettledPairs() {
    // Counts down so that an erase moves only pairs already looked at.
    for (std::size_t i = KeptTwice.size(); i-- > 0;) {
        const std::pair<int, int> rows = KeptTwiceRows(i);
        if (rows.first < 0 || rows.second < 0) {
            KeptTwice.erase(KeptTwice.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    SetEnabled(CM_SETTLE, !KeptTwice.empty());
}

void TMainWindow::TellWhoseRow() {
    const int row = ListBox->GetSelIndex();
    // Without a selected row the loop does not run; this also keeps a row of -1 from matching a
    // version that has gone.
    for (std::size_t i = 0; row >= 0 && i < KeptTwice.size(); ++i) {
        const std::pair<int, int> rows = KeptTwiceRows(i);
        if (row == rows.first || row == rows.second) {
            const std::string text =
                KeptTwiceRowSentence(std::string(KeptTwice[i].Account(0)),
                                     std::string(KeptTwice[i].Account(1)), row == rows.first);
            // Shown again at each move to one of the two, so it need not outstay a key.
            WhoseRowNote = text;
            ListBox->ShowLastingNote(text.c_str(), SettleOfferSentence().c_str(),
                                     [this] { SettleCommand(); });
            return;
        }
    }
}

void TMainWindow::SettleCommand() {
    // Afterwards both rows of each remaining pair are 0 or more, which the casts to std::size_t
    // below rely on.
    ForgetSettledPairs();
    if (KeptTwice.empty()) {
        return;
    }
    // The selected row's pair, else the first.
    std::size_t pair = 0;
    std::pair<int, int> rows = KeptTwiceRows(0);
    const int selected = ListBox->GetSelIndex();
    for (std::size_t i = 0; i < KeptTwice.size(); ++i) {
        const std::pair<int, int> these = KeptTwiceRows(i);
        if (selected == these.first || selected == these.second) {
            pair = i;
            rows = these;
            break;
        }
    }
    const std::string question = KeptTwiceQuestion(std::string(KeptTwice[pair].Account(0)),
                                                   std::string(KeptTwice[pair].Account(1)));
    // `pair` and `rows` are worked out before the dialog runs and used after it, so they hold only
    // while the list and KeptTwice stay unchanged.
    TSettleDialog dialog(this, question, PassList.EntryAt(static_cast<std::size_t>(rows.first)),
                         PassList.EntryAt(static_cast<std::size_t>(rows.second)));
    const int answer = dialog.Execute();
    if (answer != IDC_KEEP_MINE && answer != IDC_KEEP_THEIRS && answer != IDC_KEEP_BOTH) {
        return; // both stay, still told apart
    }
    KeptTwice.erase(KeptTwice.begin() + static_cast<std::ptrdiff_t>(pair));
    ListBox->HideNote(WhoseRowNote.c_str()); // no longer true
    if (answer == IDC_KEEP_BOTH) {
        // Keeping both leaves the list as it is, so there is no RefreshList to update the menu
        // item and nothing to mark as unsaved.
        SetEnabled(CM_SETTLE, !KeptTwice.empty());
        return;
    }
    const int gone = answer == IDC_KEEP_MINE ? rows.second : rows.first;
    const int kept = answer == IDC_KEEP_MINE ? rows.first : rows.second;
    PassList.RemoveAt(static_cast<std::size_t>(gone));
    RefreshList();
    // Rows below the removed one move up by one: with versions in rows 2 and 5, keeping the one in
    // row 5 selects row 4, while keeping the one in row 2 selects row 2.
    ListBox->SetSelIndex(kept > gone ? kept - 1 : kept);
    // Without this, a save could take the list for untouched and leave the removed version in the
    // file.
    DirtyFlag = 1;
}
