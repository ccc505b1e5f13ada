#include "mesh/levels/ObjText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ObjText {

void AppendFixed(QByteArray &line, double value)
{
    char buffer[400];  // fixed notation of the largest double with six decimals fits
    if (std::isnan(value)) {
        line.append(std::signbit(value) ? "-nan" : "nan");
        return;
    }
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    line.append(buffer, int(result.ptr - buffer));
}

void AppendFloat(QByteArray &line, float value)
{
    if (!std::isfinite(value)) {
        AppendFixed(line, value);
        return;
    }
    char buffer[400];
    const std::to_chars_result six = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                                   std::chars_format::fixed, 6);
    // Six decimals that lie within a quarter of the float's step of the value give it back
    // to any reader that rounds to within a quarter step.
    double read = 0.0;
    std::from_chars(buffer, six.ptr, read);
    const double step = double(std::nextafter(std::fabs(value), HUGE_VALF)) - double(std::fabs(value));
    if (std::fabs(read - double(value)) <= step * 0.25) {
        line.append(buffer, int(six.ptr - buffer));
        return;
    }
    // Otherwise nine significant digits, which name one float however the reader rounds the
    // last of them.
    const int magnitude = int(std::floor(std::log10(std::fabs(double(value)))));
    const int decimals = std::max(6, 8 - magnitude);
    const std::to_chars_result nine = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                                    std::chars_format::fixed, decimals);
    line.append(buffer, int(nine.ptr - buffer));
}

void AppendInt(QByteArray &line, long long value)
{
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, int(result.ptr - buffer));
}

}  // namespace ObjText
