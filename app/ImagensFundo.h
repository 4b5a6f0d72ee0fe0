#pragma once
// The background picture file beside the program: a client-dataset packet
// (fields ID Integer and File Blob, each File a BMP picture) scrambled with
// the background key. Record 1 is the login picture, 2 and 3 the wallpapers.

#include <QImage>
#include <QString>

struct TImagensFundo {
  QImage Login;
  QImage Wallpaper1;
  QImage Wallpaper2;
};

// A missing or unreadable file, or a missing record, leaves that picture
// empty: the pictures only decorate, so the program goes on without them.
TImagensFundo CarregaImagensFundo(const QString& arquivo);
