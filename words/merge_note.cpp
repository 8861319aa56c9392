/*
 * Turns the reports of one or several merges into one paragraph for the user, and words the choice
 * between two kept versions. MergeNote pools the counts, conflicts and doubled names, then appends
 * an opening by kind, the other side's changes, the conflicts and the doubled names. Each part
 * after the opening brings its own leading space or is empty, so the parts join without checks.
 * ConflictSentences fills the set `named` and DoubledSentence reads it, so the first has to run
 * before the second.
 */
#include "merge_note.h"

#include "utf8.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace {

// A row of the table that ConflictSentences walks. A kind without a row there would go untold,
// since the loop runs over the rows and picks the conflicts that match. All four texts end in a
// colon because the names and the full stop are appended to them.
struct KindWords {
    MergeConflictKind Kind;
    const char* One;     // the sentence for one account, up to its colon
    const char* Many;    // the same for several
    const char* CopyOne; // the same of a conflict copy merged into pass.dat
    const char* CopyMany;
};

// clang-format off
constexpr std::array<KindWords, 6> ConflictWords{{
    {MergeConflictKind::RemovedHereChangedThere,
     "This account was removed in this window but changed by the other program, and is kept as "
     "the other program left it:",
     "These accounts were removed in this window but changed by the other program, and are kept "
     "as the other program left them:",
     "This account was removed from pass.dat but changed in the copy, and is kept as the copy "
     "has it:",
     "These accounts were removed from pass.dat but changed in the copy, and are kept as the copy "
     "has them:"},
    {MergeConflictKind::ChangedHereRemovedThere,
     "This account was removed by the other program but changed in this window, and is kept as "
     "this window has it:",
     "These accounts were removed by the other program but changed in this window, and are kept "
     "as this window has them:",
     "This account was removed in the copy but changed in pass.dat, and is kept as pass.dat has "
     "it:",
     "These accounts were removed in the copy but changed in pass.dat, and are kept as pass.dat "
     "has them:"},
    {MergeConflictKind::RenamedHereChangedThere,
     "This account was renamed in this window and changed by the other program; both versions "
     "are kept:",
     "These accounts were renamed in this window and changed by the other program; both versions "
     "of each are kept:",
     "This account was renamed in pass.dat and changed in the copy; both versions are kept:",
     "These accounts were renamed in pass.dat and changed in the copy; both versions of each are "
     "kept:"},
    {MergeConflictKind::ChangedHereRenamedThere,
     "This account was changed in this window and renamed by the other program; both versions "
     "are kept:",
     "These accounts were changed in this window and renamed by the other program; both versions "
     "of each are kept:",
     "This account was changed in pass.dat and renamed in the copy; both versions are kept:",
     "These accounts were changed in pass.dat and renamed in the copy; both versions of each are "
     "kept:"},
    {MergeConflictKind::RenamedOnBoth,
     "This account was renamed both in this window and by the other program; both names are "
     "kept:",
     "These accounts were renamed both in this window and by the other program; both names of "
     "each are kept:",
     "This account was renamed both in pass.dat and in the copy; both names are kept:",
     "These accounts were renamed both in pass.dat and in the copy; both names of each are kept:"},
    {MergeConflictKind::ChangedOnBoth,
     "This account was changed both in this window and by the other program; both versions are "
     "kept:",
     "These accounts were changed both in this window and by the other program; both versions of "
     "each are kept:",
     "This account was changed both in pass.dat and in the copy; both versions are kept:",
     "These accounts were changed both in pass.dat and in the copy; both versions of each are "
     "kept:"},
}};
// clang-format on

// A name from the file (Windows-1252), quoted; in UTF-8 for an error line.
std::string Quoted(std::string_view name, ShownIn where) {
    // Only an error line is converted; a message box gets the stored bytes unchanged.
    return "\"" + (where == ShownIn::ErrorLine ? Windows1252ToUtf8(name) : std::string(name)) +
           "\"";
}

// The names the list now holds for a conflict, and the old one where
// neither kept it: "A", "A2" and "A", "Y" and "Z" (was "A").
std::string ConflictNames(const MergeConflict& conflict, ShownIn where) {
    std::string text;
    // Text that is still empty marks the first name, which goes in without " and ".
    const auto add = [&text, where](const std::string& name) {
        text += (text.empty() ? "" : " and ") + Quoted(name, where);
    };
    if (!conflict.Here.empty()) {
        add(conflict.Here);
    }
    // A side with an empty name is skipped, and a name both sides share is told once: "A" here and
    // "A" there give just "A".
    if (!conflict.There.empty() && conflict.There != conflict.Here) {
        add(conflict.There);
    }
    // An empty side counts as differing from the old name too: nothing here, "B" there and the old
    // name "A" give "B" (was "A").
    if (conflict.Here != conflict.Account && conflict.There != conflict.Account) {
        text += " (was " + Quoted(conflict.Account, where) + ")";
    }
    return text;
}

// Decides the wording for both copy kinds and whether MergeNote strips the leading space, so a
// further copy kind has to be added here.
bool OfCopy(MergeNoteKind kind) {
    return kind == MergeNoteKind::Copy || kind == MergeNoteKind::CopyWithoutBase;
}

// The copy's sentences name the data file; they are written with "pass.dat".
std::string InFile(std::string_view words, const std::string& file) {
    std::string text(words);
    constexpr std::string_view Written = "pass.dat";
    // The search goes on behind the inserted name, not at it. With the file "my-pass.dat" put in
    // at 5, the next search starts at 16; starting at 5 again would find the "pass.dat" inside the
    // new name and never end.
    for (std::size_t at = text.find(Written); at != std::string::npos;
         at = text.find(Written, at + file.size())) {
        text.replace(at, Written.size(), file);
    }
    return text;
}

// "The other program added 2 accounts, changed 1 and removed 3." Nothing when it did nothing.
std::string TheirsSentence(const MergeReport& report, MergeNoteKind kind) {
    const std::pair<const char*, std::size_t> parts[] = {{"added", report.TheirsAdded},
                                                         {"changed", report.TheirsChanged},
                                                         {"removed", report.TheirsRemoved}};
    std::vector<std::string> said;
    for (const auto& [verb, count] : parts) {
        if (count == 0) {
            continue;
        }
        std::string part = std::string(verb) + " " + std::to_string(count);
        // Only the first part that is told carries the noun, whichever verb it has: counts of 0, 1
        // and 3 give "changed 1 account and removed 3".
        if (said.empty()) {
            part += count == 1 ? " account" : " accounts";
        }
        said.push_back(std::move(part));
    }
    if (said.empty()) {
        return {};
    }
    std::string text = (OfCopy(kind) ? " The copy " : " The other program ") + said[0];
    for (std::size_t i = 1; i < said.size(); ++i) {
        // The last part is joined with "and", those between with a comma; with two parts there is
        // no comma at all.
        text += (i + 1 == said.size() ? " and " : ", ") + said[i];
    }
    return text + ".";
}

// One sentence per kind of conflict, in the table's order, naming its accounts.
std::string ConflictSentences(const MergeReport& report, MergeNoteKind kind,
                              const std::string& file, ShownIn where,
                              std::set<std::string>& named) {
    std::string text;
    // Walking the table on the outside groups the conflicts by kind, while those of one kind keep
    // the order they have in the report.
    for (const KindWords& words : ConflictWords) {
        std::vector<std::string> names;
        for (const MergeConflict& conflict : report.Conflicts) {
            if (conflict.Kind == words.Kind) {
                names.push_back(ConflictNames(conflict, where));
                // Both names are noted, so that DoubledSentence does not tell of the same accounts
                // again.
                named.insert(conflict.Here);
                named.insert(conflict.There);
            }
        }
        if (names.empty()) {
            continue;
        }
        const bool one = names.size() == 1;
        // Only the copy's texts go through InFile; the window's own texts name no file.
        text += " " + (OfCopy(kind) ? InFile(one ? words.CopyOne : words.CopyMany, file)
                                    : std::string(one ? words.One : words.Many));
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += (i == 0 ? " " : ", ") + names[i];
        }
        text += ".";
    }
    return text;
}

// Tells of the doubled names that no conflict sentence has covered, in the order given. Doubled
// "A" and "B" with "A" already named leave the singular sentence with "B"; when all are named,
// nothing is said.
std::string DoubledSentence(const std::vector<std::string>& doubled,
                            const std::set<std::string>& named, ShownIn where) {
    std::vector<std::string> left;
    std::copy_if(doubled.begin(), doubled.end(), std::back_inserter(left),
                 [&named](const std::string& name) { return !named.contains(name); });
    if (left.empty()) {
        return {};
    }
    std::string text =
        left.size() == 1 ? " This account now appears twice:" : " These accounts now appear twice:";
    for (std::size_t i = 0; i < left.size(); ++i) {
        text += (i == 0 ? " " : ", ") + Quoted(left[i], where);
    }
    return text + ".";
}

} // namespace

std::string MergeNote(std::span<const EntryMerge> merges, MergeNoteKind kind,
                      const std::string& file, ShownIn where) {
    MergeReport report;
    std::vector<std::string> doubled;
    std::set<std::string> doubledOnce;
    // Pooling everything into one report first lets several merges read as one: if one added 1
    // account and the next 2, the note says 3 were added, and conflicts of one kind share a
    // sentence.
    for (const EntryMerge& merge : merges) {
        report.TheirsAdded += merge.Report.TheirsAdded;
        report.TheirsChanged += merge.Report.TheirsChanged;
        report.TheirsRemoved += merge.Report.TheirsRemoved;
        report.Conflicts.insert(report.Conflicts.end(), merge.Report.Conflicts.begin(),
                                merge.Report.Conflicts.end());
        for (const std::string& name : merge.Doubled) {
            // The set only tells whether a name is new; the vector keeps the order of first
            // appearance, which the sorted set would lose.
            if (doubledOnce.insert(name).second) {
                doubled.push_back(name);
            }
        }
    }
    std::string text;
    switch (kind) {
    case MergeNoteKind::Saved:
        // The openings of Saved and Live have the name pass.dat written in; `file` has an effect
        // for the two copy kinds only.
        text = "pass.dat had been changed by another program. Both sets of changes were kept.";
        break;
    case MergeNoteKind::Live:
        text = "pass.dat was changed by another program; the list now shows its changes.";
        break;
    case MergeNoteKind::Copy:
        break;
    case MergeNoteKind::CopyWithoutBase:
        // Starts with a space like the parts that follow, because the return below cuts one
        // character off the front of every copy's note.
        text = " No earlier version of " + file +
               " is known to compare the two with, so every entry of both is kept.";
        break;
    }
    text += TheirsSentence(report, kind);
    std::set<std::string> named;
    text += ConflictSentences(report, kind, file, where, named);
    text += DoubledSentence(doubled, named, where);
    // A copy's note has no sentence of its own in front: it follows its caller's.
    return OfCopy(kind) && !text.empty() ? text.substr(1) : text;
}

std::string MergeNote(const EntryMerge& merge, MergeNoteKind kind, const std::string& file,
                      ShownIn where) {
    // The span views the caller's merge without copying it, which holds because it is used only
    // during this call.
    return MergeNote(std::span<const EntryMerge>(&merge, 1), kind, file, where);
}

std::string KeptTwiceQuestion(const std::string& here, const std::string& there) {
    // With equal names, quoting both would not tell the versions apart, so the name is said once
    // and the sides are described instead.
    if (here == there) {
        return "Two versions of " + Quoted(here, ShownIn::MessageBox) +
               " are kept: one from this window and one from the other program. Choose which "
               "to keep.";
    }
    return "Two versions of one account are kept: " + Quoted(here, ShownIn::MessageBox) +
           " from this window and " + Quoted(there, ShownIn::MessageBox) +
           " from the other program. Choose which to keep.";
}

std::string KeptTwiceRowSentence(const std::string& here, const std::string& there,
                                 bool thisWindows) {
    // The selected row becomes `mine`, whichever side it is from. With "A" here, "B" there and
    // `thisWindows` false, the result is: This "B" is the other program's version; this window's
    // is "A".
    const std::string& mine = thisWindows ? here : there;
    const std::string& other = thisWindows ? there : here;
    const std::string whose = thisWindows ? "this window's" : "the other program's";
    const std::string otherWhose = thisWindows ? "the other program's" : "this window's";
    return "This " + Quoted(mine, ShownIn::MessageBox) + " is " + whose + " version; " +
           (here == there
                ? "the other " + Quoted(other, ShownIn::MessageBox) + " is " + otherWhose + "."
                : otherWhose + " is " + Quoted(other, ShownIn::MessageBox) + ".");
}

std::string SettleOfferSentence() {
    return "Click here to choose which version to keep.";
}

std::string SettleMenuSentence() {
    return "Edit > Settle Conflict shows both versions and keeps the one you choose.";
}
