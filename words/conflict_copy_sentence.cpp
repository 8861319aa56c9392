/*
 * Builds the sentences about conflict copies: which were found, how merging one ended, and which
 * master password the data file opens with. The functions share no state and return the text for
 * the caller to show. Two of them word it by place: a message box gets the copy's bare name in
 * Windows-1252, or "Change Password", and other places get the path, or the wardlock-cli command.
 */
#include "conflict_copy_sentence.h"

#include "utf8.h"
#include "windows_1252_table.h"

#include <optional>

namespace {

// A file name as the file system holds it (UTF-8) in the window's
// Windows-1252: a character the code page lacks, or a byte that is no
// UTF-8, becomes "?".
std::string InWindows1252(const std::string& name) {
    std::string text;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8At(name, i, c);
        // At length 0, `c` may hold the bits of a broken sequence, so it is looked up only after a
        // valid one.
        const std::optional<unsigned char> byte =
            length == 0 ? std::nullopt : CodePointToWindows1252(c);
        text.push_back(byte ? static_cast<char>(*byte) : '?');
        // A malformed byte is passed over alone, so the loop moves on and the text after it is
        // still read: "a", byte 0xFF and "b" become "a?b".
        i += length == 0 ? 1 : length;
    }
    return text;
}

} // namespace

std::string SyncToolName(SyncTool tool) {
    switch (tool) {
    case SyncTool::Syncthing:
        return "Syncthing";
    case SyncTool::Nextcloud:
        return "Nextcloud or ownCloud";
    case SyncTool::Dropbox:
        return "Dropbox";
    case SyncTool::None:
        break;
    }
    return "a sync tool";
}

std::string ConflictCopySentence(const std::string& file, std::span<const ConflictCopy> copies,
                                 ShownIn where, const std::string& merger) {
    // `copies` must not be empty, since front() of an empty span is undefined.
    const ConflictCopy& first = copies.front();
    const bool one = copies.size() == 1;
    std::string text = file + (one ? " has a conflict copy made by "
                                   : " has " + std::to_string(copies.size()) +
                                         " conflict copies, the first made by ");
    text += SyncToolName(first.Tool) + ": \"";
    // The message box text ends here with a full stop and leaves `merger` out. The other form has
    // no full stop, and says what merges the copies unless `merger` is empty.
    if (where == ShownIn::MessageBox) {
        return text + InWindows1252(first.Name) + "\".";
    }
    text += first.Path + "\"";
    if (!merger.empty()) {
        text += "; " + merger + (one ? " merges it" : " merges them");
    }
    return text;
}

std::string CopyMergedSentence(const std::string& file, const std::string& copy, bool nothingNew,
                               CopyMergeEnd end) {
    std::string text = "\"" + copy + "\" ";
    if (nothingNew) {
        text += "holds nothing that " + file + " lacks";
        switch (end) {
        case CopyMergeEnd::Removed:
            return text + " and was removed.";
        case CopyMergeEnd::Kept:
            return text + " and was kept.";
        // A dry run leaves the switch for the bare statement below, as it has neither removed nor
        // kept a copy to tell of.
        case CopyMergeEnd::DryRun:
            break;
        }
        return text + ".";
    }
    switch (end) {
    case CopyMergeEnd::Removed:
        return text + "was merged into " + file + " and removed.";
    case CopyMergeEnd::Kept:
        return text + "was merged into " + file + " and kept.";
    case CopyMergeEnd::DryRun:
        break;
    }
    return text + "would be merged into " + file + ".";
}

std::string CopyNotRemovedSentence(const std::string& file, const std::string& copy,
                                   const Status& removal) {
    return file + " was saved, but \"" + copy + "\" could not be removed: " + removal.ErrorText();
}

std::string NoConflictCopySentence(const std::string& file) {
    return file + " has no conflict copies beside it.";
}

std::string NameInWindows1252(const std::string& name) {
    return InWindows1252(name);
}

std::string NewerPasswordSentence(const std::string& file, bool copysTaken, bool dryRun) {
    // When the file keeps its own password, a dry run and a real merge read the same, so `dryRun`
    // matters only further down.
    if (!copysTaken) {
        return file + " keeps its own master password, which was changed after the copy parted "
                      "from it.";
    }
    return file + (dryRun ? " would open" : " now opens") +
           " with the copy's master password, which was changed after the two parted.";
}

std::string CopyUnderOtherPasswordSentence(const std::string& file, const std::string& copy,
                                           ShownIn where) {
    return "\"" + copy + "\" opens with another master password than " + file +
           ", so it was kept: remove it once " + file +
           " has the master password it should have (" +
           (where == ShownIn::MessageBox ? "Change Password" : "wardlock-cli passwd") +
           " changes it).";
}
