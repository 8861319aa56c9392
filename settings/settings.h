#pragma once
// The two options kept between runs in pass.ini: Confirm Remove and Auto-Save
// on Quit. Nothing here is worth a message to the user: when the file cannot be
// made, read or written, the defaults apply and the program carries on.

#include "kept_file_names.h"
#include "status.h"

#include <string>
#include <string_view>

struct Options {
    bool ConfirmRemove = true;
    bool AutoSave = false;
    bool operator==(const Options&) const = default;
};

// Minutes without input in the window before it locks (0: never), kept in
// pass.ini beside the two options only once the user has chosen them. Ten by
// default: a desk left for a meeting is covered, and work in the window, where
// a minute rarely passes without a key or a click, is not cut short.
inline constexpr int DefaultLockMinutes = 10;
inline constexpr int MaxLockMinutes = 1440; // a day

// The minutes pass.ini holds, or DefaultLockMinutes when it holds none, or no
// whole number from 0 to MaxLockMinutes.
int ReadLockMinutes(const std::string& iniPath);
// Stores them, keeping every other line of the file.
Status WriteLockMinutes(const std::string& iniPath, int minutes);
// Typed minutes: digits alone (blanks around them allowed), 0 to MaxLockMinutes.
bool ParseLockMinutes(std::string_view text, int& minutes);

struct [[nodiscard]] OptionsRead {
    Options Value;
    Status File; // how making or reading the file went (LeftAloneSentence tells the user)
};

// Reads both options. A missing file is first created with the defaults; a file
// that exists but cannot be read, or is larger than MaxProfileSize, is left
// alone, and the defaults apply.
OptionsRead ReadOptions(const std::string& iniPath);

// Stores both options as "1" or "0", keeping every other line of the file.
// Returns the first failure.
Status WriteOptions(const std::string& iniPath, const Options& options);

// On exactly when the value starts with the decimal number 1: leading blanks,
// an optional sign, then digits up to the first non-digit ("01", "+1", "1abc").
bool OptionValueIsOn(std::string_view value);

// The options to store when this run has shown `shown` and last knew the
// file to hold `known`: each option this run switched since takes its shown
// value, every other one the value the file holds now (`onDisk`), so that a
// second window's switch is not undone by one that did not touch it.
Options MergeSwitchedOptions(const Options& onDisk, const Options& known, const Options& shown);
