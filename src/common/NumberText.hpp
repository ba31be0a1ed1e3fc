// Number texts appended to a buffer: the table writers put thousands of them
// into one text without a string of their own each.
#pragma once

#include <string>

#include "common/Extended.hpp"

namespace mv {

// FloatToGeneral (MessageFormat.hpp) appended to out: the %g form with up to
// `digits` significant digits and the exponent as E+NN / E-NN.
void AppendFloatToGeneral(std::string& out, Extended value, int digits = 15);

}  // namespace mv
