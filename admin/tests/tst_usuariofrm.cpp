/*
 * Widget tests for the user maintenance form, run against a fake application server loaded with
 * four users, with message boxes intercepted. Each test gets a fresh interceptor, server and shown
 * form from init, which cleanup tears down. A test drives the form through its actions, then
 * checks the recorded messages, the server's call list and the rows the server holds. Password
 * dialogs are answered by a timer that is queued before the click that opens them.
 */
#include "admin/DlgDefinirSenhaFrm.h"
#include "admin/RegrasUsuario.h"
#include "admin/UsuarioFrm.h"
#include "framework/EncryptIt.h"
#include "framework/MensagensInterceptadas.h"
#include "framework/tests/ServidorFalso.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Column order matters: the helpers below read the login from column 0 and the password from
// column 3, and the default-user test rewrites row 3, the zelm row.
void PreencheUsuarios(ServidorFalso &s)
{
    DataPacket p;
    p.fields = {Chave(FieldDef(QStringLiteral("USER_TX_LOGIN"), FieldType::String, 50)),
                FieldDef(QStringLiteral("USER_NM_COMPLETO"), FieldType::String, 60),
                FieldDef(QStringLiteral("USER_TX_ROLE"), FieldType::String, 50),
                FieldDef(QStringLiteral("USER_TX_PASSWORD"), FieldType::String, 50)};
    p.appendRow({"maria", "Maria da Silva", "ro_orcamento", CifraSenhaUsuario("abc")});
    // Two support rows that differ only in case, both with a null password, check that the form
    // hides support in any case.
    p.appendRow({"Suporte", "Suporte antigo", "ro_admin", QVariant()});
    p.appendRow({"suporte", "Suporte", "ro_admin", QVariant()});
    p.appendRow({"zelm", "Administrador do Sistema ZELM", "ro_admin", CifraSenhaUsuario("adm")});
    s.provedores["dspUsuario"] = {"tb_usuario", p};
}

// Answers the modal password dialog once it is up.
void RespondeDialogo(const QString &senha, const QString &redigitada, bool ok = true)
{
    // A zero-delay timer fires inside the modal dialog's event loop, once the dialog is the active
    // modal widget. It must be set up before the click that opens the dialog, because that click
    // blocks until the dialog closes.
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<TDlgDefinirSenhaForm *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->Password->setText(senha);
        dlg->RePassword->setText(redigitada);
        (ok ? dlg->btnOK : dlg->btnCancelar)->click();
    });
}

} // namespace

class TstUsuarioFrm : public QObject
{
    Q_OBJECT

    ServidorFalso *srv = nullptr;
    MensagensInterceptadas *msgs = nullptr;
    TUsuarioForm *form = nullptr;

    // Moves the form's data set to the row with that login, giving false when no such row is
    // loaded, as for the hidden support users.
    bool Vai(const QString &login)
    {
        return form->cdsCadastro->locate(QStringLiteral("user_tx_login"), login);
    }
    QString Login() const { return form->cdsCadastro->fieldByName(u"user_tx_login")->asString(); }
    QStringList Logins() const
    {
        QStringList l;
        // Reads the server's rows, not the form's, so it reflects what a save or delete actually
        // stored.
        for (const PacketRow &r : srv->provedores["dspUsuario"].dados.rows)
            l << r.values[0].toString();
        return l;
    }
    QVariant SenhaNoServidor(const QString &login) const
    {
        for (const PacketRow &r : srv->provedores["dspUsuario"].dados.rows)
            if (r.values[0].toString() == login)
                return r.values[3];
        // A non-null marker for a missing login, so a check against an expected cipher fails
        // instead of matching a null value.
        return QStringLiteral("(ausente)");
    }

private slots:
    void init()
    {
        msgs = new MensagensInterceptadas;
        srv = new ServidorFalso;
        PreencheUsuarios(*srv);
        form = TChildForm::Cria<TUsuarioForm>();
        form->show();
        // Lets the form finish showing before its start-up is checked.
        QCoreApplication::processEvents();
        QVERIFY(form->Started());
    }
    void cleanup()
    {
        // Torn down in the reverse order of creation.
        delete form;
        delete srv;
        delete msgs;
    }

    void suporteNuncaListado()
    {
        // The server has four rows but the form lists two: both support rows are left out.
        QCOMPARE(form->cdsCadastro->recordCount(), 2);
        QVERIFY(!Vai(QStringLiteral("suporte")));
        QVERIFY(!Vai(QStringLiteral("Suporte")));
        QVERIFY(Vai(QStringLiteral("zelm")));
        QCOMPARE(form->gridTodos->model()->rowCount(), 2);
        // The grid shows two columns for the two listed users.
        QCOMPARE(form->gridTodos->model()->columnCount(), 2);
        QCOMPARE(form->gridTodos->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Usuário"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Usuários"));
    }

    void usuarioPadraoNaoEhExcluido_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::newRow("zelm") << "zelm";
        QTest::newRow("ZELM") << "ZELM";
    }
    void usuarioPadraoNaoEhExcluido()
    {
        QFETCH(QString, caixa);
        // For the upper-case run, the server row is renamed and the form reloaded, so the form
        // sees ZELM.
        if (caixa != QLatin1String("zelm")) {
            // Stored in another case, still the administrator.
            srv->provedores["dspUsuario"].dados.rows[3].values[0] = caixa;
            form->cdsCadastro->refresh();
        }
        QVERIFY(Vai(caixa));
        // Counting calls before the action shows that the refusal never reaches the server.
        const int antes = srv->chamadas.size();
        form->actExcluir->trigger();
        // Exactly one message appears, the default-user information, with no confirmation asked
        // before it.
        QCOMPARE(msgs->mensagens.size(), 1);
        QCOMPARE(msgs->mensagens[0].texto, MsgUsuarioPadrao);
        QCOMPARE(msgs->mensagens[0].tipo, mtInformation);
        QCOMPARE(srv->chamadas.size(), antes);
        QVERIFY(Logins().contains(caixa));
    }

    void usuarioComumEhExcluido()
    {
        QVERIFY(Vai(QStringLiteral("maria")));
        // Queued answer for the delete confirmation, so the intercepted question gets a yes.
        msgs->respostas << mrYes;
        form->actExcluir->trigger();
        QCOMPARE(msgs->mensagens.size(), 1);
        QCOMPARE(msgs->mensagens[0].tipo, mtConfirmation);
        QVERIFY(!Logins().contains(QStringLiteral("maria")));
    }

    void zelmNaoEhRenomeado()
    {
        QVERIFY(Vai(QStringLiteral("zelm")));
        form->actAlterar->trigger();
        // Editing switches to the detail page. For the administrator, both the login field and its
        // edit become read-only.
        QCOMPARE(form->DBFormStatus(), dbfEdit);
        QVERIFY(form->cdsCadastro->fieldByName(u"user_tx_login")->readOnly());
        QVERIFY(form->edtLogin->isReadOnly());
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabDetalhe);
        // The full name may change.
        form->cdsCadastro->fieldByName(u"user_nm_completo")->setAsString(QStringLiteral("Chefe"));
        // Saving succeeds with only the full name changed and returns to the list page.
        QVERIFY(form->actSalvarExecute());
        QVERIFY(Logins().contains(QStringLiteral("zelm")));
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabTodos);
    }

    void comumEhRenomeado()
    {
        QVERIFY(Vai(QStringLiteral("maria")));
        form->actAlterar->trigger();
        QVERIFY(!form->cdsCadastro->fieldByName(u"user_tx_login")->readOnly());
        QVERIFY(!form->edtLogin->isReadOnly());
        form->cdsCadastro->fieldByName(u"user_tx_login")->setAsString(QStringLiteral("mariana"));
        QVERIFY(form->actSalvarExecute());
        QVERIFY(Logins().contains(QStringLiteral("mariana")));
        QVERIFY(!Logins().contains(QStringLiteral("maria")));
        // After the administrator, an insert makes the login editable again.
        QVERIFY(Vai(QStringLiteral("zelm")));
        form->actAlterar->trigger();
        form->actDesfazer->trigger();
        form->actInserir->trigger();
        QVERIFY(!form->cdsCadastro->fieldByName(u"user_tx_login")->readOnly());
    }

    void nomeSuporteEhRecusado_data()
    {
        QTest::addColumn<bool>("insere");
        QTest::newRow("new user") << true;
        QTest::newRow("renamed user") << false;
    }
    void nomeSuporteEhRecusado()
    {
        QFETCH(bool, insere);
        // The new row gets a full name and a role, so that only the reserved login can make the
        // save fail.
        if (insere) {
            form->actInserir->trigger();
            form->cdsCadastro->fieldByName(u"user_nm_completo")->setAsString(QStringLiteral("X"));
            form->cdsCadastro->fieldByName(u"user_tx_role")->setAsString(QStringLiteral("ro_consulta"));
        } else {
            QVERIFY(Vai(QStringLiteral("maria")));
            form->actAlterar->trigger();
        }
        // Upper case checks that the reserved login is refused in any case, on insert and on
        // rename alike.
        form->cdsCadastro->fieldByName(u"user_tx_login")->setAsString(QStringLiteral("SUPORTE"));
        const int antes = srv->chamadas.size();
        // The save is refused before any server call, with the reserved-login message shown last.
        // The form stays out of browse state so the entry can be corrected.
        QVERIFY(!form->actSalvarExecute());
        QCOMPARE(srv->chamadas.size(), antes);
        QCOMPARE(msgs->mensagens.last().texto, MsgLoginReservado);
        QVERIFY(form->DBFormStatus() != dbfBrowse);
    }

    void novoUsuarioComSenha()
    {
        form->actInserir->trigger();
        QCOMPARE(form->DBFormStatus(), dbfInsert);
        QCOMPARE(form->pgcDefault->currentWidget(), form->tabDetalhe);
        QVERIFY(!form->edtLogin->isReadOnly());
        auto *c = form->cdsCadastro;
        c->fieldByName(u"user_tx_login")->setAsString(QStringLiteral("joao"));
        c->fieldByName(u"user_nm_completo")->setAsString(QStringLiteral("João"));
        form->cbxPerfil->setCurrentIndex(form->cbxPerfil->indexOfValue(QStringLiteral("ro_coleta")));
        // setCurrentIndex does not emit activated, which QComboBox sends only on user interaction.
        // Emitting it here mimics the user's choice, so the form copies the role into the field.
        emit form->cbxPerfil->activated(form->cbxPerfil->currentIndex());
        QCOMPARE(c->fieldByName(u"user_tx_role")->asString(), QStringLiteral("ro_coleta"));
        // Queued before the click because the dialog is modal.
        RespondeDialogo(QStringLiteral("s3nh@"), QStringLiteral("s3nh@"));
        form->btnSenha->click();
        QVERIFY(form->actSalvarExecute());
        // The server holds the user-key cipher of the typed password.
        QCOMPARE(SenhaNoServidor(QStringLiteral("joao")).toString(), CifraSenhaUsuario(QStringLiteral("s3nh@")));
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
    }

    void senhaCanceladaNaoMuda()
    {
        QVERIFY(Vai(QStringLiteral("maria")));
        form->actAlterar->trigger();
        // false clicks Cancelar instead of OK.
        RespondeDialogo(QStringLiteral("nova"), QStringLiteral("nova"), false);
        form->btnSenha->click();
        // The field still holds the cipher of the old password abc.
        QCOMPARE(form->cdsCadastro->fieldByName(u"user_tx_password")->asString(), CifraSenhaUsuario("abc"));
    }

    void senhaNaoDefinidaNavegando()
    {
        QVERIFY(Vai(QStringLiteral("maria")));
        QCOMPARE(form->DBFormStatus(), dbfBrowse);
        form->btnSenha->click(); // no dialog comes up: nothing would answer it
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(form->cdsCadastro->state(), ClientDataSet::State::Browse);
        QCOMPARE(form->cdsCadastro->changeCount(), 0);
    }

    void dialogoRecusaEntradas_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("redigitada");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("empty") << "" << "x" << "Favor digitar a senha!" << "Password";
        QTest::newRow("not retyped") << "x" << "" << "Favor redigitar a senha!" << "RePassword";
        QTest::newRow("differ") << "x" << "y" << "A senhas não conferem, Favor redigitar a senha correta!"
                                << "RePassword";
    }
    void dialogoRecusaEntradas()
    {
        QFETCH(QString, senha);
        QFETCH(QString, redigitada);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        // The dialog is built on its own, without the form, to check its own validation.
        TDlgDefinirSenhaForm dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.Password->setText(senha);
        dlg.RePassword->setText(redigitada);
        dlg.btnOK->click();
        // A refused entry keeps the dialog open with no result and shows one warning. Focus goes
        // to the field to fix: the first box when it is empty, otherwise the retype box.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(msgs->mensagens.size(), 1);
        QCOMPARE(msgs->mensagens[0].texto, mensagem);
        QCOMPARE(msgs->mensagens[0].tipo, mtWarning);
        QCOMPARE(dlg.focusWidget()->objectName(), foco);
        // The first box's length limit is the shared password maximum.
        QCOMPARE(dlg.Password->maxLength(), TamanhoMaximoSenha);
    }
};

// Needs a full QApplication because these tests create widgets.
QTEST_MAIN(TstUsuarioFrm)
#include "tst_usuariofrm.moc"
