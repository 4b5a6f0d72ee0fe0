#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/RowMemory.h"

#include <memory>
#include <vector>

// Values of loaded rows left in the bytes of their packet until a row is
// first read: a price base of 200,000 rows opens at little more than the
// cost of reading its file, and a grid decodes only the rows it shows.
class PackedValues
{
public:
    virtual ~PackedValues() = default;
    // The values of the packet's row at `at` into `row` (one cell a column).
    virtual void decode(size_t at, QVariant *row) = 0;
};

// The rows of one dataset level: the top rows of a dataset, or the nested
// rows below one master row. Values sit in one flat vector, `stride` cells a
// record; a record keeps its id for life (deleted and dead records stay in
// place until the change log is merged). Every column of the dataset is a
// cell, calculated ones included; only Data columns travel in packets.
struct RecordTable
{
    struct Meta
    {
        RowStatus status = RowStatus::Unmodified;
        bool dead = false;  // inserted then deleted, or merged away
        int original = -1;  // record's slot in `originals`, or -1
    };

    std::shared_ptr<FieldDefs> columns; // shared by the sibling nested tables
    int stride = 0;
    using Cells = std::vector<QVariant, RowAllocator<QVariant>>;
    Cells cells;
    std::vector<Meta> meta;
    Cells originals;
    std::vector<int> detailColumns;                // columns of type DataSet
    std::vector<std::unique_ptr<RecordTable>> nested; // record * detailCount + k
    std::vector<int> order;                        // natural order, deleted included
    RecordTable *parent = nullptr;
    int changed = 0;       // own records with a pending change
    int nestedChanged = 0; // pending changes below
    uint64_t version = 1;  // bumps on every change, so other cursors notice

    explicit RecordTable(std::shared_ptr<FieldDefs> cols);

    int recordCount() const { return int(meta.size()); }
    int detailCount() const { return int(detailColumns.size()); }
    QVariant *row(int rec)
    {
        unpack(rec);
        return cells.data() + size_t(rec) * size_t(stride);
    }
    const QVariant *row(int rec) const
    {
        unpack(rec);
        return cells.data() + size_t(rec) * size_t(stride);
    }
    bool visible(int rec) const { return !meta[size_t(rec)].dead && meta[size_t(rec)].status != RowStatus::Deleted; }
    RecordTable *detail(int rec, int k) { return nested[size_t(rec) * detailColumns.size() + size_t(k)].get(); }
    int changeCount() const { return changed + nestedChanged; }

    // Creates an empty nested table for each detail column of a new record
    // (unparented until add() takes them).
    std::vector<std::unique_ptr<RecordTable>> newDetails();
    // Adds a record (values: stride cells) at natural position `at` (-1: end).
    int add(std::vector<QVariant> &&values, std::vector<std::unique_ptr<RecordTable>> &&details, int at,
            RowStatus status);
    // Stores new values of a record, logging the original at the first change.
    void update(int rec, const QVariant *values, bool log);
    // Deletes a record (logged: kept as Deleted, its nested rows deleted too).
    void remove(int rec, bool log);
    void revert(int rec);
    void cancelUpdates();
    void mergeChangeLog();
    void clear();
    // Makes the table one unmodified record for each of `at`, whose values
    // `values` holds (record i's at `at[i]`) until the record is first read.
    void setPacked(std::unique_ptr<PackedValues> values, std::vector<size_t> at);
    bool isPacked() const { return bool(m_packed); }
    // Adds columns (calculated fields of a dataset bound to this table).
    void addColumns(const FieldDefs &extra);

    // Packets of Data columns; data() keeps the change log, delta() has only
    // the changed rows (and rows whose nested rows changed).
    DataPacket data() const;
    DataPacket delta() const;
    bool hasChanges() const { return changeCount() > 0; }
    // Loads rows of a packet whose fields match this table's Data columns by
    // name. Without keepLog, deleted rows are left out and the rest come in
    // unmodified. The rvalue form takes the packet's values over.
    void load(const DataPacket &packet, bool keepLog);
    void load(DataPacket &&packet, bool keepLog);

    void touch();
    void addChanged(int d);
    void addNestedChanged(int d);

private:
    static constexpr size_t Unpacked = size_t(-1);
    // Decoding a packed record changes nothing a reader can tell, so it is
    // allowed through const access.
    void unpack(int rec) const
    {
        if (m_packed) [[unlikely]]
            const_cast<RecordTable *>(this)->unpackRecord(rec);
    }
    void unpackRecord(int rec);
    // Storage for every record's cells (packed tables have none until read).
    void allocateCells();

    std::unique_ptr<PackedValues> m_packed;
    std::vector<size_t> m_packedAt; // per record: where its values are, or Unpacked
    size_t m_packedLeft = 0;

    template <class Packet>
    void loadRows(Packet &&packet, bool keepLog);
    void setStatus(int rec, RowStatus status);
    std::vector<int> dataColumns() const;
    std::vector<QVariant> dataValues(const QVariant *row, const std::vector<int> &cols) const;
    void rowsOf(DataPacket &p, const std::vector<int> &cols, bool onlyChanges) const;
};

// Data columns only (what a packet carries) with nested children reduced too.
FieldDefs dataFieldDefs(const FieldDefs &defs);
