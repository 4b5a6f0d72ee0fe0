/*
 * Copies the margins stored for the report's orientation into its page: a landscape page takes the
 * Paisagem set, any other the Retrato set.
 */
#include "framework/AjustaMargensRelatorio.h"

#include "framework/Rotinas.h"
#include "platform/report/Report.h"

void AjustaMargens(Report &relatorio)
{
    const Configuracao::Margens m = AjustaMargens(
        relatorio.page.landscape ? Configuracao::Orientacao::Paisagem : Configuracao::Orientacao::Retrato);
    relatorio.page.marginTop = m.topo;
    relatorio.page.marginLeft = m.esquerda;
    relatorio.page.marginRight = m.direita;
    relatorio.page.marginBottom = m.base;
}
