/*
 * Gives the text a field shows for any value: formatFieldValue is tried first for the field's
 * type; when it gives no text, a string or fixed-char field with an edit mask formats the value
 * through that mask, and every other case uses QVariant's own text.
 */
#include "platform/widgets/CellText.h"

#include "platform/dataset/DisplayFormat.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/EditMask.h"

QString CellText(const Field &f, const QVariant &v, const QString &format)
{
    if (auto text = formatFieldValue(f.dataType(), v, format))
        return *text;
    switch (f.dataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
        if (!f.editMask().isEmpty())
            return EditMask::fromPattern(f.editMask()).format(v.toString());
        return v.toString();
    default:
        return v.toString();
    }
}
