/*
 * Renders numbers, dates, times and masked text as display strings driven by spreadsheet-like
 * patterns. A number first becomes a DigitText (a decimal digit string plus a point position).
 * roundDigits then rounds it in decimal, and applySection lays it out against a parsed
 * NumberSection. formatDigits chooses among the positive, negative and zero sections that
 * splitSections cuts from the pattern. Date patterns are scanned token by token in formatDateTime,
 * which calls itself for composite tokens, and formatValue dispatches a QVariant by metatype to
 * these formatters using the caller's separators.
 */
#include "platform/dataset/DisplayFormat.h"

#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <string>

namespace DisplayFormat {

namespace {

// A number as decimal digits: `digits` with the decimal point after the
// first `pointPos` of them (pointPos may be <= 0 or > size).
struct DigitText
{
    bool negative = false;
    std::string digits;
    // Examples: digits "12345" with pointPos 3 is 123.45, with pointPos 6 is 123450, and digits
    // "5" with pointPos -2 is 0.005.
    int pointPos = 0;
};

// Integer and fraction digits after rounding half away from zero to
// `decimals` places; the integer part carries no leading zeros.
struct Rounded
{
    bool negative = false;
    std::string integer;
    std::string fraction; // exactly `decimals` digits
    bool isZero() const
    {
        // An empty integer part stands for zero because roundDigits strips leading zeros, so an
        // all-zero or empty fraction then makes the whole value zero.
        return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    }
};

Rounded roundDigits(const DigitText &in, int decimals)
{
    std::string d = in.digits;
    int point = in.pointPos;
    if (point < 0) { // 0.000ddd: make the point fall inside the text
        // Digits "5" with pointPos -2 become "005" with the point at 0, that is 0.005.
        d.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    // keep counts the digits that survive: all those before the point plus `decimals` after it;
    // short text is padded with zeros so the fraction always has exactly `decimals` digits.
    const int keep = point + decimals;
    if (static_cast<int>(d.size()) < keep)
        d.append(static_cast<size_t>(keep - static_cast<int>(d.size())), '0');
    // Only the first dropped digit decides: digits "2675" with point 1 and 2 decimals drop '5', so
    // the kept "267" rounds up to "268".
    bool up = static_cast<int>(d.size()) > keep && d[static_cast<size_t>(keep)] >= '5';
    d.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d[static_cast<size_t>(i)] == '9') {
                d[static_cast<size_t>(i)] = '0';
            } else {
                ++d[static_cast<size_t>(i)];
                break;
            }
        }
        // A carry through every digit adds a leading 1 and moves the point right: 9.99 to one
        // decimal turns "99" into "00", then "100" with point 2, giving integer "10" and fraction
        // "0". With keep 0 the loop never runs, so 0.5 at zero decimals becomes integer "1".
        if (i < 0) {
            d.insert(d.begin(), '1');
            ++point;
        }
    }
    Rounded r;
    r.negative = in.negative;
    r.integer = d.substr(0, static_cast<size_t>(point));
    r.fraction = d.substr(static_cast<size_t>(point));
    const size_t nz = r.integer.find_first_not_of('0');
    r.integer = nz == std::string::npos ? std::string() : r.integer.substr(nz);
    // A value that rounds to zero loses its sign, so -0.001 at two decimals never prints with a
    // minus.
    if (r.isZero())
        r.negative = false;
    return r;
}

DigitText digitsOf(long double value)
{
    DigitText t;
    // signbit also flags -0.0 as negative; the zero case below clears it again.
    t.negative = std::signbit(value);
    long double a = std::fabs(value);
    // Zero, infinities and NaN all become the single digit 0.
    if (a == 0 || !std::isfinite(a)) {
        t.digits.assign(1, '0');
        t.pointPos = 1;
        t.negative = false;
        return t;
    }
    // 15 significant digits: what a double holds, without its binary tail
    // (2.675 prints as 2,68 and not 2,67).
    char buf[64];
    // %.14Le gives one digit, a point, 14 more digits and an exponent, e.g. 1.23450000000000e+02;
    // dropping the point leaves 15 digits, with the point after exp + 1 of them.
    std::snprintf(buf, sizeof buf, "%.14Le", a);
    std::string s(buf);
    const size_t e = s.find('e');
    const int exp = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    mant.erase(1, 1); // the '.'
    t.digits = mant;
    t.pointPos = exp + 1;
    return t;
}

DigitText digitsOf(const Decimal &value)
{
    DigitText t;
    const int64_t u = value.units();
    t.negative = u < 0;
    // Negating through uint64_t keeps the magnitude representable even for the most negative
    // int64_t.
    const uint64_t a = u < 0 ? uint64_t(0) - static_cast<uint64_t>(u) : static_cast<uint64_t>(u);
    t.digits = std::to_string(a);
    // Units -12345 at scale 2 give digits "12345" and pointPos 3, i.e. -123.45; a scale larger
    // than the digit count makes pointPos negative, which roundDigits pads.
    t.pointPos = static_cast<int>(t.digits.size()) - value.scale();
    return t;
}

// One section of a number format, parsed.
struct NumberSection
{
    QString text;
    // intPlaceholders counts every integer 0 or #, while minInt counts only those from the first 0
    // onward: "#,##0.00" gives 4 placeholders, minInt 1, minFrac and maxFrac 2, and thousands set.
    int intPlaceholders = 0;
    int minInt = 0;
    int minFrac = 0;
    // minFrac is the position of the last fraction 0, so "0.0#" forces one decimal and allows two.
    int maxFrac = 0;
    bool thousands = false;
    bool hasPoint = false;
};

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// Quoted text is skipped, and an unmatched quote hides the rest of the section. A comma counts as
// grouping only before the point and after some placeholder.
NumberSection parseSection(const QString &text)
{
    NumberSection s;
    s.text = text;
    bool inFraction = false;
    bool seenZero = false;
    bool seenDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isQuote(c)) {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? text.size() : end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            if (inFraction) {
                ++s.maxFrac;
                if (c == u'0')
                    s.minFrac = s.maxFrac;
            } else {
                ++s.intPlaceholders;
                if (c == u'0')
                    seenZero = true;
                if (seenZero)
                    ++s.minInt;
            }
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
            s.hasPoint = true;
        } else if (c == u',' && !inFraction && seenDigit) {
            s.thousands = true;
        }
    }
    return s;
}

// Splits on ';' only outside quotes; quoted runs keep their quote marks for the later passes, and
// an unterminated quote swallows the rest. The result has one more section than there are
// separators, so an empty format yields one empty section.
QStringList splitSections(const QString &format)
{
    QStringList parts;
    QString cur;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (isQuote(c)) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() - 1 : end;
            cur += format.mid(i, stop - i + 1);
            i = stop;
        } else if (c == u';') {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

// Walks the section text once, putting digits in place of placeholders and copying everything
// else. Example: "#,##0.00" with integer "1234567" and fraction "50", using '.' for thousands and
// ',' for decimal, gives 1.234.567,50. The first placeholder also emits the overflow digits 1, 2
// and 3.
QString applySection(const NumberSection &s, const Rounded &r, bool withSign, const Separators &sep)
{
    // Integer digits padded to the forced count.
    std::string intDigits = r.integer;
    if (static_cast<int>(intDigits.size()) < s.minInt)
        intDigits.insert(0, static_cast<size_t>(s.minInt - static_cast<int>(intDigits.size())), '0');
    // Fraction: forced digits, then optional ones while not trailing zeros.
    std::string frac = r.fraction;
    // Fraction "500" against "0.0##" trims to "5", because minFrac 1 stops the trimming.
    while (static_cast<int>(frac.size()) > s.minFrac && !frac.empty() && frac.back() == '0')
        frac.pop_back();

    const int nInt = static_cast<int>(intDigits.size());
    QString out;
    // withSign is false when a negative section was chosen, since that section's own text marks
    // the value.
    if (withSign && r.negative)
        out += u'-';

    auto emitIntDigit = [&](int index) { // index from the left of intDigits
        out += QChar(intDigits[static_cast<size_t>(index)]);
        const int fromRight = nInt - 1 - index;
        // A separator follows any digit with a multiple of three digits to its right, so grouping
        // depends on the digit count and not on where the comma sits in the pattern.
        if (s.thousands && fromRight > 0 && fromRight % 3 == 0)
            out += sep.thousands;
    };

    int placeholder = 0; // integer placeholders met so far
    int fracPos = 0;
    bool inFraction = false;
    const QString &t = s.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isQuote(c)) {
            const qsizetype end = t.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? t.size() : end;
            out += t.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (!inFraction && (c == u'0' || c == u'#')) {
            // Placeholder k (from the left) holds the digit at position
            // (intPlaceholders - 1 - k) from the right; the first one also
            // takes every digit beyond the placeholders.
            const int fromRight = s.intPlaceholders - 1 - placeholder;
            if (placeholder == 0) {
                for (int idx = 0; idx < nInt - s.intPlaceholders; ++idx)
                    emitIntDigit(idx);
            }
            const int idx = nInt - 1 - fromRight;
            // A placeholder left of the available digits prints nothing; only the minInt padding
            // makes 0 placeholders show zeros.
            if (idx >= 0)
                emitIntDigit(idx);
            ++placeholder;
            continue;
        }
        if (c == u'.' && !inFraction) {
            inFraction = true;
            // The decimal separator is dropped when no fraction digits remain, so "0.##" prints 3
            // with no trailing separator.
            if (!frac.empty())
                out += sep.decimal;
            continue;
        }
        if (inFraction && (c == u'0' || c == u'#')) {
            // Fraction placeholders beyond the trimmed digits print nothing.
            if (fracPos < static_cast<int>(frac.size()))
                out += QChar(frac[static_cast<size_t>(fracPos)]);
            ++fracPos;
            continue;
        }
        if (c == u',' && !inFraction)
            continue; // grouping marker, placed by digit position
        out += c;
    }
    return out;
}

// Rounding uses the chosen section's maxFrac, so whether a value counts as zero depends on that
// section. -0.004 under "0.00;(0.00);Zero" takes the negative section, rounds to zero and prints
// the zero section's text, Zero.
QString formatDigits(const QString &format, const DigitText &value, const Separators &sep)
{
    const QStringList sections = splitSections(format);
    NumberSection positive = parseSection(sections.value(0));
    const bool negative = value.negative;

    const NumberSection *use = &positive;
    NumberSection negSec, zeroSec;
    bool withSign = true;
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        negSec = parseSection(sections[1]);
        use = &negSec;
        withSign = false;
    }
    Rounded r = roundDigits(value, use->maxFrac);
    if (r.isZero() && sections.size() > 2 && !sections[2].isEmpty()) {
        zeroSec = parseSection(sections[2]);
        return applySection(zeroSec, roundDigits(value, zeroSec.maxFrac), false, sep);
    }
    if (r.isZero() && use != &positive) {
        // A negative value that rounds to zero shows as zero.
        r = roundDigits(value, positive.maxFrac);
        return applySection(positive, r, false, sep);
    }
    return applySection(*use, r, withSign, sep);
}

// Rounds to maxDecimals, then drops every trailing zero, with no grouping; a zero integer part
// prints as 0. At 15 places, 0.1 yields fraction "100000000000000", which trims to 1.
QString plainDigits(const DigitText &value, int maxDecimals, const Separators &sep)
{
    Rounded r = roundDigits(value, maxDecimals);
    std::string frac = r.fraction;
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    QString out;
    if (r.negative)
        out += u'-';
    out += r.integer.empty() ? QStringLiteral("0") : QString::fromStdString(r.integer);
    if (!frac.empty()) {
        out += sep.decimal;
        out += QString::fromStdString(frac);
    }
    return out;
}

// Pads to at least two digits: 7 gives 07, and 123 stays 123.
QString pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Day and month names come from one Portuguese (Brazil) locale, built once on first use whatever
// the system locale is.
const QLocale &names()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// A match running past the end of s fails, because mid returns only the shorter remainder.
bool startsWithCI(const QString &s, qsizetype at, QLatin1StringView what)
{
    return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

} // namespace

QString formatNumber(const QString &format, long double value, const Separators &sep)
{
    if (format.isEmpty())
        return plainNumber(value, sep);
    return formatDigits(format, digitsOf(value), sep);
}

// With an empty format a Decimal keeps exactly its own scale before the zero trim, so units 1230
// at scale 2 prints 12 and a decimal separator and 3.
QString formatDecimal(const QString &format, const Decimal &value, const Separators &sep)
{
    if (format.isEmpty())
        return plainDigits(digitsOf(value), value.scale(), sep);
    return formatDigits(format, digitsOf(value), sep);
}

QString plainNumber(long double value, const Separators &sep)
{
    return plainDigits(digitsOf(value), 15, sep);
}

// Letters match case-insensitively in runs, and the run length picks the form: d gives the day, dd
// the padded day, ddd the short name, dddd the long name, and five or more the short date. An
// invalid value gives an empty string, and an empty format acts as "c".
QString formatDateTime(const QString &format, const QDateTime &value, const Separators &sep)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString f = format;
    if (f.isEmpty())
        f = QStringLiteral("c");

    QString out;
    bool lastWasHour = false;
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        auto run = [&](QChar ch) {
            qsizetype j = i;
            while (j < n && f[j].toLower() == ch)
                ++j;
            return j - i;
        };
        if (isQuote(c)) {
            const qsizetype end = f.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == u'c') {
            // c recurses for the date and appends the time only when it is not midnight.
            out += formatDateTime(QStringLiteral("dd/mm/yyyy"), value, sep);
            if (t != QTime(0, 0))
                out += u' ' + formatDateTime(QStringLiteral("hh:nn:ss"), value, sep);
            ++i;
            continue;
        }
        if (lc == u'd') {
            const qsizetype k = run(u'd');
            if (k == 1)
                out += QString::number(d.day());
            else if (k == 2)
                out += pad2(d.day());
            else if (k == 3)
                out += names().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 4)
                out += names().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else
                out += formatDateTime(QStringLiteral("dd/mm/yyyy"), value, sep);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'm') {
            const qsizetype k = run(u'm');
            // m after an h run means minutes. lastWasHour survives literals, separators, y, z and
            // quotes, so "hh:mm" gives minutes while "mm" alone gives the month, and runs of three
            // or more are always month names.
            if (lastWasHour && k <= 2) {
                out += k == 1 ? QString::number(t.minute()) : pad2(t.minute());
            } else if (k == 1) {
                out += QString::number(d.month());
            } else if (k == 2) {
                out += pad2(d.month());
            } else if (k == 3) {
                out += names().monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += names().monthName(d.month(), QLocale::LongFormat);
            }
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'y') {
            const qsizetype k = run(u'y');
            // One or two y keep the last two year digits padded, and longer runs give the full
            // year padded to four digits.
            out += k <= 2 ? pad2(d.year() % 100) : QString::number(d.year()).rightJustified(4, u'0');
            i += k;
            continue;
        }
        if (lc == u'h') {
            const qsizetype k = run(u'h');
            int h = t.hour();
            // 12-hour clock when an am/pm marker follows.
            const bool twelve = f.indexOf(QLatin1StringView("am/pm"), i, Qt::CaseInsensitive) >= 0
                || f.indexOf(QLatin1StringView("a/p"), i, Qt::CaseInsensitive) >= 0;
            // The marker search covers the whole rest of the pattern, not just the next token; h %
            // 12 maps 13 to 1, and both 0 and 12 become 12.
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : pad2(h);
            i += k;
            lastWasHour = true;
            continue;
        }
        if (lc == u'n') {
            const qsizetype k = run(u'n');
            out += k == 1 ? QString::number(t.minute()) : pad2(t.minute());
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u's') {
            const qsizetype k = run(u's');
            out += k == 1 ? QString::number(t.second()) : pad2(t.second());
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'z') {
            const qsizetype k = run(u'z');
            // z and zz give the milliseconds unpadded, and three or more pad to three digits.
            out += k >= 3 ? QString::number(t.msec()).rightJustified(3, u'0') : QString::number(t.msec());
            i += k;
            continue;
        }
        if (lc == u'a' && startsWithCI(f, i, QLatin1StringView("am/pm"))) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lc == u'a' && startsWithCI(f, i, QLatin1StringView("a/p"))) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        // Any other character, including an a that starts neither marker, is copied; / and :
        // become the caller's date and time separators.
        if (c == u'/') {
            out += sep.date;
        } else if (c == u':') {
            out += sep.time;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// A mask is body;flag, and a flag other than 0 means the value already holds the literals, so it
// is returned unchanged. Otherwise each placeholder takes the next value character and other body
// characters are copied, with a backslash copying the next one literally. Body "000-00" with
// "12345" gives 123-45, and with "12" gives "12 -  " because missing characters become spaces.
QString formatMaskText(const QString &mask, const QString &value)
{
    if (value.isEmpty())
        return {};
    const QStringList parts = mask.split(u';');
    const QString body = parts.value(0);
    const bool valueHasLiterals = parts.size() > 1 && parts[1].trimmed() != QLatin1StringView("0");
    if (valueHasLiterals)
        return value;

    auto isPlaceholder = [](QChar c) {
        return c == u'0' || c == u'9' || c == u'#' || c == u'L' || c == u'l' || c == u'A' || c == u'a'
            || c == u'C' || c == u'c';
    };
    QString out;
    qsizetype v = 0;
    enum { Keep, Upper, Lower } caseMode = Keep;
    for (qsizetype i = 0; i < body.size(); ++i) {
        QChar c = body[i];
        if (c == u'\\' && i + 1 < body.size()) {
            out += body[++i];
        } else if (c == u'>') {
            // '>' switches to upper case and '<' to lower case, while the pair '><' returns to
            // keeping the case.
            caseMode = (i + 1 < body.size() && body[i + 1] == u'<') ? (++i, Keep) : Upper;
        } else if (c == u'<') {
            caseMode = Lower;
        } else if (c == u'!') {
            // right-to-left filling is not used by the layouts
        } else if (isPlaceholder(c)) {
            QChar ch = v < value.size() ? value[v++] : QChar(u' ');
            if (caseMode == Upper)
                ch = ch.toUpper();
            else if (caseMode == Lower)
                ch = ch.toLower();
            out += ch;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatValue(const QVariant &value, const QString &format, const Separators &sep)
{
    // Null or invalid values give an empty string; Decimal is tested before the switch because it
    // has no built-in case there.
    if (!value.isValid() || value.isNull())
        return {};
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Decimal>())
        return formatDecimal(format, value.value<Decimal>(), sep);
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        if (format.isEmpty())
            return QString::number(value.toLongLong());
        // Signed integers with a format go through an exact Decimal, while unsigned 64-bit values
        // go through long double.
        return formatDecimal(format, Decimal::fromInt(value.toLongLong()), sep);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return format.isEmpty() ? QString::number(value.toULongLong())
                                : formatNumber(format, static_cast<long double>(value.toULongLong()), sep);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(format, value.toDouble(), sep);
    case QMetaType::QDate:
        // A QDate gets midnight, so the "c" token shows the date alone, and a QTime is put on a
        // fixed date so formatDateTime's validity check passes.
        return formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format,
                              QDateTime(value.toDate(), QTime(0, 0)), sep);
    case QMetaType::QTime:
        return formatDateTime(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format,
                              QDateTime(QDate(1899, 12, 30), value.toTime()), sep);
    case QMetaType::QDateTime:
        return formatDateTime(format, value.toDateTime(), sep);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
        return format.isEmpty() ? value.toString() : formatMaskText(format, value.toString());
    default:
        break;
    }
    // long double has no built-in case in the switch; anything else is formatted from its string
    // form, masked when a format is given.
    if (type == QMetaType::fromType<long double>())
        return formatNumber(format, value.value<long double>(), sep);
    const QString s = value.toString();
    return format.isEmpty() ? s : formatMaskText(format, s);
}

} // namespace DisplayFormat
