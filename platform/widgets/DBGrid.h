#pragma once

#include "platform/widgets/DBGridModel.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

// A grid over a dataset: the selected row is the dataset's current row (a
// move the dataset refuses leaves the selection where the dataset is),
// titles report clicks for sorting and show an image per field, cells edit
// in place, Enter moves to the next cell.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_model->dataSource(); }
    ClientDataSet *dataSet() const { return m_model->dataSet(); }
    DBGridModel *gridModel() const { return m_model; }

    void setColumns(const QList<DBGridColumn> &columns);
    // Titles, widths and alignment refreshed from the columns.
    void applyColumns();
    // Read-only grids select whole rows and never edit.
    void setGridReadOnly(bool readOnly);
    bool gridReadOnly() const { return m_model->readOnly; }
    void setAlternateRowColor(const QColor &color);
    // Row height in percent of the default.
    void setRowHeightPercent(int percent);

    std::function<void(DBGrid &, const QString &fieldName)> onTitleButtonClick;
    // Custom cell drawing: return true when the cell was drawn.
    std::function<bool(QPainter *, const QStyleOptionViewItem &, Field *, int row)> onDrawCell;

    // Title images and row colours: see DBGridModel.
    void setTitleImage(std::function<QIcon(Field *)> fn);
    void setRowColor(std::function<QColor(int row)> fn);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void followDataSet();

    DBGridModel *m_model;
    bool m_syncing = false;
};
