// The checks of the three dialogs of the login road.

#include "app/Identificacao2Frm.h"
#include "app/IdentificacaoFrm.h"
#include "app/InitSystemFrm.h"
#include "framework/Configuracao.h"
#include "framework/MensagensInterceptadas.h"

#include <QLineEdit>
#include <QPushButton>
#include <QHostInfo>
#include <QtTest>

class TstDialogos : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void inicializacao_data();
  void inicializacao();
  void siglaEmMaiusculas();
  void enterPassaAoProximo();
  void login_data();
  void login();
  void loginLeConfiguracao();
  void servidor();

private:
  QTemporaryDir FDir;
};

// Points the configuration at a file in the test's temporary folder, so the dialogs read and write
// there for the whole run.
void TstDialogos::initTestCase()
{
  Configuracao::DefineArquivo(FDir.filePath("zelm.ini"));
}

void TstDialogos::cleanupTestCase()
{
  // Clears the configuration file name before FDir and its file are removed.
  Configuracao::DefineArquivo(QString());
}

void TstDialogos::inicializacao_data()
{
  QTest::addColumn<QString>("sigla");
  QTest::addColumn<QString>("descricao");
  QTest::addColumn<QString>("senha");
  QTest::addColumn<QString>("confirmacao");
  QTest::addColumn<QString>("mensagem");  // empty: accepted
  QTest::addColumn<QString>("foco");
  const QString reservada = "Favor informar outra sigla para a fonte de dados que você deseja "
                            "manter, pois esta fonte é reservada ao sistema.";
  // SINAPI is accepted. Only MIRGA, PLOX and ZELM are shown refused as reserved.
  QTest::newRow("SINAPI accepted") << "SINAPI" << "Sistema nacional" << "abc" << "abc" << ""
                                   << "";
  QTest::newRow("MIRGA reserved") << "MIRGA" << "x" << "abc" << "abc" << reservada << "edtSigla";
  QTest::newRow("PLOX reserved") << "PLOX" << "x" << "abc" << "abc" << reservada << "edtSigla";
  // Blanks around the source are trimmed before the reserved check, so " ZELM " is still refused.
  QTest::newRow("ZELM reserved, blanks trimmed") << " ZELM " << "x" << "abc" << "abc" << reservada
                                                 << "edtSigla";
  // All-blank fields count as empty, and each refusal puts focus on the field its message names.
  QTest::newRow("no source")
      << "  " << "x" << "abc" << "abc"
      << "Favor informar a sigla para a fonte de dados que você deseja manter." << "edtSigla";
  QTest::newRow("no description")
      << "OBRAS" << " " << "abc" << "abc"
      << "Favor informar a descrição para a fonte de dados que você deseja manter."
      << "edtDescricao";
  QTest::newRow("no password") << "OBRAS" << "x" << " " << "abc"
                               << "Favor informar a nova senha para o administrador do ZELM."
                               << "edtSenha";
  QTest::newRow("no confirmation") << "OBRAS" << "x" << "abc" << ""
                                   << "Favor confirmar a nova senha para o administrador do ZELM."
                                   << "edtNovaSenha";
  // The password and its confirmation are compared as typed, so "abc " differs from "abc"; focus
  // goes back to edtSenha.
  QTest::newRow("different, compared untrimmed")
      << "OBRAS" << "x" << "abc" << "abc "
      << "As senhas informadas não conferem, favor redigitar as senha." << "edtSenha";
  // The reserved check comes first: with a reserved source and mismatched passwords, only the
  // source message appears.
  QTest::newRow("reserved checked before the passwords")
      << "MIRGA" << "x" << "abc" << "xyz" << reservada << "edtSigla";
}

void TstDialogos::inicializacao()
{
  QFETCH(QString, sigla);
  QFETCH(QString, descricao);
  QFETCH(QString, senha);
  QFETCH(QString, confirmacao);
  QFETCH(QString, mensagem);
  QFETCH(QString, foco);
  TInitSystemForm dlg;
  // The dialog is shown and activated so that focusWidget() can report where a refusal put the
  // focus.
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  dlg.activateWindow();
  dlg.edtSigla->setText(sigla);
  dlg.edtDescricao->setText(descricao);
  dlg.edtSenha->setText(senha);
  dlg.edtNovaSenha->setText(confirmacao);
  // Collects the messages raised by the OK click; the test reads their text and type from it.
  MensagensInterceptadas msg;
  dlg.btnOK->click();
  // An empty expected message means acceptance: no message at all and the dialog result Accepted.
  if (mensagem.isEmpty()) {
    QVERIFY(msg.mensagens.isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    return;
  }
  QCOMPARE(msg.mensagens.size(), 1);
  QCOMPARE(msg.mensagens[0].texto, mensagem);
  QCOMPARE(msg.mensagens[0].tipo, mtWarning);
  // On a refusal the dialog stays open.
  QVERIFY(dlg.isVisible());
  QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

// Typed letters become capitals, and the field takes at most eight characters: "OBRAS" plus
// "123456" stops at 8.
void TstDialogos::siglaEmMaiusculas()
{
  TInitSystemForm dlg;
  QTest::keyClicks(dlg.edtSigla, "obras");
  QCOMPARE(dlg.edtSigla->text(), QStringLiteral("OBRAS"));
  QTest::keyClicks(dlg.edtSigla, "123456");
  QCOMPARE(dlg.edtSigla->text().size(), 8);
}

// Return in the source field moves focus to the description instead of pressing OK, so the dialog
// stays open.
void TstDialogos::enterPassaAoProximo()
{
  TInitSystemForm dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  dlg.activateWindow();
  dlg.edtSigla->setFocus();
  QTest::keyClick(dlg.edtSigla, Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), dlg.edtDescricao);
  QVERIFY(dlg.isVisible());
}

void TstDialogos::login_data()
{
  QTest::addColumn<QString>("usuario");
  QTest::addColumn<QString>("senha");
  QTest::addColumn<QString>("mensagem");
  QTest::addColumn<QString>("foco");
  QTest::newRow("ok") << "maria" << "x" << "" << "";
  QTest::newRow("no user") << " " << "x"
                           << "Favor informar a chave do usuário que deseja acessar o ZELM."
                           << "edtUser";
  QTest::newRow("no password") << "maria" << "  "
                               << "Favor informar a senha para o usuário acima." << "edtPassword";
}

// The login dialog checks only the user and then the password, each refusal focusing the field it
// names.
void TstDialogos::login()
{
  QFETCH(QString, usuario);
  QFETCH(QString, senha);
  QFETCH(QString, mensagem);
  QFETCH(QString, foco);
  TIdentificacaoForm dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  dlg.activateWindow();
  dlg.edtUser->setText(usuario);
  dlg.edtPassword->setText(senha);
  dlg.edtServer->clear();  // the server is not checked
  MensagensInterceptadas msg;
  dlg.btnOK->click();
  if (mensagem.isEmpty()) {
    QVERIFY(msg.mensagens.isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    return;
  }
  QCOMPARE(msg.mensagens.size(), 1);
  QCOMPARE(msg.mensagens[0].texto, mensagem);
  QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

// With no configuration file, the server defaults to this machine's host name in capitals, the
// user is empty and focus starts on the user. Once a server and a last user are saved, both are
// filled in and focus starts on the password.
void TstDialogos::loginLeConfiguracao()
{
  QFile::remove(FDir.filePath("zelm.ini"));
  {
    TIdentificacaoForm dlg;
    QCOMPARE(dlg.edtServer->text(), QHostInfo::localHostName().toUpper());
    QVERIFY(dlg.edtUser->text().isEmpty());
    QCOMPARE(dlg.size(), QSize(801, 602));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("ZELM - Sistema de Orçamento de Obras de Tarvena"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.focusWidget(), dlg.edtUser);
  }
  Configuracao::GravaServidor("servidor1");
  Configuracao::GravaUltimoAcesso("maria");
  TIdentificacaoForm dlg;
  QCOMPARE(dlg.edtServer->text(), QStringLiteral("servidor1"));
  QCOMPARE(dlg.edtUser->text(), QStringLiteral("maria"));
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  QCOMPARE(dlg.focusWidget(), dlg.edtPassword);
}

// Unlike the login dialog, this one starts with an empty server. A blank name is refused with one
// message and no acceptance, and a non-blank name is accepted on the next click.
void TstDialogos::servidor()
{
  TIdentificacao2Form dlg;
  QVERIFY(dlg.edtServer->text().isEmpty());
  MensagensInterceptadas msg;
  dlg.edtServer->setText("  ");
  dlg.btnOK->click();
  QCOMPARE(msg.mensagens.size(), 1);
  QCOMPARE(msg.mensagens[0].texto,
           QStringLiteral("Favor informar o nome do servidor de aplicações do ZELM."));
  QVERIFY(dlg.result() != QDialog::Accepted);
  dlg.edtServer->setText("srv");
  dlg.btnOK->click();
  QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TstDialogos)
#include "tst_dialogos.moc"
