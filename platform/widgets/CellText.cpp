#include "platform/widgets/CellText.h"

#include "platform/dataset/DisplayFormat.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/EditMask.h"

QString CellText(const Field &f, const QVariant &v, const QString &format)
{
    if (v.isNull())
        return QString();
    switch (f.dataType()) {
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
        return DisplayFormat::formatNumber(v.value<Decimal>(), format);
    case FieldType::Float:
        return DisplayFormat::formatNumber(v.toDouble(), format);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return format.isEmpty() ? QString::number(v.toLongLong())
                                : DisplayFormat::formatNumber(Decimal::fromInt(v.toLongLong()), format);
    case FieldType::Date:
        return DisplayFormat::formatDate(v.toDate(), format);
    case FieldType::DateTime:
        return DisplayFormat::formatDateTime(v.toDateTime(), format);
    case FieldType::String:
    case FieldType::FixedChar:
        if (!f.editMask().isEmpty())
            return EditMask::fromPattern(f.editMask()).format(v.toString());
        return v.toString();
    default:
        return v.toString();
    }
}
