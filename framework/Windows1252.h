#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the 8-bit form of scrambled passwords and text exports.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same number, so any byte
// sequence survives a trip to QString and back.
QString DeWindows1252(const QByteArray &bytes);

// Characters outside the code page become '?'.
QByteArray ParaWindows1252(const QString &texto);
