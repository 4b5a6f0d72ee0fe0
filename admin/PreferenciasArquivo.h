#pragma once

#include "framework/Configuracao.h"

#include <QString>

// What the preferences window shows of zelm.ini: the update settings, the
// working folders and the report margins.
struct PreferenciasArquivo
{
    bool autoUpdate = true;
    bool updateLocal = false; // "Rede Local"; otherwise "Internet"
    QString fileInf;
    QString localDir;
    QString url;
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUsername;
    QString proxyPassword; // in clear text
    QString dirDic;
    QString especificacao;
    QString imagens;
    Configuracao::Margens retrato;
    Configuracao::Margens paisagem;

    bool operator==(const PreferenciasArquivo &) const = default;
};

// Reads the file with the preferences window's defaults (automatic updates
// on, margins 6.35).
PreferenciasArquivo LePreferenciasArquivo();

// Writes every key, whatever changed. The proxy port is the spin's value
// rounded to an integer.
void GravaPreferenciasArquivo(const PreferenciasArquivo &p);
