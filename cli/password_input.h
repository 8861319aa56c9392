#pragma once
// Passwords for the commands: typed at the terminal without echo when
// standard input is one, otherwise one line of standard input each.

#include "master_password.h"
#include "secret_text.h"
#include "status.h"

#include <cstddef>
#include <span>

class PasswordInput {
public:
    explicit PasswordInput(int fd = 0);

    bool FromTerminal() const { return Terminal; }

    // Reads one password into `password` (zeroed first) as Windows-1252 text,
    // NUL-terminated. On a terminal `prompt` is shown on standard error and
    // echo is off while the user types; the terminal is restored on every way
    // out, an interrupt included. Fails at the end of input, for a password
    // of more than 31 characters and for one that Windows-1252 cannot hold.
    Status Read(const char* prompt, std::span<char, MasterPasswordSize> password);

    // One line typed with echo on (an answer to a question), after `prompt` on
    // standard error; the line end is dropped.
    Status ReadAnswer(const char* prompt, SecretText& answer);

private:
    int Fd;
    bool Terminal;
};
