#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/RecordTable.h"

#include <QString>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Helpers shared by the packet readers (binary, CBOR, XML).

// Short texts a column repeats (units, codes, states) decoded once and
// shared: a price base repeats a handful of units over hundreds of
// thousands of rows, and every shared value saves an allocation and its
// memory. A column whose texts do not repeat stops being looked up soon.
class TextPool
{
public:
    static constexpr size_t MaxBytes = 24;

    // The text of the `n` bytes at `p`, made by convert(p, n) the first time.
    // `kind` tells encodings apart when one column holds several.
    template <class Convert>
    QString text(const char *p, size_t n, uint8_t kind, Convert &&convert)
    {
        if (n > MaxBytes || m_off)
            return convert(p, n);
        const uint64_t h = hash(p, n, kind);
        if (const QString *s = find(p, n, kind, h))
            return *s;
        QString s = convert(p, n);
        add(p, n, kind, h, s);
        return s;
    }

private:
    struct Entry
    {
        uint64_t hash = 0;
        uint8_t len = 0;
        uint8_t kind = 0;
        bool used = false;
        char bytes[MaxBytes];
        QString text;
    };

    static uint64_t hash(const char *p, size_t n, uint8_t kind);
    const QString *find(const char *p, size_t n, uint8_t kind, uint64_t h);
    void add(const char *p, size_t n, uint8_t kind, uint64_t h, const QString &s);

    std::vector<Entry> m_slots;
    size_t m_count = 0;
    size_t m_lookups = 0;
    size_t m_hits = 0;
    bool m_off = false;
};

// One nesting level of a packet being read: its columns (shared by every
// nested table of that level, rather than a copy for each master row), the
// text pools of its columns and the levels of its dataset columns.
struct ReadLevel
{
    explicit ReadLevel(FieldDefs defs);

    std::shared_ptr<FieldDefs> columns;
    std::vector<TextPool> pools;                     // one per column
    std::vector<QByteArray> names;                   // UTF-8, one per column
    std::vector<int> detailColumns;                  // columns of type DataSet
    std::vector<std::unique_ptr<ReadLevel>> details; // one per detail column
};

// Whether every field, nested ones included, is a Data field (what the
// readers can put straight into a table).
bool onlyDataFields(const FieldDefs &defs);

// UTF-8 to a string; false for a malformed sequence (overlong forms,
// surrogates and code points past U+10FFFF included).
bool decodeUtf8(const char *p, size_t n, QString &out);

// Where a reader puts the rows it reads. For each row: begin() gives the
// cells for its values, original() those for its originals, detail(k) the
// target of its nested rows of the k-th dataset column, and end() closes it.
//
// The row list of a packet...
class PacketTarget
{
public:
    explicit PacketTarget(std::vector<PacketRow> &rows) : m_rows(rows) { m_rows.clear(); }

    void reserve(size_t rows, size_t) { m_rows.reserve(rows); }

    QVariant *begin(RowStatus status, size_t n)
    {
        PacketRow &row = m_rows.emplace_back();
        row.status = status;
        row.values.resize(n);
        return row.values.data();
    }
    QVariant *original(size_t n)
    {
        m_rows.back().original.assign(n, QVariant());
        return m_rows.back().original.data();
    }
    PacketTarget detail(const ReadLevel &level, size_t k)
    {
        PacketRow &row = m_rows.back();
        if (row.details.empty()) {
            row.details.resize(level.detailColumns.size());
            for (size_t d = 0; d < level.detailColumns.size(); ++d)
                row.details[d].fields = *level.details[d]->columns;
        }
        return PacketTarget(row.details[k].rows);
    }
    void end(const ReadLevel &) {}

private:
    std::vector<PacketRow> &m_rows;
};

// ...or straight the storage of a table (its columns: the level's), with no
// packet in between and none of the bookkeeping of an edit.
class TableTarget
{
public:
    explicit TableTarget(RecordTable &t) : m_t(t) {}

    void reserve(size_t rows, size_t stride)
    {
        m_t.cells.reserve(m_t.cells.size() + rows * stride);
        m_t.meta.reserve(m_t.meta.size() + rows);
        m_t.order.reserve(m_t.order.size() + rows);
        m_t.nested.reserve(m_t.nested.size() + rows * m_t.detailColumns.size());
    }

    QVariant *begin(RowStatus status, size_t n)
    {
        m_meta = RecordTable::Meta();
        m_meta.status = status;
        m_rec = m_t.recordCount();
        m_base = m_t.cells.size();
        m_t.cells.resize(m_base + n);
        return m_t.cells.data() + m_base;
    }
    QVariant *original(size_t n)
    {
        if (m_meta.original < 0) {
            m_meta.original = int(m_t.originals.size() / n);
            m_t.originals.resize(m_t.originals.size() + n);
        }
        QVariant *o = m_t.originals.data() + size_t(m_meta.original) * n;
        std::fill(o, o + n, QVariant());
        return o;
    }
    TableTarget detail(const ReadLevel &level, size_t k)
    {
        addDetails(level);
        return TableTarget(*m_t.nested[size_t(m_rec) * level.detailColumns.size() + k]);
    }
    void end(const ReadLevel &level)
    {
        addDetails(level);
        for (int c : level.detailColumns) // dataset columns hold no value of their own
            m_t.cells[m_base + size_t(c)] = QVariant();
        const RowStatus status = m_meta.status;
        if ((status == RowStatus::Modified || status == RowStatus::Deleted) && m_meta.original < 0) {
            // What the row was read as, for a change log saved without it.
            const size_t n = size_t(m_t.stride);
            m_meta.original = int(m_t.originals.size() / n);
            m_t.originals.insert(m_t.originals.end(), m_t.cells.begin() + qsizetype(m_base),
                                 m_t.cells.begin() + qsizetype(m_base + n));
        }
        m_t.meta.push_back(m_meta);
        m_t.order.push_back(m_rec);
        if (status != RowStatus::Unmodified)
            m_t.addChanged(1);
    }

private:
    // The nested tables of the current row, once.
    void addDetails(const ReadLevel &level)
    {
        const size_t k = level.detailColumns.size();
        if (!k || m_t.nested.size() >= (size_t(m_rec) + 1) * k)
            return;
        for (size_t d = 0; d < k; ++d) {
            auto table = std::make_unique<RecordTable>(level.details[d]->columns);
            table->parent = &m_t;
            m_t.nested.push_back(std::move(table));
        }
    }

    RecordTable &m_t;
    RecordTable::Meta m_meta;
    int m_rec = 0;
    size_t m_base = 0;
};

