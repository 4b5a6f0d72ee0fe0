#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

// An exact decimal number: a signed 64-bit count of units of 10^-scale.
// BCD, FMTBCD and currency fields hold their values this way so that money
// never passes through binary floating point while it is stored.
class Decimal
{
public:
    enum class Rounding {
        HalfEven,         // storing a floating value into a field
        HalfAwayFromZero, // explicit rounding of money and quantities
        TowardZero
    };

    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;

    // units x 10^-scale; scale must lie in 0..MaxScale.
    static Decimal fromUnits(int64_t units, int scale);
    static Decimal fromInt(int64_t value, int scale = 0);

    // Nearest value at the given scale; empty for NaN, infinities and values
    // whose units do not fit in 64 bits.
    static std::optional<Decimal> fromLongDouble(long double value, int scale,
                                                 Rounding rounding = Rounding::HalfEven);

    // Plain decimal text: optional sign, digits, optional separator and
    // digits ("-12.525", "0,5" with ','). The scale is the number of
    // fraction digits written. Empty for anything else or on overflow.
    static std::optional<Decimal> parse(QStringView text, QChar separator = u'.');
    // The same for Latin-1 or UTF-8 bytes (packets read from files).
    static std::optional<Decimal> parse(std::string_view text, char separator = '.');

    int64_t units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    long double toLongDouble() const;
    double toDouble() const { return static_cast<double>(toLongDouble()); }

    // Every digit of the scale, '.' (or the separator given) between the
    // integer and the fraction: "-12.5250".
    QString toString(QChar separator = u'.') const;

    // The same value at another scale; empty when it does not fit.
    std::optional<Decimal> rescaled(int scale, Rounding rounding = Rounding::HalfEven) const;

    // Rounded to `decimals` places and held at that scale (a value already
    // at fewer places is only widened). Throws std::overflow_error when the
    // widened value does not fit.
    Decimal rounded(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const;

    // Exact arithmetic; the result has the larger scale (the sum of the scales
    // for a product, narrowed to MaxScale with half-even rounding). Throws
    // std::overflow_error rather than wrapping.
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    Decimal operator-() const;

    // Product rounded straight to the scale asked.
    static Decimal multiply(const Decimal &a, const Decimal &b, int scale,
                            Rounding rounding = Rounding::HalfEven);

    // Numeric comparison, whatever the scales.
    std::strong_ordering operator<=>(const Decimal &other) const;
    bool operator==(const Decimal &other) const;

    // Same units and same scale (what a byte-exact packet round trip keeps).
    bool identical(const Decimal &other) const
    {
        return m_units == other.m_units && m_scale == other.m_scale;
    }

private:
    constexpr Decimal(int64_t units, int scale) : m_units(units), m_scale(scale) {}

    int64_t m_units = 0;
    int m_scale = 0;
};

// Decimals travel in QVariant (field values, parameters).
Q_DECLARE_METATYPE(Decimal)
