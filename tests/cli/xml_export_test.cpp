// XML export in the interchange layout: the layout, escaping, and what it refuses.

#include "test_entries.h"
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
    // UUIDs: 16 counting bytes with the version 4 and variant bits set, in base64.
    EXPECT_EQ(std::string(View(xml.Xml)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<KeePassFile>\n"
              "\t<Meta>\n"
              "\t\t<Generator>Wardlock</Generator>\n"
              "\t\t<DatabaseName>Wardlock</DatabaseName>\n"
              "\t</Meta>\n"
              "\t<Root>\n"
              "\t\t<Group>\n"
              "\t\t\t<UUID>AAECAwQFRgeICQoLDA0ODw==</UUID>\n"
              "\t\t\t<Name>Wardlock</Name>\n"
              "\t\t\t<Entry>\n"
              "\t\t\t\t<UUID>EBESExQVRheYGRobHB0eHw==</UUID>\n"
              "\t\t\t\t<String>\n\t\t\t\t\t<Key>Title</Key>\n"
              "\t\t\t\t\t<Value>Caf\u00e9 &amp; co</Value>\n\t\t\t\t</String>\n"
              "\t\t\t\t<String>\n\t\t\t\t\t<Key>UserName</Key>\n"
              "\t\t\t\t\t<Value>&lt;me&gt;</Value>\n\t\t\t\t</String>\n"
              "\t\t\t\t<String>\n\t\t\t\t\t<Key>Password</Key>\n"
              "\t\t\t\t\t<Value ProtectInMemory=\"True\">&quot;pw&quot;</Value>\n"
              "\t\t\t\t</String>\n"
              "\t\t\t\t<String>\n\t\t\t\t\t<Key>URL</Key>\n"
              "\t\t\t\t\t<Value></Value>\n\t\t\t\t</String>\n"
              "\t\t\t\t<String>\n\t\t\t\t\t<Key>Notes</Key>\n"
              "\t\t\t\t\t<Value>a&#13;\nb\tc</Value>\n\t\t\t\t</String>\n"
              "\t\t\t</Entry>\n"
              "\t\t</Group>\n"
              "\t</Root>\n"
              "</KeePassFile>\n");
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
