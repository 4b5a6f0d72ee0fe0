// Pending data-base scripts: which blocks go to the server, which files are
// deleted, and what a failing block leaves behind.

#include "app/ScriptAtualizacao.h"

#include <QtTest>
#include <stdexcept>

namespace {

// Records what the runner does instead of talking to a server and a window.
struct Ambiente {
  // Versions JaAplicado reports as already run.
  QStringList aplicados;           // versions recorded as applied
  bool registroLegivel = true;     // false: the record could not be read
  bool resposta = true;            // answer to the question
  // Counts calls to ConfirmaExecucao.
  int perguntas = 0;
  // Blocks that ran without throwing, in order sent.
  QStringList enviados;
  QString falharEm;                // a block containing this text fails
  QStringList erros;
  QStringList sucessos;
  QStringList legendas;

  // The callbacks capture this, so the Ambiente must outlive each runner call; with
  // registroLegivel false JaAplicado is left unset.
  TAmbienteScripts amb()
  {
    TAmbienteScripts a;
    if (registroLegivel)
      a.JaAplicado = [this](const QString& v) { return aplicados.contains(v); };
    a.ConfirmaExecucao = [this] {
      ++perguntas;
      return resposta;
    };
    // A failing block throws before it is recorded, so enviados holds only blocks that succeeded;
    // the exception text is what MostraErro must show.
    a.ExecutaBloco = [this](const QString& bloco) {
      if (!falharEm.isEmpty() && bloco.contains(falharEm))
        throw std::runtime_error("Table unknown TB_NADA");
      enviados << bloco;
    };
    // Both the start and each step go to legendas, so its first entry is the starting caption.
    a.IniciaProgresso = [this](const QString& l, int) { legendas << l; };
    a.Progresso = [this](const QString& l, bool) { legendas << l; };
    a.TerminaProgresso = [] {};
    a.MostraErro = [this](const QString& m) { erros << m; };
    a.MostraSucesso = [this](const QString& m) { sucessos << m; };
    return a;
  }
};

void Grava(const QString& arquivo, const QByteArray& conteudo)
{
  QFile f(arquivo);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(conteudo);
}

}  // namespace

class TstScriptAtualizacao : public QObject {
  Q_OBJECT
private slots:
  void versao_data();
  void versao();
  void linhas();
  void enviaSoOBlocoDoTipo_data();
  void enviaSoOBlocoDoTipo();
  void scriptJaRegistradoApagadoSemRodar();
  void naoNaoApagaNada();
  void perguntaUmaVezSo();
  void registroIlegivelRodaTudo();
  void blocoQueFalhaGuardaProgresso();
  void semScripts();
};

// The key matches in any case, the value is everything after the first '=', and a script without
// the line yields an empty version.
void TstScriptAtualizacao::versao_data()
{
  QTest::addColumn<QStringList>("linhas");
  QTest::addColumn<QString>("versao");
  QTest::newRow("plain") << QStringList{"Versao=2.0.18", "/*FIREBIRD"} << "2.0.18";
  QTest::newRow("name in any case") << QStringList{"-- x", "VERSAO=7"} << "7";
  QTest::newRow("value keeps its '='") << QStringList{"Versao=a=b"} << "a=b";
  QTest::newRow("absent") << QStringList{"/*FIREBIRD", "select 1"} << "";
}

void TstScriptAtualizacao::versao()
{
  QFETCH(QStringList, linhas);
  QTEST(VersaoScript(linhas), "versao");
}

void TstScriptAtualizacao::linhas()
{
  // CRLF, LF and a lone CR each end a line; the final terminator adds no empty line, but empty
  // lines between others are kept.
  QCOMPARE(LinhasScript("a\r\nb\nc\r"), (QStringList{"a", "b", "c"}));
  QCOMPARE(LinhasScript("a\n\nb"), (QStringList{"a", "", "b"}));
  QCOMPARE(LinhasScript(""), QStringList{});
  // Not UTF-8: read as Latin-1 rather than lost.
  QCOMPARE(LinhasScript("Servi\xe7o"), QStringList{QStringLiteral("Serviço")});
}

// A block begins at a line starting with its marker and runs to the next marker; text after the
// marker is ignored, lines are joined with a bare newline, and an empty block is never sent.
void TstScriptAtualizacao::enviaSoOBlocoDoTipo_data()
{
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QStringList>("enviados");
  QTest::newRow("firebird") << "FIREBIRD"
                            << QStringList{"UPDATE tb_config SET a = 1;\nCOMMIT;", "SELECT 2;"};
  QTest::newRow("sql server") << "MSSQL" << QStringList{"UPDATE tb_config SET a = 1\nGO"};
}

void TstScriptAtualizacao::enviaSoOBlocoDoTipo()
{
  QTemporaryDir dir;
  Grava(dir.filePath("001.sql"),
        "Versao=2.0.1\r\n"
        "/*FIREBIRD - configuracao\r\n"
        "UPDATE tb_config SET a = 1;\r\n"
        "COMMIT;\r\n"
        "/*MSSQL*/\r\n"
        "UPDATE tb_config SET a = 1\r\n"
        "GO\r\n"
        "/*FIREBIRD*/\r\n"
        "SELECT 2;\r\n"
        "/*FIREBIRD empty block*/\r\n");
  QFETCH(QString, tipo);
  Ambiente a;
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), tipo, a.amb()), TResultadoScripts::Executado);
  QTEST(a.enviados, "enviados");
  QVERIFY(!QFile::exists(dir.filePath("001.sql")));
  QCOMPARE(a.sucessos, QStringList{"A atualização foi executada com sucesso. Bom Trabalho!"});
  // The file has ten lines; its trailing line break adds none.
  QCOMPARE(a.legendas.first(), QStringLiteral("Carregando script <001.sql> linha 0 de 10..."));
}

// A version already recorded is deleted without a question, a block sent or a success message, and
// the result is Nenhum.
void TstScriptAtualizacao::scriptJaRegistradoApagadoSemRodar()
{
  QTemporaryDir dir;
  Grava(dir.filePath("001.sql"), "Versao=2.0.1\n/*FIREBIRD\nDROP TABLE x;\n");
  Ambiente a;
  a.aplicados << "2.0.1";
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", a.amb()), TResultadoScripts::Nenhum);
  QVERIFY(a.enviados.isEmpty());
  QCOMPARE(a.perguntas, 0);
  QVERIFY(a.sucessos.isEmpty());
  QVERIFY(!QFile::exists(dir.filePath("001.sql")));
}

// Refusing the single question keeps every file for a later login.
void TstScriptAtualizacao::naoNaoApagaNada()
{
  QTemporaryDir dir;
  Grava(dir.filePath("001.sql"), "Versao=1\n/*FIREBIRD\nSELECT 1;\n");
  Grava(dir.filePath("002.sql"), "Versao=2\n/*FIREBIRD\nSELECT 2;\n");
  Ambiente a;
  a.resposta = false;
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", a.amb()), TResultadoScripts::Recusado);
  QCOMPARE(a.perguntas, 1);
  QVERIFY(a.enviados.isEmpty());
  QVERIFY(QFile::exists(dir.filePath("001.sql")));
  QVERIFY(QFile::exists(dir.filePath("002.sql")));
}

// One question covers all pending files; a script without any block is still deleted.
void TstScriptAtualizacao::perguntaUmaVezSo()
{
  QTemporaryDir dir;
  Grava(dir.filePath("001.sql"), "Versao=1\n/*FIREBIRD\nSELECT 1;\n");
  Grava(dir.filePath("002.sql"), "Versao=2\n/*FIREBIRD\nSELECT 2;\n");
  Grava(dir.filePath("003.sql"), "Versao=3\n");  // no block: nothing sent, still deleted
  Ambiente a;
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", a.amb()), TResultadoScripts::Executado);
  QCOMPARE(a.perguntas, 1);
  QCOMPARE(a.enviados, (QStringList{"SELECT 1;", "SELECT 2;"}));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

// When the record cannot be read, even a version listed as applied is run again.
void TstScriptAtualizacao::registroIlegivelRodaTudo()
{
  QTemporaryDir dir;
  Grava(dir.filePath("001.sql"), "Versao=1\n/*FIREBIRD\nSELECT 1;\n");
  Ambiente a;
  a.registroLegivel = false;
  a.aplicados << "1";
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", a.amb()), TResultadoScripts::Executado);
  QCOMPARE(a.enviados, QStringList{"SELECT 1;"});
}

// The failure stops everything: the earlier block was sent, the error shown, and the failing file
// and every later one are kept.
void TstScriptAtualizacao::blocoQueFalhaGuardaProgresso()
{
  QTemporaryDir dir;
  Grava(dir.filePath("001.sql"),
        "Versao=1\n/*FIREBIRD\nCREATE TABLE a (x INT);\n/*FIREBIRD\nFALHA;\n/*FIREBIRD\nSELECT 3;\n");
  Grava(dir.filePath("002.sql"), "Versao=2\n/*FIREBIRD\nSELECT 4;\n");
  Ambiente a;
  a.falharEm = "FALHA";
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", a.amb()), TResultadoScripts::Falhou);
  QCOMPARE(a.enviados, QStringList{"CREATE TABLE a (x INT);"});
  QCOMPARE(a.erros, QStringList{"Table unknown TB_NADA"});
  QVERIFY(a.sucessos.isEmpty());
  // The file and the later one stay for the next login.
  QVERIFY(QFile::exists(dir.filePath("001.sql")));
  QVERIFY(QFile::exists(dir.filePath("002.sql")));

  // Next login, the server fixed: the block already run is not sent again.
  Ambiente b;
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", b.amb()), TResultadoScripts::Executado);
  QCOMPARE(b.enviados, (QStringList{"FALHA;", "SELECT 3;", "SELECT 4;"}));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

// An empty folder and a missing one both give Nenhum without asking anything.
void TstScriptAtualizacao::semScripts()
{
  QTemporaryDir dir;
  Ambiente a;
  QCOMPARE(ExecutaScriptsPendentes(dir.path(), "FIREBIRD", a.amb()), TResultadoScripts::Nenhum);
  QCOMPARE(ExecutaScriptsPendentes(dir.filePath("nao-existe"), "FIREBIRD", a.amb()),
           TResultadoScripts::Nenhum);
  QCOMPARE(a.perguntas, 0);
}

QTEST_APPLESS_MAIN(TstScriptAtualizacao)
#include "tst_scriptatualizacao.moc"
