#pragma once
// The outcome of a file or system operation: success, or the errno and what
// was being done ("writing ./pass.dat.tmp: No space left on device"). A failure
// the system did not report (a cipher failure, a full list) has no errno: its
// text says it all.

#include <cstring>
#include <string>
#include <utility>

struct [[nodiscard]] Status {
    static constexpr int NoErrno = -1; // Error of a failure that has no errno
    // Error of a replace that found another file in place of the one its
    // caller read (a sync tool renamed one in): nothing was replaced.
    static constexpr int ChangedMeanwhile = -2;
    // Error of a step refused at a symbolic link the link rule does not follow
    // (file_links.h): nothing was read or written through it.
    static constexpr int LinkRefused = -3;
    // Error of a file that is there but is not a regular file (a FIFO, a
    // device): refused at once, never waited on or replaced.
    static constexpr int NotRegularFile = -4;

    int Error = 0;      // errno of the failing step, 0 on success, or one of the codes above
    std::string Reason; // the system's text for Error, with what was being done

    static Status Ok() { return {}; }
    static Status Failure(int error, std::string reason) { return {error, std::move(reason)}; }
    // A failure that is not the system's: `reason` is the whole story.
    static Status Failure(std::string reason) { return {NoErrno, std::move(reason)}; }
    // "what: <strerror(error)>"
    static Status FromErrno(int error, const std::string& what) {
        return {error == 0 ? NoErrno : error, what + ": " + std::strerror(error)};
    }

    bool IsOk() const { return Error == 0; }
    // The system's text for Error alone ("No space left on device"), or the
    // whole Reason of a failure without errno; for messages to the user.
    std::string ErrorText() const { return Error > 0 ? std::strerror(Error) : Reason; }
    explicit operator bool() const { return IsOk(); }
};
