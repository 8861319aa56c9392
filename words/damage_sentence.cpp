/*
 * Puts into words the damage that a read reports as two counts, IgnoredBytes and CutEntries: at
 * length for a message box, as short names for an error line. DamagedFileSentence picks one of the
 * two helpers by ShownIn, and each helper joins its parts so that either kind of damage can stand
 * alone. The other functions set names and reasons into fixed sentences for a refused change and
 * for the copy kept of the damaged file.
 */
#include "damage_sentence.h"

namespace {

// "its last 5 bytes are not a whole entry and cannot be read, and 1 entry has
// a field without an end, cut short"
std::string WindowDamage(const DataFileResult& read) {
    // Stays empty when both counts are zero, which would leave nothing after "is damaged: ";
    // callers must have found damage first.
    std::string text;
    if (read.IgnoredBytes > 0) {
        text = "its last " + std::to_string(read.IgnoredBytes) +
               " bytes are not a whole entry and cannot be read";
    }
    if (read.CutEntries > 0) {
        // The separator depends on whether the first part was written: with only 2 cut entries the
        // text is "2 entries have a field without an end, cut short", with no leading ", and ".
        text += std::string(text.empty() ? "" : ", and ") + std::to_string(read.CutEntries) +
                (read.CutEntries == 1 ? " entry has" : " entries have") +
                " a field without an end, cut short";
    }
    return text;
}

// The kinds alone, as wardlock-cli check's report names them.
std::string LineDamage(const DataFileResult& read) {
    std::string damage;
    if (read.IgnoredBytes > 0) {
        damage = "a partial block at the end";
    }
    if (read.CutEntries > 0) {
        // One operand has to be a std::string here, as two string literals cannot be added.
        damage += (damage.empty() ? "" : ", ") + std::string("fields without terminator");
    }
    return damage;
}

} // namespace

std::string DamagedFileSentence(const std::string& file, const DataFileResult& read, ShownIn where,
                                const std::string& copyName) {
    // `copyName` is not used for an error line, so it may be left empty there; the window's text
    // needs it.
    if (where == ShownIn::ErrorLine) {
        return file + " is damaged: " + LineDamage(read);
    }
    return file + " is damaged: " + WindowDamage(read) +
           ". Before it is next saved, a copy of it as it is now will be kept as " + copyName + ".";
}

std::string DamagedFileRefusedSentence(const std::string& file, const std::string& untouched,
                                       const std::string& checker) {
    // `untouched` ends the sentence as given, so it comes without a full stop of its own to match
    // the other error lines.
    return file + " is damaged (" + checker + " tells how); " + untouched;
}

std::string DamagedCopyFailedSentence(const std::string& file, const std::string& copyName,
                                      const Status& kept) {
    return file + " was not saved: the copy of the damaged file could not be kept as " + copyName +
           ": " + kept.ErrorText();
}

std::string DamagedCopyMovedSentence(const std::string& file, const std::string& told,
                                     const std::string& kept) {
    return told + " was taken by another file, so the copy of the damaged " + file +
           " was kept as " + kept + ".";
}
