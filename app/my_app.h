#pragma once
// The application: the password gate, then the frame "Wardlock" around the
// main window. It does nothing after start-up.

#include <cstdint>

#include "application.h"
#include "file_session.h"
#include "master_password.h"
#include "secret_buffer.h"

class TMainWindow;

// How the password gate ended.
enum class TGateResult : std::uint8_t {
    Passed,   // MasterPassword holds the master password
    Declined, // Cancel, or three wrong passwords: end with status 0
    Refused,  // pass.dat exists but cannot be read, or is damaged: end with
              // UnreadableDataFileStatus
};

class TMyApp : public TApplication {
public:
    TMyApp();
    ~TMyApp() override;

    TMainWindow* MainWnd = nullptr;                  // owned by the frame
    SecretBuffer<MasterPasswordSize> MasterPassword; // wiped when the application goes

    // The welcome dialog when there is no pass.dat, else the enter-password
    // dialog. A pass.dat that exists but cannot be opened is reported and
    // refused: the welcome dialog would overwrite it. The file the gate read
    // (or wrote) is the base of `session`.
    TGateResult AskPassword(DataFileSession& session);

protected:
    void BuildWindows() override;
    // The main window of the run; a test can put in one of its own.
    virtual TMainWindow* MakeMainWindow();
};
