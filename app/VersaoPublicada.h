#pragma once
// The published version in the version file of the update check: the rest,
// from its tenth character on, of the first line whose first eight characters
// are "#version" (the ninth is a separator).

#include <QString>
#include <QStringList>

// versaoAtual when no line carries a version.
QString VersaoPublicada(const QStringList& linhas, const QString& versaoAtual);

// Reads the file; an unreadable or missing file gives versaoAtual (no new
// version), so a bad network folder never stops the program.
QString VersaoPublicadaArquivo(const QString& arquivo, const QString& versaoAtual);
