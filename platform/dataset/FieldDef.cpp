/*
 * Converts any QVariant into the exact C++ type each FieldType stores, and maps types to and from
 * their packet names. toFieldValue dispatches on the definition's type: integer types go through
 * toWhole, decimal types through toDecimal (which reuses toWhole for integral input), and numeric
 * text passes through numericText first. Every failure throws DataSetError, through invalid when
 * the value cannot be read as the type at all and through outOfRange when it was read but does not
 * fit; both messages name the field.
 */
#include "platform/dataset/FieldDef.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <limits>

// Linear scan that returns the first match, so when two names differ only in case the earlier
// definition wins.
int indexOfField(const FieldDefs &defs, QStringView name)
{
    for (size_t i = 0; i < defs.size(); ++i)
        if (QStringView(defs[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

struct TypeName
{
    FieldType type;
    const char16_t *name;
};

// Names as they appear in packets; stable.
constexpr TypeName kTypeNames[] = {
    {FieldType::Unknown, u"unknown"},   {FieldType::SmallInt, u"i2"},
    {FieldType::Integer, u"i4"},        {FieldType::LargeInt, u"i8"},
    {FieldType::AutoInc, u"autoinc"},   {FieldType::Boolean, u"boolean"},
    {FieldType::Float, u"r8"},          {FieldType::Currency, u"currency"},
    {FieldType::BCD, u"bcd"},           {FieldType::FMTBCD, u"fmtbcd"},
    {FieldType::String, u"string"},     {FieldType::FixedChar, u"fixedchar"},
    {FieldType::Memo, u"memo"},         {FieldType::Blob, u"bin.hex"},
    {FieldType::Graphic, u"graphic"},   {FieldType::Date, u"date"},
    {FieldType::Time, u"time"},         {FieldType::DateTime, u"datetime"},
    {FieldType::DataSet, u"nested"},
};

[[noreturn]] void invalid(const FieldDef &def, const QVariant &value)
{
    throw DataSetError(QStringLiteral("'%1' não é um valor válido para o campo '%2'.")
                           .arg(value.toString(), def.name));
}

[[noreturn]] void outOfRange(const FieldDef &def, const QVariant &value)
{
    throw DataSetError(QStringLiteral("O valor %1 está fora dos limites do campo '%2'.")
                           .arg(value.toString(), def.name));
}

// Text of a number with '.' as the decimal point: "1.234,56" (decimal
// comma, thousands dot) and "1234.56" both read as 1234.56.
QString numericText(const QString &text)
{
    QString t = text.trimmed();
    // A comma marks Brazilian notation, so every dot is a thousands separator and is removed; text
    // without a comma is left alone, so "1.234" reads as 1.234, not 1234.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    return t;
}

bool isDecimal(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

// A whole number from any numeric or textual value.
qint64 toWhole(const FieldDef &def, const QVariant &value)
{
    // Signed integral types pass straight through; unsigned 64-bit ones must first fit in qint64.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            outOfRange(def, value);
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = value.toDouble();
        // The bounds are ±2^63, the qint64 range, with the upper one excluded because 2^63 itself
        // does not fit. Inside it llround rounds half away from zero, so 2.5 gives 3 and -2.5
        // gives -3.
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
            outOfRange(def, value);
        return qint64(std::llround(d));
    }
    default:
        break;
    }
    if (isDecimal(value)) {
        // Rescaling to 0 fraction digits leaves a whole number in units(); an empty result means
        // it did not fit.
        auto r = value.value<Decimal>().rescaled(0, Decimal::Rounding::HalfAwayFromZero);
        if (!r)
            outOfRange(def, value);
        return r->units();
    }
    // Anything else is read as text by toLongLong, which accepts no fraction or separators: "12"
    // gives 12, but "12.0" or "1.200" throw invalid.
    bool ok = false;
    QString text = value.toString().trimmed();
    qint64 v = text.toLongLong(&ok);
    if (!ok)
        invalid(def, value);
    return v;
}

Decimal toDecimal(const FieldDef &def, const QVariant &value)
{
    // Currency is always kept at 4 fraction digits, whatever the definition's scale; the other
    // decimal types use their scale, clamped to what Decimal supports.
    int scale = def.type == FieldType::Currency ? 4 : std::clamp(def.scale, 0, Decimal::MaxScale);
    std::optional<Decimal> d;
    if (isDecimal(value)) {
        d = value.value<Decimal>().rescaled(scale, Decimal::Rounding::HalfEven);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            d = Decimal::fromLongDouble(value.toDouble(), scale, Decimal::Rounding::HalfEven);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Integral input is made whole by toWhole first, so a bool becomes 0 or 1; an
            // overflow_error from fromInt is turned into the field's out-of-range error.
            try {
                d = Decimal::fromInt(toWhole(def, value), scale);
            } catch (const std::overflow_error &) {
                outOfRange(def, value);
            }
            break;
        default: {
            if (value.metaType() == QMetaType::fromType<long double>()) {
                d = Decimal::fromLongDouble(value.value<long double>(), scale, Decimal::Rounding::HalfEven);
                break;
            }
            // Text and any type not listed above is parsed after numericText, with '.' as the
            // point, and then rounded half to even at the scale.
            auto parsed = Decimal::parse(numericText(value.toString()), u'.');
            if (!parsed)
                invalid(def, value);
            d = parsed->rescaled(scale, Decimal::Rounding::HalfEven);
        }
        }
    }
    // An empty result from conversion or rescaling means the value does not fit in a Decimal at
    // this scale.
    if (!d)
        outOfRange(def, value);
    // precision counts all digits, fraction included, so the unscaled units must stay below
    // 10^precision: with precision 5 and scale 2, 999.99 (units 99999) passes and 1000.00 (units
    // 100000) fails. Precision 0, or 19 and up, skips the check, since 10^19 does not fit in
    // int64_t.
    if (def.precision > 0 && def.precision < 19) {
        int64_t limit = 1;
        for (int i = 0; i < def.precision; ++i)
            limit *= 10;
        if (d->units() >= limit || d->units() <= -limit)
            outOfRange(def, value);
    }
    return *d;
}

} // namespace

// Unlisted types fall back to "unknown", the same name Unknown has.
QString fieldTypeName(FieldType type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QString::fromUtf16(t.name);
    return QStringLiteral("unknown");
}

// Matching ignores case; an unrecognised name gives Unknown rather than an error.
FieldType fieldTypeFromName(QStringView name)
{
    for (const auto &t : kTypeNames)
        if (name.compare(QStringView(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    return FieldType::Unknown;
}

QVariant toFieldValue(const FieldDef &def, const QVariant &value)
{
    // Null and invalid input is handled before the type switch, so clearing works for every field
    // type.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::SmallInt: {
        qint64 v = toWhole(def, value);
        // The range is that of a signed 16-bit integer, but the value is stored as int.
        if (v < -32768 || v > 32767)
            outOfRange(def, value);
        return QVariant(int(v));
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 v = toWhole(def, value);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            outOfRange(def, value);
        return QVariant(int(v));
    }
    case FieldType::LargeInt:
        return QVariant(qlonglong(toWhole(def, value)));
    case FieldType::Boolean:
        // Only text is parsed strictly: "true"/"1" and "false"/"0", in any case and trimmed; other
        // text such as "yes" throws. Non-text values use QVariant's own toBool.
        if (value.metaType().id() == QMetaType::QString) {
            QString t = value.toString().trimmed();
            if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1")
                return QVariant(true);
            if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0")
                return QVariant(false);
            invalid(def, value);
        }
        return QVariant(value.toBool());
    case FieldType::Float: {
        if (isDecimal(value))
            return QVariant(value.value<Decimal>().toDouble());
        if (value.metaType() == QMetaType::fromType<long double>())
            return QVariant(double(value.value<long double>()));
        // Text goes through numericText, so "1.234,56" stores 1234.56.
        if (value.metaType().id() == QMetaType::QString) {
            bool ok = false;
            double d = numericText(value.toString()).toDouble(&ok);
            if (!ok)
                invalid(def, value);
            return QVariant(d);
        }
        bool ok = false;
        double d = value.toDouble(&ok);
        if (!ok)
            invalid(def, value);
        return QVariant(d);
    }
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
        return QVariant::fromValue(toDecimal(def, value));
    case FieldType::String:
    case FieldType::FixedChar: {
        // Decimals become text through Decimal::toString. A size of 0 means no limit, and longer
        // text is cut silently rather than refused.
        QString s = isDecimal(value) ? value.value<Decimal>().toString() : value.toString();
        if (def.size > 0 && s.size() > def.size)
            s.truncate(def.size);
        return QVariant(s);
    }
    case FieldType::Memo:
        // Bytes are read as UTF-8; Blob and Graphic do the reverse below and encode text as UTF-8.
        if (value.metaType().id() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(value.toByteArray()));
        return QVariant(value.toString());
    case FieldType::Blob:
    case FieldType::Graphic:
        if (value.metaType().id() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return QVariant(value.toByteArray());
    case FieldType::Date: {
        // Text must be an ISO date; any other form, or a type that does not convert, ends as an
        // invalid date and throws.
        QDate d;
        if (value.metaType().id() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (value.metaType().id() == QMetaType::QString)
            d = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        else
            d = value.toDate();
        if (!d.isValid())
            invalid(def, value);
        return QVariant(d);
    }
    case FieldType::Time: {
        QTime t;
        if (value.metaType().id() == QMetaType::QDateTime)
            t = value.toDateTime().time();
        else if (value.metaType().id() == QMetaType::QString)
            t = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        else
            t = value.toTime();
        if (!t.isValid())
            invalid(def, value);
        return QVariant(t);
    }
    case FieldType::DateTime: {
        // A bare date becomes midnight of that day.
        QDateTime dt;
        if (value.metaType().id() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.metaType().id() == QMetaType::QString)
            dt = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        else
            dt = value.toDateTime();
        if (!dt.isValid())
            invalid(def, value);
        // Local wall-clock time, the way the data base keeps it.
        if (dt.timeSpec() != Qt::LocalTime)
            dt = QDateTime(dt.date(), dt.time());
        return QVariant(dt);
    }
    case FieldType::DataSet:
        // Dataset fields hold no value of their own, so anything assigned to them is stored as
        // null.
        return QVariant();
    case FieldType::Unknown:
        break;
    }
    // Unknown types keep the value unchanged.
    return value;
}
