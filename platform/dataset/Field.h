#pragma once

#include "platform/dataset/Decimal.h"
#include "platform/dataset/FieldDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>

class ClientDataSet;

// A column of a dataset seen through its cursor: reads and writes the
// current record (or the key buffer in set-key state). Owned by its dataset.
class Field
{
public:
    using Handler = std::function<void(Field &)>;
    // text: what to show; displayText: true for showing, false for editing.
    using GetTextHandler = std::function<void(Field &, QString &text, bool displayText)>;
    using SetTextHandler = std::function<void(Field &, const QString &text)>;

    Field(ClientDataSet *dataSet, const FieldDef &def);

    ClientDataSet *dataSet() const { return m_dataSet; }
    const FieldDef &def() const { return m_def; }
    const QString &fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    FieldKind fieldKind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    int precision() const { return m_def.precision; }
    int scale() const { return m_def.scale; }
    int index() const { return m_index; }
    bool isDecimal() const { return m_def.isDecimal(); }
    bool isCalculated() const { return m_def.kind != FieldKind::Data; }

    // Presentation and rules (set by the windows).
    QString displayLabel() const { return m_label.isEmpty() ? m_def.name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    const QString &editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    const QString &editMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool readOnly() const { return m_def.readOnly(); }
    void setReadOnly(bool readOnly);
    bool required() const { return m_def.required(); }
    void setRequired(bool required);
    uint8_t providerFlags() const { return m_def.providerFlags; }
    void setProviderFlags(uint8_t flags) { m_def.providerFlags = flags; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The value of the current record; a null QVariant is NULL.
    QVariant value() const;
    void setValue(const QVariant &value); // converted with toFieldValue
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }

    // The value before the current edit (the record as stored).
    QVariant oldValue() const;

    QString asString() const;
    void setAsString(const QString &text);
    int asInteger() const;
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    void setAsLargeInt(qint64 v) { setValue(v); }
    double asFloat() const;
    void setAsFloat(double v) { setValue(v); }
    long double asExtended() const;
    void setAsExtended(long double v);
    Decimal asDecimal() const; // 0 for null
    void setAsDecimal(const Decimal &v) { setValue(QVariant::fromValue(v)); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(v); }
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &v) { setValue(v); }
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray &v) { setValue(v); }

    // Text for editing and for showing (through onGetText when set; numbers
    // with the display format, Brazilian separators).
    QString text() const;
    QString displayText() const;
    // Assigns typed text (through onSetText when set).
    void setText(const QString &text);

    // Look-up fields: the value of lookupResultField in lookupDataSet at the
    // row whose lookupKeyFields equal this dataset's keyFields.
    ClientDataSet *lookupDataSet = nullptr;
    QString keyFields;
    QString lookupKeyFields;
    QString lookupResultField;

    // DataSet fields: the detail dataset that shows this field's rows.
    ClientDataSet *nestedDataSet() const { return m_nested; }

    Handler onValidate;   // before a new value is stored (throw to refuse)
    Handler onChange;     // after a new value is stored
    GetTextHandler onGetText;
    SetTextHandler onSetText;

private:
    friend class ClientDataSet;
    ClientDataSet *m_dataSet;
    FieldDef m_def;
    int m_index = -1;
    QString m_label;
    int m_displayWidth = 0;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_editMask;
    bool m_visible = true;
    int m_tag = 0;
    ClientDataSet *m_nested = nullptr;
};

// A value of a number or date field through its display or edit format ("" for
// null); empty for the other types, which show their value as text. Grids use
// it for rows other than the current one.
std::optional<QString> formatFieldValue(FieldType type, const QVariant &value, const QString &format);
