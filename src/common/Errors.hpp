// Error kinds. Each carries the exact, user-visible English message text.
#pragma once

#include <stdexcept>
#include <string>

namespace mv {

// General error: every failure without a kind of its own.
class EMiravelError : public std::runtime_error {
public:
    explicit EMiravelError(const std::string& message) : std::runtime_error(message) {}
    const std::string Message() const { return what(); }
};

// Text conversion failed (parsers of dates, times, angles; number conversion).
class EConvertError : public EMiravelError {
public:
    using EMiravelError::EMiravelError;
};

// A calendar date or calendar JD outside the calendar's range.
class ECalendarRangeError : public EMiravelError {
public:
    using EMiravelError::EMiravelError;
};

// Date arithmetic fell below the valid range.
class EDateUnderflow : public EMiravelError {
public:
    using EMiravelError::EMiravelError;
};

// Date arithmetic rose above the valid range.
class EDateOverflow : public EMiravelError {
public:
    using EMiravelError::EMiravelError;
};

}  // namespace mv
