/*
 * Fills the report preview's shared caption set with Portuguese texts, writing each field of
 * ReportTexts::current() in place.
 */
#include "framework/TextosRelatorio.h"

#include "platform/report/ReportPreview.h"

void DefineTextosRelatorio()
{
    // The object is modified through a reference, so the new texts are what later readers of
    // current() see.
    ReportTexts &t = ReportTexts::current();
    t.firstPage = QStringLiteral("Primeira página");
    t.previousPage = QStringLiteral("Página anterior");
    t.nextPage = QStringLiteral("Próxima página");
    t.lastPage = QStringLiteral("Última página");
    t.wholePage = QStringLiteral("Página inteira");
    t.pageWidth = QStringLiteral("Largura da página");
    t.actualSize = QStringLiteral("100%");
    t.print = QStringLiteral("Imprimir");
    t.savePdf = QStringLiteral("Salvar em PDF");
    t.close = QStringLiteral("Fechar");
    // %1 is left for the preview to fill in.
    t.pageOf = QStringLiteral("de %1");
    t.pdfFilter = QStringLiteral("Arquivos PDF (*.pdf)");
    t.defaultPdfName = QStringLiteral("Report.pdf");
    t.noPrinter = QStringLiteral("Nenhuma impressora está instalada.");
}
