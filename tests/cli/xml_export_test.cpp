// XML export in the interchange layout: the layout, escaping, and what it refuses.

#include "test_entries.h"
#include "test_files.h"
#include "xml_export.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

bool CountingRandom(void* data, std::size_t size) {
    static unsigned char next = 0;
    auto* bytes = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = next++;
    }
    return true;
}

bool NoRandom(void*, std::size_t) {
    return false;
}

TEST(CliXmlExport, LayoutOfOneEntry) {
    const TPassListEntry entries[] = {MakeEntry("Caf\xE9 & co", "<me>", "\"pw\"", "a\r\nb\tc")};
    const XmlExport xml = ExportXml(entries, CountingRandom);
    ASSERT_TRUE(xml.Ok) << xml.Reason;
    // UUIDs: 16 counting bytes with the version 4 and variant bits set, in base64;
    // "Caf\xE9" in UTF-8, CR as a character reference, tab and LF as they are.
    EXPECT_EQ(std::string(View(xml.Xml)), GoldenText("cli/one_entry.xml"));
}

TEST(CliXmlExport, RefusesWhatXmlCannotCarry) {
    const TPassListEntry fine[] = {MakeEntry("a", "", "", "")};
    const TPassListEntry bell[] = {MakeEntry("a", "", "", ""), MakeEntry("Ring", "", "x\x07", "")};
    const XmlExport refused = ExportXml(bell, CountingRandom);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Reason, "the entry \"Ring\" holds a control character that XML cannot carry");
    EXPECT_TRUE(refused.Xml.empty());

    const XmlExport noUuid = ExportXml(fine, NoRandom);
    EXPECT_FALSE(noUuid.Ok);
    EXPECT_THAT(noUuid.Reason, HasSubstr("UUIDs"));
}

} // namespace
