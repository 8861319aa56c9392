// A password is read from a line of bounded length: an input without end
// (/dev/zero on standard input or on --password-fd) is refused once the bound
// has come, in little more memory than the tool takes to start.

#include "cli_harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A refused password may cost this much more than starting the tool: far
// below what an unbounded read of /dev/zero takes in the time it is given.
constexpr long SlackKiB = 8 * 1024;

CliRun Shell(const ScratchDir& dir, const std::string& script) {
    return RunProgram("/bin/bash", dir.Dir(),
                      {"-c", "CLI='" + std::string(WARDLOCK_CLI) + "'; " + script});
}

TEST(CliPasswordBound, AnEndlessInputIsRefusedInBoundedMemory) {
    ScratchDir dir;
    std::filesystem::copy_file(FixturePath("out_of_order.dat"), dir.Path("pass.dat"));
    const std::string before = ReadText(dir.Path("pass.dat"));

    // exec: the tool is the very process whose peak is measured, against
    // what it takes to start at all.
    const CliRun start = Shell(dir, "exec \"$CLI\" --version");
    ASSERT_EQ(start.Exit, 0) << start.Err;
    ASSERT_GT(start.PeakMemoryKiB, 0);

    const struct {
        const char* Name;
        std::string Script;
    } cases[] = {
        {"a descriptor", "exec \"$CLI\" list --password-fd 3 3</dev/zero"},
        {"standard input", "exec \"$CLI\" list </dev/zero"},
        {"a line of text without end", "exec \"$CLI\" list < <(yes Sesame | tr -d '\\n')"},
        {"the entry's password after the master password",
         "exec \"$CLI\" add Fresh --password-fd 3 3< <(printf 'Sesame\\n'; cat /dev/zero)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliRun run = Shell(dir, c.Script);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, "the password is longer than 31 characters"));
        EXPECT_LT(run.PeakMemoryKiB, start.PeakMemoryKiB + SlackKiB);
        EXPECT_EQ(ReadText(dir.Path("pass.dat")), before);
    }
}

} // namespace
