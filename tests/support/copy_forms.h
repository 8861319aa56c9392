#pragma once
// What another program may paste of a copied field, the same whichever of
// Wardlock's programs copied it (the window or wardlock-cli clip): each form
// a paste asks for (xclip -t TARGET) with the bytes it gets, or refused; and
// the list of forms the copy offers. Independent of the code that serves it.

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct TCopyForm {
    const char* Target;
    std::optional<std::string> Served; // nullopt: refused
};

struct TCopyFormsCase {
    const char* Name;
    std::string Windows1252; // the field as pass.dat holds it
    std::vector<TCopyForm> Forms;
    std::vector<std::string> Targets; // sorted
};

inline void PrintTo(const TCopyFormsCase& c, std::ostream* out) {
    *out << c.Name;
}

inline const std::vector<TCopyFormsCase>& CopyFormsCases() {
    static const std::vector<TCopyFormsCase> cases = {
        {"EveryCharacterInLatin1",
         "pw-\xE9t",
         {{"UTF8_STRING", "pw-\xC3\xA9t"},
          {"text/plain;charset=utf-8", "pw-\xC3\xA9t"},
          {"TEXT", "pw-\xE9t"},
          {"STRING", "pw-\xE9t"}},
         {"STRING", "TARGETS", "TEXT", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8",
          "x-kde-passwordManagerHint"}},
        // The euro sign has no Latin-1 form: STRING is neither offered nor
        // given, rather than a '?' in its place.
        {"ACharacterOutsideLatin1",
         "pw-\xE9t\x80",
         {{"UTF8_STRING", "pw-\xC3\xA9t\xE2\x82\xAC"},
          {"text/plain;charset=utf-8", "pw-\xC3\xA9t\xE2\x82\xAC"},
          {"TEXT", "pw-\xC3\xA9t\xE2\x82\xAC"},
          {"STRING", std::nullopt}},
         {"TARGETS", "TEXT", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8",
          "x-kde-passwordManagerHint"}},
    };
    return cases;
}

// xclip's answer to -t TARGETS (one name a line), sorted.
inline std::vector<std::string> TargetList(const std::string& xclipTargets) {
    std::vector<std::string> targets;
    std::istringstream lines(xclipTargets);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            targets.push_back(line);
        }
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}
