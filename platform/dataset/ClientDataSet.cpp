/*
 * Implements an in-memory table cursor over a shared RecordTable. Private holds all state: the
 * bound table, the view (table row indexes kept after filter, range and master checks, then
 * sorted), the cursor position, an edit buffer, and the field-to-column map. Reads go through
 * readRow, so filtering, calculation and editing can each swap in a different row. Writes go
 * through post and remove, which patch the view in place and emit row signals. Nested details
 * follow a DataSet field of their master, while linked details filter on master field values.
 * disableControls batches notifications until the matching enableControls.
 */
#include "platform/dataset/ClientDataSet.h"

#include "platform/dataset/ClientDataSetPrivate.h"
#include "platform/dataset/PacketBinary.h"
#include "platform/dataset/PacketCbor.h"
#include "platform/dataset/PacketXml.h"

#include <QFile>
#include <QSaveFile>
#include "platform/dataset/ValueCompare.h"

namespace {

// Every failure in this file goes through here, so callers receive a DataSetError carrying the
// message and control never returns normally.
[[noreturn]] void fail(const QString &message)
{
    throw DataSetError(message);
}

} // namespace

// ============================================================== Private

void ClientDataSet::Private::checkActive() const
{
    if (!active)
        fail(QStringLiteral("Operação não permitida: o conjunto de dados %1 está fechado.").arg(q->objectName()));
}

// Any active state other than Edit and Insert passes this check, including SetKey.
void ClientDataSet::Private::checkBrowse() const
{
    checkActive();
    if (state == State::Edit || state == State::Insert)
        fail(QStringLiteral("Operação não permitida durante a edição de %1.").arg(q->objectName()));
}

// Returns the row that field reads see, in priority order: the row pushed during filtering, the
// row under calculation, the edit buffer while editing or inserting, and finally the table row
// under the cursor. It returns null when no table is bound or the cursor is off every row.
const QVariant *ClientDataSet::Private::readRow() const
{
    if (overrideRow)
        return overrideRow;
    if (state == State::CalcFields && calcRow)
        return calcRow;
    if (state == State::Edit || state == State::Insert)
        return buffer.data();
    int r = rec();
    if (r >= 0 && table)
        return table->row(r);
    return nullptr;
}

// The owned list keeps the Field alive, and callers hold only the raw pointer.
Field *ClientDataSet::Private::makeField(const FieldDef &def)
{
    owned.push_back(std::make_unique<Field>(q, def));
    return owned.back().get();
}

// Rebuilds fields and columnOf against the table's columns. Persistent calculated and lookup
// fields the table lacks are first added as extra columns, so every such field has a slot in each
// row.
void ClientDataSet::Private::bind(RecordTable *t)
{
    table = t;
    if (!t)
        return;
    FieldDefs extra;
    for (Field *f : persistent)
        if (f->m_def.kind != FieldKind::Data && indexOfField(*t->columns, f->m_def.name) < 0)
            extra.push_back(f->m_def);
    t->addColumns(extra);

    fields.clear();
    columnOf.clear();
    const FieldDefs &cols = *t->columns;
    // For each data column, a persistent field with the same name (compared case-insensitively) is
    // reused and takes the column's type, size, precision, scale and children. Otherwise a
    // non-persistent owned field of that name is reused. Failing both, a new field is made. For
    // example, a persistent field "Nome" binds to a column "NOME".
    for (int c = 0; c < t->stride; ++c) {
        const FieldDef &cd = cols[size_t(c)];
        if (cd.kind != FieldKind::Data)
            continue;
        Field *f = nullptr;
        for (Field *p : persistent)
            if (p->m_def.kind == FieldKind::Data && p->m_def.name.compare(cd.name, Qt::CaseInsensitive) == 0)
                f = p;
        if (f) {
            f->m_def.type = cd.type;
            f->m_def.size = cd.size;
            f->m_def.precision = cd.precision;
            f->m_def.scale = cd.scale;
            f->m_def.children = cd.children;
        } else {
            for (auto &o : owned)
                if (o->m_def.kind == FieldKind::Data && o->m_def.name.compare(cd.name, Qt::CaseInsensitive) == 0
                    && std::find(persistent.begin(), persistent.end(), o.get()) == persistent.end())
                    f = o.get();
            if (f) {
                QString label = f->m_label;
                f->m_def = cd;
            } else {
                f = makeField(cd);
            }
        }
        fields.push_back(f);
        columnOf.push_back(c);
    }
    // Every persistent data field must have matched a column, or binding fails. Non-data
    // persistent fields go after all data fields. For columns A and B plus a calculated field C,
    // the order is A, B, C, with C pointing at its extra column.
    for (Field *p : persistent) {
        if (p->m_def.kind == FieldKind::Data) {
            if (std::find(fields.begin(), fields.end(), p) == fields.end())
                fail(QStringLiteral("Campo '%1' não encontrado nos dados de %2.").arg(p->m_def.name, q->objectName()));
            continue;
        }
        fields.push_back(p);
        columnOf.push_back(indexOfField(cols, p->m_def.name));
    }
    // m_index is each field's position in fields and is used to index columnOf. hasCalc lets
    // calcRecord and calcAll return at once when no non-data field exists.
    hasCalc = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->m_index = int(i);
        if (fields[i]->m_def.kind != FieldKind::Data)
            hasCalc = true;
    }
    // Key slots are reset to one entry per column, because the stride may have changed.
    for (auto &k : keys)
        k.assign(size_t(t->stride), QVariant());
    for (auto &k : keySet)
        k.assign(size_t(t->stride), false);
}

// The fields and columnOf map are left untouched. Only the table link, the view and the cursor are
// dropped.
void ClientDataSet::Private::unbind()
{
    table = nullptr;
    view.clear();
    cur = -1;
    bof = eof = true;
}

void ClientDataSet::Private::fire(const Event &e)
{
    if (e)
        e(*q);
}

// Emits only on a real change. While controls are disabled nothing is queued here, because
// enableControls always emits stateChanged.
void ClientDataSet::Private::setState(State s)
{
    if (state == s)
        return;
    state = s;
    if (disableCount == 0)
        emit q->stateChanged();
}

// While disabled, the signal is replaced by pendingReset. enableControls emits dataSetChanged and
// scrolled unconditionally.
void ClientDataSet::Private::notifyChanged()
{
    if (disableCount == 0)
        emit q->dataSetChanged();
    else
        pendingReset = true;
}

void ClientDataSet::Private::notifyScrolled()
{
    if (disableCount == 0)
        emit q->scrolled();
    else
        pendingReset = true;
}

// The view is rebuilt lazily once the table version has moved past viewVersion, for example after
// a clone sharing the table changes rows. This never happens during Edit or Insert, so the edited
// position stays fixed.
void ClientDataSet::Private::sync()
{
    if (table && viewVersion != table->version && state != State::Edit && state != State::Insert)
        rebuildView(rec());
}

// A row passes only if it equals the master's current row on every linked column pair, lies inside
// the active range, and passes both the filter expression and onFilterRecord. When the master has
// no current row, every row is rejected.
bool ClientDataSet::Private::accept(int r)
{
    const QVariant *row = table->row(r);
    if (masterSource) {
        ClientDataSet::Private *m = masterSource->d.get();
        const QVariant *mrow = m->active ? m->readRow() : nullptr;
        if (!mrow)
            return false;
        for (size_t i = 0; i < linkTheirs.size() && i < linkMine.size(); ++i)
            if (compareFieldValues((*table->columns)[size_t(linkMine[i])].type, row[linkMine[i]],
                                   mrow[linkTheirs[i]], false) != 0)
                return false;
    }
    if (rangeActive && !inRange(row))
        return false;
    if (filtered) {
        if (filterExpr && !filterExpr->matches(row, filterOptions & FilterCaseInsensitive,
                                              !(filterOptions & FilterNoPartialCompare)))
            return false;
        // During the callback, overrideRow makes field reads return the candidate row and state
        // shows Filter. Both are restored even when the callback throws.
        if (q->onFilterRecord) {
            State saved = state;
            const QVariant *savedRow = overrideRow;
            overrideRow = row;
            state = State::Filter;
            bool ok = false;
            try {
                ok = q->onFilterRecord(*q);
            } catch (...) {
                state = saved;
                overrideRow = savedRow;
                throw;
            }
            state = saved;
            overrideRow = savedRow;
            if (!ok)
                return false;
        }
    }
    return true;
}

// Builds the view from the table's natural order, keeping visible rows and, when a master, range
// or filter applies, only accepted rows, then sorts it. Link columns are resolved again each time,
// because either side may have been rebound.
void ClientDataSet::Private::rebuildView(int keepRec)
{
    int oldCur = cur;
    view.clear();
    if (!table) {
        cur = -1;
        bof = eof = true;
        return;
    }
    view.reserve(table->order.size());
    if (masterSource) {
        linkMine = columnsOf(indexFieldNames);
        linkTheirs = masterSource->d->active ? masterSource->d->columnsOf(masterFields) : std::vector<int>();
    }
    bool plain = !masterSource && !rangeActive && !filtered;
    for (int r : table->order)
        if (table->visible(r) && (plain || accept(r)))
            view.push_back(r);
    sortView();
    // The cursor lands on keepRec if it survived. Otherwise it keeps its old position clamped to
    // the new size: an old cur of 7 with 5 rows left becomes 4. bof and eof are forced only when
    // the view is empty.
    cur = -1;
    if (keepRec >= 0) {
        auto it = std::find(view.begin(), view.end(), keepRec);
        if (it != view.end())
            cur = int(it - view.begin());
    }
    if (cur < 0 && !view.empty())
        cur = std::clamp(oldCur, 0, int(view.size()) - 1);
    if (view.empty())
        bof = eof = true;
    viewVersion = table->version;
}

// Calculated columns are cleared first, then lookup columns are filled from their lookup datasets,
// then onCalcFields runs. Throughout, state is CalcFields, so readRow and the lookup key in
// fieldValues both read this row. The prior state, calcRow and overrideRow are restored on return
// and on throw.
void ClientDataSet::Private::calcRecord(QVariant *row)
{
    if (!hasCalc)
        return;
    State saved = state;
    QVariant *savedCalc = calcRow;
    const QVariant *savedOverride = overrideRow;
    overrideRow = nullptr;
    calcRow = row;
    state = State::CalcFields;
    try {
        for (size_t i = 0; i < fields.size(); ++i) {
            Field *f = fields[i];
            if (f->m_def.kind == FieldKind::Calculated)
                row[columnOf[i]] = QVariant();
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            Field *f = fields[i];
            if (f->m_def.kind != FieldKind::Lookup || !f->lookupDataSet)
                continue;
            QVariant key = q->fieldValues(f->keyFields);
            row[columnOf[i]] = toFieldValue(f->m_def, f->lookupDataSet->lookup(f->lookupKeyFields, key,
                                                                                 f->lookupResultField));
        }
        if (q->onCalcFields)
            q->onCalcFields(*q);
    } catch (...) {
        state = saved;
        calcRow = savedCalc;
        overrideRow = savedOverride;
        throw;
    }
    state = saved;
    calcRow = savedCalc;
    overrideRow = savedOverride;
}

// Skipped entirely when nothing would fill a column, that is, with no onCalcFields and no lookup
// field that has a lookup dataset. Dead rows are not calculated.
void ClientDataSet::Private::calcAll()
{
    if (!hasCalc || !table)
        return;
    bool any = q->onCalcFields != nullptr;
    for (Field *f : fields)
        any = any || (f->m_def.kind == FieldKind::Lookup && f->lookupDataSet);
    if (!any)
        return;
    for (int r : table->order)
        if (!table->meta[size_t(r)].dead)
            calcRecord(table->row(r));
}

// pos is clamped into the view, so an empty view leaves cur at -1. Details follow the new row
// before afterScroll fires. Callers set bof and eof themselves afterwards.
void ClientDataSet::Private::scrollTo(int pos, bool events)
{
    if (events)
        fire(q->beforeScroll);
    cur = view.empty() ? -1 : std::clamp(pos, 0, int(view.size()) - 1);
    syncDetails();
    if (events)
        fire(q->afterScroll);
    notifyScrolled();
}

// Finds the nested table behind a DataSet field. During Insert it is the pending detail table
// created for the new record; otherwise it is the table's detail for the current record. Returns
// null when inactive, when the field has no detail column, or when there is no current row.
RecordTable *ClientDataSet::Private::nestedTableOf(Field *f)
{
    if (!table || !active || f->m_index < 0 || size_t(f->m_index) >= columnOf.size())
        return nullptr;
    int col = columnOf[size_t(f->m_index)];
    auto it = std::find(table->detailColumns.begin(), table->detailColumns.end(), col);
    if (it == table->detailColumns.end())
        return nullptr;
    size_t k = size_t(it - table->detailColumns.begin());
    if (state == State::Insert)
        return k < pendingDetails.size() ? pendingDetails[k].get() : nullptr;
    int r = rec();
    if (r < 0)
        return nullptr;
    return table->detail(r, int(k));
}

// Nested details reattach at once, even while controls are disabled. Linked details are deferred
// and marked stale, so enableControls refreshes them a single time.
void ClientDataSet::Private::syncDetails()
{
    for (ClientDataSet *d : nestedDetails)
        d->d->attachNested();
    if (linkedDetails.empty())
        return;
    if (disableCount > 0) {
        detailsStale = true;
        return;
    }
    for (ClientDataSet *d : linkedDetails)
        d->d->refreshLink();
}

// Returns early when already bound to the same table at the same version. An open edit is dropped
// without events, because its buffer belongs to the previous master row.
void ClientDataSet::Private::attachNested()
{
    if (!active || !dataSetField)
        return;
    RecordTable *t = dataSetField->dataSet()->d->nestedTableOf(dataSetField);
    if (t == table && t && viewVersion == t->version)
        return;
    if (state == State::Edit || state == State::Insert) {
        buffer.clear();
        pendingDetails.clear();
        state = State::Browse;
    }
    if (!t) {
        // The master has no row: the fields still exist, the rows do not.
        const FieldDefs &children = dataSetField->def().children;
        if (!noMasterRows || *noMasterRows->columns != children)
            noMasterRows = std::make_unique<RecordTable>(std::make_shared<FieldDefs>(children));
        t = noMasterRows.get();
    }
    // Order matters here: bind, build the view, calculate, then mark this set's own nested details
    // active before syncing them, so grandchildren attach to an active parent.
    bind(t);
    rebuildView(-1);
    cur = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
    calcAll();
    notifyChanged();
    activateNested();
    syncDetails();
    fire(q->afterScroll);
}

// Unlike attachNested, the table stays bound and rows are not recalculated. Only the view is
// rebuilt against the master's new current row, and the cursor moves to the first match.
void ClientDataSet::Private::refreshLink()
{
    if (!active)
        return;
    if (state == State::Edit || state == State::Insert) {
        buffer.clear();
        pendingDetails.clear();
        state = State::Browse;
    }
    rebuildView(-1);
    cur = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
    notifyChanged();
    syncDetails();
    fire(q->afterScroll);
}

// Leaving the table null with version zero means the next attachNested cannot take its early
// return and always binds.
void ClientDataSet::Private::activateNested()
{
    // Nested details open and close with their master.
    for (ClientDataSet *d : nestedDetails)
        if (!d->d->active) {
            d->d->active = true;
            d->d->state = State::Browse;
            d->d->table = nullptr;
            d->d->viewVersion = 0;
        }
}

// holder keeps the table alive, and clones pass the source's holder so both share one table. An
// error while resolving the sort or applying the filter text is dropped, and the set opens
// unsorted and unfiltered.
void ClientDataSet::Private::openFromTable(RecordTable *t, std::shared_ptr<RecordTable> owner)
{
    holder = std::move(owner);
    bind(t);
    active = true;
    state = State::Browse;
    try {
        resolveSort();
        if (!filterText.isEmpty())
            q->setFilter(filterText);
    } catch (...) {
        sort.clear();
        filterExpr.reset();
    }
    rebuildView(-1);
    cur = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
    calcAll();
    activateNested();
    syncDetails();
    if (disableCount == 0) {
        emit q->stateChanged();
        emit q->dataSetChanged();
    }
}

// Nested details close first. Linked details refresh afterwards, and because this set is now
// inactive, accept rejects every one of their rows, leaving them empty.
void ClientDataSet::Private::doClose()
{
    for (ClientDataSet *d : nestedDetails)
        d->close();
    buffer.clear();
    pendingDetails.clear();
    unbind();
    holder.reset();
    active = false;
    state = State::Inactive;
    rangeActive = false;
    if (disableCount == 0) {
        emit q->stateChanged();
        emit q->dataSetChanged();
    }
    for (ClientDataSet *d : linkedDetails)
        d->d->refreshLink();
}

// ============================================================== ClientDataSet

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

// Removes this set from its master's lists and clears its details' back pointers, so no linked
// dataset keeps a pointer to it. Nested children are left inactive and unbound.
ClientDataSet::~ClientDataSet()
{
    if (d->dataSetField) {
        ClientDataSet *m = d->dataSetField->dataSet();
        auto &v = m->d->nestedDetails;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        d->dataSetField->m_nested = nullptr;
    }
    if (d->masterSource) {
        auto &v = d->masterSource->d->linkedDetails;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    for (ClientDataSet *c : d->nestedDetails) {
        c->d->dataSetField = nullptr;
        c->d->unbind();
        c->d->active = false;
        c->d->state = State::Inactive;
    }
    for (ClientDataSet *c : d->linkedDetails)
        c->d->masterSource = nullptr;
    for (auto &f : d->owned)
        if (f->m_nested && f->m_nested->d->dataSetField == f.get())
            f->m_nested->d->dataSetField = nullptr;
}

FieldDefs &ClientDataSet::fieldDefs() { return d->defs; }
const FieldDefs &ClientDataSet::fieldDefs() const { return d->defs; }

// Fields can be added only while closed. The new field has column -1 until bind places it.
Field *ClientDataSet::addField(const FieldDef &def)
{
    if (d->active)
        fail(QStringLiteral("Não é possível acrescentar campos a %1 aberto.").arg(objectName()));
    if (findField(def.name))
        fail(QStringLiteral("O campo '%1' já existe em %2.").arg(def.name, objectName()));
    Field *f = d->makeField(def);
    d->persistent.push_back(f);
    f->m_index = int(d->fields.size());
    d->fields.push_back(f);
    d->columnOf.push_back(-1);
    return f;
}

Field *ClientDataSet::addCalculatedField(const QString &name, FieldType type, int size, bool internal)
{
    FieldDef def(name, type, size);
    def.kind = internal ? FieldKind::InternalCalc : FieldKind::Calculated;
    return addField(def);
}

Field *ClientDataSet::addLookupField(const QString &name, FieldType type, int size, ClientDataSet *lookupDataSet,
                                     const QString &keyFields, const QString &lookupKeyFields,
                                     const QString &lookupResultField)
{
    FieldDef def(name, type, size);
    def.kind = FieldKind::Lookup;
    Field *f = addField(def);
    f->lookupDataSet = lookupDataSet;
    f->keyFields = keyFields;
    f->lookupKeyFields = lookupKeyFields;
    f->lookupResultField = lookupResultField;
    return f;
}

int ClientDataSet::fieldCount() const { return int(d->fields.size()); }

Field *ClientDataSet::field(int i) const
{
    if (i < 0 || i >= int(d->fields.size()))
        fail(QStringLiteral("Índice de campo fora dos limites: %1.").arg(i));
    return d->fields[size_t(i)];
}

Field *ClientDataSet::findField(QStringView name) const
{
    for (Field *f : d->fields)
        if (QStringView(f->m_def.name).compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field *ClientDataSet::fieldByName(QStringView name) const
{
    if (Field *f = findField(name))
        return f;
    fail(QStringLiteral("Campo '%1' não encontrado em %2.").arg(name, objectName()));
}

QList<Field *> ClientDataSet::fields() const
{
    return QList<Field *>(d->fields.begin(), d->fields.end());
}

// Names are split on ';'. One name gives a plain value, while several give a QVariantList in the
// order given: "A;B" yields [value of A, value of B]. An unknown name throws.
QVariant ClientDataSet::fieldValues(const QString &fieldNames) const
{
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() == 1)
        return fieldByName(names[0].trimmed())->value();
    QVariantList out;
    for (const QString &n : names)
        out << fieldByName(n.trimmed())->value();
    return out;
}

// Values go to data fields in field order, skipping calculated, lookup and DataSet fields. An
// invalid QVariant leaves its field unchanged, and values beyond the field count are ignored.
void ClientDataSet::setFieldValues(const QVariantList &values)
{
    int n = 0;
    for (Field *f : d->fields) {
        if (f->m_def.kind != FieldKind::Data || f->m_def.type == FieldType::DataSet)
            continue;
        if (n >= values.size())
            break;
        const QVariant &v = values[n++];
        if (v.isValid())
            f->setValue(v);
    }
}

// ---------------------------------------------------------------- open/close

void ClientDataSet::createDataSet()
{
    if (d->active)
        close();
    // Definitions come from defs or, failing that, from the persistent data fields. The result is
    // stored back into defs, so a later call reuses it.
    FieldDefs defs = d->defs;
    if (defs.empty())
        for (Field *f : d->persistent)
            if (f->m_def.kind == FieldKind::Data)
                defs.push_back(f->m_def);
    if (defs.empty())
        fail(QStringLiteral("%1 não tem definições de campos.").arg(objectName()));
    d->defs = defs;
    d->fire(beforeOpen);
    auto t = std::make_shared<RecordTable>(std::make_shared<FieldDefs>(dataFieldDefs(defs)));
    d->openFromTable(t.get(), t);
    d->fire(afterOpen);
}

void ClientDataSet::open()
{
    if (d->active)
        return;
    // A nested set needs its master open and takes its rows from the master's current record
    // instead of a provider. An error while resolving the sort is ignored here.
    if (d->dataSetField) {
        ClientDataSet *m = d->dataSetField->dataSet();
        if (!m->active())
            fail(QStringLiteral("O conjunto de dados mestre de %1 está fechado.").arg(objectName()));
        d->fire(beforeOpen);
        d->active = true;
        d->state = State::Browse;
        d->table = nullptr;
        d->viewVersion = 0;
        try {
            d->resolveSort();
        } catch (...) {
        }
        d->attachNested();
        d->fire(afterOpen);
        return;
    }
    if (d->providerName.isEmpty())
        fail(QStringLiteral("%1 não tem provedor de dados.").arg(objectName()));
    if (!d->broker)
        fail(QStringLiteral("%1 não tem conexão com o servidor.").arg(objectName()));
    d->fire(beforeOpen);
    // If fetch throws, the set stays closed even though beforeOpen has already fired.
    auto [t, fields] = d->fetch();
    d->defs = std::move(fields);
    d->openFromTable(t.get(), t);
    d->fire(afterOpen);
    if (!isEmpty())
        d->fire(afterScroll);
}

void ClientDataSet::close()
{
    if (!d->active)
        return;
    d->fire(beforeClose);
    d->doClose();
    d->fire(afterClose);
}

bool ClientDataSet::active() const { return d->active; }

void ClientDataSet::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

ClientDataSet::State ClientDataSet::state() const { return d->state; }

void ClientDataSet::emptyDataSet()
{
    d->checkActive();
    if (d->state == State::Edit || d->state == State::Insert)
        cancel();
    if (!d->table)
        return;
    d->table->clear();
    d->rebuildView(-1);
    d->syncDetails();
    d->notifyChanged();
}

void ClientDataSet::refresh()
{
    d->checkActive();
    checkBrowseMode();
    // Pending changes must be applied or merged first. Nested sets and sets without a provider or
    // broker return without fetching anything.
    if (changeCount() > 0)
        fail(QStringLiteral("Há alterações pendentes em %1: aplique-as antes de atualizar.").arg(objectName()));
    if (d->dataSetField || d->providerName.isEmpty() || !d->broker)
        return;
    // Stay on the same row where its key is still there.
    QStringList keyNames;
    for (Field *f : d->fields)
        if (f->m_def.kind == FieldKind::Data && (f->m_def.providerFlags & InKey))
            keyNames << f->m_def.name;
    QVariant keyValues;
    // The key is read only when the InKey fields exist and a row is current, and locate is
    // attempted only in that case.
    if (!keyNames.isEmpty() && !isEmpty())
        keyValues = fieldValues(keyNames.join(u';'));
    auto [t, fields] = d->fetch();
    d->reopen(std::move(t), std::move(fields));
    if (keyValues.isValid())
        locate(keyNames.join(u';'), keyValues);
}

// ---------------------------------------------------------------- data and log

DataPacket ClientDataSet::data() const
{
    if (!d->table)
        return DataPacket{dataFieldDefs(d->defs), {}};
    return d->table->data();
}

// defs keeps the packet's full field list, while the table gets only the data columns. reopen then
// closes and opens the set with the usual events.
template <class Packet>
void ClientDataSet::Private::setPacket(Packet &&packet)
{
    if (dataSetField)
        fail(QStringLiteral("%1 mostra linhas aninhadas e não recebe pacotes.").arg(q->objectName()));
    FieldDefs fields = packet.fields;
    auto t = std::make_shared<RecordTable>(std::make_shared<FieldDefs>(dataFieldDefs(fields)));
    t->load(std::forward<Packet>(packet), true);
    reopen(std::move(t), std::move(fields));
}

void ClientDataSet::Private::reopen(std::shared_ptr<RecordTable> t, FieldDefs fields)
{
    if (active) {
        fire(q->beforeClose);
        doClose();
        fire(q->afterClose);
    }
    defs = std::move(fields);
    fire(q->beforeOpen);
    openFromTable(t.get(), t);
    fire(q->afterOpen);
    if (!q->isEmpty())
        fire(q->afterScroll);
}

// CBOR is tried first, and a table decoded from it is used as it is. Otherwise the same bytes are
// decoded as a packet, and a null reply falls back to the broker's plain packet call.
std::pair<std::shared_ptr<RecordTable>, FieldDefs> ClientDataSet::Private::fetch()
{
    const QByteArray cbor = broker->openCbor(providerName, params, commandText);
    if (!cbor.isNull()) {
        if (std::shared_ptr<RecordTable> t = PacketCbor::decodeTable(cbor)) {
            FieldDefs fields = *t->columns;
            return {std::move(t), std::move(fields)};
        }
    }
    DataPacket p = cbor.isNull() ? broker->open(providerName, params, commandText) : PacketCbor::decode(cbor);
    FieldDefs fields = p.fields;
    auto t = std::make_shared<RecordTable>(std::make_shared<FieldDefs>(dataFieldDefs(fields)));
    t->load(std::move(p), true);
    return {std::move(t), std::move(fields)};
}

void ClientDataSet::setData(const DataPacket &packet)
{
    d->setPacket(packet);
}

void ClientDataSet::setData(DataPacket &&packet)
{
    d->setPacket(std::move(packet));
}

// Rows join the current table, loaded with false where setData passes true. The cursor stays on
// its record, and calculated columns are filled again.
void ClientDataSet::appendData(const DataPacket &packet)
{
    d->checkBrowse();
    if (!d->table)
        fail(QStringLiteral("%1 não tem onde receber linhas.").arg(objectName()));
    d->table->load(packet, false);
    d->calcAll();
    d->rebuildView(d->rec());
    d->syncDetails();
    d->notifyChanged();
}

DataPacket ClientDataSet::delta() const
{
    if (!d->table)
        return DataPacket{dataFieldDefs(d->defs), {}};
    return d->table->delta();
}

int ClientDataSet::changeCount() const
{
    return d->table ? d->table->changeCount() : 0;
}

bool ClientDataSet::logChanges() const { return d->logChanges; }
void ClientDataSet::setLogChanges(bool log) { d->logChanges = log; }

void ClientDataSet::mergeChangeLog()
{
    d->checkActive();
    checkBrowseMode();
    if (!d->table)
        return;
    d->table->mergeChangeLog();
    d->rebuildView(d->rec());
    d->syncDetails();
    d->notifyChanged();
}

void ClientDataSet::cancelUpdates()
{
    d->checkActive();
    if (d->state == State::Edit || d->state == State::Insert)
        cancel();
    if (!d->table)
        return;
    // The current record is kept when it survives cancelling; otherwise the old position is
    // clamped.
    int keep = d->rec();
    d->table->cancelUpdates();
    d->rebuildView(keep);
    d->syncDetails();
    d->notifyChanged();
}

void ClientDataSet::revertRecord()
{
    d->checkActive();
    if (d->state == State::Edit || d->state == State::Insert)
        cancel();
    int r = d->rec();
    if (r < 0)
        return;
    d->table->revert(r);
    // When the reverted row is no longer visible, the view keeps the old position clamped, and
    // calculation then runs on whichever row is current.
    d->rebuildView(d->table->visible(r) ? r : -1);
    d->calcRecord(d->rec() >= 0 ? d->table->row(d->rec()) : nullptr);
    d->syncDetails();
    d->notifyChanged();
}

ClientDataSet::UpdateStatus ClientDataSet::updateStatus() const
{
    // During Insert the unposted record reports Inserted, even though it is not yet in the table.
    if (d->state == State::Insert)
        return UpdateStatus::Inserted;
    int r = d->rec();
    if (r < 0 || !d->table)
        return UpdateStatus::Unmodified;
    switch (d->table->meta[size_t(r)].status) {
    case RowStatus::Inserted: return UpdateStatus::Inserted;
    case RowStatus::Modified: return UpdateStatus::Modified;
    case RowStatus::Deleted: return UpdateStatus::Deleted;
    default: return UpdateStatus::Unmodified;
    }
}

bool ClientDataSet::modified() const { return d->modified; }

// ---------------------------------------------------------------- cursor

int ClientDataSet::recordCount() const
{
    if (!d->active)
        return 0;
    d->sync();
    return int(d->view.size());
}

int ClientDataSet::recNo() const
{
    if (!d->active)
        return 0;
    d->sync();
    // In Insert this is the slot the new record will take, insertAt + 1.
    if (d->state == State::Insert)
        return d->insertAt + 1;
    return d->cur + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    if (d->view.empty())
        return;
    // recNo is 1-based and clamped: 0 or below goes to the first row, and anything past the end
    // goes to the last.
    int pos = std::clamp(recNo - 1, 0, int(d->view.size()) - 1);
    d->bof = d->eof = false;
    d->scrollTo(pos, true);
}

bool ClientDataSet::bof() const { return d->bof; }
bool ClientDataSet::eof() const { return d->eof; }

bool ClientDataSet::isEmpty() const
{
    if (!d->active)
        return true;
    d->sync();
    return d->view.empty();
}

void ClientDataSet::first()
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    d->scrollTo(0, true);
    // The flags are set after scrolling because scrollTo leaves them to the caller. first on an
    // empty view leaves both set.
    d->bof = true;
    d->eof = d->view.empty();
}

void ClientDataSet::last()
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    d->scrollTo(int(d->view.size()) - 1, true);
    d->eof = true;
    d->bof = d->view.empty();
}

void ClientDataSet::next() { moveBy(1); }
void ClientDataSet::prior() { moveBy(-1); }

// Returns the steps actually taken. With 5 rows and cur 3, moveBy(4) targets 7, which is 5 or
// more, so it moves 1 step to index 4 and sets eof.
int ClientDataSet::moveBy(int distance)
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    int n = int(d->view.size());
    if (n == 0) {
        d->bof = d->eof = true;
        return 0;
    }
    int target = d->cur + distance;
    int moved;
    if (target >= n) {
        moved = n - 1 - d->cur;
        d->scrollTo(n - 1, true);
        d->eof = true;
        d->bof = false;
    } else if (target < 0) {
        moved = -d->cur;
        d->scrollTo(0, true);
        d->bof = true;
        d->eof = false;
    } else {
        moved = distance;
        d->scrollTo(target, true);
        d->bof = d->eof = false;
    }
    return moved;
}

// ---------------------------------------------------------------- editing

void ClientDataSet::insert()
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    // The new record lives in buffer until post. Inserting fails when a nested set's master has no
    // current row.
    if (!d->table || (d->noMasterRows && d->table == d->noMasterRows.get()))
        fail(QStringLiteral("Não há registro mestre para as linhas de %1.").arg(objectName()));
    d->fire(beforeInsert);
    d->fire(beforeScroll);
    d->buffer.assign(size_t(d->table->stride), QVariant());
    d->pendingDetails = d->table->newDetails();
    // insertAt is a view slot: the end when appending or when no row is current, otherwise the
    // current position.
    d->insertAt = d->appending || d->cur < 0 ? int(d->view.size()) : d->cur;
    d->state = State::Insert;
    d->modified = false;
    // Link columns are copied from the master's current row and converted to this set's column
    // types, so the new record matches the link.
    if (d->masterSource) {
        ClientDataSet::Private *m = d->masterSource->d.get();
        const QVariant *mrow = m->active ? m->readRow() : nullptr;
        std::vector<int> mine = d->columnsOf(d->indexFieldNames);
        std::vector<int> theirs = m->columnsOf(d->masterFields);
        for (size_t i = 0; mrow && i < mine.size() && i < theirs.size(); ++i)
            d->buffer[size_t(mine[i])] = toFieldValue((*d->table->columns)[size_t(mine[i])], mrow[theirs[i]]);
    }
    if (d->disableCount == 0)
        emit stateChanged();
    d->syncDetails();
    // If onNewRecord or calculation throws, the insert is undone and state returns to Browse
    // without stateChanged. modified is reset afterwards, so a record touched only by onNewRecord
    // is cancelled rather than posted by checkBrowseMode.
    try {
        if (onNewRecord)
            onNewRecord(*this);
        d->calcRecord(d->buffer.data());
    } catch (...) {
        d->buffer.clear();
        d->pendingDetails.clear();
        d->state = State::Browse;
        d->appending = false;
        d->syncDetails();
        throw;
    }
    d->modified = false;
    d->fire(afterInsert);
    d->fire(afterScroll);
}

void ClientDataSet::append()
{
    // appending makes insert place the record at the end. It is cleared here as well, because
    // insert can throw before its own recovery runs.
    d->appending = true;
    try {
        insert();
    } catch (...) {
        d->appending = false;
        throw;
    }
}

void ClientDataSet::edit()
{
    d->checkActive();
    // Returns at once when already editing. On an empty view the call becomes an insert.
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    checkBrowseMode();
    d->sync();
    if (d->view.empty()) {
        insert();
        return;
    }
    d->fire(beforeEdit);
    const QVariant *row = d->table->row(d->rec());
    d->buffer.assign(row, row + d->table->stride);
    d->state = State::Edit;
    d->modified = false;
    if (d->disableCount == 0)
        emit stateChanged();
    d->fire(afterEdit);
}

void ClientDataSet::post()
{
    d->checkActive();
    if (d->state == State::SetKey) {
        d->state = d->stateBeforeKey;
        return;
    }
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->fire(beforePost);
    // A required data field with a null value fails before anything is written, leaving the edit
    // open.
    for (size_t i = 0; i < d->fields.size(); ++i) {
        Field *f = d->fields[i];
        if (f->m_def.kind == FieldKind::Data && f->required() && f->m_def.type != FieldType::DataSet
            && d->buffer[size_t(d->columnOf[i])].isNull())
            fail(QStringLiteral("O campo '%1' precisa ter um valor.").arg(f->displayLabel()));
    }
    RecordTable *t = d->table;
    bool notify = d->disableCount == 0;
    if (d->state == State::Insert) {
        // natural is the position in the table's natural order of the row now at insertAt, so the
        // new row goes just before it. It stays -1 when appending or inserting at the end.
        int natural = -1;
        if (!d->appending && d->insertAt < int(d->view.size())) {
            int before = d->view[size_t(d->insertAt)];
            natural = int(std::find(t->order.begin(), t->order.end(), before) - t->order.begin());
        }
        int r = t->add(std::vector<QVariant>(d->buffer), std::move(d->pendingDetails), natural,
                       d->logChanges ? RowStatus::Inserted : RowStatus::Unmodified);
        d->viewVersion = t->version; // the view is brought up to date here, not rebuilt
        d->pendingDetails.clear();
        d->state = State::Browse;
        d->appending = false;
        // The view is patched rather than rebuilt. Without a sort the row takes insertAt; with
        // one, it takes insertPosition. A row rejected by the filter, range or link is stored but
        // hidden, and the cursor stays near insertAt.
        if (d->accept(r)) {
            int pos = d->sort.empty() ? std::clamp(d->insertAt, 0, int(d->view.size()))
                                      : d->insertPosition(t->row(r));
            if (notify)
                emit rowsAboutToBeInserted(pos);
            d->view.insert(d->view.begin() + pos, r);
            d->cur = pos;
            if (notify)
                emit rowsInserted(pos);
        } else {
            d->cur = d->view.empty() ? -1 : std::clamp(d->insertAt, 0, int(d->view.size()) - 1);
        }
    } else {
        int r = d->rec();
        t->update(r, d->buffer.data(), d->logChanges);
        d->viewVersion = t->version;
        d->state = State::Browse;
        // The row leaves the view and goes back where the sort now places it. Sorted by name in a
        // 5-row view, a row at position 2 edited to sort last gives np 4, and observers see a
        // removal at 2 and then an insertion at 4.
        int pos = d->cur;
        d->view.erase(d->view.begin() + pos);
        if (d->accept(r)) {
            int np = d->sort.empty() ? pos : d->insertPosition(t->row(r));
            if (np == pos || !notify) {
                d->view.insert(d->view.begin() + np, r);
                if (notify)
                    emit rowChanged(pos);
            } else {
                // Seen from outside the row leaves its place, then enters the new one.
                d->view.insert(d->view.begin() + pos, r);
                emit rowsAboutToBeRemoved(pos);
                d->view.erase(d->view.begin() + pos);
                emit rowsRemoved(pos);
                emit rowsAboutToBeInserted(np);
                d->view.insert(d->view.begin() + np, r);
                emit rowsInserted(np);
            }
            d->cur = np;
        } else {
            // A row that no longer passes is reinserted briefly so the about-to-be-removed signal
            // sees it in place. The cursor then moves to the row that takes its position, or to
            // the new last row.
            d->view.insert(d->view.begin() + pos, r);
            if (notify)
                emit rowsAboutToBeRemoved(pos);
            d->view.erase(d->view.begin() + pos);
            d->cur = d->view.empty() ? -1 : std::min(pos, int(d->view.size()) - 1);
            if (notify)
                emit rowsRemoved(pos);
        }
    }
    d->viewVersion = t->version;
    d->bof = d->eof = d->view.empty();
    d->buffer.clear();
    d->modified = false;
    if (notify)
        emit stateChanged();
    else
        d->pendingReset = true;
    d->syncDetails();
    d->fire(afterPost);
}

void ClientDataSet::cancel()
{
    d->checkActive();
    // In SetKey, cancel only leaves key mode and fires no events.
    if (d->state == State::SetKey) {
        d->state = d->stateBeforeKey;
        return;
    }
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->fire(beforeCancel);
    bool wasInsert = d->state == State::Insert;
    d->buffer.clear();
    d->state = State::Browse;
    d->appending = false;
    d->modified = false;
    if (wasInsert)
        d->syncDetails(); // away from the discarded rows before they go
    d->pendingDetails.clear();
    if (d->disableCount == 0) {
        emit stateChanged();
        emit recordChanged(nullptr);
    }
    d->fire(afterCancel);
}

void ClientDataSet::remove()
{
    d->checkActive();
    // During Insert, remove discards the new record through cancel.
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    d->sync();
    if (d->view.empty())
        fail(QStringLiteral("Não há registro para excluir em %1.").arg(objectName()));
    d->fire(beforeDelete);
    d->fire(beforeScroll);
    // An open edit ends here without cancel events, because the row is about to go.
    if (d->state == State::Edit) {
        d->buffer.clear();
        d->state = State::Browse;
        d->modified = false;
    }
    int pos = d->cur;
    if (d->disableCount == 0)
        emit rowsAboutToBeRemoved(pos);
    d->table->remove(d->view[size_t(pos)], d->logChanges);
    d->viewVersion = d->table->version;
    d->view.erase(d->view.begin() + pos);
    // The cursor moves to the row that takes the deleted one's place, or to the last row when the
    // deleted row was last.
    d->cur = d->view.empty() ? -1 : std::min(pos, int(d->view.size()) - 1);
    d->bof = d->view.empty();
    d->eof = d->view.empty();
    if (d->disableCount == 0) {
        emit rowsRemoved(pos);
        emit stateChanged();
    } else {
        d->pendingReset = true;
    }
    d->syncDetails();
    d->fire(afterDelete);
    d->fire(afterScroll);
    d->notifyScrolled();
}

void ClientDataSet::checkBrowseMode()
{
    d->checkActive();
    switch (d->state) {
    case State::Edit:
    case State::Insert:
        // A modified record is posted, which can throw on required fields; an untouched one is
        // cancelled.
        if (d->modified)
            post();
        else
            cancel();
        break;
    case State::SetKey:
        d->state = d->stateBeforeKey;
        break;
    default:
        break;
    }
}

void ClientDataSet::appendRecord(const QVariantList &values)
{
    append();
    try {
        setFieldValues(values);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

void ClientDataSet::insertRecord(const QVariantList &values)
{
    insert();
    try {
        setFieldValues(values);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

// ---------------------------------------------------------------- bookmarks and controls

Bookmark ClientDataSet::bookmark() const
{
    d->sync();
    // A bookmark pairs the row index with its table, so gotoBookmark rejects a bookmark taken on
    // another table.
    return Bookmark{d->rec(), d->table};
}

void ClientDataSet::gotoBookmark(const Bookmark &bookmark)
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    if (bookmark.table != d->table)
        fail(QStringLiteral("Marcador inválido para %1.").arg(objectName()));
    auto it = std::find(d->view.begin(), d->view.end(), bookmark.record);
    if (it == d->view.end())
        fail(QStringLiteral("O registro marcado não está mais em %1.").arg(objectName()));
    d->bof = d->eof = false;
    d->scrollTo(int(it - d->view.begin()), true);
}

bool ClientDataSet::bookmarkValid(const Bookmark &bookmark) const
{
    if (!d->active || bookmark.table != d->table || !bookmark.isValid())
        return false;
    d->sync();
    return std::find(d->view.begin(), d->view.end(), bookmark.record) != d->view.end();
}

void ClientDataSet::disableControls() { ++d->disableCount; }

// Calls nest. Only the call that brings the count back to zero emits stateChanged, dataSetChanged
// and scrolled, whether or not anything was pending. Extra calls at zero are ignored.
void ClientDataSet::enableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    if (d->detailsStale) {
        d->detailsStale = false;
        for (ClientDataSet *c : d->linkedDetails)
            c->d->refreshLink();
    }
    d->pendingReset = false;
    emit stateChanged();
    emit dataSetChanged();
    emit scrolled();
}

bool ClientDataSet::controlsDisabled() const { return d->disableCount > 0; }

// ---------------------------------------------------------------- nesting and links

void ClientDataSet::setDataSetField(Field *field)
{
    if (d->dataSetField == field)
        return;
    // The set closes first and detaches from its old master field, then registers with the new one
    // and opens if that master is open.
    close();
    if (d->dataSetField) {
        auto &v = d->dataSetField->dataSet()->d->nestedDetails;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        d->dataSetField->m_nested = nullptr;
    }
    d->dataSetField = field;
    if (!field)
        return;
    if (field->dataType() != FieldType::DataSet)
        fail(QStringLiteral("O campo '%1' não é um campo de linhas aninhadas.").arg(field->fieldName()));
    field->m_nested = this;
    field->dataSet()->d->nestedDetails.push_back(this);
    if (field->dataSet()->active())
        open();
}

Field *ClientDataSet::dataSetField() const { return d->dataSetField; }

void ClientDataSet::setMasterSource(ClientDataSet *master, const QString &masterFields)
{
    if (d->masterSource) {
        auto &v = d->masterSource->d->linkedDetails;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // An open set refreshes at once to the rows that match the new master.
    d->masterSource = master;
    d->masterFields = masterFields;
    if (master)
        master->d->linkedDetails.push_back(this);
    if (d->active)
        d->refreshLink();
}

ClientDataSet *ClientDataSet::masterSource() const { return d->masterSource; }
QString ClientDataSet::masterFields() const { return d->masterFields; }

// ---------------------------------------------------------------- clones

void ClientDataSet::cloneCursor(ClientDataSet *source, bool reset, bool keepSettings)
{
    // The clone gets its own Field objects, copying definitions, display settings and lookup
    // links, but it shares the source's table and holder, so each sees the other's changes through
    // the table version. reset clears index, filter and range. keepSettings keeps the clone's own
    // settings. Otherwise the settings are copied from the source.
    if (!source->active())
        fail(QStringLiteral("%1 está fechado e não pode ser clonado.").arg(source->objectName()));
    close();
    d->persistent.clear();
    d->fields.clear();
    for (Field *sf : source->d->fields) {
        Field *f = d->makeField(sf->m_def);
        f->m_label = sf->m_label;
        f->m_displayWidth = sf->m_displayWidth;
        f->m_displayFormat = sf->m_displayFormat;
        f->m_editFormat = sf->m_editFormat;
        f->m_editMask = sf->m_editMask;
        f->m_visible = sf->m_visible;
        f->lookupDataSet = sf->lookupDataSet;
        f->keyFields = sf->keyFields;
        f->lookupKeyFields = sf->lookupKeyFields;
        f->lookupResultField = sf->lookupResultField;
        d->persistent.push_back(f);
    }
    d->defs = source->d->defs;
    if (reset) {
        d->indexName.clear();
        d->indexFieldNames.clear();
        d->filterText.clear();
        d->filtered = false;
        d->rangeActive = false;
    } else if (!keepSettings) {
        d->indexDefs = source->d->indexDefs;
        d->indexName = source->d->indexName;
        d->indexFieldNames = source->d->indexFieldNames;
        d->filterText = source->d->filterText;
        d->filtered = source->d->filtered;
        d->filterOptions = source->d->filterOptions;
    }
    d->cloneSource = source;
    d->fire(beforeOpen);
    d->openFromTable(source->d->table, source->d->holder);
    // The range is copied after opening and needs its own view rebuild, because openFromTable
    // built the view without it.
    if (!reset && !keepSettings && source->d->rangeActive) {
        d->rangeStart = source->d->rangeStart;
        d->rangeEnd = source->d->rangeEnd;
        d->rangeActive = true;
        d->rebuildView(-1);
    }
    d->fire(afterOpen);
}

// ---------------------------------------------------------------- provider

QString ClientDataSet::providerName() const { return d->providerName; }
void ClientDataSet::setProviderName(const QString &name) { d->providerName = name; }
DataBroker *ClientDataSet::broker() const { return d->broker; }
void ClientDataSet::setBroker(DataBroker *broker) { d->broker = broker; }
QString ClientDataSet::commandText() const { return d->commandText; }
void ClientDataSet::setCommandText(const QString &text) { d->commandText = text; }
Params &ClientDataSet::params() { return d->params; }
const Params &ClientDataSet::params() const { return d->params; }

void ClientDataSet::fetchParams()
{
    if (!d->broker || d->providerName.isEmpty())
        fail(QStringLiteral("%1 não tem provedor de dados.").arg(objectName()));
    d->params = d->broker->fetchParams(d->providerName, d->commandText);
}

void ClientDataSet::execute()
{
    if (!d->broker || d->providerName.isEmpty())
        fail(QStringLiteral("%1 não tem provedor de dados.").arg(objectName()));
    d->broker->execute(d->providerName, d->params, d->commandText);
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    d->checkActive();
    checkBrowseMode();
    // A nested set delegates to its master, whose delta includes the nested rows' changes.
    if (d->dataSetField)
        return d->dataSetField->dataSet()->applyUpdates(maxErrors);
    if (!d->broker || d->providerName.isEmpty())
        fail(QStringLiteral("%1 não tem provedor de dados.").arg(objectName()));
    if (changeCount() == 0)
        return 0;
    std::vector<ReconcileError> errors = d->broker->applyUpdates(d->providerName, delta(), maxErrors, d->commandText);
    if (errors.empty()) {
        mergeChangeLog();
        return 0;
    }
    // The server applies a delta whole or not at all: the change log stays
    // so that nothing is lost and the save can be tried again.
    for (const ReconcileError &e : errors) {
        // onReconcileError is asked once per error until it returns Abort. Without a handler, the
        // first error aborts the loop.
        ReconcileAction action = onReconcileError ? onReconcileError(*this, e) : ReconcileAction::Abort;
        if (action == ReconcileAction::Abort)
            break;
    }
    // Returns the number of errors, or 0 on success or when there was nothing to apply.
    return int(errors.size());
}

// ---------------------------------------------------------------- packets

// Straight from the rows, in pieces, when there are rows.
static void writePacket(const ClientDataSet &ds, const RecordTable *table, DataPacket::Format format,
                        QIODevice &out)
{
    if (table) {
        if (format == DataPacket::Format::Binary)
            PacketBinary::encode(*table, out);
        else
            tableToXml(*table, out);
        return;
    }
    // Without a table, data() gives an empty packet carrying the data field definitions.
    ds.data().save(out, format);
}

void ClientDataSet::saveToFile(const QString &path, DataPacket::Format format) const
{
    // QSaveFile replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString()));
    bool written = true;
    try {
        writePacket(*this, d->table, format, file);
    } catch (const DataSetError &) {
        written = false; // the file is left as it was
    }
    if (!written || !file.commit())
        fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

void ClientDataSet::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
    d->loadBytes(file.readAll());
}

void ClientDataSet::saveToStream(QIODevice &device, DataPacket::Format format) const
{
    writePacket(*this, d->table, format, device);
}

void ClientDataSet::loadFromStream(QIODevice &device)
{
    d->loadBytes(device.readAll());
}

void ClientDataSet::Private::loadBytes(const QByteArray &bytes)
{
    if (dataSetField)
        fail(QStringLiteral("%1 mostra linhas aninhadas e não recebe pacotes.").arg(q->objectName()));
    // Read before closing: a bad file changes nothing.
    std::shared_ptr<RecordTable> t =
        PacketBinary::isBinary(bytes) ? PacketBinary::decodeTable(bytes) : tableFromXml(bytes);
    // When neither decoder yields a table, the bytes are read as an XML packet and go through
    // setPacket.
    if (!t) {
        setPacket(packetFromXml(bytes));
        return;
    }
    FieldDefs fields = *t->columns;
    reopen(std::move(t), std::move(fields));
}

int ClientDataSet::tag() const { return d->tag; }
void ClientDataSet::setTag(int tag) { d->tag = tag; }

// ---------------------------------------------------------------- model access

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    d->sync();
    // row is a view position. Out-of-range positions and fields with no column give an invalid
    // QVariant.
    if (row < 0 || row >= int(d->view.size()) || fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QVariant();
    // During Edit the current row shows the buffer, so unposted values are what the model
    // displays.
    if ((d->state == State::Edit || d->state == State::Insert) && row == d->cur && d->state == State::Edit)
        return d->buffer[size_t(d->columnOf[size_t(fieldIndex)])];
    int col = d->columnOf[size_t(fieldIndex)];
    return col < 0 ? QVariant() : d->table->row(d->view[size_t(row)])[col];
}

int ClientDataSet::rowOfCurrent() const
{
    d->sync();
    return d->cur;
}

const std::vector<int> &ClientDataSet::rowOrder() const
{
    // The returned reference stays meaningful only until the view is next rebuilt or patched.
    d->sync();
    return d->view;
}
