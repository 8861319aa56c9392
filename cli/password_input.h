#pragma once
// Passwords for the commands: typed at the terminal without echo when their
// input is one, otherwise one line of it each. Passwords come from standard
// input or from the descriptor --password-fd names; answers to a question
// always from standard input.

#include "master_password.h"
#include "secret_text.h"
#include "status.h"

#include <cstddef>
#include <span>

// The longest line a password or an answer is read from. A password holds at
// most 31 characters of up to three bytes each: anything longer is refused as
// soon as this much has come, so an endless input (/dev/zero) costs no more.
inline constexpr std::size_t LongestInputLine = 4096;

class PasswordInput {
public:
    explicit PasswordInput(int passwordFd = 0, int answerFd = 0);

    // Passwords are typed at a terminal (and so asked twice where it matters).
    bool FromTerminal() const { return Terminal; }
    // Answers are typed at a terminal: a question can be asked.
    bool AnswersFromTerminal() const { return AnswerTerminal; }

    // Reads one password into `password` (zeroed first) as Windows-1252 text,
    // NUL-terminated. On a terminal `prompt` is shown on standard error and
    // echo is off while the user types; the terminal is restored on every way
    // out, an interrupt included. Fails at the end of input, for a password
    // of more than 31 characters and for one that Windows-1252 cannot hold;
    // a line longer than LongestInputLine is refused before its end is read.
    Status Read(const char* prompt, std::span<char, MasterPasswordSize> password);

    // One line typed with echo on (an answer to a question), after `prompt` on
    // standard error; the line end is dropped. Refused past LongestInputLine.
    Status ReadAnswer(const char* prompt, SecretText& answer);

private:
    int Fd;
    bool Terminal;
    int AnswerFd;
    bool AnswerTerminal;
};
