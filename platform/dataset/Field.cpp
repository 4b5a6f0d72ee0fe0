/*
 * A Field reads and writes one column of its ClientDataSet through the set's private state, with
 * m_index mapped through columnOf to a storage column. value() reads the key buffer, the current
 * row or nothing, depending on the state. setValue converts input with toFieldValue and writes the
 * key buffer, the calculated-field row or the edit buffer; for the edit buffer it then runs
 * onValidate with rollback, recalculation, onChange and recordChanged, in that order. Typed
 * getters and setters convert through value() and setValue, and text and displayText use the edit
 * or display format unless onGetText takes over.
 */
#include "platform/dataset/Field.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/ClientDataSetPrivate.h"
#include "platform/dataset/DisplayFormat.h"

Field::Field(ClientDataSet *dataSet, const FieldDef &def) : m_dataSet(dataSet), m_def(def) {}

// An explicit width above zero wins; otherwise string types use their defined size and other types
// a fixed count per type, 10 when unlisted.
int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
        return m_def.size;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 11;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

void Field::setReadOnly(bool readOnly)
{
    // Only the ReadOnly bit changes; all other attribute bits are kept.
    m_def.attributes = readOnly ? (m_def.attributes | ReadOnly) : (m_def.attributes & ~ReadOnly);
}

void Field::setRequired(bool required)
{
    m_def.attributes = required ? (m_def.attributes | Required) : (m_def.attributes & ~Required);
}

// An index outside columnOf, or a column of -1, has no storage and reads as null. In SetKey state,
// unless overrideRow is set, the value comes from the current keyKind's key buffer (null if that
// buffer is too short). Otherwise readRow supplies the row, and a null row also reads as null.
QVariant Field::value() const
{
    const ClientDataSet::Private &d = *m_dataSet->d;
    if (m_index < 0 || size_t(m_index) >= d.columnOf.size())
        return QVariant();
    int col = d.columnOf[size_t(m_index)];
    if (col < 0)
        return QVariant();
    if (d.state == ClientDataSet::State::SetKey && !d.overrideRow)
        return d.keys[d.keyKind].size() > size_t(col) ? d.keys[d.keyKind][size_t(col)] : QVariant();
    const QVariant *row = d.readRow();
    return row ? row[col] : QVariant();
}

// Reads the stored table row, not the edit buffer, so during Edit it returns the value from before
// the edit; in Insert there is no stored row, so it is null.
QVariant Field::oldValue() const
{
    const ClientDataSet::Private &d = *m_dataSet->d;
    int r = d.rec();
    if (r < 0 || !d.table || m_index < 0 || d.state == ClientDataSet::State::Insert)
        return QVariant();
    int col = d.columnOf[size_t(m_index)];
    return col < 0 ? QVariant() : d.table->row(r)[col];
}

void Field::setValue(const QVariant &value)
{
    ClientDataSet::Private &d = *m_dataSet->d;
    using State = ClientDataSet::State;
    int col = m_index >= 0 && size_t(m_index) < d.columnOf.size() ? d.columnOf[size_t(m_index)] : -1;
    if (col < 0 || !d.active)
        throw DataSetError(QStringLiteral("O campo '%1' não pode receber valores agora.").arg(m_def.name));
    if (m_def.type == FieldType::DataSet)
        throw DataSetError(QStringLiteral("O campo '%1' guarda linhas aninhadas, não valores.").arg(m_def.name));
    // In SetKey the value only fills the key buffer and marks it set, with no validation, events
    // or modified flag.
    if (d.state == State::SetKey) {
        d.keys[d.keyKind][size_t(col)] = toFieldValue(m_def, value);
        d.keySet[d.keyKind][size_t(col)] = true;
        return;
    }
    // While calculated fields are computed, writes go straight into the row being calculated.
    if (d.state == State::CalcFields && d.calcRow) {
        d.calcRow[col] = toFieldValue(m_def, value);
        return;
    }
    if (d.state != State::Edit && d.state != State::Insert)
        throw DataSetError(QStringLiteral("%1 não está em edição nem em inclusão.").arg(m_dataSet->objectName()));
    QVariant converted = toFieldValue(m_def, value);
    QVariant &slot = d.buffer[size_t(col)];
    // The old value is kept so that a throwing onValidate leaves the buffer as it was. The
    // exception then propagates, and the modified flag, recalculation and events are all skipped.
    QVariant old = slot;
    slot = converted;
    if (onValidate) {
        try {
            onValidate(*this);
        } catch (...) {
            d.buffer[size_t(col)] = old;
            throw;
        }
    }
    d.modified = true;
    // Recalculation over the edit buffer runs only when a Data-kind field changes.
    if (m_def.kind == FieldKind::Data)
        d.calcRecord(d.buffer.data());
    if (onChange)
        onChange(*this);
    // recordChanged is held back while disableCount is nonzero, but onChange still runs.
    if (d.disableCount == 0)
        emit m_dataSet->recordChanged(this);
}

// Null gives an empty string. Blob and Graphic bytes map one to one onto characters as Latin-1,
// and Time always uses HH:mm:ss.
QString Field::asString() const
{
    QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_def.type) {
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
        return DisplayFormat::formatNumber(v.value<Decimal>(), QString());
    case FieldType::Float:
        return DisplayFormat::formatNumber(v.toDouble(), QString());
    case FieldType::Date:
        return DisplayFormat::formatDate(v.toDate());
    case FieldType::DateTime:
        return DisplayFormat::formatDateTime(v.toDateTime());
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
    case FieldType::Graphic:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

void Field::setAsString(const QString &text)
{
    // Empty text clears non-string fields to null, while string fields store the empty text.
    if (text.isEmpty() && !m_def.isString()) {
        setValue(QVariant());
        return;
    }
    switch (m_def.type) {
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
    case FieldType::Float: {
        auto d = DisplayFormat::parseNumber(text);
        if (!d)
            throw DataSetError(QStringLiteral("'%1' não é um número válido para o campo '%2'.").arg(text, displayLabel()));
        // Float fields store a double, and Currency and the BCD types store the parsed Decimal as
        // it is.
        if (m_def.type == FieldType::Float)
            setValue(d->toDouble());
        else
            setValue(QVariant::fromValue(*d));
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // Date and DateTime fields both parse a full date-time and pass it to setValue.
        QDateTime dt = DisplayFormat::parseDateTime(text);
        if (!dt.isValid())
            throw DataSetError(QStringLiteral("'%1' não é uma data válida para o campo '%2'.").arg(text, displayLabel()));
        setValue(dt);
        return;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        bool ok = false;
        // Surrounding spaces are trimmed, and any other non-numeric text throws DataSetError.
        qlonglong v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' não é um número inteiro válido para o campo '%2'.")
                                   .arg(text, displayLabel()));
        setValue(v);
        return;
    }
    default:
        setValue(text);
    }
}

int Field::asInteger() const
{
    QVariant v = value();
    if (v.isNull())
        return 0;
    if (isDecimal())
        return int(v.value<Decimal>().rounded(0).units());
    if (m_def.type == FieldType::Float)
        return int(std::llround(v.toDouble()));
    // String fields must hold an integer after trimming, or DataSetError is thrown; null always
    // gives 0.
    if (m_def.isString()) {
        bool ok = false;
        int i = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' não é um número inteiro válido.").arg(v.toString()));
        return i;
    }
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    QVariant v = value();
    if (v.isNull())
        return 0;
    if (isDecimal())
        return v.value<Decimal>().rounded(0).units();
    if (m_def.type == FieldType::Float)
        return std::llround(v.toDouble());
    return v.toLongLong();
}

double Field::asFloat() const
{
    // Goes through asExtended, so string fields are parsed the same way and a failed parse throws.
    return double(asExtended());
}

long double Field::asExtended() const
{
    QVariant v = value();
    if (v.isNull())
        return 0;
    if (isDecimal())
        return v.value<Decimal>().toLongDouble();
    if (m_def.isString()) {
        auto d = DisplayFormat::parseNumber(v.toString());
        if (!d)
            throw DataSetError(QStringLiteral("'%1' não é um número válido.").arg(v.toString()));
        return d->toLongDouble();
    }
    return v.toDouble();
}

void Field::setAsExtended(long double v)
{
    if (isDecimal()) {
        // Currency always uses four decimal places, and other decimal types use the field's scale,
        // with ties going to the even digit. A null result from fromLongDouble is reported as out
        // of range.
        int scale = m_def.type == FieldType::Currency ? 4 : m_def.scale;
        auto d = Decimal::fromLongDouble(v, scale, Decimal::Rounding::HalfEven);
        if (!d)
            throw DataSetError(QStringLiteral("Valor fora dos limites do campo '%1'.").arg(displayLabel()));
        setValue(QVariant::fromValue(*d));
    } else {
        setValue(double(v));
    }
}

Decimal Field::asDecimal() const
{
    QVariant v = value();
    if (v.isNull())
        return Decimal();
    if (isDecimal())
        return v.value<Decimal>();
    // Floats go through DisplayFormat::fromDouble and integers through fromInt, while null gives a
    // default Decimal.
    if (m_def.type == FieldType::Float)
        return DisplayFormat::fromDouble(v.toDouble());
    if (m_def.isString()) {
        auto d = DisplayFormat::parseNumber(v.toString());
        if (!d)
            throw DataSetError(QStringLiteral("'%1' não é um número válido.").arg(v.toString()));
        return *d;
    }
    return Decimal::fromInt(v.toLongLong());
}

bool Field::asBoolean() const
{
    QVariant v = value();
    if (v.isNull())
        return false;
    if (m_def.isString()) {
        QString t = v.toString().trimmed();
        // Only trimmed text true, 1 or S, in any case, counts as true, so text such as yes is
        // false.
        return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" || t.compare(u"S", Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    QVariant v = value();
    // A value stored as a QDateTime gives its date part, so date and date-time columns read alike.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QTime Field::asTime() const
{
    QVariant v = value();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time();
    return v.toTime();
}

QDateTime Field::asDateTime() const
{
    QVariant v = value();
    // A plain QDate becomes that day at midnight.
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QByteArray Field::asBytes() const
{
    QVariant v = value();
    // Text values are encoded as UTF-8 bytes.
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// An engaged empty string stands for null, while std::nullopt means this type has no formatting
// here and the caller must fall back. Integers print plainly with an empty format and go through
// an exact Decimal otherwise.
std::optional<QString> formatFieldValue(FieldType type, const QVariant &v, const QString &format)
{
    if (v.isNull())
        return QString();
    switch (type) {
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
    default:
        return std::nullopt;
    }
}

static QString formatted(const Field &f, const QString &format)
{
    // Types formatFieldValue does not handle fall back to asString, ignoring the format.
    if (auto text = formatFieldValue(f.dataType(), f.value(), format))
        return *text;
    return f.asString();
}

QString Field::text() const
{
    // An onGetText hook takes over completely: it receives asString's text with false here and
    // true in displayText, and may rewrite it. The const_cast lets the hook take a mutable Field.
    if (onGetText) {
        QString t = asString();
        onGetText(const_cast<Field &>(*this), t, false);
        return t;
    }
    return formatted(*this, m_editFormat);
}

QString Field::displayText() const
{
    if (onGetText) {
        QString t = asString();
        onGetText(const_cast<Field &>(*this), t, true);
        return t;
    }
    return formatted(*this, m_displayFormat);
}

void Field::setText(const QString &text)
{
    // onSetText replaces the whole parse; without it, setAsString converts the text and may throw
    // DataSetError.
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    setAsString(text);
}
