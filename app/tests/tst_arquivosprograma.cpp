// Files near the program: names, the swap of waiting copies, the published
// version, and the tiling of the wallpaper.

#include "app/AreaFilhos.h"
#include "app/ArquivosPrograma.h"
#include "app/VersaoPublicada.h"

#include <QtTest>

namespace {

// Writes conteudo to a new or truncated file. A failing QVERIFY inside this void helper only
// returns from the helper, so the calling test goes on to its own checks.
void Grava(const QString& arquivo, const QByteArray& conteudo)
{
  QFile f(arquivo);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(conteudo);
}

// Reads the whole file, or gives an empty array when it cannot be opened, so a removed file
// compares as empty.
QByteArray Le(const QString& arquivo)
{
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TstArquivosPrograma : public QObject {
  Q_OBJECT
private slots:
  void nomes();
  void trocaArquivoNovo();
  void trocaSemArquivoNovo();
  void trocaQueFalhaDeixaOArquivoNovo();
  void versaoPublicada_data();
  void versaoPublicada();
  void versaoArquivoIlegivel();
  void ladrilhos_data();
  void ladrilhos();
};

void TstArquivosPrograma::nomes()
{
  // The folder may end with or without a slash. Both spellings give the help file one level above
  // bin.
  QCOMPARE(ArquivoAjuda("/opt/zelm/bin/"), QStringLiteral("/opt/zelm/help/ZELM.chm"));
  QCOMPARE(ArquivoAjuda("/opt/zelm/bin"), QStringLiteral("/opt/zelm/help/ZELM.chm"));
  // The background images file is the given path with ".dat" added.
  QCOMPARE(ArquivoImagensFundo("/opt/zelm/bin/zelm"), QStringLiteral("/opt/zelm/bin/zelm.dat"));
  QCOMPARE(PastaScripts("/opt/zelm/bin/"), QStringLiteral("/opt/zelm/scripts/"));
}

void TstArquivosPrograma::trocaArquivoNovo()
{
  QTemporaryDir dir;
  // The ".new" copy replaces the old file. Afterwards only the plain name remains, it holds the
  // new contents, and it is executable.
  Grava(dir.filePath("update"), "velho");
  Grava(dir.filePath("update.new"), "novo");
  QVERIFY(TrocaArquivoNovo(dir.path(), "update"));
  QCOMPARE(Le(dir.filePath("update")), QByteArray("novo"));
  QVERIFY(!QFile::exists(dir.filePath("update.new")));
  QVERIFY(QFileInfo(dir.filePath("update")).isExecutable());
  // No old program yet: the new one is simply put in place.
  Grava(dir.filePath("zelm_svr.new"), "servidor");
  QVERIFY(TrocaArquivoNovo(dir.path(), "zelm_svr"));
  QCOMPARE(Le(dir.filePath("zelm_svr")), QByteArray("servidor"));
}

void TstArquivosPrograma::trocaSemArquivoNovo()
{
  QTemporaryDir dir;
  Grava(dir.filePath("update"), "velho");
  // Without a ".new" copy the swap reports false and leaves the old file unchanged.
  QVERIFY(!TrocaArquivoNovo(dir.path(), "update"));
  QCOMPARE(Le(dir.filePath("update")), QByteArray("velho"));
}

void TstArquivosPrograma::trocaQueFalhaDeixaOArquivoNovo()
{
  // The old program cannot be replaced (here a folder stands in its place):
  // the waiting copy stays for the next start.
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("update/ocupado"));
  Grava(dir.filePath("update.new"), "novo");
  QVERIFY(!TrocaArquivoNovo(dir.path(), "update"));
  QCOMPARE(Le(dir.filePath("update.new")), QByteArray("novo"));
  // The failed swap leaves no ".tmp" file behind.
  QVERIFY(!QFile::exists(dir.filePath("update.tmp")));
}

void TstArquivosPrograma::versaoPublicada_data()
{
  QTest::addColumn<QStringList>("linhas");
  QTest::addColumn<QString>("publicada");
  QTest::newRow("newer") << QStringList{"#version 2.0.18.6"} << "2.0.18.6";
  QTest::newRow("first of two") << QStringList{"x", "#version 3", "#version 4"} << "3";
  QTest::newRow("capitals not recognised") << QStringList{"#VERSION 2.0.18.6"} << "2.0.18.5";
  QTest::newRow("no line") << QStringList{"release notes"} << "2.0.18.5";
  QTest::newRow("empty file") << QStringList{} << "2.0.18.5";
}

void TstArquivosPrograma::versaoPublicada()
{
  QFETCH(QStringList, linhas);
  QTEST(VersaoPublicada(linhas, "2.0.18.5"), "publicada");
}

void TstArquivosPrograma::versaoArquivoIlegivel()
{
  QTemporaryDir dir;
  // A missing file gives back the caller's "1.0". Once the file is written, its "#version 1.1"
  // line wins, and the CRLF is dropped by the text-mode line read.
  QCOMPARE(VersaoPublicadaArquivo(dir.filePath("versao.txt"), "1.0"), QStringLiteral("1.0"));
  Grava(dir.filePath("versao.txt"), "#version 1.1\r\n");
  QCOMPARE(VersaoPublicadaArquivo(dir.filePath("versao.txt"), "1.0"), QStringLiteral("1.1"));
}

void TstArquivosPrograma::ladrilhos_data()
{
  QTest::addColumn<QSize>("area");
  QTest::addColumn<QSize>("figura");
  QTest::addColumn<int>("quantos");
  QTest::addColumn<QPoint>("ultimo");
  // Tiles start at (0,0) and step by the picture size. Across 1000 with 300-wide tiles, x is 0,
  // 300, 600 and 900. Down 700 with 200-high tiles, y is 0 to 600. That gives 4 x 4 = 16 tiles,
  // the last at (900, 600).
  QTest::newRow("4 x 4") << QSize(1000, 700) << QSize(300, 200) << 16 << QPoint(900, 600);
  // An exact fit still gets a tile on the far edge: 600/300 gives x = 0, 300 and 600, three
  // columns by three rows, so 9 tiles with the last at (600, 400).
  QTest::newRow("exact fit adds a row and column") << QSize(600, 400) << QSize(300, 200) << 9
                                                   << QPoint(600, 400);
  // A zero-sized picture yields no positions, so ladrilhos() skips its first and last checks.
  QTest::newRow("empty picture") << QSize(1000, 700) << QSize(0, 0) << 0 << QPoint();
}

void TstArquivosPrograma::ladrilhos()
{
  QFETCH(QSize, area);
  QFETCH(QSize, figura);
  const QList<QPoint> pos = PosicoesLadrilhos(area, figura);
  QTEST(int(pos.size()), "quantos");
  if (!pos.isEmpty()) {
    QCOMPARE(pos.first(), QPoint(0, 0));
    QTEST(pos.last(), "ultimo");
  }
}

QTEST_MAIN(TstArquivosPrograma)
#include "tst_arquivosprograma.moc"
