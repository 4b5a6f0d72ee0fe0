/*
 * Turns Firebird result sets read through Qt's SQL driver into data packet field definitions and
 * rows. fieldDefsFromRecord maps each column's type id, scale and length to a FieldDef.
 * fieldValueFromQuery converts one value to fit its definition, and readRows applies it to every
 * remaining row. The definitions must come from the same query's record so the column indexes line
 * up.
 */
#include "server/PacketBuilder.h"

#include "platform/dataset/Decimal.h"

#include <QSqlField>
#include <QSqlQuery>

namespace {

// Firebird's SQL type numbers (without the "may be null" bit).
enum : int {
    SqlVarying = 448,
    SqlText = 452,
    SqlDouble = 480,
    SqlFloat = 482,
    SqlDFloat = 530,
    SqlTimestamp = 510,
    SqlBlob = 520,
    SqlTime = 560,
    SqlDate = 570,
    SqlLong = 496,
    SqlShort = 500,
    SqlInt64 = 580,
    SqlBoolean = 32764
};

// The connection speaks UTF8: the driver reports string lengths in bytes,
// four per character.
constexpr int BytesPerChar = 4;

FieldDef decimalDef(const QString &name, int precision, int scale)
{
    // Scales up to 4 give BCD and larger ones FMTBCD; for example scale 2 gives BCD and scale 6
    // gives FMTBCD.
    return FieldDef::decimal(name, scale > 4 ? FieldType::FMTBCD : FieldType::BCD, precision, scale);
}

} // namespace

FieldDefs fieldDefsFromRecord(const QSqlRecord &record)
{
    FieldDefs defs;
    defs.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const QString name = f.name();
        // Clearing the low bit folds the nullable variant into its type; for example 449 becomes
        // 448, SqlVarying.
        const int sqlType = f.typeID() & ~1;
        const int scale = f.precision(); // the driver reports |scale| here
        FieldDef def;
        switch (sqlType) {
        case SqlShort:
            // An integer column with a scale holds NUMERIC/DECIMAL; its precision is fixed by the
            // storage type: 4, 9 or 18.
            def = scale > 0 ? decimalDef(name, 4, scale) : FieldDef(name, FieldType::SmallInt);
            break;
        case SqlLong:
            def = scale > 0 ? decimalDef(name, 9, scale) : FieldDef(name, FieldType::Integer);
            break;
        case SqlInt64:
            def = scale > 0 ? decimalDef(name, 18, scale) : FieldDef(name, FieldType::LargeInt);
            break;
        case SqlVarying:
            // The byte length is divided into characters, at least 1; for example 40 bytes gives
            // size 10.
            def = FieldDef(name, FieldType::String, qMax(1, int(f.length()) / BytesPerChar));
            break;
        case SqlText:
            def = FieldDef(name, FieldType::FixedChar, qMax(1, int(f.length()) / BytesPerChar));
            def.attributes |= FixedSize;
            break;
        case SqlDouble:
        case SqlFloat:
        case SqlDFloat:
            def = FieldDef(name, FieldType::Float);
            break;
        case SqlTimestamp:
            def = FieldDef(name, FieldType::DateTime);
            break;
        case SqlDate:
            def = FieldDef(name, FieldType::Date);
            break;
        case SqlTime:
            def = FieldDef(name, FieldType::Time);
            break;
        case SqlBlob:
            // Text blobs carry their character set where numbers carry a scale.
            def = FieldDef(name, scale != 0 ? FieldType::Memo : FieldType::Blob);
            break;
        case SqlBoolean:
            def = FieldDef(name, FieldType::Boolean);
            break;
        default:
            // Types not listed above become 255-character strings.
            def = FieldDef(name, FieldType::String, 255);
            break;
        }
        if (f.requiredStatus() == QSqlField::Required)
            def.attributes |= Required;
        defs.push_back(std::move(def));
    }
    return defs;
}

QVariant fieldValueFromQuery(const QSqlQuery &query, int i, const FieldDef &def)
{
    const QVariant v = query.value(i);
    // A null value stays null whatever the field type.
    if (v.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return v.toInt();
    case FieldType::LargeInt:
        return v.toLongLong();
    case FieldType::BCD:
    case FieldType::FMTBCD:
    case FieldType::Currency: {
        // The driver hands exact decimals over as text ("12.5").
        auto d = Decimal::parse(v.toString());
        if (d) {
            if (auto r = d->rescaled(def.scale))
                return QVariant::fromValue(*r);
        }
        if (auto f = Decimal::fromLongDouble(v.toDouble(), def.scale))
            return QVariant::fromValue(*f);
        return QVariant();
    }
    case FieldType::FixedChar:
    case FieldType::String: {
        QString s = v.toString();
        // For example a CHAR(3) holding "AB" arrives padded well past 3 characters and is cut to
        // "AB ".
        if (s.size() > def.size)
            s.truncate(def.size); // CHAR comes padded to its byte length
        return s;
    }
    case FieldType::Memo:
        // A memo may arrive as bytes, which are decoded as UTF-8, or already as a string.
        return v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    case FieldType::Blob:
    case FieldType::Graphic:
        return v.toByteArray();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Date:
        return v.toDate();
    case FieldType::Time:
        return v.toTime();
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::Boolean:
        return v.toBool();
    default:
        return v;
    }
}

void readRows(QSqlQuery &query, const FieldDefs &defs, std::vector<PacketRow> &rows)
{
    // Only columns present in both the query and defs are read; the other slots stay null
    // QVariants from resize.
    const int columns = query.record().count();
    const int n = int(defs.size());
    while (query.next()) {
        PacketRow row;
        row.values.resize(n);
        for (int i = 0; i < n && i < columns; ++i)
            row.values[i] = fieldValueFromQuery(query, i, defs[i]);
        rows.push_back(std::move(row));
    }
}
