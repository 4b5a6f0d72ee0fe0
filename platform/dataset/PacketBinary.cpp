/*
 * Converts packets and dataset tables to and from a compact binary form, and back again. The form
 * is a five-byte header, then field definitions written recursively, then a row count with each
 * row's status byte, tagged values, optional originals and the nested rows of each DataSet column.
 * Writer appends to one growable buffer, which it either returns whole or flushes in pieces to a
 * QIODevice. Reader walks a byte range with bounds checks and throws DataSetError on anything
 * malformed. Writer::value and Reader::value must agree on each type's encoding. decodeTable first
 * tries a scan that only records row offsets and leaves decoding to PackedRows.
 */
#include "platform/dataset/PacketBinary.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/PacketReading.h"
#include "platform/dataset/RecordTable.h"

#include <QCborValue>
#include <QIODevice>
#include <QDateTime>

#include <cstring>

namespace PacketBinary {

namespace {

// Written at the start of every packet and checked by isBinary.
constexpr char kMagic[4] = {'Z', 'D', 'P', 'K'};
// Lets a DateTime be stored as one integer: Julian day times this value, plus the milliseconds
// into the day.
constexpr qint64 kMsPerDay = 86400000;

// Value tags: 0 is null; the others depend on the field's type.
enum : uint8_t { Null = 0, Plain = 1, Other = 2, Generic = 3 };

// Marked noreturn so readers such as varint() can end on a call to it without a return value. The
// argument names the part that failed.
[[noreturn]] void corrupt(const char *what)
{
    throw DataSetError(QStringLiteral("Pacote de dados inválido (%1).").arg(QLatin1String(what)));
}

// Currency always uses scale 4, and other decimals use the declared scale. A value at this scale
// is written with the Plain tag and no scale byte, and the reader takes the scale from here.
int decimalScale(const FieldDef &def)
{
    return def.type == FieldType::Currency ? 4 : def.scale;
}

// ---------------------------------------------------------------- writing

class Writer
{
public:
    // With a sink, the bytes go out in pieces of a megabyte (a file is
    // written without the whole packet in memory); without, take() has them.
    explicit Writer(QIODevice *sink = nullptr) : m_sink(sink)
    {
        // A sink gets a one-megabyte buffer that is reused after each flush. An in-memory writer
        // starts at 64 KiB and grows.
        m_buf.resize(sink ? 1 << 20 : 1 << 16);
        // The header sits in the buffer's first five bytes, which is why m_size starts at 5. With
        // a sink, the header goes out with the first flush.
        std::memcpy(m_buf.data(), kMagic, 4);
        m_buf.data()[4] = char(Version);
    }

    // Trims the buffer to the bytes written and moves it out, leaving the writer empty, so it is
    // called once at the end.
    QByteArray take()
    {
        m_buf.resize(qsizetype(m_size));
        return std::move(m_buf);
    }

    // m_sink is dereferenced whenever bytes are pending, so this is only for writers built with a
    // sink. Resetting m_size lets the next bytes start again at the front of the same buffer.
    void flush()
    {
        if (m_size && m_sink->write(m_buf.constData(), qint64(m_size)) != qint64(m_size))
            throw DataSetError(QStringLiteral("Não foi possível gravar os dados: %1").arg(m_sink->errorString()));
        m_size = 0;
    }

    // Each entry is the name (tagged like a text value), the type, size, precision, scale,
    // attributes, provider flags and kind. A DataSet field's children follow straight after its
    // own entry, which is the order Reader::fields expects.
    void fields(const FieldDefs &defs)
    {
        varint(defs.size());
        for (const FieldDef &f : defs) {
            text(f.name);
            byte(uint8_t(f.type));
            varint(uint64_t(f.size));
            varint(uint64_t(f.precision));
            varint(uint64_t(f.scale));
            byte(f.attributes);
            byte(f.providerFlags);
            byte(uint8_t(f.kind));
            if (f.type == FieldType::DataSet)
                fields(f.children);
        }
    }

    // Layout per row: status, values of the non-DataSet columns, then for Modified or Deleted a
    // flag byte and optional originals, then one nested row list per DataSet column in definition
    // order.
    void packetRows(const FieldDefs &defs, const std::vector<PacketRow> &rows)
    {
        varint(rows.size());
        for (const PacketRow &r : rows) {
            // Refused rather than read, because values() walks defs.size() entries of the vector.
            if (r.values.size() != defs.size())
                corrupt("número de valores");
            byte(uint8_t(r.status));
            values(defs, r.values.data());
            // Only these two statuses carry the originals flag. Reader::packetRows and tableRows
            // test the same statuses, so the byte stream stays aligned.
            if (r.status == RowStatus::Modified || r.status == RowStatus::Deleted) {
                bool has = !r.original.empty();
                if (has && r.original.size() != defs.size())
                    corrupt("número de valores originais");
                byte(has);
                if (has)
                    values(defs, r.original.data());
            }
            size_t k = 0;
            for (const FieldDef &f : defs) {
                if (f.type != FieldType::DataSet)
                    continue;
                // A row with fewer detail packets than DataSet columns still gets an empty list
                // (count 0), so the reader finds one list per column.
                if (k < r.details.size())
                    packetRows(f.children, r.details[k].rows);
                else
                    varint(0);
                ++k;
            }
        }
    }

    // Data columns of a table, in the order dataFieldDefs gives them.
    void tableRows(const RecordTable &t)
    {
        // Column indexes are collected once so that each row writes only Data columns, matching
        // the definitions encode() wrote.
        const FieldDefs &cols = *t.columns;
        std::vector<int> data;
        for (int c = 0; c < t.stride; ++c)
            if (cols[size_t(c)].kind == FieldKind::Data)
                data.push_back(c);
        // Dead records are skipped, but the count comes before the rows, so it is taken in a first
        // pass.
        size_t live = 0;
        for (int rec : t.order)
            live += !t.meta[size_t(rec)].dead;
        varint(live);
        for (int rec : t.order) {
            const RecordTable::Meta &m = t.meta[size_t(rec)];
            if (m.dead)
                continue;
            byte(uint8_t(m.status));
            tableValues(cols, data, t.row(rec));
            if (m.status == RowStatus::Modified || m.status == RowStatus::Deleted) {
                // A non-negative original is the row index of the saved values in originals, which
                // is a flat array of stride cells per row.
                byte(m.original >= 0);
                if (m.original >= 0)
                    tableValues(cols, data, t.originals.data() + size_t(m.original) * size_t(t.stride));
            }
            // Nested tables are stored per record, detailColumns.size() of them, at rec *
            // detailColumns.size() + k.
            for (int k = 0; k < t.detailCount(); ++k)
                tableRows(*t.nested[size_t(rec) * t.detailColumns.size() + size_t(k)]);
        }
    }

private:
    // DataSet columns have no value of their own; their rows are written after the values.
    void values(const FieldDefs &defs, const QVariant *v)
    {
        for (size_t i = 0; i < defs.size(); ++i)
            if (defs[i].type != FieldType::DataSet)
                value(defs[i], v[i]);
    }

    // Walks only the Data column indexes from tableRows, reading cells from a row of stride
    // QVariants.
    void tableValues(const FieldDefs &cols, const std::vector<int> &data, const QVariant *row)
    {
        for (int c : data)
            if (cols[size_t(c)].type != FieldType::DataSet)
                value(cols[size_t(c)], row[c]);
    }

    // Without a sink, the buffer grows to at least double its size. With a sink, pending bytes are
    // flushed first, and the buffer only grows for a single piece larger than it. For example, 64
    // KiB in memory with 65530 used and n = 10 grows the buffer to 128 KiB.
    void ensure(size_t n)
    {
        if (m_size + n <= size_t(m_buf.size()))
            return;
        if (m_sink) {
            flush();
            if (n <= size_t(m_buf.size()))
                return;
        }
        m_buf.resize(qsizetype(std::max(m_size + n, size_t(m_buf.size()) * 2)));
    }

    void byte(uint8_t b)
    {
        ensure(1);
        m_buf.data()[m_size++] = char(b);
    }

    // Seven bits per byte, low bits first, with 0x80 marking that more bytes follow. A 64-bit
    // value needs at most 10 bytes, hence ensure(10). Example: 300 becomes 0xAC 0x02.
    void varint(uint64_t v)
    {
        ensure(10);
        char *p = m_buf.data() + m_size;
        while (v >= 0x80) {
            *p++ = char(uint8_t(v) | 0x80);
            v >>= 7;
        }
        *p++ = char(v);
        m_size = size_t(p - m_buf.data());
    }

    // Maps signed values to unsigned so small magnitudes stay short: 0→0, −1→1, 1→2, −2→3. v >> 63
    // is all ones for negatives.
    void zigzag(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

    void raw(const void *data, size_t n)
    {
        ensure(n);
        std::memcpy(m_buf.data() + m_size, data, n);
        m_size += n;
    }

    // When every UTF-16 unit is below 0x100, the text is written as Plain with one byte per unit.
    // Otherwise it is written as Other with the raw UTF-16 units in host byte order. The count is
    // in units, not bytes, in both cases.
    void text(const QString &s)
    {
        const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
        const size_t n = size_t(s.size());
        bool latin1 = true;
        for (size_t i = 0; i < n && latin1; ++i)
            latin1 = u[i] < 0x100;
        if (latin1) {
            byte(Plain);
            varint(n);
            // ensure may reallocate or flush, so the write pointer is taken only after it.
            ensure(n);
            char *p = m_buf.data() + m_size;
            for (size_t i = 0; i < n; ++i)
                p[i] = char(u[i]);
            m_size += n;
        } else {
            byte(Other);
            varint(n);
            raw(u, n * 2);
        }
    }

    // Null is the single tag byte for every type. Each case writes only when the variant already
    // holds the field's native type; otherwise it breaks out of the switch, and the value is
    // converted with toFieldValue and written again.
    void value(const FieldDef &def, const QVariant &v)
    {
        if (v.isNull()) {
            byte(Null);
            return;
        }
        const int id = v.metaType().id();
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            if (id != QMetaType::Int)
                break;
            byte(Plain);
            zigzag(*static_cast<const int *>(v.constData()));
            return;
        case FieldType::LargeInt:
            if (id != QMetaType::LongLong)
                break;
            byte(Plain);
            zigzag(*static_cast<const qlonglong *>(v.constData()));
            return;
        case FieldType::Boolean:
            if (id != QMetaType::Bool)
                break;
            // A boolean is only its tag: Other for true, Plain for false, with no payload.
            byte(*static_cast<const bool *>(v.constData()) ? Other : Plain);
            return;
        case FieldType::Float:
            if (id != QMetaType::Double)
                break;
            byte(Plain);
            // The eight bytes of the double in host byte order, copied back by Reader::value.
            raw(v.constData(), 8);
            return;
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD: {
            if (v.metaType() != QMetaType::fromType<Decimal>())
                break;
            const Decimal &d = *static_cast<const Decimal *>(v.constData());
            // At the field's default scale only the units follow. At another scale, the Other tag
            // and a scale byte come first. For example, a Currency value at scale 2 writes Other,
            // 2, then zigzag(units).
            if (d.scale() == decimalScale(def)) {
                byte(Plain);
            } else {
                byte(Other);
                byte(uint8_t(d.scale()));
            }
            zigzag(d.units());
            return;
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            if (id != QMetaType::QString)
                break;
            text(*static_cast<const QString *>(v.constData()));
            return;
        case FieldType::Blob:
        case FieldType::Graphic: {
            if (id != QMetaType::QByteArray)
                break;
            const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
            byte(Plain);
            varint(size_t(b.size()));
            raw(b.constData(), size_t(b.size()));
            return;
        }
        case FieldType::Date:
            if (id != QMetaType::QDate)
                break;
            byte(Plain);
            // Julian days can be negative, so they are zigzag-encoded.
            zigzag(static_cast<const QDate *>(v.constData())->toJulianDay());
            return;
        case FieldType::Time:
            if (id != QMetaType::QTime)
                break;
            byte(Plain);
            // Milliseconds since midnight are never negative, so a plain varint suffices.
            varint(uint64_t(static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay()));
            return;
        case FieldType::DateTime: {
            if (id != QMetaType::QDateTime)
                break;
            const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
            byte(Plain);
            // Only the date and the clock time are kept. Example: day 2451545 at 12:00 gives
            // 2451545 × 86400000 + 43200000.
            zigzag(dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay());
            return;
        }
        default: {
            // Types without a form of their own go out as Qt's CBOR encoding, length-prefixed
            // under the Generic tag. The reader accepts Generic for any field type before its
            // switch.
            QByteArray cbor = QCborValue::fromVariant(v).toCbor();
            byte(Generic);
            varint(size_t(cbor.size()));
            raw(cbor.constData(), size_t(cbor.size()));
            return;
        }
        }
        // Not in the field's own form: store what the field would hold.
        value(def, toFieldValue(def, v));
    }

    // Null for in-memory writing, which take() then returns.
    QIODevice *m_sink;
    QByteArray m_buf;
    // Starts past the five header bytes written by the constructor.
    size_t m_size = 5;
};

// ---------------------------------------------------------------- reading

class Reader
{
public:
    // isBinary checks the magic and a length of at least five, so m_p[4] below is in range.
    explicit Reader(const QByteArray &bytes)
        : m_p(reinterpret_cast<const uint8_t *>(bytes.constData())), m_end(m_p + bytes.size())
    {
        if (!isBinary(bytes))
            corrupt("cabeçalho");
        // Only the exact version this code writes is accepted.
        if (m_p[4] != Version)
            throw DataSetError(QStringLiteral("Versão de pacote de dados não suportada."));
        m_p += 5;
    }

    // At the values of a row of a packet read before.
    Reader(const QByteArray &bytes, size_t at)
        : m_p(reinterpret_cast<const uint8_t *>(bytes.constData()) + at),
          m_end(reinterpret_cast<const uint8_t *>(bytes.constData()) + bytes.size())
    {
    }

    // Position relative to the start of bytes. scanRows records it so PackedRows can later open a
    // Reader at that row.
    size_t offset(const QByteArray &bytes) const
    {
        return size_t(m_p - reinterpret_cast<const uint8_t *>(bytes.constData()));
    }

    // The last step of decoding: bytes left over after the rows make the packet invalid.
    void finish() const
    {
        if (m_p != m_end)
            corrupt("bytes a mais");
    }

    // Mirrors Writer::fields. Depth is capped at 32 to bound recursion through nested DataSet
    // definitions.
    FieldDefs fields(int depth = 0)
    {
        if (depth > 32)
            corrupt("aninhamento");
        FieldDefs defs;
        size_t n = count();
        defs.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            FieldDef f;
            // The name's first byte is its Plain/Other tag, read here and passed to text.
            f.name = text(byte());
            uint8_t type = byte();
            // Types above DataSet are refused, so the enum cast below only takes values checked
            // here.
            if (type > uint8_t(FieldType::DataSet))
                corrupt("tipo");
            f.type = FieldType(type);
            f.size = int(varint());
            f.precision = int(varint());
            f.scale = int(varint());
            f.attributes = byte();
            f.providerFlags = byte();
            uint8_t kind = byte();
            if (kind > uint8_t(FieldKind::Lookup))
                corrupt("espécie");
            f.kind = FieldKind(kind);
            // Decoded decimals use this scale unchecked in value(), so it is bounded here once.
            if (f.isDecimal() && (f.scale < 0 || f.scale > Decimal::MaxScale))
                corrupt("escala");
            if (f.type == FieldType::DataSet)
                f.children = fields(depth + 1);
            defs.push_back(std::move(f));
        }
        return defs;
    }

    // The level supplies the columns, one text pool per column and a child level per DataSet
    // column. Reading follows the same order Writer::packetRows uses.
    std::vector<PacketRow> packetRows(ReadLevel &level)
    {
        const FieldDefs &defs = *level.columns;
        std::vector<PacketRow> rows;
        size_t n = count();
        rows.reserve(n);
        for (size_t r = 0; r < n; ++r) {
            PacketRow &row = rows.emplace_back();
            row.status = status();
            // Sized to all columns; DataSet positions stay null because values() skips them.
            row.values.resize(defs.size());
            values(level, row.values.data());
            if (row.status == RowStatus::Modified || row.status == RowStatus::Deleted) {
                // The flag byte the writer put after the values; zero means no originals were
                // saved.
                if (byte()) {
                    row.original.resize(defs.size());
                    values(level, row.original.data());
                }
            }
            // One nested list per child level, each carrying a copy of that level's column
            // definitions.
            for (size_t k = 0; k < level.details.size(); ++k) {
                DataPacket &d = row.details.emplace_back();
                d.fields = *level.details[k]->columns;
                d.rows = packetRows(*level.details[k]);
            }
        }
        return rows;
    }

    // Checks the rows of a level without nested datasets the way values()
    // reads them, and notes where each row's values start. False, with
    // nothing noted, when a row carries a change (it is read the full way).
    bool scanRows(const QByteArray &bytes, const ReadLevel &level, std::vector<size_t> &at)
    {
        // Used only on a copy of the reader, so returning false leaves the caller's reader at the
        // row count.
        const FieldDefs &defs = *level.columns;
        size_t n = count();
        at.reserve(n);
        for (size_t r = 0; r < n; ++r) {
            // Changed rows need originals and change counts set up, which only tableRows does.
            if (status() != RowStatus::Unmodified) {
                at.clear();
                return false;
            }
            // Taken before the values, so PackedRows::decode starts at that row's first tag.
            at.push_back(offset(bytes));
            for (const FieldDef &def : defs)
                skipValue(def);
        }
        return true;
    }

    // Rows straight into a table whose columns are the level's (all Data).
    void tableRows(RecordTable &t, ReadLevel &level)
    {
        // cells, originals and nested are flat arrays: a row's cells start at its record number ×
        // stride.
        const size_t stride = size_t(t.stride);
        size_t n = count();
        t.cells.reserve(t.cells.size() + n * stride);
        t.meta.reserve(t.meta.size() + n);
        t.order.reserve(t.order.size() + n);
        t.nested.reserve(t.nested.size() + n * t.detailColumns.size());
        int changes = 0;
        for (size_t r = 0; r < n; ++r) {
            // The record number this row is about to receive, pushed to order below.
            int rec = t.recordCount();
            RecordTable::Meta m;
            m.status = status();
            size_t base = t.cells.size();
            t.cells.resize(base + stride);
            values(level, t.cells.data() + base);
            if (m.status == RowStatus::Modified || m.status == RowStatus::Deleted) {
                // Set in both branches so the meta always points at the originals row appended
                // next.
                m.original = int(t.originals.size() / stride);
                if (byte()) {
                    size_t ob = t.originals.size();
                    t.originals.resize(ob + stride);
                    values(level, t.originals.data() + ob);
                } else {
                    // Saved without them: what the row was read as.
                    t.originals.insert(t.originals.end(), t.cells.begin() + qsizetype(base),
                                       t.cells.begin() + qsizetype(base + stride));
                }
            }
            t.meta.push_back(m);
            t.order.push_back(rec);
            // Counted here and reported once through addChanged after the loop.
            if (m.status != RowStatus::Unmodified)
                ++changes;
            for (size_t k = 0; k < level.details.size(); ++k) {
                // Each record gets its own child table per detail column, in the rec *
                // detailColumns + k order Writer::tableRows reads them back in.
                auto d = std::make_unique<RecordTable>(level.details[k]->columns);
                d->parent = &t;
                tableRows(*d, *level.details[k]);
                t.nested.push_back(std::move(d));
            }
        }
        if (changes)
            t.addChanged(changes);
        t.touch();
    }

private:
    // Compares against the bytes left, so a length larger than the input throws before any pointer
    // moves.
    void need(size_t n) const
    {
        if (size_t(m_end - m_p) < n)
            corrupt("fim inesperado");
    }

    uint8_t byte()
    {
        need(1);
        return *m_p++;
    }

    // Accepts at most ten bytes (shifts 0 to 63). A continuation bit on the tenth byte throws, and
    // bits above 64 are dropped.
    uint64_t varint()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = byte();
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        corrupt("número");
    }

    // A count of items that each take at least one byte.
    size_t count()
    {
        // An item takes at least one byte, so a count above the remaining bytes cannot be valid.
        // Rejecting it here keeps the reserve() calls from allocating for it.
        uint64_t n = varint();
        if (n > uint64_t(m_end - m_p))
            corrupt("contagem");
        return size_t(n);
    }

    // Inverse of Writer::zigzag: 3 → (3 >> 1) ^ −1 = −2.
    int64_t zigzag()
    {
        uint64_t v = varint();
        return int64_t(v >> 1) ^ -int64_t(v & 1);
    }

    RowStatus status()
    {
        uint8_t s = byte();
        // The four statuses numbered 0 to 3.
        if (s > 3)
            corrupt("estado");
        return RowStatus(s);
    }

    static QString latin1(const char *p, size_t n) { return QString::fromLatin1(p, qsizetype(n)); }

    // n is a byte count, which textBytes keeps even for Other, so it fills n / 2 UTF-16 units.
    static QString utf16(const char *p, size_t n)
    {
        QString s(qsizetype(n / 2), Qt::Uninitialized);
        std::memcpy(s.data(), p, n);
        return s;
    }

    // A value of a type without a form of its own, in CBOR. Damaged CBOR is
    // refused here: Qt's conversion of a half-read value can crash.
    QCborValue generic()
    {
        // The reader moves past the item only after Qt parses it without error.
        size_t n = size_t(varint());
        need(n);
        QCborParserError error;
        QCborValue v = QCborValue::fromCbor(
            QByteArray::fromRawData(reinterpret_cast<const char *>(m_p), qsizetype(n)), &error);
        if (error.error != QCborError::NoError)
            corrupt("valor");
        m_p += n;
        return v;
    }

    // The bytes of a text (`n` of them), past which the reader moves.
    const char *textBytes(uint8_t tag, size_t &n)
    {
        // Other counts UTF-16 units. The check against half the remaining bytes comes before
        // doubling, so n * 2 cannot overflow. Example: 3 units need 6 bytes.
        n = size_t(varint());
        if (tag == Other) {
            if (n > size_t(m_end - m_p) / 2)
                corrupt("texto");
            n *= 2;
        } else if (tag != Plain) {
            corrupt("texto");
        }
        need(n);
        const char *p = reinterpret_cast<const char *>(m_p);
        m_p += n;
        return p;
    }

    // Converts directly, or hands the bytes, tag and converter to the column's pool when one is
    // given.
    QString text(uint8_t tag, TextPool *pool = nullptr)
    {
        size_t n;
        const char *p = textBytes(tag, n);
        const auto convert = tag == Plain ? latin1 : utf16;
        return pool ? pool->text(p, n, tag, convert) : convert(p, n);
    }

    // Past a value, refusing what value() refuses.
    void skipValue(const FieldDef &def)
    {
        // Has the same checks as value() but builds nothing. Generic items are still fully parsed,
        // so a scanned table refuses damaged CBOR as the full read would.
        uint8_t tag = byte();
        if (tag == Null)
            return;
        if (tag == Generic) {
            generic();
            return;
        }
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
        case FieldType::LargeInt:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            varint();
            return;
        // The value is entirely in the tag, already read.
        case FieldType::Boolean:
            return;
        case FieldType::Float:
            need(8);
            m_p += 8;
            return;
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD:
            if (tag == Other && byte() > Decimal::MaxScale)
                corrupt("escala");
            varint();
            return;
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo: {
            size_t n;
            textBytes(tag, n);
            return;
        }
        case FieldType::Blob:
        case FieldType::Graphic: {
            size_t n = size_t(varint());
            need(n);
            m_p += n;
            return;
        }
        default:
            corrupt("valor");
        }
    }

public:
    // Public because PackedRows::decode calls it through a Reader opened at a row offset. Only
    // non-DataSet slots of out are written.
    void values(ReadLevel &level, QVariant *out)
    {
        const FieldDefs &defs = *level.columns;
        for (size_t i = 0; i < defs.size(); ++i)
            if (defs[i].type != FieldType::DataSet)
                out[i] = value(defs[i], level.pools[i]);
    }

private:

    QVariant value(const FieldDef &def, TextPool &pool)
    {
        uint8_t tag = byte();
        if (tag == Null)
            return QVariant();
        if (tag == Generic)
            return generic().toVariant();
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            return QVariant(int(zigzag()));
        case FieldType::LargeInt:
            return QVariant(qlonglong(zigzag()));
        case FieldType::Boolean:
            // The tag itself is the value, as Writer::value writes it.
            return QVariant(tag == Other);
        case FieldType::Float: {
            need(8);
            double d;
            std::memcpy(&d, m_p, 8);
            m_p += 8;
            return QVariant(d);
        }
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD: {
            // The field's default scale, replaced when the Other tag supplies its own scale byte.
            int scale = decimalScale(def);
            if (tag == Other) {
                scale = byte();
                if (scale > Decimal::MaxScale)
                    corrupt("escala");
            }
            return QVariant::fromValue(Decimal::fromUnits(zigzag(), scale));
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            return QVariant(text(tag, &pool));
        case FieldType::Blob:
        case FieldType::Graphic: {
            size_t n = size_t(varint());
            need(n);
            QByteArray b(reinterpret_cast<const char *>(m_p), qsizetype(n));
            m_p += n;
            return QVariant(b);
        }
        case FieldType::Date:
            return QVariant(QDate::fromJulianDay(zigzag()));
        case FieldType::Time:
            return QVariant(QTime::fromMSecsSinceStartOfDay(int(varint())));
        case FieldType::DateTime: {
            int64_t v = zigzag();
            // Floor division, so the time of day stays in 0 to 86399999. Example: v = −1 gives day
            // −1 and 86399999 ms.
            int64_t day = v >= 0 ? v / kMsPerDay : -((-v + kMsPerDay - 1) / kMsPerDay);
            return QVariant(QDateTime(QDate::fromJulianDay(day),
                                      QTime::fromMSecsSinceStartOfDay(int(v - day * kMsPerDay))));
        }
        default:
            corrupt("valor");
        }
    }

    // Current position; Reader is copied by value in decodeTable so a scan can run ahead.
    const uint8_t *m_p;
    // One past the last input byte; every read is checked against it by need().
    const uint8_t *m_end;
};

// The values of a table's rows left in the packet until read.
class PackedRows final : public PackedValues
{
public:
    // Owns the level, so the columns and text pools used by decode() live as long as the table's
    // packed rows.
    PackedRows(QByteArray bytes, std::unique_ptr<ReadLevel> level) : m_bytes(std::move(bytes)), m_level(std::move(level))
    {
    }

    // Decodes one row on demand, starting at an offset scanRows recorded.
    void decode(size_t at, QVariant *row) override
    {
        Reader r(m_bytes, at);
        r.values(*m_level, row);
    }

private:
    QByteArray m_bytes;
    std::unique_ptr<ReadLevel> m_level;
};

} // namespace

bool isBinary(const QByteArray &bytes)
{
    // Does not check the version; Reader's constructor does that.
    return bytes.size() >= 5 && std::memcmp(bytes.constData(), kMagic, 4) == 0;
}

// Whole packet in memory, including DataSet fields and their nested packets.
QByteArray encode(const DataPacket &packet)
{
    Writer w;
    w.fields(packet.fields);
    w.packetRows(packet.fields, packet.rows);
    return w.take();
}

// Only Data columns are written, so decodeTable can read the result back.
QByteArray encode(const RecordTable &table)
{
    Writer w;
    w.fields(dataFieldDefs(*table.columns));
    w.tableRows(table);
    return w.take();
}

void encode(const RecordTable &table, QIODevice &out)
{
    Writer w(&out);
    w.fields(dataFieldDefs(*table.columns));
    w.tableRows(table);
    // Writes what is still buffered; before the first flush, that includes the header.
    w.flush();
}

// The rows refer to p.fields through the level, so the fields are read first.
DataPacket decode(const QByteArray &bytes)
{
    Reader r(bytes);
    DataPacket p;
    p.fields = r.fields();
    ReadLevel level(p.fields);
    p.rows = r.packetRows(level);
    r.finish();
    return p;
}

std::unique_ptr<RecordTable> decodeTable(const QByteArray &bytes)
{
    Reader r(bytes);
    FieldDefs defs = r.fields();
    // A table read from a packet takes only Data columns, the only kind encode(RecordTable)
    // writes.
    for (const FieldDef &f : defs)
        if (f.kind != FieldKind::Data)
            corrupt("campo calculado");
    auto level = std::make_unique<ReadLevel>(std::move(defs));
    auto t = std::make_unique<RecordTable>(level->columns);
    // The deferred form is only tried for tables without nested datasets.
    if (level->detailColumns.empty()) {
        // A copy, so a failed scan leaves r at the row count for the full read below.
        Reader scan = r;
        std::vector<size_t> at;
        if (scan.scanRows(bytes, *level, at)) {
            // The scan reached the end of the rows, so trailing bytes are checked here too.
            scan.finish();
            t->setPacked(std::make_unique<PackedRows>(bytes, std::move(level)), std::move(at));
            t->touch();
            return t;
        }
    }
    // Full read, used when there are detail columns or any row carries a change.
    r.tableRows(*t, *level);
    r.finish();
    return t;
}

} // namespace PacketBinary
