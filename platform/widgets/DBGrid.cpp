/*
 * A table view over a DBGridModel that keeps its current row and the dataset's current row
 * together in both directions: followDataSet moves the selection when the dataset moves,
 * currentChanged moves the dataset when the user picks a cell, and m_syncing keeps each from
 * triggering the other. Column widths come from the column list or the field's display width, a
 * delegate lets onDrawCell paint cells, header clicks go to onTitleButtonClick, and Enter walks
 * the cells row by row.
 */
#include "platform/widgets/DBGrid.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {

class DBGridDelegate : public QStyledItemDelegate
{
public:
    explicit DBGridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    // onDrawCell gets the first chance at each cell with its field (which may be null) and row;
    // default painting runs only when there is no handler or it returns false.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        if (m_grid->onDrawCell
            && m_grid->onDrawCell(p, opt, m_grid->gridModel()->fieldOfColumn(index.column()), index.row()))
            return;
        QStyledItemDelegate::paint(p, opt, index);
    }

private:
    DBGrid *m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DBGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new DBGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        Field *f = m_model->fieldOfColumn(section);
        if (f && onTitleButtonClick)
            onTitleButtonClick(*this, f->fieldName());
        // Header images are refreshed after the click handler, which may have re-sorted, whether
        // or not a handler ran.
        m_model->titlesChanged();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A model reset drops widths and the current index, so both are rebuilt from the columns
        // and the dataset's row.
        applyColumns();
        followDataSet();
    });
}

void DBGrid::setDataSource(DataSource *source)
{
    m_model->setDataSource(source);
    if (source)
        connect(source, &DataSource::dataChanged, this, [this](Field *) { followDataSet(); });
    applyColumns();
    followDataSet();
}

void DBGrid::setColumns(const QList<DBGridColumn> &columns)
{
    m_model->setColumns(columns);
}

void DBGrid::applyColumns()
{
    const auto cols = m_model->effectiveColumns();
    for (int c = 0; c < cols.size(); ++c) {
        // Example for a width of 0: a field of display width 100 is clamped to 60 characters, so
        // with 7-pixel characters the column gets 60*7+8 = 428 pixels.
        int w = cols.at(c).width;
        if (w <= 0)
            if (Field *f = m_model->fieldOfColumn(c))
                w = std::clamp(f->displayWidth(), 4, 60) * fontMetrics().averageCharWidth() + 8;
        // A column with no width and no matching field keeps its current width.
        if (w > 0)
            setColumnWidth(c, w);
    }
}

void DBGrid::setGridReadOnly(bool readOnly)
{
    m_model->readOnly = readOnly;
    setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void DBGrid::setAlternateRowColor(const QColor &color)
{
    m_model->alternateRowColor = color;
    viewport()->update();
}

void DBGrid::setRowHeightPercent(int percent)
{
    // The default height (font height plus 6) is scaled by the percent, never below 10 percent: a
    // 14-pixel font at 150 gives 20*150/100 = 30 pixels.
    verticalHeader()->setDefaultSectionSize((fontMetrics().height() + 6) * std::max(percent, 10) / 100);
}

void DBGrid::setTitleImage(std::function<QIcon(Field *)> fn)
{
    m_model->titleImage = std::move(fn);
    m_model->titlesChanged();
}

void DBGrid::setRowColor(std::function<QColor(int)> fn)
{
    m_model->rowColor = std::move(fn);
    viewport()->update();
}

void DBGrid::followDataSet()
{
    ClientDataSet *ds = dataSet();
    if (!ds || m_syncing)
        return;
    // An inactive dataset counts as having no current row, -1.
    const int row = ds->active() ? ds->rowOfCurrent() : -1;
    // Nothing moves when the selection already sits on the dataset's row, or when neither has a
    // row.
    if (row == currentIndex().row() && (row < 0 || currentIndex().isValid()))
        return;
    m_syncing = true;
    // The current column is kept, or column 0 when there is no current cell.
    const int col = std::max(0, currentIndex().column());
    if (row >= 0)
        setCurrentIndex(m_model->index(row, col));
    else
        setCurrentIndex(QModelIndex());
    m_syncing = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    ClientDataSet *ds = dataSet();
    // Changes made by followDataSet or by the revert below, and moves to no cell, do not move the
    // dataset.
    if (m_syncing || !ds || !ds->active() || !current.isValid())
        return;
    if (current.row() == ds->rowOfCurrent())
        return;
    try {
        // Records are numbered from 1, so model row r is record r+1; a refusal or error is
        // swallowed and the check below decides by where the dataset actually stands.
        ds->setRecNo(current.row() + 1);
    } catch (const AbortError &) {
        // the dataset refused to leave its row
    } catch (const DataSetError &) {
    }
    // The selection goes back to the dataset's row, under m_syncing so this call does not try to
    // move the dataset again.
    if (ds->rowOfCurrent() != current.row()) {
        // Put the selection back where the dataset stayed.
        m_syncing = true;
        setCurrentIndex(m_model->index(ds->rowOfCurrent(), current.column()));
        m_syncing = false;
    }
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    // Enter outside an editor in an editable grid moves one cell right, wrapping to column 0 of
    // the next row and staying on the last row: with 3 columns and 5 rows, cell (4,2) goes to
    // (4,0).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState
        && !m_model->readOnly) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid()) {
            int col = cur.column() + 1, row = cur.row();
            if (col >= m_model->columnCount()) {
                col = 0;
                row = std::min(row + 1, m_model->rowCount() - 1);
            }
            setCurrentIndex(m_model->index(row, col));
        }
        // Enter is consumed even without a current cell, so the view never handles it.
        e->accept();
        return;
    }
    // Other keys, and Enter while editing or in a read-only grid, keep the table view's behaviour.
    QTableView::keyPressEvent(e);
}
