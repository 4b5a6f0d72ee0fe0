/*
 * Tests IniFile and the Configuracao read and write helpers over one zelm.ini file chosen with
 * DefineArquivo. For IniFile the tests cover case-insensitive names, UTF-8 and Windows-1252 input,
 * keeping lines it does not touch, number parsing, deletes and a write failure that throws. init
 * creates a fresh temporary directory and points Configuracao at a file inside it. cleanup clears
 * that path, resets both locales and deletes the directory, so each test starts with no file and
 * under the C locale. texto and escreve read and replace the raw file bytes directly, around
 * whatever IniFile does.
 */
#include "framework/Configuracao.h"
#include "framework/IniFile.h"
#include "framework/Rotinas.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

using namespace Configuracao;

class TstConfiguracao : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void iniSemArquivo();
    void iniMaiusculasMinusculas();
    void iniValoresAtravessam_data();
    void iniValoresAtravessam();
    void iniLeArquivoDoWindows();
    void iniPreservaOResto();
    void iniNumeros();
    void iniApaga();
    void iniGravacaoFalha();

    void arquivoAoLadoDoPrograma();
    void semArquivoTudoPadrao();
    void todasAsChavesAtravessam();
    void margensEmPortugues();
    void senhaProxyGuardadaCifrada();

private:
    // The directory lives on the heap so each test gets a new one in init; deleting it in cleanup
    // removes the directory and its contents.
    QTemporaryDir *m_dir = nullptr;
    QString m_arquivo;
    QString texto() const;
    void escreve(const QByteArray &conteudo) const;
};

void TstConfiguracao::init()
{
    m_dir = new QTemporaryDir;
    m_arquivo = m_dir->filePath("zelm.ini");
    DefineArquivo(m_arquivo);
}

void TstConfiguracao::cleanup()
{
    DefineArquivo(QString());
    // margensEmPortugues changes both the Qt default locale and the C locale; both go back to C so
    // number formatting in later tests is unaffected.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
    delete m_dir;
    m_dir = nullptr;
}

QString TstConfiguracao::texto() const
{
    QFile f(m_arquivo);
    // A missing file reads as an empty string rather than failing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// WriteOnly truncates, so escreve replaces the whole file.
void TstConfiguracao::escreve(const QByteArray &conteudo) const
{
    QFile f(m_arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// Each reader returns its caller-given default when the file is absent. Deleting a key that does
// not exist must not create the file.
void TstConfiguracao::iniSemArquivo()
{
    IniFile ini(m_arquivo);
    QCOMPARE(ini.readString("ZELM", "Server", "padrão"), QString("padrão"));
    QCOMPARE(ini.readInteger("UPDATE", "ProxyPort", 7), 7);
    QCOMPARE(ini.readBool("UPDATE", "AutoUpdate", true), true);
    QCOMPARE(ini.readFloat("MARGEM", "Retrato_Topo", 6.35), 6.35);
    QVERIFY(!ini.sectionExists("ZELM"));
    ini.deleteKey("ZELM", "x"); // nothing to delete: no file created
    QVERIFY(!QFile::exists(m_arquivo));
}

// Sections and keys match ignoring case. Writing with a new spelling replaces the value and stores
// the key as most recently written, while the section keeps its first spelling, ZELM.
void TstConfiguracao::iniMaiusculasMinusculas()
{
    IniFile ini(m_arquivo);
    ini.writeString("ZELM", "PrimeiraExecução", "Sim");
    QCOMPARE(ini.readString("zelm", "PRIMEIRAEXECUÇÃO"), QString("Sim"));
    ini.writeString("Zelm", "primeiraexecução", "Não");
    QCOMPARE(ini.readSection("ZELM"), QStringList{"primeiraexecução"});
    QCOMPARE(ini.readSections(), QStringList{"ZELM"});
    // The file is UTF-8 and keeps the key as written.
    escreve("[ZELM]\nPrimeiraExecução=Sim\n");
    QCOMPARE(ini.readString("ZELM", "PrimeiraExecução"), QString("Sim"));
    ini.writeString("ZELM", "Server", "srv");
    // After the file is replaced by escreve, a write must keep the key spelled PrimeiraExecução as
    // the new file has it. This shows the object rereads the file instead of keeping the earlier
    // spelling in memory.
    QVERIFY(texto().contains(QStringLiteral("PrimeiraExecução=Sim")));
}

void TstConfiguracao::iniValoresAtravessam_data()
{
    QTest::addColumn<QString>("valor");
    QTest::newRow("simples") << "C:\\img";
    // An empty stored value must come back as "" and not as the "padrão" default.
    QTest::newRow("vazio") << "";
    QTest::newRow("brancos nas pontas") << "  pasta  ";
    QTest::newRow("aspas") << "\"entre aspas\"";
    QTest::newRow("igual e ponto e vírgula") << "a=b;c";
    QTest::newRow("colchete") << "[ZELM]";
    QTest::newRow("acentos") << "Configuração é útil";
}

void TstConfiguracao::iniValoresAtravessam()
{
    QFETCH(QString, valor);
    IniFile ini(m_arquivo);
    ini.writeString("ZELM", "Chave", valor);
    ini.writeString("ZELM", "Outra", "x");
    QCOMPARE(ini.readString("ZELM", "Chave", "padrão"), valor);
    QCOMPARE(ini.readString("ZELM", "Outra"), QString("x"));
    // Keys are listed in the order they were written.
    QCOMPARE(ini.readSection("ZELM"), (QStringList{"Chave", "Outra"}));
}

void TstConfiguracao::iniLeArquivoDoWindows()
{
    // CR LF, a BOM, blanks around names, comments and a Windows-1252 file.
    escreve("\xEF\xBB\xBF; comentário\r\n [ ZELM ] \r\n Server = host1 \r\n\r\n[UPDATE]\r\nProxyPort=8080\r\n");
    IniFile ini(m_arquivo);
    QCOMPARE(ini.readString("ZELM", "Server"), QString("host1"));
    QCOMPARE(ini.readInteger("update", "proxyport", 0), 8080);
    // These two high bytes are not valid UTF-8, so the key only matches if the reader falls back
    // to Windows-1252.
    escreve("[ZELM]\r\nPrimeiraExecu\xE7\xE3o=Sim\r\n");
    QCOMPARE(ini.readString("ZELM", "PrimeiraExecução"), QString("Sim"));
}

void TstConfiguracao::iniPreservaOResto()
{
    escreve("; mantido\n[ZELM]\nServer=a\n\n[OUTRA]\nX=1\n");
    IniFile ini(m_arquivo);
    ini.writeString("ZELM", "UltimoAcesso", "joao");
    ini.writeString("NOVA", "K", "v");
    // The new key goes at the end of its section, before the blank line that separates sections; a
    // new section is appended after a blank line; the leading comment survives.
    QCOMPARE(texto(), QString("; mantido\n[ZELM]\nServer=a\nUltimoAcesso=joao\n\n[OUTRA]\nX=1\n\n[NOVA]\nK=v\n"));
}

void TstConfiguracao::iniNumeros()
{
    IniFile ini(m_arquivo);
    // Integers accept both $ and 0x hex ($1F gives 31, 0x10 gives 16), and anything unparsable or
    // beyond 32-bit range gives the default. Floats accept a comma or a dot, but "1.234,5" with a
    // thousands separator is rejected, giving 9.
    escreve("[S]\nA=12\nB=-3\nC=$1F\nD=0x10\nE=abc\nF=99999999999\nG=1,5\nH=2.25\nI=1.234,5\nJ=True\n");
    QCOMPARE(ini.readInteger("S", "A", 0), 12);
    QCOMPARE(ini.readInteger("S", "B", 0), -3);
    QCOMPARE(ini.readInteger("S", "C", 0), 31);
    QCOMPARE(ini.readInteger("S", "D", 0), 16);
    QCOMPARE(ini.readInteger("S", "E", 5), 5);
    QCOMPARE(ini.readInteger("S", "F", 5), 5);
    QCOMPARE(ini.readFloat("S", "G", 0), 1.5);
    QCOMPARE(ini.readFloat("S", "H", 0), 2.25);
    QCOMPARE(ini.readFloat("S", "I", 9), 9.0);
    // readBool parses numerically, so 12 is true, while the text True is not a number and yields
    // the default.
    QCOMPARE(ini.readBool("S", "A", false), true);
    QCOMPARE(ini.readBool("S", "J", false), false); // not a number: the default
    ini.writeBool("S", "K", true);
    QCOMPARE(ini.readString("S", "K"), QString("1"));
    // 0.1 + 0.2 is not exactly 0.3, so an exact round trip shows writeFloat keeps enough digits.
    ini.writeFloat("S", "L", 0.1 + 0.2);
    QCOMPARE(ini.readFloat("S", "L", 0), 0.1 + 0.2);
}

void TstConfiguracao::iniApaga()
{
    IniFile ini(m_arquivo);
    ini.writeString("A", "x", "1");
    ini.writeString("A", "y", "2");
    ini.writeString("B", "z", "3");
    // Deleting a key and erasing a section both match names ignoring case, and they leave other
    // sections alone.
    ini.deleteKey("a", "X");
    QVERIFY(!ini.valueExists("A", "x"));
    QVERIFY(ini.valueExists("A", "y"));
    ini.eraseSection("a");
    QVERIFY(!ini.sectionExists("A"));
    QCOMPARE(ini.readString("B", "z"), QString("3"));
}

void TstConfiguracao::iniGravacaoFalha()
{
    IniFile ini(m_dir->filePath("sem-pasta/zelm.ini"));
    // The parent folder does not exist, so the write has to throw std::runtime_error rather than
    // fail silently.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.writeString("A", "b", "c"));
}

void TstConfiguracao::arquivoAoLadoDoPrograma()
{
    // With no path set, Arquivo() falls back to zelm.ini in the executable's directory.
    DefineArquivo(QString());
    QCOMPARE(Arquivo(), QCoreApplication::applicationDirPath() + "/zelm.ini");
}

void TstConfiguracao::semArquivoTudoPadrao()
{
    // LeServidor returns "localhost" unless the caller passes another default. The margins default
    // to 6.35, and none of these reads may create the file.
    QCOMPARE(LeServidor(), QString("localhost"));
    QCOMPARE(LeServidor("MAQUINA"), QString("MAQUINA"));
    QCOMPARE(LeUltimoAcesso(), QString());
    QCOMPARE(LePrimeiraExecucao(), false);
    QCOMPARE(LeImagens(), QString());
    QCOMPARE(LeEspecificacao(), QString());
    QCOMPARE(LeDirDic(), QString());
    QCOMPARE(LeAutoUpdate(false), false);
    QCOMPARE(LeAutoUpdate(true), true);
    QCOMPARE(LeUpdateType(), QString());
    QCOMPARE(LeLocalDir(), QString());
    QCOMPARE(LeFileInf(), QString());
    QCOMPARE(LeUrl(), QString());
    QCOMPARE(LeProxyServer(), QString());
    QCOMPARE(LeProxyPort(), 0);
    QCOMPARE(LeProxyUsername(), QString());
    QCOMPARE(LeProxyPassword(), QString());
    QCOMPARE(LeMargens(Orientacao::Retrato), (Margens{6.35, 6.35, 6.35, 6.35}));
    QCOMPARE(LeMargens(Orientacao::Paisagem), (Margens{6.35, 6.35, 6.35, 6.35}));
    QVERIFY(!QFile::exists(m_arquivo));
}

void TstConfiguracao::todasAsChavesAtravessam()
{
    GravaServidor("servidor.local");
    GravaUltimoAcesso("maria");
    GravaImagens("/dados/img");
    GravaEspecificacao("/dados/esp");
    GravaDirDic("/dados/dic");
    GravaAutoUpdate(true);
    // UpdateTypeLocal is stored and read back as the text "Local".
    GravaUpdateType(UpdateTypeLocal);
    GravaLocalDir("/rede/versao/");
    GravaFileInf("versao.inf");
    GravaUrl("http://exemplo/versao");
    GravaProxyServer("proxy.interno");
    GravaProxyPort(3128);
    GravaProxyUsername("usuário");
    GravaProxyPassword("s3nh@ çã €");
    GravaMargens(Orientacao::Retrato, {10.5, 6.35, 7.25, 12});
    GravaMargens(Orientacao::Paisagem, {1, 2.5, 3.75, 4.125});

    QCOMPARE(LeServidor(), QString("servidor.local"));
    QCOMPARE(LeUltimoAcesso(), QString("maria"));
    QCOMPARE(LeImagens(), QString("/dados/img"));
    QCOMPARE(LeEspecificacao(), QString("/dados/esp"));
    QCOMPARE(LeDirDic(), QString("/dados/dic"));
    QCOMPARE(LeAutoUpdate(false), true);
    QCOMPARE(LeUpdateType(), QString("Local"));
    QCOMPARE(LeLocalDir(), QString("/rede/versao/"));
    QCOMPARE(LeFileInf(), QString("versao.inf"));
    QCOMPARE(LeUrl(), QString("http://exemplo/versao"));
    QCOMPARE(LeProxyServer(), QString("proxy.interno"));
    QCOMPARE(LeProxyPort(), 3128);
    QCOMPARE(LeProxyUsername(), QString("usuário"));
    QCOMPARE(LeProxyPassword(), QString("s3nh@ çã €"));
    QCOMPARE(LeMargens(Orientacao::Retrato), (Margens{10.5, 6.35, 7.25, 12}));
    QCOMPARE(LeMargens(Orientacao::Paisagem), (Margens{1, 2.5, 3.75, 4.125}));

    // The first-run flag is only read and deleted by the program.
    escreve(texto().toUtf8() + "\n[ZELM]\n");
    IniFile(m_arquivo).writeString(SecaoZELM, ChavePrimeiraExecucao, "Sim");
    QCOMPARE(LePrimeiraExecucao(), true);
    ApagaPrimeiraExecucao();
    QCOMPARE(LePrimeiraExecucao(), false);
    QCOMPARE(LeServidor(), QString("servidor.local"));

    // On disk the margins go under [MARGEM] with Retrato_ and Paisagem_ prefixes and dot decimals,
    // and a true bool is written as 1.
    const QString t = texto();
    QVERIFY(t.contains("[MARGEM]\n"));
    QVERIFY(t.contains("Retrato_Topo=10.5\n"));
    QVERIFY(t.contains("Paisagem_Base=4.125\n"));
    QVERIFY(t.contains("AutoUpdate=1\n"));
}

void TstConfiguracao::margensEmPortugues()
{
    // A Brazilian machine: the file still holds '.', and reads back the same.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::setlocale(LC_ALL, "pt_BR.UTF-8");
    // Even under pt_BR the written text uses dots, and AjustaMargens by orientation returns the
    // same four values that LeMargens reads.
    GravaMargens(Orientacao::Retrato, {10.5, 6.35, 7.25, 12.75});
    GravaMargens(Orientacao::Paisagem, {0.5, 1.25, 2, 3.5});
    QVERIFY(texto().contains("Retrato_Topo=10.5\n"));
    QVERIFY(texto().contains("Retrato_Esquerda=6.35\n"));
    QCOMPARE(LeMargens(Orientacao::Retrato), (Margens{10.5, 6.35, 7.25, 12.75}));
    QCOMPARE(LeMargens(Orientacao::Paisagem), (Margens{0.5, 1.25, 2, 3.5}));
    QCOMPARE(AjustaMargens(Orientacao::Paisagem), (Margens{0.5, 1.25, 2, 3.5}));
    // A margin typed by hand with a comma is understood too.
    IniFile(m_arquivo).writeString(SecaoMargem, "Retrato_Base", "8,4");
    QCOMPARE(LeMargens(Orientacao::Retrato).base, 8.4);
}

void TstConfiguracao::senhaProxyGuardadaCifrada()
{
    // Newlines, '=', ';', brackets and quotes would all break a plain INI line, so the password is
    // stored as upper-case hex digits. For this all-ASCII password that is two digits per
    // character, and the plain word must not appear in the file.
    const QString senha = " \n\r=;[]\"' linha ";
    GravaProxyPassword(senha);
    const QString guardada = IniFile(m_arquivo).readString(SecaoUpdate, ChaveProxyPassword);
    QVERIFY(QRegularExpression("^[0-9A-F]+$").match(guardada).hasMatch());
    QCOMPARE(guardada.size(), senha.size() * 2);
    QVERIFY(!texto().contains("linha"));
    QCOMPARE(LeProxyPassword(), senha);
    // An empty password must read back as empty.
    GravaProxyPassword(QString());
    QCOMPARE(LeProxyPassword(), QString());
}

QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
