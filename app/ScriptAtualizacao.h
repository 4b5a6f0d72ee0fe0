#pragma once
// Data-base update scripts waiting in "../scripts/" beside the program's
// folder: reading them and running their blocks of the current data base
// kind through the server, one call per block.

#include <QString>
#include <QStringList>
#include <functional>

// The value of the "Versao=..." line (name compared without case), or empty.
QString VersaoScript(const QStringList& linhas);

// The lines of a script file; a file that is not valid UTF-8 is read as Latin-1.
QStringList LinhasScript(const QByteArray& conteudo);

// What the runner needs from the program around it.
struct TAmbienteScripts {
  // True when the version is recorded as applied; empty when the record of
  // applied scripts could not be read (every script is then pending).
  std::function<bool(const QString& versao)> JaAplicado;
  // The one question before the first pending script; true for Yes.
  std::function<bool()> ConfirmaExecucao;
  // Sends one block; throws std::exception with the server's message when it fails.
  std::function<void(const QString& bloco)> ExecutaBloco;
  // Wait dialog: start with a caption line and a bar of the given size,
  // change the caption, step the bar, close it.
  std::function<void(const QString& legenda, int maximo)> IniciaProgresso;
  std::function<void(const QString& legenda, bool passo)> Progresso;
  std::function<void()> TerminaProgresso;
  std::function<void(const QString& mensagem)> MostraErro;
  std::function<void(const QString& mensagem)> MostraSucesso;
};

enum class TResultadoScripts { Nenhum, Recusado, Executado, Falhou };

// Runs the pending "*.sql" of pasta in name order. A script already recorded
// is deleted unrun. A block that fails stops the run: the file stays for the
// next login with the count of its blocks already run kept beside it (file
// name + ".progresso"), so those blocks are not sent again.
TResultadoScripts ExecutaScriptsPendentes(const QString& pasta, const QString& tipoBancoDados,
                                          const TAmbienteScripts& amb);
