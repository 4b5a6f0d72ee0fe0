#pragma once

#include "platform/report/ReportPage.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

// The one routine that draws the page model, and the devices it serves.
namespace ReportPainter {

// Draws page `index` with the painter's origin at the paper's top left
// corner, on a device of the given resolution (dots per inch).
void paintPage(QPainter &painter, const ReportDocument &doc, int index, double dpiX, double dpiY);

// The page as a picture at `dpi` dots per inch, on white.
QImage renderPage(const ReportDocument &doc, int index, double dpi);

// Every page (or the printer's page range) on a printer set up by the
// caller; the paper follows the document.
bool print(const ReportDocument &doc, QPrinter &printer, QString *error = nullptr);

// Writes the document as a PDF file.
bool savePdf(const ReportDocument &doc, const QString &fileName, QString *error = nullptr);

} // namespace ReportPainter
