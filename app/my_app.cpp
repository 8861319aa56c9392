#include "my_app.h"

#include <memory>
#include <string>

#include "enter_password_dialog.h"
#include "failure_sentence.h"
#include "file_versions.h"
#include "frame_window.h"
#include "main_window.h"
#include "message_box.h"
#include "welcome_dialog.h"

namespace {

// Why a data file that is there cannot be opened; empty when the password
// dialog is to be shown, whose read tells what else is wrong with it.
std::string RefusalSentence(const DataFileProbe& probe) {
    switch (probe.Found) {
    case DataFileFound::Folder:
        return NotADataFileSentence(DataFileName, NotAFile::Directory, ShownIn::MessageBox);
    case DataFileFound::Special:
        return NotADataFileSentence(DataFileName, NotAFile::Special, ShownIn::MessageBox);
    case DataFileFound::NotExamined:
    case DataFileFound::NotOpened:
        return FailureSentence(DataFileName, FileAction::Read, probe.Reason, ShownIn::MessageBox);
    case DataFileFound::DataFile:
    case DataFileFound::Missing:
    case DataFileFound::Deleted:
    case DataFileFound::Foreign:
    case DataFileFound::Short:
    case DataFileFound::LinkRefused:
        break;
    }
    return {};
}

} // namespace

// The window keeps versions of what it opens and saves, in a test's run too.
TMyApp::TMyApp() {
    RecordVersionsAs(VersionProgram::Window);
}

TMyApp::~TMyApp() = default;

TGateResult TMyApp::AskPassword(DataFileSession& session) {
    const DataFileProbe probe = session.Probe();
    if (probe.Found == DataFileFound::Missing) {
        auto welcome = std::make_unique<TWelcomeDialog>(nullptr, "DIALOG_WELCOME", DataFileName);
        if (welcome->Execute() != IDOK) {
            return welcome->FileAppeared ? TGateResult::Refused : TGateResult::Declined;
        }
        MasterPassword.AssignText(welcome->Password.Data());
        session.SetBase(std::move(welcome->Image));
        return TGateResult::Passed;
    }
    if (const std::string refused = RefusalSentence(probe); !refused.empty()) {
        ::MessageBox(nullptr, refused.c_str(), nullptr, MB_OK);
        return TGateResult::Refused;
    }
    auto enter = std::make_unique<TEnterPasswordDialog>(nullptr, "DIALOG_ENTER_PASSWORD",
                                                        DataFileName, &session);
    if (enter->Execute() != IDOK) {
        // The dialog has told the user what was wrong with the file.
        return enter->FileProblem == TDataFileProblem::None ? TGateResult::Declined
                                                            : TGateResult::Refused;
    }
    MasterPassword.AssignText(enter->Password.Data());
    return TGateResult::Passed;
}

TMainWindow* TMyApp::MakeMainWindow() {
    return new TMainWindow();
}

void TMyApp::BuildWindows() {
    EnableCtl3d(true);
    auto session = std::make_unique<DataFileSession>(DataFileName);
    switch (AskPassword(*session)) {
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
    MainWnd->SetSession(std::move(session));
    // Nothing reads the application's copy again.
    MasterPassword.Wipe();

    auto* frame = new TFrameWindow(nullptr, "Wardlock", MainWnd, true);
    SetMainWindow(frame);
    frame->AssignMenu("MENU_MAIN");
    frame->SetIcon(this, "ICON");
    frame->Attr.Style &= MainFrameStyleMask;
}
