#pragma once
// The command line of wardlock-cli, checked before anything is read.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class CliCommand : std::uint8_t { Help, Version, List, Show, Check, Export, Import, Passwd };
enum class FileFormat : std::uint8_t { Csv, Xml };

struct CliArguments {
    CliCommand Command = CliCommand::Help;
    std::string File = "pass.dat";       // -f
    std::string Account;                 // show
    FileFormat Format = FileFormat::Csv; // export, import
    std::string Output;                  // export -o; standard output when empty
    bool Force = false;                  // export --force
    std::string Input;                   // import
};

struct ParsedArguments {
    bool Ok = false;
    std::string Error; // what is wrong, for a usage message
    CliArguments Arguments;
};

// `args`: the arguments after the program name.
ParsedArguments ParseArguments(std::span<const std::string_view> args);

// The text of --help.
std::string_view UsageText();
