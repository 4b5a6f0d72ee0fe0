#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class ClientDataSet;
class Field;

// A dataset as a table for Qt's views: one row per row of the dataset in
// its current order, filter and range; one column per visible field.
// Display text comes from the fields (display formats, get-text events);
// editing a cell edits and posts that row.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(ClientDataSet *dataSet, QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_dataSet; }
    Field *fieldAt(int column) const;
    int columnOf(const Field *field) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Rebuilds the columns (after fields were shown or hidden).
    void reset();

private:
    void rowsInserted(int row);
    void rowsRemoved(int row);
    void rowChanged(int row);
    void recordChanged();

    QPointer<ClientDataSet> m_dataSet;
    QList<Field *> m_columns;
    int m_rows = 0;
};
