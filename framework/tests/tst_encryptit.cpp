/*
 * Tests the byte scrambling routines CifraTexto and DecifraTexto with 16-bit keys, their
 * three-pass forms over key arrays, the user and proxy password helpers, the file versions and the
 * Windows-1252 conversion. Data-driven slots take their rows from the matching _data slot. Most
 * checks are round trips, with length kept, plus how one changed byte spreads forward, why key
 * order matters, distinct key sets, and errors raised for missing files.
 */
#include "framework/EncryptIt.h"
#include "framework/Windows1252.h"

#include <QTemporaryDir>
#include <QtTest>

class TstEncryptIt : public QObject
{
    Q_OBJECT
private slots:
    void idaEVoltaDeTodosOsBytes_data();
    void idaEVoltaDeTodosOsBytes();
    void vazio();
    void umByteMudaOResto();
    void chaveAbaixoDe256PreservaPrimeiroByte();
    void tresPassos();
    void senhas_data();
    void senhas();
    void chavesDistintas();
    void arquivos_data();
    void arquivos();
    void arquivoAusente();
    void windows1252();
};

namespace {
// Returns 512 bytes, 0 to 255 twice, so each byte value is scrambled once more after the key state
// has moved on.
QByteArray todosOsBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b + b; // every byte under a second key state as well
}
} // namespace

// Covers the named keys and the edges 0, 255 and 65535.
void TstEncryptIt::idaEVoltaDeTodosOsBytes_data()
{
    QTest::addColumn<int>("chave");
    QTest::newRow("fundo") << int(ChaveArquivoFundo);
    QTest::newRow("pacote") << int(ChavePacoteBaseDados);
    QTest::newRow("0") << 0;
    QTest::newRow("255") << 255;
    QTest::newRow("65535") << 65535;
}

void TstEncryptIt::idaEVoltaDeTodosOsBytes()
{
    QFETCH(int, chave);
    const QByteArray dados = todosOsBytes();
    const QByteArray cifrado = CifraTexto(dados, static_cast<uint16_t>(chave));
    QCOMPARE(cifrado.size(), dados.size());
    // Even key 0 must change at least one byte of the 512.
    QVERIFY(cifrado != dados);
    QCOMPARE(DecifraTexto(cifrado, static_cast<uint16_t>(chave)), dados);
}

void TstEncryptIt::vazio()
{
    // Empty input gives empty output for both the byte and the password functions.
    QCOMPARE(CifraTexto(QByteArray(), 1234), QByteArray());
    QCOMPARE(DecifraTexto(QByteArray(), 1234), QByteArray());
    QCOMPARE(CifraSenhaUsuario(QString()), QString());
    QCOMPARE(DecifraSenhaProxy(QString()), QString());
}

void TstEncryptIt::umByteMudaOResto()
{
    // The key follows every scrambled byte, so one changed byte changes the
    // key for the rest of the text. A later byte keeps its value only when two
    // different keys share their high byte (about one chance in 256 a byte),
    // so a password-sized text changes from that byte on, and a long one in
    // nearly every later byte.
    const QByteArray senha("Senha#Forte-2024_çã!");
    // The long text is 17 + 512 = 529 bytes; stepping by 37 for texts over 64 bytes tries 15
    // positions, 0 to 518.
    const QByteArray longo = QByteArray("dados do pacote: ") + todosOsBytes();
    for (const QByteArray &original : {senha, longo}) {
        const QByteArray cifrado = CifraTexto(original, ChavePacoteBaseDados);
        for (qsizetype pos = 0; pos < original.size(); pos += (original.size() > 64 ? 37 : 1)) {
            QByteArray alterado = original;
            alterado[pos] = static_cast<char>(alterado[pos] ^ 0x01);
            const QByteArray outro = CifraTexto(alterado, ChavePacoteBaseDados);
            // Bytes before the change are untouched: scrambling only carries state forward.
            QCOMPARE(outro.left(pos), cifrado.left(pos));
            QVERIFY(outro[pos] != cifrado[pos]);
            qsizetype iguais = 0;
            for (qsizetype i = pos + 1; i < original.size(); ++i)
                iguais += outro[i] == cifrado[i];
            if (original == senha)
                QCOMPARE(iguais, 0);
            else
                QVERIFY2(iguais * 50 < original.size() - pos, qPrintable(QString::number(iguais)));
        }
    }
}

void TstEncryptIt::chaveAbaixoDe256PreservaPrimeiroByte()
{
    // With a key under 256 the first byte comes out unchanged, and so does the first character of
    // the three-pass user scramble.
    QCOMPARE(CifraTexto("Z", 0xAB), QByteArray("Z"));
    QCOMPARE(CifraTresPassos("Zx", ChavesSenhaUsuario)[0], 'Z');
}

void TstEncryptIt::tresPassos()
{
    const QByteArray texto = todosOsBytes();
    // Three-pass scrambling equals CifraTexto applied with the keys in array order.
    const QByteArray manual =
        CifraTexto(CifraTexto(CifraTexto(texto, ChavesSenhaProxy[0]), ChavesSenhaProxy[1]), ChavesSenhaProxy[2]);
    QCOMPARE(CifraTresPassos(texto, ChavesSenhaProxy), manual);
    QCOMPARE(DecifraTresPassos(manual, ChavesSenhaProxy), texto);
    // The order of the keys matters: unscrambling in the same order fails.
    QByteArray naMesmaOrdem = manual;
    // Undoing with the keys in the same order instead of reverse order must not recover the text.
    for (uint8_t k : ChavesSenhaProxy)
        naMesmaOrdem = DecifraTexto(naMesmaOrdem, k);
    QVERIFY(naMesmaOrdem != texto);
}

void TstEncryptIt::senhas_data()
{
    QTest::addColumn<QString>("senha");
    QTest::newRow("simples") << "zelm2024";
    QTest::newRow("acentos") << "Ação€çãõ";
    QTest::newRow("brancos") << "  a b  ";
    QTest::newRow("um") << "x";
}

void TstEncryptIt::senhas()
{
    QFETCH(QString, senha);
    const QString usuario = CifraSenhaUsuario(senha);
    // Length is kept; a one-character password may map to itself, which the next check allows.
    QCOMPARE(usuario.size(), senha.size());
    QVERIFY(usuario != senha || senha.size() == 1);
    QCOMPARE(DecifraSenhaUsuario(usuario), senha);
    const QString proxy = CifraSenhaProxy(senha);
    QCOMPARE(DecifraSenhaProxy(proxy), senha);
    // Each character of the stored form is one 8-bit byte.
    QCOMPARE(ParaWindows1252(usuario).size(), usuario.size());
    QCOMPARE(DeWindows1252(ParaWindows1252(usuario)), usuario);
}

void TstEncryptIt::chavesDistintas()
{
    QVERIFY(ChavesSenhaUsuario != ChavesSenhaProxy);
    QVERIFY(ChaveArquivoFundo != ChavePacoteBaseDados);
    // Different key sets give different stored forms for the same password.
    QVERIFY(CifraSenhaUsuario("segredo") != CifraSenhaProxy("segredo"));
}

void TstEncryptIt::arquivos_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::newRow("vazio") << QByteArray();
    QTest::newRow("bytes") << todosOsBytes().repeated(50);
}

void TstEncryptIt::arquivos()
{
    QFETCH(QByteArray, conteudo);
    QTemporaryDir dir;
    const QString original = dir.filePath("original.bin");
    const QString cifrado = dir.filePath("cifrado.bin");
    const QString volta = dir.filePath("volta.bin");
    QFile f(original);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    // A stale destination is replaced, not appended to.
    QFile velho(volta);
    QVERIFY(velho.open(QIODevice::WriteOnly));
    velho.write(QByteArray(5000, 'v'));
    velho.close();

    CifraArquivo(original, cifrado, ChavePacoteBaseDados);
    DecifraArquivo(cifrado, volta, ChavePacoteBaseDados);
    QFile c(cifrado), v(volta);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QVERIFY(v.open(QIODevice::ReadOnly));
    const QByteArray bytesCifrados = c.readAll();
    // The scrambled file holds exactly CifraTexto of the content, so the file and memory forms
    // agree, also for an empty file.
    QCOMPARE(bytesCifrados, CifraTexto(conteudo, ChavePacoteBaseDados));
    QCOMPARE(v.readAll(), conteudo);
}

void TstEncryptIt::arquivoAusente()
{
    QTemporaryDir dir;
    // A missing source throws and creates no destination file.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             CifraArquivo(dir.filePath("nao-existe"), dir.filePath("x"), 1));
    QVERIFY(!QFile::exists(dir.filePath("x")));
    QFile f(dir.filePath("a"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // A destination in a folder that does not exist also throws.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             DecifraArquivo(dir.filePath("a"), dir.filePath("sem-pasta/x"), 1));
}

void TstEncryptIt::windows1252()
{
    QCOMPARE(ParaWindows1252(QStringLiteral("Ação €™")), QByteArray("A\xE7\xE3o \x80\x99"));
    QCOMPARE(DeWindows1252(QByteArray("A\xE7\xE3o \x80\x99")), QStringLiteral("Ação €™"));
    // Characters outside the code page become '?', one per code point: the emoji is two UTF-16
    // units but gives a single '?'.
    QCOMPARE(ParaWindows1252(QStringLiteral("日本")), QByteArray("??"));
    QCOMPARE(ParaWindows1252(QString::fromUcs4(U"\U0001F600")), QByteArray("?"));
    const QByteArray todos = todosOsBytes();
    // All 256 byte values survive the round trip through QString.
    QCOMPARE(ParaWindows1252(DeWindows1252(todos)), todos);
}

// No application object is created; nothing here needs one.
QTEST_APPLESS_MAIN(TstEncryptIt)
#include "tst_encryptit.moc"
