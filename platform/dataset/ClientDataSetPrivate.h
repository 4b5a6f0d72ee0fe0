#pragma once

// Internals of ClientDataSet shared by its source files.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/FilterExpression.h"
#include "platform/dataset/RecordTable.h"

#include <memory>
#include <utility>
#include <vector>

struct SortField
{
    int column = -1;
    FieldType type = FieldType::Unknown;
    bool descending = false;
    bool caseInsensitive = false;
};

struct ClientDataSet::Private
{
    explicit Private(ClientDataSet *owner) : q(owner) {}

    ClientDataSet *q;

    // definitions and fields
    FieldDefs defs;
    std::vector<std::unique_ptr<Field>> owned; // every Field made, kept for the dataset's life
    std::vector<Field *> persistent;           // added before opening
    std::vector<Field *> fields;               // the fields of the open dataset
    std::vector<int> columnOf;                 // field index -> table column
    bool hasCalc = false;

    // rows
    std::shared_ptr<RecordTable> holder; // top-level rows (shared with clones)
    RecordTable *table = nullptr;
    bool active = false;
    State state = State::Inactive;
    bool logChanges = true;

    // cursor: record ids in the current order, filter and range
    std::vector<int> view;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    uint64_t viewVersion = 0;

    // edit buffer
    std::vector<QVariant> buffer;
    std::vector<std::unique_ptr<RecordTable>> pendingDetails;
    bool appending = false;
    bool modified = false;
    int insertAt = -1; // view position of an inserted row

    // rows read without moving the cursor (calc fields, filter callback, model)
    const QVariant *overrideRow = nullptr;
    QVariant *calcRow = nullptr;

    // order
    std::vector<IndexDef> indexDefs;
    QString indexName;
    QString indexFieldNames;
    std::vector<SortField> sort;

    // filter
    QString filterText;
    bool filtered = false;
    uint8_t filterOptions = 0;
    std::unique_ptr<FilterExpression> filterExpr;

    // key buffers: 0 key, 1 range start, 2 range end
    int keyKind = 0;
    State stateBeforeKey = State::Browse;
    std::vector<QVariant> keys[3];
    std::vector<bool> keySet[3];
    bool rangeActive = false;
    std::vector<QVariant> rangeStart, rangeEnd; // per sort field
    int keyFieldCount = 0;

    // nesting and links
    Field *dataSetField = nullptr;
    std::unique_ptr<RecordTable> noMasterRows; // columns only, while the master has no row
    std::vector<ClientDataSet *> nestedDetails;
    ClientDataSet *masterSource = nullptr;
    QString masterFields;
    std::vector<int> linkMine, linkTheirs; // linked columns here and in the master
    std::vector<ClientDataSet *> linkedDetails;
    bool detailsStale = false;
    ClientDataSet *cloneSource = nullptr;

    int disableCount = 0;
    bool pendingReset = false;

    // provider
    QString providerName;
    QString commandText;
    DataBroker *broker = nullptr;
    Params params;
    int tag = 0;

    // ---- helpers (ClientDataSet.cpp)
    void checkActive() const;
    void checkBrowse() const;
    const QVariant *readRow() const;
    int rec() const { return cur >= 0 && cur < int(view.size()) ? view[size_t(cur)] : -1; }
    void bind(RecordTable *t);
    void unbind();
    Field *makeField(const FieldDef &def);
    void sync();
    void rebuildView(int keepRec);
    bool accept(int rec);
    void calcRecord(QVariant *row);
    void calcAll();
    void setState(State s);
    void scrollTo(int pos, bool events);
    void fire(const Event &e);
    void syncDetails();
    void attachNested();
    void activateNested();
    void refreshLink();
    RecordTable *nestedTableOf(Field *f);
    void notifyChanged();
    void notifyScrolled();
    void openFromTable(RecordTable *t, std::shared_ptr<RecordTable> owner);
    void doClose();
    void loadBytes(const QByteArray &bytes);
    template <class Packet>
    void setPacket(Packet &&packet);
    // Replaces the rows with `t`, read beforehand so that a failure changes nothing.
    void reopen(std::shared_ptr<RecordTable> t, FieldDefs fields);
    // The provider's rows through the broker, and the packet's definitions.
    std::pair<std::shared_ptr<RecordTable>, FieldDefs> fetch();

    // ---- order and search (DataSetSearch.cpp)
    void resolveSort();
    void sortView();
    int compareRecords(const QVariant *a, const QVariant *b, int fieldCount) const;
    int compareKey(const QVariant *row, const std::vector<QVariant> &key, int fieldCount) const;
    int lowerBound(const std::vector<QVariant> &key, int fieldCount) const;
    int insertPosition(const QVariant *row) const;
    bool inRange(const QVariant *row) const;
    std::vector<int> columnsOf(const QString &fieldNames) const;
    int findRow(const std::vector<int> &cols, const QVariantList &values, uint8_t options) const;
};
