/*
 * Finds the published version among lines read from a file, and gives back the caller's current
 * version when no "#version" line exists or the file cannot be opened.
 */
#include "app/VersaoPublicada.h"

#include <QFile>
#include <QTextStream>

QString VersaoPublicada(const QStringList& linhas, const QString& versaoAtual)
{
  for (const QString& linha : linhas) {
    if (linha.left(8) == QLatin1String("#version"))
      return linha.mid(9);
  }
  return versaoAtual;
}

QString VersaoPublicadaArquivo(const QString& arquivo, const QString& versaoAtual)
{
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    return versaoAtual;
  QStringList linhas;
  QTextStream in(&f);
  while (!in.atEnd())
    linhas << in.readLine();
  return VersaoPublicada(linhas, versaoAtual);
}
