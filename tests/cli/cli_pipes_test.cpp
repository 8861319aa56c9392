// wardlock-cli in a pipeline: a reader that goes away ends the command
// quietly, as it ends ls; "-o -" is standard output; the passwords can come
// from a descriptor of their own.

#include "cli_harness.h"

#include <gmock/gmock.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using ::testing::HasSubstr;

namespace {

class CliPipes : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(FixturePath("out_of_order.dat"), Dir.Path("pass.dat"));
    }
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "Sesame\n") {
        return RunTool(Dir.Dir(), args, input);
    }
    // A bash command line in the scratch directory; "$CLI" is the tool.
    CliRun Shell(const std::string& script) {
        return RunProgram("/bin/bash", Dir.Dir(),
                          {"-c", "CLI='" + std::string(WARDLOCK_CLI) + "'; " + script});
    }

    // The tool with its standard output on a pipe whose reading end is
    // closed before the tool starts: its first write fails with EPIPE.
    CliRun RunIntoClosedPipe(const std::vector<std::string>& args) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        ::close(out[0]);
        const int in = ::memfd_create("stdin", 0);
        const int err = ::memfd_create("stderr", 0);
        EXPECT_EQ(::write(in, "Sesame\n", 7), 7);
        ::lseek(in, 0, SEEK_SET);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in, 0);
            ::dup2(out[1], 1);
            ::dup2(err, 2);
            ::signal(SIGPIPE, SIG_DFL); // as a shell starts it: the tool must see to it itself
            if (::chdir(Dir.Dir().c_str()) != 0) {
                ::_exit(126);
            }
            std::vector<std::string> copies(args);
            std::vector<char*> argv{const_cast<char*>(WARDLOCK_CLI)};
            for (std::string& arg : copies) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(WARDLOCK_CLI, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        CliRun run;
        run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        char buffer[4096];
        ::lseek(err, 0, SEEK_SET);
        for (ssize_t n = 0; (n = ::read(err, buffer, sizeof buffer)) > 0;) {
            run.Err.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(in);
        ::close(err);
        return run;
    }

    ScratchDir Dir;
};

TEST_F(CliPipes, AClosedPipeEndsTheCommandQuietly) {
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"search", "a"},
        {"show", "Mail", "-s"},
        {"show", "beta", "-a", "password"},
        {"check"},
        {"export", "--format", "csv"},
        {"export", "--format", "xml", "-o", "-"},
        {"--version"},
        {"--help"},
    };
    const std::string before = ReadText(Dir.Path("pass.dat"));
    for (const auto& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliRun run = RunIntoClosedPipe(args);
        EXPECT_EQ(run.Exit, 0);
        EXPECT_EQ(run.Err, "");
    }
    EXPECT_EQ(ReadText(Dir.Path("pass.dat")), before);
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});

    // The work is done before the note goes out: the entry is in the file.
    const CliRun added = RunIntoClosedPipe({"add", "Piped", "--generate"});
    EXPECT_EQ(added.Exit, 0);
    EXPECT_EQ(added.Err, "");
    EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame").size(), 11u);
}

// The case of the report: `list | head -1` of a file whose list is larger than
// a pipe holds, in a script with pipefail.
TEST_F(CliPipes, HeadOfAListInAPipefailScript) {
    std::vector<TPassListEntry> entries;
    for (int i = 0; i < 4000; ++i) {
        entries.push_back(MakeEntry("Account-" + std::to_string(10000 + i) + std::string(16, 'x')));
    }
    SaveEntries(Dir.Path("big.dat"), "Sesame", entries);
    const CliRun run =
        Shell("set -o pipefail; printf 'Sesame\\n' | \"$CLI\" -f big.dat list | head -1");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "Account-10000" + std::string(16, 'x') + "\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(CliPipes, DashIsStandardOutput) {
    const std::string expected = Run({"export", "--format", "csv"}).Out;
    ASSERT_THAT(expected, HasSubstr("\"beta\""));
    const CliRun dash = Run({"export", "--format", "csv", "-o", "-"});
    EXPECT_EQ(dash.Exit, 0) << dash.Err;
    EXPECT_EQ(dash.Out, expected);
    EXPECT_EQ(dash.Err, "");
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
    // A file of that name is still reachable by a path.
    const CliRun file = Run({"export", "--format", "csv", "-o", "./-"});
    EXPECT_EQ(file.Exit, 0) << file.Err;
    EXPECT_EQ(ReadText(Dir.Path("-")), expected);
    EXPECT_EQ(Run({"export", "--format", "csv", "-o", "-", "--force"}).Exit, 2);
}

// pass.dat and pass.ini are refused as an export's name in the data file's
// folder and in the working directory, also before they exist.
TEST_F(CliPipes, ExportRefusesTheOwnFileNames) {
    std::filesystem::create_directory(Dir.Path("sub"));
    std::filesystem::copy_file(Dir.Path("pass.dat"), Dir.Path("sub/data.dat"));
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"-o", "pass.ini"}, "pass.ini is where Wardlock keeps its settings"},
        {{"-o", "./pass.ini", "--force"}, "./pass.ini is where Wardlock keeps its settings"},
        {{"-f", "sub/data.dat", "-o", "sub/pass.ini"},
         "sub/pass.ini is where Wardlock keeps its settings"},
        {{"-f", "sub/data.dat", "-o", "sub/pass.dat"},
         "sub/pass.dat is where Wardlock keeps its entries"},
        {{"-f", "sub/data.dat", "-o", "sub/../sub/pass.dat"},
         "sub/../sub/pass.dat is where Wardlock keeps its entries"},
        {{"-f", "sub/data.dat", "-o", "pass.ini"}, "pass.ini is where Wardlock keeps its settings"},
    };
    for (const auto& [options, err] : refused) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> args{"export", "--format", "csv"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(
            OneErrorLine(run, err + ", which an export never writes over; nothing was written"));
        EXPECT_EQ(Listing(Dir.Dir()), (std::vector<std::string>{"pass.dat", "sub"}));
        EXPECT_EQ(Listing(Dir.Path("sub")), std::vector<std::string>{"data.dat"});
    }
    // Those names elsewhere are ordinary files.
    const CliRun similar =
        Run({"-f", "sub/data.dat", "export", "--format", "csv", "-o", "sub/pass.ini.csv"});
    EXPECT_EQ(similar.Exit, 0) << similar.Err;
    EXPECT_TRUE(Exists(Dir.Path("sub/pass.ini.csv")));
    std::filesystem::create_directory(Dir.Path("out"));
    const CliRun other = Run({"export", "--format", "csv", "-o", "out/pass.ini"});
    EXPECT_EQ(other.Exit, 0) << other.Err;
    EXPECT_TRUE(Exists(Dir.Path("out/pass.ini")));
}

TEST_F(CliPipes, PasswordsFromADescriptorOfTheirOwn) {
    WriteText(Dir.Path("pw"), "Sesame\nentry-secret\n");
    const CliRun list = Shell("\"$CLI\" list --password-fd 3 3<pw </dev/null");
    EXPECT_EQ(list.Exit, 0) << list.Err;
    EXPECT_THAT(list.Out, HasSubstr("zeta\n"));

    // The entry's password is the next line of the same descriptor.
    const CliRun add = Shell("\"$CLI\" --password-fd=3 add Fresh 3<pw </dev/null");
    EXPECT_EQ(add.Exit, 0) << add.Err;
    EXPECT_THAT(ReadBack(Dir.Path("pass.dat"), "Sesame"),
                ::testing::Contains(TestEntry{"Fresh", "", "entry-secret"}));

    // Standard input stays free for the data, here a CSV to import.
    WriteText(Dir.Path("rows.csv"), "Group,Title,Username,Password,URL,Notes\r\nG,Row,,,,\r\n");
    const CliRun import =
        Shell("\"$CLI\" import --format csv /dev/stdin --password-fd 3 3<pw <rows.csv");
    EXPECT_EQ(import.Exit, 0) << import.Err;
    EXPECT_EQ(import.Out, "1 entry added to pass.dat\n");

    // "-" is standard input, a pipe too; its rows cannot also be the password's line.
    const CliRun piped = Shell("printf 'Title\\r\\nPiped\\r\\n' | "
                               "\"$CLI\" import --format csv - --password-fd 3 3<pw");
    EXPECT_EQ(piped.Exit, 0) << piped.Err;
    EXPECT_EQ(piped.Out, "1 entry added to pass.dat\n");
    EXPECT_THAT(ReadBack(Dir.Path("pass.dat"), "Sesame"),
                ::testing::Contains(TestEntry{"Piped", "", ""}));
    const CliRun shared = Shell("printf 'Sesame\\nTitle\\r\\nMore\\r\\n' | "
                                "\"$CLI\" import --format csv -");
    EXPECT_EQ(shared.Exit, 2);
    EXPECT_TRUE(OneErrorLine(shared, "import - reads the rows from standard input, so the "
                                     "master password needs --password-fd N"));

    const CliRun closed = Shell("\"$CLI\" list --password-fd 7 7<&-");
    EXPECT_EQ(closed.Exit, 2);
    EXPECT_TRUE(OneErrorLine(closed, "--password-fd 7 is not an open file descriptor"));
    EXPECT_EQ(Shell("\"$CLI\" list --password-fd x").Exit, 2);
}

// What a path or a descriptor stands for is what the message names: a pipe
// behind /dev/stdout, a closed standard input, a file deleted while a
// descriptor still holds it.
TEST_F(CliPipes, MessagesNameWhatStandsThere) {
    ASSERT_EQ(::mkfifo(Dir.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Dir.Path("folder"));
    const std::string pipe = "is a pipe, not a file; nothing was written (without -o the export "
                             "goes to standard output)";
    const struct {
        const char* Script;
        int Exit;
        std::string Says;
    } cases[] = {
        {"\"$CLI\" export --format csv -o /dev/stdout --force | cat", 1, "/dev/stdout " + pipe},
        {"\"$CLI\" export --format csv -o /dev/stdout | cat", 1, "/dev/stdout " + pipe},
        {"\"$CLI\" export --format csv -o fifo", 1, "fifo " + pipe},
        {"\"$CLI\" export --format xml -o folder --force", 1,
         "folder is a folder, not a file; nothing was written"},
        {"\"$CLI\" export --format csv -o /dev/null --force", 1,
         "/dev/null is a device, not a file; nothing was written"},
        {"\"$CLI\" list <&-", 2,
         "standard input is closed; passwords are read from it unless --password-fd names "
         "another descriptor"},
        {"cp pass.dat gone.dat; exec 7<gone.dat; rm gone.dat; \"$CLI\" -f /proc/self/fd/7 add X "
         "--generate",
         1,
         "/proc/self/fd/7 leads to a file that was deleted; Wardlock reads and saves only a file "
         "that has a name"},
    };
    const std::string before = ReadText(Dir.Path("pass.dat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        const CliRun run =
            Shell("set -o pipefail; printf 'Sesame\\n' | { " + std::string(c.Script) + "; }");
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(OneErrorLine(run, c.Says));
        EXPECT_EQ(Listing(Dir.Dir()), (std::vector<std::string>{"fifo", "folder", "pass.dat"}));
    }
    EXPECT_EQ(ReadText(Dir.Path("pass.dat")), before);
}

} // namespace
