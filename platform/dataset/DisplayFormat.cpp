/*
 * Formats decimals through the classic '0'/'#' patterns in Brazilian notation and reads typed
 * numbers and dates back. formatNumber chooses a section of the pattern by sign and by whether the
 * value rounds to zero; parseSection turns that section into placeholder counts; render rounds the
 * magnitude and lays it out with a decimal comma and dot groups. Doubles pass through fromDouble
 * first, so only their visible digits are formatted. Dates go to the separator-aware
 * formatDateTime overload, and parsing tries fixed Qt patterns in order.
 */
#include "platform/dataset/DisplayFormat.h"

#include <cmath>

namespace DisplayFormat {

namespace {

// Counts gathered from one section of a number pattern. prefix holds the text before the first
// placeholder; suffix holds all text once the number has ended.
struct Section
{
    QString prefix, suffix;
    int minInt = 0;       // '0' before the point
    int minDec = 0;       // '0' after the point
    int maxDec = 0;       // '0' and '#' after the point
    bool thousands = false;
    bool percentSign = false;
};

Section parseSection(const QString &f)
{
    Section s;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    for (int i = 0; i < f.size(); ++i) {
        QChar c = f[i];
        // A quoted literal runs to the matching quote, or to the end when the quote is unclosed; a
        // quote met inside the number ends the number.
        if (c == u'"' || c == u'\'') {
            int end = int(f.indexOf(c, i + 1));
            if (end < 0)
                end = int(f.size());
            QString lit = f.mid(i + 1, end - i - 1);
            (inNumber || afterNumber ? s.suffix : s.prefix) += lit;
            if (inNumber)
                afterNumber = true, inNumber = false;
            i = end;
            continue;
        }
        // '.' and ',' count as placeholders only until the number ends; after that they are copied
        // into the suffix.
        bool numeric = c == u'0' || c == u'#' || ((c == u'.' || c == u',') && !afterNumber);
        if (numeric && !afterNumber) {
            inNumber = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                s.thousands = true;
            } else if (afterPoint) {
                ++s.maxDec;
                // minDec is the place of the last '0' after the point: "##,##0.00##" gives minInt
                // 1, minDec 2, maxDec 4 and grouping on.
                if (c == u'0')
                    s.minDec = s.maxDec;
            } else if (c == u'0') {
                ++s.minInt;
            }
            continue;
        }
        if (inNumber) {
            inNumber = false;
            afterNumber = true;
        }
        (afterNumber ? s.suffix : s.prefix) += c;
    }
    return s;
}

QString render(const Decimal &magnitude, const Section &s)
{
    // rounded throws std::overflow_error when the value does not fit at maxDec places.
    Decimal r = magnitude.rounded(s.maxDec, Decimal::Rounding::HalfAwayFromZero);
    QString text = r.toString(u'.');
    qsizetype point = text.indexOf(u'.');
    QString intPart = point < 0 ? text : text.left(point);
    QString decPart = point < 0 ? QString() : text.mid(point + 1);
    // Zeros beyond minDec are dropped: 1234.5 through "#,##0.00##" rounds to "1234.5000" and keeps
    // "50".
    while (decPart.size() > s.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    // With no forced integer digit, a zero integer part vanishes: 0.5 through "#.##" prints ",5".
    if (intPart == u"0" && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(u'0');
    if (s.thousands) {
        // Dots go in every three digits from the right: "1234567" becomes "1.234.567".
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u'.');
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += u',' + decPart;
    // When nothing is left, for instance 0 through "#", "0" is printed.
    if (out.isEmpty())
        out = QStringLiteral("0");
    return s.prefix + out + s.suffix;
}

} // namespace

Decimal fromDouble(double value)
{
    // NaN, infinities and zero all give the default Decimal, which is zero.
    if (!std::isfinite(value) || value == 0)
        return Decimal();
    int intDigits = int(std::floor(std::log10(std::fabs(value)))) + 1;
    // The scale leaves 15 significant digits: 1234.5 has 4 integer digits, so scale 11.
    int scale = std::clamp(15 - intDigits, 0, Decimal::MaxScale);
    // The scale drops until the units fit in 64 bits; if even scale 0 fails, the loop ends and
    // zero is returned.
    for (; scale >= 0; --scale) {
        if (auto d = Decimal::fromLongDouble(value, scale, Decimal::Rounding::HalfEven)) {
            // drop the trailing zeros
            Decimal v = *d;
            // 1234.5 at scale 11 is 123450000000000 units, which shrinks to 12345 at scale 1.
            while (v.scale() > 0 && v.units() % 10 == 0)
                v = Decimal::fromUnits(v.units() / 10, v.scale() - 1);
            return v;
        }
    }
    return Decimal();
}

QString formatNumber(const Decimal &value, const QString &format)
{
    // With an empty format, the shortest exact text is printed with a decimal comma and no
    // grouping.
    if (format.isEmpty()) {
        Decimal v = value;
        while (v.scale() > 0 && v.units() % 10 == 0)
            v = Decimal::fromUnits(v.units() / 10, v.scale() - 1);
        return v.toString(u',');
    }
    QStringList sections = format.split(u';');
    Section pos = parseSection(sections[0]);
    bool negative = value.isNegative();
    Decimal magnitude = negative ? -value : value;
    // The zero test uses the first section's decimals, so -0.004 through "0.00" counts as zero and
    // prints "0,00" with no minus.
    bool zero = magnitude.rounded(pos.maxDec, Decimal::Rounding::HalfAwayFromZero).isZero();
    if (zero && sections.size() > 2 && !sections[2].isEmpty())
        return render(magnitude, parseSection(sections[2]));
    if (negative && !zero) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            return render(magnitude, parseSection(sections[1]));
        // Without a negative section, the minus comes before the whole positive rendering, prefix
        // included.
        return u'-' + render(magnitude, pos);
    }
    return render(magnitude, pos);
}

QString formatNumber(double value, const QString &format)
{
    return formatNumber(fromDouble(value), format);
}

std::optional<Decimal> parseNumber(const QString &text)
{
    QString t = text.trimmed();
    // With a comma present, dots are group marks: "1.234,56" becomes "1234.56". Without a comma,
    // "1.234" reads as 1.234.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    return Decimal::parse(t, u'.');
}

// Explicit formats go through the classic patterns, where "mm" is the month
// unless it follows an hour.
QString formatDate(const QDate &date, const QString &format)
{
    if (!date.isValid())
        return QString();
    // The date is formatted as a date-time at midnight through the pattern overload.
    return formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format,
                          QDateTime(date, QTime(0, 0)));
}

QString formatDateTime(const QDateTime &dateTime, const QString &format)
{
    if (!dateTime.isValid())
        return QString();
    if (!format.isEmpty())
        return formatDateTime(format, dateTime);
    // A midnight time gets the date-only pattern.
    if (dateTime.time() == QTime(0, 0))
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), dateTime);
    return formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dateTime);
}

QDate parseDate(const QString &text)
{
    QString t = text.trimmed();
    for (const char *f : {"d/M/yyyy", "d/M/yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // A two-digit year that parsed below 1950 is moved one century ahead.
            if (QLatin1String(f) == QLatin1String("d/M/yy") && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return QDate();
}

QDateTime parseDateTime(const QString &text)
{
    QString t = text.trimmed();
    for (const char *f : {"d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    // When no date-time pattern matches, the date-only forms are tried and the result is set at
    // midnight.
    QDate d = parseDate(t);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace DisplayFormat
