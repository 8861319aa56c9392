// versions: the versions of the data file kept on this computer; restore N:
// one of them put back in place of the file, as a save.

#include "data_file_access.h"
#include "failure_sentence.h"
#include "file_versions.h"
#include "password_check.h"
#include "shown_text.h"
#include "version_sentence.h"

#include <charconv>
#include <string>
#include <vector>

namespace {

constexpr char Untouched[] = "nothing was restored";

// The result of from_chars is not looked at: text it cannot convert gives 0. RunRestore indexes
// with the number minus 1, so it relies on the parser to let through only 1 and above.
std::size_t VersionNumber(const std::string& text) {
    std::size_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number); // checked by the parser
    return number;
}

// The version's bytes opened into `list`: with the data file's master
// password, or else with one asked for now (`password` then holds it, and
// `other` is set).
CommandOutcome OpenVersion(const CommandContext& context, std::size_t number,
                           const DataFileImage& image, SecretBuffer<MasterPasswordSize>& password,
                           bool& other, TPassList& list) {
    const std::string& path = context.Arguments.File;
    const std::string name = VersionName(path, number);
    PasswordCheckResult check = CheckPasswordIn(image.View(), name, password.Span());
    // Only a wrong password leads to the prompt; after another kind of failed check the reason is
    // reported at once, with no second password asked for.
    other = check.Outcome == PasswordCheckOutcome::WrongPassword;
    if (other) {
        const std::string prompt = "Master password of " + name + ": ";
        // The answer overwrites the caller's buffer, so RunRestore later saves under it. It is
        // tried once: a second wrong password ends in the failure below.
        if (Status read = context.Passwords.Read(prompt.c_str(), password.Span()); !read) {
            return CommandOutcome::Failed(read.Reason);
        }
        check = CheckPasswordIn(image.View(), name, password.Span());
    }
    if (!check.IsMatch()) {
        return CommandOutcome::Failed(FailureSentence(name, check, ShownIn::ErrorLine) + "; " +
                                      Untouched);
    }
    const DataFileResult opened = OpenImageIntoList(image.View(), name, password.Span(), list);
    if (!opened) {
        return CommandOutcome::Failed(
            FailureSentence(name, FileAction::Read, opened, ShownIn::ErrorLine) + "; " + Untouched);
    }
    return {};
}

} // namespace

CommandOutcome RunVersions(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    const std::vector<KeptVersion> kept = FileVersions::For(path).List();
    if (kept.empty()) {
        WriteNote(context, Escaped(NoVersionsSentence(path)) + "\n");
        return {};
    }
    DataFileImage now;
    // A data file that cannot be read does not stop the listing: `read` is then false, and no
    // version is marked as the current one, whatever the digest of `now`.
    const bool read = ReadDataFileImage(path, now).IsOk();
    const ContentDigest current = DigestOfContent(now.View());
    std::string lines;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The number shown is the position in List() plus one, and RunRestore turns it back with
        // kept[number - 1], so both depend on the same order.
        lines += Escaped(VersionLine(path, i + 1, kept[i], read && kept[i].Digest == current));
        lines += "\n";
    }
    return WriteOutput(context, lines);
}

CommandOutcome RunRestore(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;
    if (!arguments.Yes && !context.Passwords.AnswersFromTerminal()) {
        return {ExitUsage, "restore asks before it replaces " + path +
                               ", and standard input is not a terminal: --yes restores without "
                               "asking"};
    }
    const std::size_t number = VersionNumber(arguments.Version);
    const FileVersions versions = FileVersions::For(path);
    const std::vector<KeptVersion> kept = versions.List();
    if (number > kept.size()) {
        return CommandOutcome::Failed(NoSuchVersionSentence(path, number, kept.size()));
    }
    const KeptVersion& version = kept[number - 1];
    OpenedDataFile file;
    // Without --yes the command waits for an answer, so the lock is left until the save; with
    // --yes it is held from the read on.
    const DataFileLock lock =
        arguments.Yes ? DataFileLock::HeldFromRead : DataFileLock::TakenAtSave;
    if (CommandOutcome opened = OpenDataFile(context, file, lock); !opened.IsOk()) {
        return opened;
    }
    // The file already has this content, so the command ends in success before it loads the
    // version, asks or saves.
    if (DigestOfContent(file.Session.LoadedImage().View()) == version.Digest) {
        WriteNote(context, Escaped(AlreadyThatVersionSentence(path, number)) + "\n");
        return {};
    }
    DataFileImage image;
    if (Status loaded = versions.Load(version, image); !loaded) {
        return CommandOutcome::Failed(VersionUnreadableSentence(path, number, loaded.ErrorText()));
    }
    SecretBuffer<MasterPasswordSize> password;
    // Starts as the file's own master password; OpenVersion replaces it only when that one is
    // wrong for the version.
    password.Assign(file.Master.Span());
    bool other = false;
    TPassList list;
    if (CommandOutcome opened = OpenVersion(context, number, image, password, other, list);
        !opened.IsOk()) {
        return opened;
    }
    // Asked after the version has been opened, so one that cannot be opened fails without a
    // question.
    if (!arguments.Yes) {
        if (CommandOutcome asked =
                AskFirst(context, Escaped(RestoreQuestion(path, number, version)), Untouched);
            !asked.IsOk()) {
            return asked;
        }
    }
    // Sealed under the password that opened the version: restoring one from before a password
    // change brings the old password back, and `other` passes that on to the note.
    if (CommandOutcome saved =
            ReplaceOpened(path, file, password.Span(), list, VersionHow::Restored);
        !saved.IsOk()) {
        return saved;
    }
    WriteNote(context, Escaped(RestoredSentence(path, number, version, other)) + "\n");
    return {};
}
