/*
 * Maps how reading pass.ini went to the sentence the window shows, or to an empty string when none
 * of the three cases applies.
 */
#include "left_alone_sentence.h"

#include "file_reading.h"
#include "private_profile.h"

static_assert(MaxProfileSize == std::size_t{1} << 20, "the sentence below says 1 MiB");

std::string LeftAloneSentence(const Status& read) {
    constexpr char kept[] = "the options take their defaults and are not saved.";
    if (read.Is(StatusOutcome::NotRegularFile)) {
        return std::string("pass.ini is not a regular file. Wardlock leaves it alone: ") + kept;
    }
    if (IsFileTooLarge(read)) {
        return std::string("pass.ini is larger than 1 MiB, too large for a settings file. "
                           "Wardlock leaves it alone: ") +
               kept;
    }
    if (read.Is(StatusOutcome::LinkRefused)) {
        // `kept` begins in lower case to follow a colon; after a full stop the ending is written
        // out with a capital.
        return read.Reason + ". The options take their defaults and are not saved.";
    }
    return {};
}
