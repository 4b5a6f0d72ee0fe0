/*
 * Unit tests for the user rules, run with no window. They cover which logins are the built-in ones
 * and which one is reserved, how a password is stored, and how a typed and retyped password pair
 * is checked and reported. Each data function feeds rows to the test slot of the same name. That
 * slot compares the rule's result with the row's expected columns.
 */
#include "admin/RegrasUsuario.h"
#include "framework/EncryptIt.h"

#include <QtTest>

class TstRegrasUsuario : public QObject
{
    Q_OBJECT
private slots:
    void usuariosPadrao_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("padrao");
        QTest::addColumn<bool>("reservado");
        QTest::newRow("zelm") << "zelm" << true << false;
        QTest::newRow("ZELM") << "ZELM" << true << false;
        // Surrounding blanks and any letter case still match the administrator login. The zelm2
        // row below shows that only the whole login counts.
        QTest::newRow("Zelm with blanks") << " Zelm " << true << false;
        // Support is both a built-in user and the reserved login, while the administrator is
        // built-in but not reserved.
        QTest::newRow("suporte") << "suporte" << true << true;
        QTest::newRow("SuPoRtE") << "SuPoRtE" << true << true;
        QTest::newRow("ordinary") << "maria" << false << false;
        QTest::newRow("zelm as a prefix") << "zelm2" << false << false;
        QTest::newRow("suporte inside") << "suporte_ti" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void usuariosPadrao()
    {
        QFETCH(QString, login);
        QFETCH(bool, padrao);
        QFETCH(bool, reservado);
        QCOMPARE(UsuarioPadrao(login), padrao);
        QCOMPARE(LoginReservado(login), reservado);
    }

    // The stored form is what the server's login check compares against.
    void senhaGravadaEhOTriploEmbaralhamento()
    {
        // Digits, a symbol, accented letters, a blank and a quote cover characters beyond plain
        // ASCII letters.
        const QString senha = QStringLiteral("s3nh@ çã'");
        const QVariant gravada = SenhaGravada(senha);
        QCOMPARE(gravada.toString(), CifraSenhaUsuario(senha));
        QVERIFY(gravada.toString() != senha);
        // The stored form keeps the password's length and decodes back to the same text.
        QCOMPARE(gravada.toString().size(), senha.size());
        QCOMPARE(DecifraSenhaUsuario(gravada.toString()), senha);
        // The user keys, not the proxy's.
        QVERIFY(CifraSenhaProxy(senha) != gravada.toString());
    }

    void senhaVaziaLimpa()
    {
        // Null and empty both give a null value, so no password is stored; a lone blank is kept as
        // a password.
        QVERIFY(SenhaGravada(QString()).isNull());
        QVERIFY(SenhaGravada(QStringLiteral("")).isNull());
        QVERIFY(!SenhaGravada(QStringLiteral(" ")).isNull());
    }

    void verificaSenhas_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("redigitada");
        QTest::addColumn<int>("problema");
        QTest::addColumn<QString>("mensagem");
        // An empty first password is reported before the retype is looked at, even when the retype
        // has text.
        QTest::newRow("both empty: the first is asked") << "" << "" << int(ProblemaSenha::FaltaSenha)
                                                         << "Favor digitar a senha!";
        QTest::newRow("only the second") << "" << "abc" << int(ProblemaSenha::FaltaSenha) << "Favor digitar a senha!";
        QTest::newRow("no retype") << "abc" << "" << int(ProblemaSenha::FaltaRedigitada) << "Favor redigitar a senha!";
        QTest::newRow("differ") << "abc" << "abd" << int(ProblemaSenha::NaoConferem)
                                << "A senhas não conferem, Favor redigitar a senha correta!";
        // The comparison is case-sensitive.
        QTest::newRow("case differs") << "abc" << "ABC" << int(ProblemaSenha::NaoConferem)
                                      << "A senhas não conferem, Favor redigitar a senha correta!";
        // No problem maps to an empty message.
        QTest::newRow("equal") << "abc" << "abc" << int(ProblemaSenha::Nenhum) << "";
    }
    void verificaSenhas()
    {
        QFETCH(QString, senha);
        QFETCH(QString, redigitada);
        QFETCH(int, problema);
        QFETCH(QString, mensagem);
        const ProblemaSenha p = VerificaSenhas(senha, redigitada);
        QCOMPARE(int(p), problema);
        QCOMPARE(MensagemSenha(p), mensagem);
    }
};

// Runs without a GUI application, since these rules need no widgets.
QTEST_GUILESS_MAIN(TstRegrasUsuario)
#include "tst_regrasusuario.moc"
