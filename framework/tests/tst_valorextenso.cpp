/*
 * Data-driven Qt tests check CentenaExtenso against three-character digit strings and ValorExtenso
 * against amounts. Each row pairs an input with the exact Portuguese text expected. Every valor
 * row runs twice: once as a long double and once as a parsed Decimal, and both results must match
 * the same string.
 */
#include "framework/Rotinas.h"

#include <QtTest>

class TstValorExtenso : public QObject
{
    Q_OBJECT
private slots:
    void centena_data();
    void centena();
    void valor_data();
    void valor();
    void valorDecimal();
};

// A leading zero drops the hundreds word: "021" must give "vinte e um" and "003" must give "três".
// An all-zero group gives an empty string rather than a word.
void TstValorExtenso::centena_data()
{
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("100") << "100" << "cem";
    QTest::newRow("101") << "101" << "cento e um";
    QTest::newRow("110") << "110" << "cento e dez";
    QTest::newRow("115") << "115" << "cento e quinze";
    QTest::newRow("021") << "021" << "vinte e um";
    QTest::newRow("000") << "000" << "";
    QTest::newRow("010") << "010" << "dez";
    QTest::newRow("019") << "019" << "dezenove";
    QTest::newRow("999") << "999" << "novecentos e noventa e nove";
    QTest::newRow("200") << "200" << "duzentos";
    QTest::newRow("003") << "003" << "três";
}

void TstValorExtenso::centena()
{
    QFETCH(QString, digitos);
    QFETCH(QString, esperado);
    // The three characters are passed one by one, so every row's digitos must hold at least three
    // characters.
    QCOMPARE(CentenaExtenso(digitos[0], digitos[1], digitos[2]), esperado);
}

// The inputs use '.' as the decimal separator. The row names group thousands with spaces and use
// ',' for cents only as labels.
void TstValorExtenso::valor_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("1") << "1" << "um Real";
    QTest::newRow("2,50") << "2.50" << "dois Reais e cinquenta Centavos";
    QTest::newRow("1 000") << "1000" << "um mil Reais";
    QTest::newRow("1 001") << "1001" << "um mil e um Reais";
    QTest::newRow("1 234,56") << "1234.56"
                              << "um mil, duzentos e trinta e quatro Reais e cinquenta e seis Centavos";
    QTest::newRow("1 000 000") << "1000000" << "um milhão de Reais";
    QTest::newRow("1 000 000,01") << "1000000.01" << "um milhão de Reais e um Centavo";
    QTest::newRow("1 100 000") << "1100000" << "um milhão e cem mil Reais";
    QTest::newRow("2 000 100") << "2000100" << "dois milhões e cem Reais";
    QTest::newRow("1 500 000 000") << "1500000000" << "um bilhão e quinhentos milhões de Reais";
    QTest::newRow("2 003 000 000") << "2003000000" << "dois bilhões e três milhões de Reais";
    QTest::newRow("1 000 000 000") << "1000000000" << "um bilhão de Reais";
    QTest::newRow("21 001") << "21001" << "vinte e um mil e um Reais";
    QTest::newRow("1 002 003 004") << "1002003004" << "um bilhão e dois milhões e três mil e quatro Reais";
    // This is the largest value with a spelled result: twelve integer digits plus two cents
    // digits.
    QTest::newRow("máximo") << "999999999999.99"
                            << "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, "
                               "novecentos e noventa e nove mil, novecentos e noventa e nove Reais e "
                               "noventa e nove Centavos";
    // Below one real: the cents alone.
    QTest::newRow("0,50") << "0.50" << "cinquenta Centavos";
    QTest::newRow("0,01") << "0.01" << "um Centavo";
    // Zero, a negative amount and one trillion all give an empty string, so these rows fix the
    // accepted range at above zero and below one trillion.
    QTest::newRow("0") << "0" << "";
    QTest::newRow("0,004 arredonda a zero") << "0.004" << "";
    QTest::newRow("negativo") << "-5" << "";
    QTest::newRow("um trilhão") << "1000000000000" << "";
    // Together with the previous "0.004" row, this pins rounding to cents at the half-cent
    // boundary: 0.004 gives nothing and 0.005 gives one centavo.
    QTest::newRow("0,005 arredonda a um centavo") << "0.005" << "um Centavo";
}

void TstValorExtenso::valor()
{
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    // strtold reads the Latin-1 bytes of the row, which only works because every input is plain
    // ASCII with '.' as the separator.
    QCOMPARE(ValorExtenso(std::strtold(valor.toLatin1().constData(), nullptr)), esperado);
    // The parse result is dereferenced directly, so every valor row must be text that
    // Decimal::parse accepts.
    QCOMPARE(ValorExtenso(*Decimal::parse(valor)), esperado);
}

void TstValorExtenso::valorDecimal()
{
    // A currency value of 4 places is rounded to cents first.
    QCOMPARE(ValorExtenso(Decimal::fromUnits(12525, 4)), QString("um Real e vinte e cinco Centavos"));
    // A negative Decimal must give a null QString, matching the empty result for "-5" in the
    // table.
    QCOMPARE(ValorExtenso(Decimal::fromUnits(-1, 2)), QString());
}

// The tests build no widgets, so they run without a QApplication.
QTEST_APPLESS_MAIN(TstValorExtenso)
#include "tst_valorextenso.moc"
