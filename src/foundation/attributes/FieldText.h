#pragma once
// How a number field shows a value: with its own decimals, or with more where those would
// leave fewer than two significant digits (a brush or a camera fitted to a mesh of 0.002
// units holds lengths of a few hundred-thousandths), and fewer on a large value (on a mesh of
// 20,000 units a thousandth of a unit tells nothing).

#include <QString>

namespace General {

// `value` with `decimals` decimals, or with the two significant digits a smaller value
// needs; from a whole unit up with no more than five significant digits (fewer decimals as
// the value grows, a power of ten past seven whole digits). A whole-number field (no
// decimals) shows a fraction's digits without trailing zeros. Below a millionth the value reads as zero (rounding noise around zero), unless
// `neverZero`: a quantity that cannot be zero shows its digits however small.
QString FieldText(float value, int decimals, bool neverZero = false);

}  // namespace General
