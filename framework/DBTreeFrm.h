#pragma once

#include "framework/DBFrm.h"
#include "framework/DBTreeView.h"

#include <QFrame>

// A data form whose only view of its main dataset is a tree: Inserir adds a
// child of the selected node, Alterar edits it, Excluir removes it with its
// subtree; every posted change is applied to the server at once.
class TDBTreeForm : public TDBForm
{
    Q_OBJECT
public:
    explicit TDBTreeForm(QWidget *parent = nullptr);

    QFrame *pnlTree = nullptr;
    TDBTreeView *treeTodos = nullptr;

    void FormCreate() override;
    void actInserirExecute() override;
    void actAlterarExecute() override;
    void actExcluirExecute() override;
    void dtsCadastroStateChange() override;
    bool actSalvarExecute() override;
    virtual void cdsCadastroAfterPost(ClientDataSet &DataSet);
    virtual void cdsCadastroAfterDelete(ClientDataSet &DataSet);
    // Icons: selected node, first node, node with children, leaf.
    void treeTodosGetImageIndex();

    // Runs a change of the tree inside one server transaction.
    void NaTransacao(const std::function<void()> &mudanca);
};
