/*
 * Tests the preferences kept in the ini file. Each test points the module at a new temporary file.
 * The slots check the window defaults when the file is missing, a full round trip of every field,
 * that defaults are written too, that unrelated keys survive a write, and how the update type is
 * read back.
 */
#include "admin/PreferenciasArquivo.h"
#include "framework/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Configuracao;

class TstPreferenciasArquivo : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A new temporary directory per test keeps each test's file apart. cleanup clears the path
        // before the directory is removed.
        m_dir = std::make_unique<QTemporaryDir>();
        m_arquivo = m_dir->filePath(QStringLiteral("zelm.ini"));
        DefineArquivo(m_arquivo);
    }
    void cleanup()
    {
        DefineArquivo(QString());
        m_dir.reset();
    }

    void semArquivoValemOsPadroesDaJanela()
    {
        const PreferenciasArquivo p = LePreferenciasArquivo();
        QVERIFY(p.autoUpdate);
        QVERIFY(!p.updateLocal);
        QCOMPARE(p.proxyPort, 0);
        QCOMPARE(p.retrato, Margens{});
        QCOMPARE(p.paisagem, Margens{});
        QCOMPARE(p.retrato.topo, 6.35);
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(m_arquivo));
    }

    void tudoAtravessaEGravaCadaChave()
    {
        PreferenciasArquivo p;
        p.autoUpdate = false;
        p.updateLocal = true;
        p.fileInf = QStringLiteral("versao.inf");
        p.localDir = QStringLiteral("/mnt/rede/zelm/");
        p.url = QStringLiteral("http://exemplo/versao");
        p.proxyServer = QStringLiteral("proxy.local");
        p.proxyPort = 3128;
        p.proxyUsername = QStringLiteral("joão");
        // Blanks, quotes, an equals sign and a semicolon check that the password survives both the
        // ini format and the scramble.
        p.proxyPassword = QStringLiteral(" s=e;n\"h a ");
        p.dirDic = QStringLiteral("/dic");
        p.especificacao = QStringLiteral("/esp");
        p.imagens = QStringLiteral("/img");
        p.retrato = {10.5, 7.25, 6.0, 12.1};
        p.paisagem = {1.0, 2.0, 3.3, 4.4};
        GravaPreferenciasArquivo(p);
        // The whole struct compares equal after a write and a read, so every field reaches the
        // file and comes back.
        QCOMPARE(LePreferenciasArquivo(), p);

        IniFile ini(m_arquivo);
        // Nine update keys, and eight margins: four per orientation.
        QCOMPARE(ini.readSection(SecaoUpdate).size(), 9);
        QCOMPARE(ini.readSection(SecaoMargem).size(), 8);
        QCOMPARE(ini.readString(SecaoUpdate, ChaveUpdateType), QStringLiteral("Local"));
        // The proxy password is never written in clear.
        QVERIFY(!ini.readString(SecaoUpdate, ChaveProxyPassword).contains(QLatin1String("n\"h")));
    }

    // Every key is written, also those that hold their defaults.
    void padroesTambemSaoGravados()
    {
        GravaPreferenciasArquivo(PreferenciasArquivo{});
        IniFile ini(m_arquivo);
        for (const QString &k : {ChaveAutoUpdate, ChaveUpdateType, ChaveFileInf, ChaveLocalDir, ChaveUrl,
                                 ChaveProxyServer, ChaveProxyPort, ChaveProxyUsername, ChaveProxyPassword})
            QVERIFY2(ini.valueExists(SecaoUpdate, k), qPrintable(k));
        for (const QString &k : {ChaveDirDic, ChaveEspecificacao, ChaveImagens})
            QVERIFY2(ini.valueExists(SecaoZELM, k), qPrintable(k));
        QCOMPARE(ini.readString(SecaoUpdate, ChaveUpdateType), QStringLiteral("Internet"));
        QCOMPARE(ini.readBool(SecaoUpdate, ChaveAutoUpdate, false), true);
        // With every key holding its default, reading gives back the default struct.
        QCOMPARE(LePreferenciasArquivo(), PreferenciasArquivo{});
    }

    void outrasChavesFicam()
    {
        IniFile ini(m_arquivo);
        ini.writeString(SecaoZELM, ChaveServer, QStringLiteral("servidor1"));
        ini.writeString(SecaoZELM, ChaveUltimoAcesso, QStringLiteral("maria"));
        GravaPreferenciasArquivo(PreferenciasArquivo{});
        // Writing the preferences must leave the server and last-access keys of the same section
        // untouched.
        QCOMPARE(LeServidor(), QStringLiteral("servidor1"));
        QCOMPARE(LeUltimoAcesso(), QStringLiteral("maria"));
    }

    // Any UpdateType other than "Local" is the internet mode.
    void tipoDeAtualizacao_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<bool>("local");
        QTest::newRow("Local") << "Local" << true;
        QTest::newRow("Internet") << "Internet" << false;
        // Only the exact "Local" selects the local mode; in lower case it reads as internet.
        QTest::newRow("local in lower case") << "local" << false;
        QTest::newRow("anything") << "FTP" << false;
    }
    void tipoDeAtualizacao()
    {
        QFETCH(QString, gravado);
        QFETCH(bool, local);
        // The raw text is written straight to the key, so values the window never writes can be
        // tried.
        GravaUpdateType(gravado);
        QCOMPARE(LePreferenciasArquivo().updateLocal, local);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_arquivo;
};

QTEST_GUILESS_MAIN(TstPreferenciasArquivo)
#include "tst_preferenciasarquivo.moc"
