#pragma once

#include "platform/dataset/DataBroker.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/Params.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// A position in a dataset that survives index and filter changes.
struct Bookmark
{
    int record = -1; // internal record id
    const void *table = nullptr;
    bool isValid() const { return record >= 0; }
    bool operator==(const Bookmark &o) const = default;
};

// A named sort order. Fields separated by ';'. descFields/caseInsFields name
// the fields to which Descending/CaseInsensitive apply; when empty, the
// option applies to every field.
struct IndexDef
{
    enum Option : uint8_t { Primary = 0x01, Unique = 0x02, Descending = 0x04, CaseInsensitive = 0x08 };
    QString name;
    QString fields;
    uint8_t options = 0;
    QString descFields;
    QString caseInsFields;
};

enum LocateOption : uint8_t { CaseInsensitive = 0x01, PartialKey = 0x02 };
enum FilterOption : uint8_t { FilterCaseInsensitive = 0x01, FilterNoPartialCompare = 0x02 };

// Answer of the reconcile-error callback for a row the server refused.
enum class ReconcileAction { Skip, Abort, Correct, Cancel, Merge, Refresh };

// The in-memory table with a cursor: field definitions, rows, change log,
// indexes, filters, ranges, nested details, packets; optionally opened from
// and applied to a provider through a DataBroker.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

    using Event = std::function<void(ClientDataSet &)>;
    using FilterEvent = std::function<bool(ClientDataSet &)>; // true = accept the row
    using ReconcileEvent = std::function<ReconcileAction(ClientDataSet &, const ReconcileError &)>;

    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    // ---- definitions and fields
    // Definitions used by createDataSet (and filled when a packet is loaded).
    FieldDefs &fieldDefs();
    const FieldDefs &fieldDefs() const;
    // Persistent fields added before opening (calculated, look-up, or data
    // fields with their presentation); a packet's fields bind to them by name.
    Field *addField(const FieldDef &def);
    Field *addCalculatedField(const QString &name, FieldType type, int size = 0, bool internal = false);
    Field *addLookupField(const QString &name, FieldType type, int size, ClientDataSet *lookupDataSet,
                          const QString &keyFields, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    int fieldCount() const;
    Field *field(int i) const;
    Field *findField(QStringView name) const; // nullptr when absent
    Field *fieldByName(QStringView name) const; // throws DataSetError when absent
    QList<Field *> fields() const;
    QVariant fieldValues(const QString &fieldNames) const; // one value, or a QVariantList for several
    void setFieldValues(const QVariantList &values);       // in field order, nulls skipped

    // ---- open and close
    void createDataSet();               // empty dataset from fieldDefs()
    void open();                        // through the broker when a provider is named
    void close();
    bool active() const;
    void setActive(bool active);
    State state() const;
    void emptyDataSet();                // removes every row (logged)
    void refresh();                     // re-reads from the provider

    // ---- whole data and change log
    DataPacket data() const;            // definitions, rows, nested rows, change log
    void setData(const DataPacket &packet); // replaces everything and opens
    void setData(DataPacket &&packet);      // the same, taking the packet's values over
    void appendData(const DataPacket &packet); // adds rows (unlogged)
    DataPacket delta() const;           // changed rows only, with their originals
    int changeCount() const;            // changed rows, nested ones included
    bool logChanges() const;
    void setLogChanges(bool log);
    void mergeChangeLog();
    void cancelUpdates();
    void revertRecord();
    UpdateStatus updateStatus() const;  // of the current row
    bool modified() const;              // the edit buffer differs from the record

    // ---- cursor
    int recordCount() const;
    int recNo() const;                  // 1-based; 0 when empty
    void setRecNo(int recNo);
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);

    // ---- editing
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove();                      // deletes the current row
    void checkBrowseMode();             // posts an edit in progress
    void appendRecord(const QVariantList &values);
    void insertRecord(const QVariantList &values);

    // ---- bookmarks and controls
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark);
    bool bookmarkValid(const Bookmark &bookmark) const;
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // ---- search
    // fields separated by ';'; values: one value or a QVariantList.
    bool locate(const QString &fields, const QVariant &values, uint8_t options = 0);
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);
    // Key buffer of the active index: setKey(), assign the index fields, then
    // gotoKey()/gotoNearest(); findKey/findNearest do both.
    void setKey();
    void editKey();
    bool gotoKey();
    void gotoNearest();
    bool findKey(const QVariantList &values);
    void findNearest(const QVariantList &values);
    int keyFieldCount() const;          // index fields that gotoKey compares (0 = all)
    void setKeyFieldCount(int count);

    // ---- indexes
    std::vector<IndexDef> &indexDefs();
    void addIndex(const QString &name, const QString &fields, uint8_t options = 0,
                  const QString &descFields = QString(), const QString &caseInsFields = QString());
    void deleteIndex(const QString &name);
    QString indexName() const;
    void setIndexName(const QString &name);          // "" = default order
    QString indexFieldNames() const;
    void setIndexFieldNames(const QString &fields);  // ascending, case-sensitive
    QStringList indexFieldList() const;              // fields of the active order

    // ---- filters and ranges
    QString filter() const;
    void setFilter(const QString &expression);       // throws DataSetError on a bad expression
    bool filtered() const;
    void setFiltered(bool filtered);
    uint8_t filterOptions() const;
    void setFilterOptions(uint8_t options);
    void setRangeStart();
    void setRangeEnd();
    void editRangeStart();
    void editRangeEnd();
    void applyRange();
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();

    // ---- nested and linked details
    // This dataset shows the rows of a master's dataset field.
    void setDataSetField(Field *field);
    Field *dataSetField() const;
    // This dataset shows the rows whose indexFieldNames equal the master's masterFields.
    void setMasterSource(ClientDataSet *master, const QString &masterFields);
    ClientDataSet *masterSource() const;
    QString masterFields() const;

    // ---- a second cursor over the same rows
    void cloneCursor(ClientDataSet *source, bool reset = false, bool keepSettings = false);

    // ---- provider
    QString providerName() const;
    void setProviderName(const QString &name);
    DataBroker *broker() const;
    void setBroker(DataBroker *broker);
    QString commandText() const;
    void setCommandText(const QString &text);
    Params &params();
    const Params &params() const;
    void fetchParams();
    void execute();
    int applyUpdates(int maxErrors); // errors left; throws when no broker

    // ---- packets
    void saveToFile(const QString &path, DataPacket::Format format = DataPacket::Format::Binary) const;
    void loadFromFile(const QString &path);
    void saveToStream(QIODevice &device, DataPacket::Format format = DataPacket::Format::Binary) const;
    void loadFromStream(QIODevice &device);

    int tag() const;
    void setTag(int tag);

    // ---- events (unset = nothing); a before-event cancels by throwing
    // (abortSilently() for a silent abort).
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onNewRecord, onCalcFields;
    FilterEvent onFilterRecord;     // used while filtered() is true
    ReconcileEvent onReconcileError;

    // ---- for the item model and the data-aware controls
    // Row r (0-based, in the current order) without moving the cursor.
    QVariant valueAt(int row, int fieldIndex) const;
    int rowOfCurrent() const;            // 0-based, -1 when empty
    const std::vector<int> &rowOrder() const; // record ids in the current order

signals:
    void stateChanged();
    void scrolled();                     // the current row changed
    void recordChanged(Field *field);    // a value of the current row (field null: many)
    void rowsAboutToBeInserted(int row); // before a row enters the order
    void rowsInserted(int row);          // after a post of a new row
    void rowsAboutToBeRemoved(int row);  // before a row leaves the order
    void rowsRemoved(int row);
    void rowChanged(int row);            // after a post of an edit
    void dataSetChanged();               // anything more: open, close, order, filter

public:
    struct Private; // internal

private:
    friend class Field;
    friend class DataSetModel;
    std::unique_ptr<Private> d;
};
