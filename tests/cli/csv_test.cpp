// The CSV reader and writer (RFC 4180 layout).

#include "csv.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

// Checks the CSV reader and writer by turning text into plain records that can be compared and
// printed. ReadAll drives the reader to its end or first error and folds that error into the list
// as a last record, so one table of expected records covers good and bad input alike. The later
// tests call the reader directly to limit the kept fields, and feed the writer's output back
// through ReadAll.
struct Record {
    // After a good read, the line the record starts on; after an error, the line the reader
    // reports for it.
    std::size_t Line;
    std::vector<std::string> Fields;
    // Lets EXPECT_EQ compare whole vectors; a miscounted line fails a case even when the fields
    // match.
    bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Record.
void PrintTo(const Record& r, std::ostream* os) {
    *os << "line " << r.Line << ": " << ::testing::PrintToString(r.Fields);
}

// Every record, or the error as a last record {line, {"error: ..."}}.
std::vector<Record> ReadAll(std::string_view text) {
    CsvReader reader(text);
    std::vector<Record> records;
    std::vector<SecretText> fields;
    for (;;) {
        const CsvReader::Step step = reader.Next(fields);
        if (step == CsvReader::Step::End) {
            return records;
        }
        if (step == CsvReader::Step::Error) {
            records.push_back({reader.Line(), {"error: " + reader.ErrorText()}});
            EXPECT_EQ(reader.Next(fields), CsvReader::Step::Error); // stays failed
            return records;
        }
        Record record{reader.Line(), {}};
        for (const SecretText& field : fields) {
            // Copied into a string of its own, because the next round hands the same vector to
            // Next again.
            record.Fields.emplace_back(View(field));
        }
        records.push_back(record);
    }
}

TEST(CliCsv, ReadsRecordsAndCountsLines) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<Record> Records;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"plain fields, CR LF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"LF and lone CR end records too", "a\nb\rc", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},
        {"no line end after the last record", "a,b", {{1, {"a", "b"}}}},
        {"empty fields", ",,\r\n", {{1, {"", "", ""}}}},
        {"a quoted empty field", "\"\"\r\n", {{1, {""}}}},
        {"quoted comma and doubled quote",
         "\"a,b\",\"say \"\"hi\"\"\"\r\n",
         {{1, {"a,b", "say \"hi\""}}}},
        {"line breaks inside quotes are kept and counted",
         "\"x\r\ny\nz\",1\r\nnext\r\n",
         {{1, {"x\r\ny\nz", "1"}}, {4, {"next"}}}},
        {"blank lines between records are skipped", "a\r\n\r\n\nb\r\n", {{1, {"a"}}, {4, {"b"}}}},
        {"spaces are data", " a , b ", {{1, {" a ", " b "}}}},
        {"byte order mark skipped", "\xEF\xBB\xBFTitle\r\n", {{1, {"Title"}}}},
        {"a trailing comma is an empty last field", "a,\r\n", {{1, {"a", ""}}}},
        {"unclosed quote: the line it opened on",
         "a\r\n\"open\r\nmore\r\n",
         {{1, {"a"}}, {2, {"error: a quoted field is not closed"}}}},
        {"a quote inside a plain field",
         "a\r\nab\"c\r\n",
         {{1, {"a"}}, {2, {"error: a quote inside a field that does not start with one"}}}},
        {"text after the closing quote, on the line it stands",
         "\"a\nb\"x,c\r\n",
         {{2, {"error: a character follows the closing quote of a field"}}}},
    };
    for (const Case& c : cases) {
        // Names the failing row, as all rows share one EXPECT_EQ.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadAll(c.Text), c.Records);
    }
}

TEST(CliCsv, FieldsBeyondTheKeptOnesAreCountedOnly) {
    CsvReader reader("a,\"b\",c,\"d\nd\",e\r\nf\r\n");
    std::vector<SecretText> fields;
    ASSERT_EQ(reader.Next(fields, 2), CsvReader::Step::Record);
    // Fatal on failure, since fields[1] is read next.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(View(fields[1]), "b");
    EXPECT_EQ(reader.FieldCount(), 5u);
    ASSERT_EQ(reader.Next(fields, 2), CsvReader::Step::Record);
    EXPECT_EQ(reader.Line(), 3u); // the line break inside the skipped field counted
    EXPECT_EQ(reader.FieldCount(), 1u);
    EXPECT_EQ(View(fields[0]), "f");
}

TEST(CliCsv, WrittenRecordsReadBack) {
    SecretText out;
    AppendCsvRecord(out, {"plain", "", "a,b", "\"q\"", "x\r\ny"});
    AppendCsvRecord(out, {"second"});
    EXPECT_EQ(std::string(View(out)),
              "\"plain\",\"\",\"a,b\",\"\"\"q\"\"\",\"x\r\ny\"\r\n\"second\"\r\n");
    EXPECT_EQ(ReadAll(View(out)),
              (std::vector<Record>{{1, {"plain", "", "a,b", "\"q\"", "x\r\ny"}}, {3, {"second"}}}));
}

} // namespace
