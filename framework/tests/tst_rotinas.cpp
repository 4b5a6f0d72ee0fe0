/*
 * Tests the general routines: half-away-from-zero rounding of long double, double, QVariant and
 * Decimal values, integer rounding with overflow, powers of ten, variant conversion, null
 * defaults, delimited text splitting, zlib compression over streams and byte arrays, machine
 * information, and message boxes with the wait dialog. Data-driven slots take their rows from the
 * matching _data slot. QTEST_MAIN creates an application because the message and wait-dialog tests
 * show widgets.
 */
#include "framework/DlgEsperaFrm.h"
#include "framework/MensagensInterceptadas.h"
#include "framework/Rotinas.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <zlib.h>


class TstRotinas : public QObject
{
    Q_OBJECT
private slots:
    void arredonda_data();
    void arredonda();
    void arredondaDecimal_data();
    void arredondaDecimal();
    void arredondaVariant();
    void produtoMonetario();
    void arredondaInteiro();
    void potenciaDez();
    void variantParaFloat();
    void seNulo();
    void separaTexto_data();
    void separaTexto();
    void compactacao();
    void descompactaVazio();
    void descompactaInvalido();
    void maquina();
    void exibeMensagemFechaEspera();
    void caixaDeMensagemEmPortugues();
    void dialogoEspera();
};

// Expected results are those of decimal rounding, half away from zero, even where the binary value
// lies just under the half, as 2.675 and 1.005 do as doubles.
void TstRotinas::arredonda_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("decimais");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("2,5 a 0") << "2.5" << 0 << "3";
    QTest::newRow("-2,5 a 0") << "-2.5" << 0 << "-3";
    QTest::newRow("2,4999 a 0") << "2.4999" << 0 << "2";
    QTest::newRow("0,5 a 0") << "0.5" << 0 << "1";
    QTest::newRow("-0,4 a 0") << "-0.4" << 0 << "0";
    QTest::newRow("1,25 a 1") << "1.25" << 1 << "1.3";
    QTest::newRow("-1,25 a 1") << "-1.25" << 1 << "-1.3";
    QTest::newRow("1,24 a 1") << "1.24" << 1 << "1.2";
    QTest::newRow("2,675 a 2") << "2.675" << 2 << "2.68";
    QTest::newRow("-2,675 a 2") << "-2.675" << 2 << "-2.68";
    QTest::newRow("1,005 a 2") << "1.005" << 2 << "1.01";
    QTest::newRow("0,125 a 2") << "0.125" << 2 << "0.13";
    QTest::newRow("12,345 a 2") << "12.345" << 2 << "12.35";
    QTest::newRow("1,00005 a 4") << "1.00005" << 4 << "1.0001";
    QTest::newRow("-1,00005 a 4") << "-1.00005" << 4 << "-1.0001";
    QTest::newRow("1,23454999 a 4") << "1.23454999" << 4 << "1.2345";
    QTest::newRow("0,000000005 a 8") << "0.000000005" << 8 << "0.00000001";
    QTest::newRow("-0,000000005 a 8") << "-0.000000005" << 8 << "-0.00000001";
    QTest::newRow("1,123456785 a 8") << "1.123456785" << 8 << "1.12345679";
    QTest::newRow("1,123456784 a 8") << "1.123456784" << 8 << "1.12345678";
    QTest::newRow("já arredondado") << "7.1" << 4 << "7.1";
    QTest::newRow("18 casas") << "7.1" << 18 << "7.1";
    QTest::newRow("grande") << "123456789012.345" << 2 << "123456789012.35";
    // A value of 1e20 comes back unchanged at 2 places.
    QTest::newRow("enorme") << "1e20" << 2 << "1e20";
    QTest::newRow("zero") << "0" << 2 << "0";
}

void TstRotinas::arredonda()
{
    QFETCH(QString, valor);
    QFETCH(int, decimais);
    QFETCH(QString, esperado);
    // strtold reads "." as the decimal point, so rows are written that way.
    const long double v = std::strtold(valor.toLatin1().constData(), nullptr);
    const long double e = std::strtold(esperado.toLatin1().constData(), nullptr);
    // The value as a double (what a float field gives) and as long double.
    QCOMPARE(Arredonda(static_cast<long double>(static_cast<double>(v)), decimais), e);
    QCOMPARE(Arredonda(v, decimais), e);
    QCOMPARE(Arredonda(QVariant(static_cast<double>(v)), decimais), e);
}

void TstRotinas::arredondaDecimal_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("decimais");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("2,5 a 0") << "2.5" << 0 << "3";
    QTest::newRow("-2,5 a 0") << "-2.5" << 0 << "-3";
    QTest::newRow("1,25 a 1") << "1.25" << 1 << "1.3";
    QTest::newRow("12,5250 a 2") << "12.5250" << 2 << "12.53";
    QTest::newRow("-12,5250 a 2") << "-12.5250" << 2 << "-12.53";
    QTest::newRow("12,5249 a 2") << "12.5249" << 2 << "12.52";
    QTest::newRow("0,00005 a 4") << "0.00005" << 4 << "0.0001";
    QTest::newRow("1,123456785 a 8") << "1.123456785" << 8 << "1.12345679";
    QTest::newRow("-1,123456785 a 8") << "-1.123456785" << 8 << "-1.12345679";
    // Decimal results keep their scale: 1.5 at 4 places is identical to 1.5000, not just equal.
    QTest::newRow("alarga") << "1.5" << 4 << "1.5000";
}

void TstRotinas::arredondaDecimal()
{
    QFETCH(QString, valor);
    QFETCH(int, decimais);
    QFETCH(QString, esperado);
    const Decimal r = Arredonda(*Decimal::parse(valor), decimais);
    QVERIFY(r.identical(*Decimal::parse(esperado)));
    // Through a QVariant, as a currency field hands it over.
    QCOMPARE(Arredonda(QVariant::fromValue(*Decimal::parse(valor)), decimais), r.toLongDouble());
}

void TstRotinas::arredondaVariant()
{
    // Null, empty, non-numeric, date, NaN and infinite values all round to 0.
    QCOMPARE(Arredonda(QVariant(), 2), 0.0L);
    QCOMPARE(Arredonda(QVariant(QString()), 2), 0.0L);
    QCOMPARE(Arredonda(QVariant(QStringLiteral("abc")), 2), 0.0L);
    QCOMPARE(Arredonda(QVariant(QDate(2020, 1, 1)), 2), 0.0L);
    // A string with a comma decimal or surrounding blanks is parsed before rounding.
    QCOMPARE(Arredonda(QVariant(QStringLiteral("2,675")), 2), 2.68L);
    QCOMPARE(Arredonda(QVariant(QStringLiteral(" 1.5 ")), 0), 2.0L);
    QCOMPARE(Arredonda(QVariant(7), 2), 7.0L);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an integer variant must not go
    // through double.
    QCOMPARE(Arredonda(QVariant(qlonglong(9007199254740993LL)), 0), 9007199254740993.0L);
    QCOMPARE(Arredonda(QVariant::fromValue(2.5L), 0), 3.0L);
    QCOMPARE(Arredonda(QVariant(std::numeric_limits<double>::quiet_NaN()), 2), 0.0L);
    QCOMPARE(Arredonda(QVariant(std::numeric_limits<double>::infinity()), 2), 0.0L);
}

void TstRotinas::produtoMonetario()
{
    // 10.02 x 1.25 = 12.525: stored into a currency field (4 places, half to
    // even) and rounded to cents it must give 12.53, never 12.52.
    const long double produto = 10.02L * 1.25L;
    // fromLongDouble returns an optional; 125250 units at scale 4 is 12.5250.
    const auto moeda = Decimal::fromLongDouble(produto, 4);
    QVERIFY(moeda);
    QVERIFY(moeda->identical(Decimal::fromUnits(125250, 4)));
    QVERIFY(Arredonda(*moeda, 2).identical(Decimal::fromUnits(1253, 2)));
    QCOMPARE(Arredonda(QVariant::fromValue(*moeda), 2), 12.53L);
    // The same product kept as a double rounds the same way.
    QCOMPARE(Arredonda(static_cast<long double>(10.02 * 1.25), 2), 12.53L);
    // Exact decimal product.
    const Decimal exato = Decimal::multiply(*Decimal::parse(u"10.02"), *Decimal::parse(u"1.25"), 4);
    QVERIFY(Arredonda(exato, 2).identical(Decimal::fromUnits(1253, 2)));
}

void TstRotinas::arredondaInteiro()
{
    QCOMPARE(ArredondaInteiro(2.5L), int64_t(3));
    QCOMPARE(ArredondaInteiro(-2.5L), int64_t(-3));
    QCOMPARE(ArredondaInteiro(2.49L), int64_t(2));
    QCOMPARE(ArredondaInteiro(-0.49L), int64_t(0));
    QCOMPARE(ArredondaInteiro(9.0e18L), int64_t(9000000000000000000LL));
    // 1e19 exceeds the int64_t range, and NaN has no integer value; both throw overflow_error.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ArredondaInteiro(1e19L));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ArredondaInteiro(std::numeric_limits<long double>::quiet_NaN()));
}

void TstRotinas::potenciaDez()
{
    QCOMPARE(PotenciaDez(0), 1.0L);
    QCOMPARE(PotenciaDez(8), 100000000.0L);
    QCOMPARE(PotenciaDez(9), 1000000000.0L);
    // Negative exponents give the reciprocal.
    QCOMPARE(PotenciaDez(-1), 1.0L / 10.0L);
    QCOMPARE(PotenciaDez(-3), 1.0L / 1000.0L);
}

void TstRotinas::variantParaFloat()
{
    // Only integers, floating values, Decimal and numeric strings convert; bool, dates, uchar,
    // QByteArray and null give 0.
    QCOMPARE(VariantParaFloat(QVariant(true)), 0.0);
    QCOMPARE(VariantParaFloat(QVariant(QDate(2020, 5, 1))), 0.0);
    QCOMPARE(VariantParaFloat(QVariant(QDateTime(QDate(2020, 5, 1), QTime(10, 0)))), 0.0);
    QCOMPARE(VariantParaFloat(QVariant::fromValue<uchar>(200)), 0.0);
    QCOMPARE(VariantParaFloat(QVariant(QByteArray("12"))), 0.0);
    QCOMPARE(VariantParaFloat(QVariant()), 0.0);
    QCOMPARE(VariantParaFloat(QVariant(42)), 42.0);
    QCOMPARE(VariantParaFloat(QVariant(qlonglong(-7))), -7.0);
    QCOMPARE(VariantParaFloat(QVariant(1.5)), 1.5);
    QCOMPARE(VariantParaFloat(QVariant::fromValue(Decimal::fromUnits(123456, 4))), 12.3456);
    QCOMPARE(VariantParaFloat(QVariant(QStringLiteral("3,5"))), 3.5);
    // A string that is not a number throws instead of giving 0.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, VariantParaFloat(QVariant(QStringLiteral("x1"))));
}

void TstRotinas::seNulo()
{
    const QVariant padrao(QStringLiteral("padrão"));
    QCOMPARE(SeNulo(QVariant(), padrao), padrao);
    // A null field value of a given type (what Qt's SQL layer hands over).
    QCOMPARE(SeNulo(QVariant(QMetaType::fromType<int>()), padrao), padrao);
    QCOMPARE(SeNulo(QVariant(QByteArray()), padrao), padrao);
    // A QVariant holding an empty QString is not null here and comes back unchanged.
    QCOMPARE(SeNulo(QVariant(QString()), padrao), QVariant(QString()));
    QCOMPARE(SeNulo(QVariant(QString("")), padrao).toString(), QString());
    QCOMPARE(SeNulo(QVariant(5), padrao), QVariant(5));
    QCOMPARE(SeEntao(true, "a", "b"), QString("a"));
    QCOMPARE(SeEntao(false, "a", "b"), QString("b"));
}

void TstRotinas::separaTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("estrito");
    QTest::addColumn<QStringList>("esperado");
    // Outside strict mode blanks also separate; quotes group, a doubled quote stands for one, and
    // empty fields are kept.
    QTest::newRow("blanks separam") << "A;B C" << false << QStringList{"A", "B", "C"};
    QTest::newRow("estrito") << "A;B C" << true << QStringList{"A", "B C"};
    QTest::newRow("aspas agrupam") << "\"B C\";D" << false << QStringList{"B C", "D"};
    QTest::newRow("aspas dobradas") << "\"a\"\"b\";c" << false << QStringList{"a\"b", "c"};
    QTest::newRow("vazio no meio") << "A;;B" << false << QStringList{"A", "", "B"};
    QTest::newRow("delimitador final") << "A;" << false << QStringList{"A", ""};
    QTest::newRow("blanks nas pontas") << "  A ; B  " << false << QStringList{"A", "B"};
    QTest::newRow("texto vazio") << "" << false << QStringList{};
}

void TstRotinas::separaTexto()
{
    QFETCH(QString, texto);
    QFETCH(bool, estrito);
    QFETCH(QStringList, esperado);
    // Starts non-empty to show SeparaTexto replaces the list's contents.
    QStringList lista{"velho"};
    SeparaTexto(u';', texto, lista, estrito);
    QCOMPARE(lista, esperado);
}

void TstRotinas::compactacao()
{
    QByteArray dados;
    for (int i = 0; i < 100000; ++i)
        dados.append(static_cast<char>(i % 251));
    QBuffer origem(&dados);
    origem.open(QIODevice::ReadOnly);
    // The source is read whole from its start, whatever its position.
    origem.seek(500); // the whole source is read, wherever it stands

    QByteArray compactado("prefixo");
    QBuffer destino(&compactado);
    destino.open(QIODevice::ReadWrite);
    // Output goes at the destination's position, after the 7-byte prefix, which stays.
    destino.seek(7); // written at the destination's position
    CompactaStream(origem, destino);
    QVERIFY(compactado.startsWith("prefixo"));
    const QByteArray corpo = compactado.mid(7);
    QCOMPARE(static_cast<uchar>(corpo[0]), uchar(0x78)); // zlib header

    // zlib itself reads it back.
    QByteArray lido(dados.size(), Qt::Uninitialized);
    uLongf tamanho = static_cast<uLongf>(lido.size());
    QCOMPARE(uncompress(reinterpret_cast<Bytef *>(lido.data()), &tamanho,
                        reinterpret_cast<const Bytef *>(corpo.constData()), static_cast<uLong>(corpo.size())),
             Z_OK);
    QCOMPARE(lido, dados);

    QByteArray corpoCopia = corpo;
    QBuffer fonte(&corpoCopia);
    fonte.open(QIODevice::ReadOnly);
    // Decompression also reads the source from its start, though it stands at the end.
    fonte.seek(fonte.size());
    QByteArray saida;
    QBuffer alvo(&saida);
    alvo.open(QIODevice::ReadWrite);
    DescompactaStream(fonte, alvo);
    QCOMPARE(saida, dados);
    // The destination is rewound to 0 after decompressing.
    QCOMPARE(alvo.pos(), qint64(0));
    QCOMPARE(DescompactaBytes(CompactaBytes(QByteArray())), QByteArray());
}

void TstRotinas::descompactaVazio()
{
    QByteArray vazio;
    QBuffer fonte(&vazio);
    fonte.open(QIODevice::ReadOnly);
    QByteArray saida("intacto");
    QBuffer alvo(&saida);
    alvo.open(QIODevice::ReadWrite);
    alvo.seek(3);
    // An empty source leaves the destination's bytes untouched but still rewinds it.
    DescompactaStream(fonte, alvo);
    QCOMPARE(saida, QByteArray("intacto"));
    QCOMPARE(alvo.pos(), qint64(0));
}

void TstRotinas::descompactaInvalido()
{
    QByteArray lixo("isto não é zlib");
    QBuffer fonte(&lixo);
    fonte.open(QIODevice::ReadOnly);
    QByteArray saida;
    QBuffer alvo(&saida);
    alvo.open(QIODevice::ReadWrite);
    // Data that is not zlib throws, and the destination is still rewound.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DescompactaStream(fonte, alvo));
    QCOMPARE(alvo.pos(), qint64(0));

    // A stream cut short is an error too, not a silent partial result.
    QByteArray cortado = CompactaBytes(QByteArray(10000, 'x')).chopped(4);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DescompactaBytes(cortado));
}

void TstRotinas::maquina()
{
    // The temporary directory ends with '/', the system directory does not.
    QVERIFY(DiretorioTemporario().endsWith(u'/'));
    QVERIFY(QDir(DiretorioTemporario()).exists());
    QVERIFY(!DiretorioSistema().endsWith(u'/'));
    QCOMPARE(NomeComputador(), QSysInfo::machineHostName());
    const QString ip = EnderecoIP();
    if (!ip.isEmpty())
        QVERIFY(QRegularExpression(R"(^\d{1,3}(\.\d{1,3}){3}$)").match(ip).hasMatch());
}

void TstRotinas::exibeMensagemFechaEspera()
{
    TDlgEsperaForm espera;
    DlgEsperaForm = &espera;
    espera.Mostra();
    QVERIFY(espera.isVisible());

    MensagensInterceptadas interceptadas;
    // The interceptor answers from this queue and records text, type and buttons of each message.
    interceptadas.respostas = {mrNo};
    QCOMPARE(ExibeMensagem(nullptr, "Deseja salvar?", mtConfirmation, mbYesNoCancel), mrNo);
    // Showing a message hides the visible wait dialog first.
    QVERIFY(!espera.isVisible());
    QCOMPARE(ExibeMensagem(nullptr, "Pronto.", mtInformation, mbOK), mrOk);
    QCOMPARE(interceptadas.mensagens.size(), 2);
    QCOMPARE(interceptadas.mensagens[0].texto, QString("Deseja salvar?"));
    QCOMPARE(interceptadas.mensagens[0].tipo, mtConfirmation);
    QCOMPARE(interceptadas.mensagens[0].botoes, mbYesNoCancel);
    QCOMPARE(interceptadas.mensagens[1].tipo, mtInformation);
    // Cleared so the next call has no wait dialog to hide.
    DlgEsperaForm = nullptr;
    // Without a wait dialog the message still goes through.
    QCOMPARE(ExibeMensagem(nullptr, "x", mtError, mbOK), mrOk);
}

void TstRotinas::caixaDeMensagemEmPortugues()
{
    // The real box: answer it by its button text.
    QStringList textos;
    // Runs once the modal box's event loop starts, reads its button labels and clicks "Não".
    QTimer::singleShot(0, [&] {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(caixa);
        for (auto *b : caixa->buttons())
            textos << b->text();
        for (auto *b : caixa->buttons()) {
            if (b->text() == QStringLiteral("Não"))
                b->click();
        }
    });
    QCOMPARE(ExibeMensagem(nullptr, "Excluir?", mtConfirmation, mbYesNoCancel), mrNo);
    textos.sort();
    // The real box labels its buttons in Portuguese.
    QCOMPARE(textos, (QStringList{"Cancelar", "Não", "Sim"}));
}

void TstRotinas::dialogoEspera()
{
    TDlgEsperaForm espera;
    QCOMPARE(espera.windowTitle(), QString("Diálogo de Espera"));
    QCOMPARE(espera.size(), QSize(331, 82));
    QVERIFY(espera.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(espera.Legenda->isHidden());
    QVERIFY(espera.Gauge->isHidden());
    // The gauge range defaults to 1 to 100.
    QCOMPARE(espera.Gauge->minimum(), 1);
    QCOMPARE(espera.Gauge->maximum(), 100);
    espera.Gauge->setMaximum(3);
    espera.Gauge->StepIt();
    // The first step lands on the minimum, 1, and later steps stop at the maximum, 3.
    QCOMPARE(espera.Gauge->value(), 1);
    espera.Gauge->StepIt();
    espera.Gauge->StepIt();
    espera.Gauge->StepIt();
    QCOMPARE(espera.Gauge->value(), 3);
    espera.Mostra();
    espera.close();
    QVERIFY(!espera.isVisible());
    // At least two labels are built as children of the dialog.
    QVERIFY(espera.findChildren<QLabel *>().size() >= 2);
}

QTEST_MAIN(TstRotinas)
#include "tst_rotinas.moc"
