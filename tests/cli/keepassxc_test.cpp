// The way to KeePassXC and back through the real keepassxc-cli: the XML
// export imported and merged again (the UUIDs and times that make a second
// export add nothing), KeePassXC's CSV export with its groups, Recycle Bin and
// rows Wardlock refuses, and the README's recipe run as written. Skipped where
// keepassxc-cli is not installed (Debian: keepassxc).

#include "cli_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef WARDLOCK_README
#error "WARDLOCK_README must name the README"
#endif

namespace {

using ::testing::HasSubstr;

const std::string Kx = "kx-pass"; // the KeePassXC databases' password

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// The UUID of a base64 <UUID> as keepassxc-cli show prints it: {8-4-4-4-12}.
std::string UuidText(const std::string& base64) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : base64) {
        if (c == '=') {
            break;
        }
        bits = (bits << 6) | static_cast<unsigned>(digits.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        static const char hex[] = "0123456789abcdef";
        text += (i == 4 || i == 6 || i == 8 || i == 10) ? "-" : "";
        text += hex[(static_cast<unsigned char>(bytes[i]) >> 4) & 15];
        text += hex[static_cast<unsigned char>(bytes[i]) & 15];
    }
    return text + "}";
}

std::vector<std::string> EntryUuids(const std::string& xml) {
    const std::regex uuid("<Entry>\\s*<UUID>([^<]*)</UUID>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), uuid); it != std::sregex_iterator();
         ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The line (from 1) on which `part` first stands in `text`.
std::size_t LineOf(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

class KeePassXC : public ::testing::Test {
protected:
    void SetUp() override {
        Program = FindInPath("keepassxc-cli");
        if (Program.empty()) {
            GTEST_SKIP() << "keepassxc-cli is not installed (the Debian package keepassxc)";
        }
    }

    ProgramRun Keepass(const std::vector<std::string>& args, const std::string& input = "") {
        return RunProgram(Program, Dir.Dir(), args, input);
    }
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "Sesame\n") {
        return RunTool(Dir.Dir(), args, input);
    }

    // An XML export of pass.dat imported into a new KeePassXC database.
    void ImportInto(const std::string& xml, const std::string& database) {
        const CliRun exported = Run({"export", "--format", "xml", "-o", xml, "--force"});
        ASSERT_EQ(exported.Exit, 0) << exported.Err;
        const ProgramRun imported =
            Keepass({"import", "-q", "-p", "-t", "100", xml, database}, Kx + "\n" + Kx + "\n");
        ASSERT_EQ(imported.Exit, 0) << imported.Err;
    }
    std::string DatabaseXml(const std::string& database) {
        const ProgramRun xml = Keepass({"export", "-q", "-f", "xml", database}, Kx + "\n");
        EXPECT_EQ(xml.Exit, 0) << xml.Err;
        return xml.Out;
    }

    // pass.dat, with a fixed modification time of its own.
    void SaveFile(const std::vector<TPassListEntry>& entries) {
        SaveEntries(Dir.Path("pass.dat"), "Sesame", entries);
        const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Dir.Path("pass.dat").c_str(), times, 0), 0);
    }

    ScratchDir Dir;
    std::string Program;
};

TEST_F(KeePassXC, TheXmlExportImportsWithItsUuids) {
    SaveFile({MakeEntry("Bank", "jo", "a<b&c", "PIN\r\nline two"), MakeEntry("Twin", "one"),
              MakeEntry("Twin", "two"),
              MakeEntry("Euro", "", "",
                        "a\x80"
                        "b\x81"
                        "c")});
    ImportInto("out.xml", "db.kdbx");
    const std::vector<std::string> uuids = EntryUuids(ReadText(Dir.Path("out.xml")));
    ASSERT_EQ(uuids.size(), 4u);

    const ProgramRun bank = Keepass({"show", "-q", "-s", "db.kdbx", "Bank"}, Kx + "\n");
    ASSERT_EQ(bank.Exit, 0) << bank.Err;
    EXPECT_THAT(bank.Out, HasSubstr("UserName: jo\n"));
    EXPECT_THAT(bank.Out, HasSubstr("Password: a<b&c\n"));
    EXPECT_THAT(bank.Out, HasSubstr("Notes: PIN\nline two\n")); // KeePassXC drops the CR
    EXPECT_THAT(bank.Out, HasSubstr("Uuid: " + UuidText(uuids[0]) + "\n"));
    // It strips U+0080-U+009F: the byte 0x81 (U+0081) goes, the euro sign stays.
    const ProgramRun euro = Keepass({"show", "-q", "db.kdbx", "Euro"}, Kx + "\n");
    EXPECT_THAT(euro.Out, HasSubstr("Notes: a\u20acbc\n"));

    // Both entries of a shared name, each with a UUID of its own.
    const std::string xml = DatabaseXml("db.kdbx");
    EXPECT_EQ(Count(xml, "<Value>Twin</Value>"), 2u);
    for (const std::string& uuid : uuids) {
        EXPECT_EQ(Count(xml, "<UUID>" + uuid + "</UUID>"), 1u) << uuid;
    }
}

// A second export of the same file merged into the database adds nothing; a
// change made in Wardlock since is taken over, and no entry is doubled.
TEST_F(KeePassXC, ASecondExportMergedAddsNothing) {
    SaveFile(
        {MakeEntry("Bank", "jo", "pw", "n"), MakeEntry("Mail", "me"), MakeEntry("Mail", "you")});
    ImportInto("first.xml", "db.kdbx");
    ImportInto("second.xml", "again.kdbx");
    EXPECT_EQ(ReadText(Dir.Path("second.xml")), ReadText(Dir.Path("first.xml")));
    const std::string before = DatabaseXml("db.kdbx");

    const ProgramRun merged = Keepass({"merge", "-s", "db.kdbx", "again.kdbx"}, Kx + "\n");
    ASSERT_EQ(merged.Exit, 0) << merged.Err;
    EXPECT_THAT(merged.Out, HasSubstr("Database was not modified by merge operation."));
    const std::string after = DatabaseXml("db.kdbx");
    EXPECT_EQ(Count(after, "<Entry>"), 3u);
    EXPECT_EQ(Count(after, "<Entry>"), Count(before, "<Entry>"));

    ASSERT_EQ(Run({"edit", "Bank", "--notes", "changed"}).Exit, 0);
    ImportInto("third.xml", "changed.kdbx");
    const ProgramRun taken = Keepass({"merge", "-q", "-s", "db.kdbx", "changed.kdbx"}, Kx + "\n");
    ASSERT_EQ(taken.Exit, 0) << taken.Err;
    const ProgramRun bank = Keepass({"show", "-q", "db.kdbx", "Bank"}, Kx + "\n");
    EXPECT_THAT(bank.Out, HasSubstr("Notes: changed\n"));
    const ProgramRun list = Keepass({"ls", "-q", "db.kdbx"}, Kx + "\n");
    EXPECT_EQ(list.Out, "Bank\nMail\nMail\n");
}

// KeePassXC's own CSV export: its root group, sub-groups and Recycle Bin as it
// writes them, and rows Wardlock refuses, all named in one run.
TEST_F(KeePassXC, ItsCsvExportImportsWithGroupsAndTheRecycleBin) {
    const auto keepass = [this](const std::vector<std::string>& args, const std::string& input) {
        const ProgramRun run = Keepass(args, input);
        ASSERT_EQ(run.Exit, 0) << args[0] << ": " << run.Err;
    };
    keepass({"db-create", "-q", "-p", "-t", "100", "db.kdbx"}, Kx + "\n" + Kx + "\n");
    for (const char* group : {"Work", "Work/Sub", "Old"}) {
        keepass({"mkdir", "-q", "db.kdbx", group}, Kx + "\n");
    }
    const auto add = [&](const std::vector<std::string>& args, const std::string& password) {
        std::vector<std::string> all = {"add", "-q", "db.kdbx"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("-p");
        keepass(all, Kx + "\n" + password + "\n");
    };
    add({"Top", "-u", "top"}, "s1");
    add({"Work/Mail", "-u", "me", "--url", "https://mail.example"}, "s2");
    add({"Work/Sub/Deep", "--notes", "n1"}, "s3");
    add({"Old/Gone", "-u", "g"}, "s4");
    add({"_under"}, "x");
    add({"Work/Wide"}, "\u4e2d");
    add({"Work/" + std::string(40, 'L')}, "x");
    keepass({"rmdir", "-q", "db.kdbx", "Old"}, Kx + "\n"); // into the Recycle Bin, Gone and all
    SaveEntries(Dir.Path("pass.dat"), "Sesame", {MakeEntry("Keep")});
    const std::string file = ReadText(Dir.Path("pass.dat"));

    const ProgramRun csv = Keepass({"export", "-q", "-f", "csv", "db.kdbx"}, Kx + "\n");
    ASSERT_EQ(csv.Exit, 0) << csv.Err;
    EXPECT_THAT(csv.Out, HasSubstr("\"Passwords/Work/Sub\",\"Deep\""));
    EXPECT_THAT(csv.Out, HasSubstr("\"Passwords/Recycle Bin/Old\",\"Gone\""));
    WriteText(Dir.Path("kx.csv"), csv.Out);
    const CliRun refused = Run({"import", "--format", "csv", "--url-to-notes", "kx.csv"});
    EXPECT_EQ(refused.Exit, 1);
    const auto line = [&](const std::string& title) {
        return "wardlock-cli: kx.csv, line " + std::to_string(LineOf(csv.Out, title)) + ": ";
    };
    EXPECT_THAT(refused.Err,
                HasSubstr(line("\"_under\"") + "the account name (Title) must start "
                                               "with a letter A-Z, a-z or a digit 0-9\n"));
    EXPECT_THAT(refused.Err, HasSubstr(line("\"Wide\"") + "the Password holds a character that "
                                                          "Windows-1252 cannot hold\n"));
    EXPECT_THAT(refused.Err, HasSubstr(line("\"" + std::string(40, 'L') + "\"") +
                                       "the Title is 40 characters long in Windows-1252, at most "
                                       "31 fit\n"));
    EXPECT_THAT(refused.Err, HasSubstr("wardlock-cli: kx.csv: 3 rows refused; nothing was "
                                       "imported\n"));
    EXPECT_EQ(ReadText(Dir.Path("pass.dat")), file);

    // Removed in KeePassXC, the refused rows move to its Recycle Bin, which the import skips.
    for (const std::string& entry :
         std::vector<std::string>{"_under", "Work/Wide", "Work/" + std::string(40, 'L')}) {
        keepass({"rm", "-q", "db.kdbx", entry}, Kx + "\n");
    }
    const ProgramRun again = Keepass({"export", "-q", "-f", "csv", "db.kdbx"}, Kx + "\n");
    WriteText(Dir.Path("kx.csv"), again.Out);
    const CliRun imported = Run({"import", "--format", "csv", "--url-to-notes", "kx.csv"});
    ASSERT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_EQ(imported.Out, "3 entries added to pass.dat; 4 rows of the Recycle Bin skipped; 2 "
                            "entries keep their group as the last line of the notes\n");
    EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame"),
              (Entries{{"Deep", "", "s3", "n1\r\nGroup: Work/Sub"},
                       {"Keep"},
                       {"Mail", "me", "s2", "URL: https://mail.example\r\nGroup: Work"},
                       {"Top", "top", "s1"}}));
}

// Wardlock's XML export into KeePassXC and KeePassXC's CSV export back into a
// new file: every entry as it was, byte for byte and in the same order, for a
// file (made by the independent fixture script) of what KeePassXC keeps:
// names that repeat, the upper half of the code page, CR LF line breaks,
// fields full to their width.
TEST_F(KeePassXC, TheTripThroughKeePassXCClosesForWhatItKeeps) {
    std::filesystem::copy_file(FixturePath("keepassxc_trip.dat"), Dir.Path("pass.dat"));
    const CliRun check = Run({"check"});
    ASSERT_EQ(check.Exit, 0) << check.Err;
    EXPECT_THAT(check.Out, HasSubstr("fields an XML export refuses: none\n"
                                     "fields KeePassXC would change: none\n"));
    ImportInto("out.xml", "db.kdbx");
    const ProgramRun csv = Keepass({"export", "-q", "-f", "csv", "db.kdbx"}, Kx + "\n");
    ASSERT_EQ(csv.Exit, 0) << csv.Err;
    WriteText(Dir.Path("kx.csv"), csv.Out);

    std::filesystem::copy_file(FixturePath("header_only.dat"), Dir.Path("new.dat"));
    const CliRun imported = Run({"-f", "new.dat", "import", "--format", "csv", "kx.csv"});
    ASSERT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_EQ(imported.Out, "4 entries added to new.dat\n");
    const Entries original = ReadBack(Dir.Path("pass.dat"), "Sesame");
    ASSERT_EQ(original.size(), 4u);
    EXPECT_EQ(ReadBack(Dir.Path("new.dat"), "Sesame"), original);
}

// What check names before the trip is what the trip changes, and nothing else is.
TEST_F(KeePassXC, CheckNamesWhatKeePassXCWouldChange) {
    SaveFile({
        MakeEntry("C1\x9d", "u\x81", "pw", "kept\r\nas it is"),
        MakeEntry("Lone", "plain", "pw", "lf\nand cr\rhere"),
        MakeEntry("Pin", "", "p\x8f"),
        MakeEntry("Same", "jo", "pw", "n"),
    });
    const CliRun check = Run({"check"});
    ASSERT_EQ(check.Exit, 0) << check.Err;
    EXPECT_THAT(check.Out,
                HasSubstr("fields KeePassXC would change: the account name of \"C1\\x9d\" holds "
                          "U+009D, which KeePassXC strips; the user name of \"C1\\x9d\" holds "
                          "U+0081, which KeePassXC strips; the notes of \"Lone\" hold a lone CR or "
                          "LF; the password of \"Pin\" holds a C1 control character, which does "
                          "not come back from KeePassXC\n"));

    const CliRun exported = Run({"export", "--format", "xml", "-o", "out.xml"});
    ASSERT_EQ(exported.Exit, 0) << exported.Err;
    const ProgramRun imported =
        Keepass({"import", "-p", "-t", "100", "out.xml", "db.kdbx"}, Kx + "\n" + Kx + "\n");
    ASSERT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_THAT(imported.Out + imported.Err, HasSubstr("Stripping invalid XML 1.0 codepoint"));
    std::filesystem::copy_file(FixturePath("header_only.dat"), Dir.Path("new.dat"));
    const auto back = [&] {
        const ProgramRun csv = Keepass({"export", "-q", "-f", "csv", "db.kdbx"}, Kx + "\n");
        WriteText(Dir.Path("kx.csv"), csv.Out);
        return Run({"-f", "new.dat", "import", "--format", "csv", "kx.csv"});
    };
    const CliRun refused = back();
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_THAT(refused.Err, HasSubstr("the Password holds a control character"));

    ASSERT_EQ(Keepass({"rm", "-q", "db.kdbx", "Pin"}, Kx + "\n").Exit, 0); // to its Recycle Bin
    const CliRun taken = back();
    ASSERT_EQ(taken.Exit, 0) << taken.Err;
    const Entries after = ReadBack(Dir.Path("new.dat"), "Sesame");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], (TestEntry{"C1", "u", "pw", "kept\r\nas it is"}));
    EXPECT_EQ(after[1].Account, "Lone");
    EXPECT_NE(after[1].Notes, "lf\nand cr\rhere");
    EXPECT_EQ(after[2], (TestEntry{"Same", "jo", "pw", "n"}));
}

// The README's shell blocks that name keepassxc-cli, in their order.
std::vector<std::string> ReadmeRecipes() {
    const std::string readme = ReadText(WARDLOCK_README);
    std::vector<std::string> blocks;
    for (std::size_t at = readme.find("```sh\n"); at != std::string::npos;
         at = readme.find("```sh\n", at + 1)) {
        const std::size_t start = at + 6;
        const std::string block = readme.substr(start, readme.find("```", start) - start);
        if (block.find("keepassxc-cli") != std::string::npos) {
            blocks.push_back(block);
        }
    }
    return blocks;
}

// What a terminal shows and answers: each answer is typed once its prompt
// has shown, as a user types it (keepassxc-cli reads the whole of a pipe, so
// only a terminal hands each reader its own line).
struct Prompt {
    std::string Shows;
    std::string Typed;
};

// Waits until `screen` (read from `master`) holds `needle` after `from`, or the deadline.
bool ReadUntil(int master, std::string& screen, std::size_t from, const std::string& needle,
               std::chrono::steady_clock::time_point deadline) {
    while (needle.empty() || screen.find(needle, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{master, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            return false; // the terminal's last user is gone
        }
        screen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// `script` run by bash in `dir` on a terminal of its own, the prompts answered.
ProgramRun RunOnTerminal(const std::string& dir, const std::string& script,
                         const std::vector<Prompt>& prompts) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int tty = ::open(slave.c_str(), O_RDWR); // the controlling terminal
        ::dup2(tty, 0);
        ::dup2(tty, 1);
        ::dup2(tty, 2);
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        ::execl("/bin/bash", "bash", "-euo", "pipefail", "-c", script.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ProgramRun run;
    std::size_t from = 0;
    for (const Prompt& prompt : prompts) {
        if (!ReadUntil(master, run.Out, from, prompt.Shows, deadline)) {
            ADD_FAILURE() << "no prompt \"" << prompt.Shows << "\" on:\n" << run.Out;
            break;
        }
        from = run.Out.find(prompt.Shows, from) + prompt.Shows.size();
        ::usleep(200000); // the reader has turned echo off, flushing what came before
        const std::string line = prompt.Typed + "\n";
        EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    ReadUntil(master, run.Out, from, "", deadline); // to the end
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::close(master);
    return run;
}

// The migration recipe, as the README writes it, both ways, typed on a terminal.
TEST_F(KeePassXC, TheReadmeRecipeWorksAsWritten) {
    const std::vector<std::string> recipes = ReadmeRecipes();
    ASSERT_EQ(recipes.size(), 3u); // to KeePassXC, again later, and back
    const std::string cli = WARDLOCK_CLI;
    const std::string path = "PATH=" + cli.substr(0, cli.rfind('/')) + ":$PATH\n";
    const Prompt wardlock = {"Wardlock master password: ", "Sesame"};
    const Prompt newKey = {"Enter password to encrypt database (optional): ", Kx};
    const Prompt repeat = {"Repeat password: ", Kx};

    SaveFile({MakeEntry("Bank", "jo", "pw", "PIN\r\n1234"), MakeEntry("Mail", "me", "m@il")});
    const ProgramRun out = RunOnTerminal(Dir.Dir(), path + recipes[0], {wardlock, newKey, repeat});
    ASSERT_EQ(out.Exit, 0) << out.Out;
    EXPECT_EQ(Keepass({"ls", "-q", "new.kdbx"}, Kx + "\n").Out, "Bank\nMail\n");

    const ProgramRun later =
        RunOnTerminal(Dir.Dir(), path + recipes[1],
                      {wardlock, newKey, repeat, {"Enter password to unlock new.kdbx: ", Kx}});
    ASSERT_EQ(later.Exit, 0) << later.Out;
    EXPECT_THAT(later.Out, HasSubstr("Database was not modified by merge operation."));
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("later.kdbx")));
    EXPECT_EQ(Keepass({"ls", "-q", "new.kdbx"}, Kx + "\n").Out, "Bank\nMail\n");

    // And back, into another Wardlock file: the entries as they were.
    ScratchDir back;
    std::filesystem::copy_file(FixturePath("header_only.dat"), back.Path("pass.dat"));
    std::filesystem::copy_file(Dir.Path("new.kdbx"), back.Path("database.kdbx"));
    const ProgramRun in =
        RunOnTerminal(back.Dir(), path + recipes[2],
                      {{"KeePassXC database password: ", Kx}, {"Master password: ", "Sesame"}});
    ASSERT_EQ(in.Exit, 0) << in.Out;
    EXPECT_THAT(in.Out, HasSubstr("2 entries added to pass.dat"));
    EXPECT_EQ(ReadBack(back.Path("pass.dat"), "Sesame"), ReadBack(Dir.Path("pass.dat"), "Sesame"));
}

} // namespace
