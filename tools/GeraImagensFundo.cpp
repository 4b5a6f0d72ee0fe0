// Build-time tool: draws the login picture and the two wallpapers and writes
// the background picture file that the client reads beside itself.
//   zelm_gera_imagens <file.dat>

#include "framework/EncryptIt.h"
#include "platform/dataset/ClientDataSet.h"
#include "tools/DesenhoImagens.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

namespace {

QByteArray Bmp(const QImage& img)
{
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "BMP");
  return bytes;
}

}  // namespace

int main(int argc, char* argv[])
{
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <arquivo.dat>\n", argv[0]);
    return 2;
  }
  // Drawing text needs a GUI application; no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString destino = QString::fromLocal8Bit(argv[1]);
  try {
    ClientDataSet cds;
    cds.fieldDefs().push_back(FieldDef(QStringLiteral("ID"), FieldType::Integer));
    cds.fieldDefs().push_back(FieldDef(QStringLiteral("File"), FieldType::Blob));
    cds.createDataSet();
    const QImage imagens[] = {DesenhaImagemLogin(), DesenhaWallpaper1(), DesenhaWallpaper2()};
    int id = 0;
    for (const QImage& img : imagens)
      cds.appendRecord({++id, Bmp(img)});
    cds.mergeChangeLog();

    QTemporaryDir dir;
    const QString pacote = dir.filePath(QStringLiteral("imagens.cds"));
    cds.saveToFile(pacote);
    CifraArquivo(pacote, destino, ChaveArquivoFundo);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
