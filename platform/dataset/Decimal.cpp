/*
 * Exact fixed-point decimals: a value is a signed 64-bit count of units of 10^-scale. Conversions,
 * rescaling, sums, products and comparisons widen to 128-bit integers, work there, and come back
 * through a range check, so intermediate results never wrap. Integer rounding all goes through
 * divideRounded, which works from quotient and remainder; fromLongDouble rounds the scaled long
 * double itself. Failures either yield an empty optional (parse, fromLongDouble, rescaled) or
 * throw (a scale out of range, fromInt, arithmetic, rounded).
 */
#include "platform/dataset/Decimal.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

using int128 = __int128;

// kPow10[s] is 10^s for each allowed scale; 10^18 is the largest power of ten below 2^63, so the
// table ends at MaxScale.
constexpr int64_t kPow10[Decimal::MaxScale + 1] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL,
};

void checkScale(int scale)
{
    if (scale < 0 || scale > Decimal::MaxScale)
        throw std::invalid_argument("decimal scale out of range");
}

// Both ends are inclusive, so INT64_MIN and INT64_MAX pass.
bool fits(int128 v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

// Checked return to 64 bits for fromInt, addition and multiply: throws instead of truncating.
int64_t narrow(int128 v)
{
    if (!fits(v))
        throw std::overflow_error("decimal overflow");
    return static_cast<int64_t>(v);
}

// value / 10^digits with the rounding asked; digits >= 0.
int128 divideRounded(int128 value, int digits, Decimal::Rounding rounding)
{
    if (digits == 0)
        return value;
    // The divisor is built in 128 bits because multiply can pass up to 36 digits (two scale-18
    // factors narrowed to scale 0), and 10^36 still lies below 2^127.
    int128 divisor = 1;
    for (int i = 0; i < digits; ++i)
        divisor *= 10;
    // C++ division truncates toward zero and the remainder takes the sign of value, so q is
    // already the TowardZero result: -125 over 10 gives q = -12, r = -5.
    int128 q = value / divisor;
    int128 r = value % divisor;
    if (r == 0 || rounding == Decimal::Rounding::TowardZero)
        return q;
    // Twice the remainder's magnitude against the divisor tells above, below or exactly half. For
    // -125 with one digit, 10 equals 10, a tie: HalfAwayFromZero gives -13, HalfEven keeps the
    // even -12.
    int128 twice = (r < 0 ? -r : r) * 2;
    bool up;
    if (twice > divisor)
        up = true;
    else if (twice < divisor)
        up = false;
    else if (rounding == Decimal::Rounding::HalfAwayFromZero)
        up = true;
    else
        up = (q % 2) != 0;
    if (up)
        q += (value < 0) ? -1 : 1;
    return q;
}

// Multiplies by 10^digits in 128 bits; callers pass at most 18 digits, so int64 units times 10^18
// stays inside int128.
int128 widen(int64_t units, int digits)
{
    int128 v = units;
    for (int i = 0; i < digits; ++i)
        v *= 10;
    return v;
}

} // namespace

Decimal Decimal::fromUnits(int64_t units, int scale)
{
    checkScale(scale);
    return Decimal(units, scale);
}

Decimal Decimal::fromInt(int64_t value, int scale)
{
    checkScale(scale);
    // 5 at scale 2 becomes 500 units; throws when value times 10^scale leaves int64.
    return Decimal(narrow(widen(value, scale)), scale);
}

std::optional<Decimal> Decimal::fromLongDouble(long double value, int scale, Rounding rounding)
{
    checkScale(scale);
    if (!std::isfinite(value))
        return std::nullopt;
    // 10^18 is exact in the 64-bit mantissa, so the product carries one
    // rounding at most.
    long double scaled = value * static_cast<long double>(kPow10[scale]);
    long double whole;
    switch (rounding) {
    case Rounding::HalfEven: {
        whole = std::trunc(scaled);
        long double frac = std::fabs(scaled - whole);
        // Half-even by hand: truncate, then step away from zero when the fraction is above one
        // half, or exactly one half with an odd whole part. 2.5 stays 2, 3.5 becomes 4, -2.5 stays
        // -2.
        if (frac > 0.5L || (frac == 0.5L && std::fmod(whole, 2.0L) != 0.0L))
            whole += (scaled < 0) ? -1.0L : 1.0L;
        break;
    }
    case Rounding::HalfAwayFromZero:
        // std::round takes halves away from zero.
        whole = std::round(scaled);
        break;
    case Rounding::TowardZero:
    default:
        whole = std::trunc(scaled);
        break;
    }
    // 2^63 is exactly representable; anything at or beyond it overflows.
    constexpr long double limit = 9223372036854775808.0L;
    // The lower bound is inclusive because -2^63 is INT64_MIN and fits.
    if (whole >= limit || whole < -limit)
        return std::nullopt;
    return Decimal(static_cast<int64_t>(whole), scale);
}

namespace {

// Sign, digits and one separator between `p` and `end`, already trimmed.
template <class Char>
std::optional<Decimal> parseTrimmed(const Char *p, const Char *end, unsigned separator)
{
    // Empty text, including text that was all blanks before trimming, gives no value.
    if (p == end)
        return std::nullopt;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // The usual case first: digits, a separator, digits, 18 of them at most.
    {
        const Char *q = p;
        uint64_t v = 0;
        int digits = 0;
        int places = -1;
        // The loop stops once a 19th digit is read; 18 digits fit in both uint64 and int64, so no
        // check is needed inside.
        for (; q < end && digits <= 18; ++q) {
            const unsigned c = static_cast<std::make_unsigned_t<Char>>(*q);
            // The unsigned subtraction wraps characters below '0' to large values, so one
            // comparison tests the digit range.
            if (c - '0' <= 9) {
                v = v * 10 + (c - '0');
                ++digits;
                // places stays -1 until the separator, then counts each following digit: "-12.525"
                // gives v = 12525, places 3, so units -12525 at scale 3.
                places += places >= 0;
            } else if (c == separator && places < 0) {
                places = 0;
            } else {
                break;
            }
        }
        // Text with another character, a second separator, no digit or 19 or more digits falls
        // through; the general path rereads from p, which is just after the sign.
        if (q == end && digits > 0 && digits <= 18)
            return Decimal::fromUnits(negative ? -int64_t(v) : int64_t(v), places < 0 ? 0 : places);
    }
    uint64_t small = 0; // exact while below 10^18; wider numbers go on in 128 bits
    int128 units = 0;
    bool wide = false;
    int scale = 0;
    bool anyDigit = false;
    bool inFraction = false;
    for (; p < end; ++p) {
        const unsigned c = static_cast<std::make_unsigned_t<Char>>(*p);
        if (c == separator && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        // More fraction digits than MaxScale are rejected rather than rounded.
        if (inFraction && ++scale > Decimal::MaxScale)
            return std::nullopt;
        // Digits build up in 64 bits until the value reaches 10^18, then switch to 128 bits with a
        // range check after every further digit.
        if (!wide && small < 1000000000000000000ull) {
            small = small * 10 + (c - '0');
            continue;
        }
        if (!wide) {
            units = small;
            wide = true;
        }
        units = units * 10 + (c - '0');
        if (!fits(units))
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    if (!wide)
        units = small;
    if (!fits(units))
        return std::nullopt;
    return Decimal::fromUnits(static_cast<int64_t>(negative ? -units : units), scale);
}

} // namespace

// Trims with Qt's rules, then parses the UTF-16 code units; the separator is compared as one code
// unit.
std::optional<Decimal> Decimal::parse(QStringView text, QChar separator)
{
    text = text.trimmed();
    const char16_t *p = text.utf16();
    return parseTrimmed(p, p + text.size(), separator.unicode());
}

std::optional<Decimal> Decimal::parse(std::string_view text, char separator)
{
    // The blanks QStringView::trimmed() takes off, in Latin-1.
    auto blank = [](unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0; };
    const char *p = text.data();
    const char *end = p + text.size();
    // Blanks are stripped byte by byte from both ends before the shared parser runs.
    while (p < end && blank(uchar(*p)))
        ++p;
    while (end > p && blank(uchar(end[-1])))
        --end;
    return parseTrimmed(p, end, uchar(separator));
}

long double Decimal::toLongDouble() const
{
    // A single division by an exact power of ten: 12525 at scale 3 gives the long double nearest
    // 12.525.
    return static_cast<long double>(m_units) / static_cast<long double>(kPow10[m_scale]);
}

QString Decimal::toString(QChar separator) const
{
    // Work on the magnitude as unsigned so that INT64_MIN prints too.
    uint64_t magnitude = m_units < 0 ? 0 - static_cast<uint64_t>(m_units) : static_cast<uint64_t>(m_units);
    QString digits = QString::number(magnitude);
    if (m_scale > 0) {
        // Left-pads with zeros so one digit precedes the separator: 5 units at scale 3 becomes
        // "0005", then "0.005".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - m_scale, separator);
    }
    if (m_units < 0)
        digits.prepend(u'-');
    return digits;
}

std::optional<Decimal> Decimal::rescaled(int scale, Rounding rounding) const
{
    checkScale(scale);
    // A larger scale multiplies exactly; a smaller one divides with rounding. 12.525 to scale 2
    // gives 12.52 half-even and 12.53 half away from zero.
    int128 v = scale >= m_scale ? widen(m_units, scale - m_scale)
                                : divideRounded(m_units, m_scale - scale, rounding);
    if (!fits(v))
        return std::nullopt;
    return Decimal(static_cast<int64_t>(v), scale);
}

Decimal Decimal::rounded(int decimals, Rounding rounding) const
{
    // Out-of-range decimals are clamped here, where rescaled would throw.
    if (decimals < 0)
        decimals = 0;
    if (decimals > MaxScale)
        decimals = MaxScale;
    auto r = rescaled(decimals, rounding);
    if (!r)
        throw std::overflow_error("decimal overflow");
    return *r;
}

Decimal Decimal::operator+(const Decimal &other) const
{
    // Both operands are aligned to the larger scale: 1.5 + 0.25 is 150 + 25 = 175 at scale 2.
    int scale = std::max(m_scale, other.m_scale);
    return Decimal(narrow(widen(m_units, scale - m_scale) + widen(other.m_units, scale - other.m_scale)),
                   scale);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    // Goes through unary minus, so that operator's overflow rule applies to other.
    return *this + (-other);
}

Decimal Decimal::operator-() const
{
    // INT64_MIN has no positive counterpart in int64.
    if (m_units == std::numeric_limits<int64_t>::min())
        throw std::overflow_error("decimal overflow");
    return Decimal(-m_units, m_scale);
}

Decimal Decimal::operator*(const Decimal &other) const
{
    // The scales add, capped at 18: 0.5 × 0.25 is 5 × 25 = 125 at scale 3.
    return multiply(*this, other, std::min(MaxScale, m_scale + other.m_scale));
}

Decimal Decimal::multiply(const Decimal &a, const Decimal &b, int scale, Rounding rounding)
{
    checkScale(scale);
    int productScale = a.m_scale + b.m_scale;
    // A product of two int64 values always fits in int128.
    int128 product = static_cast<int128>(a.m_units) * b.m_units;
    int128 v = scale >= productScale ? product * widen(1, scale - productScale)
                                     : divideRounded(product, productScale - scale, rounding);
    return Decimal(narrow(v), scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal &other) const
{
    int scale = std::max(m_scale, other.m_scale);
    // Aligning the scales makes 1.50 and 1.5 compare equal, though identical() tells them apart.
    int128 a = widen(m_units, scale - m_scale);
    int128 b = widen(other.m_units, scale - other.m_scale);
    return a < b ? std::strong_ordering::less : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}

bool Decimal::operator==(const Decimal &other) const
{
    return (*this <=> other) == std::strong_ordering::equal;
}
