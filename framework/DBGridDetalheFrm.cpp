/*
 * Builds a data form with two tabs over cdsCadastro. The list tab holds an optional quick-find bar
 * and a read-only grid, and the detail tab holds a record view on the same dtsCadastro.
 * Double-clicking the grid triggers Alterar, a title click sorts the dataset, and typing in the
 * find box locates a record. Inserting or altering moves to the detail tab. A successful save or
 * any undo moves back to the list.
 */
#include "framework/DBGridDetalheFrm.h"

#include "framework/DBGridFrm.h"
#include "framework/ImgEditar.h"
#include "framework/OrdemGrade.h"
#include "platform/dataset/DataSetError.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TDBGridDetalheForm::TDBGridDetalheForm(QWidget *parent) : TDBForm(parent)
{
    auto *lay = new QVBoxLayout(Conteudo);
    lay->setContentsMargins(0, 0, 0, 0);
    pgcDefault = new QTabWidget(Conteudo);
    pgcDefault->setObjectName(QStringLiteral("pgcDefault"));
    lay->addWidget(pgcDefault);

    tabTodos = new QWidget;
    tabTodos->setObjectName(QStringLiteral("tabTodos"));
    auto *todos = new QVBoxLayout(tabTodos);
    pnlTopTodos = new QWidget(tabTodos);
    pnlTopTodos->setObjectName(QStringLiteral("pnlTopTodos"));
    pnlTopTodos->setFixedHeight(35);
    auto *barra = new QHBoxLayout(pnlTopTodos);
    barra->setContentsMargins(2, 2, 2, 2);
    lblLocalizar = new QLabel(QStringLiteral("Localizar"), pnlTopTodos);
    dbcFind = new QComboBox(pnlTopTodos);
    dbcFind->setObjectName(QStringLiteral("dbcFind"));
    dbeFind = new QLineEdit(pnlTopTodos);
    dbeFind->setObjectName(QStringLiteral("dbeFind"));
    barra->addWidget(lblLocalizar);
    barra->addWidget(dbcFind);
    barra->addWidget(dbeFind, 1);
    todos->addWidget(pnlTopTodos);
    gridTodos = new DBGrid(tabTodos);
    gridTodos->setObjectName(QStringLiteral("gridTodos"));
    // The shared setup binds the grid to dtsCadastro. Read-only is set after it, so editing
    // happens only on the detail tab.
    ConfiguraGradeCadastro(gridTodos, this);
    gridTodos->setGridReadOnly(true);
    gridTodos->onTitleButtonClick = [this](DBGrid &, const QString &f) { gridTodosTitleButtonClick(f); };
    connect(gridTodos, &QAbstractItemView::doubleClicked, this, [this] { gridTodosDblClick(); });
    todos->addWidget(gridTodos, 1);
    pgcDefault->addTab(tabTodos, ImagemEditar(16), QStringLiteral("&1 - Todos"));

    tabDetalhe = new QWidget;
    tabDetalhe->setObjectName(QStringLiteral("tabDetalhe"));
    auto *detalhe = new QVBoxLayout(tabDetalhe);
    rvpDetalhe = new RecordViewPanel(tabDetalhe);
    rvpDetalhe->setObjectName(QStringLiteral("rvpDetalhe"));
    rvpDetalhe->setDataSource(dtsCadastro);
    detalhe->addWidget(rvpDetalhe);
    pgcDefault->addTab(tabDetalhe, ImagemEditar(15), QStringLiteral("&2 - Detalhe"));
    pgcDefault->setCurrentIndex(0);

    connect(dbeFind, &QLineEdit::textChanged, this, [this] { dbeFindChange(); });
    cdsCadastro->beforeScroll = [this](ClientDataSet &ds) { cdsCadastroBeforeScroll(ds); };
}

void TDBGridDetalheForm::AdicionaBusca(const QString &linha)
{
    // The line is split at its first tab: "Nome\tNOME" shows "Nome" and stores "NOME" as the item
    // data that dbeFindChange searches. A line without a tab is used for both.
    const int tab = linha.indexOf(u'\t');
    dbcFind->addItem(tab < 0 ? linha : linha.left(tab), tab < 0 ? linha : linha.mid(tab + 1));
    // An entry added after FormCreate still reveals the bar that FormCreate may have hidden.
    pnlTopTodos->setVisible(true);
}

void TDBGridDetalheForm::FormCreate()
{
    TDBForm::FormCreate();
    lblLocalizar->setText(QStringLiteral("Localizar ") + kvFormIntegrator->Titulo);
    // The quick-find bar stays only if entries were added beforehand. The find button and its
    // separator leave the tool bar, but the Localizar menu entry stays.
    pnlTopTodos->setVisible(dbcFind->count() > 0);
    MostraNaBarra(sep1, false);
    MostraNaBarra(btnLocalizar, false);
}

void TDBGridDetalheForm::gridTodosDblClick()
{
    if (actAlterar->isEnabled())
        actAlterar->trigger();
}

void TDBGridDetalheForm::gridTodosTitleButtonClick(const QString &FieldName)
{
    Executa([&] { OrdenaPorTitulo(cdsCadastro, FieldName); });
}

void TDBGridDetalheForm::cdsCadastroBeforeScroll(ClientDataSet &DataSet)
{
    // The save itself may move cdsCadastro while changes are pending, so the guard stands aside
    // while DBSaving is set.
    if (DBSaving())
        return;
    // Outside a save, any cached change or open insert or edit refuses the move without a message.
    if (DataSet.changeCount() > 0 || DBFormStatus() == dbfInsert || DBFormStatus() == dbfEdit)
        abortSilently();
}

void TDBGridDetalheForm::dbeFindChange()
{
    const QString campo = dbcFind->currentData().toString();
    // Nothing happens for an item without a field name or for a closed dataset. Clearing the text
    // also leaves the record where it is.
    if (campo.isEmpty() || dbeFind->text().isEmpty() || !cdsCadastro->active())
        return;
    try {
        // Each keystroke searches again by prefix and ignores case: typing "jo" moves to a record
        // whose field starts with "Jo" or "jo".
        cdsCadastro->locate(campo, dbeFind->text(), CaseInsensitive | PartialKey);
    } catch (...) {
        // a move refused or a field missing leaves the record where it was
    }
}

void TDBGridDetalheForm::actInserirExecute()
{
    TDBForm::actInserirExecute();
    pgcDefault->setCurrentWidget(tabDetalhe);
    if (QWidget *sc = kvFormIntegrator->StartControl)
        sc->setFocus();
}

void TDBGridDetalheForm::actAlterarExecute()
{
    TDBForm::actAlterarExecute();
    pgcDefault->setCurrentWidget(tabDetalhe);
    if (QWidget *sc = kvFormIntegrator->StartControl)
        sc->setFocus();
}

bool TDBGridDetalheForm::actSalvarExecute()
{
    const bool ok = TDBForm::actSalvarExecute();
    // A failed save stays on the detail tab so the values can be corrected. The action state is
    // refreshed either way.
    if (ok)
        pgcDefault->setCurrentWidget(tabTodos);
    dtsCadastroStateChange();
    return ok;
}

void TDBGridDetalheForm::actDesfazerExecute()
{
    TDBForm::actDesfazerExecute();
    pgcDefault->setCurrentWidget(tabTodos);
    dtsCadastroStateChange();
}
