/*
 * Runs the pending SQL update scripts found in a folder, in name order, and resumes after a
 * failure. ExecutaScriptsPendentes decodes each .sql file with LinhasScript. It deletes scripts
 * whose "Versao=" value JaAplicado accepts, and asks once for confirmation before the first script
 * that must run. ExecutaScript then feeds that script's blocks to the TAmbienteScripts callbacks.
 * The number of blocks already run is kept in a ".progresso" file beside the script, and both
 * files are deleted once the script succeeds.
 */
#include "app/ScriptAtualizacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <exception>

QString VersaoScript(const QStringList& linhas)
{
  for (const QString& linha : linhas) {
    const int igual = linha.indexOf(QLatin1Char('='));
    // The key is matched ignoring case, and the value is everything after the first "=" without
    // trimming, so "versao=1.2" gives "1.2".
    if (igual >= 0 && linha.left(igual).compare(QLatin1String("Versao"), Qt::CaseInsensitive) == 0)
      return linha.mid(igual + 1);
  }
  return QString();
}

QStringList LinhasScript(const QByteArray& conteudo)
{
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString texto = utf8.decode(conteudo);
  // Content that is not valid UTF-8 is read again as Latin-1.
  if (utf8.hasError())
    texto = QString::fromLatin1(conteudo);
  if (texto.isEmpty())
    return {};
  static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
  QStringList linhas = texto.split(quebra);
  // The text is not empty here, so last() has an entry; "a\nb\n" splits into "a", "b", "" and
  // keeps only "a", "b".
  if (linhas.last().isEmpty())  // the break that ends the last line
    linhas.removeLast();
  return linhas;
}

namespace {

QString ArquivoProgresso(const QString& script)
{
  return script + QStringLiteral(".progresso");
}

int BlocosJaExecutados(const QString& script)
{
  QFile f(ArquivoProgresso(script));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  // A missing or unreadable file, or text that is not a number, counts as zero blocks done.
  return QString::fromLatin1(f.readAll()).trimmed().toInt();
}

void GravaProgresso(const QString& script, int blocos)
{
  QFile f(ArquivoProgresso(script));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(QByteArray::number(blocos));
}

// Walks one script; false when a block failed (its message already shown).
bool ExecutaScript(const QString& caminho, const QStringList& linhas, const QString& tipo,
                   const TAmbienteScripts& amb)
{
  const QString nome = QFileInfo(caminho).fileName();
  const int total = linhas.size();
  const QString cabecalho = QStringLiteral("/*") + tipo;
  auto texto = [&](const char* verbo, int i) {
    return QString::fromUtf8(verbo) + QStringLiteral(" <") + nome + QStringLiteral("> linha ")
        + QString::number(i) + QStringLiteral(" de ") + QString::number(total)
        + QStringLiteral("...");
  };
  amb.IniciaProgresso(texto("Carregando script", 0), total);

  const int jaExecutados = BlocosJaExecutados(caminho);
  int bloco = 0;
  int i = 0;
  while (i < total) {
    if (!linhas[i].startsWith(cabecalho)) {
      ++i;
      amb.Progresso(texto("Executando o script", i), true);
      continue;
    }
    QStringList corpo;
    ++i;
    amb.Progresso(texto("Carregando script", i), true);
    while (i < total && !linhas[i].startsWith(QLatin1String("/*"))) {
      corpo << linhas[i];
      ++i;
      amb.Progresso(texto("Carregando script", i), true);
    }
    // Empty blocks are not numbered, so the stored count only covers blocks that ran.
    if (corpo.isEmpty())
      continue;
    ++bloco;
    // With a stored count of 2, the first two nonempty blocks are skipped on a rerun.
    if (bloco <= jaExecutados)
      continue;
    amb.Progresso(texto("Executando script", i), false);
    try {
      amb.ExecutaBloco(corpo.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
      // Saves the number of blocks before the failed one, so the next run starts again at that
      // block.
      GravaProgresso(caminho, bloco - 1);
      amb.TerminaProgresso();
      amb.MostraErro(QString::fromUtf8(e.what()));
      return false;
    }
  }
  return true;
}

}  // namespace

TResultadoScripts ExecutaScriptsPendentes(const QString& pasta, const QString& tipoBancoDados,
                                          const TAmbienteScripts& amb)
{
  const QDir dir(pasta);
  const QStringList arquivos =
      dir.entryList({QStringLiteral("*.sql")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDir::Name);
  if (arquivos.isEmpty()) {
    amb.TerminaProgresso();
    return TResultadoScripts::Nenhum;
  }

  bool perguntou = false;
  for (const QString& arquivo : arquivos) {
    const QString caminho = dir.filePath(arquivo);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    const QStringList linhas = LinhasScript(f.readAll());
    f.close();

    // When JaAplicado is not set, every script runs.
    if (amb.JaAplicado && amb.JaAplicado(VersaoScript(linhas))) {
      QFile::remove(caminho);
      QFile::remove(ArquivoProgresso(caminho));
      continue;
    }
    if (!perguntou) {
      perguntou = true;
      if (!amb.ConfirmaExecucao())
        return TResultadoScripts::Recusado;
    }
    if (!ExecutaScript(caminho, linhas, tipoBancoDados, amb))
      return TResultadoScripts::Falhou;
    QFile::remove(caminho);
    QFile::remove(ArquivoProgresso(caminho));
  }

  amb.TerminaProgresso();
  // No script needed running: each was already applied or could not be opened.
  if (!perguntou)
    return TResultadoScripts::Nenhum;
  amb.MostraSucesso(QStringLiteral("A atualização foi executada com sucesso. Bom Trabalho!"));
  return TResultadoScripts::Executado;
}
