#include "my_app.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "enter_password_dialog.h"
#include "failure_sentence.h"
#include "file_links.h"
#include "file_system_ops.h"
#include "file_versions.h"
#include "frame_window.h"
#include "main_window.h"
#include "message_box.h"
#include "path_walk.h"
#include "welcome_dialog.h"

namespace {

enum class TDataFileState : std::uint8_t { Present, Missing, Directory, NotRegular, Unreadable };

// Only whether the file opens; nothing is read. ENOENT alone means there is
// no data file yet. The walk judges it first, so a FIFO or a device is never
// opened; a link it refuses is told by the read behind the password dialog,
// as every read tells it.
TDataFileState ProbeDataFile(::Status& failure) {
    WalkedPath walked;
    ::Status done = WalkPath(DataFileName, walked);
    if (IsLinkRefused(done)) {
        return TDataFileState::Present;
    }
    if (!done) {
        failure = done.Errno != 0
                      ? ::Status::FromErrno(done.Errno, std::string("opening ") + DataFileName)
                      : std::move(done);
        return failure.IsErrno(ENOENT) ? TDataFileState::Missing : TDataFileState::Unreadable;
    }
    if (!walked.Exists()) {
        failure = ::Status::FromErrno(ENOENT, std::string("opening ") + DataFileName);
        return TDataFileState::Missing;
    }
    if (S_ISDIR(walked.Info().st_mode)) {
        return TDataFileState::Directory;
    }
    if (!S_ISREG(walked.Info().st_mode)) {
        return TDataFileState::NotRegular;
    }
    int fd = -1;
    struct stat info {};
    if (::Status open = OpenWalkedForReading(walked, DataFileName, fd, info); !open) {
        failure = ::Status::FromErrno(open.Errno, std::string("opening ") + DataFileName);
        return TDataFileState::Unreadable;
    }
    CurrentFileSystemOps().CloseRead(fd);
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
