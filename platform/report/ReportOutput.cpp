/*
 * Report::print sends a freshly generated document to the chosen device: a maximised preview
 * window, a printer, or a PDF file. It returns false on a failure or on a cancelled choice, and
 * m_lastError holds the reason only where one is set (no printer, or the painter's report).
 */
#include "platform/report/Report.h"

#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

bool Report::print(QWidget *parent)
{
    // Cleared first, so a false return after a cancelled dialog or an empty file name carries no
    // text from an earlier call.
    m_lastError.clear();
    switch (device) {
    case ReportDevice::Screen: {
        auto *preview = new ReportPreview(generate(), parent);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->allowPrintToFile = allowPrintToFile;
        // Modal like the windows that ask for reports (a modal find dialog
        // would otherwise block it); show() returns at once.
        preview->setWindowModality(Qt::ApplicationModal);
        preview->showMaximized();
        return true;
    }
    case ReportDevice::Printer: {
        // With no dialog to pick a printer, a missing default printer fails here, before any
        // pagination runs.
        if (!showPrintDialog && QPrinterInfo::defaultPrinter().isNull()) {
            m_lastError = ReportTexts::current().noPrinter;
            return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        if (showPrintDialog) {
            QPrintDialog dialog(&printer, parent);
            dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
            if (dialog.exec() != QDialog::Accepted)
                return false;
        }
        // Generated only after the dialog is accepted, so a cancelled dialog never paginates the
        // report.
        const ReportDocument doc = generate();
        return ReportPainter::print(doc, printer, &m_lastError);
    }
    case ReportDevice::Pdf: {
        QString name = pdfFileName;
        if (name.isEmpty())
            name = askPdfFileName(parent);
        if (name.isEmpty())
            return false;
        const ReportDocument doc = generate();
        return ReportPainter::savePdf(doc, name, &m_lastError);
    }
    }
    // Reached only for a device value outside the listed cases.
    return false;
}
