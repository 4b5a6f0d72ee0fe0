/*
 * Scrambles bytes with a running 16-bit key. Each output byte is the input byte XORed with the
 * key's high byte, and the key is then advanced from the scrambled byte, so the same key both
 * scrambles and restores. Thin wrappers apply this to byte arrays and to whole files. The
 * three-pass forms chain one pass per key, and the password forms do it on the Windows-1252 bytes
 * of a string.
 */
#include "framework/EncryptIt.h"

#include "framework/Windows1252.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {

uint16_t proximaChave(uint16_t chave, uint8_t cifrado)
{
    // The sum is taken in 32 bits and cut back to 16 bits at the end.
    return static_cast<uint16_t>((static_cast<uint32_t>(chave) + cifrado) * C1 + C2);
}

QByteArray processa(const QByteArray &entrada, uint16_t chave, bool cifrando)
{
    // The output is the same length as the input, which the file writer's size check relies on.
    QByteArray saida(entrada.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        const auto b = static_cast<uint8_t>(entrada[i]);
        const auto s = static_cast<uint8_t>(b ^ (chave >> 8));
        saida[i] = static_cast<char>(s);
        // The key always advances with the scrambled byte.
        chave = proximaChave(chave, cifrando ? s : b);
    }
    return saida;
}

void processaArquivo(const QString &origem, const QString &destino, uint16_t chave, bool cifrando)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                .arg(origem, entrada.errorString()).toStdString());
    const QByteArray dados = entrada.readAll();
    entrada.close();

    // QSaveFile replaces the destination only on commit, so a failed write leaves any existing
    // file untouched.
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)
        || saida.write(processa(dados, chave, cifrando)) != dados.size()
        || !saida.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                .arg(destino, saida.errorString()).toStdString());
}

} // namespace

QByteArray CifraTexto(const QByteArray &texto, uint16_t chave)
{
    return processa(texto, chave, true);
}

QByteArray DecifraTexto(const QByteArray &texto, uint16_t chave)
{
    return processa(texto, chave, false);
}

void CifraArquivo(const QString &origem, const QString &destino, uint16_t chave)
{
    processaArquivo(origem, destino, chave, true);
}

void DecifraArquivo(const QString &origem, const QString &destino, uint16_t chave)
{
    processaArquivo(origem, destino, chave, false);
}

QByteArray CifraTresPassos(const QByteArray &texto, const ChavesTresPassos &chaves)
{
    QByteArray r = texto;
    // Each key is the starting key of one pass over the previous pass's output.
    for (uint8_t chave : chaves)
        r = CifraTexto(r, chave);
    return r;
}

QByteArray DecifraTresPassos(const QByteArray &texto, const ChavesTresPassos &chaves)
{
    QByteArray r = texto;
    // Keys are applied in reverse, undoing the last pass first.
    for (auto it = chaves.rbegin(); it != chaves.rend(); ++it)
        r = DecifraTexto(r, *it);
    return r;
}

QString CifraSenhaUsuario(const QString &senha)
{
    return DeWindows1252(CifraTresPassos(ParaWindows1252(senha), ChavesSenhaUsuario));
}

QString DecifraSenhaUsuario(const QString &cifrada)
{
    return DeWindows1252(DecifraTresPassos(ParaWindows1252(cifrada), ChavesSenhaUsuario));
}

QString CifraSenhaProxy(const QString &senha)
{
    return DeWindows1252(CifraTresPassos(ParaWindows1252(senha), ChavesSenhaProxy));
}

QString DecifraSenhaProxy(const QString &cifrada)
{
    return DeWindows1252(DecifraTresPassos(ParaWindows1252(cifrada), ChavesSenhaProxy));
}
