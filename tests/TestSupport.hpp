// Helpers shared by the test programs.
#pragma once

#include <string>

#include "common/Errors.hpp"

namespace mv::test {

// The message of the EMiravelError (or derived error) that f raises, or
// "(no error)" when it raises none.
template <typename F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const EMiravelError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace mv::test
