/*
 * Checks that AjustaMargens copies the margins saved in the configuration file into a report's
 * page, taking the portrait or the landscape set according to the page's landscape flag. Each data
 * row gives the raw file bytes, the orientation and the four expected values in top, left, right,
 * bottom order. The test writes the bytes into a temporary directory, points Configuracao at that
 * file, runs the adjustment, then clears the path again before comparing.
 */
#include "framework/AjustaMargensRelatorio.h"
#include "framework/Configuracao.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstAjustaMargens : public QObject
{
    Q_OBJECT
private slots:
    void margensPelaOrientacao_data();
    void margensPelaOrientacao();
};

void TstAjustaMargens::margensPelaOrientacao_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("paisagem");
    QTest::addColumn<QList<double>>("esperado"); // topo, esquerda, direita, base

    // Both sets sit in one file, so each row proves that only the matching prefix is read; "13,97"
    // expects 13.97 and "7.5" expects 7.5, so both a comma and a dot are taken as the decimal
    // separator.
    const QByteArray ambas = "[MARGEM]\r\nRetrato_Topo=10\r\nRetrato_Esquerda=13,97\r\nRetrato_Direita=5\r\n"
                             "Retrato_Base=7.5\r\nPaisagem_Topo=1\r\nPaisagem_Esquerda=2\r\nPaisagem_Direita=3\r\n"
                             "Paisagem_Base=4\r\n";
    QTest::newRow("retrato") << ambas << false << QList<double>{10, 13.97, 5, 7.5};
    QTest::newRow("paisagem") << ambas << true << QList<double>{1, 2, 3, 4};
    // An empty array means no file is written at all, and every margin must fall back to 6.35.
    QTest::newRow("sem arquivo") << QByteArray() << true << QList<double>{6.35, 6.35, 6.35, 6.35};
    // Only one key is present, so the other three must take the 6.35 default while the top keeps
    // its 20.
    QTest::newRow("chave faltando") << QByteArray("[MARGEM]\r\nRetrato_Topo=20\r\n") << false
                                    << QList<double>{20, 6.35, 6.35, 6.35};
}

void TstAjustaMargens::margensPelaOrientacao()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, paisagem);
    QFETCH(QList<double>, esperado);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("zelm.ini"));
    // Skipping the write for an empty row keeps the file absent rather than empty.
    if (!ini.isEmpty()) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    Configuracao::DefineArquivo(arquivo);

    Report relatorio;
    relatorio.page.landscape = paisagem;
    // Seeding 99 makes a margin that AjustaMargens failed to overwrite show up as a mismatch, even
    // in the rows where the expected value is the default.
    relatorio.page.marginTop = relatorio.page.marginLeft = 99;
    AjustaMargens(relatorio);
    // The path is cleared before the comparisons because a failing QCOMPARE returns at once and
    // would otherwise leave Configuracao pointing into a directory that is deleted when the
    // function ends.
    Configuracao::DefineArquivo(QString());

    QCOMPARE(relatorio.page.marginTop, esperado[0]);
    QCOMPARE(relatorio.page.marginLeft, esperado[1]);
    QCOMPARE(relatorio.page.marginRight, esperado[2]);
    QCOMPARE(relatorio.page.marginBottom, esperado[3]);
}

QTEST_GUILESS_MAIN(TstAjustaMargens)
#include "tst_ajustamargens.moc"
