// A file that plainly is something else is named as such, made here by the
// real tools of each format; only a file that could be a data file is "a
// wrong master password". What no data file can start with is named before
// the password is asked for (none is given then).

#include "cli_harness.h"

#include <string>
#include <vector>

namespace {

TEST(CliFileKinds, EachIsNamedForWhatItIs) {
    ScratchDir dir;
    struct Case {
        const char* File;
        std::string Make; // a shell command that makes File in the folder
        std::string Err;  // after "wardlock-cli: "
        bool BeforePassword;
    };
    const std::string random3000 = "head -c 3000 /dev/urandom >r && ";
    const std::string gpg = "GNUPGHOME=$PWD/g && mkdir -p -m 0700 g && export GNUPGHOME && "
                            "gpg --batch -q --passphrase x --pinentry-mode loopback --symmetric ";
    const Case cases[] = {
        {"k.kdbx", "printf 'kx\\nkx\\n' | keepassxc-cli db-create -q -p -t 100 k.kdbx",
         "k.kdbx is a KeePass database, not a Wardlock data file", true},
        {"a.zip", random3000 + "zip -q a.zip r", "a.zip is a zip archive, not a Wardlock data file",
         false},
        {"a.tar", random3000 + "tar cf a.tar r", "a.tar is a tar archive, not a Wardlock data file",
         true},
        {"r.gz", random3000 + "gzip -c r >r.gz",
         "r.gz is a gzip-compressed file, not a Wardlock data file", false},
        {"r.xz", random3000 + "xz -c r >r.xz",
         "r.xz is an xz-compressed file, not a Wardlock data file", true},
        {"r.bz2", random3000 + "bzip2 -c r >r.bz2",
         "r.bz2 is a bzip2-compressed file, not a Wardlock data file", true},
        {"r.zst", random3000 + "zstd -q -c r >r.zst",
         "r.zst is a zstd-compressed file, not a Wardlock data file", false},
        {"s.gpg", random3000 + gpg + "-o s.gpg r",
         "s.gpg is an OpenPGP file, not a Wardlock data file", false},
        {"s.asc", random3000 + gpg + "--armor -o s.asc r",
         "s.asc is an OpenPGP file, not a Wardlock data file", true},
        {"notes.txt", "printf 'Bank: jo\\nMail: me\\n' >notes.txt",
         "notes.txt is a text file, not a Wardlock data file", true},
        {"short.zip", "printf x >x && zip -q short.zip x",
         "short.zip is a zip archive, not a Wardlock data file", true}, // too short to try
        {"r1000", "head -c 1000 /dev/urandom >r1000",
         "wrong master password for r1000, or it is not a Wardlock data file: its 1000 bytes are "
         "not a whole number of 372-byte blocks",
         false},
        {"r1116", "head -c 1116 /dev/urandom >r1116", "wrong master password for r1116", false},
        // Whole blocks that start like an OpenPGP packet, as one data file in
        // several hundred does by chance: still a wrong password.
        {"pgp1116", "printf '\\240\\005\\001' >pgp1116 && head -c 1113 /dev/urandom >>pgp1116",
         "wrong master password for pgp1116", false},
        {"pgp1000", "printf '\\240\\005\\001' >pgp1000 && head -c 997 /dev/urandom >>pgp1000",
         "pgp1000 is an OpenPGP file, not a Wardlock data file", false},
    };
    std::vector<std::string> missing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const ProgramRun made = RunProgram("/bin/sh", dir.Dir(), {"-c", c.Make});
        if (made.Exit == 127) {
            missing.push_back(c.File);
            continue;
        }
        ASSERT_EQ(made.Exit, 0) << made.Err;
        const CliRun run =
            RunTool(dir.Dir(), {"-f", c.File, "list"}, c.BeforePassword ? "" : "pw\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Err, "wardlock-cli: " + c.Err + "\n");
        EXPECT_EQ(run.Out, "");
    }
    if (!missing.empty()) {
        GTEST_SKIP() << "a tool is not installed for " << ::testing::PrintToString(missing);
    }
}

} // namespace
