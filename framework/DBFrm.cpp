/*
 * Base window for record-editing forms. The constructor builds the main dataset, the actions, the
 * toolbar and the Edit menu; FormCreate makes the find dialog from the integrator settings;
 * WMIniciar, posted once from FormShow, opens every dataset that has a provider. Insert and edit
 * set FDBFormStatus, which dtsCadastroStateChange turns into enabled actions. Saving runs in one
 * server transaction: numbering, key propagation to details, a snapshot of each dataset, apply of
 * the main dataset then the details, and commit. The reconcile-error handler shared by every
 * dataset talks to Salva through FRollbackFeito, FConflitoChave and FNumerando.
 */
#include "framework/DBFrm.h"

#include "framework/DBFindFrm.h"
#include "framework/DlgEsperaFrm.h"
#include "framework/ImgEditar.h"
#include "framework/MainFormServices.h"
#include "framework/Rotinas.h"
#include "framework/ZELMServerMethods.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/remote/RemoteBroker.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

bool Editando(const ClientDataSet *ds)
{
    return ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert;
}

void PostaSeEditando(ClientDataSet *ds)
{
    if (Editando(ds))
        ds->post();
}

// Another user's row took the same new key (or holds it uncommitted).
bool ConflitoDeChave(const QString &mensagem)
{
    // Each marker is looked for anywhere in the server message, ignoring case. Any match makes
    // Salva retry with a new number instead of failing.
    static const char *const sinais[] = {"violation of primary", "unique key", "duplicate key", "lock conflict",
                                         "deadlock", "concurrent"};
    for (const char *s : sinais)
        if (mensagem.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

void FechaEspera()
{
    if (DlgEsperaForm)
        DlgEsperaForm->hide();
}

// The page of a tab widget holding `w`, made current.
void AtivaPagina(QWidget *w)
{
    // Walks up from w. At every level whose parent is a stacked widget owned by a tab widget, the
    // ancestor is made that tab widget's current page, so nested tab widgets all turn toward w.
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget());
        if (stack && qobject_cast<QTabWidget *>(stack->parentWidget()))
            static_cast<QTabWidget *>(stack->parentWidget())->setCurrentWidget(p);
    }
}

// A dataset's state before the save's applies, to give it back when the
// server transaction is rolled back.
struct Retrato
{
    ClientDataSet *ds;
    DataPacket dados;
    // The change count at snapshot time. After a failed save, a dataset whose count has not moved
    // is left as it is.
    int trocas;
    // Restored only while it is still within the record count.
    int registro;
};

} // namespace

TDBForm::TDBForm(QWidget *parent) : TChildForm(parent)
{
    cdsCadastro = new ClientDataSet(this);
    cdsCadastro->setObjectName(QStringLiteral("cdsCadastro"));
    if (auto *svc = TMainFormServices::Instance())
        cdsCadastro->setBroker(svc->ConnectionBroker());
    dtsCadastro = new DataSource(this);
    dtsCadastro->setObjectName(QStringLiteral("dtsCadastro"));
    dtsCadastro->setAutoEdit(false);
    dtsCadastro->setDataSet(cdsCadastro);
    dtsCadastro->onStateChange = [this](DataSource &) { dtsCadastroStateChange(); };

    // Each action takes its icon by index from ImagemEditar. The shortcut is scoped to this window
    // and its children, so two open forms do not compete for the same keys.
    auto acao = [this](const char *nome, const QString &texto, int imagem, QKeySequence atalho) {
        auto *a = new QAction(ImagemEditar(imagem), texto, this);
        a->setObjectName(QLatin1String(nome));
        if (!atalho.isEmpty()) {
            a->setShortcut(atalho);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    actInserir = acao("actInserir", QStringLiteral("&Inserir"), 0, QKeySequence(Qt::CTRL | Qt::Key_I));
    actAlterar = acao("actAlterar", QStringLiteral("&Alterar"), 1, QKeySequence(Qt::CTRL | Qt::Key_A));
    actExcluir = acao("actExcluir", QStringLiteral("&Excluir"), 2, QKeySequence(Qt::CTRL | Qt::Key_D));
    actLocalizar = acao("actLocalizar", QStringLiteral("&Localizar"), 3, QKeySequence(Qt::CTRL | Qt::Key_L));
    actSalvar = acao("actSalvar", QStringLiteral("&Salvar"), 4, QKeySequence(Qt::CTRL | Qt::Key_S));
    actDesfazer = acao("actDesfazer", QStringLiteral("&Desfazer"), 5, {});
    actAtualizar = acao("actAtualizar", QStringLiteral("A&tualizar"), 7, {});
    actAtualizar->setToolTip(QStringLiteral("Atualizar dados do Banco de Dados"));
    actCorrecaoOrtografica->setVisible(false);

    // Every handler but Salvar is wrapped in Executa. actSalvarExecute wraps Salva itself and
    // returns the result that FormCloseQuery needs.
    connect(actInserir, &QAction::triggered, this, [this] { Executa([this] { actInserirExecute(); }); });
    connect(actAlterar, &QAction::triggered, this, [this] { Executa([this] { actAlterarExecute(); }); });
    connect(actExcluir, &QAction::triggered, this, [this] { Executa([this] { actExcluirExecute(); }); });
    connect(actLocalizar, &QAction::triggered, this, [this] { Executa([this] { actLocalizarExecute(); }); });
    connect(actSalvar, &QAction::triggered, this, [this] { actSalvarExecute(); });
    connect(actDesfazer, &QAction::triggered, this, [this] { Executa([this] { actDesfazerExecute(); }); });

    tbrEditar = new QToolBar(this);
    tbrEditar->setObjectName(QStringLiteral("tbrEditar"));
    tbrEditar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrEditar->setMinimumHeight(43);
    auto botao = [this](const char *nome, QAction *a) {
        auto *b = new QToolButton(tbrEditar);
        b->setObjectName(QLatin1String(nome));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumSize(50, 36);
        b->setCursor(Qt::PointingHandCursor);
        tbrEditar->addWidget(b);
        return b;
    };
    btnInserir = botao("btnInserir", actInserir);
    btnAlterar = botao("btnAlterar", actAlterar);
    btnExcluir = botao("btnExcluir", actExcluir);
    sep1 = tbrEditar->addSeparator();
    btnLocalizar = botao("btnLocalizar", actLocalizar);
    sep2 = tbrEditar->addSeparator();
    btnSalvar = botao("btnSalvar", actSalvar);
    btnDesfazer = botao("btnDesfazer", actDesfazer);
    sep3 = tbrEditar->addSeparator();
    btnAtualizar = botao("btnAtualizar", actAtualizar);
    btnFechar = botao("btnFechar", actFechar);
    LayoutForm->insertWidget(0, tbrEditar);

    // The menu's own Localizar entry, so the button and the entry hide apart.
    mmiLocalizar = new QAction(actLocalizar->icon(), actLocalizar->text(), this);
    mmiLocalizar->setObjectName(QStringLiteral("mmiLocalizar"));
    connect(mmiLocalizar, &QAction::triggered, actLocalizar, &QAction::trigger);
    connect(actLocalizar, &QAction::changed, mmiLocalizar, [this] { mmiLocalizar->setEnabled(actLocalizar->isEnabled()); });
    // The menu's previous entries are kept and re-added after the editing entries.
    const QList<QAction *> antigas = mmiEditar->actions();
    mmiEditar->clear();
    mmiEditar->addAction(actInserir);
    mmiEditar->addAction(actAlterar);
    mmiEditar->addAction(actExcluir);
    mmiEditar->addSeparator();
    mmiEditar->addAction(mmiLocalizar);
    mmiEditar->addSeparator();
    mmiEditar->addAction(actSalvar);
    mmiEditar->addAction(actDesfazer);
    mmiEditar->addSeparator();
    mmiEditar->addAction(actAtualizar);
    for (QAction *a : antigas)
        mmiEditar->addAction(a);

    kvFormIntegrator->AutoInsert = true;
    kvFormIntegrator->BaseClient = cdsCadastro;
}

TDBForm::~TDBForm()
{
    FormDestroy();
    // The datasets go after this part of the window: nothing of it may be
    // called back while they close.
    dtsCadastro->onStateChange = nullptr;
    // Covers every child dataset, nested ones included, not only cdsCadastro.
    for (ClientDataSet *ds : DataSets()) {
        ds->blockSignals(true);
        ds->beforeScroll = ds->afterScroll = ds->afterPost = ds->afterDelete = nullptr;
        ds->onReconcileError = nullptr;
    }
}

// A widget on a QToolBar has to be hidden through the toolbar action that holds it, so a widget is
// looked up by its action. An action passed in directly is toggled itself.
void TDBForm::MostraNaBarra(QObject *item, bool visivel)
{
    if (auto *a = qobject_cast<QAction *>(item)) {
        a->setVisible(visivel);
        return;
    }
    for (QAction *a : tbrEditar->actions())
        if (tbrEditar->widgetForAction(a) == item)
            a->setVisible(visivel);
}

QList<ClientDataSet *> TDBForm::DataSets() const
{
    // findChildren searches recursively, so datasets owned by frames or other children count as
    // well.
    return findChildren<ClientDataSet *>();
}

ZELMServerMethods &TDBForm::Servidor()
{
    auto *svc = TMainFormServices::Instance();
    ZELMServerMethods *p = svc ? svc->ZELMConn() : nullptr;
    // Callers that touch the server raise this error when no application-server connection exists,
    // before any transaction is started.
    if (!p)
        throw DataSetError(QStringLiteral("Não há conexão com o servidor de aplicação."));
    return *p;
}

void TDBForm::FormCreate()
{
    TChildForm::FormCreate();
    FDBFormStatus = dbfBrowse;
    FStarted = false;
    // The integrator settings are read once here, so they must be set before FormCreate runs.
    FindForm = TChildForm::Cria<TDBFindForm>();
    FindForm->BaseClient = kvFormIntegrator->BaseClient;
    FindForm->SQLFind = kvFormIntegrator->SQLFind;
    FindForm->InvisibleFields = kvFormIntegrator->InvisibleFields;
    FindForm->FieldsTitleWidth = kvFormIntegrator->FieldsTitleWidth;
    FindForm->FieldSearch = kvFormIntegrator->FieldSearch;
    FindForm->RowHeightPercent = kvFormIntegrator->RowHeightPercent;
    FindForm->LblTitulo->setText(QStringLiteral("Localização de ") + kvFormIntegrator->Titulo);
    dtsCadastroStateChange();
}

void TDBForm::FormShow()
{
    TChildForm::FormShow();
    // Posting the event defers the start until the event loop runs, after the window is on screen.
    if (!FStarted)
        QCoreApplication::postEvent(this, new QEvent(IniciarEvent()));
}

void TDBForm::WMIniciar()
{
    TChildForm::WMIniciar();
    if (FStarted)
        return;
    FDBFormStatus = dbfBrowse;
    // Every dataset gets the reconcile handler, including those not opened here. Only inactive
    // datasets that have a provider and tag 0 are opened; a broker is supplied first when they
    // lack one.
    for (ClientDataSet *ds : DataSets()) {
        ds->onReconcileError = [this](ClientDataSet &d, const ReconcileError &e) {
            return cdsCadastroReconcileError(d, e);
        };
        if (!ds->active() && !ds->providerName().isEmpty() && ds->tag() == 0) {
            if (!ds->broker())
                if (auto *svc = TMainFormServices::Instance())
                    ds->setBroker(svc->ConnectionBroker());
            Executa([ds] { ds->open(); });
        }
    }
    FStarted = true;
    dtsCadastroStateChange();
}

void TDBForm::FormDestroy()
{
    delete FindForm;
    FindForm = nullptr;
}

void TDBForm::dtsCadastroStateChange()
{
    // Empty means inactive, or bof and eof both true, which is the case with no rows. Alterar and
    // Excluir then stay disabled.
    const bool vazio = !cdsCadastro->active() || (cdsCadastro->bof() && cdsCadastro->eof());
    const bool navegando = FDBFormStatus == dbfBrowse;
    actAlterar->setEnabled(navegando && !vazio);
    actExcluir->setEnabled(navegando && !vazio);
    actLocalizar->setEnabled(navegando);
    actSalvar->setEnabled(!navegando);
    actDesfazer->setEnabled(!navegando);
}

void TDBForm::actInserirExecute()
{
    cdsCadastro->insert();
    if (QWidget *sc = kvFormIntegrator->StartControl) {
        AtivaPagina(sc);
        sc->setFocus();
    }
    FDBFormStatus = dbfInsert;
    EnableControls();
    dtsCadastroStateChange();
}

void TDBForm::actAlterarExecute()
{
    cdsCadastro->edit();
    if (QWidget *sc = kvFormIntegrator->StartControl) {
        AtivaPagina(sc);
        // For this form, the focus moves only when the stacked widget three parents above the
        // start control shows the page named pagEmpreendimento.
        if (objectName() == QLatin1String("EmpreendimentoForm")) {
            // Only while the project page of its notebook is showing.
            QWidget *pagina = sc;
            for (int i = 0; i < 3 && pagina; ++i)
                pagina = pagina->parentWidget();
            auto *stack = pagina ? qobject_cast<QStackedWidget *>(pagina) : nullptr;
            if (stack && stack->currentWidget()
                && stack->currentWidget()->objectName() == QLatin1String("pagEmpreendimento"))
                sc->setFocus();
        } else if (sc->isVisible()) {
            sc->setFocus();
        }
    }
    FDBFormStatus = dbfEdit;
    EnableControls();
    dtsCadastroStateChange();
}

void TDBForm::actExcluirExecute()
{
    if (ExibeMensagem(this,
                      QStringLiteral("Deseja realmente excluir o(a) ") + kvFormIntegrator->Titulo.toLower()
                          + QStringLiteral(" atual?"),
                      mtConfirmation, mbYesNo)
        != mrYes)
        return;
    if (DlgEsperaForm)
        DlgEsperaForm->Mostra();
    // The packet and position are kept so a failed delete can put the row back on screen.
    const DataPacket antes = cdsCadastro->data();
    const int registro = cdsCadastro->recNo();
    ZELMServerMethods &srv = Servidor();
    FRollbackFeito = false;
    srv.StartTransaction();
    try {
        cdsCadastro->remove();
        // applyUpdates(-1) returns the number of rows that failed. Any failure stops the delete
        // before the commit.
        if (cdsCadastro->applyUpdates(-1) > 0)
            abortSilently();
        srv.Commit();
    } catch (...) {
        // FRollbackFeito is set when the reconcile handler has already rolled back, so the
        // rollback is not repeated. A failing rollback is swallowed so the original error is what
        // gets rethrown.
        if (!FRollbackFeito)
            try {
                srv.Rollback();
            } catch (...) {
            }
        // The record is still on the server: show it again.
        cdsCadastro->setData(antes);
        if (registro > 0 && registro <= cdsCadastro->recordCount())
            cdsCadastro->setRecNo(registro);
        FechaEspera();
        throw;
    }
    // After the commit the delete is no longer a pending change.
    cdsCadastro->mergeChangeLog();
    FechaEspera();
    dtsCadastroStateChange();
}

void TDBForm::actLocalizarExecute()
{
    // Nested details come with the reopened record's packet.
    FindForm->Find();
}

// Builds "A = 'x' AND B = 5 " from the current record for the fields listed. Fields are looked up
// in upper case but written as given, names not in the dataset are skipped, and dates are quoted
// like text. Example: EMPRESA 3 and OBRA X give "EMPRESA = 3 AND OBRA = 'X' ". An empty list gives
// "".
QString TDBForm::CheckParam(const QStringList &Fields) const
{
    QString r;
    for (const QString &nome : Fields) {
        Field *f = cdsCadastro->findField(nome.toUpper());
        if (!f)
            continue;
        const FieldType t = f->dataType();
        const bool texto = t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Date
                           || t == FieldType::DateTime;
        if (texto)
            r += nome + QStringLiteral(" = '") + f->asString().replace(u'\'', QLatin1String("''"))
                 + QStringLiteral("' AND ");
        else
            r += nome + QStringLiteral(" = ") + f->asString() + QStringLiteral(" AND ");
    }
    r.chop(4);
    return r;
}

void TDBForm::NumeraNovoRegistro()
{
    const QString campo = kvFormIntegrator->FieldIndex;
    if (FDBFormStatus != dbfInsert || campo.isEmpty())
        return;
    // The server's maximum of the key within the FieldsWhere scope, plus one. Example: a maximum
    // of 41 numbers the new record 42.
    const int m = Servidor().MaxValue(kvFormIntegrator->TableName, campo, CheckParam(kvFormIntegrator->FieldsWhere));
    // The record may already be posted by this point, so it is put back into edit before the
    // number is written.
    if (cdsCadastro->state() == ClientDataSet::State::Browse)
        cdsCadastro->edit();
    cdsCadastro->fieldByName(campo)->setAsInteger(m + 1);
}

void TDBForm::PropagaChaves()
{
    // For each row, key-flagged master values are copied into same-named fields that differ.
    // soDados restricts this to data fields. The row position comes back through the bookmark, and
    // controls are re-enabled even when an exception passes through.
    auto caminha = [](ClientDataSet *ds, ClientDataSet *mestre, bool soDados) {
        PostaSeEditando(ds);
        const Bookmark marca = ds->bookmark();
        ds->disableControls();
        try {
            ds->first();
            while (!ds->eof()) {
                for (Field *f : ds->fields()) {
                    if (soDados && f->fieldKind() != FieldKind::Data)
                        continue;
                    Field *m = mestre->findField(f->fieldName());
                    if (!m || !(m->providerFlags() & InKey) || m->value() == f->value())
                        continue;
                    if (ds->state() == ClientDataSet::State::Browse)
                        ds->edit();
                    f->setValue(m->value());
                }
                PostaSeEditando(ds);
                ds->next();
            }
            if (marca.isValid() && ds->bookmarkValid(marca))
                ds->gotoBookmark(marca);
        } catch (...) {
            ds->enableControls();
            throw;
        }
        ds->enableControls();
    };
    for (ClientDataSet *ds : DataSets()) {
        // Nested datasets with no provider take keys from their own master. Datasets with their
        // own provider and pending changes take them from cdsCadastro.
        if (ds == cdsCadastro || ds->tag() == 99 || !ds->active())
            continue;
        if (ds->providerName().isEmpty() && ds->dataSetField())
            caminha(ds, ds->dataSetField()->dataSet(), false);
        if (!ds->providerName().isEmpty() && ds->changeCount() > 0)
            caminha(ds, cdsCadastro, true);
    }
}

// Whether the main dataset's delta holds exactly one new top-level row: the
// record being numbered (other new rows keep the keys they were given).
static bool UmRegistroNovo(const ClientDataSet *ds)
{
    int novos = 0;
    for (const PacketRow &r : ds->delta().rows)
        novos += r.status == RowStatus::Inserted;
    return novos == 1;
}

// The root master of a nested dataset (the dataset itself otherwise).
static ClientDataSet *MestreRaiz(ClientDataSet *ds)
{
    while (ds->dataSetField())
        ds = ds->dataSetField()->dataSet();
    return ds;
}

RemoteBroker *TDBForm::NumeracaoNoServidor() const
{
    const QString campo = kvFormIntegrator->FieldIndex;
    // Server numbering is used only for an insert whose index field exists, when the broker is a
    // RemoteBroker and the delta has exactly one new row. Otherwise Salva numbers the record
    // through MaxValue.
    if (FDBFormStatus != dbfInsert || campo.isEmpty() || !cdsCadastro->findField(campo))
        return nullptr;
    auto *rb = dynamic_cast<RemoteBroker *>(cdsCadastro->broker());
    return rb && UmRegistroNovo(cdsCadastro) ? rb : nullptr;
}

void TDBForm::AdotaNumero(qint64 numero)
{
    Field *f = cdsCadastro->fieldByName(kvFormIntegrator->FieldIndex);
    if (f->asLargeInt() == numero)
        return;
    // cdsCadastro and its nested rows are already on the server with this
    // number: record it without new changes; detail datasets still to be
    // applied take it as a change of their pending rows.
    struct SemRegistro
    {
        QList<ClientDataSet *> ds;
        QList<bool> antes;
        // Turns logging off and remembers the earlier setting. The destructor restores it on every
        // exit, exceptions included.
        void Inclui(ClientDataSet *d)
        {
            ds << d;
            antes << d->logChanges();
            d->setLogChanges(false);
        }
        ~SemRegistro()
        {
            for (int i = 0; i < ds.size(); ++i)
                ds[i]->setLogChanges(antes[i]);
        }
    } aplicados;
    aplicados.Inclui(cdsCadastro);
    // Only datasets nested under cdsCadastro are included. Detail datasets with their own provider
    // keep logging, so the new key becomes a pending change that AplicaTudo applies next.
    for (ClientDataSet *ds : DataSets())
        if (ds != cdsCadastro && ds->dataSetField() && MestreRaiz(ds) == cdsCadastro)
            aplicados.Inclui(ds);
    cdsCadastro->edit();
    f->setValue(numero);
    cdsCadastro->post();
    // Copies the adopted number into the detail rows.
    PropagaChaves();
}

void TDBForm::AplicaTudo()
{
    auto aplica = [](ClientDataSet *ds) {
        PostaSeEditando(ds);
        // Applies only when there are changes. Any failed row stops the save before the commit.
        if (ds->changeCount() > 0 && ds->applyUpdates(-1) > 0)
            abortSilently();
    };
    // A new record takes its number from the server's counter, so two users
    // saving at once never get the same one; the number shown until then
    // (MaxValue + 1) is replaced by the one given.
    PostaSeEditando(cdsCadastro);
    if (RemoteBroker *rb = NumeracaoNoServidor()) {
        // The numbering request covers only the next apply and is cleared on both paths, so a
        // later apply does not renumber.
        rb->setNextApplyNumbering({kvFormIntegrator->FieldIndex, kvFormIntegrator->FieldsWhere});
        try {
            aplica(cdsCadastro);
        } catch (...) {
            rb->setNextApplyNumbering({});
            throw;
        }
        rb->setNextApplyNumbering({});
        for (const auto &a : rb->lastAssigned())
            AdotaNumero(a.value);
    } else {
        aplica(cdsCadastro);
    }
    // Details are applied after the main dataset so they carry its adopted key. Datasets tagged 99
    // are skipped.
    for (ClientDataSet *ds : DataSets())
        if (ds != cdsCadastro && ds->tag() != 99 && !ds->providerName().isEmpty() && ds->active())
            aplica(ds);
}

void TDBForm::Salva()
{
    if (!DisableSpell)
        actCorrecaoOrtograficaExecute();
    FDBSaving = true;
    struct Reset
    {
        TDBForm *f;
        // Clears the saving and numbering flags on every way out of Salva, exceptions included.
        ~Reset() { f->FDBSaving = false, f->FNumerando = false; }
    } reset{this};

    ZELMServerMethods &srv = Servidor();
    // FNumerando is false on the fifth attempt and with a RemoteBroker. The handler then flags no
    // conflict, and the error is rethrown instead of retried.
    constexpr int tentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        FRollbackFeito = false;
        FConflitoChave = false;
        // A collision of a new key with another user's is retried with a
        // new number, except on the last attempt (the server's counter
        // needs no retry: it skips taken numbers itself).
        FNumerando = FDBFormStatus == dbfInsert && !kvFormIntegrator->FieldIndex.isEmpty()
                     && tentativa < tentativas && !dynamic_cast<RemoteBroker *>(cdsCadastro->broker());
        // Snapshots are taken after numbering and propagation but before apply. A retry then
        // starts from the typed data, and NumeraNovoRegistro overwrites the old number with a
        // fresh MaxValue + 1.
        QList<Retrato> retratos;
        srv.StartTransaction();
        try {
            // The number is taken inside the transaction that writes it.
            NumeraNovoRegistro();
            PostaSeEditando(cdsCadastro);
            PropagaChaves();
            for (ClientDataSet *ds : DataSets())
                if (ds->active() && ds->tag() != 99 && (ds == cdsCadastro || !ds->providerName().isEmpty()))
                    retratos.append({ds, ds->data(), ds->changeCount(), ds->recNo()});
            AplicaTudo();
            srv.Commit();
        } catch (...) {
            if (!FRollbackFeito)
                try {
                    srv.Rollback();
                } catch (...) {
                }
            // Nothing reached the server: every dataset keeps what was typed.
            for (const Retrato &r : retratos) {
                // A dataset whose change count has not moved is skipped. The others get their
                // packet and record position back.
                if (r.ds->changeCount() == r.trocas)
                    continue;
                r.ds->setData(r.dados);
                if (r.registro > 0 && r.registro <= r.ds->recordCount())
                    r.ds->setRecNo(r.registro);
            }
            // Retries only when the reconcile handler flagged a key collision on the numbered
            // record.
            if (FConflitoChave)
                continue;
            throw;
        }
        break;
    }
    // After the commit, every applied dataset merges its log so nothing stays pending.
    for (ClientDataSet *ds : DataSets())
        if (ds->active() && ds->tag() != 99 && (ds == cdsCadastro || !ds->providerName().isEmpty()))
            ds->mergeChangeLog();
    FDBFormStatus = dbfBrowse;
    DisableControls();
    dtsCadastroStateChange();
}

bool TDBForm::actSalvarExecute()
{
    return Executa([this] { Salva(); });
}

void TDBForm::actDesfazerExecute()
{
    // Pending edits and logged changes are discarded in every active dataset, then the server
    // connection is rolled back.
    FDBFormStatus = dbfBrowse;
    for (ClientDataSet *ds : DataSets()) {
        if (!ds->active())
            continue;
        if (Editando(ds))
            ds->cancel();
        if (ds->changeCount() > 0)
            ds->cancelUpdates();
    }
    if (auto *svc = TMainFormServices::Instance(); svc && svc->ZELMConn())
        svc->ZELMConn()->Rollback();
    DisableControls();
    dtsCadastroStateChange();
}

void TDBForm::FormCloseQuery(bool &CanClose)
{
    TChildForm::FormCloseQuery(CanClose);
    if (FDBFormStatus != dbfInsert && FDBFormStatus != dbfEdit)
        return;
    switch (ExibeMensagem(this,
                          QStringLiteral("Foram feitas algumas modificações que ainda não foram salvas, deseja "
                                         "salvá-las antes de sair?"),
                          mtConfirmation, mbYesNoCancel)) {
    case mrYes:
        // The window closes only when the save succeeds.
        CanClose = actSalvarExecute();
        break;
    case mrNo:
        Executa([this] { actDesfazerExecute(); });
        CanClose = true;
        break;
    default:
        CanClose = false;
    }
}

ReconcileAction TDBForm::cdsCadastroReconcileError(ClientDataSet &DataSet, const ReconcileError &E)
{
    // Only the numbered record's own collision is numbered again.
    if (FNumerando && &DataSet == cdsCadastro && ConflitoDeChave(E.message)) {
        FConflitoChave = true;
        abortSilently();
    }
    try {
        Servidor().Rollback();
    } catch (...) {
    }
    FRollbackFeito = true;
    ExibeMensagem(this, E.message, mtError, mbOK);
    abortSilently();
}
