#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// Byte-wise scrambling with a running 16-bit key. It keeps stored passwords
// and a few files unreadable at a glance; it is no protection against a
// determined reader. Every writer and reader of one kind of data must use
// the same start key, so each key is defined here once.

// Key update: key := ((key + scrambled byte) * C1 + C2) mod 65536.
inline constexpr uint16_t C1 = 0x9E35;
inline constexpr uint16_t C2 = 0x3B79;

// Start keys of the file forms.
inline constexpr uint16_t ChaveArquivoFundo = 0x5A17;     // background picture file
inline constexpr uint16_t ChavePacoteBaseDados = 0xC3E1;  // data-base package files

// Start keys of the three string passes.
using ChavesTresPassos = std::array<uint8_t, 3>;
inline constexpr ChavesTresPassos ChavesSenhaUsuario{0x4B, 0xA7, 0x1D}; // stored user passwords
inline constexpr ChavesTresPassos ChavesSenhaProxy{0x92, 0x36, 0xE8};   // proxy password of zelm.ini

QByteArray CifraTexto(const QByteArray &texto, uint16_t chave);
QByteArray DecifraTexto(const QByteArray &texto, uint16_t chave);

// The whole source file is processed into the destination (created or
// replaced; never left half-written). Throws std::runtime_error with a
// Portuguese message when a file cannot be read or written.
void CifraArquivo(const QString &origem, const QString &destino, uint16_t chave);
void DecifraArquivo(const QString &origem, const QString &destino, uint16_t chave);

// Three passes with the keys in order; unscrambling takes them backwards.
QByteArray CifraTresPassos(const QByteArray &texto, const ChavesTresPassos &chaves);
QByteArray DecifraTresPassos(const QByteArray &texto, const ChavesTresPassos &chaves);

// Passwords: the typed text in Windows-1252, scrambled in three passes; the
// scrambled bytes come back as a QString holding one character per byte
// (Windows-1252 again), which is what a string field stores.
QString CifraSenhaUsuario(const QString &senha);
QString DecifraSenhaUsuario(const QString &cifrada);
QString CifraSenhaProxy(const QString &senha);
QString DecifraSenhaProxy(const QString &cifrada);
