#include "my_app.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "enter_password_dialog.h"
#include "failure_sentence.h"
#include "file_system_ops.h"
#include "file_versions.h"
#include "frame_window.h"
#include "main_window.h"
#include "message_box.h"
#include "welcome_dialog.h"

namespace {

enum class TDataFileState : std::uint8_t { Present, Missing, Directory, NotRegular, Unreadable };

// Only whether the file opens; nothing is read. ENOENT alone means there is
// no data file yet.
TDataFileState ProbeDataFile(::Status& failure) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    const int fd = ops.OpenRead(DataFileName); // never waits, not even on a FIFO
    if (fd < 0) {
        const int error = errno;
        failure = ::Status::FromErrno(error, std::string("opening ") + DataFileName);
        return error == ENOENT ? TDataFileState::Missing : TDataFileState::Unreadable;
    }
    struct stat info {};
    const bool examined = ops.StatOpen(fd, &info) == 0;
    ops.CloseRead(fd);
    if (examined && S_ISDIR(info.st_mode)) {
        return TDataFileState::Directory;
    }
    if (examined && !S_ISREG(info.st_mode)) {
        return TDataFileState::NotRegular;
    }
    return TDataFileState::Present;
}

// Why a data file that is there cannot be opened.
std::string RefusalSentence(TDataFileState state, const ::Status& failure) {
    switch (state) {
    case TDataFileState::Directory:
        return NotADataFileSentence(DataFileName, NotAFile::Directory, ShownIn::MessageBox);
    case TDataFileState::NotRegular:
        return NotADataFileSentence(DataFileName, NotAFile::Special, ShownIn::MessageBox);
    case TDataFileState::Present:
    case TDataFileState::Missing:
    case TDataFileState::Unreadable:
        break;
    }
    return FailureSentence(DataFileName, FileAction::Read, failure, ShownIn::MessageBox);
}

} // namespace

// The window keeps versions of what it opens and saves, in a test's run too.
TMyApp::TMyApp() {
    RecordVersionsAs(VersionProgram::Window);
}

TMyApp::~TMyApp() = default;

TGateResult TMyApp::AskPassword() {
    ::Status failure;
    const TDataFileState state = ProbeDataFile(failure);
    switch (state) {
    case TDataFileState::Missing: {
        auto welcome = std::make_unique<TWelcomeDialog>(nullptr, "DIALOG_WELCOME", DataFileName);
        if (welcome->Execute() != IDOK) {
            return welcome->FileAppeared ? TGateResult::Refused : TGateResult::Declined;
        }
        MasterPassword.AssignText(welcome->Password.Data());
        CheckedImage = std::move(welcome->Image);
        return TGateResult::Passed;
    }
    case TDataFileState::Directory:
    case TDataFileState::NotRegular:
    case TDataFileState::Unreadable:
        ::MessageBox(nullptr, RefusalSentence(state, failure).c_str(), nullptr, MB_OK);
        return TGateResult::Refused;
    case TDataFileState::Present:
        break;
    }
    auto enter =
        std::make_unique<TEnterPasswordDialog>(nullptr, "DIALOG_ENTER_PASSWORD", DataFileName);
    if (enter->Execute() != IDOK) {
        // The dialog has told the user what was wrong with the file.
        return enter->FileProblem == TDataFileProblem::None ? TGateResult::Declined
                                                            : TGateResult::Refused;
    }
    MasterPassword.AssignText(enter->Password.Data());
    CheckedImage = std::move(enter->Image);
    return TGateResult::Passed;
}

TMainWindow* TMyApp::MakeMainWindow() {
    return new TMainWindow();
}

void TMyApp::BuildWindows() {
    EnableCtl3d(true);
    switch (AskPassword()) {
    case TGateResult::Passed:
        break;
    case TGateResult::Declined:
        EndProgram(0);
        return;
    case TGateResult::Refused:
        EndProgram(UnreadableDataFileStatus);
        return;
    }
    MainWnd = MakeMainWindow();
    MainWnd->SetPassword(MasterPassword.Data());
    MainWnd->SetCheckedImage(std::move(CheckedImage));
    // Nothing reads the application's copy again.
    MasterPassword.Wipe();

    auto* frame = new TFrameWindow(nullptr, "Wardlock", MainWnd, true);
    SetMainWindow(frame);
    frame->AssignMenu("MENU_MAIN");
    frame->SetIcon(this, "ICON");
    frame->Attr.Style &= MainFrameStyleMask;
}
