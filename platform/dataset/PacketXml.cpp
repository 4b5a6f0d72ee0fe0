/*
 * Writes data packets and record tables as DATAPACKET XML (METADATA with FIELDS, then ROWDATA with
 * one ROW element a row, values as attributes) and reads it back into a DataPacket or straight
 * into a RecordTable. Writing goes through XmlOut, a growable byte buffer that may stream to a
 * device. Reading runs on XmlIn, which yields one tag at a time with attributes as pointer ranges
 * into the input. readDocument() walks the top level, readFields() the definitions and readRows()
 * the rows into a PacketTarget or TableTarget. A flat table without changes is only checked and
 * indexed, and PackedRows decodes each row later.
 */
#include "platform/dataset/PacketXml.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/PacketReading.h"
#include "platform/dataset/RecordTable.h"

#include <QIODevice>

#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A writer and a reader of our own for the data-packet XML: the packets are
// large (a price base is hundreds of thousands of rows) and hold only
// elements and attributes, so a plain scanner beats a general XML parser by
// far. The reader accepts any well-formed document of that shape (either
// quote, entity and character references, comments, declarations).

namespace {

// Every reading failure ends here, so a bad document unwinds out of the public readers as a
// DataSetError naming what was wrong.
[[noreturn]] void corrupt(const QString &what)
{
    throw DataSetError(QStringLiteral("Pacote de dados XML inválido (%1).").arg(what));
}

constexpr qint64 kMsPerDay = 86400000;

// ================================================================ writing

class XmlOut
{
public:
    // With a sink, the text goes out in pieces of a megabyte; without,
    // take() has it.
    explicit XmlOut(QIODevice *sink = nullptr) : m_sink(sink) { m_out.resize(sink ? 1 << 20 : 1 << 16); }

    // Cuts the buffer to what was written; meant for the sinkless form, where the whole document
    // stays in memory.
    QByteArray take()
    {
        m_out.resize(qsizetype(m_size));
        return std::move(m_out);
    }

    // Dereferences the sink, so it is called only when there is one; a short write throws with the
    // device's error text.
    void flush()
    {
        if (m_size && m_sink->write(m_out.constData(), qint64(m_size)) != qint64(m_size))
            throw DataSetError(QStringLiteral("Não foi possível gravar os dados: %1").arg(m_sink->errorString()));
        m_size = 0;
    }

    void raw(const char *s) { put(s, std::strlen(s)); }
    void raw(const QByteArray &s) { put(s.constData(), size_t(s.size())); }

    // The name is written as is, so it must already be markup-free; the value is escaped.
    void attribute(const char *name, const QString &value)
    {
        put(" ", 1);
        raw(name);
        put("=\"", 2);
        escaped(value);
        put("\"", 1);
    }

    void attribute(const QString &name, const QString &value)
    {
        put(" ", 1);
        escaped(name);
        put("=\"", 2);
        escaped(value);
        put("\"", 1);
    }

    // The value goes out unescaped: only for texts made here of digits, signs, letters and base64,
    // which never hold markup characters.
    void attributeAscii(const QString &name, const char *value, size_t n)
    {
        put(" ", 1);
        escaped(name);
        put("=\"", 2);
        put(value, n);
        put("\"", 1);
    }

    // UTF-8 with the five markup characters and control characters as
    // references (so line breaks survive in attributes).
    void escaped(const QString &s)
    {
        const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
        const size_t n = size_t(s.size());
        // A UTF-16 unit becomes at most six bytes ("&quot;") and a pair at most four, so reserving
        // first lets the loop write through a raw pointer; ensure() may move or flush the buffer,
        // so p is taken after it.
        ensure(n * 6 + 4); // the longest reference, "&#13;" or "&quot;", per character
        char *p = m_out.data() + m_size;
        for (size_t i = 0; i < n; ++i) {
            char32_t c = u[i];
            if (c < 0x80) {
                switch (c) {
                case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
                case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
                case '>': std::memcpy(p, "&gt;", 4); p += 4; break;
                case '"': std::memcpy(p, "&quot;", 6); p += 6; break;
                default:
                    // Control characters become decimal references (tab gives "&#9;"), since the
                    // reader turns literal line breaks and tabs in attributes into blanks.
                    if (c < 0x20)
                        p += std::snprintf(p, 6, "&#%d;", int(c));
                    else
                        *p++ = char(c);
                }
                continue;
            }
            // A high surrogate followed by a low one is one code point past U+FFFF and takes four
            // bytes.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
                ++i;
            }
            // U+20AC, for one, is under 0x10000 and comes out as 0xE2 0x82 0xAC.
            if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            } else {
                *p++ = char(0xF0 | (c >> 18));
                *p++ = char(0x80 | ((c >> 12) & 0x3F));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
        }
        // The length is set only after the loop, because the bytes were written past m_size
        // directly.
        m_size = size_t(p - m_out.data());
    }

private:
    // With a sink the buffer is flushed and reused, growing only for a single piece larger than
    // it; without one it doubles or grows to fit (64 KiB holding 60 KiB plus a 10 KiB piece
    // becomes 128 KiB).
    void ensure(size_t n)
    {
        if (m_size + n <= size_t(m_out.size()))
            return;
        if (m_sink) {
            flush();
            if (n <= size_t(m_out.size()))
                return;
        }
        m_out.resize(qsizetype(std::max(m_size + n, size_t(m_out.size()) * 2)));
    }

    void put(const char *s, size_t n)
    {
        ensure(n);
        std::memcpy(m_out.data() + m_size, s, n);
        m_size += n;
    }

    QIODevice *m_sink;
    QByteArray m_out;
    size_t m_size = 0;
};

// Writes only what differs from the defaults readFields() falls back to (0, DefaultProviderFlags,
// a Data kind). ATTRIBUTES carries the whole bit set when any other bit is on, and the reader ORs
// required and readonly back in.
void writeFields(XmlOut &w, const FieldDefs &defs)
{
    w.raw("<FIELDS>");
    for (const FieldDef &f : defs) {
        w.raw("<FIELD");
        w.attribute("attrname", f.name);
        w.attribute("fieldtype", fieldTypeName(f.type));
        if (f.size)
            w.attribute("WIDTH", QString::number(f.size));
        if (f.precision)
            w.attribute("PRECISION", QString::number(f.precision));
        if (f.scale)
            w.attribute("DECIMALS", QString::number(f.scale));
        if (f.attributes & Required)
            w.attribute("required", QStringLiteral("true"));
        if (f.attributes & ReadOnly)
            w.attribute("readonly", QStringLiteral("true"));
        if (f.attributes & ~(Required | ReadOnly))
            w.attribute("ATTRIBUTES", QString::number(f.attributes));
        if (f.providerFlags != DefaultProviderFlags)
            w.attribute("PROVFLAGS", QString::number(f.providerFlags));
        if (f.kind != FieldKind::Data)
            w.attribute("KIND", QString::number(int(f.kind)));
        // A DataSet field holds its children's FIELDS inside it, which readFields() reads
        // recursively.
        if (f.type == FieldType::DataSet) {
            w.raw(">");
            writeFields(w, f.children);
            w.raw("</FIELD>");
        } else {
            w.raw("/>");
        }
    }
    w.raw("</FIELDS>");
}

// Formats each type the way valueOf() parses it: integers and floats through to_chars (the
// shortest form that reads back exactly), TRUE/FALSE, decimals as text, blobs as base64, dates as
// eight digits, times as HH:mm:ss.zzz, and date-times as both joined by 'T' (21 characters).
void writeValue(XmlOut &w, const FieldDef &def, const QVariant &raw)
{
    QVariant v = raw;
    char buf[64];
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        auto r = std::to_chars(buf, buf + sizeof buf, v.toLongLong());
        w.attributeAscii(def.name, buf, size_t(r.ptr - buf));
        return;
    }
    case FieldType::Boolean:
        w.attributeAscii(def.name, v.toBool() ? "TRUE" : "FALSE", v.toBool() ? 4 : 5);
        return;
    case FieldType::Float: {
        auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble()); // shortest exact form
        w.attributeAscii(def.name, buf, size_t(r.ptr - buf));
        return;
    }
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD: {
        // A value that is not already a Decimal is converted for the field before it is printed.
        if (v.metaType() != QMetaType::fromType<Decimal>())
            v = toFieldValue(def, v);
        QByteArray t = v.value<Decimal>().toString().toLatin1();
        w.attributeAscii(def.name, t.constData(), size_t(t.size()));
        return;
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
        QByteArray t = v.toByteArray().toBase64();
        w.attributeAscii(def.name, t.constData(), size_t(t.size()));
        return;
    }
    case FieldType::Date: {
        // A value already held as a QDate is taken directly, without the conversion.
        QDate d = v.metaType().id() == QMetaType::QDate ? *static_cast<const QDate *>(v.constData())
                                                         : toFieldValue(def, v).toDate();
        int n = std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
        w.attributeAscii(def.name, buf, size_t(n));
        return;
    }
    case FieldType::Time: {
        QTime t = toFieldValue(def, v).toTime();
        int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
        w.attributeAscii(def.name, buf, size_t(n));
        return;
    }
    case FieldType::DateTime: {
        QDateTime dt = toFieldValue(def, v).toDateTime();
        QDate d = dt.date();
        QTime t = dt.time();
        int n = std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                              t.hour(), t.minute(), t.second(), t.msec());
        w.attributeAscii(def.name, buf, size_t(n));
        return;
    }
    // Strings and any type not listed go through the escaping writer.
    default:
        w.attribute(def.name, v.toString());
        return;
    }
}

// Null cells and DataSet columns write no attribute, and a cell with no attribute is read back as
// null.
void writeValues(XmlOut &w, const FieldDefs &defs, const std::vector<QVariant> &values)
{
    if (values.size() != defs.size())
        corrupt(QStringLiteral("número de valores"));
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].type != FieldType::DataSet && !values[i].isNull())
            writeValue(w, defs[i], values[i]);
}

// Indexed by the row status number; status 0 writes nothing, and a ROW without RowState is read as
// 0.
const char *const kStates[] = {"", " RowState=\"1\"", " RowState=\"2\"", " RowState=\"3\""};

// A row is an element whose attributes are its values; an ORIGINAL child and one child per read
// detail, named after its DataSet column, follow only when there are any, otherwise the row
// self-closes.
void writeRows(XmlOut &w, const FieldDefs &defs, const std::vector<PacketRow> &rows)
{
    const auto &states = kStates;
    for (const PacketRow &r : rows) {
        w.raw("<ROW");
        w.raw(states[int(r.status) & 3]);
        writeValues(w, defs, r.values);
        // Originals are written only for modified and deleted rows that have them.
        bool hasOriginal = (r.status == RowStatus::Modified || r.status == RowStatus::Deleted) && !r.original.empty();
        bool hasDetails = false;
        for (size_t k = 0; k < r.details.size(); ++k)
            hasDetails = true;
        if (!hasOriginal && !hasDetails) {
            w.raw("/>");
            continue;
        }
        w.raw(">");
        if (hasOriginal) {
            w.raw("<ORIGINAL");
            writeValues(w, defs, r.original);
            w.raw("/>");
        }
        // k counts DataSet columns in field order, matching the order of the row's details.
        size_t k = 0;
        for (const FieldDef &f : defs) {
            if (f.type != FieldType::DataSet)
                continue;
            if (k < r.details.size()) {
                // The column name is escaped through a scratch writer so the same bytes serve the
                // opening and the closing tag.
                QByteArray name;
                XmlOut tag;
                tag.escaped(f.name);
                name = tag.take();
                w.raw("<");
                w.raw(name);
                w.raw(">");
                writeRows(w, f.children, r.details[k].rows);
                w.raw("</");
                w.raw(name);
                w.raw(">");
            }
            ++k;
        }
        w.raw("</ROW>");
    }
}

// The same rows straight from a table's storage (what data() would give:
// Data columns, live rows, every nested table).
void writeCells(XmlOut &w, const FieldDefs &cols, const std::vector<int> &data, const QVariant *row)
{
    // Only the Data columns listed in `data` are written; nulls and dataset columns are left out
    // as in writeValues().
    for (int c : data)
        if (cols[size_t(c)].type != FieldType::DataSet && !row[c].isNull())
            writeValue(w, cols[size_t(c)], row[c]);
}

// Walks the rows in t.order, skips dead ones, and finds a row's originals at original * stride and
// its nested tables at rec * detailColumns + k, the layout TableTarget builds.
void writeTableRows(XmlOut &w, const RecordTable &t)
{
    const FieldDefs &cols = *t.columns;
    // Column indexes of Data columns, worked out once for the whole table.
    std::vector<int> data;
    for (int c = 0; c < t.stride; ++c)
        if (cols[size_t(c)].kind == FieldKind::Data)
            data.push_back(c);
    // Detail tag names are escaped once per table rather than once per row.
    std::vector<QByteArray> detailNames;
    for (int c : t.detailColumns) {
        XmlOut tag;
        tag.escaped(cols[size_t(c)].name);
        detailNames.push_back(tag.take());
    }
    for (int rec : t.order) {
        const RecordTable::Meta &m = t.meta[size_t(rec)];
        if (m.dead)
            continue;
        w.raw("<ROW");
        w.raw(kStates[int(m.status) & 3]);
        writeCells(w, cols, data, t.row(rec));
        const bool hasOriginal =
            (m.status == RowStatus::Modified || m.status == RowStatus::Deleted) && m.original >= 0;
        // A table with detail columns always opens the row, since each row gets an element for
        // every nested table, even an empty one.
        if (!hasOriginal && detailNames.empty()) {
            w.raw("/>");
            continue;
        }
        w.raw(">");
        if (hasOriginal) {
            w.raw("<ORIGINAL");
            writeCells(w, cols, data, t.originals.data() + size_t(m.original) * size_t(t.stride));
            w.raw("/>");
        }
        for (size_t k = 0; k < detailNames.size(); ++k) {
            w.raw("<");
            w.raw(detailNames[k]);
            w.raw(">");
            writeTableRows(w, *t.nested[size_t(rec) * detailNames.size() + k]);
            w.raw("</");
            w.raw(detailNames[k]);
            w.raw(">");
        }
        w.raw("</ROW>");
    }
}

// ================================================================ reading

// Whether the `n` bytes at `a` and `b` are the same; names are short, and a
// call to memcmp for each attribute costs more than comparing them here.
bool sameBytes(const char *a, const char *b, size_t n)
{
    // Words that may overlap: the last one ends where the run ends.
    auto word8 = [](const char *p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    auto word4 = [](const char *p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (word8(a + i) != word8(b + i))
                return false;
        return word8(a + n - 8) == word8(b + n - 8);
    }
    if (n >= 4)
        return word4(a) == word4(b) && word4(a + n - 4) == word4(b + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Names and values point into the document being read, so they are valid only while its bytes are.
struct Attr
{
    const char *name;
    size_t nameLen;
    const char *value;
    size_t valueLen;
    bool plain; // no references to resolve
    int hint;   // the expected name it has (see XmlIn::expect), or -1
};

// Where the attribute value at `p` ends (its closing quote), null when it
// does not; `amp` and `lt` tell whether a '&' or a '<' came before. Values
// make most of a packet, so they are looked at sixteen bytes at a time.
const char *valueEnd(const char *p, const char *end, char quote, bool &amp, bool &lt)
{
#if defined(__SSE2__)
    // Three compare masks per 16 bytes; a set bit marks a byte equal to the quote, '&' or '<'.
    const __m128i q = _mm_set1_epi8(quote);
    const __m128i a = _mm_set1_epi8('&');
    const __m128i l = _mm_set1_epi8('<');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned mq = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, q)));
        const unsigned ma = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, a)));
        const unsigned ml = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, l)));
        if (mq) {
            // mq & -mq keeps the lowest set bit; less one sets every bit below it: a quote at byte
            // 3 gives 0b1000, then 0b0111, so only bytes 0-2 count.
            const unsigned before = (mq & (0u - mq)) - 1; // the bytes before the quote
            amp = amp || (ma & before);
            lt = lt || (ml & before);
            return p + __builtin_ctz(mq);
        }
        amp = amp || ma;
        lt = lt || ml;
        p += 16;
    }
#endif
    // The tail under 16 bytes, or the whole value without SSE2.
    for (; p < end; ++p) {
        if (*p == quote)
            return p;
        amp = amp || *p == '&';
        lt = lt || *p == '<';
    }
    return nullptr;
}

// Where the name at `p` ends: at a blank, '>', and '=' (attributes) or
// '/' (elements); `end` when nothing ends it.
template <char Other>
const char *nameEnd(const char *p, const char *end)
{
#if defined(__SSE2__)
    // Same scan for the six bytes that end a name; Other is '/' for element names so "<ROW/>"
    // stops before the slash.
    const __m128i sp = _mm_set1_epi8(' ');
    const __m128i nl = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i other = _mm_set1_epi8(Other);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(v, nl)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, tab))),
            _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, other)));
        if (const unsigned m = unsigned(_mm_movemask_epi8(hit)))
            return p + __builtin_ctz(m);
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == '>' || *p == Other)
            return p;
    return end;
}

// A forward-only cursor over a document it does not own; each next() overwrites name, flags and
// attrs, so they describe only the last tag read. Copying it saves a position, which
// tableFromXml() uses to try a scan.
class XmlIn
{
public:
    explicit XmlIn(const QByteArray &bytes)
        : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
        // Skips a UTF-8 byte order mark.
        if (m_end - m_p >= 3 && uint8_t(m_p[0]) == 0xEF && uint8_t(m_p[1]) == 0xBB && uint8_t(m_p[2]) == 0xBF)
            m_p += 3;
    }

    // At a tag of a document read before.
    XmlIn(const char *at, const char *end) : m_p(at), m_end(end) {}

    // Start of what remains, used by scanRows() to note where each row tag begins.
    const char *pos() const { return m_p; }

    // Names the attributes of the next elements are expected to have, in
    // this order (a row's columns): an attribute that has the next one is
    // taken without looking for where its name ends.
    void expect(const std::vector<QByteArray> *names) { m_hints = names; }
    const std::vector<QByteArray> *expected() const { return m_hints; }

    // Next tag after text, comments and declarations. Returns false at the
    // end of input. Fills name, attributes and whether it closes or is empty.
    bool next()
    {
        for (;;) {
            while (m_p < m_end && *m_p != '<')
                ++m_p;
            if (m_p >= m_end)
                return false;
            // Processing instructions, comments and other "<!" declarations are passed over whole;
            // an unterminated one throws.
            if (startsWith("<?")) {
                skipPast("?>");
                continue;
            }
            if (startsWith("<!--")) {
                skipPast("-->");
                continue;
            }
            if (startsWith("<!")) {
                skipPast(">");
                continue;
            }
            break;
        }
        ++m_p; // '<'
        // Closing tags go through the same attribute loop, which for "</ROW>" meets '>' at once.
        closing = m_p < m_end && *m_p == '/';
        if (closing)
            ++m_p;
        name = m_p;
        m_p = nameEnd<'/'>(m_p, m_end);
        nameLen = size_t(m_p - name);
        if (nameLen == 0)
            corrupt(QStringLiteral("nome de elemento"));
        attrs.clear();
        empty = false;
        // Index of the next expected name; it only moves forward within a tag.
        size_t hint = 0;
        for (;;) {
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p >= m_end)
                corrupt(QStringLiteral("fim inesperado"));
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                if (m_p + 1 >= m_end || m_p[1] != '>')
                    corrupt(QStringLiteral("'/>' esperado"));
                m_p += 2;
                empty = true;
                break;
            }
            Attr a;
            a.name = m_p;
            a.hint = -1;
            // The next expected name, or the one after it (a null value is left out).
            for (size_t h = hint; m_hints && h < m_hints->size() && h < hint + 2 && a.hint < 0; ++h) {
                const QByteArray &want = (*m_hints)[h];
                const size_t n = size_t(want.size());
                // The byte after the name must be '=' or a blank, so "Price" does not match
                // "PriceOld="; the length test keeps m_p[n] inside the input.
                if (size_t(m_end - m_p) > n && sameBytes(m_p, want.constData(), n)
                    && (m_p[n] == '=' || isSpace(m_p[n]))) {
                    a.hint = int(h);
                    hint = h + 1;
                    m_p += n;
                }
            }
            // No expected name fitted, so the name's end is searched for.
            if (a.hint < 0)
                m_p = nameEnd<'='>(m_p, m_end);
            a.nameLen = size_t(m_p - a.name);
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p >= m_end || *m_p != '=' || a.nameLen == 0)
                corrupt(QStringLiteral("atributo"));
            ++m_p;
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                corrupt(QStringLiteral("aspas esperadas"));
            char quote = *m_p++;
            a.value = m_p;
            bool amp = false, lt = false;
            const char *end = valueEnd(m_p, m_end, quote, amp, lt);
            if (!end)
                corrupt(QStringLiteral("atributo sem fim"));
            a.valueLen = size_t(end - m_p);
            // A value without '&' can be taken byte for byte; a literal '<' is refused outright.
            a.plain = !amp;
            if (lt)
                corrupt(QStringLiteral("'<' em atributo"));
            m_p = end + 1;
            attrs.push_back(a);
        }
        return true;
    }

    bool is(const char *tag) const
    {
        size_t n = std::strlen(tag);
        return nameLen == n && sameBytes(name, tag, n);
    }

    QString nameText() const { return QString::fromUtf8(name, qsizetype(nameLen)); }

    // Plain values are decoded directly; others have their references resolved.
    static QString text(const Attr &a)
    {
        if (a.plain)
            return plainText(a.value, a.valueLen);
        return resolve(a.value, a.valueLen);
    }

    // A value without references. Line breaks inside a literal value are
    // blanks in XML.
    static QString plainText(const char *p, size_t n)
    {
        // Literal line breaks and tabs in an attribute value become blanks, which is why XmlOut
        // writes them as references.
        QString s = QString::fromUtf8(p, qsizetype(n));
        if (std::memchr(p, '\n', n) || std::memchr(p, '\r', n) || std::memchr(p, '\t', n))
            for (QChar &c : s)
                if (c == u'\n' || c == u'\r' || c == u'\t')
                    c = u' ';
        return s;
    }

    // Refuses what text() would refuse, without making the text.
    static void check(const Attr &a)
    {
        // Visits each '&' through reference(), which throws on a bad one.
        const char *p = a.value;
        const char *end = p + a.valueLen;
        char32_t c;
        while ((p = static_cast<const char *>(std::memchr(p, '&', size_t(end - p)))))
            p = reference(p, end, c);
    }

    // The raw bytes when plain, else the resolved text back in UTF-8, for values parsed as
    // numbers, dates or base64.
    static QByteArray bytes(const Attr &a)
    {
        if (a.plain)
            return QByteArray(a.value, qsizetype(a.valueLen));
        return resolve(a.value, a.valueLen).toUtf8();
    }

    const char *name = nullptr;
    size_t nameLen = 0;
    bool closing = false;
    bool empty = false;
    std::vector<Attr> attrs;

private:
    // Not owned; ExpectNames sets and restores it around each level.
    const std::vector<QByteArray> *m_hints = nullptr;

    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    bool startsWith(const char *s) const
    {
        size_t n = std::strlen(s);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }

    void skipPast(const char *s)
    {
        size_t n = std::strlen(s);
        // Moves one byte at a time until the terminator; running out of input throws.
        while (size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) != 0)
            ++m_p;
        if (size_t(m_end - m_p) < n)
            corrupt(QStringLiteral("fim inesperado"));
        m_p += n;
    }

    // The character of the reference at `p` ('&'); returns what follows it.
    static const char *reference(const char *p, const char *end, char32_t &c)
    {
        // The reference runs to the next ';': "&#x41;" gives "#x41", read as hex 41, and "&#65;"
        // reads the same code in decimal.
        const char *semi = static_cast<const char *>(std::memchr(p, ';', size_t(end - p)));
        if (!semi)
            corrupt(QStringLiteral("referência sem ';'"));
        std::string_view ref(p + 1, size_t(semi - p - 1));
        if (ref == "amp")
            c = '&';
        else if (ref == "lt")
            c = '<';
        else if (ref == "gt")
            c = '>';
        else if (ref == "quot")
            c = '"';
        else if (ref == "apos")
            c = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            uint32_t code = 0;
            auto r = std::from_chars(ref.data() + (hex ? 2 : 1), ref.data() + ref.size(), code, hex ? 16 : 10);
            // The whole reference must be the number and no more than U+10FFFF; "&#" with no
            // digits falls through to the unknown-entity error.
            if (r.ec != std::errc() || r.ptr != ref.data() + ref.size() || code > 0x10FFFF)
                corrupt(QStringLiteral("referência de caractere"));
            c = code;
        } else {
            corrupt(QStringLiteral("entidade desconhecida"));
        }
        return semi + 1;
    }

    // Copies the runs between special bytes in one piece, turning line breaks and tabs into blanks
    // and references into their characters: "a&amp;b" gives "a&b".
    static QString resolve(const char *p, size_t n)
    {
        QString out;
        const char *end = p + n;
        const char *start = p;
        while (p < end) {
            if (*p != '&' && *p != '\n' && *p != '\r' && *p != '\t') {
                ++p;
                continue;
            }
            out += QString::fromUtf8(start, qsizetype(p - start));
            if (*p != '&') {
                out += u' ';
                start = ++p;
                continue;
            }
            char32_t c = 0;
            start = p = reference(p, end, c);
            out += QString::fromUcs4(&c, 1);
        }
        out += QString::fromUtf8(start, qsizetype(p - start));
        return out;
    }

    const char *m_p;
    const char *m_end;
};

// The whole text must be the number: "12x", an empty text and a leading '+' fail.
bool parseInt(const char *p, size_t n, qint64 &v)
{
    auto r = std::from_chars(p, p + n, v);
    return r.ec == std::errc() && r.ptr == p + n;
}

// Exactly n digits, no sign or blank.
bool parseDigits(const char *p, int n, int &v)
{
    v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    return true;
}

bool parseTime(const char *p, size_t n, QTime &t)
{
    // HH:mm:ss.zzz
    int h, m, s, ms;
    // Fixed 12 characters with separators in place, such as "08:30:05.250"; QTime then refuses
    // out-of-range parts.
    if (n != 12 || p[2] != ':' || p[5] != ':' || p[8] != '.' || !parseDigits(p, 2, h) || !parseDigits(p + 3, 2, m)
        || !parseDigits(p + 6, 2, s) || !parseDigits(p + 9, 3, ms))
        return false;
    t = QTime(h, m, s, ms);
    return t.isValid();
}

// YYYYMMDD; the date is made only when `d` is given.
bool parseDate(const char *p, size_t n, QDate *d)
{
    int y, m, day;
    // Eight digits; QDate::isValid refuses days past the month's end.
    if (n != 8 || !parseDigits(p, 4, y) || !parseDigits(p + 4, 2, m) || !parseDigits(p + 6, 2, day)
        || !QDate::isValid(y, m, day))
        return false;
    if (d)
        *d = QDate(y, m, day);
    return true;
}

// The value of an attribute into `out`; with `out` null, only checked.
void valueOf(const FieldDef &def, const Attr &a, TextPool &pool, QVariant *out)
{
    bool ok = true;
    QByteArray resolved;
    const char *p = a.value;
    size_t n = a.valueLen;
    // References are resolved up front only for non-string fields, which parse the bytes; string
    // fields resolve in their own branch.
    if (!a.plain && !def.isString()) {
        resolved = XmlIn::bytes(a);
        p = resolved.constData();
        n = size_t(resolved.size());
    }
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 i = 0;
        // Parsed as 64 bits and then held to the int range, so 2147483648 fails for an Integer
        // field.
        ok = parseInt(p, n, i) && i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
        if (out)
            *out = int(i);
        break;
    }
    case FieldType::LargeInt: {
        qint64 i = 0;
        ok = parseInt(p, n, i);
        if (out)
            *out = qlonglong(i);
        break;
    }
    case FieldType::Boolean: {
        std::string_view s(p, n);
        ok = s == "TRUE" || s == "FALSE" || s == "true" || s == "false";
        if (out)
            *out = s == "TRUE" || s == "true";
        break;
    }
    case FieldType::Float: {
        double d = 0;
        auto r = std::from_chars(p, p + n, d);
        ok = r.ec == std::errc() && r.ptr == p + n;
        if (out)
            *out = d;
        break;
    }
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD: {
        std::optional<Decimal> d = Decimal::parse(std::string_view(p, n));
        ok = d.has_value();
        if (ok && out)
            *out = QVariant::fromValue(*d);
        break;
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
        // Any base64 decoding error makes the value invalid rather than being skipped over.
        auto r = QByteArray::fromBase64Encoding(QByteArray(p, qsizetype(n)), QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(r);
        if (out)
            *out = r.decoded;
        break;
    }
    case FieldType::Date: {
        QDate d;
        ok = parseDate(p, n, out ? &d : nullptr);
        if (out)
            *out = d;
        break;
    }
    case FieldType::Time: {
        QTime t;
        ok = parseTime(p, n, t);
        if (out)
            *out = t;
        break;
    }
    case FieldType::DateTime: {
        QDate d;
        QTime t;
        // 21 characters: eight for the date, 'T', then twelve for the time.
        ok = n == 21 && p[8] == 'T' && parseDate(p, 8, &d) && parseTime(p + 9, 12, t);
        if (out)
            *out = QDateTime(d, t);
        break;
    }
    default:
        // Plain values go through the column's pool under kind 0, so repeated short texts share
        // one QString; values with references are resolved each time. When only checking, a plain
        // value needs no further test.
        if (out)
            *out = a.plain ? pool.text(a.value, a.valueLen, 0, XmlIn::plainText) : XmlIn::text(a);
        else if (!a.plain)
            XmlIn::check(a);
        break;
    }
    // The message quotes the text as parsed and the field name.
    if (!ok)
        corrupt(QStringLiteral("valor '%1' do campo %2").arg(QString::fromUtf8(p, qsizetype(n)), def.name));
}

// Finds the field of an attribute: the same position as last time first.
int fieldOf(const ReadLevel &level, const Attr &a, int guess)
{
    // Compares on the level's UTF-8 names, with no conversion to QString.
    auto same = [&](size_t i) {
        const QByteArray &name = level.names[i];
        return size_t(name.size()) == a.nameLen && sameBytes(name.constData(), a.name, a.nameLen);
    };
    const size_t n = level.names.size();
    // Tries the guess first, then every name, and only then indexOfField() on the decoded name.
    if (guess >= 0 && size_t(guess) < n && same(size_t(guess)))
        return guess;
    for (size_t i = 0; i < n; ++i)
        if (same(i))
            return int(i);
    return indexOfField(*level.columns, QString::fromUtf8(a.name, qsizetype(a.nameLen)));
}

// The attributes of the current element into `out` (one cell a column);
// with `out` null, only checked.
void readValues(const XmlIn &x, ReadLevel &level, bool skipRowState, QVariant *out)
{
    const FieldDefs &defs = *level.columns;
    // guess moves to the column after each match, so attributes in column order are found on the
    // first try.
    int guess = 0;
    for (const Attr &a : x.attrs) {
        if (skipRowState && a.nameLen == 8 && std::memcmp(a.name, "RowState", 8) == 0)
            continue;
        // The hint is trusted only when the expected names are this level's, because it is an
        // index into them.
        int i = a.hint >= 0 && x.expected() == &level.names ? a.hint : fieldOf(level, a, guess);
        // An unknown attribute, or one naming a DataSet column, throws.
        if (i < 0 || defs[size_t(i)].type == FieldType::DataSet)
            corrupt(QStringLiteral("atributo %1").arg(QString::fromUtf8(a.name, qsizetype(a.nameLen))));
        // With `out`, the cell at the column's index is filled; other cells keep what the target
        // gave them.
        valueOf(defs[size_t(i)], a, level.pools[size_t(i)], out ? out + i : nullptr);
        guess = i + 1;
    }
}

const Attr *findAttr(const XmlIn &x, const char *name)
{
    size_t n = std::strlen(name);
    for (const Attr &a : x.attrs)
        if (a.nameLen == n && sameBytes(a.name, name, n))
            return &a;
    return nullptr;
}

// A missing attribute gives `otherwise`; a present one that is not a whole number throws.
int intAttr(const XmlIn &x, const char *name, int otherwise)
{
    const Attr *a = findAttr(x, name);
    if (!a)
        return otherwise;
    qint64 v = 0;
    if (!parseInt(a->value, a->valueLen, v))
        corrupt(QStringLiteral("atributo %1").arg(QLatin1String(name)));
    return int(v);
}

// Expects the names of a level's columns on the attributes of the elements
// that follow, until it goes; then what was expected before is again.
class ExpectNames
{
public:
    // Saves the hints in force and installs this level's; the destructor puts them back, so after
    // nested rows the parent's rows use their own names again.
    ExpectNames(XmlIn &x, const ReadLevel &level) : m_x(x), m_outer(x.expected()) { x.expect(&level.names); }
    ~ExpectNames() { m_x.expect(m_outer); }
    ExpectNames(const ExpectNames &) = delete;
    ExpectNames &operator=(const ExpectNames &) = delete;

private:
    XmlIn &m_x;
    const std::vector<QByteArray> *m_outer;
};

// After <FIELDS>: the definitions up to </FIELDS>.
FieldDefs readFields(XmlIn &x, int depth)
{
    // Nesting is capped at 32 levels so nested FIELDS cannot recurse without bound.
    if (depth > 32)
        corrupt(QStringLiteral("aninhamento"));
    FieldDefs defs;
    while (x.next()) {
        if (x.closing) {
            if (!x.is("FIELDS"))
                corrupt(QStringLiteral("</FIELDS> esperado"));
            return defs;
        }
        if (!x.is("FIELD"))
            corrupt(QStringLiteral("FIELD esperado"));
        FieldDef f;
        const Attr *name = findAttr(x, "attrname");
        const Attr *type = findAttr(x, "fieldtype");
        if (!name || !type)
            corrupt(QStringLiteral("campo sem nome ou tipo"));
        f.name = XmlIn::text(*name);
        f.type = fieldTypeFromName(XmlIn::text(*type));
        // An empty name or a type name fieldTypeFromName() does not know is refused.
        if (f.name.isEmpty() || f.type == FieldType::Unknown)
            corrupt(QStringLiteral("campo %1").arg(f.name));
        f.size = intAttr(x, "WIDTH", 0);
        f.precision = intAttr(x, "PRECISION", 0);
        f.scale = intAttr(x, "DECIMALS", 0);
        f.attributes = uint8_t(intAttr(x, "ATTRIBUTES", 0));
        if (const Attr *a = findAttr(x, "required"); a && XmlIn::text(*a) == u"true")
            f.attributes |= Required;
        if (const Attr *a = findAttr(x, "readonly"); a && XmlIn::text(*a) == u"true")
            f.attributes |= ReadOnly;
        f.providerFlags = uint8_t(intAttr(x, "PROVFLAGS", DefaultProviderFlags));
        int kind = intAttr(x, "KIND", 0);
        // KIND must lie from 0 to Lookup before it is cast to the enum.
        if (kind < 0 || kind > int(FieldKind::Lookup))
            corrupt(QStringLiteral("KIND"));
        f.kind = FieldKind(kind);
        if (f.isDecimal() && (f.scale < 0 || f.scale > Decimal::MaxScale))
            corrupt(QStringLiteral("escala de %1").arg(f.name));
        // Inside a FIELD, only a non-empty FIELDS of a DataSet field is read; empty elements are
        // passed over, and the first closing tag ends the field.
        if (!x.empty) {
            while (x.next()) {
                if (x.closing)
                    break;
                if (x.is("FIELDS") && f.type == FieldType::DataSet && !x.empty)
                    f.children = readFields(x, depth + 1);
                else if (!x.empty)
                    corrupt(QStringLiteral("elemento inesperado em FIELD"));
            }
        }
        defs.push_back(std::move(f));
    }
    // Input ran out before </FIELDS>.
    corrupt(QStringLiteral("fim inesperado"));
}

// After the opening tag that holds rows: the rows up to its closing tag.
template <class Target>
void readRows(XmlIn &x, ReadLevel &level, Target &&target, int depth)
{
    if (depth > 32)
        corrupt(QStringLiteral("aninhamento"));
    const FieldDefs &defs = *level.columns;
    const size_t n = defs.size();
    // While these rows are read, tag attributes are matched against this level's column names.
    ExpectNames expect(x, level);
    while (x.next()) {
        // Any closing tag ends the rows: the one of ROWDATA, or the nested column element at
        // deeper levels.
        if (x.closing)
            return;
        if (!x.is("ROW"))
            corrupt(QStringLiteral("ROW esperado"));
        int status = intAttr(x, "RowState", 0);
        if (status < 0 || status > 3)
            corrupt(QStringLiteral("RowState"));
        // begin() hands out n cells for the row and the values are parsed straight into them;
        // RowState is skipped here but read as a column in ORIGINAL.
        readValues(x, level, true, target.begin(RowStatus(status), n));
        if (!x.empty) {
            while (x.next()) {
                if (x.closing)
                    break;
                if (x.is("ORIGINAL")) {
                    readValues(x, level, false, target.original(n));
                    // A non-empty ORIGINAL must close at once.
                    if (!x.empty && (!x.next() || !x.closing))
                        corrupt(QStringLiteral("ORIGINAL"));
                    continue;
                }
                // Any other child must name a DataSet column; k is its position among the level's
                // detail columns.
                int i = indexOfField(defs, x.nameText());
                if (i < 0 || defs[size_t(i)].type != FieldType::DataSet)
                    corrupt(QStringLiteral("elemento %1").arg(x.nameText()));
                const auto &dc = level.detailColumns;
                size_t k = size_t(std::find(dc.begin(), dc.end(), i) - dc.begin());
                // detail() is called even for an empty element, so the row gets its nested target
                // before any rows go in.
                auto nested = target.detail(level, k);
                if (!x.empty)
                    readRows(x, *level.details[k], nested, depth + 1);
            }
        }
        // end() runs after all children, since a TableTarget completes the row only then.
        target.end(level);
    }
    corrupt(QStringLiteral("fim inesperado"));
}

// Checks the rows of a level without nested datasets up to their closing
// tag the way readRows() reads them, and notes where each row starts.
// False when a row carries a change (it is read the full way).
bool scanRows(XmlIn &x, ReadLevel &level, const char *start, std::vector<size_t> &at)
{
    // Row offsets are taken before next(), relative to `start`, so each points at the '<' of its
    // ROW.
    ExpectNames expect(x, level);
    for (;;) {
        const size_t tag = size_t(x.pos() - start);
        if (!x.next())
            corrupt(QStringLiteral("fim inesperado"));
        if (x.closing)
            return true;
        if (!x.is("ROW"))
            corrupt(QStringLiteral("ROW esperado"));
        int status = intAttr(x, "RowState", 0);
        if (status < 0 || status > 3)
            corrupt(QStringLiteral("RowState"));
        // A nonzero RowState or any child element (ORIGINAL) needs the full read, so the scan
        // gives up.
        if (status != 0 || !x.empty)
            return false;
        at.push_back(tag);
        // Values are checked without being stored, so later decoding meets only what was accepted
        // here.
        readValues(x, level, true, nullptr);
    }
}

// The values of a table's rows left in the document until read.
class PackedRows final : public PackedValues
{
public:
    // Holds the document and the level together; the offsets it decodes are those scanRows()
    // recorded in it.
    PackedRows(QByteArray xml, std::unique_ptr<ReadLevel> level) : m_xml(std::move(xml)), m_level(std::move(level)) {}

    // Re-reads the one ROW tag at the offset with the level's hints and fills the row's cells.
    void decode(size_t at, QVariant *row) override
    {
        XmlIn x(m_xml.constData() + at, m_xml.constData() + m_xml.size());
        x.expect(&m_level->names);
        x.next();
        readValues(x, *m_level, true, row);
    }

private:
    QByteArray m_xml;
    std::unique_ptr<ReadLevel> m_level;
};

// The whole document: the definitions, and at ROWDATA onRows(x, fields),
// which reads the rows (x is past the ROWDATA tag; null when it is empty)
// or returns false to stop there.
template <class OnRows>
FieldDefs readDocument(const QByteArray &xml, OnRows &&onRows)
{
    XmlIn x(xml);
    // The first tag must open DATAPACKET.
    if (!x.next() || x.closing || !x.is("DATAPACKET"))
        corrupt(QStringLiteral("DATAPACKET esperado"));
    FieldDefs fields;
    bool sawMeta = false, sawRows = false;
    while (x.next()) {
        if (x.closing) {
            if (!x.is("DATAPACKET"))
                corrupt(QStringLiteral("</DATAPACKET> esperado"));
            // A DATAPACKET without METADATA/FIELDS is refused even when it closes cleanly.
            if (!sawMeta)
                corrupt(QStringLiteral("METADATA esperado"));
            return fields;
        }
        if (x.is("METADATA")) {
            if (x.empty)
                continue;
            while (x.next()) {
                if (x.closing)
                    break;
                if (x.is("FIELDS") && !x.empty) {
                    fields = readFields(x, 0);
                    sawMeta = true;
                } else if (!x.empty) {
                    // PARAMS and the like: skip their content
                    int depth = 1;
                    while (depth > 0 && x.next())
                        depth += x.closing ? -1 : (x.empty ? 0 : 1);
                }
            }
        } else if (x.is("ROWDATA")) {
            // ROWDATA must follow the field definitions and may come only once.
            if (!sawMeta || sawRows)
                corrupt(QStringLiteral("METADATA esperado"));
            sawRows = true;
            // onRows gets null for an empty ROWDATA; returning false stops reading there and
            // returns the fields read so far.
            if (!onRows(x.empty ? nullptr : &x, fields))
                return fields;
        } else if (!x.empty) {
            corrupt(QStringLiteral("elemento %1").arg(x.nameText()));
        }
    }
    // Input ran out before </DATAPACKET>.
    corrupt(QStringLiteral("fim inesperado"));
}

} // namespace

// Builds the whole document in memory and returns it.
QByteArray packetToXml(const DataPacket &packet)
{
    XmlOut w;
    w.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    w.raw("<DATAPACKET Version=\"2.0\"><METADATA>");
    writeFields(w, packet.fields);
    w.raw("</METADATA><ROWDATA>");
    writeRows(w, packet.fields, packet.rows);
    w.raw("</ROWDATA></DATAPACKET>");
    return w.take();
}

// Streams through the writer's one-megabyte buffer; the final flush writes what is left, and a
// failed write throws.
void tableToXml(const RecordTable &table, QIODevice &out)
{
    XmlOut w(&out);
    w.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    w.raw("<DATAPACKET Version=\"2.0\"><METADATA>");
    writeFields(w, dataFieldDefs(*table.columns));
    w.raw("</METADATA><ROWDATA>");
    writeTableRows(w, table);
    w.raw("</ROWDATA></DATAPACKET>");
    w.flush();
}

DataPacket packetFromXml(const QByteArray &xml)
{
    DataPacket p;
    // PacketTarget clears p.rows before any row is read.
    p.fields = readDocument(xml, [&p](XmlIn *x, const FieldDefs &fields) {
        ReadLevel level(fields);
        if (x)
            readRows(*x, level, PacketTarget(p.rows), 0);
        return true;
    });
    return p;
}

std::unique_ptr<RecordTable> tableFromXml(const QByteArray &xml)
{
    std::unique_ptr<RecordTable> table;
    readDocument(xml, [&table, &xml](XmlIn *x, const FieldDefs &fields) {
        // Returning false leaves `table` null, which tells the caller the table could not take
        // these fields.
        if (!onlyDataFields(fields))
            return false;
        auto level = std::make_unique<ReadLevel>(fields);
        table = std::make_unique<RecordTable>(level->columns);
        if (x && level->detailColumns.empty()) {
            // Scans a copy, so when it gives up, x still stands just past ROWDATA for the full
            // read.
            XmlIn scan = *x;
            std::vector<size_t> at;
            if (scanRows(scan, *level, xml.constData(), at)) {
                *x = std::move(scan);
                table->setPacked(std::make_unique<PackedRows>(xml, std::move(level)), std::move(at));
                x = nullptr;
            }
        }
        if (x)
            readRows(*x, *level, TableTarget(*table), 0);
        table->touch();
        return true;
    });
    return table;
}
