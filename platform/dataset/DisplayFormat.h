#pragma once

#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Numbers and dates as the budget offices read and type them: decimal
// comma, thousands dot, day first.
namespace DisplayFormat {

// A number through a format such as "#,##0.00", "0.0000", "000000" or
// "##,##0.00##%": '0' a digit always shown, '#' a digit shown when needed,
// '.' where the decimals begin, ',' anywhere before it for thousands groups,
// text in quotes and other characters copied; "pos;neg;zero" sections.
// Rounds half away from zero. Empty format: every digit needed, no groups.
QString formatNumber(const Decimal &value, const QString &format);
QString formatNumber(double value, const QString &format);

// A double as an exact decimal of at most 15 significant digits (what a
// person sees of a binary floating value).
Decimal fromDouble(double value);

// Typed text to a decimal: "1.234,56", "1234,56" or "1234.56"; empty for
// anything else.
std::optional<Decimal> parseNumber(const QString &text);

// Dates: "dd/MM/yyyy"; date-times add " HH:mm:ss" unless the time is midnight.
// A format in the classic letters ("dd/mm/yyyy hh:nn") is accepted too.
QString formatDate(const QDate &date, const QString &format = QString());
QString formatDateTime(const QDateTime &dateTime, const QString &format = QString());
QDate parseDate(const QString &text);
QDateTime parseDateTime(const QString &text);

// Classic format patterns, as layouts and grids write them, always in Brazilian
// notation (decimal comma, thousands dot, day-first dates), never through
// the machine's locale.
//
// Numbers: "#,##0.00", "0.0000", "##,##0.00##", "00000", "##,##0.00%",
// sections "positive;negative;zero", quoted literals. '0' is a forced digit,
// '#' an optional one, the first '.' the decimal point, a ',' among the
// integer placeholders turns thousands grouping on; any other character is
// printed as it stands ('%' does not scale the value). Values round half
// away from zero at the last placeholder.
//
// Dates and times: d dd ddd dddd, m mm mmm mmmm (m after h is minutes),
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm, "/" and ":" separators, quoted
// literals, c (date plus time when the time is not midnight).
//
// Edit masks of text fields ("00\.000\.000/0000-00;0;_"): the value's
// characters fill the placeholders in order; literal characters are added
// when the mask's second section is 0 (the value holds no literals).

struct Separators
{
    QChar decimal = u',';
    QChar thousands = u'.';
    QChar date = u'/';
    QChar time = u':';
};

QString formatNumber(const QString &format, long double value, const Separators &sep = {});
QString formatDecimal(const QString &format, const Decimal &value, const Separators &sep = {});
QString formatDateTime(const QString &format, const QDateTime &value, const Separators &sep = {});
QString formatMaskText(const QString &mask, const QString &value);

// A value as a data text shows it: null gives "", numbers and dates through
// their format (a plain number when the format is empty), texts through an
// edit mask when one is given.
QString formatValue(const QVariant &value, const QString &format, const Separators &sep = {});

// Numbers without a format: as many decimals as the value needs (up to 15
// significant digits), decimal comma, no grouping.
QString plainNumber(long double value, const Separators &sep = {});


} // namespace DisplayFormat
