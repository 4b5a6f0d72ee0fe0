#pragma once
// The pictures of the background picture file, drawn with Qt's painter: the
// login picture and the two wallpapers of the main window.

#include <QImage>

QImage DesenhaImagemLogin();
QImage DesenhaWallpaper1();  // the ordinary background
QImage DesenhaWallpaper2();  // while a dialog of the main window is open
