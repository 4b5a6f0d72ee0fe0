/*
 * Exposes a ClientDataSet to Qt item views as a flat table. Its rows follow the dataset's row
 * order, and its columns are the visible fields that are not dataset fields. The dataset's signals
 * drive the model: each insert or remove is split into a begin call in a lambda and an end call in
 * a slot, and the slot also keeps the cached row count in step. Changes to a row, the current
 * record or the state emit dataChanged. Cells are read through the fields without moving the
 * cursor, by pointing the dataset's override row at the wanted row for one call. Editing a cell
 * moves to that row, edits it and posts it, unless an edit was already in progress.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/ClientDataSetPrivate.h"

DataSetModel::DataSetModel(ClientDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    // A structural change rebuilds the columns and the row count from scratch.
    connect(dataSet, &ClientDataSet::dataSetChanged, this, &DataSetModel::reset);
    connect(dataSet, &ClientDataSet::rowsAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(dataSet, &ClientDataSet::rowsInserted, this, &DataSetModel::rowsInserted);
    connect(dataSet, &ClientDataSet::rowsAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(dataSet, &ClientDataSet::rowsRemoved, this, &DataSetModel::rowsRemoved);
    connect(dataSet, &ClientDataSet::rowChanged, this, &DataSetModel::rowChanged);
    connect(dataSet, &ClientDataSet::recordChanged, this, &DataSetModel::recordChanged);
    // A state change such as entering or leaving Edit changes which buffer the current row is read
    // from, so that row is repainted as for a record change.
    connect(dataSet, &ClientDataSet::stateChanged, this, &DataSetModel::recordChanged);
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    // An inactive dataset, or one already destroyed (the QPointer reads null), shows as an empty
    // table.
    if (m_dataSet && m_dataSet->active()) {
        for (Field *f : m_dataSet->fields())
            if (f->visible() && f->dataType() != FieldType::DataSet)
                m_columns << f;
        // m_rows is cached here and afterwards kept in step by rowsInserted and rowsRemoved,
        // rather than asked of the dataset on every call.
        m_rows = m_dataSet->recordCount();
    }
    endResetModel();
}

Field *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int DataSetModel::columnOf(const Field *field) const
{
    // Returns -1 for a field that is hidden or is a dataset field.
    return int(m_columns.indexOf(const_cast<Field *>(field)));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    // Rows past the cached count or past the dataset's order come back empty, which covers moments
    // when the two are out of step.
    if (!f || !m_dataSet || index.row() >= m_rows)
        return QVariant();
    ClientDataSet::Private &d = *m_dataSet->d;
    const std::vector<int> &order = m_dataSet->rowOrder();
    if (index.row() >= int(order.size()))
        return QVariant();
    // Read the row through the field (formats, get-text events) without
    // moving the cursor; the row being edited shows its edit buffer.
    bool editing = d.state == ClientDataSet::State::Edit && index.row() == d.cur && !d.buffer.empty();
    const QVariant *row = editing ? d.buffer.data() : d.table->row(order[size_t(index.row())]);
    const QVariant *saved = d.overrideRow;
    // Fields read from overrideRow while it is set; the previous value is put back afterwards so
    // that an enclosing read is not disturbed.
    d.overrideRow = row;
    QVariant out;
    switch (role) {
    case Qt::DisplayRole:
        out = f->displayText();
        break;
    case Qt::EditRole:
        out = f->text();
        break;
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned and all others left-aligned, all centred vertically.
        out = int((f->def().isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        break;
    case Qt::UserRole:
        out = f->value();
        break;
    default:
        break;
    }
    d.overrideRow = saved;
    return out;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = fieldAt(index.column());
    // Read-only and calculated fields refuse edits, matching what flags() reports.
    if (role != Qt::EditRole || !f || !m_dataSet || f->readOnly() || f->isCalculated())
        return false;
    ClientDataSet &ds = *m_dataSet;
    bool wasEditing = ds.state() == ClientDataSet::State::Edit || ds.state() == ClientDataSet::State::Insert;
    // setRecNo is 1-based, so view row 0 is record 1; the move is skipped when that row is already
    // current and being edited.
    if (ds.rowOfCurrent() != index.row() || !wasEditing)
        ds.setRecNo(index.row() + 1);
    ds.edit();
    try {
        f->setText(value.toString());
        // An edit started here is posted at once; an edit begun by the caller is left open for the
        // caller to post.
        if (!wasEditing)
            ds.post();
    } catch (...) {
        // An edit started here is cancelled on any failure so the dataset is not left in Edit, and
        // the exception still reaches the caller.
        if (!wasEditing)
            ds.cancel();
        throw;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (Field *f = fieldAt(section))
            return f->displayLabel();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field *f = fieldAt(index.column());
    if (f && !f->readOnly() && !f->isCalculated())
        fl |= Qt::ItemIsEditable;
    return fl;
}

// Pairs with the beginInsertRows call in the lambda connected to rowsAboutToBeInserted; each
// notification covers one row.
void DataSetModel::rowsInserted(int)
{
    ++m_rows;
    endInsertRows();
}

void DataSetModel::rowsRemoved(int)
{
    --m_rows;
    endRemoveRows();
}

void DataSetModel::rowChanged(int row)
{
    // Emits for the full width of the row; rows outside the cached count are ignored.
    if (row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::recordChanged()
{
    if (m_dataSet)
        rowChanged(m_dataSet->rowOfCurrent());
}
