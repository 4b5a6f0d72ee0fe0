/*
 * Builds the names of the program's own files and folders from the running executable's location.
 * It also swaps in a waiting newer copy of a helper program.
 */
#include "app/ArquivosPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

QString PastaPrograma()
{
  QString p = QCoreApplication::applicationDirPath();
  // The trailing slash lets callers append a file name directly.
  if (!p.endsWith(QLatin1Char('/')))
    p += QLatin1Char('/');
  return p;
}

QString ArquivoPrograma()
{
  return QCoreApplication::applicationFilePath();
}

QString NomeAtualizador()
{
  return QStringLiteral("update");
}

QString NomeServidor()
{
  return QStringLiteral("zelm_svr");
}

QString ArquivoImagensFundo(const QString& programa)
{
  return programa + QStringLiteral(".dat");
}

QString ArquivoAjuda(const QString& pastaPrograma)
{
  // cleanPath resolves the "..", so the result names a folder beside the program folder.
  return QDir::cleanPath(pastaPrograma + QStringLiteral("/../help/ZELM.chm"));
}

QString PastaScripts(const QString& pastaPrograma)
{
  return QDir::cleanPath(pastaPrograma + QStringLiteral("/../scripts")) + QLatin1Char('/');
}

bool TrocaArquivoNovo(const QString& pasta, const QString& nome)
{
  namespace fs = std::filesystem;
  // The std::error_code overloads report failures through ec instead of throwing.
  const fs::path dir(QDir(pasta).absolutePath().toStdString());
  const fs::path novo = dir / (nome.toStdString() + ".new");
  const fs::path atual = dir / nome.toStdString();
  std::error_code ec;
  // If there is no waiting copy, or checking for one fails, there is nothing to replace.
  if (!fs::is_regular_file(novo, ec))
    return false;
  // Copy beside the target first and rename over it, so a failed copy never
  // leaves the program without its updater or server.
  const fs::path temporario = dir / (nome.toStdString() + ".tmp");
  if (!fs::copy_file(novo, temporario, fs::copy_options::overwrite_existing, ec))
    return false;
  // The copy gets execute bits for owner, group and others, so the replaced program can still be
  // started.
  fs::permissions(temporario, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  // The rename replaces the old file in one step. If it fails, the temporary copy is removed and
  // the old file stays as it was.
  fs::rename(temporario, atual, ec);
  if (ec) {
    fs::remove(temporario, ec);
    return false;
  }
  // Only now is the waiting copy removed; an error while removing it still returns true.
  fs::remove(novo, ec);
  return true;
}
