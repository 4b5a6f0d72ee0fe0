#include "app/ImagensFundo.h"

#include "framework/EncryptIt.h"
#include "platform/dataset/ClientDataSet.h"

#include <QBuffer>
#include <QFile>
#include <exception>

namespace {

QImage Registro(ClientDataSet& cds, int id)
{
  if (!cds.locate(QStringLiteral("ID"), id))
    return QImage();
  return QImage::fromData(cds.fieldByName(u"File")->asBytes(), "BMP");
}

}  // namespace

TImagensFundo CarregaImagensFundo(const QString& arquivo)
{
  TImagensFundo imagens;
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly))
    return imagens;
  // Unscrambled in memory: the file is small and no copy is left behind.
  QByteArray pacote = DecifraTexto(f.readAll(), ChaveArquivoFundo);
  try {
    QBuffer buf(&pacote);
    buf.open(QIODevice::ReadOnly);
    ClientDataSet cdsFiles;
    cdsFiles.loadFromStream(buf);
    imagens.Login = Registro(cdsFiles, 1);
    imagens.Wallpaper1 = Registro(cdsFiles, 2);
    imagens.Wallpaper2 = Registro(cdsFiles, 3);
  } catch (const std::exception&) {
    // A damaged file only costs the pictures.
  }
  return imagens;
}
