#pragma once
// What a login may use of the main window's menus: a pure function of the
// user's role and of the kind of installation, so the rules can be checked
// without a window.

#include <QString>

// The publishing installation keeps the reference base: its default source
// is "ZELM" and its first index "MIRGA" (exact comparisons).
bool InstalacaoPublicadora(const QString& fontePadrao, const QString& indice1);

struct TDireitosMenu {
  bool Usuario = false;             // actUsuario
  bool Coleta = false;              // collection menu, its reports, disabled items, re-enabling,
                                    // group allocation, publication, preferences tool button
  bool ReorganizacaoServico = false;  // actReorganizacaoServico
  bool Preferencias = false;        // actPreferencias
  bool AtualizacaoBaseDados = false;  // actAtualizacaoBaseDados
};

// perfil is the role as the login keeps it (lower-cased "ro_..." code).
TDireitosMenu DireitosMenu(const QString& perfil, bool publicadora);
