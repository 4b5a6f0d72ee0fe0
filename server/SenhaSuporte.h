#pragma once

// The support login "suporte" reaches a server that is not yet set up. Its
// password is kept only in the three-pass scrambled form of user passwords
// (framework/EncryptIt, ChavesSenhaUsuario): the server compares the typed
// password scrambled the same way, the client unscrambles it to log in.
// One definition for both sides; a header without dependencies.
inline constexpr char LoginSuporteAscii[] = "suporte";
inline constexpr unsigned char SenhaSuporteCifrada[9] = {0x53, 0x5C, 0x3B, 0x46, 0xEF, 0xA9, 0x3B, 0xC6, 0xF1};
