#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// Kinds of values a field holds. The numbers are written into packets:
// never renumber, only append.
enum class FieldType : uint8_t {
    Unknown = 0,
    SmallInt = 1,   // int (16 bits)
    Integer = 2,    // int
    LargeInt = 3,   // qlonglong
    AutoInc = 4,    // int, filled by the data base
    Boolean = 5,    // bool
    Float = 6,      // double
    Currency = 7,   // Decimal, scale 4
    BCD = 8,        // Decimal, precision/scale of the definition
    FMTBCD = 9,     // Decimal, precision/scale of the definition
    String = 10,    // QString, at most `size` characters
    FixedChar = 11, // QString, at most `size` characters
    Memo = 12,      // QString, no limit
    Blob = 13,      // QByteArray
    Graphic = 14,   // QByteArray
    Date = 15,      // QDate
    Time = 16,      // QTime
    DateTime = 17,  // QDateTime (local, no zone)
    DataSet = 18    // nested rows; no value of its own
};

// Where a field's value comes from.
enum class FieldKind : uint8_t {
    Data = 0,         // stored, travels in packets
    Calculated = 1,   // computed by the calc-fields event, not stored
    InternalCalc = 2, // computed, kept in the record (sortable), not sent to the server
    Lookup = 3        // looked up in another dataset through key fields
};

// How the server's resolver uses a field.
enum ProviderFlag : uint8_t {
    InUpdate = 0x01, // written by INSERT/UPDATE
    InWhere = 0x02,  // part of the WHERE of an optimistic update
    InKey = 0x04,    // part of the key that finds the row
    Hidden = 0x08    // sent to the client but not shown
};
constexpr uint8_t DefaultProviderFlags = InUpdate | InWhere;

// Attributes of a definition.
enum FieldAttribute : uint8_t {
    Required = 0x01,
    ReadOnly = 0x02,
    FixedSize = 0x04
};

// One column of a dataset or packet: what the server reports for a column
// of a result set, plus nested definitions for a dataset field.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;      // characters for strings, 0 elsewhere
    int precision = 0; // digits of BCD/FMTBCD
    int scale = 0;     // fraction digits of Currency/BCD/FMTBCD
    uint8_t attributes = 0;
    uint8_t providerFlags = DefaultProviderFlags;
    FieldKind kind = FieldKind::Data;
    std::vector<FieldDef> children; // DataSet fields: the nested rows' columns

    FieldDef() = default;
    FieldDef(const QString &n, FieldType t, int sz = 0, bool required = false)
        : name(n), type(t), size(sz), attributes(required ? Required : 0)
    {
        if (t == FieldType::Currency)
            scale = 4, precision = 19;
    }
    static FieldDef decimal(const QString &n, FieldType t, int precision, int scale, bool required = false)
    {
        FieldDef d(n, t, 0, required);
        d.precision = precision;
        d.scale = scale;
        return d;
    }

    bool required() const { return attributes & Required; }
    bool readOnly() const { return attributes & ReadOnly; }
    bool inKey() const { return providerFlags & InKey; }
    bool isDecimal() const
    {
        return type == FieldType::Currency || type == FieldType::BCD || type == FieldType::FMTBCD;
    }
    bool isString() const
    {
        return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo;
    }
    bool isInteger() const
    {
        return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt
            || type == FieldType::AutoInc;
    }
    bool isNumeric() const { return isInteger() || isDecimal() || type == FieldType::Float; }

    bool operator==(const FieldDef &o) const = default;
};

using FieldDefs = std::vector<FieldDef>;

// Index of `name` in `defs` (names compare case-insensitively), -1 if absent.
int indexOfField(const FieldDefs &defs, QStringView name);

// The packet/text name of a type ("string", "bcd", ...) and back.
QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(QStringView name);

// `value` in the form a field of this definition stores: numbers of the
// right C++ type, decimals at the definition's scale (floats round half to
// even), strings cut to their size, dates from text. A null or invalid
// QVariant stays null. Throws DataSetError when the value cannot be
// converted.
QVariant toFieldValue(const FieldDef &def, const QVariant &value);
