#pragma once
// The outcome of a file or system operation: success, or how it failed with
// what was being done ("writing ./pass.dat.tmp: No space left on device"). The
// system's errno and the program's own outcome are kept apart: a failure the
// system did not report (a cipher failure, a full list, a link refused) has no
// errno.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

enum class StatusOutcome : std::uint8_t {
    Ok,
    SystemError, // a step the system refused: Errno says why
    // A replace found another file in place of the one its caller read (a
    // sync tool renamed one in): nothing was replaced.
    ChangedMeanwhile,
    // A step refused at a symbolic link the link rule does not follow
    // (file_links.h): nothing was read or written through it.
    LinkRefused,
    // A file that is there but is not a regular file (a FIFO, a device):
    // refused at once, never waited on or replaced.
    NotRegularFile,
    Other, // any other failure of the program's own: Reason says it all
};

struct [[nodiscard]] Status {
    StatusOutcome Outcome = StatusOutcome::Ok;
    int Errno = 0;      // errno of the failing step; 0 unless Outcome is SystemError
    std::string Reason; // what was being done, with the system's text for Errno

    static Status Ok() { return {}; }
    // A step the system refused with `error`, told in words of the caller's.
    static Status Failure(int error, std::string reason) {
        return {StatusOutcome::SystemError, error, std::move(reason)};
    }
    // A failure that is not the system's: `reason` is the whole story.
    static Status Failure(std::string reason) {
        return Refused(StatusOutcome::Other, std::move(reason));
    }
    static Status Refused(StatusOutcome outcome, std::string reason) {
        return {outcome, 0, std::move(reason)};
    }
    // The same failure, told as `reason`.
    Status Reworded(std::string reason) const { return {Outcome, Errno, std::move(reason)}; }
    // "what: <strerror(error)>"
    static Status FromErrno(int error, const std::string& what) {
        std::string reason = what + ": " + std::strerror(error);
        return error == 0 ? Failure(std::move(reason)) : Failure(error, std::move(reason));
    }

    bool IsOk() const { return Outcome == StatusOutcome::Ok; }
    bool Is(StatusOutcome outcome) const { return Outcome == outcome; }
    // A failure the system reported as `error`.
    bool IsErrno(int error) const { return Errno != 0 && Errno == error; }
    // The system's text for Errno alone ("No space left on device"), or the
    // whole Reason of a failure without errno; for messages to the user.
    std::string ErrorText() const { return Errno != 0 ? std::strerror(Errno) : Reason; }
    explicit operator bool() const { return IsOk(); }
};
