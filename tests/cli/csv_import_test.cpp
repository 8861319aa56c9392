// The CSV import parser: the rows a user may bring, and the first bad one.

#include "csv_import.h"
#include "test_entries.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

const std::string Header = "Group,Title,Username,Password,URL,Notes\r\n";

class CliCsvImport : public ::testing::Test {
protected:
    CliCsvImport() { Existing.Insert(MakeEntry("Mail")); }
    TPassList Existing;
};

TEST_F(CliCsvImport, RowsBecomeEntries) {
    const CsvImport result =
        ParseImportCsv(Header + "Any,mail,me,pw,,\"one\ntwo\rthree\r\nfour\"\r\n"
                                "\xFF not UTF-8 but ignored,9 lives,,,,\r\n",
                       Existing);
    ASSERT_TRUE(result.Ok) << result.Reason;
    ASSERT_EQ(result.Entries.size(), 2u);
    const TPassListEntry& first = result.Entries[0];
    EXPECT_EQ(FieldText(first.account), "mail"); // another letter case than Mail: a new name
    EXPECT_EQ(FieldText(first.username), "me");
    EXPECT_EQ(FieldText(first.password), "pw");
    EXPECT_EQ(FieldText(first.notes), "one\r\ntwo\r\nthree\r\nfour"); // as the edit control stores
    EXPECT_EQ(FieldText(result.Entries[1].account), "9 lives");
}

TEST_F(CliCsvImport, HeaderRow) {
    struct Case {
        std::string Text;
        bool Ok;
        std::string Reason;
    };
    const Case cases[] = {
        {Header, true, ""},
        {"notes,url,PASSWORD,username,title,group\n", true, ""},
        {"", false, "line 1: there is no header row"},
        {"\r\n\r\n", false, "line 1: there is no header row"},
        {"Group,Title,Username,Password,URL\r\n", false,
         "line 1: the header row lacks the column \"Notes\""},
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
        {"Group,Title,Username,Password,Notes,TOTP,Icon,Last Modified,Created\r\n", false,
         "line 1: the header row lacks the column \"URL\""},
        {"Group,Title,title,Password,URL,Notes\r\n", false,
         "line 1: the header row names the column \"Title\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const CsvImport result = ParseImportCsv(c.Text, Existing);
        EXPECT_EQ(result.Ok, c.Ok);
        EXPECT_EQ(result.Reason, c.Reason);
        EXPECT_TRUE(result.Entries.empty());
    }
}

TEST_F(CliCsvImport, FieldWidthsCountWindows1252Bytes) {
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
        const CsvImport result = ParseImportCsv(Header + c.Row + "\r\n", Existing);
        EXPECT_EQ(result.Ok, c.Reason.empty());
        EXPECT_THAT(result.Reason, HasSubstr(c.Reason));
    }
}

TEST_F(CliCsvImport, FirstBadRowIsNamedByItsLine) {
    struct Case {
        std::string Rows;
        std::string Reason;
    };
    const Case cases[] = {
        {"G,,u,p,,n\r\n", "line 2: the account name (Title) is empty"},
        {"G, x,,,,\r\n", "line 2: the account name (Title) must start with a letter"},
        {"G,\u00e9t\u00e9,,,,\r\n", "line 2: the account name (Title) must start with a letter"},
        {"G,9x,,,,\r\nG,Mail,,,,\r\n", "line 3: an account named \"Mail\" is already in the file"},
        {"G,\"multi\r\nline notes\",,,,\r\n", "line 2: the Title holds a line break"},
        {"G,a,,,,\"x\r\ny\"\r\nG,b,,,,\r\nG,a,,,,\r\n",
         "line 5: the account name \"a\" is already on line 2"},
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
        const CsvImport result = ParseImportCsv(Header + c.Rows, Existing);
        EXPECT_FALSE(result.Ok);
        EXPECT_THAT(result.Reason, HasSubstr(c.Reason));
        EXPECT_TRUE(result.Entries.empty());
    }
}

} // namespace
