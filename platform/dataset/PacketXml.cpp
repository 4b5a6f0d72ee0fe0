#include "platform/dataset/PacketXml.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kDateFormat = QStringLiteral("yyyyMMdd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString kDateTimeFormat = QStringLiteral("yyyyMMdd'T'HH:mm:ss.zzz");

[[noreturn]] void corrupt(const QString &what)
{
    throw DataSetError(QStringLiteral("Pacote de dados XML inválido (%1).").arg(what));
}

QString valueText(const FieldDef &def, const QVariant &raw)
{
    QVariant v = raw;
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
        if (v.metaType() != QMetaType::fromType<Decimal>())
            v = toFieldValue(def, v);
        return v.value<Decimal>().toString();
    case FieldType::Blob:
    case FieldType::Graphic:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldType::Date:
        return toFieldValue(def, v).toDate().toString(kDateFormat);
    case FieldType::Time:
        return toFieldValue(def, v).toTime().toString(kTimeFormat);
    case FieldType::DateTime:
        return toFieldValue(def, v).toDateTime().toString(kDateTimeFormat);
    default:
        return v.toString();
    }
}

QVariant valueFromText(const FieldDef &def, const QString &text)
{
    bool ok = true;
    QVariant v;
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        v = text.toInt(&ok);
        break;
    case FieldType::LargeInt:
        v = text.toLongLong(&ok);
        break;
    case FieldType::Boolean:
        ok = text == u"TRUE" || text == u"FALSE";
        v = text == u"TRUE";
        break;
    case FieldType::Float:
        v = text.toDouble(&ok);
        break;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD: {
        auto d = Decimal::parse(text);
        ok = d.has_value();
        if (ok)
            v = QVariant::fromValue(*d);
        break;
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
        auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(r);
        v = r.decoded;
        break;
    }
    case FieldType::Date: {
        QDate d = QDate::fromString(text, kDateFormat);
        ok = d.isValid();
        v = d;
        break;
    }
    case FieldType::Time: {
        QTime t = QTime::fromString(text, kTimeFormat);
        ok = t.isValid();
        v = t;
        break;
    }
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
        ok = dt.isValid();
        v = dt;
        break;
    }
    default:
        v = text;
        break;
    }
    if (!ok)
        corrupt(QStringLiteral("valor '%1' do campo %2").arg(text, def.name));
    return v;
}

void writeFields(QXmlStreamWriter &w, const FieldDefs &defs)
{
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef &f : defs) {
        w.writeStartElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f.name);
        w.writeAttribute(QStringLiteral("fieldtype"), fieldTypeName(f.type));
        if (f.size)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size));
        if (f.precision)
            w.writeAttribute(QStringLiteral("PRECISION"), QString::number(f.precision));
        if (f.scale)
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.scale));
        if (f.attributes & Required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (f.attributes & ReadOnly)
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (f.attributes & ~(Required | ReadOnly))
            w.writeAttribute(QStringLiteral("ATTRIBUTES"), QString::number(f.attributes));
        if (f.providerFlags != DefaultProviderFlags)
            w.writeAttribute(QStringLiteral("PROVFLAGS"), QString::number(f.providerFlags));
        if (f.kind != FieldKind::Data)
            w.writeAttribute(QStringLiteral("KIND"), QString::number(int(f.kind)));
        if (f.type == FieldType::DataSet)
            writeFields(w, f.children);
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeValues(QXmlStreamWriter &w, const FieldDefs &defs, const std::vector<QVariant> &values)
{
    if (values.size() != defs.size())
        corrupt(QStringLiteral("número de valores"));
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].type != FieldType::DataSet && !values[i].isNull())
            w.writeAttribute(defs[i].name, valueText(defs[i], values[i]));
}

void writeRows(QXmlStreamWriter &w, const FieldDefs &defs, const std::vector<PacketRow> &rows)
{
    for (const PacketRow &r : rows) {
        w.writeStartElement(QStringLiteral("ROW"));
        if (r.status != RowStatus::Unmodified)
            w.writeAttribute(QStringLiteral("RowState"), QString::number(int(r.status)));
        writeValues(w, defs, r.values);
        if ((r.status == RowStatus::Modified || r.status == RowStatus::Deleted) && !r.original.empty()) {
            w.writeStartElement(QStringLiteral("ORIGINAL"));
            writeValues(w, defs, r.original);
            w.writeEndElement();
        }
        size_t k = 0;
        for (const FieldDef &f : defs) {
            if (f.type != FieldType::DataSet)
                continue;
            if (k < r.details.size()) {
                w.writeStartElement(f.name);
                writeRows(w, f.children, r.details[k].rows);
                w.writeEndElement();
            }
            ++k;
        }
        w.writeEndElement();
    }
}

// ---------------------------------------------------------------- reading

FieldDefs readFields(QXmlStreamReader &r)
{
    FieldDefs defs;
    while (r.readNextStartElement()) {
        if (r.name() != u"FIELD")
            corrupt(QStringLiteral("FIELD esperado"));
        const auto a = r.attributes();
        FieldDef f;
        f.name = a.value(QLatin1String("attrname")).toString();
        f.type = fieldTypeFromName(a.value(QLatin1String("fieldtype")));
        if (f.name.isEmpty() || f.type == FieldType::Unknown)
            corrupt(QStringLiteral("campo %1").arg(f.name));
        f.size = a.value(QLatin1String("WIDTH")).toInt();
        f.precision = a.value(QLatin1String("PRECISION")).toInt();
        f.scale = a.value(QLatin1String("DECIMALS")).toInt();
        if (a.hasAttribute(QLatin1String("ATTRIBUTES")))
            f.attributes = uint8_t(a.value(QLatin1String("ATTRIBUTES")).toInt());
        if (a.value(QLatin1String("required")) == u"true")
            f.attributes |= Required;
        if (a.value(QLatin1String("readonly")) == u"true")
            f.attributes |= ReadOnly;
        if (a.hasAttribute(QLatin1String("PROVFLAGS")))
            f.providerFlags = uint8_t(a.value(QLatin1String("PROVFLAGS")).toInt());
        if (a.hasAttribute(QLatin1String("KIND")))
            f.kind = FieldKind(a.value(QLatin1String("KIND")).toInt());
        if (f.isDecimal() && (f.scale < 0 || f.scale > Decimal::MaxScale))
            corrupt(QStringLiteral("escala de %1").arg(f.name));
        bool sawFields = false;
        while (r.readNextStartElement()) {
            if (r.name() == u"FIELDS" && f.type == FieldType::DataSet && !sawFields) {
                f.children = readFields(r);
                sawFields = true;
            } else {
                r.skipCurrentElement();
            }
        }
        defs.push_back(std::move(f));
    }
    return defs;
}

std::vector<QVariant> readValues(const QXmlStreamAttributes &a, const FieldDefs &defs)
{
    std::vector<QVariant> values(defs.size());
    for (const QXmlStreamAttribute &attr : a) {
        if (attr.name() == u"RowState")
            continue;
        int i = indexOfField(defs, attr.name());
        if (i < 0)
            corrupt(QStringLiteral("atributo %1").arg(attr.name()));
        values[size_t(i)] = valueFromText(defs[size_t(i)], attr.value().toString());
    }
    return values;
}

std::vector<PacketRow> readRows(QXmlStreamReader &r, const FieldDefs &defs)
{
    std::vector<int> detailFields;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].type == FieldType::DataSet)
            detailFields.push_back(int(i));
    std::vector<PacketRow> rows;
    while (r.readNextStartElement()) {
        if (r.name() != u"ROW")
            corrupt(QStringLiteral("ROW esperado"));
        PacketRow row;
        const auto a = r.attributes();
        int status = a.hasAttribute(QLatin1String("RowState")) ? a.value(QLatin1String("RowState")).toInt() : 0;
        if (status < 0 || status > 3)
            corrupt(QStringLiteral("RowState"));
        row.status = RowStatus(status);
        row.values = readValues(a, defs);
        while (r.readNextStartElement()) {
            if (r.name() == u"ORIGINAL") {
                row.original = readValues(r.attributes(), defs);
                r.skipCurrentElement();
                continue;
            }
            int i = indexOfField(defs, r.name());
            if (i < 0 || defs[size_t(i)].type != FieldType::DataSet)
                corrupt(QStringLiteral("elemento %1").arg(r.name()));
            if (row.details.empty()) {
                row.details.resize(detailFields.size());
                for (size_t k = 0; k < detailFields.size(); ++k)
                    row.details[k].fields = defs[size_t(detailFields[k])].children;
            }
            size_t k = size_t(std::find(detailFields.begin(), detailFields.end(), i) - detailFields.begin());
            row.details[k].rows = readRows(r, defs[size_t(i)].children);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

QByteArray packetToXml(const DataPacket &packet)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    writeFields(w, packet.fields);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    writeRows(w, packet.fields, packet.rows);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

DataPacket packetFromXml(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    DataPacket p;
    if (!r.readNextStartElement() || r.name() != u"DATAPACKET")
        corrupt(QStringLiteral("DATAPACKET esperado"));
    bool sawMeta = false;
    while (r.readNextStartElement()) {
        if (r.name() == u"METADATA") {
            while (r.readNextStartElement()) {
                if (r.name() == u"FIELDS") {
                    p.fields = readFields(r);
                    sawMeta = true;
                } else {
                    r.skipCurrentElement();
                }
            }
        } else if (r.name() == u"ROWDATA") {
            if (!sawMeta)
                corrupt(QStringLiteral("METADATA esperado"));
            p.rows = readRows(r, p.fields);
        } else {
            r.skipCurrentElement();
        }
    }
    if (r.hasError())
        corrupt(r.errorString());
    return p;
}
