// XML export in the interchange layout: the layout, escaping, the UUIDs that
// stay the same from one export to the next, and the fields it refuses.

#include "test_entries.h"
#include "test_files.h"
#include "xml_export.h"

#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

constexpr std::time_t Modified = 1700000000; // 2023-11-14T22:13:20Z

// The UUIDs in the order they stand: the group's first, then the entries'.
std::vector<std::string> Uuids(const XmlExport& xml) {
    const std::string text(View(xml.Xml));
    const std::regex uuid("<UUID>([^<]*)</UUID>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), uuid);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(CliXmlExport, LayoutOfOneEntry) {
    const TPassListEntry entries[] = {MakeEntry("Caf\xE9 & co", "<me>", "\"pw\"", "a\r\nb\tc")};
    const XmlExport xml = ExportXml(entries, Modified);
    ASSERT_TRUE(xml.Ok) << xml.Reason;
    // "Caf\xE9" in UTF-8, CR as a character reference, tab and LF as they are;
    // every time the data file's.
    EXPECT_EQ(std::string(View(xml.Xml)), GoldenText("cli/one_entry.xml"));
}

// Known answers from Python's uuid module (RFC 4122 version 5), in base64:
//   ns = uuid.UUID('fbcfec6e-0e09-43bd-bb32-bb35640ab3ef')
//   base64.b64encode(uuid.uuid5(ns, 'group').bytes)
//   base64.b64encode(uuid.uuid5(ns, 'Bank\x001').bytes), ... 'Bank\x002', 'Caf\u00e9\x001'
TEST(CliXmlExport, UuidsComeFromTheNameAndItsPlace) {
    const TPassListEntry entries[] = {MakeEntry("Bank", "jo"), MakeEntry("Bank", "other"),
                                      MakeEntry("Caf\xE9")};
    const XmlExport xml = ExportXml(entries, Modified);
    ASSERT_TRUE(xml.Ok) << xml.Reason;
    EXPECT_THAT(Uuids(xml), ElementsAre("c+rxpnMQWkyJCc0CzDfQAg==", "Sj3Ye2hRXISP60lG7E0QzQ==",
                                        "veocTd5TVXykzf95TnIhtg==", "hh9O00lnUE+YDRv9Kob0Jg=="));

    // The same entries give the same bytes; an entry of another name moves no UUID,
    // and other fields do not count.
    EXPECT_EQ(View(ExportXml(entries, Modified).Xml), View(xml.Xml));
    const TPassListEntry more[] = {MakeEntry("Bank", "changed", "pw"), MakeEntry("Bank", "other"),
                                   MakeEntry("Alpha"), MakeEntry("Caf\xE9", "", "", "notes")};
    const std::vector<std::string> before = Uuids(xml);
    const std::vector<std::string> after = Uuids(ExportXml(more, Modified));
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[4], before[3]);
}

TEST(CliXmlExport, EveryTimeIsTheDataFilesOwn) {
    const TPassListEntry entries[] = {MakeEntry("a")};
    const std::string text(View(ExportXml(entries, Modified).Xml));
    const std::regex time("<(LastModificationTime|CreationTime|LastAccessTime|ExpiryTime|"
                          "LocationChanged)>([^<]*)<");
    std::size_t count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), time);
         it != std::sregex_iterator(); ++it, ++count) {
        EXPECT_EQ((*it)[2], "2023-11-14T22:13:20Z");
    }
    EXPECT_EQ(count, 10u); // the group's five and the entry's
}

TEST(CliXmlExport, RefusesWhatXmlCannotCarryByField) {
    const TPassListEntry bell[] = {MakeEntry("a", "", "", ""), MakeEntry("Ring", "", "x\x07", "")};
    const XmlExport refused = ExportXml(bell, Modified);
    EXPECT_FALSE(refused.Ok);
    // A password's character is not named.
    EXPECT_EQ(refused.Reason,
              "the password of \"Ring\" holds a control character, which XML cannot carry");
    EXPECT_TRUE(refused.Xml.empty());

    const TPassListEntry several[] = {MakeEntry("Mail", "jo\x08", "", "ring\x07 \x01"),
                                      MakeEntry("fine"), MakeEntry("Esc\x1b", "", "\x1f", "")};
    const XmlExport first = ExportXml(several, Modified);
    EXPECT_EQ(first.Reason, "the user name of \"Mail\" holds U+0008, which XML cannot carry (and "
                            "3 more fields; wardlock-cli check lists them)");
    std::vector<std::string> all;
    for (const XmlRefusal& refusal : FindXmlRefusals(several)) {
        all.push_back(std::to_string(refusal.Entry) + " " + XmlRefusalText(refusal, "X"));
    }
    EXPECT_THAT(all,
                ElementsAre("0 the user name of X holds U+0008", "0 the notes of X hold U+0007",
                            "2 the account name of X holds U+001B",
                            "2 the password of X holds a control character"));
    // Tab, LF and CR are carried.
    const TPassListEntry breaks[] = {MakeEntry("a", "", "", "\t\r\n")};
    EXPECT_TRUE(FindXmlRefusals(breaks).empty());
}

} // namespace
