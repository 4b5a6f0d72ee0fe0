/*
 * Builds the users register on the grid-and-detail base form. It defines four string fields of the
 * provider dataset and hides the support login through a case-insensitive filter. It lays out the
 * detail page with two edits, a role combo and a password button. The action overrides guard the
 * protected logins before handing over to the base class: editing locks the login of a protected
 * user, deleting one is refused, and saving refuses a reserved new name or any rename of a
 * protected login. The password button writes the scrambled dialog text into the hidden password
 * column.
 */
#include "admin/UsuarioFrm.h"

#include "admin/DlgDefinirSenhaFrm.h"
#include "admin/RegrasUsuario.h"
#include "framework/Rotinas.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every field built here is a string. With chave set, the field also gets InKey in its provider
// flags; only the login is built that way.
FieldDef Campo(const char *nome, int tamanho, bool obrigatorio, bool chave = false)
{
    FieldDef d(QLatin1String(nome), FieldType::String, tamanho, obrigatorio);
    if (chave)
        d.providerFlags |= InKey;
    return d;
}

} // namespace

TUsuarioForm::TUsuarioForm(QWidget *parent) : TDBGridDetalheForm(parent)
{
    setObjectName(QStringLiteral("UsuarioForm"));
    setProperty("helpContext", 10);
    kvFormIntegrator->Titulo = QStringLiteral("Usuários");

    cdsCadastro->setProviderName(QStringLiteral("dspUsuario"));
    cdsCadastro->addField(Campo("user_tx_login", 50, true, true))->setDisplayLabel(QStringLiteral("Usuário"));
    cdsCadastro->addField(Campo("user_nm_completo", 60, true))->setDisplayLabel(QStringLiteral("Nome Completo"));
    cdsCadastro->addField(Campo("user_tx_role", 50, true))->setDisplayLabel(QStringLiteral("Grupo de Acesso"));
    // The password is optional and hidden. It has no edit on the page and is written only by
    // btnSenhaClick.
    cdsCadastro->addField(Campo("user_tx_password", 50, false))->setVisible(false);
    // The support login is never listed, in whatever case it was written.
    cdsCadastro->setFilterOptions(FilterCaseInsensitive);
    cdsCadastro->setFilter(FiltroUsuarios);
    cdsCadastro->setFiltered(true);

    gridTodos->setColumns({{QStringLiteral("user_tx_login"), QString(), 160},
                           {QStringLiteral("user_nm_completo"), QString(), 360}});

    // The detail page: the three visible fields and the password button.
    rvpDetalhe->hide();
    auto *painel = new QWidget(tabDetalhe);
    painel->setObjectName(QStringLiteral("pnlDetalhe"));
    auto *form = new QFormLayout(painel);
    edtLogin = new DBEdit(painel);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtLogin->setDataSource(dtsCadastro);
    edtLogin->setDataField(QStringLiteral("user_tx_login"));
    edtLogin->setMaximumWidth(260);
    edtNome = new DBEdit(painel);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setDataSource(dtsCadastro);
    edtNome->setDataField(QStringLiteral("user_nm_completo"));
    edtNome->setMaximumWidth(420);
    cbxPerfil = new DBComboBox(painel);
    cbxPerfil->setObjectName(QStringLiteral("cbxPerfil"));
    cbxPerfil->setItemLines(ItensPerfilUsuario);
    cbxPerfil->setDataSource(dtsCadastro);
    cbxPerfil->setDataField(QStringLiteral("user_tx_role"));
    cbxPerfil->setMaximumWidth(300);
    btnSenha = new QPushButton(QStringLiteral("Definir Senha"), painel);
    btnSenha->setObjectName(QStringLiteral("btnSenha"));
    connect(btnSenha, &QPushButton::clicked, this, [this] { Executa([this] { btnSenhaClick(); }); });
    form->addRow(QStringLiteral("Usuário"), edtLogin);
    form->addRow(QStringLiteral("Nome Completo"), edtNome);
    form->addRow(QStringLiteral("Grupo de Acesso"), cbxPerfil);
    auto *linhaBotao = new QHBoxLayout;
    linhaBotao->addWidget(btnSenha);
    linhaBotao->addStretch();
    form->addRow(QString(), linhaBotao);
    tabDetalhe->layout()->addWidget(painel);
    // The stretch keeps the fields at the top of the tab. The cast assumes the tab's layout is a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(tabDetalhe->layout())->addStretch();

    kvFormIntegrator->StartControl = edtLogin;
    resize(640, 420);
}

void TUsuarioForm::actInserirExecute()
{
    // A new row always gets a writable login, which undoes a lock left by an earlier edit of a
    // protected user.
    cdsCadastro->fieldByName(u"user_tx_login")->setReadOnly(false);
    TDBGridDetalheForm::actInserirExecute();
}

void TUsuarioForm::actAlterarExecute()
{
    // The lock is decided on each edit from the row's current login. Editing the administrator or
    // support row locks the field; any other row leaves it writable.
    cdsCadastro->fieldByName(u"user_tx_login")
        ->setReadOnly(UsuarioPadrao(cdsCadastro->fieldByName(u"user_tx_login")->asString()));
    TDBGridDetalheForm::actAlterarExecute();
}

void TUsuarioForm::actExcluirExecute()
{
    // Deleting a protected user stops here with a notice, before the base delete runs.
    if (UsuarioPadrao(cdsCadastro->fieldByName(u"user_tx_login")->asString())) {
        ExibeMensagem(this, MsgUsuarioPadrao, mtInformation, mbOK);
        return;
    }
    TDBGridDetalheForm::actExcluirExecute();
}

bool TUsuarioForm::actSalvarExecute()
{
    // A row named "suporte" would vanish from the list and shadow the
    // support login; the system logins keep their names.
    Field *login = cdsCadastro->fieldByName(u"user_tx_login");
    // A rename is an edit whose login differs from the value loaded with the row. The comparison
    // is exact, so changing only letter case also counts, e.g. "suporte" to "Suporte".
    const bool renomeia = DBFormStatus() == dbfEdit && login->oldValue().toString() != login->asString();
    // The reserved check trims and ignores case. So inserting " Suporte " is refused, while an
    // edit that keeps the login skips this check.
    if ((DBFormStatus() == dbfInsert || renomeia) && LoginReservado(login->asString())) {
        ExibeMensagem(this, MsgLoginReservado, mtWarning, mbOK);
        return false;
    }
    // This check tests the old value. Renaming a protected login is therefore refused even when
    // the new name is ordinary.
    if (renomeia && UsuarioPadrao(login->oldValue().toString())) {
        ExibeMensagem(this, MsgUsuarioPadrao, mtInformation, mbOK);
        return false;
    }
    return TDBGridDetalheForm::actSalvarExecute();
}

void TUsuarioForm::btnSenhaClick()
{
    // In browse mode the button does nothing. The form must be inserting or editing before a
    // password can be set.
    if (DBFormStatus() == dbfBrowse)
        return;
    TDlgDefinirSenhaForm dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The dataset can still be in browse while the form is not, so it is put into edit before the
    // field is written.
    if (cdsCadastro->state() == ClientDataSet::State::Browse)
        cdsCadastro->edit();
    cdsCadastro->fieldByName(u"user_tx_password")->setValue(SenhaGravada(dlg.Password->text()));
}
