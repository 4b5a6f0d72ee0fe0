#pragma once

class Report;

// Sets the report's margins (millimetres) from section [MARGEM] of zelm.ini:
// the "Paisagem_" keys for a landscape layout, the "Retrato_" keys otherwise,
// each 6.35 when absent. Read anew on every call.
void AjustaMargens(Report &relatorio);
