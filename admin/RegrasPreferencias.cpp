/*
 * Two settings rules as plain string checks: which sigla is refused as the default source and
 * which roles may alter the settings, both ignoring surrounding blanks.
 */
#include "admin/RegrasPreferencias.h"

bool FontePadraoRecusada(const QString &sigla)
{
    const QString s = sigla.trimmed();
    return s.compare(QLatin1String("MIRGA"), Qt::CaseInsensitive) == 0
           || s.compare(QLatin1String("PLOX"), Qt::CaseInsensitive) == 0;
}

bool PodeAlterarPreferencias(const QString &perfil)
{
    const QString p = perfil.trimmed().toLower();
    return p == QLatin1String("ro_admin") || p == QLatin1String("ro_servico") || p == QLatin1String("ro_coleta");
}
