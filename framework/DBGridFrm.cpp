/*
 * Sets up grids over the main dataset and builds the in-place editing form. That form has one grid
 * filling the content area: double-click triggers Alterar, title clicks sort cdsCadastro, and a
 * beforeScroll guard holds the current record while it has changes.
 */
#include "framework/DBGridFrm.h"

#include "framework/OrdemGrade.h"
#include "platform/dataset/DataSetError.h"

#include <QHeaderView>
#include <QVBoxLayout>

void ConfiguraGradeCadastro(DBGrid *grid, TDBForm *form)
{
    grid->setDataSource(form->dtsCadastro);
    grid->setAlternateRowColor(QColor(238, 242, 239));
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(true);
    ClientDataSet *ds = form->cdsCadastro;
    // Each field's title image comes from IconeDoTitulo over the cdsCadastro pointer captured
    // here.
    grid->setTitleImage([ds](Field *f) { return IconeDoTitulo(ds, f); });
}

TDBGridForm::TDBGridForm(QWidget *parent) : TDBForm(parent)
{
    auto *lay = new QVBoxLayout(Conteudo);
    lay->setContentsMargins(0, 0, 0, 0);
    gridTodos = new DBGrid(Conteudo);
    gridTodos->setObjectName(QStringLiteral("gridTodos"));
    ConfiguraGradeCadastro(gridTodos, this);
    gridTodos->onTitleButtonClick = [this](DBGrid &, const QString &f) { gridTodosTitleButtonClick(f); };
    connect(gridTodos, &QAbstractItemView::doubleClicked, this, [this] { gridTodosDblClick(); });
    lay->addWidget(gridTodos);
    cdsCadastro->beforeScroll = [this](ClientDataSet &ds) { cdsCadastroBeforeScroll(ds); };
}

void TDBGridForm::FormCreate()
{
    TDBForm::FormCreate();
    MostraNaBarra(sep1, false);
    MostraNaBarra(btnLocalizar, false);
    mmiLocalizar->setVisible(false);
}

void TDBGridForm::gridTodosDblClick()
{
    if (actAlterar->isEnabled())
        actAlterar->trigger();
}

void TDBGridForm::gridTodosTitleButtonClick(const QString &FieldName)
{
    Executa([&] { OrdenaPorTitulo(cdsCadastro, FieldName); });
}

void TDBGridForm::cdsCadastroBeforeScroll(ClientDataSet &DataSet)
{
    // Any cached change or open insert or edit refuses the move without a message, whatever
    // DBSaving holds.
    if (DataSet.changeCount() > 0 || DBFormStatus() == dbfInsert || DBFormStatus() == dbfEdit)
        abortSilently();
}

void TDBGridForm::actDesfazerExecute()
{
    TDBForm::actDesfazerExecute();
    // Focus returns to the grid only when the grid can take it.
    if (gridTodos->isEnabled())
        gridTodos->setFocus();
}
