#pragma once
// The check that the welcome and change-password dialogs share: a new
// password typed twice. On success `password` holds the typed text padded by
// PadPassword, the master password as it will be stored; on failure the user has been told why, the
// focus and the fields are set for the next try, and `password` is wiped.

#include "master_password.h"
#include "secret_buffer.h"

class TDialog;
class TEdit;

bool ReadPasswordPair(TDialog& dialog, TEdit& passwordEdit, TEdit& confirmEdit,
                      SecretBuffer<MasterPasswordSize>& password);
