/*
 * Turns a QVariant into display text. Dates and times go through a token scanner that uses
 * Portuguese (Brazil) day and month names. Integer, floating and Decimal values go through a
 * formatter that understands format sections, and any other value falls back to
 * QVariant::toString. FormatDisplayValue chooses the path by the variant's type. For numbers it
 * splits the format at unquoted semicolons and passes a single section to formatNumber.
 */
#include "platform/widgets/DisplayFormat.h"

#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

// Splits at each ';' outside quotes. Either quote character toggles the same flag, and the quotes
// stay in the pieces for formatNumber to strip. Empty pieces are kept, so "0;;-" gives three
// sections, and an empty format gives one empty section.
QStringList sections(const QString &format)
{
    QStringList r;
    QString cur;
    bool quote = false;
    for (QChar ch : format) {
        if (ch == u'"' || ch == u'\'')
            quote = !quote;
        if (ch == u';' && !quote) {
            r << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    r << cur;
    return r;
}

// Everything before the first unquoted 0 # . , is the prefix. The first other character after the
// digit pattern ends it, and all the rest, digits included, is the suffix. "#,##0.00" means
// grouping on, one required integer digit and exactly two decimals, so 1234.56 becomes "1.234,56".
QString formatNumber(const Decimal &value, const QString &section)
{
    // Split literal prefix/suffix from the digit pattern.
    QString prefix, suffix, pattern;
    bool quote = false, inPattern = false, afterPattern = false;
    for (QChar ch : section) {
        if (ch == u'"' || ch == u'\'') {
            quote = !quote;
            continue;
        }
        const bool digitChar = !quote && (ch == u'0' || ch == u'#' || ch == u'.' || ch == u',');
        if (digitChar && !afterPattern) {
            inPattern = true;
            pattern += ch;
        } else if (!inPattern) {
            prefix += ch;
        } else {
            afterPattern = true;
            suffix += ch;
        }
    }
    const int dot = pattern.indexOf(u'.');
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool thousands = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = minFrac + int(fracPart.count(u'#'));

    // Rounds half away from zero to at most maxFrac places. If rescaled yields nothing, the
    // original value is kept and the check below rounds it instead.
    Decimal v = value.rescaled(std::min(value.scale(), maxFrac), Decimal::Rounding::HalfAwayFromZero)
                    .value_or(value);
    if (v.scale() > maxFrac)
        v = v.rounded(maxFrac);
    QString digits = v.toString(u'.');
    bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    QString ip = digits.section(u'.', 0, 0);
    QString fp = digits.contains(u'.') ? digits.section(u'.', 1) : QString();
    // Pads to the required decimals, then trims trailing zeros only down to that minimum: 1.50
    // under "0.0#" gives fp "5", so the result is "1,5".
    while (fp.size() < minFrac)
        fp += u'0';
    while (fp.size() > minFrac && fp.endsWith(u'0'))
        fp.chop(1);
    // With no required integer digit, a lone zero is dropped, so "#.00" shows 0.5 as ",50".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    if (thousands) {
        QString grouped;
        for (int i = 0; i < ip.size(); ++i) {
            // Puts a dot wherever the number of digits left is a multiple of three: "1234567"
            // becomes "1.234.567".
            if (i > 0 && (ip.size() - i) % 3 == 0)
                grouped += u'.';
            grouped += ip[i];
        }
        ip = grouped;
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += u',' + fp;
    // A negative value that rounded to zero, such as -0.001 under "0.00", loses its sign and shows
    // "0,00".
    if (negative && v.units() == 0)
        negative = false;
    // The sign goes before the prefix: -5 under "R$ 0.00" gives "-R$ 5,00".
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Reads runs of one letter regardless of case; unknown letters and other characters are copied as
// written. An m or mm run right after an hour, with only spaces or colons between, means minutes,
// so "hh:mm" shows minutes while "dd/mm" shows the month.
QString formatDate(const QDateTime &dt, const QString &format)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString out;
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar ch = format[i].toLower();
        int n = 1;
        while (i + n < format.size() && format[i + n].toLower() == ch)
            ++n;
        const QDate d = dt.date();
        const QTime t = dt.time();
        switch (ch.unicode()) {
        case 'd':
            out += n == 1 ? QString::number(d.day())
                   : n == 2 ? QString::asprintf("%02d", d.day())
                   : n == 3 ? br.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                            : br.dayName(d.dayOfWeek());
            break;
        case 'm':
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute());
            else
                out += n == 1 ? QString::number(d.month())
                       : n == 2 ? QString::asprintf("%02d", d.month())
                       : n == 3 ? br.monthName(d.month(), QLocale::ShortFormat)
                                : br.monthName(d.month());
            break;
        // One or two y's give the last two digits (2024 gives "24"); three or more give the full
        // year.
        case 'y': out += n <= 2 ? QString::asprintf("%02d", d.year() % 100) : QString::number(d.year()); break;
        case 'h':
            out += n == 1 ? QString::number(t.hour()) : QString::asprintf("%02d", t.hour());
            afterHour = true;
            // Skips the reset below so that afterHour survives into the next run.
            i += n;
            continue;
        case 'n': out += n == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute()); break;
        case 's': out += n == 1 ? QString::number(t.second()) : QString::asprintf("%02d", t.second()); break;
        default: out += QString(format.mid(i, n));
        }
        if (ch != u' ' && ch != u':')
            afterHour = false;
        i += n;
    }
    return out;
}

} // namespace

QString FormatDisplayValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.userType();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        // A bare date counts as midnight, so hour tokens print zeros.
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (format.isEmpty())
            return type == QMetaType::QDate ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                            : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        return formatDate(dt, format);
    }
    // A time is set on 1899-12-30, so any date tokens in the format print that day.
    if (type == QMetaType::QTime)
        return format.isEmpty() ? value.toTime().toString(QStringLiteral("hh:mm:ss"))
                                : formatDate(QDateTime(QDate(1899, 12, 30), value.toTime()), format);
    std::optional<Decimal> dec;
    // Only these types become Decimal; unsigned 64-bit values, text and anything else return
    // toString below.
    if (value.canConvert<Decimal>() && type == qMetaTypeId<Decimal>())
        dec = value.value<Decimal>();
    else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short
             || type == QMetaType::UInt)
        dec = Decimal::fromInt(value.toLongLong());
    else if (type == QMetaType::Double || type == QMetaType::Float)
        dec = Decimal::fromLongDouble(value.toDouble(), 8, Decimal::Rounding::HalfAwayFromZero);
    if (!dec)
        return value.toString();
    // Without a format, a Decimal 2.50 shows "2,5" and 10.00 shows "10". Text with no comma is
    // untouched, so 100 keeps its zeros.
    if (format.isEmpty()) {
        Decimal v = *dec;
        QString s = v.toString(u',');
        if (s.contains(u',')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u','))
                s.chop(1);
        }
        return s;
    }
    const QStringList secs = sections(format);
    // Zero is tested before the sign. An empty zero or negative section falls through to the first
    // section, which then adds the minus itself.
    if (dec->isZero() && secs.size() > 2 && !secs.at(2).isEmpty())
        return formatNumber(*dec, secs.at(2));
    if (dec->isNegative() && secs.size() > 1 && !secs.at(1).isEmpty()) {
        // The negative section gets the magnitude with no minus, so it must carry its own sign
        // text: "0;(0)" shows -5 as "(5)".
        Decimal pos = Decimal::fromUnits(-dec->units(), dec->scale());
        return formatNumber(pos, secs.at(1));
    }
    return formatNumber(*dec, secs.at(0));
}
