/*
 * Presents the dataset behind a DataSource as a flat table: rows are record positions, counted
 * into m_rows at each reset, and columns are the explicit column list or, when it is empty, every
 * visible field that is not a nested dataset. The current row is read through the live field
 * objects and other rows through the dataset's stored values, and editing a cell first moves the
 * dataset to that row and starts an edit through the DataSource. Source notifications become a
 * reset when the row count changes and a repaint otherwise.
 */
#include "platform/widgets/DBGridModel.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/CellText.h"

DBGridModel::DBGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void DBGridModel::setDataSource(DataSource *source)
{
    // Connections to the previous source are dropped so only the current one drives the model.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataChanged, this, [this](Field *f) {
            ClientDataSet *ds = dataSet();
            const int rows = ds && ds->active() ? ds->recordCount() : 0;
            // A null field means the row or the whole data changed: a different record count or an
            // inactive dataset needs a full reset, the same count repaints every cell; a single
            // field's change repaints only the current row.
            if (rows != m_rows || !f) {
                if (rows != m_rows || !ds || !ds->active()) {
                    reset();
                    return;
                }
                emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
                return;
            }
            const int r = ds->rowOfCurrent();
            if (r >= 0)
                emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        });
        // State changes reset only when the record count differs, as when the dataset opens or
        // closes.
        m_connections << connect(source, &DataSource::stateChanged, this, [this] {
            ClientDataSet *ds = dataSet();
            const int rows = ds && ds->active() ? ds->recordCount() : 0;
            if (rows != m_rows)
                reset();
        });
    }
    reset();
}

void DBGridModel::setColumns(const QList<DBGridColumn> &columns)
{
    m_columns = columns;
    reset();
}

QList<DBGridColumn> DBGridModel::effectiveColumns() const
{
    if (!m_columns.isEmpty())
        return m_columns;
    // Without explicit columns each visible field gets a column with the field's label, a width
    // from its display width, and editing allowed.
    QList<DBGridColumn> cols;
    if (ClientDataSet *ds = dataSet())
        for (Field *f : ds->fields())
            if (f->visible() && f->dataType() != FieldType::DataSet)
                cols.append({f->fieldName(), QString(), 0, false});
    return cols;
}

Field *DBGridModel::fieldOfColumn(int column) const
{
    ClientDataSet *ds = dataSet();
    const auto cols = effectiveColumns();
    if (!ds || column < 0 || column >= cols.size())
        return nullptr;
    // Fields are looked up by name on each call, so a column whose name matches no field yields
    // null and its cells stay empty.
    return ds->findField(cols.at(column).fieldName);
}

void DBGridModel::reset()
{
    beginResetModel();
    ClientDataSet *ds = dataSet();
    // The row count is fixed between resets so rowCount stays consistent with what the view was
    // told; an inactive or missing dataset gives 0 rows.
    m_rows = ds && ds->active() ? ds->recordCount() : 0;
    endResetModel();
}

void DBGridModel::titlesChanged()
{
    // With no columns the range still names section 0 rather than -1.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

int DBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(effectiveColumns().size());
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const
{
    ClientDataSet *ds = dataSet();
    Field *f = fieldOfColumn(index.column());
    if (!ds || !f || index.row() >= m_rows)
        return {};
    // The current row is read from the field objects so values not yet posted show; other rows
    // come from the dataset's stored values, formatted by CellText.
    const bool current = index.row() == ds->rowOfCurrent();
    switch (role) {
    case Qt::DisplayRole:
        // On the current row a field with an onGetText handler shows its displayText so the
        // handler's text appears.
        if (current && f->onGetText)
            return f->displayText();
        return CellText(*f, current ? f->value() : ds->valueAt(index.row(), f->index()), f->displayFormat());
    case Qt::EditRole:
        if (current)
            return f->text();
        return CellText(*f, ds->valueAt(index.row(), f->index()), f->editFormat());
    case Qt::BackgroundRole: {
        // A valid rowColor result wins; otherwise odd rows (the second, fourth and so on) get the
        // alternate colour.
        if (rowColor) {
            const QColor c = rowColor(index.row());
            if (c.isValid())
                return c;
        }
        if (alternateRowColor.isValid() && index.row() % 2 == 1)
            return alternateRowColor;
        return {};
    }
    case Qt::TextAlignmentRole:
        // Numeric fields align right, all others left, both centred vertically.
        return int((f->def().isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool DBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ClientDataSet *ds = dataSet();
    Field *f = fieldOfColumn(index.column());
    if (role != Qt::EditRole || !ds || !f)
        return false;
    m_error.clear();
    try {
        // The dataset moves to the edited row first (records are 1-based); the write stops there
        // when the source cannot enter edit, as with autoEdit off while browsing.
        if (ds->rowOfCurrent() != index.row())
            ds->setRecNo(index.row() + 1);
        if (!m_source->edit())
            return false;
        const QString text = value.toString();
        // An empty text clears the field rather than setting empty text.
        if (text.isEmpty())
            f->clear();
        else
            f->setText(text);
    } catch (const DataSetError &e) {
        // The dataset's message is kept for lastError; an abort returns false and leaves the
        // message cleared above.
        m_error = e.message();
        return false;
    } catch (const AbortError &) {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Field *f = fieldOfColumn(index.column());
    const auto cols = effectiveColumns();
    // A cell is editable only when the grid, the field, and the column all allow it and the source
    // is editing or would start an edit by itself.
    if (!readOnly && f && !f->readOnly() && !f->isCalculated() && index.column() < cols.size()
        && !cols.at(index.column()).readOnly && m_source
        && (m_source->editing() || m_source->autoEdit()))
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    Field *f = fieldOfColumn(section);
    const auto cols = effectiveColumns();
    if (role == Qt::DisplayRole) {
        // A column's own title wins over the field's display label.
        if (section < cols.size() && !cols.at(section).title.isEmpty())
            return cols.at(section).title;
        return f ? f->displayLabel() : QVariant();
    }
    if (role == Qt::DecorationRole && titleImage && f) {
        const QIcon icon = titleImage(f);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
