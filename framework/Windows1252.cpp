/*
 * Converts between Windows-1252 bytes and QString one unit at a time. Only bytes 0x80..0x9F need
 * the table, which is indexed by byte minus 0x80. Every other byte keeps its value as the
 * character code, and the reverse holds on the way back.
 */
#include "framework/Windows1252.h"

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kFaixa80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char paraByte(char16_t c)
{
    // ASCII and 0xA0..0xFF map to the same byte. Anything else is found by a linear search of the
    // table, or becomes '?' when absent.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kFaixa80[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString DeWindows1252(const QByteArray &bytes)
{
    // One character per byte, so the output is exactly as long as the input.
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *saida = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        saida[i] = (b >= 0x80 && b < 0xA0) ? QChar(kFaixa80[b - 0x80]) : QChar(b);
    }
    return texto;
}

QByteArray ParaWindows1252(const QString &texto)
{
    // Sized for one byte per UTF-16 unit and then trimmed to n, which is smaller only when
    // surrogate pairs were collapsed.
    QByteArray bytes(texto.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A surrogate pair is one character: one '?'.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        // For a pair, c is the high surrogate, which no table entry holds, so paraByte gives '?'.
        bytes[n++] = paraByte(c.unicode());
    }
    bytes.resize(n);
    return bytes;
}
