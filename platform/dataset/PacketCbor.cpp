/*
 * Converts packets and dataset tables to and from CBOR: a top array of version, fields and rows.
 * Each field is an array of 8 items, or 9 with children, and each row is an array of status, all
 * values, then originals and details as arrays or null when present. CborOut writes the CBOR heads
 * itself into one growing buffer. Reader parses the bytes directly, accepting only definite arrays
 * but allowing chunked strings, and throws DataSetError on any mismatch. Reader::rows is a
 * template filled through a PacketTarget or TableTarget, so one walk builds either a DataPacket or
 * a RecordTable.
 */
#include "platform/dataset/PacketCbor.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/PacketReading.h"

#include <QCborValue>
#include <QDateTime>

#include <cstring>
#include <string_view>

namespace PacketCbor {

namespace {

// The CBOR document's own version, first item of the top array.
constexpr int kCborVersion = 1;
// DateTime is one integer: Julian day times this value plus milliseconds into the day.
constexpr qint64 kMsPerDay = 86400000;

// Never returns; the argument names the part that failed.
[[noreturn]] void corrupt(const char *what)
{
    throw DataSetError(QStringLiteral("Pacote de dados inválido (%1).").arg(QLatin1String(what)));
}

// Must match the scale Reader::value computes inline, or decimals written without a tag would read
// back at another scale.
int decimalScale(const FieldDef &def)
{
    return def.type == FieldType::Currency ? 4 : def.scale;
}

// True when the variant already holds the field's native type. Types without a native form return
// true, so their value goes straight to the default branch of Writer::value.
bool storedAs(const FieldDef &def, const QVariant &v)
{
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.metaType().id() == QMetaType::Int;
    case FieldType::LargeInt:
        return v.metaType().id() == QMetaType::LongLong;
    case FieldType::Boolean:
        return v.metaType().id() == QMetaType::Bool;
    case FieldType::Float:
        return v.metaType().id() == QMetaType::Double;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD:
        return v.metaType() == QMetaType::fromType<Decimal>();
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return v.metaType().id() == QMetaType::QString;
    case FieldType::Blob:
    case FieldType::Graphic:
        return v.metaType().id() == QMetaType::QByteArray;
    case FieldType::Date:
        return v.metaType().id() == QMetaType::QDate;
    case FieldType::Time:
        return v.metaType().id() == QMetaType::QTime;
    case FieldType::DateTime:
        return v.metaType().id() == QMetaType::QDateTime;
    default:
        return true;
    }
}

// ---------------------------------------------------------------- writing

// The few CBOR items a packet needs, appended to one growing buffer (Qt's
// stream writer goes through a device for every item).
class CborOut
{
public:
    // 64 KiB to start; ensure doubles it as needed.
    CborOut() { m_buf.resize(1 << 16); }

    // Trims to the bytes written and moves the buffer out; call once.
    QByteArray take()
    {
        m_buf.resize(qsizetype(m_size));
        return std::move(m_buf);
    }

    // Counts go in the head, so the caller must append exactly that many items afterwards.
    void startArray(size_t n) { head(4, n); }
    // Nothing to close for a definite array; kept so writing code reads like a nested structure.
    void endArray() {}
    // The CBOR simple values null, false (0xf4) and true (0xf5).
    void appendNull() { byte(0xf6); }
    void append(bool b) { byte(b ? 0xf5 : 0xf4); }
    void append(int v) { append(qint64(v)); }
    // A negative value is stored as major 1 with −1 − v: −5 becomes head(1, 4), the byte 0x24.
    void append(qint64 v)
    {
        if (v >= 0)
            head(0, uint64_t(v));
        else
            head(1, uint64_t(-1 - v));
    }
    // Tags are major type 6 with the tag number as argument.
    void append(QCborTag tag) { head(6, uint64_t(tag)); }
    // Always nine bytes: 0xfb then the IEEE bits, most significant byte first. ensure(9) covers
    // both the marker and the loop.
    void append(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        ensure(9);
        byte(0xfb);
        for (int shift = 56; shift >= 0; shift -= 8)
            m_buf.data()[m_size++] = char(bits >> shift);
    }
    void append(const QByteArray &b)
    {
        head(2, size_t(b.size()));
        raw(b.constData(), size_t(b.size()));
    }
    // When every unit is ASCII, its UTF-8 form is the same bytes, so units are narrowed directly
    // without toUtf8. Otherwise the length in the head is the UTF-8 byte count, not the unit
    // count.
    void append(const QString &s)
    {
        const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
        const size_t n = size_t(s.size());
        size_t ascii = 0;
        while (ascii < n && u[ascii] < 0x80)
            ++ascii;
        if (ascii < n) {
            const QByteArray utf8 = s.toUtf8();
            head(3, size_t(utf8.size()));
            raw(utf8.constData(), size_t(utf8.size()));
            return;
        }
        head(3, n);
        ensure(n);
        char *p = m_buf.data() + m_size;
        for (size_t i = 0; i < n; ++i)
            p[i] = char(u[i]);
        m_size += n;
    }
    void raw(const char *p, size_t n)
    {
        ensure(n);
        std::memcpy(m_buf.data() + m_size, p, n);
        m_size += n;
    }

private:
    // Grows to at least double the current size.
    void ensure(size_t n)
    {
        if (m_size + n > size_t(m_buf.size()))
            m_buf.resize(qsizetype(std::max(m_size + n, size_t(m_buf.size()) * 2)));
    }

    void byte(uint8_t b)
    {
        ensure(1);
        m_buf.data()[m_size++] = char(b);
    }

    // Major type and argument in the shortest form.
    void head(uint8_t major, uint64_t v)
    {
        // The longest head is nine bytes, reserved up front so p stays valid.
        ensure(9);
        char *p = m_buf.data() + m_size;
        const uint8_t m = uint8_t(major << 5);
        int bytes;
        if (v < 24) {
            *p = char(m | v);
            m_size += 1;
            return;
        }
        if (v <= 0xff)
            *p = char(m | 24), bytes = 1;
        else if (v <= 0xffff)
            *p = char(m | 25), bytes = 2;
        else if (v <= 0xffffffffu)
            *p = char(m | 26), bytes = 4;
        else
            *p = char(m | 27), bytes = 8;
        for (int i = 0; i < bytes; ++i)
            p[1 + i] = char(v >> (8 * (bytes - 1 - i)));
        m_size += size_t(1 + bytes);
    }

    QByteArray m_buf;
    size_t m_size = 0;
};

// Item counts must be known before each array starts, so rows() computes them before writing.
class Writer
{
public:
    QByteArray take() { return w.take(); }

    // Array of version, field array and row array; Reader::packet expects exactly three items.
    void packet(const DataPacket &p)
    {
        w.startArray(3);
        w.append(kCborVersion);
        fields(p.fields);
        rows(p.fields, p.rows);
        w.endArray();
    }

    void fields(const FieldDefs &defs)
    {
        w.startArray(defs.size());
        for (const FieldDef &f : defs) {
            // Children decide the ninth item, not the type: a DataSet field without children is
            // written with eight.
            bool nested = !f.children.empty();
            w.startArray(nested ? 9 : 8);
            w.append(f.name);
            w.append(int(f.type));
            w.append(f.size);
            w.append(f.precision);
            w.append(f.scale);
            w.append(int(f.attributes));
            w.append(int(f.providerFlags));
            w.append(int(f.kind));
            if (nested)
                fields(f.children);
            w.endArray();
        }
        w.endArray();
    }

    // Each row writes all n values, including DataSet columns, then originals only for Modified or
    // Deleted, then details only when the fields have any DataSet column.
    void rows(const FieldDefs &defs, const std::vector<PacketRow> &list)
    {
        const size_t n = defs.size();
        size_t details = 0;
        for (const FieldDef &f : defs)
            details += f.type == FieldType::DataSet;
        w.startArray(list.size());
        for (const PacketRow &r : list) {
            bool hasOriginal = r.status == RowStatus::Modified || r.status == RowStatus::Deleted;
            // Must equal the items appended below; Reader::rows refuses any other count.
            w.startArray(1 + n + (hasOriginal ? 1 : 0) + (details ? 1 : 0));
            w.append(int(r.status));
            values(defs, r.values);
            if (hasOriginal) {
                // Null stands for originals that were not saved, and the reader then leaves them
                // unset.
                if (r.original.empty()) {
                    w.appendNull();
                } else {
                    w.startArray(n);
                    values(defs, r.original);
                    w.endArray();
                }
            }
            if (details) {
                if (r.details.empty()) {
                    w.appendNull();
                } else {
                    // A row with details must have one per DataSet column, since they are matched
                    // by position.
                    if (r.details.size() != details)
                        corrupt("detalhes");
                    w.startArray(details);
                    size_t k = 0;
                    for (const FieldDef &f : defs)
                        if (f.type == FieldType::DataSet)
                            rows(f.children, r.details[k++].rows);
                    w.endArray();
                }
            }
            w.endArray();
        }
        w.endArray();
    }

    // Refuses a row whose value count differs from the field count instead of reading past it.
    void values(const FieldDefs &defs, const std::vector<QVariant> &vals)
    {
        const size_t n = defs.size();
        if (vals.size() != n)
            corrupt("número de valores");
        for (size_t i = 0; i < n; ++i)
            value(defs[i], vals[i]);
    }

    // Values not already in the field's native form are converted with toFieldValue and written
    // again.
    void value(const FieldDef &def, const QVariant &v)
    {
        if (v.isNull()) {
            w.appendNull();
            return;
        }
        if (!storedAs(def, v)) {
            value(def, toFieldValue(def, v));
            return;
        }
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            w.append(qint64(*static_cast<const int *>(v.constData())));
            return;
        case FieldType::LargeInt:
            w.append(qint64(*static_cast<const qlonglong *>(v.constData())));
            return;
        case FieldType::Boolean:
            w.append(*static_cast<const bool *>(v.constData()));
            return;
        case FieldType::Float:
            w.append(*static_cast<const double *>(v.constData()));
            return;
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD: {
            const Decimal &d = *static_cast<const Decimal *>(v.constData());
            if (d.scale() == decimalScale(def)) {
                // At the default scale only the units are written, as a plain integer.
                w.append(qint64(d.units()));
            } else {
                // A decimal fraction keeps a value stored at another scale.
                w.append(QCborTag(4));
                // CBOR decimal fraction: tag 4 over [exponent, mantissa] with exponent −scale.
                // Example: units 12345 at scale 3 → 4([−3, 12345]).
                w.startArray(2);
                w.append(-d.scale());
                w.append(qint64(d.units()));
                w.endArray();
            }
            return;
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            w.append(*static_cast<const QString *>(v.constData()));
            return;
        case FieldType::Blob:
        case FieldType::Graphic:
            w.append(*static_cast<const QByteArray *>(v.constData()));
            return;
        case FieldType::Date:
            // Julian day as a signed integer.
            w.append(static_cast<const QDate *>(v.constData())->toJulianDay());
            return;
        case FieldType::Time:
            w.append(qint64(static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay()));
            return;
        case FieldType::DateTime: {
            const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
            // Same single integer as the binary form: day × kMsPerDay plus milliseconds.
            w.append(dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay());
            return;
        }
        default: {
            // Qt's encoding of the value inserted as one complete item, which Reader::value reads
            // back through Qt.
            const QByteArray item = QCborValue::fromVariant(v).toCbor();
            w.raw(item.constData(), size_t(item.size()));
            return;
        }
        }
    }

    CborOut w;
};

// ---------------------------------------------------------------- reading

// Straight over the bytes: the packets of a price base are large, and a
// general stream reader spends most of its time on what these packets never
// hold. Only definite-length arrays are accepted where the writer puts them;
// strings may come in chunks.
class Reader
{
public:
    explicit Reader(const QByteArray &in)
        : m_p(reinterpret_cast<const uint8_t *>(in.constData())), m_end(m_p + in.size())
    {
    }

    // Checks the same header as table(), then fills a DataPacket. Bytes after the top array are
    // not checked.
    DataPacket packet()
    {
        DataPacket p;
        if (array() != 3)
            corrupt("cabeçalho");
        if (integer() != kCborVersion)
            corrupt("versão");
        p.fields = fields(0);
        ReadLevel level(p.fields);
        rows(level, PacketTarget(p.rows), 0);
        return p;
    }

    // Returns null, not an error, when any field is not a Data field, so callers must check the
    // result.
    std::unique_ptr<RecordTable> table()
    {
        if (array() != 3)
            corrupt("cabeçalho");
        if (integer() != kCborVersion)
            corrupt("versão");
        ReadLevel level(fields(0));
        if (!onlyDataFields(*level.columns))
            return nullptr;
        auto t = std::make_unique<RecordTable>(level.columns);
        rows(level, TableTarget(*t), 0);
        // Called once after every row has been added.
        t->touch();
        return t;
    }

private:
    enum Major : uint8_t { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Array = 4, Map = 5, Tag = 6, Simple = 7 };
    // 0xfa and 0xfb announce single and double floats; 0xff ends an indefinite item.
    static constexpr uint8_t kNull = 0xf6, kFalse = 0xf4, kTrue = 0xf5, kFloat = 0xfa, kDouble = 0xfb,
                             kBreak = 0xff;

    void need(size_t n) const
    {
        if (size_t(m_end - m_p) < n)
            corrupt("fim inesperado");
    }

    uint8_t peek() const
    {
        need(1);
        return *m_p;
    }

    // The major type is the top three bits of the initial byte.
    static Major majorOf(uint8_t b) { return Major(b >> 5); }

    // The argument of the item at m_p (its length, count or value); moves
    // past the head. `indefinite` tells a chunked string or open container.
    uint64_t head(bool &indefinite)
    {
        // The low five bits: below 24 is the value, 24 to 27 give 1, 2, 4 or 8 following bytes, 31
        // is indefinite, and 28 to 30 are refused. Example: 0x19 0x01 0xF4 → 500.
        const uint8_t info = uint8_t(peek() & 0x1f);
        ++m_p;
        indefinite = false;
        if (info < 24)
            return info;
        if (info == 31) {
            indefinite = true;
            return 0;
        }
        if (info > 27)
            corrupt("CBOR");
        const size_t n = size_t(1) << (info - 24);
        need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = (v << 8) | m_p[i];
        m_p += n;
        return v;
    }

    // A count of items that each take at least one byte.
    size_t array()
    {
        // Only definite arrays are accepted, with a count bounded by the bytes left, since each
        // item takes at least one byte.
        if (majorOf(peek()) != Array)
            corrupt("lista");
        bool indefinite;
        const uint64_t n = head(indefinite);
        if (indefinite)
            corrupt("lista");
        if (n > uint64_t(m_end - m_p))
            corrupt("contagem");
        return size_t(n);
    }

    qint64 integer()
    {
        const Major m = majorOf(peek());
        if (m != Unsigned && m != Negative)
            corrupt("inteiro esperado");
        bool indefinite;
        const uint64_t v = head(indefinite);
        if (indefinite)
            corrupt("inteiro esperado");
        // For major 1 the value is −1 − v, which ~v gives: 0x24 → −5.
        return m == Unsigned ? qint64(v) : qint64(~v); // -1 - v
    }

    // Consumes the null byte only when it is there, so callers can treat null as optional.
    bool takeNull()
    {
        if (peek() != kNull)
            return false;
        ++m_p;
        return true;
    }

    // The bytes of a text or byte string: one piece, or its chunks joined
    // into `joined`.
    std::string_view stringBytes(Major major, QByteArray &joined)
    {
        // A definite string returns a view into the input with no copy. A chunked one is joined
        // into `joined`, so the view lives only as long as the caller's buffer.
        if (majorOf(peek()) != major)
            corrupt(major == Text ? "texto esperado" : "bytes esperados");
        bool indefinite;
        uint64_t n = head(indefinite);
        if (!indefinite) {
            need(n);
            std::string_view s(reinterpret_cast<const char *>(m_p), size_t(n));
            m_p += n;
            return s;
        }
        while (peek() != kBreak) {
            // Each chunk must be a definite string of the same major type.
            if (majorOf(peek()) != major)
                corrupt(major == Text ? "texto" : "bytes");
            bool chunked;
            n = head(chunked);
            if (chunked)
                corrupt(major == Text ? "texto" : "bytes");
            need(n);
            joined.append(reinterpret_cast<const char *>(m_p), qsizetype(n));
            m_p += n;
        }
        // Steps over the break byte that ends the chunks.
        ++m_p;
        return std::string_view(joined.constData(), size_t(joined.size()));
    }

    static QString utf8(const char *p, size_t n)
    {
        QString s;
        // Invalid UTF-8 throws instead of producing replacement characters.
        if (!decodeUtf8(p, n, s))
            corrupt("texto");
        return s;
    }

    QString text(TextPool *pool = nullptr)
    {
        QByteArray joined;
        const std::string_view b = stringBytes(Text, joined);
        // Tag 0 is passed to the pool since CBOR text has only the UTF-8 form.
        QString s = pool ? pool->text(b.data(), b.size(), 0, utf8) : utf8(b.data(), b.size());
        if (s.isNull())
            s = QStringLiteral(""); // an empty text is a value, not a null
        return s;
    }

    QByteArray bytes()
    {
        QByteArray joined;
        const std::string_view b = stringBytes(Bytes, joined);
        // Chunked data is already in joined; a single piece is copied out of the input.
        if (!joined.isNull())
            return joined;
        return QByteArray(b.data(), qsizetype(b.size()));
    }

    // Moves past one item of any kind (checked to end inside the input).
    void skip(int depth)
    {
        // Depth is capped at 64. head() has already consumed a simple value's payload, so floats
        // need nothing more.
        if (depth > 64)
            corrupt("aninhamento");
        const Major m = majorOf(peek());
        bool indefinite;
        const uint64_t n = head(indefinite);
        switch (m) {
        case Unsigned:
        case Negative:
        case Simple:
            if (indefinite)
                corrupt("CBOR");
            return;
        case Bytes:
        case Text:
            if (indefinite) {
                while (peek() != kBreak)
                    skip(depth + 1);
                ++m_p;
            } else {
                need(n);
                m_p += n;
            }
            return;
        case Array:
        case Map:
            if (indefinite) {
                while (peek() != kBreak)
                    skip(depth + 1);
                ++m_p;
                return;
            }
            // Bounded before the loop so an impossible count fails at once; maps skip two items
            // per entry.
            if (n > uint64_t(m_end - m_p))
                corrupt("contagem");
            for (uint64_t i = 0; i < n * (m == Map ? 2 : 1); ++i)
                skip(depth + 1);
            return;
        // A tag's content is the single item after it.
        case Tag:
            skip(depth + 1);
            return;
        }
    }

    // Depth is capped at 32 for nested definitions. Each field is 8 items, or 9 with a children
    // array.
    FieldDefs fields(int depth)
    {
        if (depth > 32)
            corrupt("aninhamento");
        FieldDefs defs;
        const size_t n = array();
        defs.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t items = array();
            if (items != 8 && items != 9)
                corrupt("campo");
            FieldDef f;
            f.name = text();
            f.type = FieldType(integer());
            f.size = int(integer());
            f.precision = int(integer());
            f.scale = int(integer());
            f.attributes = uint8_t(integer());
            f.providerFlags = uint8_t(integer());
            f.kind = FieldKind(integer());
            if (items == 9)
                f.children = fields(depth + 1);
            // Checked after the children are read; value() uses this scale for untagged decimals.
            if (f.isDecimal() && (f.scale < 0 || f.scale > Decimal::MaxScale))
                corrupt("escala");
            defs.push_back(std::move(f));
        }
        return defs;
    }

    // Target must provide reserve, begin (returning n value slots), original, detail and end,
    // called in that order per row.
    template <class Target>
    void rows(ReadLevel &level, Target &&target, int depth)
    {
        if (depth > 32)
            corrupt("aninhamento");
        const FieldDefs &defs = *level.columns;
        const size_t n = defs.size();
        const size_t details = level.detailColumns.size();
        const size_t count = array();
        target.reserve(count, n);
        for (size_t k = 0; k < count; ++k) {
            const size_t items = array();
            const qint64 status = integer();
            if (status < 0 || status > 3)
                corrupt("estado");
            const bool hasOriginal = status == qint64(RowStatus::Modified) || status == qint64(RowStatus::Deleted);
            // The exact count Writer::rows produces; any other layout is refused rather than
            // guessed.
            if (items != 1 + n + (hasOriginal ? 1 : 0) + (details ? 1 : 0))
                corrupt("linha");
            QVariant *values = target.begin(RowStatus(status), n);
            for (size_t i = 0; i < n; ++i)
                values[i] = value(defs[i], level.pools[i]);
            // Originals are read only when present as an array of exactly n values; null leaves
            // them out.
            if (hasOriginal && !takeNull()) {
                if (array() != n)
                    corrupt("original");
                QVariant *original = target.original(n);
                for (size_t i = 0; i < n; ++i)
                    original[i] = value(defs[i], level.pools[i]);
            }
            // Either null or one row list per detail level, in detail-column order.
            if (details && !takeNull()) {
                if (array() != details)
                    corrupt("detalhes");
                for (size_t d = 0; d < details; ++d)
                    rows(*level.details[d], target.detail(level, d), depth + 1);
            }
            // Called for every row, after its values, originals and details.
            target.end(level);
        }
    }

    QVariant value(const FieldDef &def, TextPool &pool)
    {
        if (takeNull())
            return QVariant();
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            return QVariant(int(integer()));
        case FieldType::LargeInt:
            return QVariant(qlonglong(integer()));
        case FieldType::Boolean: {
            // Only the simple values true and false are accepted.
            const uint8_t b = peek();
            if (b != kFalse && b != kTrue)
                corrupt("lógico esperado");
            ++m_p;
            return QVariant(b == kTrue);
        }
        case FieldType::Float: {
            const uint8_t b = peek();
            // Accepts doubles, single floats widened to double, and integers. Half floats and
            // other simple values are refused.
            if (b == kDouble || b == kFloat) {
                bool indefinite;
                // For 0xfa and 0xfb, head() returns the raw 4 or 8 bytes, which are reinterpreted
                // as the float.
                const uint64_t bits = head(indefinite);
                if (b == kDouble) {
                    double d;
                    std::memcpy(&d, &bits, 8);
                    return QVariant(d);
                }
                const uint32_t bits32 = uint32_t(bits);
                float f;
                std::memcpy(&f, &bits32, 4);
                return QVariant(double(f));
            }
            const Major m = majorOf(b);
            if (m != Unsigned && m != Negative)
                corrupt("número esperado");
            return QVariant(double(integer()));
        }
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBCD: {
            const int scale = def.type == FieldType::Currency ? 4 : def.scale;
            const Major m = majorOf(peek());
            // A plain integer is units at the field's default scale.
            if (m == Unsigned || m == Negative)
                return QVariant::fromValue(Decimal::fromUnits(integer(), scale));
            bool indefinite;
            // Anything else must be tag 4 over a two-item array.
            if (m != Tag || head(indefinite) != 4)
                corrupt("decimal esperado");
            if (array() != 2)
                corrupt("decimal");
            const qint64 exponent = integer();
            const qint64 units = integer();
            // The exponent must be 0 to −MaxScale: 4([−3, 12345]) gives units 12345 at scale 3.
            if (exponent > 0 || exponent < -Decimal::MaxScale)
                corrupt("escala");
            return QVariant::fromValue(Decimal::fromUnits(units, int(-exponent)));
        }
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            return QVariant(text(&pool));
        case FieldType::Blob:
        case FieldType::Graphic:
            return QVariant(bytes());
        case FieldType::Date:
            return QVariant(QDate::fromJulianDay(integer()));
        case FieldType::Time:
            return QVariant(QTime::fromMSecsSinceStartOfDay(int(integer())));
        case FieldType::DateTime: {
            const qint64 v = integer();
            // Floor division so negative values still give a time of day from 0 to 86399999 ms.
            const qint64 day = v >= 0 ? v / kMsPerDay : -((-v + kMsPerDay - 1) / kMsPerDay);
            return QVariant(QDateTime(QDate::fromJulianDay(day),
                                      QTime::fromMSecsSinceStartOfDay(int(v - day * kMsPerDay))));
        }
        default: {
            // A kind of our own does not know: Qt reads it, from exactly its bytes.
            const uint8_t *start = m_p;
            // Finds where the item ends, with bounds checks, before Qt parses exactly those bytes.
            skip(0);
            QCborParserError error;
            const QCborValue v = QCborValue::fromCbor(
                QByteArray::fromRawData(reinterpret_cast<const char *>(start), qsizetype(m_p - start)), &error);
            if (error.error != QCborError::NoError)
                corrupt("valor");
            // Whatever QVariant Qt's conversion yields, stored as is.
            return v.toVariant();
        }
        }
    }

    const uint8_t *m_p;
    const uint8_t *m_end;
};

} // namespace

QByteArray encode(const DataPacket &packet)
{
    Writer w;
    w.packet(packet);
    return w.take();
}

// Trailing bytes after the top array are not checked.
DataPacket decode(const QByteArray &bytes)
{
    Reader r(bytes);
    return r.packet();
}

// Null when the packet has non-Data fields, as Reader::table decides.
std::unique_ptr<RecordTable> decodeTable(const QByteArray &bytes)
{
    Reader r(bytes);
    return r.table();
}

} // namespace PacketCbor
