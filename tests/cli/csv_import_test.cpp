// The CSV import parser: the rows a user may bring, every bad one named, and
// what it makes of KeePassXC's groups.

#include "csv_import.h"
#include "test_entries.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The reasons, one a line.
std::string Reasons(const CsvImport& result) {
    // Joins with a newline between the reasons and none at the end, so a result without refusals
    // gives "" and a case can be compared as a whole with the text it expects.
    std::string text;
    for (const ImportRefusal& refusal : result.Refusals) {
        text += (text.empty() ? "" : "\n") + refusal.Reason;
    }
    return text;
}

// Gives one number for each refusal, not for each row: a row with two bad fields puts its line in
// twice, as the 3, 3 of EveryRefusedRowIsNamedAtOnce shows.
std::vector<std::size_t> RefusedLines(const CsvImport& result) {
    std::vector<std::size_t> lines;
    for (const ImportRefusal& refusal : result.Refusals) {
        lines.push_back(refusal.Line);
    }
    return lines;
}

const std::string Header = "Group,Title,Username,Password,URL,Notes\r\n";

// The list starts with one "Mail" that only MeetExisting is given. ParseImportCsv never sees it,
// so a row named "Mail" or "mail" in the other tests is not refused for its name.
class CliCsvImport : public ::testing::Test {
protected:
    CliCsvImport() { Existing.Insert(MakeEntry("Mail")); }
    TPassList Existing;
};

// The notes carry all three kinds of line break, a lone LF, a lone CR and a CRLF, and each must be
// stored as one CRLF. The second row's Group is not valid UTF-8, yet the row is taken: that text
// has no part below a root group, so none of it would reach the notes.
TEST_F(CliCsvImport, RowsBecomeEntries) {
    const CsvImport result =
        ParseImportCsv(Header + "Any,mail,me,pw,,\"one\ntwo\rthree\r\nfour\"\r\n"
                                "\xFF not UTF-8 but ignored,9 lives,,,,\r\n");
    ASSERT_TRUE(result.Ok) << Reasons(result);
    // Has to be an ASSERT, since the lines below index Entries and would read past its end if a
    // row were missing.
    ASSERT_EQ(result.Entries.size(), 2u);
    const TPassListEntry& first = result.Entries[0];
    EXPECT_EQ(FieldText(first.account), "mail");
    EXPECT_EQ(FieldText(first.username), "me");
    EXPECT_EQ(FieldText(first.password), "pw");
    EXPECT_EQ(FieldText(first.notes), "one\r\ntwo\r\nthree\r\nfour"); // as the edit control stores
    EXPECT_EQ(FieldText(result.Entries[1].account), "9 lives");
}

TEST_F(CliCsvImport, HeaderRow) {
    // Text is the whole file and not one row; an empty Reason goes with an accepted header.
    struct Case {
        std::string Text;
        bool Ok;
        std::string Reason;
    };
    // Column names match in any letter case and any order, but each may stand only once and each
    // must be a known one. Columns count from 1, so "Tags" after the six usual ones is column 7. A
    // file that starts straight with a row, such as "G,Bank,jo,s3cret", is refused by the number
    // of its first unknown column, and the reason repeats none of the row's text.
    const Case cases[] = {
        {Header, true, ""},
        {"notes,url,PASSWORD,username,title,group\n", true, ""},
        {"", false, "line 1: there is no header row"},
        {"\r\n\r\n", false, "line 1: there is no header row"},
        {"Group,Title,Username,Password,URL\r\n", true, ""}, // only the Title must be there
        {"Title\r\n", true, ""},
        {"Group,Username,Password,URL,Notes\r\n", false,
         "line 1: the header row lacks the column \"Title\""},
        {"Group,Title,Username,Password,URL,Notes,Tags\r\n", false,
         "line 1: column 7 of the header row is none of Group, Title, Username, Password, URL, "
         "Notes, TOTP, Icon, Last Modified and Created"},
        {"G,Bank,jo,s3cret,,notes\r\n", false,
         "line 1: column 1 of the header row is none of Group, Title, Username, Password, URL, "
         "Notes, TOTP, Icon, Last Modified and Created"},
        {"\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
         "\"Last Modified\",\"Created\"\r\n",
         true, ""},
        {"created,icon,TOTP,notes,url,PASSWORD,username,title,group\n", true, ""},
        {"Group,Title,Username,Password,URL,Notes,TOTP,totp\r\n", false,
         "line 1: the header row names the column \"TOTP\" twice"},
        {"Group,Title,Username,Password,Notes,TOTP,Icon,Last Modified,Created\r\n", true, ""},
        {"Title,Group,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created,Extra\r\n", false,
         "line 1: column 11 of the header row is none of Group, Title, Username, Password, URL, "
         "Notes, TOTP, Icon, Last Modified and Created"},
        {"Group,Title,title,Password,URL,Notes\r\n", false,
         "line 1: the header row names the column \"Title\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const CsvImport result = ParseImportCsv(c.Text);
        EXPECT_EQ(result.Ok, c.Ok);
        EXPECT_EQ(Reasons(result), c.Reason);
        // Holds for the accepted headers too, because no case has a row after its header.
        EXPECT_TRUE(result.Entries.empty());
    }
}

// The limits are 31 bytes for a name or password and 255 for the notes, counted after the
// conversion to Windows-1252 and after each line break has become CRLF. A count of the UTF-8 bytes
// would refuse text that fits.
TEST_F(CliCsvImport, FieldWidthsCountWindows1252Bytes) {
    // 31 letters that take 62 bytes in the CSV and 31 once stored, so they fit exactly.
    const std::string e31 = [] {
        std::string s;
        for (int i = 0; i < 31; ++i) {
            s += "\u00e9"; // two bytes of UTF-8, one of Windows-1252
        }
        return s;
    }();
    struct Case {
        const char* Name;
        std::string Row;
        std::string Reason; // empty: accepted
    };
    // In the accented case substr(2) drops one whole letter, two bytes, and the "x" takes its
    // place: a Title must start with a plain letter or digit, and the length stays 31. For the
    // notes, 253 letters and a break make 253 + 2 = 255 and fit, while 254 and a break make 256,
    // although the CSV holds only 255 bytes.
    const Case cases[] = {
        {"31 bytes fit",
         "G," + std::string(31, 'a') + "," + std::string(31, 'u') + "," + std::string(31, 'p') +
             ",," + std::string(255, 'n'),
         ""},
        {"31 accented letters fit", "G,x" + e31.substr(2) + "," + e31 + "," + e31 + ",,", ""},
        {"a 32-byte user name", "G,a," + std::string(32, 'u') + ",,,",
         "line 2: the Username is 32 characters long in Windows-1252, at most 31 fit"},
        {"a 32-byte password", "G,a,," + std::string(32, 'p') + ",,",
         "line 2: the Password is 32 characters long in Windows-1252, at most 31 fit"},
        {"a line break counts as two", "G,a,,,,\"" + std::string(253, 'n') + "\n\"", ""},
        {"one byte too many with the line break", "G,a,,,,\"" + std::string(254, 'n') + "\r\"",
         "line 2: the Notes are 256 characters long in Windows-1252 (a line break counts as "
         "2), at most 255 fit"},
        {"256 bytes of notes", "G,a,,,," + std::string(256, 'n'),
         "line 2: the Notes are 256 characters long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CsvImport result = ParseImportCsv(Header + c.Row + "\r\n");
        EXPECT_EQ(result.Ok, c.Reason.empty());
        // HasSubstr lets a case give just the start of a long reason. An empty string is found in
        // any text, so for the accepted rows it is the check of Ok above that counts.
        EXPECT_THAT(Reasons(result), HasSubstr(c.Reason));
    }
}

// Every case has exactly one fault, so that exactly one reason may come back and no fault brings a
// second one along.
TEST_F(CliCsvImport, ABadRowIsNamedByItsLine) {
    struct Case {
        std::string Rows;
        std::string Reason;
    };
    // The row with the NUL needs its length given, 12 bytes with the CRLF, since a std::string
    // made from the bare literal would end at the NUL. The Title " x" shows that leading spaces
    // are not trimmed, "\xE2\x82" is a three-byte UTF-8 sequence cut short, and U+0100 is valid
    // UTF-8 without a place in Windows-1252.
    const Case cases[] = {
        {"G,,u,p,,n\r\n", "line 2: the account name (Title) is empty"},
        {"G, x,,,,\r\n", "line 2: the account name (Title) must start with a letter"},
        {"G,\u00e9t\u00e9,,,,\r\n", "line 2: the account name (Title) must start with a letter"},
        {"G,\"multi\r\nline notes\",,,,\r\n", "line 2: the Title holds a line break"},
        {"G,a,,,\r\n", "line 2: the row has 5 fields, the header row 6"},
        {"G,a,,,,,\r\n", "line 2: the row has 7 fields, the header row 6"},
        {std::string("G,a,u\0v,,,\r\n", 12), "line 2: the Username holds a NUL character"},
        {"G,a,,\xE2\x82,,\r\n", "line 2: the Password is not valid UTF-8"},
        {"G,a,,\u0100,,\r\n",
         "line 2: the Password holds a character that Windows-1252 cannot hold"},
        {"G,a,,,http://x,\r\n", "line 2: the URL is not empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        const CsvImport result = ParseImportCsv(Header + c.Rows);
        EXPECT_FALSE(result.Ok);
        // Guards the index in the next line, and prints all the reasons when there are more or
        // fewer than one.
        ASSERT_EQ(result.Refusals.size(), 1u) << Reasons(result);
        EXPECT_THAT(result.Refusals[0].Reason, HasSubstr(c.Reason));
        EXPECT_EQ(result.RefusedRows, 1u);
        EXPECT_TRUE(result.Entries.empty());
    }
}

// One run names every refused field of every row; the good rows are not taken.
TEST_F(CliCsvImport, EveryRefusedRowIsNamedAtOnce) {
    const CsvImport result = ParseImportCsv(Header + "G,ok,,,,\r\n"
                                                     "G,_bad,\"two\nlines\",,,\r\n"
                                                     "G,fine,,,,\r\n"
                                                     "G,Mail,,,http://x,\r\n"
                                                     "G,ok,,,,\r\n"
                                                     "G,short\r\n"
                                                     "G,last,,\u0100,,\"unclosed\r\n");
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Entries.empty());
    // The last row is named only for its open quote. Its Password holds U+0100, which would be
    // refused too, but a row that never ends is not checked field by field.
    EXPECT_EQ(Reasons(result),
              "line 3: the account name (Title) must start with a letter A-Z, a-z or a digit 0-9\n"
              "line 3: the Username holds a line break\n"
              "line 6: the URL is not empty, and Wardlock entries have no URL (--url-to-notes "
              "keeps it in the notes)\n"
              "line 8: the row has 2 fields, the header row 6\n"
              "line 9: a quoted field is not closed");
    EXPECT_THAT(RefusedLines(result), ElementsAre(3, 3, 6, 8, 9));
    EXPECT_EQ(result.RefusedRows, 4u);
    EXPECT_EQ(result.UnlistedRefusals, 0u);
}

// Fields are found by the header's names and not by position, as the Title comes second here. A
// column that the header lacks leaves its field empty in the entry.
TEST_F(CliCsvImport, OnlyTheTitleIsNeeded) {
    const CsvImport result = ParseImportCsv("Password,title\ns3cret,Bank\n,Forum\n");
    ASSERT_TRUE(result.Ok) << Reasons(result);
    ASSERT_EQ(result.Entries.size(), 2u);
    EXPECT_EQ(FieldText(result.Entries[0].account), "Bank");
    EXPECT_EQ(FieldText(result.Entries[0].password), "s3cret");
    EXPECT_EQ(FieldText(result.Entries[0].username), "");
    EXPECT_EQ(FieldText(result.Entries[1].account), "Forum");
    EXPECT_EQ(FieldText(result.Entries[1].notes), "");
}

// KeePassXC's Group column holds the path from its root group, whose name
// comes first (keepassxc-cli db-create calls it "Passwords").
TEST_F(CliCsvImport, GroupsOfKeePassXC) {
    // The expected notes are given as stored, so a break written as LF in Row appears as CRLF in
    // Notes.
    struct Case {
        const char* Name;
        std::string Row;   // after the header "Group,Title,URL,Notes"
        std::string Notes; // of the one entry; "-" when the row is skipped
        // Has a default so that the accepted cases can leave it out.
        std::string Reason = {};
    };
    // Fits on its own, but the break and "Group: Work" add 2 + 11 bytes: 253 + 13 = 266, over the
    // 255 that the notes hold.
    const std::string notes253(253, 'n');
    // The first part of the path is dropped whatever it is called, so "Root/Work" and
    // "Passwords/Work" both give "Work". The added lines follow the notes in a fixed order, URL
    // before Group. A row in the Recycle Bin is skipped before its fields are judged: the Title
    // "_" would be refused anywhere else. The bin is matched as a whole part of the path, which is
    // why "Recycle Binder" is an ordinary group.
    const Case cases[] = {
        {"the root group", "Passwords,a,,n", "n"},
        {"Wardlock's own export", "Wardlock,a,,", ""},
        {"no group at all", ",a,,n", "n"},
        {"a sub-group", "Passwords/Work,a,,", "Group: Work"},
        {"below a sub-group, after the notes", "Passwords/Work/Sub,a,,\"one\ntwo\"",
         "one\r\ntwo\r\nGroup: Work/Sub"},
        {"after the URL line", "Root/Work,a,http://w,x", "x\r\nURL: http://w\r\nGroup: Work"},
        {"the Recycle Bin", "Passwords/Recycle Bin,a,,", "-"},
        {"a group deleted into it, bad fields and all", "Passwords/Recycle Bin/Old,_,http://x,",
         "-"},
        {"a group whose name only starts like it", "Passwords/Recycle Binder,a,,",
         "Group: Recycle Binder"},
        {"a group line that does not fit", "Passwords/Work,a,," + notes253, "",
         "line 2: the Notes with the group as their last line would be longer than 255 "
         "characters in Windows-1252 (--no-group-line leaves the group out)"},
        {"a group Windows-1252 cannot hold", "Passwords/\u4e2d,a,,", "",
         "line 2: the Group holds a character that Windows-1252 cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CsvImport result = ParseImportCsv("Group,Title,URL,Notes\n" + c.Row + "\n", {true});
        EXPECT_EQ(Reasons(result), c.Reason);
        if (!c.Reason.empty()) {
            EXPECT_FALSE(result.Ok);
            continue;
        }
        ASSERT_TRUE(result.Ok);
        // A skipped row is neither an entry nor a refusal: the result stays Ok and RecycleBinRows
        // is the one trace of it.
        const bool skipped = c.Notes == "-";
        EXPECT_EQ(result.RecycleBinRows, skipped ? 1u : 0u);
        ASSERT_EQ(result.Entries.size(), skipped ? 0u : 1u);
        if (!skipped) {
            EXPECT_EQ(FieldText(result.Entries[0].notes), c.Notes);
            // Only an entry whose notes really got a group line is counted; a row in the root
            // group or in none leaves the count at 0.
            EXPECT_EQ(result.GroupLines, c.Notes.find("Group: ") != std::string::npos ? 1u : 0u);
        }
    }
}

// A file of bad rows costs memory for the listed reasons only, and a file of
// more rows than any real export is refused whole.
TEST_F(CliCsvImport, RefusalsAndRowsAreBounded) {
    std::string rows = "Title\n";
    for (std::size_t i = 0; i < MaxListedRefusals + 50; ++i) {
        rows += "_\n";
    }
    const CsvImport bad = ParseImportCsv(rows + "\"open\n");
    // The fault that ends the parsing is listed even when the list is full, since it tells why
    // nothing after it was read. The 50 reasons over the limit are only counted, and RefusedRows
    // takes in both kinds: the limit, the 50 and the last row.
    EXPECT_EQ(bad.Refusals.size(), MaxListedRefusals + 1); // the CSV fault that stopped it too
    EXPECT_EQ(bad.UnlistedRefusals, 50u);
    EXPECT_EQ(bad.RefusedRows, MaxListedRefusals + 51);
    EXPECT_EQ(bad.Refusals.back().Reason,
              "line " + std::to_string(MaxListedRefusals + 52) + ": a quoted field is not closed");

    std::string many = "Title\n";
    for (std::size_t i = 0; i <= MaxImportRows; ++i) {
        many += "e" + std::to_string(i) + "\n";
    }
    const CsvImport tooMany = ParseImportCsv(many);
    EXPECT_FALSE(tooMany.Ok);
    EXPECT_TRUE(tooMany.Entries.empty());
    EXPECT_EQ(Reasons(tooMany), "line 100002: the file has more than 100000 rows, more than any "
                                "real export");
    // Cuts off just the last row and keeps the line break before it, leaving e0 to e99999: exactly
    // the limit, which is still accepted.
    many.resize(many.rfind("e100000"));
    const CsvImport all = ParseImportCsv(many);
    EXPECT_TRUE(all.Ok);
    EXPECT_EQ(all.Entries.size(), MaxImportRows);
}

// Fields beyond the header's are counted, not kept: a line of commas is a
// short refusal.
TEST_F(CliCsvImport, ALineOfCommasIsCountedNotKept) {
    // The commas make 100001 columns, 100000 of them without a name, yet the header is refused
    // once, at the first unknown one.
    const CsvImport header = ParseImportCsv("Title" + std::string(100000, ',') + "\n");
    EXPECT_EQ(Reasons(header), "line 1: column 2 of the header row is none of Group, Title, "
                               "Username, Password, URL, Notes, TOTP, Icon, Last Modified and "
                               "Created");
    // The count in the reason is exact although the extra fields are dropped: 100000 commas part
    // 100001 fields.
    const CsvImport row = ParseImportCsv("Title\na" + std::string(100000, ',') + "\n");
    EXPECT_EQ(Reasons(row), "line 2: the row has 100001 fields, the header row 1");
}

// Rows may share a name, as entries may; they keep their file order.
TEST_F(CliCsvImport, RowsMayRepeatAName) {
    const CsvImport result = ParseImportCsv(Header + "G,Mail,first,,,\r\nG,Mail,second,,,\r\n");
    ASSERT_TRUE(result.Ok) << Reasons(result);
    ASSERT_EQ(result.Entries.size(), 2u);
    EXPECT_EQ(FieldText(result.Entries[0].username), "first");
    EXPECT_EQ(FieldText(result.Entries[1].username), "second");
}

// The file holds "Mail" (twice), "Bank" and "Zoo"; the rows bring two "Mail",
// a "Bank" and a new name.
TEST_F(CliCsvImport, EachWayOfMeetingTheNamesOfTheFile) {
    // With the "Mail" from the constructor the list now has four entries. No row names "Zoo", so
    // it must never turn up among the replaced ones.
    Existing.Insert(MakeEntry("Bank"));
    Existing.Insert(MakeEntry("Mail", "older"));
    Existing.Insert(MakeEntry("Zoo"));
    const std::string rows =
        Header + "G,Mail,one,,,\r\nG,New,,,,\r\nG,Mail,two,,,\r\nG,Bank,,,,\r\n";
    // Skipped and Sharing count rows of the CSV, whereas Replaced holds positions in Existing.
    // Under Replace both "Mail" rows come in and both old "Mail" entries go, each position listed
    // once although two rows name it: with "Bank" that makes 0, 1 and 2.
    struct Case {
        ExistingNames Mode;
        std::vector<std::string> Added; // account/username
        std::size_t Skipped;
        std::vector<std::size_t> Replaced;
        std::size_t Sharing;
    };
    const Case cases[] = {
        {ExistingNames::Skip, {"New/"}, 3, {}, 0},
        {ExistingNames::Replace, {"Mail/one", "New/", "Mail/two", "Bank/"}, 0, {0, 1, 2}, 0},
        {ExistingNames::Both, {"Mail/one", "New/", "Mail/two", "Bank/"}, 0, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        // Parsed afresh for each mode, because MeetExisting changes the result it is given.
        // Existing is shared by all of them, so MeetExisting must leave that list as it is: the
        // modes after Replace still expect to meet its names.
        CsvImport result = ParseImportCsv(rows);
        ASSERT_TRUE(result.Ok);
        MeetExisting(result, Existing, c.Mode);
        ASSERT_TRUE(result.Ok) << Reasons(result);
        std::vector<std::string> added;
        for (const TPassListEntry& entry : result.Entries) {
            added.push_back(std::string(FieldText(entry.account)) + "/" +
                            std::string(FieldText(entry.username)));
        }
        EXPECT_EQ(added, c.Added);
        EXPECT_EQ(result.ExistingSkipped, c.Skipped);
        EXPECT_EQ(result.ReplacedPositions, c.Replaced);
        EXPECT_EQ(result.SharingRows, c.Sharing);
    }

    CsvImport refused = ParseImportCsv(rows);
    MeetExisting(refused, Existing, ExistingNames::Refuse);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.Entries.empty());
    EXPECT_EQ(refused.RefusedRows, 3u);
    EXPECT_EQ(Reasons(refused),
              "line 2: an account named \"Mail\" is already in the file (--existing=skip, replace "
              "or both says what to do with it)\n"
              "line 4: an account named \"Mail\" is already in the file (--existing=skip, replace "
              "or both says what to do with it)\n"
              "line 5: an account named \"Bank\" is already in the file (--existing=skip, replace "
              "or both says what to do with it)");
}

TEST_F(CliCsvImport, NoGroupLineLeavesTheGroupOut) {
    ImportOptions options;
    // The notes of 255 bytes have no room for another line, so with the group line this row would
    // be refused. With the option they come in unchanged.
    options.NoGroupLine = true;
    const CsvImport result = ParseImportCsv(
        "Group,Title,Notes\nPasswords/Work,a," + std::string(255, 'n') + "\n", options);
    ASSERT_TRUE(result.Ok) << Reasons(result);
    ASSERT_EQ(result.Entries.size(), 1u);
    EXPECT_EQ(FieldText(result.Entries[0].notes), std::string(255, 'n'));
    EXPECT_EQ(result.GroupLines, 0u);
}

// What a field holds as it comes in, and the bytes it stores; the controls
// come back from their pictures, never from themselves.
TEST_F(CliCsvImport, ControlPicturesAreReadBackAsTheirBytes) {
    // The Stored fields are compared byte for byte, so they are written as Windows-1252 escapes
    // and not as the UTF-8 of the input.
    struct Case {
        const char* Name;
        std::string Username; // UTF-8 in the CSV, quoted
        std::string Notes;
        std::string StoredUsername; // Windows-1252; empty with a reason
        std::string StoredNotes;
        std::string Reason = {};
    };
    // 93 bytes in the CSV and 31 once stored: the width is checked on the stored bytes, after the
    // pictures have been turned back.
    std::string escapes31;
    for (int i = 0; i < 31; ++i) {
        escapes31 += "\u241B"; // three bytes of UTF-8, one stored
    }
    // The picture of a control stands at U+2400 plus its code, so U+241B gives 0x1B; DEL is the
    // exception, U+2421 for 0x7F. The five bytes that Windows-1252 leaves undefined come as U+E000
    // plus the byte, U+E081 for 0x81, and U+E080 is refused because 0x80 is a defined character.
    // In the notes a raw break becomes CRLF, while the picture of a CR or LF stores that single
    // byte, which keeps the two apart.
    const Case cases[] = {
        {"ESC and DEL", "a\u241B[2J\u2421", "", "a\x1b[2J\x7f", ""},
        {"every C0 control", "\u2401\u2409\u240A\u240D\u241F", "", "\x01\t\n\r\x1f", ""},
        {"a lone CR and LF in the notes", "", "one\u240Dtwo\u240Athree\r\nfour", "",
         "one\rtwo\nthree\r\nfour"},
        {"raw line breaks of the notes", "", "a\nb\rc", "", "a\r\nb\r\nc"},
        {"the undefined bytes", "\uE081\uE08D\uE08F\uE090\uE09D", "", "\x81\x8D\x8F\x90\x9D", ""},
        {"no other character of the Private Use Area", "\uE080", "", "", "",
         "line 2: the Username holds a character that Windows-1252 cannot hold"},
        {"the C1 control itself is refused", "\u009D", "", "", "",
         "line 2: the Username holds a control character"},
        {"the picture of NUL is no control", "\u2400", "", "", "",
         "line 2: the Username holds a character that Windows-1252 cannot hold"},
        {"a raw control is refused", "a\x1b[2J", "", "", "",
         "line 2: the Username holds a control character"},
        {"a raw tab of a user name too", "a\tb", "", "", "",
         "line 2: the Username holds a control character"},
        {"31 pictures fit", escapes31, "", std::string(31, '\x1b'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both fields are quoted so that the raw line breaks of a case stay inside the field and
        // do not end the row.
        const CsvImport result =
            ParseImportCsv("Title,Username,Notes\nA,\"" + c.Username + "\",\"" + c.Notes + "\"\n");
        EXPECT_EQ(Reasons(result), c.Reason);
        // A refused case has no entry to look at, so its reason is all there is to check.
        if (c.Reason.empty()) {
            ASSERT_EQ(result.Entries.size(), 1u);
            EXPECT_EQ(FieldText(result.Entries[0].username), c.StoredUsername);
            EXPECT_EQ(FieldText(result.Entries[0].notes), c.StoredNotes);
        }
    }
}

} // namespace
