#pragma once

#include "framework/ChildFrm.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSource.h"

#include <QToolBar>
#include <QToolButton>

class RemoteBroker;
class TDBFindForm;
class ZELMServerMethods;

enum TDBFormStatus { dbfInsert, dbfEdit, dbfBrowse };

// Base of every window that edits records on the server: the main dataset
// cdsCadastro with dtsCadastro, the data actions with their tool bar and
// menu entries, the editing status, the opening of the window's datasets
// after it appears, the save (new keys numbered by the server, keys handed
// to details, every changed dataset applied in one server transaction),
// delete, undo, the question before closing with unsaved changes, and the
// find dialog set up from the metadata.
//
// Client datasets of the window (children of it, in creation order): Tag 0
// with a provider opens at the first show; Tag 99 stays out of key
// propagation and of the save's apply (undo still cancels it); a provider
// name marks a dataset the save applies.
class TDBForm : public TChildForm
{
    Q_OBJECT
public:
    explicit TDBForm(QWidget *parent = nullptr);
    ~TDBForm() override;

    DataSource *dtsCadastro = nullptr;
    ClientDataSet *cdsCadastro = nullptr;
    QToolBar *tbrEditar = nullptr;
    QAction *actInserir = nullptr, *actAlterar = nullptr, *actExcluir = nullptr, *actLocalizar = nullptr,
            *actSalvar = nullptr, *actDesfazer = nullptr, *actAtualizar = nullptr;
    // Tool bar entries (separators and buttons) and menu entries by name.
    QAction *sep1 = nullptr, *sep2 = nullptr, *sep3 = nullptr;
    QToolButton *btnInserir = nullptr, *btnAlterar = nullptr, *btnExcluir = nullptr, *btnLocalizar = nullptr,
                *btnSalvar = nullptr, *btnDesfazer = nullptr, *btnAtualizar = nullptr, *btnFechar = nullptr;
    QAction *mmiLocalizar = nullptr; // the menu entry of Localizar (a separate entry, so it can be hidden alone)

    TDBFindForm *FindForm = nullptr;

    TDBFormStatus DBFormStatus() const { return FDBFormStatus; }
    void SetDBFormStatus(TDBFormStatus s) { FDBFormStatus = s; }
    bool DBSaving() const { return FDBSaving; }
    void SetDBSaving(bool s) { FDBSaving = s; }
    bool Started() const { return FStarted; }

    // The condition for MaxValue: "name = value AND ..." over the listed
    // fields of cdsCadastro, apostrophes doubled; "" when none is a field.
    QString CheckParam(const QStringList &Fields) const;

    void EnableControls() {}
    void DisableControls() {}

    void FormCreate() override;
    void FormShow() override;
    void WMIniciar() override;
    void FormCloseQuery(bool &CanClose) override;
    virtual void FormDestroy();
    virtual void dtsCadastroStateChange();
    virtual void actInserirExecute();
    virtual void actAlterarExecute();
    virtual void actExcluirExecute();
    virtual void actLocalizarExecute();
    // Whether the save ended with everything on the server.
    virtual bool actSalvarExecute();
    virtual void actDesfazerExecute();
    virtual void actCorrecaoOrtograficaExecute() {}
    virtual ReconcileAction cdsCadastroReconcileError(ClientDataSet &DataSet, const ReconcileError &E);

    // The window's client datasets in creation order.
    QList<ClientDataSet *> DataSets() const;
    // The server-method proxy (throws when there is no connection).
    static ZELMServerMethods &Servidor();


    // Shows or hides one entry of the tool bar (a button or a separator).
    void MostraNaBarra(QObject *item, bool visivel);

private:
    void Salva();
    void PropagaChaves();
    void NumeraNovoRegistro();
    void AplicaTudo();
    // The broker that numbers this save's new record on the server, if any.
    RemoteBroker *NumeracaoNoServidor() const;
    void AdotaNumero(qint64 numero);

    bool FStarted = false;
    TDBFormStatus FDBFormStatus = dbfBrowse;
    bool FDBSaving = false;
    bool FRollbackFeito = false; // the reconcile handler already rolled back
    bool FConflitoChave = false; // a new key collided with another user's
    bool FNumerando = false;
};
