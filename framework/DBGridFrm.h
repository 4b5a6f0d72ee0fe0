#pragma once

#include "framework/DBFrm.h"
#include "platform/widgets/DBGrid.h"

// A data form whose records are edited in place in one grid. Sorting by a
// title click; the current record cannot be left while it has unsaved
// changes; no find dialog on its tool bar or menu.
class TDBGridForm : public TDBForm
{
    Q_OBJECT
public:
    explicit TDBGridForm(QWidget *parent = nullptr);

    DBGrid *gridTodos = nullptr;

    void FormCreate() override;
    void actDesfazerExecute() override;
    virtual void gridTodosDblClick();
    virtual void gridTodosTitleButtonClick(const QString &FieldName);
    virtual void cdsCadastroBeforeScroll(ClientDataSet &DataSet);
};

// Shared by the grid forms: a grid over dtsCadastro with the sorting titles.
void ConfiguraGradeCadastro(DBGrid *grid, TDBForm *form);
