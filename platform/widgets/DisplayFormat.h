#pragma once

#include <QString>
#include <QVariant>

// Formats a value with a display format the way the grids and boxes show
// it, with Brazilian separators (decimal comma, thousands dot):
//  numbers: "#,##0.00", "0.0000", "00000", sections "pos;neg;zero",
//           text in quotes kept;
//  dates:   d dd m mm mmm mmmm yy yyyy h hh n nn s ss ("mm" after an
//           hour means minutes), '/' and ':' as written.
// An empty format gives the plain text (numbers with a decimal comma).
QString FormatDisplayValue(const QVariant &value, const QString &format);
