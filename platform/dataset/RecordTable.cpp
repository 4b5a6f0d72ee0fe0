/*
 * Keeps the records of one dataset level together with their change log, and moves them into and
 * out of DataPackets. add, update and remove log an original row on a record's first change and
 * set its Meta status. addChanged and addNestedChanged carry the pending counts up the parent
 * chain. revert, cancelUpdates and mergeChangeLog undo or accept the log. data and delta walk
 * `order` through rowsOf and recurse into the nested tables, while load fills the storage from a
 * packet without the bookkeeping of an edit. A packed table decodes each record on its first row()
 * call, so allocateCells must run before any code writes cells at a record's index.
 */
#include "platform/dataset/RecordTable.h"

#include "platform/dataset/DataSetError.h"

#include <type_traits>
#include <utility>

// Recurses into each DataSet field, so the nested children are filtered to Data fields too.
FieldDefs dataFieldDefs(const FieldDefs &defs)
{
    FieldDefs out;
    for (const FieldDef &f : defs) {
        if (f.kind != FieldKind::Data)
            continue;
        out.push_back(f);
        if (f.type == FieldType::DataSet)
            out.back().children = dataFieldDefs(f.children);
    }
    return out;
}

RecordTable::RecordTable(std::shared_ptr<FieldDefs> cols) : columns(std::move(cols))
{
    stride = int(columns->size());
    for (int i = 0; i < stride; ++i)
        if ((*columns)[size_t(i)].type == FieldType::DataSet)
            detailColumns.push_back(i);
}

void RecordTable::touch()
{
    ++version;
}

// A table's own changes count as nested changes in each of its ancestors, up to the root.
void RecordTable::addChanged(int d)
{
    changed += d;
    if (parent)
        parent->addNestedChanged(d);
}

void RecordTable::addNestedChanged(int d)
{
    nestedChanged += d;
    if (parent)
        parent->addNestedChanged(d);
}

// Changes the count only when a record crosses between unchanged and changed. Going from Modified
// to Deleted leaves `changed` as it is, and a dead record never counts.
void RecordTable::setStatus(int rec, RowStatus status)
{
    Meta &m = meta[size_t(rec)];
    bool was = m.status != RowStatus::Unmodified && !m.dead;
    m.status = status;
    bool is = status != RowStatus::Unmodified && !m.dead;
    if (was != is)
        addChanged(is ? 1 : -1);
}

// Each of these tables gets its own copy of the column's children, unlike loadRows, which shares
// one copy among them.
std::vector<std::unique_ptr<RecordTable>> RecordTable::newDetails()
{
    std::vector<std::unique_ptr<RecordTable>> out;
    for (int c : detailColumns) {
        auto t = std::make_unique<RecordTable>(
            std::make_shared<FieldDefs>((*columns)[size_t(c)].children));
        out.push_back(std::move(t));
    }
    return out;
}

// Records get ids 0..n-1 in natural order and start with no cells. When `at` is empty the decoder
// is dropped, so isPacked() stays false.
void RecordTable::setPacked(std::unique_ptr<PackedValues> values, std::vector<size_t> at)
{
    clear();
    meta.resize(at.size());
    order.resize(at.size());
    for (size_t i = 0; i < at.size(); ++i)
        order[i] = int(i);
    m_packedLeft = at.size();
    m_packedAt = std::move(at);
    m_packed = m_packedLeft ? std::move(values) : nullptr;
}

void RecordTable::allocateCells()
{
    const size_t want = meta.size() * size_t(stride);
    if (cells.size() < want)
        cells.resize(want);
}

// Marks the record Unpacked before decoding it. When the last packed record has been decoded, the
// decoder and the offsets are released, and row() stops checking.
void RecordTable::unpackRecord(int rec)
{
    if (size_t(rec) >= m_packedAt.size()) // added after the load
        return;
    size_t &at = m_packedAt[size_t(rec)];
    if (at == Unpacked)
        return;
    allocateCells();
    const size_t from = at;
    at = Unpacked;
    m_packed->decode(from, cells.data() + size_t(rec) * size_t(stride));
    if (--m_packedLeft == 0) { // every value decoded: the packet's bytes can go
        m_packed.reset();
        m_packedAt = {};
    }
}

// A packed table may have no cells yet, so allocateCells runs first. Without it the appended
// record would land at cell 0 instead of at rec * stride.
int RecordTable::add(std::vector<QVariant> &&values, std::vector<std::unique_ptr<RecordTable>> &&details, int at,
                     RowStatus status)
{
    values.resize(size_t(stride));
    if (m_packed)
        allocateCells();
    int rec = recordCount();
    cells.insert(cells.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    meta.push_back(Meta());
    // Details passed in that do not match the detail columns in number are replaced with fresh
    // empty tables.
    if (details.size() != detailColumns.size())
        details = newDetails();
    for (auto &d : details) {
        d->parent = this;
        // Changes already pending in the given details now count below this table.
        if (d->changeCount())
            addNestedChanged(d->changeCount());
        nested.push_back(std::move(d));
    }
    // An `at` outside 0..order.size()-1 appends the record to the end of the natural order.
    if (at < 0 || at >= int(order.size()))
        order.push_back(rec);
    else
        order.insert(order.begin() + at, rec);
    setStatus(rec, status);
    touch();
    return rec;
}

// Only the first change of an Unmodified record saves an original. A record that is already
// Inserted or Modified keeps its first original. Only Data columns are compared, and a null equals
// only a null, so writing back identical values logs nothing.
void RecordTable::update(int rec, const QVariant *values, bool log)
{
    QVariant *r = row(rec);
    Meta &m = meta[size_t(rec)];
    if (log && m.status == RowStatus::Unmodified) {
        bool same = true;
        for (int i = 0; i < stride && same; ++i)
            if ((*columns)[size_t(i)].kind == FieldKind::Data && !(r[i].isNull() ? values[i].isNull()
                                                                     : (!values[i].isNull() && r[i] == values[i])))
                same = false;
        if (!same) {
            m.original = int(originals.size() / size_t(stride));
            originals.insert(originals.end(), r, r + stride);
            setStatus(rec, RowStatus::Modified);
        }
    }
    // Every column is copied, calculated ones included.
    for (int i = 0; i < stride; ++i)
        r[i] = values[i];
    touch();
}

void RecordTable::remove(int rec, bool log)
{
    Meta &m = meta[size_t(rec)];
    // An unlogged removal, or the removal of an Inserted record, kills the record outright. Its
    // nested tables are emptied and their counts taken back, and it leaves `order`, while its Meta
    // slot stays so that record ids stay valid.
    if (!log || m.status == RowStatus::Inserted) {
        bool wasChanged = m.status != RowStatus::Unmodified;
        for (int k = 0; k < detailCount(); ++k) {
            RecordTable *d = detail(rec, k);
            if (d->changeCount())
                addNestedChanged(-d->changeCount());
            d->clear();
        }
        m.dead = true;
        if (wasChanged)
            addChanged(-1);
        order.erase(std::find(order.begin(), order.end(), rec));
    } else {
        // Nested rows go with their master, so that the server can delete
        // them before it.
        for (int k = 0; k < detailCount(); ++k) {
            RecordTable *d = detail(rec, k);
            // Iterates over a copy, because removing an Inserted nested row erases it from
            // d->order.
            for (int r : std::vector<int>(d->order))
                if (d->visible(r))
                    d->remove(r, true);
        }
        // A Modified record already has its original, so the current values are saved only for an
        // Unmodified one.
        if (m.status == RowStatus::Unmodified) {
            m.original = int(originals.size() / size_t(stride));
            originals.insert(originals.end(), row(rec), row(rec) + stride);
        }
        setStatus(rec, RowStatus::Deleted);
    }
    touch();
}

// Restores only Data columns from the saved original; calculated cells keep their current values.
// The original's slot stays in `originals` until cancelUpdates or mergeChangeLog clears the
// vector.
void RecordTable::revert(int rec)
{
    Meta &m = meta[size_t(rec)];
    if (m.dead)
        return;
    // Nested changes are undone first, so their counts have been taken back before this record's
    // status changes.
    for (int k = 0; k < detailCount(); ++k)
        detail(rec, k)->cancelUpdates();
    switch (m.status) {
    case RowStatus::Inserted:
        remove(rec, false);
        return;
    case RowStatus::Modified:
    case RowStatus::Deleted: {
        const QVariant *o = originals.data() + size_t(m.original) * size_t(stride);
        QVariant *r = row(rec);
        for (int i = 0; i < stride; ++i)
            if ((*columns)[size_t(i)].kind == FieldKind::Data)
                r[i] = o[i];
        m.original = -1;
        setStatus(rec, RowStatus::Unmodified);
        break;
    }
    case RowStatus::Unmodified:
        break;
    }
    touch();
}

void RecordTable::cancelUpdates()
{
    if (!changeCount())
        return;
    // Iterates over a copy, because reverting an Inserted record removes it from `order`.
    for (int rec : std::vector<int>(order))
        revert(rec);
    originals.clear();
    touch();
}

// Deleted records become dead and leave `order`, and their nested tables are emptied. The records
// kept merge their nested tables in turn. After the loop, whatever this table still counts is
// taken back from its parent before both counters are zeroed.
void RecordTable::mergeChangeLog()
{
    if (!changeCount())
        return;
    std::vector<int> kept;
    kept.reserve(order.size());
    for (int rec : order) {
        Meta &m = meta[size_t(rec)];
        if (m.status == RowStatus::Deleted) {
            m.dead = true;
            for (int k = 0; k < detailCount(); ++k)
                detail(rec, k)->clear();
        } else {
            kept.push_back(rec);
            for (int k = 0; k < detailCount(); ++k)
                detail(rec, k)->mergeChangeLog();
        }
        m.status = RowStatus::Unmodified;
        m.original = -1;
    }
    order.swap(kept);
    originals.clear();
    if (parent)
        parent->addNestedChanged(-changeCount());
    changed = 0;
    nestedChanged = 0;
    touch();
}

void RecordTable::clear()
{
    // The pending count is taken back from the ancestors before this table forgets it.
    if (parent && changeCount())
        parent->addNestedChanged(-changeCount());
    m_packed.reset();
    m_packedAt = {};
    m_packedLeft = 0;
    cells.clear();
    meta.clear();
    originals.clear();
    nested.clear();
    order.clear();
    changed = 0;
    nestedChanged = 0;
    touch();
}

// Builds a new column list instead of editing the shared one, so sibling tables still see their
// own columns. The rows are then widened to the new stride. For example, with 2 rows, a stride of
// 3 and a new stride of 5, cell (1,2) moves from index 5 to index 7.
void RecordTable::addColumns(const FieldDefs &extra)
{
    if (extra.empty())
        return;
    auto cols = std::make_shared<FieldDefs>(*columns);
    cols->insert(cols->end(), extra.begin(), extra.end());
    int newStride = int(cols->size());
    if (m_packed)
        allocateCells(); // packed values keep their columns: the new ones go after them
    auto widen = [&](Cells &v) {
        // A zero stride means there are no rows to move.
        size_t n = stride ? v.size() / size_t(stride) : 0;
        Cells w(n * size_t(newStride));
        for (size_t r = 0; r < n; ++r)
            for (int i = 0; i < stride; ++i)
                w[r * size_t(newStride) + size_t(i)] = std::move(v[r * size_t(stride) + size_t(i)]);
        v.swap(w);
    };
    widen(cells);
    widen(originals);
    columns = cols;
    stride = newStride;
    touch();
}

std::vector<int> RecordTable::dataColumns() const
{
    std::vector<int> out;
    for (int i = 0; i < stride; ++i)
        if ((*columns)[size_t(i)].kind == FieldKind::Data)
            out.push_back(i);
    return out;
}

std::vector<QVariant> RecordTable::dataValues(const QVariant *r, const std::vector<int> &cols) const
{
    std::vector<QVariant> v;
    v.reserve(cols.size());
    for (int c : cols)
        v.push_back(r[c]);
    return v;
}

// Deleted records are still in `order`, so they go out with their status and original; only dead
// ones are skipped. With onlyChanges, an Unmodified record is written only when a nested table
// below it has changes. Each of its details then carries only its own changes.
void RecordTable::rowsOf(DataPacket &p, const std::vector<int> &cols, bool onlyChanges) const
{
    p.rows.reserve(order.size());
    for (int rec : order) {
        const Meta &m = meta[size_t(rec)];
        if (m.dead)
            continue;
        bool nestedChanges = false;
        if (onlyChanges) {
            for (size_t k = 0; k < detailColumns.size() && !nestedChanges; ++k)
                nestedChanges = nested[size_t(rec) * detailColumns.size() + k]->hasChanges();
            if (m.status == RowStatus::Unmodified && !nestedChanges)
                continue;
        }
        PacketRow r;
        r.status = m.status;
        r.values = dataValues(row(rec), cols);
        if (m.original >= 0)
            r.original = dataValues(originals.data() + size_t(m.original) * size_t(stride), cols);
        for (size_t k = 0; k < detailColumns.size(); ++k) {
            const RecordTable *d = nested[size_t(rec) * detailColumns.size() + k].get();
            // Each detail column puts one packet in the row, in the order of detailColumns.
            r.details.push_back(onlyChanges ? d->delta() : d->data());
        }
        p.rows.push_back(std::move(r));
    }
}

DataPacket RecordTable::data() const
{
    DataPacket p;
    p.fields = dataFieldDefs(*columns);
    rowsOf(p, dataColumns(), false);
    return p;
}

DataPacket RecordTable::delta() const
{
    DataPacket p;
    p.fields = dataFieldDefs(*columns);
    rowsOf(p, dataColumns(), true);
    return p;
}

// Rows of a packet straight into the storage, without the bookkeeping of
// an edit. A packet given as an rvalue hands its values over.
template <class Packet>
void RecordTable::loadRows(Packet &&packet, bool keepLog)
{
    // Values are moved out only when the packet is a non-const rvalue; otherwise they are copied.
    constexpr bool take = !std::is_const_v<std::remove_reference_t<Packet>>;
    // `return (v)` makes decltype(auto) yield an lvalue reference, so the const case copies only
    // at the assignment.
    auto pass = [](auto &v) -> decltype(auto) {
        if constexpr (take)
            return std::move(v);
        else
            return (v);
    };
    // Where each packet column goes.
    std::vector<int> target(packet.fields.size(), -1);
    // A packet field that has no column here, or that maps to a DataSet column, gets -1. Nested
    // rows travel through `nested` instead of cells.
    for (size_t i = 0; i < packet.fields.size(); ++i) {
        target[i] = indexOfField(*columns, packet.fields[i].name);
        if (target[i] >= 0 && (*columns)[size_t(target[i])].type == FieldType::DataSet)
            target[i] = -1;
    }
    std::vector<int> packetDetails = packet.detailFieldIndexes();
    // The packet's detail for each of our detail columns.
    std::vector<int> detailSource(detailColumns.size(), -1);
    // Names are matched without regard to case. When two packet details share a name, the later
    // one wins.
    for (size_t k = 0; k < detailColumns.size(); ++k) {
        const QString &name = (*columns)[size_t(detailColumns[k])].name;
        for (size_t pk = 0; pk < packetDetails.size(); ++pk)
            if (packet.fields[size_t(packetDetails[pk])].name.compare(name, Qt::CaseInsensitive) == 0)
                detailSource[k] = int(pk);
    }
    std::vector<std::shared_ptr<FieldDefs>> detailDefs; // one copy for all nested tables of a column
    for (int c : detailColumns)
        detailDefs.push_back(std::make_shared<FieldDefs>((*columns)[size_t(c)].children));

    // Packed tables need their cells before rows are appended at rec * stride.
    if (m_packed)
        allocateCells();
    const size_t rows = packet.rows.size();
    cells.reserve(cells.size() + rows * size_t(stride));
    meta.reserve(meta.size() + rows);
    order.reserve(order.size() + rows);
    nested.reserve(nested.size() + rows * detailColumns.size());
    int changes = 0;
    for (auto &pr : packet.rows) {
        // Every row must carry one value for each packet field.
        if (pr.values.size() != packet.fields.size())
            throw DataSetError(QStringLiteral("Pacote de dados inválido (número de valores)."));
        RowStatus status = keepLog ? pr.status : RowStatus::Unmodified;
        // Without keepLog, rows marked Deleted are dropped and every other row comes in as
        // Unmodified.
        if (!keepLog && pr.status == RowStatus::Deleted)
            continue;
        int rec = recordCount();
        size_t base = cells.size();
        cells.resize(base + size_t(stride));
        Meta m;
        m.status = status;
        // When the row has no original, its current values are copied into originals. That must
        // happen before the loop below moves pr.values out.
        if (keepLog && (status == RowStatus::Modified || status == RowStatus::Deleted)) {
            m.original = int(originals.size() / size_t(stride));
            size_t ob = originals.size();
            originals.resize(ob + size_t(stride));
            const bool own = !pr.original.empty();
            for (size_t i = 0; i < target.size(); ++i)
                if (target[i] >= 0)
                    originals[ob + size_t(target[i])] = own ? pass(pr.original[i]) : pr.values[i];
        }
        for (size_t i = 0; i < target.size(); ++i)
            if (target[i] >= 0)
                cells[base + size_t(target[i])] = pass(pr.values[i]);
        meta.push_back(m);
        order.push_back(rec);
        // Changes are counted as rows are read and added in one call, so the ancestors are updated
        // once.
        if (status != RowStatus::Unmodified)
            ++changes;
        for (size_t k = 0; k < detailColumns.size(); ++k) {
            auto d = std::make_unique<RecordTable>(detailDefs[k]);
            d->parent = this;
            // Each detail column gets a nested table even when the packet has no rows for it, so
            // detail(rec, k) always has a table to return.
            if (detailSource[k] >= 0 && size_t(detailSource[k]) < pr.details.size())
                d->loadRows(pass(pr.details[size_t(detailSource[k])]), keepLog);
            nested.push_back(std::move(d));
        }
    }
    if (changes)
        addChanged(changes);
    touch();
}

void RecordTable::load(const DataPacket &packet, bool keepLog)
{
    loadRows(packet, keepLog);
}

void RecordTable::load(DataPacket &&packet, bool keepLog)
{
    loadRows(std::move(packet), keepLog);
}
