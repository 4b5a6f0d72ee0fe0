#pragma once

#include "framework/IniFile.h"

#include <QString>

// The workstation's settings in zelm.ini beside the program. Every reader
// and writer opens the file, does its work and lets it go: no copy is kept,
// so what one window writes the next reader sees.
namespace Configuracao {

inline const QString SecaoZELM = QStringLiteral("ZELM");
inline const QString SecaoUpdate = QStringLiteral("UPDATE");
inline const QString SecaoMargem = QStringLiteral("MARGEM");

inline const QString ChaveServer = QStringLiteral("Server");
inline const QString ChaveUltimoAcesso = QStringLiteral("UltimoAcesso");
inline const QString ChavePrimeiraExecucao = QStringLiteral("PrimeiraExecução");
inline const QString ChaveImagens = QStringLiteral("IMAGENS");
inline const QString ChaveEspecificacao = QStringLiteral("Especificacao");
inline const QString ChaveDirDic = QStringLiteral("DirDic");
inline const QString ChaveAutoUpdate = QStringLiteral("AutoUpdate");
inline const QString ChaveUpdateType = QStringLiteral("UpdateType");
inline const QString ChaveLocalDir = QStringLiteral("LocalDir");
inline const QString ChaveFileInf = QStringLiteral("FileInf");
inline const QString ChaveUrl = QStringLiteral("url");
inline const QString ChaveProxyServer = QStringLiteral("ProxyServer");
inline const QString ChaveProxyPort = QStringLiteral("ProxyPort");
inline const QString ChaveProxyUsername = QStringLiteral("ProxyUsername");
inline const QString ChaveProxyPassword = QStringLiteral("ProxyPassword");

inline const QString ServidorPadrao = QStringLiteral("localhost");
inline const QString PrimeiraExecucaoSim = QStringLiteral("Sim");
inline const QString UpdateTypeLocal = QStringLiteral("Local");
inline const QString UpdateTypeInternet = QStringLiteral("Internet");
inline constexpr double MargemPadrao = 6.35; // millimetres

// The program's folder + "/zelm.ini".
QString Arquivo();
// Tests point the configuration at a file of their own; an empty name goes
// back to the program's file.
void DefineArquivo(const QString &caminho);
inline IniFile Abre() { return IniFile(Arquivo()); }

// [ZELM]
// The login road reads with "localhost"; the login dialog passes the
// computer name in upper case.
QString LeServidor(const QString &padrao = ServidorPadrao);
void GravaServidor(const QString &servidor);
QString LeUltimoAcesso();
void GravaUltimoAcesso(const QString &login);
// True when PrimeiraExecução holds "Sim".
bool LePrimeiraExecucao();
void ApagaPrimeiraExecucao();
QString LeImagens();
void GravaImagens(const QString &pasta);
QString LeEspecificacao();
void GravaEspecificacao(const QString &pasta);
QString LeDirDic();
void GravaDirDic(const QString &pasta);

// [UPDATE]
// The version check reads with false, the preferences window with true.
bool LeAutoUpdate(bool padrao);
void GravaAutoUpdate(bool ligado);
QString LeUpdateType();
void GravaUpdateType(const QString &tipo);
QString LeLocalDir();
void GravaLocalDir(const QString &pasta);
QString LeFileInf();
void GravaFileInf(const QString &nome);
QString LeUrl();
void GravaUrl(const QString &url);
QString LeProxyServer();
void GravaProxyServer(const QString &servidor);
int LeProxyPort();
void GravaProxyPort(int porta);
QString LeProxyUsername();
void GravaProxyUsername(const QString &usuario);
// In clear text; the file holds it scrambled (three passes with the proxy
// keys) and written as hexadecimal digits, which any INI line can hold.
QString LeProxyPassword();
void GravaProxyPassword(const QString &senha);

// [MARGEM]: report margins in millimetres.
enum class Orientacao { Retrato, Paisagem };
struct Margens
{
    double topo = MargemPadrao;
    double esquerda = MargemPadrao;
    double direita = MargemPadrao;
    double base = MargemPadrao;
    bool operator==(const Margens &) const = default;
};
Margens LeMargens(Orientacao orientacao);
void GravaMargens(Orientacao orientacao, const Margens &margens);

} // namespace Configuracao
