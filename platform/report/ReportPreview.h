#pragma once

#include "platform/report/ReportPage.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QSpinBox;

// The captions of the preview and of the report's own dialogs; the program
// sets them once in its own language.
struct ReportTexts
{
    QString firstPage = QStringLiteral("First page");
    QString previousPage = QStringLiteral("Previous page");
    QString nextPage = QStringLiteral("Next page");
    QString lastPage = QStringLiteral("Last page");
    QString wholePage = QStringLiteral("Whole page");
    QString pageWidth = QStringLiteral("Page width");
    QString actualSize = QStringLiteral("100%");
    QString print = QStringLiteral("Print");
    QString savePdf = QStringLiteral("Save as PDF");
    QString close = QStringLiteral("Close");
    QString pageOf = QStringLiteral("of %1");
    QString pdfFilter = QStringLiteral("PDF (*.pdf)");
    QString defaultPdfName = QStringLiteral("Report.pdf");
    QString noPrinter = QStringLiteral("No printer is installed.");

    static ReportTexts &current();
};

// A window showing the pages of a document, one at a time, zoomed to the
// page width, the whole page or its actual size; it can print the document
// and save it as PDF.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, ActualSize };

    explicit ReportPreview(ReportDocument doc, QWidget *parent = nullptr);

    const ReportDocument &document() const { return m_doc; }
    int currentPage() const { return m_page; } // 0-based
    Zoom zoom() const { return m_zoom; }
    bool allowPrintToFile = false;

public slots:
    void setPage(int index);
    void firstPage() { setPage(0); }
    void previousPage() { setPage(m_page - 1); }
    void nextPage() { setPage(m_page + 1); }
    void lastPage() { setPage(m_doc.pageCount() - 1); }
    void setZoom(ReportPreview::Zoom zoom);
    void printDocument();
    void saveAsPdf();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();

    ReportDocument m_doc;
    int m_page = 0;
    Zoom m_zoom = Zoom::PageWidth;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
};

// Asks for a PDF file name, proposing the default name in the user's
// documents folder; empty when cancelled.
QString askPdfFileName(QWidget *parent);
