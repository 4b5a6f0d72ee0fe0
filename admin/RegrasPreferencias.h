#pragma once

#include <QString>

inline const QString MsgFontePadraoReservada =
    QStringLiteral("Não é possível mudar a fonte padrão para MIRGA ou PLOX!");

// "MIRGA" and "PLOX" belong to the system and cannot be the installation's
// own source (blanks around and letter case make no difference).
bool FontePadraoRecusada(const QString &sigla);

// Who may alter the settings: "ro_admin", "ro_servico" and "ro_coleta".
bool PodeAlterarPreferencias(const QString &perfil);
