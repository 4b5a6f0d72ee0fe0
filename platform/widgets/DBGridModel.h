#pragma once

#include "platform/widgets/DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QPointer>

#include <functional>

// One column of a data grid.
struct DBGridColumn
{
    QString fieldName;
    QString title; // "" = the field's display label
    int width = 0; // pixels; 0 = from the field's display width
    bool readOnly = false;
};

// The rows of a grid's dataset in the dataset's current order, one column
// per grid column. Editing a cell moves the dataset to that row first.
class DBGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DBGridModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    ClientDataSet *dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

    // Empty list: every visible field.
    void setColumns(const QList<DBGridColumn> &columns);
    const QList<DBGridColumn> &columns() const { return m_columns; }
    QList<DBGridColumn> effectiveColumns() const;
    Field *fieldOfColumn(int column) const;

    bool readOnly = false;
    QColor alternateRowColor;
    std::function<QColor(int row)> rowColor;         // invalid = default
    std::function<QIcon(Field *)> titleImage;        // null icon = none

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Refreshes the titles (images) after a sort.
    void titlesChanged();
    // The last text a cell refused ("" when accepted).
    QString lastError() const { return m_error; }

private:
    void reset();
    QPointer<DataSource> m_source;
    QList<DBGridColumn> m_columns;
    QList<QMetaObject::Connection> m_connections;
    QString m_error;
    int m_rows = 0;
};
