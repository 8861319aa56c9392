#pragma once
// The window's sentence for a pass.ini that is there but left alone, so that
// the user knows why the options will not stick.

#include "status.h"

#include <string>

// `read` is how reading pass.ini went (OptionsRead::File). A FIFO or a device,
// a file larger than MaxProfileSize, a symbolic link of another user each have
// their sentence; empty when the file is used, or missing and could not be made.
std::string LeftAloneSentence(const Status& read);
