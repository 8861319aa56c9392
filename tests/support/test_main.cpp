// The main of every test program: GoogleTest's, except that the versions the
// programs keep of their data files (store/file_versions.h) go to a scratch
// folder of this run, never under the real home, also for the programs the
// tests start (they inherit it). Removed at the end.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const char* temporary = std::getenv("TMPDIR");
    std::string state =
        std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") +
        "/wardlock-state-XXXXXX";
    if (::mkdtemp(state.data()) == nullptr || ::setenv("XDG_STATE_HOME", state.c_str(), 1) != 0) {
        return 1;
    }
    const pid_t owner = ::getpid();
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (::getpid() == owner) { // not a child that came back through here
        std::error_code ignored;
        std::filesystem::remove_all(state, ignored);
    }
    return status;
}
