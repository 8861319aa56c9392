// The manual page and the shell completions held against the command line's
// own tables: every command, and every option of every command, read from
// arguments.cpp, so that an option added there and nowhere else fails here.

#include "arguments.h"
#include "scratch_dir.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef WARDLOCK_PACKAGING
#error "WARDLOCK_PACKAGING must name the packaging folder"
#endif

namespace {

// Reads the man page and the bash and zsh completion scripts under Packaging and compares each
// with what CommandNames and CommandOptions return. The man page and the zsh script are parsed as
// text: ReadManual and ZshArms cut them into one piece per command, and HasOption then looks for
// each spelling in that piece. The bash script is run instead: BashCompletes starts a real bash
// and collects what it offers, which is compared as a set. The man page and zsh tests therefore
// find what is absent, while the bash test also fails on an option offered beyond the table.
const std::string Packaging = WARDLOCK_PACKAGING;

// `word` in `text` as a word of a command line: not part of a longer option.
bool HasOption(const std::string& text, std::string_view word) {
    // A hyphen counts as part of a word, so "--user" is not found in "--user-name". The cast is
    // needed because std::isalnum is undefined for a negative char.
    const auto part = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
    };
    // A rejected match must not end the search. For "-n" in "--name -n", the match at 1 follows a
    // hyphen and is refused, then the one at 7 has a space before it and the end of the text after
    // it.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end]))) {
            return true;
        }
    }
    return false;
}

// The spellings of an option: its name and its alias.
std::vector<std::string_view> Spellings(const OptionSpelling& option) {
    std::vector<std::string_view> spellings = {option.Name};
    // An empty alias means there is none. Passed on, it would put an empty string into the set
    // from OptionsOf, which BashCompletes never returns.
    if (!option.Alias.empty()) {
        spellings.push_back(option.Alias);
    }
    return spellings;
}

// Roff's text as the reader sees it: dashes plain, font changes gone.
std::string Unroffed(std::string text) {
    // Font changes go first, then the escapes they surround: "\fB\-\-file\fR" becomes "\-\-file"
    // and then "--file", the form HasOption searches for.
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\%)"), "");
    return std::regex_replace(text, std::regex(R"(\\\(aq)"), "'");
}

struct Manual {
    std::map<std::string, std::string> Commands; // each command's entry, unroffed
    std::string Options;                         // the OPTIONS section, unroffed
};

// The entries of COMMANDS, by the first word of their tag, and OPTIONS whole.
Manual ReadManual() {
    std::istringstream in(ReadText(Packaging + "/man/wardlock-cli.1"));
    Manual manual;
    std::string section;
    // Points into manual.Commands, or is null outside any entry. Map elements do not move when
    // others are added, so the pointer stays good.
    std::string* entry = nullptr;
    bool tagNext = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            section = line.substr(4);
            entry = nullptr;
            continue;
        }
        if (section == "OPTIONS") {
            manual.Options += Unroffed(line) + "\n";
        } else if (section == "COMMANDS" && line == ".TP") {
            tagNext = true;
        } else if (section == "COMMANDS" && tagNext) {
            tagNext = false;
            std::smatch name;
            const std::string tag = Unroffed(line);
            // Only a tag that starts with a lower-case word opens a new entry. A tag such as ".B
            // --file" does not match, so entry stays put and an option listed below a command is
            // counted as that command's text. The tag is kept in a named string because the match
            // refers into it.
            if (std::regex_search(tag, name, std::regex(R"(^\.[BIR]+ "?([a-z]+))"))) {
                entry = &manual.Commands[name[1]];
            }
        }
        if (entry != nullptr) {
            *entry += Unroffed(line) + "\n";
        }
    }
    return manual;
}

TEST(ManualPage, DescribesEveryCommandAndEveryOptionItTakes) {
    const Manual manual = ReadManual();
    ASSERT_FALSE(manual.Options.empty());
    for (const std::string_view command : CommandNames()) {
        const auto entry = manual.Commands.find(std::string(command));
        // Must stop the test here, since the iterator is dereferenced below.
        ASSERT_NE(entry, manual.Commands.end()) << "no entry for " << command;
        for (const OptionSpelling& option : CommandOptions(command)) {
            for (const std::string_view spelling : Spellings(option)) {
                EXPECT_TRUE(HasOption(entry->second, spelling) ||
                            HasOption(manual.Options, spelling))
                    << command << " takes " << spelling << ", which its entry and OPTIONS lack";
            }
        }
    }
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    return "'" + std::regex_replace(text, std::regex("'"), "'\\''") + "'";
}

// Runs bash's completion for the words typed so far (the last one is being
// typed), in an empty directory: a file name there would be offered too.
std::set<std::string> BashCompletes(const std::vector<std::string>& words) {
    // The script gets a folder of its own, so that it is not itself among the files bash could
    // offer.
    ScratchDir scripts;
    ScratchDir empty;
    std::string script =
        ". " + ShellQuoted(Packaging + "/completion/wardlock-cli.bash") + "\nCOMP_WORDS=(";
    for (const std::string& word : words) {
        script += " " + ShellQuoted(word);
    }
    // COMP_CWORD is the index of the last word, so words must not be empty: three words give 2.
    // Quoting keeps an empty last word as an element of COMP_WORDS.
    script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\n_wardlock_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    WriteText(scripts.Path("complete.sh"), script);
    std::set<std::string> offered;
    FILE* out = ::popen(
        ("cd " + ShellQuoted(empty.Dir()) + " && bash " + ShellQuoted(scripts.Path("complete.sh")))
            .c_str(),
        "r");
    if (out == nullptr) {
        ADD_FAILURE() << "bash could not be started";
        return offered;
    }
    std::string word;
    // The character is held in an int so that EOF stays distinct from every byte.
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        if (c != '\n') {
            word += static_cast<char>(c);
        } else if (!word.empty()) {
            // With nothing in COMPREPLY, printf still writes one bare newline. Skipping empty
            // words turns that into an empty set.
            offered.insert(word);
            word.clear();
        }
    }
    EXPECT_EQ(::pclose(out), 0) << script;
    offered.erase("--help"); // every command takes it
    return offered;
}

std::set<std::string> OptionsOf(std::string_view command) {
    std::set<std::string> options;
    for (const OptionSpelling& option : CommandOptions(command)) {
        for (const std::string_view spelling : Spellings(option)) {
            options.emplace(spelling);
        }
    }
    return options;
}

TEST(BashCompletion, OffersEveryOptionOfEveryCommandAndSkipsTheirValues) {
    for (const std::string_view name : CommandNames()) {
        const std::string command(name);
        SCOPED_TRACE(command);
        const std::set<std::string> options = OptionsOf(command);
        EXPECT_EQ(BashCompletes({"wardlock-cli", command, "-"}), options);
        std::set<std::string> longOptions;
        // Typing "--" rules out the short spellings, so only the long ones are expected.
        std::copy_if(options.begin(), options.end(), std::inserter(longOptions, longOptions.end()),
                     [](const std::string& option) { return option.starts_with("--"); });
        for (const OptionSpelling& option : CommandOptions(command)) {
            if (!option.TakesValue) {
                continue;
            }
            const std::string typed(option.Name);
            // Before the command its value is no command; after it, no option is offered for it.
            EXPECT_EQ(BashCompletes({"wardlock-cli", typed, "1", command, "--"}), longOptions)
                << typed;
            // Even if file names are completed for the value, the empty working folder has none to
            // give.
            EXPECT_EQ(BashCompletes({"wardlock-cli", command, typed, "-"}), std::set<std::string>{})
                << typed << " takes a value";
        }
    }
    const std::vector<std::string_view> names = CommandNames();
    // Other words may be offered beside the commands here, so a superset is enough.
    EXPECT_THAT(BashCompletes({"wardlock-cli", ""}),
                ::testing::IsSupersetOf(std::set<std::string>(names.begin(), names.end())));
}

// The zsh completion's arm for each command, its option lists written out.
std::map<std::string, std::string> ZshArms() {
    const std::string text = ReadText(Packaging + "/completion/_wardlock-cli");
    std::map<std::string, std::string> lists;
    // Captures an array's name and body, allowing one level of parentheses inside, as in
    // file_opt=('(-f --file)'{-f,--file}), where the body runs to the last parenthesis.
    const std::regex list(R"((\w+_opt)=\(([^()]*(\([^()]*\)[^()]*)*)\))");
    for (std::sregex_iterator it(text.begin(), text.end(), list), end; it != end; ++it) {
        lists[(*it)[1]] = (*it)[2];
    }
    std::map<std::string, std::string> arms;
    const std::size_t start = text.find("case $words[1] in");
    EXPECT_NE(start, std::string::npos);
    std::istringstream in(text.substr(start));
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::smatch arm;
        // The whole line must be a label: "  add|edit)" gives the names add and edit, and the
        // lines that follow go to both.
        if (std::regex_match(line, arm, std::regex(R"(\s+([a-z|]+)\))"))) {
            names.clear();
            std::stringstream split(arm[1]);
            for (std::string name; std::getline(split, name, '|');) {
                names.push_back(name);
            }
            continue;
        }
        for (const auto& [variable, value] : lists) {
            // The word boundary keeps a variable from matching the start of a longer name.
            line = std::regex_replace(line, std::regex("\\$" + variable + "\\b"), value);
        }
        for (const std::string& name : names) {
            arms[name] += line + "\n";
        }
        // Cleared only after the line is stored, so options standing before ";;" on the same line
        // count. Until the next label, lines belong to no command.
        if (line.find(";;") != std::string::npos) {
            names.clear();
        }
    }
    return arms;
}

TEST(ZshCompletion, OffersEveryCommandAndEveryOptionItTakes) {
    const std::string text = ReadText(Packaging + "/completion/_wardlock-cli");
    const std::map<std::string, std::string> arms = ZshArms();
    for (const std::string_view command : CommandNames()) {
        // The opening quote and the colon pin down the whole name, so a longer command that
        // contains it does not satisfy the check.
        EXPECT_THAT(text, ::testing::HasSubstr("'" + std::string(command) + ":")) << command;
        const auto arm = arms.find(std::string(command));
        ASSERT_NE(arm, arms.end()) << "no arm for " << command;
        for (const OptionSpelling& option : CommandOptions(command)) {
            for (const std::string_view spelling : Spellings(option)) {
                EXPECT_TRUE(HasOption(arm->second, spelling))
                    << command << " takes " << spelling << ", which its arm lacks";
            }
        }
    }
}

} // namespace
