#pragma once
// The new master password of init and passwd: typed twice, padded as the
// dialogs pad it, and its key's estimate told once the file is sealed.

#include "commands.h"
#include "master_password.h"
#include "secret_buffer.h"

#include <string>

// Reads the new master password twice; on success `password` holds it padded
// as it is stored (the key is its first seven bytes).
CommandOutcome ReadNewMasterPassword(PasswordInput& input,
                                     SecretBuffer<MasterPasswordSize>& password);

// `done` and the key's estimate as the command's summary, and a warning when
// the key is poor.
void ReportNewMasterKey(const CommandContext& context, const std::string& done,
                        std::string_view stored);
