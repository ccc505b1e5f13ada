#include "foundation/attributes/FieldText.h"

#include <algorithm>
#include <cmath>

namespace General {

namespace {
// The smallest value shown with two significant digits, unless the quantity cannot be zero.
constexpr double kSmallestWithDigits = 1e-6;
// The most significant digits a value of a whole unit or more shows: further digits are below
// what a stroke or a plane at that size can tell apart.
constexpr int kMostDigits = 5;
// Whole numbers longer than a float's own digits read as a power of ten.
constexpr int kMostWholeDigits = 7;
}  // namespace

QString FieldText(float value, int decimals, bool neverZero)
{
    const double magnitude = std::abs(double(value));
    if (!std::isfinite(magnitude) || magnitude == 0.0 || (magnitude < kSmallestWithDigits && !neverZero))
        return QStringLiteral("%1").arg(double(value), 0, 'f', decimals, QLatin1Char(' '));
    if (magnitude < kSmallestWithDigits)
        return QString::number(double(value), 'g', 2);
    // A float just under a power of ten (0.01f) counts as that power.
    const int exponent = int(std::floor(std::log10(magnitude) + 1e-6));
    if (exponent >= kMostWholeDigits)
        return QString::number(double(value), 'g', kMostDigits);
    // Two significant digits at least, and from a whole unit up no more than the most.
    const int needed = 1 - exponent;
    const int most = std::max(kMostDigits, decimals + 1) - 1 - exponent;
    if (decimals > 0)
        return QStringLiteral("%1").arg(double(value), 0, 'f', std::max(0, std::min(std::max(decimals, needed), most)),
                                        QLatin1Char(' '));
    // A whole-number field shows a fraction's digits too (a far plane of 13.5 is not 14): up
    // to the most from a whole unit up, two significant ones below it.
    QString text = QString::number(double(value), 'f', std::max(0, exponent >= 0 ? most : needed));
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

}  // namespace General
