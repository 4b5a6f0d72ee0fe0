#pragma once

#include "framework/DBFrm.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/RecordViewPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

// A data form with a list page (read-only grid, optional quick find) and a
// detail page (record view). Inserting or altering shows the detail page;
// saving or undoing returns to the list. The list cannot leave a record
// with unsaved changes, except while the save moves it.
class TDBGridDetalheForm : public TDBForm
{
    Q_OBJECT
public:
    explicit TDBGridDetalheForm(QWidget *parent = nullptr);

    QTabWidget *pgcDefault = nullptr;
    QWidget *tabTodos = nullptr;
    QWidget *pnlTopTodos = nullptr;
    QLabel *lblLocalizar = nullptr;
    QComboBox *dbcFind = nullptr; // items "caption\tfield"
    QLineEdit *dbeFind = nullptr;
    DBGrid *gridTodos = nullptr;
    QWidget *tabDetalhe = nullptr;
    RecordViewPanel *rvpDetalhe = nullptr;

    // Adds a quick-find entry ("caption\tfield").
    void AdicionaBusca(const QString &linha);

    void FormCreate() override;
    void actInserirExecute() override;
    void actAlterarExecute() override;
    bool actSalvarExecute() override;
    void actDesfazerExecute() override;
    virtual void gridTodosDblClick();
    virtual void gridTodosTitleButtonClick(const QString &FieldName);
    virtual void cdsCadastroBeforeScroll(ClientDataSet &DataSet);
    virtual void dbeFindChange();
};
