// Floating-point text in the console's printf forms.
#pragma once

#include <string>

namespace vdk::crt::detail {

// The text of |value| for the conversion e, E, f, g or G with the precision (already defaulted
// and capped), without a sign. The digits come from the value's 17 significant digits, rounded
// half up at the requested position and followed by zeros beyond the 17th, as the console prints
// them; exponents have at least three digits; infinity and NaN print as 1.#INF, 1.#QNAN, 1.#SNAN
// and 1.#IND (the default NaN), their letters rounded like digits when the precision cuts them.
std::string FloatText(double value, char conversion, int precision, bool alternate);

}  // namespace vdk::crt::detail
