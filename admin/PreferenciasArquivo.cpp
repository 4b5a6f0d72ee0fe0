/*
 * Reads and writes the file-backed preferences as a whole PreferenciasArquivo through the
 * Configuracao key functions. Before a save, GravaPreferenciasArquivo snapshots the file with
 * CopiaDoArquivo. If any single key write throws, it puts the snapshot back and rethrows the
 * error.
 */
#include "admin/PreferenciasArquivo.h"

#include <QFile>
#include <QSaveFile>

using namespace Configuracao;

namespace {

// Every key is its own write; should one of them fail, the file goes back
// to what it held before, so a save never leaves it half-written.
struct CopiaDoArquivo
{
    CopiaDoArquivo()
    {
        QFile f(Arquivo());
        existia = f.exists();
        if (existia && f.open(QIODevice::ReadOnly))
            conteudo = f.readAll();
    }
    void restaura() const
    {
        // If the file did not exist before the save, restoring means removing whatever the save
        // created.
        if (!existia) {
            QFile::remove(Arquivo());
            return;
        }
        // QSaveFile replaces the file only on commit, so a write that fails here leaves the
        // current file as it is.
        QSaveFile f(Arquivo());
        if (f.open(QIODevice::WriteOnly)) {
            f.write(conteudo);
            f.commit();
        }
    }
    bool existia = false;
    QByteArray conteudo;
};

void GravaTodas(const PreferenciasArquivo &p)
{
    GravaAutoUpdate(p.autoUpdate);
    // The boolean is stored as one of the two update-type constants, which LePreferenciasArquivo
    // compares against UpdateTypeLocal.
    GravaUpdateType(p.updateLocal ? UpdateTypeLocal : UpdateTypeInternet);
    GravaFileInf(p.fileInf);
    GravaLocalDir(p.localDir);
    GravaUrl(p.url);
    GravaProxyServer(p.proxyServer);
    GravaProxyPort(p.proxyPort);
    GravaProxyUsername(p.proxyUsername);
    GravaProxyPassword(p.proxyPassword);
    GravaDirDic(p.dirDic);
    GravaEspecificacao(p.especificacao);
    GravaImagens(p.imagens);
    GravaMargens(Orientacao::Retrato, p.retrato);
    GravaMargens(Orientacao::Paisagem, p.paisagem);
}

} // namespace

PreferenciasArquivo LePreferenciasArquivo()
{
    PreferenciasArquivo p;
    p.fileInf = LeFileInf();
    p.url = LeUrl();
    p.localDir = LeLocalDir();
    p.proxyServer = LeProxyServer();
    p.proxyPort = LeProxyPort();
    p.proxyUsername = LeProxyUsername();
    p.proxyPassword = LeProxyPassword();
    p.updateLocal = LeUpdateType() == UpdateTypeLocal;
    // The true passed here is the default used when the key is absent.
    p.autoUpdate = LeAutoUpdate(true);
    p.dirDic = LeDirDic();
    p.especificacao = LeEspecificacao();
    p.imagens = LeImagens();
    p.retrato = LeMargens(Orientacao::Retrato);
    p.paisagem = LeMargens(Orientacao::Paisagem);
    return p;
}

void GravaPreferenciasArquivo(const PreferenciasArquivo &p)
{
    // The snapshot is taken before the first key is written.
    const CopiaDoArquivo antes;
    try {
        GravaTodas(p);
    } catch (...) {
        antes.restaura();
        // The error still reaches the caller after the restore.
        throw;
    }
}
