#pragma once

#include <QString>
#include <QVariant>

class Field;

// The text a field shows for a value of any row (not only the current one):
// numbers and dates through `format` as the field formats its own value,
// strings through the field's edit mask when it drops its literals.
QString CellText(const Field &field, const QVariant &value, const QString &format);
