/*
 * Reads and writes the workstation settings in zelm.ini. Every accessor opens a fresh IniFile
 * through Abre, so a path set by DefineArquivo applies to the next call and nothing is cached
 * between calls. Margins are kept per orientation under prefixed keys. The proxy password passes
 * through the proxy cipher, Windows-1252 bytes and hexadecimal digits on its way into the file,
 * and back again on the way out.
 */
#include "framework/Configuracao.h"

#include "framework/EncryptIt.h"
#include "framework/Windows1252.h"

#include <QCoreApplication>
#include <QDir>

namespace Configuracao {

namespace {

QString &arquivoDefinido()
{
    // Stays empty until DefineArquivo is called; an empty value selects the file in the program's
    // folder.
    static QString caminho;
    return caminho;
}

QString le(const QString &secao, const QString &chave, const QString &padrao = QString())
{
    return Abre().readString(secao, chave, padrao);
}

void grava(const QString &secao, const QString &chave, const QString &valor)
{
    Abre().writeString(secao, chave, valor);
}

// Prefixes the margin keys, e.g. Paisagem_Topo or Retrato_Base.
QString prefixo(Orientacao orientacao)
{
    return orientacao == Orientacao::Paisagem ? QStringLiteral("Paisagem_") : QStringLiteral("Retrato_");
}

} // namespace

QString Arquivo()
{
    if (!arquivoDefinido().isEmpty())
        return arquivoDefinido();
    // applicationDirPath needs the QCoreApplication object to exist already, so this path cannot
    // be resolved before the application starts.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zelm.ini"));
}

void DefineArquivo(const QString &caminho)
{
    arquivoDefinido() = caminho;
}

QString LeServidor(const QString &padrao) { return le(SecaoZELM, ChaveServer, padrao); }
void GravaServidor(const QString &servidor) { grava(SecaoZELM, ChaveServer, servidor); }
QString LeUltimoAcesso() { return le(SecaoZELM, ChaveUltimoAcesso); }
void GravaUltimoAcesso(const QString &login) { grava(SecaoZELM, ChaveUltimoAcesso, login); }
// Only the exact, case-sensitive value Sim counts; an absent key or any other text reads as false.
bool LePrimeiraExecucao() { return le(SecaoZELM, ChavePrimeiraExecucao) == PrimeiraExecucaoSim; }
// The key is deleted rather than rewritten, so every later read gives false.
void ApagaPrimeiraExecucao() { Abre().deleteKey(SecaoZELM, ChavePrimeiraExecucao); }
QString LeImagens() { return le(SecaoZELM, ChaveImagens); }
void GravaImagens(const QString &pasta) { grava(SecaoZELM, ChaveImagens, pasta); }
QString LeEspecificacao() { return le(SecaoZELM, ChaveEspecificacao); }
void GravaEspecificacao(const QString &pasta) { grava(SecaoZELM, ChaveEspecificacao, pasta); }
QString LeDirDic() { return le(SecaoZELM, ChaveDirDic); }
void GravaDirDic(const QString &pasta) { grava(SecaoZELM, ChaveDirDic, pasta); }

bool LeAutoUpdate(bool padrao) { return Abre().readBool(SecaoUpdate, ChaveAutoUpdate, padrao); }
void GravaAutoUpdate(bool ligado) { Abre().writeBool(SecaoUpdate, ChaveAutoUpdate, ligado); }
QString LeUpdateType() { return le(SecaoUpdate, ChaveUpdateType); }
void GravaUpdateType(const QString &tipo) { grava(SecaoUpdate, ChaveUpdateType, tipo); }
QString LeLocalDir() { return le(SecaoUpdate, ChaveLocalDir); }
void GravaLocalDir(const QString &pasta) { grava(SecaoUpdate, ChaveLocalDir, pasta); }
QString LeFileInf() { return le(SecaoUpdate, ChaveFileInf); }
void GravaFileInf(const QString &nome) { grava(SecaoUpdate, ChaveFileInf, nome); }
QString LeUrl() { return le(SecaoUpdate, ChaveUrl); }
void GravaUrl(const QString &url) { grava(SecaoUpdate, ChaveUrl, url); }
QString LeProxyServer() { return le(SecaoUpdate, ChaveProxyServer); }
void GravaProxyServer(const QString &servidor) { grava(SecaoUpdate, ChaveProxyServer, servidor); }
// An absent key reads as 0.
int LeProxyPort() { return Abre().readInteger(SecaoUpdate, ChaveProxyPort, 0); }
void GravaProxyPort(int porta) { Abre().writeInteger(SecaoUpdate, ChaveProxyPort, porta); }
QString LeProxyUsername() { return le(SecaoUpdate, ChaveProxyUsername); }
void GravaProxyUsername(const QString &usuario) { grava(SecaoUpdate, ChaveProxyUsername, usuario); }

QString LeProxyPassword()
{
    const QString guardada = le(SecaoUpdate, ChaveProxyPassword);
    // fromHex skips characters that are not hexadecimal digits, so re-encoding the result and
    // comparing it with the stored text is what separates real hexadecimal from anything else;
    // e.g. a stored ABC re-encodes as 0abc and fails the test.
    const QByteArray cifrada = QByteArray::fromHex(guardada.toLatin1());
    // Only an even run of hexadecimal digits is ours; anything else was put
    // there by hand and is taken as the scrambled text itself.
    if (cifrada.toHex().compare(guardada.toLatin1(), Qt::CaseInsensitive) != 0)
        return DecifraSenhaProxy(guardada);
    // The decoded bytes are Windows-1252 text and are turned back into a string before the cipher
    // is undone.
    return DecifraSenhaProxy(DeWindows1252(cifrada));
}

void GravaProxyPassword(const QString &senha)
{
    // Cipher, then Windows-1252 bytes, then upper-case hexadecimal, the reverse of
    // LeProxyPassword; the reader compares hexadecimal without regard to case, so either case
    // reads back.
    grava(SecaoUpdate, ChaveProxyPassword,
          QString::fromLatin1(ParaWindows1252(CifraSenhaProxy(senha)).toHex().toUpper()));
}

Margens LeMargens(Orientacao orientacao)
{
    // One IniFile serves all four reads, and each missing key falls back to MargemPadrao on its
    // own; a file holding only Topo still gives 6.35 for the other three.
    const IniFile ini = Abre();
    const QString p = prefixo(orientacao);
    Margens m;
    m.topo = ini.readFloat(SecaoMargem, p + QStringLiteral("Topo"), MargemPadrao);
    m.esquerda = ini.readFloat(SecaoMargem, p + QStringLiteral("Esquerda"), MargemPadrao);
    m.direita = ini.readFloat(SecaoMargem, p + QStringLiteral("Direita"), MargemPadrao);
    m.base = ini.readFloat(SecaoMargem, p + QStringLiteral("Base"), MargemPadrao);
    return m;
}

void GravaMargens(Orientacao orientacao, const Margens &margens)
{
    // Only the four keys of the given orientation are written; the other orientation's keys stay
    // as they are.
    IniFile ini = Abre();
    const QString p = prefixo(orientacao);
    ini.writeFloat(SecaoMargem, p + QStringLiteral("Topo"), margens.topo);
    ini.writeFloat(SecaoMargem, p + QStringLiteral("Esquerda"), margens.esquerda);
    ini.writeFloat(SecaoMargem, p + QStringLiteral("Direita"), margens.direita);
    ini.writeFloat(SecaoMargem, p + QStringLiteral("Base"), margens.base);
}

} // namespace Configuracao
