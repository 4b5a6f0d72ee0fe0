// Orders, keys, look-ups, filters and ranges of ClientDataSet.

#include "platform/dataset/ClientDataSet.h"

#include "platform/dataset/ClientDataSetPrivate.h"
#include "platform/dataset/Decimal.h"
#include "platform/dataset/ValueCompare.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace {

// Every search and index failure is reported as a DataSetError.
[[noreturn]] void fail(const QString &message)
{
    throw DataSetError(message);
}

// Splits a semicolon list such as "Name; City" into trimmed names and drops empty entries.
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        out << n.trimmed();
    return out;
}

// Tests membership in a semicolon list, ignoring case.
bool listed(const QString &names, const QString &name)
{
    for (const QString &n : splitNames(names))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Sort keys of one field for the rows being ordered, in the cheapest form
// that orders them the way compareFieldValues does.
struct KeyColumn
{
    // Int, Real and Text compare precomputed keys; Other falls back to compareFieldValues on the
    // cells themselves.
    enum Kind { Int, Real, Text, Other } kind = Other;
    bool descending = false;
    bool caseInsensitive = false;
    FieldType type = FieldType::Unknown;
    // One flag per row being ordered; of the key vectors, only the one matching kind is filled.
    std::vector<uint8_t> null;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<QString> texts; // sortText
    std::vector<QString> raw;   // exact text for ties (case-sensitive only)
    // Pointers into the table's cells, valid only while the table stays unchanged during one sort.
    std::vector<const QVariant *> values;

    // a and b are positions in the view being sorted. Nulls order before any value; the caller
    // reverses the result for descending keys, which puts nulls last there.
    int compare(size_t a, size_t b) const
    {
        if (null[a] || null[b])
            return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        switch (kind) {
        case Int:
            return ints[a] < ints[b] ? -1 : (ints[b] < ints[a] ? 1 : 0);
        case Real:
            return reals[a] < reals[b] ? -1 : (reals[b] < reals[a] ? 1 : 0);
        case Text: {
            int c = QString::compare(texts[a], texts[b]);
            // Case-sensitive text that ties on its sort text is then ordered by the exact strings.
            if (c == 0 && !caseInsensitive)
                c = QString::compare(raw[a], raw[b]);
            return c;
        }
        case Other:
            return compareFieldValues(type, *values[a], *values[b], caseInsensitive);
        }
        return 0;
    }
};

// Computes the key of every row in view for one sort field in a single pass, so the sort compares
// plain numbers or strings instead of converting values on each comparison.
KeyColumn buildKeys(const SortField &sf, const FieldDef &def, const RecordTable &t, const std::vector<int> &view)
{
    KeyColumn k;
    k.descending = sf.descending;
    k.caseInsensitive = sf.caseInsensitive;
    k.type = sf.type;
    const size_t n = view.size();
    k.null.resize(n);
    auto cell = [&](size_t i) -> const QVariant & { return t.row(view[i])[sf.column]; };
    switch (sf.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD: {
        k.kind = KeyColumn::Int;
        k.ints.resize(n);
        // Currency keys use four decimal places; the other decimal types use the field's scale.
        int scale = def.type == FieldType::Currency ? 4 : def.scale;
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = cell(i);
            if (v.isNull()) {
                k.null[i] = 1;
                continue;
            }
            switch (sf.type) {
            case FieldType::Date:
                k.ints[i] = v.toDate().toJulianDay();
                break;
            case FieldType::Time:
                k.ints[i] = v.toTime().msecsSinceStartOfDay();
                break;
            case FieldType::DateTime: {
                QDateTime dt = v.toDateTime();
                // Date and time are packed into one count of milliseconds, so later moments sort
                // higher; one day later adds 86400000.
                k.ints[i] = dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
                break;
            }
            case FieldType::Currency:
            case FieldType::BCD:
            case FieldType::FMTBCD: {
                auto r = v.value<Decimal>().rescaled(scale);
                // A value that cannot be rescaled to the field's scale without change cannot be
                // ordered by its units, so the whole column switches to Other, including rows
                // already converted.
                if (!r || !v.value<Decimal>().identical(*r)) {
                    // Off-scale values: order by the values themselves.
                    k.kind = KeyColumn::Other;
                    k.ints.clear();
                    k.values.resize(n);
                    for (size_t j = 0; j < n; ++j) {
                        k.values[j] = &cell(j);
                        // The null flags are refilled for every row, since the conversion loop was
                        // left part way through.
                        k.null[j] = cell(j).isNull();
                    }
                    return k;
                }
                // At a common scale, integer units order the same way as the decimals: at scale 2,
                // 1.50 becomes 150 and 1.05 becomes 105.
                k.ints[i] = r->units();
                break;
            }
            default:
                k.ints[i] = v.toLongLong();
            }
        }
        return k;
    }
    case FieldType::Float:
        k.kind = KeyColumn::Real;
        k.reals.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = cell(i);
            if (v.isNull())
                k.null[i] = 1;
            else
                k.reals[i] = v.toDouble();
        }
        return k;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        k.kind = KeyColumn::Text;
        k.texts.resize(n);
        if (!sf.caseInsensitive)
            k.raw.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = cell(i);
            if (v.isNull()) {
                k.null[i] = 1;
                continue;
            }
            // Text fields hold a QString, which is read in place to avoid a copy.
            const QString &s = *static_cast<const QString *>(v.constData());
            k.texts[i] = sortText(s, sf.caseInsensitive);
            if (!sf.caseInsensitive)
                k.raw[i] = s;
        }
        return k;
    default:
        k.kind = KeyColumn::Other;
        k.values.resize(n);
        for (size_t i = 0; i < n; ++i) {
            k.values[i] = &cell(i);
            k.null[i] = cell(i).isNull();
        }
        return k;
    }
}

} // namespace

// ============================================================== Private

std::vector<int> ClientDataSet::Private::columnsOf(const QString &fieldNames) const
{
    // Maps a semicolon list of field names to table columns in the given order; a field whose
    // columnOf is negative has no table column and is rejected.
    std::vector<int> cols;
    for (const QString &n : splitNames(fieldNames)) {
        Field *f = q->fieldByName(n);
        int c = columnOf[size_t(f->m_index)];
        if (c < 0)
            fail(QStringLiteral("O campo '%1' não pode ser usado aqui.").arg(n));
        cols.push_back(c);
    }
    return cols;
}

void ClientDataSet::Private::resolveSort()
{
    // The sort list is rebuilt from nothing; without a table it stays empty, which means natural
    // order.
    sort.clear();
    if (!table)
        return;
    QString fieldsText = indexFieldNames;
    const IndexDef *index = nullptr;
    // A named index takes precedence over indexFieldNames; names are matched ignoring case, and
    // the last definition with that name wins.
    if (!indexName.isEmpty()) {
        for (const IndexDef &i : indexDefs)
            if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
                index = &i;
        if (!index)
            fail(QStringLiteral("Índice '%1' não encontrado em %2.").arg(indexName, q->objectName()));
        fieldsText = index->fields;
    }
    for (const QString &n : splitNames(fieldsText)) {
        Field *f = q->fieldByName(n);
        SortField sf;
        sf.column = columnOf[size_t(f->m_index)];
        sf.type = f->m_def.type;
        if (sf.column < 0 || sf.type == FieldType::DataSet)
            fail(QStringLiteral("O campo '%1' não pode ser usado em um índice.").arg(n));
        if (index) {
            // The Descending option with no descFields makes every field descending, and with a
            // list only the listed ones. A field named in descFields is descending even without
            // the option: with options Descending, descFields "B" and fields "A;B", A ascends and
            // B descends.
            sf.descending = (index->options & IndexDef::Descending)
                            && (index->descFields.isEmpty() || listed(index->descFields, n));
            if (!index->descFields.isEmpty() && listed(index->descFields, n))
                sf.descending = true;
            // The CaseInsensitive option alone applies to all fields; a caseInsFields list applies
            // to its own fields whether or not the option is set.
            sf.caseInsensitive = ((index->options & IndexDef::CaseInsensitive) && index->caseInsFields.isEmpty())
                                 || listed(index->caseInsFields, n);
        }
        sort.push_back(sf);
    }
}

void ClientDataSet::Private::sortView()
{
    // There is nothing to order when there are no sort fields or fewer than two rows.
    if (sort.empty() || view.size() < 2)
        return;
    std::vector<KeyColumn> keys;
    keys.reserve(sort.size());
    for (const SortField &sf : sort)
        keys.push_back(buildKeys(sf, (*table->columns)[size_t(sf.column)], *table, view));
    // Positions into the view are sorted, rather than record numbers, so that they index the
    // precomputed key columns directly.
    std::vector<uint32_t> perm(view.size());
    std::iota(perm.begin(), perm.end(), 0u);
    std::sort(perm.begin(), perm.end(), [&keys](uint32_t a, uint32_t b) {
        for (const KeyColumn &k : keys) {
            int c = k.compare(a, b);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return a < b; // equal keys keep the natural order
    });
    std::vector<int> sorted(view.size());
    for (size_t i = 0; i < perm.size(); ++i)
        sorted[i] = view[perm[i]];
    view.swap(sorted);
}

// Compares two whole rows over the first fieldCount sort fields and reverses the result of a
// descending field; 0 means equal on those fields.
int ClientDataSet::Private::compareRecords(const QVariant *a, const QVariant *b, int fieldCount) const
{
    for (int i = 0; i < fieldCount && i < int(sort.size()); ++i) {
        const SortField &sf = sort[size_t(i)];
        int c = compareFieldValues(sf.type, a[sf.column], b[sf.column], sf.caseInsensitive);
        if (c != 0)
            return sf.descending ? -c : c;
    }
    return 0;
}

// The key holds one value per sort field in sort order; a short key compares only as many fields
// as it holds, which is what makes partial keys and ranges work.
int ClientDataSet::Private::compareKey(const QVariant *row, const std::vector<QVariant> &key, int fieldCount) const
{
    for (int i = 0; i < fieldCount && i < int(sort.size()) && i < int(key.size()); ++i) {
        const SortField &sf = sort[size_t(i)];
        int c = compareFieldValues(sf.type, row[sf.column], key[size_t(i)], sf.caseInsensitive);
        if (c != 0)
            return sf.descending ? -c : c;
    }
    return 0;
}

// Binary search for the first view position whose row is not below key, so the view must already
// be ordered by sort. The comparator ignores the 0 passed as the value. Returns view.size() when
// every row is below the key.
int ClientDataSet::Private::lowerBound(const std::vector<QVariant> &key, int fieldCount) const
{
    auto it = std::lower_bound(view.begin(), view.end(), 0, [&](int rec, int) {
        return compareKey(table->row(rec), key, fieldCount) < 0;
    });
    return int(it - view.begin());
}

int ClientDataSet::Private::insertPosition(const QVariant *row) const
{
    // After the rows with equal keys that come before it in natural order:
    // the end of the equal run is a good enough place for a new row.
    auto it = std::upper_bound(view.begin(), view.end(), 0, [&](int, int rec) {
        // upper_bound yields the first row that orders strictly after the new row, so the new row
        // goes after all rows equal to it.
        return compareRecords(row, table->row(rec), int(sort.size())) < 0;
    });
    return int(it - view.begin());
}

bool ClientDataSet::Private::inRange(const QVariant *row) const
{
    // An empty bound is open. Each bound compares only the values it holds, so a one-value start
    // on sort fields A;B limits A alone.
    if (!rangeStart.empty() && compareKey(row, rangeStart, int(rangeStart.size())) < 0)
        return false;
    if (!rangeEnd.empty() && compareKey(row, rangeEnd, int(rangeEnd.size())) > 0)
        return false;
    return true;
}

int ClientDataSet::Private::findRow(const std::vector<int> &cols, const QVariantList &values, uint8_t options) const
{
    const bool ci = options & CaseInsensitive;
    const bool partial = options & PartialKey;
    std::vector<QVariant> keys;
    std::vector<FieldType> types;
    std::vector<bool> text;
    for (size_t i = 0; i < cols.size(); ++i) {
        const FieldDef &def = (*table->columns)[size_t(cols[i])];
        types.push_back(def.type);
        bool isText = def.isString();
        text.push_back(isText);
        // Text keys stay strings so the case and partial options can apply; other keys are
        // converted to the field's type first, so compareFieldValues sees values of like type.
        keys.push_back(isText ? (values[int(i)].isNull() ? QVariant() : QVariant(values[int(i)].toString()))
                              : toFieldValue(def, values[int(i)]));
    }
    // Linear scan in view order: the first match in the current order wins, and the result is a
    // view position, not a record number.
    for (size_t pos = 0; pos < view.size(); ++pos) {
        const QVariant *row = table->row(view[pos]);
        bool match = true;
        for (size_t i = 0; i < cols.size() && match; ++i) {
            const QVariant &v = row[cols[i]];
            const QVariant &k = keys[i];
            // A null matches only a null.
            if (k.isNull() || v.isNull())
                match = k.isNull() && v.isNull();
            else if (text[i])
                match = textMatches(*static_cast<const QString *>(v.constData()),
                                    *static_cast<const QString *>(k.constData()), ci, partial);
            else
                match = compareFieldValues(types[i], v, k, false) == 0;
        }
        if (match)
            return int(pos);
    }
    return -1;
}

// ============================================================== search

static QVariantList asList(const QVariant &values, int count)
{
    // Several fields, or a value that is already a list, are taken as a list; a single plain value
    // becomes a one-element list, e.g. locate("Id", 7) searches for {7}.
    if (count > 1 || values.metaType().id() == QMetaType::QVariantList)
        return values.toList();
    return QVariantList{values};
}

bool ClientDataSet::locate(const QString &fields, const QVariant &values, uint8_t options)
{
    d->checkActive();
    checkBrowseMode();
    d->sync();
    std::vector<int> cols = d->columnsOf(fields);
    QVariantList list = asList(values, int(cols.size()));
    // A count mismatch fails before any search, e.g. two fields with one value.
    if (list.size() != int(cols.size()))
        fail(QStringLiteral("Número de valores diferente do número de campos em %1.").arg(objectName()));
    int pos = d->findRow(cols, list, options);
    if (pos < 0)
        return false;
    d->bof = d->eof = false;
    d->scrollTo(pos, true);
    return true;
}

QVariant ClientDataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    d->checkActive();
    d->sync();
    std::vector<int> cols = d->columnsOf(keyFields);
    QVariantList list = asList(keyValues, int(cols.size()));
    if (list.size() != int(cols.size()))
        fail(QStringLiteral("Número de valores diferente do número de campos em %1.").arg(objectName()));
    int pos = d->findRow(cols, list, 0);
    // When nothing is found the result is a null QVariant; lookup never moves the cursor.
    if (pos < 0)
        return QVariant();
    std::vector<int> out = d->columnsOf(resultFields);
    const QVariant *row = d->table->row(d->view[size_t(pos)]);
    // One result field returns its value directly; several return a list in the order they were
    // named.
    if (out.size() == 1)
        return row[out[0]];
    QVariantList result;
    for (int c : out)
        result << row[c];
    return result;
}

void ClientDataSet::setKey()
{
    d->checkActive();
    checkBrowseMode();
    // Key kind 0 is the search key, while kinds 1 and 2 are the range start and end. setKey clears
    // the search key and its set flags; editKey keeps them.
    d->keyKind = 0;
    d->keys[0].assign(d->keys[0].size(), QVariant());
    d->keySet[0].assign(d->keySet[0].size(), false);
    // The previous state is kept so that gotoKey, gotoNearest or applyRange can return to it.
    d->stateBeforeKey = d->state;
    d->setState(State::SetKey);
}

void ClientDataSet::editKey()
{
    d->checkActive();
    checkBrowseMode();
    d->keyKind = 0;
    d->stateBeforeKey = d->state;
    d->setState(State::SetKey);
}

// Collects the search or range buffer's values at the first count sort columns, in sort order.
static std::vector<QVariant> keyValuesOf(const ClientDataSet::Private &d, int kind, int count)
{
    std::vector<QVariant> key;
    for (int i = 0; i < count && i < int(d.sort.size()); ++i)
        key.push_back(d.keys[kind][size_t(d.sort[size_t(i)].column)]);
    return key;
}

bool ClientDataSet::gotoKey()
{
    d->checkActive();
    // The state held before setKey is restored ahead of the browse-mode check.
    if (d->state == State::SetKey)
        d->setState(d->stateBeforeKey);
    checkBrowseMode();
    d->sync();
    if (d->sort.empty())
        fail(QStringLiteral("%1 não tem índice ativo.").arg(objectName()));
    int n = keyFieldCount();
    std::vector<QVariant> key = keyValuesOf(*d, 0, n);
    int pos = d->lowerBound(key, n);
    // The lower bound is a match only if its row equals the key on all n fields; otherwise nothing
    // moves and false is returned.
    if (pos >= int(d->view.size()) || d->compareKey(d->table->row(d->view[size_t(pos)]), key, n) != 0)
        return false;
    d->bof = d->eof = false;
    d->scrollTo(pos, true);
    return true;
}

void ClientDataSet::gotoNearest()
{
    d->checkActive();
    if (d->state == State::SetKey)
        d->setState(d->stateBeforeKey);
    checkBrowseMode();
    d->sync();
    if (d->sort.empty())
        fail(QStringLiteral("%1 não tem índice ativo.").arg(objectName()));
    int n = keyFieldCount();
    // Goes to the first row at or after the key, whether or not it matches.
    int pos = d->lowerBound(keyValuesOf(*d, 0, n), n);
    d->bof = d->eof = false;
    d->scrollTo(pos, true);
    // A key beyond every row leaves the dataset at its end.
    if (pos >= int(d->view.size()))
        d->eof = true;
}

static void assignKeys(ClientDataSet &ds, ClientDataSet::Private &d, const QVariantList &values)
{
    if (d.sort.empty())
        fail(QStringLiteral("%1 não tem índice ativo.").arg(ds.objectName()));
    // Values fill the sort fields in order, and values beyond the number of sort fields are
    // ignored; each one is converted to its column's type and marked as set.
    for (int i = 0; i < values.size() && i < int(d.sort.size()); ++i) {
        int col = d.sort[size_t(i)].column;
        d.keys[0][size_t(col)] = toFieldValue((*d.table->columns)[size_t(col)], values[i]);
        d.keySet[0][size_t(col)] = true;
    }
}

bool ClientDataSet::findKey(const QVariantList &values)
{
    setKey();
    assignKeys(*this, *d, values);
    int saved = d->keyFieldCount;
    // Only as many fields as there are values are compared: with a sort on A;B;C, findKey({5})
    // compares A alone.
    d->keyFieldCount = int(std::min<qsizetype>(values.size(), qsizetype(d->sort.size())));
    bool found = false;
    try {
        found = gotoKey();
    } catch (...) {
        // keyFieldCount is restored on both paths, so a failed search leaves the caller's setting
        // as it was.
        d->keyFieldCount = saved;
        throw;
    }
    d->keyFieldCount = saved;
    return found;
}

void ClientDataSet::findNearest(const QVariantList &values)
{
    setKey();
    assignKeys(*this, *d, values);
    int saved = d->keyFieldCount;
    d->keyFieldCount = int(std::min<qsizetype>(values.size(), qsizetype(d->sort.size())));
    try {
        gotoNearest();
    } catch (...) {
        d->keyFieldCount = saved;
        throw;
    }
    d->keyFieldCount = saved;
}

int ClientDataSet::keyFieldCount() const
{
    int n = int(d->sort.size());
    // Zero or a negative count means all sort fields; a larger count is capped, so 5 with 2 sort
    // fields gives 2.
    return d->keyFieldCount > 0 ? std::min(d->keyFieldCount, n) : n;
}

void ClientDataSet::setKeyFieldCount(int count) { d->keyFieldCount = count; }

// ============================================================== indexes

std::vector<IndexDef> &ClientDataSet::indexDefs() { return d->indexDefs; }

void ClientDataSet::addIndex(const QString &name, const QString &fields, uint8_t options, const QString &descFields,
                             const QString &caseInsFields)
{
    if (name.isEmpty())
        fail(QStringLiteral("Um índice precisa de nome."));
    // When the dataset is active, each name is looked up before the index is stored; when it is
    // inactive the names are not checked.
    for (const QString &f : splitNames(fields))
        if (d->active)
            fieldByName(f);
    IndexDef def{name, fields, options, descFields, caseInsFields};
    for (IndexDef &i : d->indexDefs)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) {
            i = def;
            if (d->active && d->indexName.compare(name, Qt::CaseInsensitive) == 0)
                setIndexName(name);
            return;
        }
    d->indexDefs.push_back(def);
}

void ClientDataSet::deleteIndex(const QString &name)
{
    auto it = std::find_if(d->indexDefs.begin(), d->indexDefs.end(), [&](const IndexDef &i) {
        return i.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == d->indexDefs.end())
        fail(QStringLiteral("Índice '%1' não encontrado em %2.").arg(name, objectName()));
    d->indexDefs.erase(it);
    // Deleting the active index drops the dataset back to natural order.
    if (d->indexName.compare(name, Qt::CaseInsensitive) == 0)
        setIndexName(QString());
}

QString ClientDataSet::indexName() const { return d->indexName; }

static void reorder(ClientDataSet &ds, ClientDataSet::Private &d)
{
    if (!d.active)
        return;
    ds.checkBrowseMode();
    // The current record is handed to rebuildView so that the cursor can stay on it after
    // reordering.
    int keep = d.rec();
    d.resolveSort();
    d.rebuildView(keep);
    d.notifyChanged();
}

void ClientDataSet::setIndexName(const QString &name)
{
    QString oldName = d->indexName, oldFields = d->indexFieldNames;
    d->indexName = name;
    // indexName and indexFieldNames exclude each other, so setting one clears the other.
    d->indexFieldNames.clear();
    try {
        reorder(*this, *d);
    } catch (...) {
        // On failure both settings are put back and the sort is resolved again, so sort matches
        // the names once more.
        d->indexName = oldName;
        d->indexFieldNames = oldFields;
        d->resolveSort();
        throw;
    }
}

QString ClientDataSet::indexFieldNames() const { return d->indexFieldNames; }

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    QString oldName = d->indexName, oldFields = d->indexFieldNames;
    d->indexFieldNames = fields;
    d->indexName.clear();
    try {
        reorder(*this, *d);
    } catch (...) {
        d->indexName = oldName;
        d->indexFieldNames = oldFields;
        d->resolveSort();
        throw;
    }
}

QStringList ClientDataSet::indexFieldList() const
{
    QStringList out;
    // Maps each sort column back to the field that owns that column, keeping sort order.
    for (const SortField &sf : d->sort)
        for (size_t i = 0; i < d->columnOf.size(); ++i)
            if (d->columnOf[i] == sf.column)
                out << d->fields[i]->fieldName();
    return out;
}

// ============================================================== filters and ranges

QString ClientDataSet::filter() const { return d->filterText; }

void ClientDataSet::setFilter(const QString &expression)
{
    std::unique_ptr<FilterExpression> expr;
    // Parsing happens only when there is a table and the text is not blank; otherwise the text is
    // stored and parsed later by setFiltered. The resolver returns a field's table column, or -1
    // for an unknown name, and fills in the definition when the column exists.
    if (!expression.trimmed().isEmpty() && d->table) {
        expr = FilterExpression::parse(expression, [this](QStringView name, const FieldDef **def) {
            Field *f = findField(name);
            if (!f)
                return -1;
            int col = d->columnOf[size_t(f->m_index)];
            if (col >= 0)
                *def = &(*d->table->columns)[size_t(col)];
            return col;
        });
    }
    // Assigned only after parsing, so a parse that throws leaves the old filter in place.
    d->filterText = expression;
    d->filterExpr = std::move(expr);
    // The view changes only while filtering is on; otherwise the text waits for setFiltered.
    if (d->active && d->filtered) {
        checkBrowseMode();
        d->rebuildView(d->rec());
        d->syncDetails();
        d->notifyChanged();
    }
}

bool ClientDataSet::filtered() const { return d->filtered; }

void ClientDataSet::setFiltered(bool filtered)
{
    if (d->filtered == filtered)
        return;
    d->filtered = filtered;
    if (d->active) {
        checkBrowseMode();
        // A filter set before a table existed was stored unparsed, so it is parsed now.
        if (filtered && !d->filterExpr && !d->filterText.trimmed().isEmpty())
            setFilter(d->filterText);
        d->rebuildView(d->rec());
        d->syncDetails();
        d->notifyChanged();
    }
}

uint8_t ClientDataSet::filterOptions() const { return d->filterOptions; }

void ClientDataSet::setFilterOptions(uint8_t options)
{
    d->filterOptions = options;
    if (d->active && d->filtered) {
        d->rebuildView(d->rec());
        d->notifyChanged();
    }
}

static void enterRangeKey(ClientDataSet &ds, ClientDataSet::Private &d, int kind, bool clear)
{
    d.checkActive();
    ds.checkBrowseMode();
    // Kind 1 edits the range start and kind 2 the range end; when clear is set, that buffer is
    // emptied first, which the set functions do and the edit functions do not.
    d.keyKind = kind;
    if (clear) {
        d.keys[kind].assign(d.keys[kind].size(), QVariant());
        d.keySet[kind].assign(d.keySet[kind].size(), false);
    }
    d.stateBeforeKey = d.state;
    d.setState(ClientDataSet::State::SetKey);
}

void ClientDataSet::setRangeStart() { enterRangeKey(*this, *d, 1, true); }
void ClientDataSet::setRangeEnd() { enterRangeKey(*this, *d, 2, true); }
void ClientDataSet::editRangeStart() { enterRangeKey(*this, *d, 1, false); }
void ClientDataSet::editRangeEnd() { enterRangeKey(*this, *d, 2, false); }

void ClientDataSet::applyRange()
{
    d->checkActive();
    if (d->state == State::SetKey)
        d->setState(d->stateBeforeKey);
    if (d->sort.empty())
        fail(QStringLiteral("%1 não tem índice ativo.").arg(objectName()));
    // A bound is the run of set values from the first sort field onwards, ending at the first
    // unset one; with a sort on A;B and only B set, the bound is empty and sets no limit.
    auto assigned = [this](int kind) {
        std::vector<QVariant> key;
        for (const SortField &sf : d->sort) {
            if (!d->keySet[kind][size_t(sf.column)])
                break;
            key.push_back(d->keys[kind][size_t(sf.column)]);
        }
        return key;
    };
    d->rangeStart = assigned(1);
    d->rangeEnd = assigned(2);
    d->rangeActive = true;
    // The view is rebuilt without a record to keep, and the cursor is then put on the first row,
    // with bof set and eof set only when the range is empty.
    d->rebuildView(-1);
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->syncDetails();
    d->notifyChanged();
}

void ClientDataSet::setRange(const QVariantList &start, const QVariantList &end)
{
    d->checkActive();
    checkBrowseMode();
    if (d->sort.empty())
        fail(QStringLiteral("%1 não tem índice ativo.").arg(objectName()));
    for (int kind : {1, 2}) {
        const QVariantList &values = kind == 1 ? start : end;
        // Both bounds are rebuilt from the lists, and an empty list leaves its bound open.
        d->keys[kind].assign(d->keys[kind].size(), QVariant());
        d->keySet[kind].assign(d->keySet[kind].size(), false);
        for (int i = 0; i < values.size() && i < int(d->sort.size()); ++i) {
            int col = d->sort[size_t(i)].column;
            d->keys[kind][size_t(col)] = toFieldValue((*d->table->columns)[size_t(col)], values[i]);
            d->keySet[kind][size_t(col)] = true;
        }
    }
    applyRange();
}

void ClientDataSet::cancelRange()
{
    // With no range active there is nothing to undo.
    if (!d->rangeActive)
        return;
    d->rangeActive = false;
    d->rangeStart.clear();
    d->rangeEnd.clear();
    if (d->active) {
        checkBrowseMode();
        // The current record is passed along while the view widens back to every row.
        d->rebuildView(d->rec());
        d->syncDetails();
        d->notifyChanged();
    }
}
