/*
 * Turns a role and the installation kind into menu rights using exact, case-sensitive comparisons,
 * so an unknown role gets no rights at all.
 */
#include "app/DireitosMenu.h"

bool InstalacaoPublicadora(const QString& fontePadrao, const QString& indice1)
{
  return fontePadrao == QLatin1String("ZELM") && indice1 == QLatin1String("MIRGA");
}

TDireitosMenu DireitosMenu(const QString& perfil, bool publicadora)
{
  const bool admin = perfil == QLatin1String("ro_admin");
  const bool servico = perfil == QLatin1String("ro_servico");
  const bool coleta = perfil == QLatin1String("ro_coleta");
  TDireitosMenu d;
  d.Usuario = admin;
  // Example: ro_servico on the publishing installation gets Coleta and ReorganizacaoServico only;
  // elsewhere it gets only ReorganizacaoServico.
  d.Coleta = publicadora && (admin || servico || coleta);
  d.ReorganizacaoServico = admin || servico;
  d.Preferencias = admin;
  d.AtualizacaoBaseDados = admin;
  return d;
}
