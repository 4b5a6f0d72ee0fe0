/*
 * Builds a QTreeWidget from the rows of a ClientDataSet that point to each other through an
 * integer key and a parent key, and keeps the dataset's current row and the selected node in step.
 * RebuildTree reads every row once, groups the rows by parent key and creates nodes from FRootID
 * down; dataset signals trigger it. The Changing flag, set through the Mudando guard, stops the
 * tree's own moves and posts from causing a rebuild or a resync. Insert, edit and delete change
 * the dataset first and then patch the nodes and FItems directly, falling back to a full rebuild
 * when that fails.
 */
#include "framework/DBTreeView.h"

#include "framework/Rotinas.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>

namespace {

bool TipoInteiro(const Field *f)
{
    return f->def().isInteger();
}

// Scope guard: sets the flag on entry and puts back its earlier value on exit, so nested guards
// and exceptions leave the flag as it was before.
struct Mudando
{
    bool &flag;
    bool antes;
    explicit Mudando(bool &f) : flag(f), antes(f) { flag = true; }
    ~Mudando() { flag = antes; }
};

} // namespace

TDBTreeView::TDBTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Nodes are made editable later, but with no edit triggers in-place editing starts only
    // through editItem, which InsertNode calls.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { SelecaoMudou(); });
    connect(this, &QTreeWidget::itemChanged, this, &TDBTreeView::RotuloEditado);
}

ClientDataSet *TDBTreeView::DataSet() const
{
    return FDataSource ? FDataSource->dataSet() : nullptr;
}

bool TDBTreeView::LinkActive() const
{
    return DataSet() && DataSet()->active();
}

void TDBTreeView::SetDataSource(DataSource *source)
{
    // Drops the signals of the previous dataset first, so it no longer drives this tree.
    for (const auto &c : FConnections)
        disconnect(c);
    FConnections.clear();
    FDataSource = source;
    if (ClientDataSet *ds = DataSet()) {
        // Opening builds the tree, closing empties it; every other change the
        // tree did not cause rebuilds it keeping the current row.
        FConnections << connect(ds, &ClientDataSet::dataSetChanged, this, [this] {
            if (Changing)
                return;
            if (!LinkActive()) {
                clear();
                FItems.clear();
            } else {
                // Keeps the current row only when the tree already had nodes; a first build after
                // opening selects the first node.
                RebuildTree(topLevelItemCount() > 0);
            }
        });
        auto reconstroi = [this] {
            if (!Changing && LinkActive())
                RebuildTree(true);
        };
        FConnections << connect(ds, &ClientDataSet::rowsInserted, this, reconstroi);
        FConnections << connect(ds, &ClientDataSet::rowsRemoved, this, reconstroi);
        FConnections << connect(ds, &ClientDataSet::rowChanged, this, reconstroi);
        FConnections << connect(ds, &QObject::destroyed, this, [this] { FDataSource = nullptr; });
    }
    if (LinkActive())
        RebuildTree(false);
}

void TDBTreeView::Avisa(const QString &texto) const
{
    // The widget's object name is put in front so the warning names the tree it comes from.
    ExibeMensagem(const_cast<TDBTreeView *>(this), objectName() + texto, mtWarning, mbOK);
}

bool TDBTreeView::Valido(bool avisa) const
{
    ClientDataSet *ds = DataSet();
    // An inactive or missing dataset fails quietly; only field problems are reported.
    if (!ds || !ds->active())
        return false;
    Field *id = ds->findField(FIDField);
    if (!id || !TipoInteiro(id)) {
        if (avisa)
            Avisa(QStringLiteral(": IDField not defined or of incorrect type"));
        return false;
    }
    Field *pai = ds->findField(FParentIDField);
    if (!pai || !TipoInteiro(pai)) {
        if (avisa)
            Avisa(QStringLiteral(": ParentIDField not defined or of incorrect type"));
        return false;
    }
    if (!ds->findField(FDisplayField)) {
        if (avisa)
            Avisa(QStringLiteral(": DisplayField not defined"));
        return false;
    }
    // Names are compared case-insensitively, so "Id" and "ID" count as the same field.
    if (FIDField.toUpper() == FParentIDField.toUpper()) {
        if (avisa)
            Avisa(QStringLiteral(": IDField and ParendIDField cann't refer to the same field!"));
        return false;
    }
    return true;
}

void TDBTreeView::SetRootID(int id)
{
    FRootID = id;
    if (LinkActive())
        RebuildTree(false);
}

void TDBTreeView::SetIDField(const QString &name)
{
    // Checks run only while the dataset is open; a name set before that, or one not found, is
    // checked later by Valido on the next rebuild.
    if (LinkActive()) {
        Field *f = DataSet()->findField(name);
        if (f && !TipoInteiro(f)) {
            Avisa(QStringLiteral(": Incorrect field type"));
            return;
        }
        if (name.toUpper() == FParentIDField.toUpper()) {
            Avisa(QStringLiteral(": IDField and ParendIDField cann't refer to the same field!"));
            return;
        }
    }
    FIDField = name;
    // Keys change meaning with the field, so the current row is not kept.
    if (LinkActive())
        RebuildTree(false);
}

void TDBTreeView::SetParentIDField(const QString &name)
{
    if (LinkActive()) {
        Field *f = DataSet()->findField(name);
        if (f && !TipoInteiro(f)) {
            Avisa(QStringLiteral(": Incorrect field type"));
            return;
        }
        if (name.toUpper() == FIDField.toUpper()) {
            Avisa(QStringLiteral(": IDField and ParendIDField cann't refer to the same field!"));
            return;
        }
    }
    FParentIDField = name;
    if (LinkActive())
        RebuildTree(false);
}

void TDBTreeView::SetDisplayField(const QString &name)
{
    FDisplayField = name;
    // Keys stay the same, so the rebuild can keep the current row.
    if (LinkActive())
        RebuildTree(true);
}

void TDBTreeView::SetStoredFieldsList(const QStringList &fields)
{
    FStoredFields = fields;
    if (LinkActive())
        RebuildTree(true);
}

void TDBTreeView::SetBuildMethod(TBuildMethod method)
{
    FBuildMethod = method;
    if (LinkActive())
        RebuildTree(true);
}

int TDBTreeView::NodeKey(const QTreeWidgetItem *item)
{
    // The key lives in the UserRole data of column 0; a null item gives 0.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// Depth-first search with an explicit stack; children are pushed in reverse so the first child is
// popped first, giving preorder. Returns the first match, or null.
QTreeWidgetItem *TDBTreeView::FindNode(int key) const
{
    QList<QTreeWidgetItem *> pilha;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        pilha << topLevelItem(i);
    while (!pilha.isEmpty()) {
        QTreeWidgetItem *it = pilha.takeLast();
        if (NodeKey(it) == key)
            return it;
        for (int i = it->childCount() - 1; i >= 0; --i)
            pilha << it->child(i);
    }
    return nullptr;
}

void TDBTreeView::RebuildTree(bool KeepCurrentID)
{
    if (!Valido(true))
        return;
    ClientDataSet *ds = DataSet();
    // While a row is being edited or inserted the tree is left as it is until the next rebuild.
    if (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert)
        return;
    // Stops the dataset signals caused by the moves below from starting another rebuild or a
    // resync; the guard lasts to the end, so OnRebuildTree also runs with Changing set.
    Mudando mudando(Changing);
    if (ds->recordCount() == 0) {
        // Nothing to show any more.
        clear();
        FItems.clear();
        if (OnRebuildTree)
            OnRebuildTree(*this);
        return;
    }
    Field *id = ds->fieldByName(FIDField);
    Field *pai = ds->fieldByName(FParentIDField);
    Field *texto = ds->fieldByName(FDisplayField);
    bool manter = KeepCurrentID;
    // The key to keep is the key of the dataset's current row; with no nodes yet it is FRootID.
    int chaveMantida = topLevelItemCount() == 0 ? FRootID : id->asInteger();

    ds->disableControls();
    setUpdatesEnabled(false);
    // Blocking signals keeps clear and setCurrentItem from firing currentItemChanged and keeps
    // setText from firing itemChanged.
    const bool bloqueado = blockSignals(true);
    clear();
    FItems.clear();

    // One pass over the rows the dataset shows (its filter applies), then the
    // levels from the root down.
    struct Linha
    {
        int chave;
        QString rotulo;
        QStringList guardados;
    };
    QHash<int, QList<Linha>> filhos;
    QList<Field *> guardados;
    for (const QString &n : FStoredFields)
        guardados << ds->findField(n);
    for (int r = 0; r < ds->recordCount(); ++r) {
        const QVariant vid = ds->valueAt(r, id->index());
        // The stored list starts with the key as text; GetStoredField and ValoresGuardados rely on
        // that.
        Linha l{vid.toInt(), QString(), {vid.toString()}};
        l.rotulo = ds->valueAt(r, texto->index()).toString();
        for (Field *g : guardados)
            l.guardados << (g ? ds->valueAt(r, g->index()).toString() : QString());
        filhos[ds->valueAt(r, pai->index()).toInt()].append(l);
    }
    QSet<int> vistos; // a parent cycle in the data is shown once, not followed forever
    // Creates every child of one parent first, then goes into each child. Rows whose parent chain
    // never reaches FRootID are not shown: with root 0 and rows (1, parent 0), (2, parent 1), (4,
    // parent 9), nodes 1 and 2 appear and row 4 does not.
    std::function<void(int, QTreeWidgetItem *)> nivel = [&](int chavePai, QTreeWidgetItem *itemPai) {
        const QList<Linha> linhas = filhos.value(chavePai);
        QList<QPair<QTreeWidgetItem *, int>> criados;
        for (const Linha &l : linhas) {
            // A key that appears twice is shown only for its first row.
            if (vistos.contains(l.chave))
                continue;
            vistos.insert(l.chave);
            auto *it = itemPai ? new QTreeWidgetItem(itemPai) : new QTreeWidgetItem(this);
            it->setText(0, l.rotulo);
            it->setData(0, Qt::UserRole, l.chave);
            it->setFlags(it->flags() | Qt::ItemIsEditable);
            FItems << l.guardados;
            criados.append({it, l.chave});
        }
        for (const auto &c : criados)
            nivel(c.second, c.first);
    };
    nivel(FRootID, nullptr);
    if (topLevelItemCount() > 0)
        topLevelItem(0)->setExpanded(true);

    QTreeWidgetItem *selecionado = nullptr;
    // The kept row may exist and still have no node, when it is not reachable from the root; the
    // first top-level node is then used.
    if (manter && ds->locate(FIDField, chaveMantida))
        selecionado = FindNode(chaveMantida);
    if (!selecionado && topLevelItemCount() > 0)
        selecionado = topLevelItem(0);
    if (selecionado) {
        setCurrentItem(selecionado);
        try {
            // Moves the dataset to the chosen node; a failure here is ignored and leaves the row
            // where it was.
            ds->locate(FIDField, NodeKey(selecionado));
        } catch (...) {
        }
    }
    blockSignals(bloqueado);
    setUpdatesEnabled(true);
    ds->enableControls();
    if (OnRebuildTree)
        OnRebuildTree(*this);
}

QStringList TDBTreeView::ValoresGuardados(int key) const
{
    for (const QStringList &item : FItems)
        if (!item.isEmpty() && item.first() == QString::number(key))
            return item;
    return {};
}

QString TDBTreeView::GetStoredField(QTreeWidgetItem *Node, const QString &Field) const
{
    const int pos = FStoredFields.indexOf(Field);
    if (pos < 0 || !Node)
        return {};
    // Index 0 holds the key, so the field at position pos sits at pos + 1; an unknown field, a
    // null node or a node with no entry gives an empty string.
    return ValoresGuardados(NodeKey(Node)).value(pos + 1);
}

void TDBTreeView::SincronizaComNo(QTreeWidgetItem *item)
{
    ClientDataSet *ds = DataSet();
    if (!item || !LinkActive() || Changing)
        return;
    Mudando mudando(Changing);
    try {
        // A node whose row can't be found moves the dataset to its first row; AbortError and
        // DataSetError are swallowed, leaving the row where the failure left it.
        if (!ds->locate(FIDField, NodeKey(item)))
            ds->first();
    } catch (const AbortError &) {
    } catch (const DataSetError &) {
    }
}

void TDBTreeView::SelecaoMudou()
{
    SincronizaComNo(currentItem());
}

void TDBTreeView::mousePressEvent(QMouseEvent *e)
{
    QTreeWidget::mousePressEvent(e);
    // Clicking the node that is already current emits no currentItemChanged, so the dataset is
    // moved here as well.
    if (e->button() == Qt::LeftButton)
        SincronizaComNo(currentItem());
}

void TDBTreeView::RotuloEditado(QTreeWidgetItem *item, int)
{
    ClientDataSet *ds = DataSet();
    // Every change the tree makes to item text happens with signals blocked or while Changing is
    // set; only a label typed by the user gets past this.
    if (Changing || !LinkActive() || !item)
        return;
    const QString novo = item->text(0);
    Mudando mudando(Changing);
    try {
        if (!ds->locate(FIDField, NodeKey(item)))
            return;
        // An unchanged label posts nothing.
        if (ds->fieldByName(FDisplayField)->asString() == novo)
            return;
        // Opens the row for editing only if it is not already being edited or inserted.
        if (ds->state() != ClientDataSet::State::Edit && ds->state() != ClientDataSet::State::Insert)
            ds->edit();
        ds->fieldByName(FDisplayField)->setAsString(novo);
        ds->post();
    } catch (const AbortError &) {
    } catch (const DataSetError &e) {
        // AbortError stays silent; other dataset errors are shown to the user.
        ExibeMensagem(this, e.message(), mtError, mbOK);
    }
}

void TDBTreeView::InsertNode()
{
    if (FReadOnly || !Valido(false))
        return;
    ClientDataSet *ds = DataSet();
    QTreeWidgetItem *paiItem = currentItem();
    // The new row becomes a child of the selected node, or of the root when nothing is selected.
    const int chavePai = paiItem ? NodeKey(paiItem) : FRootID;
    QString rotulo = QStringLiteral("Novo Item");
    bool permite = true;
    if (OnInsertingNode)
        OnInsertingNode(*this, rotulo, permite);
    if (!permite)
        return;
    int chave = 0;
    {
        Mudando mudando(Changing);
        Field *id = ds->fieldByName(FIDField);
        // The next key above every key of the table, not only of the nodes shown.
        int maior = 0;
        // Example: OnMaxID returns 12 and the rows hold 3 and 7, so the new key is 13; without
        // OnMaxID it would be 8. AutoInc keys are read back after post instead.
        if (id->dataType() != FieldType::AutoInc) {
            maior = OnMaxID ? OnMaxID(*this) : 0;
            for (int r = 0; r < ds->recordCount(); ++r)
                maior = std::max(maior, ds->valueAt(r, id->index()).toInt());
        }
        ds->insert();
        try {
            ds->fieldByName(FDisplayField)->setAsString(rotulo);
            ds->fieldByName(FParentIDField)->setAsInteger(chavePai);
            if (id->dataType() == FieldType::AutoInc) {
                ds->post();
                chave = id->asInteger();
            } else {
                chave = maior + 1;
                id->setAsInteger(chave);
                ds->post();
            }
        } catch (...) {
            // A failed insert is cancelled so the dataset is not left in Insert state, and the
            // error goes on to the caller.
            if (ds->state() == ClientDataSet::State::Insert)
                ds->cancel();
            throw;
        }
        // The node is added directly instead of rebuilding; blocked signals keep setText away from
        // RotuloEditado and setCurrentItem away from SincronizaComNo.
        const bool bloqueado = blockSignals(true);
        auto *novo = paiItem ? new QTreeWidgetItem(paiItem) : new QTreeWidgetItem(this);
        novo->setText(0, rotulo);
        novo->setData(0, Qt::UserRole, chave);
        novo->setFlags(novo->flags() | Qt::ItemIsEditable);
        QStringList guardados{QString::number(chave)};
        for (const QString &n : FStoredFields)
            guardados << (ds->findField(n) ? ds->findField(n)->asString() : QString());
        FItems << guardados;
        if (paiItem)
            paiItem->setExpanded(true);
        setCurrentItem(novo);
        blockSignals(bloqueado);
    }
    ds->locate(FIDField, chave);
    // Starts in-place editing of the new label; the text the user enters is posted through
    // RotuloEditado.
    editItem(currentItem(), 0);
}

bool TDBTreeView::ApagaSubarvore(QTreeWidgetItem *item)
{
    bool feito = true;
    // Children go first, always child(0), since deleting a node takes it out of its parent. If one
    // child can't be removed, this node and the remaining children stay.
    while (item->childCount() > 0) {
        QTreeWidgetItem *filho = item->child(0);
        if (!ApagaSubarvore(filho))
            return false; // the child stays: stop here
    }
    ClientDataSet *ds = DataSet();
    const int chave = NodeKey(item);
    if (!ds->locate(FIDField, chave))
        return false;
    ds->remove();
    // If the current row still has the removed key, the delete did not take effect, so the node is
    // kept and false is returned.
    if (!ds->isEmpty() && ds->fieldByName(FIDField)->asInteger() == chave)
        feito = false;
    if (feito)
        delete item;
    return feito;
}

void TDBTreeView::DeleteNode()
{
    QTreeWidgetItem *item = currentItem();
    if (FReadOnly || !item || !Valido(false))
        return;
    bool permite = true;
    if (OnDeletingNode)
        OnDeletingNode(*this, permite);
    if (!permite)
        return;
    bool feito = false;
    {
        Mudando mudando(Changing);
        const bool bloqueado = blockSignals(true);
        try {
            feito = ApagaSubarvore(item);
        } catch (...) {
            blockSignals(bloqueado);
            Changing = false;
            // Rebuilds from the dataset so the tree shows the rows that were removed before the
            // failure, then passes the error on.
            RebuildTree(true);
            throw;
        }
        // After removal the dataset sits on some other row; its node, if any, becomes the
        // selection.
        if (feito && DataSet()->recordCount() > 0)
            if (QTreeWidgetItem *atual = FindNode(DataSet()->fieldByName(FIDField)->asInteger()))
                setCurrentItem(atual);
        blockSignals(bloqueado);
    }
    if (!feito)
        RebuildTree(true);
}

void TDBTreeView::EditNode()
{
    ClientDataSet *ds = DataSet();
    QTreeWidgetItem *item = currentItem();
    // Editing needs an OnEditNode handler; without one, Space does nothing.
    if (FReadOnly || !OnEditNode || !LinkActive() || !item)
        return;
    {
        Mudando mudando(Changing);
        // The dataset's position is saved and restored after the handler.
        const Bookmark marca = ds->bookmark();
        const int chave = NodeKey(item);
        if (!ds->locate(FIDField, chave)) {
            Changing = false;
            ExibeMensagem(this, QStringLiteral("Impossible to synchronize data tree: possibly dataset have been changed!"),
                          mtError, mbOK);
            return;
        }
        bool permite = true;
        if (OnEditingNode)
            OnEditingNode(*this, permite);
        if (permite) {
            // The handler edits the current row; afterwards that row's stored values are read
            // again into its FItems entry.
            OnEditNode(*this);
            bool achou = false;
            for (QStringList &guardado : FItems)
                if (!guardado.isEmpty() && guardado.first() == QString::number(chave)) {
                    guardado = QStringList{QString::number(chave)};
                    for (const QString &n : FStoredFields)
                        guardado << (ds->findField(n) ? ds->findField(n)->asString() : QString());
                    achou = true;
                    break;
                }
            if (!achou) {
                Changing = false;
                RebuildTree(true);
            } else if ((item = FindNode(chave))) {
                const bool bloqueado = blockSignals(true);
                item->setText(0, ds->fieldByName(FDisplayField)->asString());
                blockSignals(bloqueado);
            }
        }
        if (ds->bookmarkValid(marca))
            ds->gotoBookmark(marca);
    }
    // Moves the dataset back to the selected node after the bookmark restore.
    SincronizaComNo(currentItem());
}

void TDBTreeView::keyPressEvent(QKeyEvent *e)
{
    // Read-only trees, closed datasets and keys typed into an open label editor get the default
    // QTreeWidget handling.
    if (!FReadOnly && LinkActive() && state() != QAbstractItemView::EditingState) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter toggles the node between expanded and collapsed.
            if (QTreeWidgetItem *it = currentItem())
                it->setExpanded(!it->isExpanded());
            return;
        case Qt::Key_Space:
            PorTeclado([this] { EditNode(); });
            return;
        case Qt::Key_Insert:
            PorTeclado([this] { InsertNode(); });
            return;
        case Qt::Key_Delete:
            PorTeclado([this] { DeleteNode(); });
            return;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

void TDBTreeView::PorTeclado(const std::function<void()> &mudanca)
{
    try {
        // OnKeyChange can wrap the change, for example in a transaction; it must call the function
        // it is given for the change to happen.
        if (OnKeyChange)
            OnKeyChange(*this, mudanca);
        else
            mudanca();
    } catch (const AbortError &) {
    } catch (const DataSetError &e) {
        ExibeMensagem(this, e.message(), mtError, mbOK);
    } catch (const std::exception &e) {
        ExibeMensagem(this, QString::fromUtf8(e.what()), mtError, mbOK);
    }
}
