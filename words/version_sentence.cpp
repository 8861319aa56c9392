/*
 * Words the kept versions of a file for the list, the refusals, the restore question and its
 * outcome. The list line and the question describe a version through the same three helpers,
 * LocalTime, EntriesText and HowText, so both give its time, size and origin alike. VersionName
 * supplies the phrase that the question and the restore results are built around. Each function
 * only returns its text; printing is left to the caller.
 */
#include "version_sentence.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;

std::string LocalTime(std::int64_t ns) {
    // The division drops the fraction of a second, as the text shows whole seconds only.
    const std::time_t seconds = static_cast<std::time_t>(ns / NsPerSecond);
    std::tm local{};
    // localtime_r fills the local variable, where localtime would use storage shared by the whole
    // process.
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string EntriesText(std::size_t entries) {
    return std::to_string(entries) + (entries == 1 ? " entry" : " entries");
}

// "saved by wardlock-cli", "read by the window".
std::string HowText(const KeptVersion& version) {
    // Stands for Read, and for any value the switch does not list.
    const char* how = "read";
    switch (version.How) {
    case VersionHow::Read:
        break;
    case VersionHow::Saved:
        how = "saved";
        break;
    case VersionHow::Restored:
        how = "restored";
        break;
    case VersionHow::Merged:
        how = "merged";
        break;
    }
    return std::string(how) + " by " +
           (version.Program == VersionProgram::Window ? "the window" : "wardlock-cli");
}

} // namespace

std::string VersionLine(const std::string& file, std::size_t number, const KeptVersion& version,
                        bool current) {
    char counts[32];
    // The width of 3 keeps the columns aligned up to version 999; a longer number moves its line
    // to the right but still fits the buffer.
    std::snprintf(counts, sizeof counts, "%3zu  ", number);
    std::string entries = EntriesText(version.Entries);
    // Pads on the left to 12 characters: "12 entries" has 10 and gets two spaces. The size is
    // compared first because the unsigned subtraction would wrap around for a longer text.
    entries.insert(0, entries.size() < 12 ? 12 - entries.size() : 0, ' ');
    return counts + LocalTime(version.RecordedNs) + "  " + entries + "  " + HowText(version) +
           (current ? "  (" + file + " now)" : "");
}

std::string NoVersionsSentence(const std::string& file) {
    return "no version of " + file + " is kept on this computer";
}

std::string NoSuchVersionSentence(const std::string& file, std::size_t number, std::size_t kept) {
    return "there is no version " + std::to_string(number) + " of " + file + ": " +
           std::to_string(kept) + (kept == 1 ? " is" : " are") +
           " kept (wardlock-cli versions lists them)";
}

std::string AlreadyThatVersionSentence(const std::string& file, std::size_t number) {
    return file + " is version " + std::to_string(number) + " already; nothing was restored";
}

std::string VersionName(const std::string& file, std::size_t number) {
    return "version " + std::to_string(number) + " of " + file;
}

std::string VersionUnreadableSentence(const std::string& file, std::size_t number,
                                      const std::string& reason) {
    return VersionName(file, number) + " could not be read: " + reason + "; nothing was restored";
}

std::string RestoreQuestion(const std::string& file, std::size_t number,
                            const KeptVersion& version) {
    return "Restore " + VersionName(file, number) + " (" + EntriesText(version.Entries) + ", " +
           HowText(version) + " on " + LocalTime(version.RecordedNs) + ")? [y/N] ";
}

std::string RestoredSentence(const std::string& file, std::size_t number,
                             const KeptVersion& version, bool otherPassword) {
    std::string text = VersionName(file, number) + " restored (" + EntriesText(version.Entries) +
                       "); the file it replaced is kept as a version too";
    // Nothing in `version` is consulted for this; the caller has to find out whether the password
    // differs.
    if (otherPassword) {
        text += "; " + file + " now opens with that version's master password";
    }
    return text;
}
