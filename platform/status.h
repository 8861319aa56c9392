#pragma once
// The outcome of a file or system operation: success, or the errno and a
// sentence for the user ("pass.dat could not be saved: No space left on device").

#include <cstring>
#include <string>
#include <utility>

struct Status {
    int Error = 0;      // errno of the failing step, 0 on success
    std::string Reason; // the system's text for Error, with what was being done

    static Status Ok() { return {}; }
    static Status Failure(int error, std::string reason) { return {error, std::move(reason)}; }
    // "what: <strerror(error)>"
    static Status FromErrno(int error, const std::string& what) {
        return {error == 0 ? -1 : error, what + ": " + std::strerror(error)};
    }

    bool IsOk() const { return Error == 0; }
    // The system's text for Error alone ("No space left on device"), for messages to the user.
    std::string ErrorText() const { return Error > 0 ? std::strerror(Error) : Reason; }
    explicit operator bool() const { return IsOk(); }
};
