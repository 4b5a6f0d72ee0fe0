/*
 * Edits cdsCadastro as a tree through TDBTreeView. Insert, edit, delete, key changes and save each
 * run inside one server transaction via NaTransacao. The afterPost and afterDelete handlers apply
 * changes at once, so a post or delete made inside NaTransacao reaches the server within that
 * transaction. Any failure rolls back, discards local changes, reloads the dataset, rebuilds the
 * tree and rethrows. Node icons are redrawn after each rebuild and on each change of the current
 * node.
 */
#include "framework/DBTreeFrm.h"

#include "framework/Rotinas.h"
#include "framework/ZELMServerMethods.h"
#include "platform/dataset/DataSetError.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

TDBTreeForm::TDBTreeForm(QWidget *parent) : TDBForm(parent)
{
    auto *lay = new QVBoxLayout(Conteudo);
    lay->setContentsMargins(0, 0, 0, 0);
    pnlTree = new QFrame(Conteudo);
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    auto *tl = new QVBoxLayout(pnlTree);
    tl->setContentsMargins(0, 0, 0, 0);
    treeTodos = new TDBTreeView(pnlTree);
    treeTodos->setObjectName(QStringLiteral("treeTodos"));
    treeTodos->SetRootID(0);
    treeTodos->SetBuildMethod(bmRaw);
    treeTodos->setSortingEnabled(true);
    treeTodos->sortByColumn(0, Qt::AscendingOrder);
    tl->addWidget(treeTodos);
    lay->addWidget(pnlTree);

    dtsCadastro->setAutoEdit(true);
    kvFormIntegrator->AutoInsert = false;
    treeTodos->SetDataSource(dtsCadastro);
    treeTodos->OnKeyChange = [this](TDBTreeView &, const std::function<void()> &mudanca) { NaTransacao(mudanca); };
    treeTodos->OnMaxID = [this](TDBTreeView &t) {
        // With no table name the server is not asked and the highest ID is 0. Otherwise the server
        // returns the maximum of the ID field with an empty condition.
        if (kvFormIntegrator->TableName.isEmpty())
            return 0;
        return Servidor().MaxValue(kvFormIntegrator->TableName, t.IDField(), QString());
    };
    treeTodos->OnRebuildTree = [this](TDBTreeView &) { treeTodosGetImageIndex(); };
    connect(treeTodos, &QTreeWidget::currentItemChanged, this, [this] { treeTodosGetImageIndex(); });
    cdsCadastro->afterPost = [this](ClientDataSet &ds) { cdsCadastroAfterPost(ds); };
    cdsCadastro->afterDelete = [this](ClientDataSet &ds) { cdsCadastroAfterDelete(ds); };
}

void TDBTreeForm::FormCreate()
{
    TDBForm::FormCreate();
    MostraNaBarra(btnLocalizar, false);
    MostraNaBarra(sep1, false);
    actLocalizar->setEnabled(false);
}

void TDBTreeForm::NaTransacao(const std::function<void()> &mudanca)
{
    ZELMServerMethods &srv = Servidor();
    srv.StartTransaction();
    try {
        mudanca();
        srv.Commit();
    } catch (...) {
        // A failing rollback is swallowed so that the rethrow below carries the original error.
        try {
            srv.Rollback();
        } catch (...) {
        }
        // What the tree shows comes back from the server.
        try {
            treeTodos->Changing = true;
            // The order is: leave an open edit, drop the cached changes, then reload from the
            // server. Changing is set during this reset and cleared before the rebuild.
            if (cdsCadastro->state() == ClientDataSet::State::Edit
                || cdsCadastro->state() == ClientDataSet::State::Insert)
                cdsCadastro->cancel();
            if (cdsCadastro->changeCount() > 0)
                cdsCadastro->cancelUpdates();
            cdsCadastro->refresh();
        } catch (...) {
        }
        treeTodos->Changing = false;
        treeTodos->RebuildTree(true);
        throw;
    }
}

void TDBTreeForm::actInserirExecute()
{
    NaTransacao([this] { treeTodos->InsertNode(); });
}

void TDBTreeForm::actAlterarExecute()
{
    NaTransacao([this] { treeTodos->EditNode(); });
}

void TDBTreeForm::actExcluirExecute()
{
    // A read-only tree skips the question. Otherwise the delete runs only after the user answers
    // Yes.
    if (treeTodos->ReadOnly())
        return;
    if (ExibeMensagem(this,
                      QStringLiteral("Deseja realmente excluir o(a) ") + kvFormIntegrator->Titulo.toLower()
                          + QStringLiteral(" selecionado?"),
                      mtConfirmation, mbYesNo)
        == mrYes)
        NaTransacao([this] { treeTodos->DeleteNode(); });
}

void TDBTreeForm::dtsCadastroStateChange()
{
    TDBForm::dtsCadastroStateChange();
    const auto estado = cdsCadastro->state();
    const bool navegando = estado == ClientDataSet::State::Browse;
    const bool editando = estado == ClientDataSet::State::Edit || estado == ClientDataSet::State::Insert;
    const bool vazio = !cdsCadastro->active() || cdsCadastro->isEmpty();
    // Alter and delete need a browsing, non-empty dataset. Save and undo need an open edit or
    // cached changes, so browsing with two unapplied changes enables all four.
    actAlterar->setEnabled(navegando && !vazio);
    actExcluir->setEnabled(navegando && !vazio);
    const bool pendente = editando || (cdsCadastro->active() && cdsCadastro->changeCount() > 0);
    actSalvar->setEnabled(pendente);
    actDesfazer->setEnabled(pendente);
}

void TDBTreeForm::cdsCadastroAfterPost(ClientDataSet &DataSet)
{
    if (DataSet.changeCount() > 0) {
        // A positive result is an error count, and aborting makes the surrounding transaction roll
        // back. The refresh reloads the values the server set.
        if (DataSet.applyUpdates(-1) > 0)
            abortSilently();
        DataSet.refresh();
    }
    dtsCadastroStateChange();
}

void TDBTreeForm::cdsCadastroAfterDelete(ClientDataSet &DataSet)
{
    // A delete is applied at once, like a post, and an apply error aborts the same way.
    if (DataSet.changeCount() > 0 && DataSet.applyUpdates(-1) > 0)
        abortSilently();
}

bool TDBTreeForm::actSalvarExecute()
{
    return Executa([this] {
        NaTransacao([this] {
            // An open edit is posted, and the post applies through afterPost. Cached changes with
            // no open edit are applied and reloaded here.
            if (cdsCadastro->state() == ClientDataSet::State::Edit
                || cdsCadastro->state() == ClientDataSet::State::Insert)
                cdsCadastro->post();
            else if (cdsCadastro->changeCount() > 0) {
                if (cdsCadastro->applyUpdates(-1) > 0)
                    abortSilently();
                cdsCadastro->refresh();
            }
        });
        // This runs only when the transaction succeeded, because a failure rethrows past it.
        dtsCadastroStateChange();
    });
}

void TDBTreeForm::treeTodosGetImageIndex()
{
    QStyle *st = QApplication::style();
    const QIcon selecionado = st->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon primeiro = st->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon comFilhos = st->standardIcon(QStyle::SP_DirIcon);
    const QIcon folha = st->standardIcon(QStyle::SP_FileIcon);
    // An explicit stack walks every node without recursion.
    QList<QTreeWidgetItem *> pilha;
    for (int i = 0; i < treeTodos->topLevelItemCount(); ++i)
        pilha << treeTodos->topLevelItem(i);
    // Signals are blocked while the icons change, and the earlier blocking state is restored
    // afterwards.
    const bool bloqueado = treeTodos->blockSignals(true);
    while (!pilha.isEmpty()) {
        QTreeWidgetItem *it = pilha.takeLast();
        // The first match wins, so the current node gets the open folder even when it is the first
        // top-level node. Other nodes with children get a folder, and the rest get a file.
        const QIcon &icone = it == treeTodos->currentItem()   ? selecionado
                             : it == treeTodos->topLevelItem(0) ? primeiro
                             : it->childCount() > 0             ? comFilhos
                                                                : folha;
        it->setIcon(0, icone);
        for (int i = 0; i < it->childCount(); ++i)
            pilha << it->child(i);
    }
    treeTodos->blockSignals(bloqueado);
}
