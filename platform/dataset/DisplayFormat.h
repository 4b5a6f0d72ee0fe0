#pragma once

#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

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

} // namespace DisplayFormat
