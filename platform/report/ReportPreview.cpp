/*
 * Shows one page of a ReportDocument at a time as a pixmap inside a scroll area, with a toolbar
 * for paging, zoom, printing and saving as PDF. Paging goes through setPage, which clamps the
 * index. render() redraws the whole page through ReportPainter::renderPage at a resolution chosen
 * from the zoom mode and the viewport size. The page spin box and setPage update each other, and
 * signals are blocked while render writes the box so the two do not loop. The captions come from
 * the single shared ReportTexts instance.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

ReportTexts &ReportTexts::current()
{
    // A function-local static: one instance for the whole program, built on first use.
    static ReportTexts texts;
    return texts;
}

QString askPdfFileName(QWidget *parent)
{
    const ReportTexts &t = ReportTexts::current();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = QFileDialog::getSaveFileName(parent, t.savePdf, docs + u'/' + t.defaultPdfName, t.pdfFilter);
    // Adds ".pdf" unless the name already ends with it in any case, so "Report.PDF" is kept as it
    // is; a cancelled dialog stays empty.
    if (!name.isEmpty() && !name.endsWith(QLatin1StringView(".pdf"), Qt::CaseInsensitive))
        name += QLatin1StringView(".pdf");
    return name;
}

ReportPreview::ReportPreview(ReportDocument doc, QWidget *parent)
    : QWidget(parent, Qt::Window), m_doc(std::move(doc))
{
    const ReportTexts &t = ReportTexts::current();
    setWindowTitle(m_doc.name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    QStyle *st = style();
    bar->addAction(st->standardIcon(QStyle::SP_MediaSkipBackward), t.firstPage, this, &ReportPreview::firstPage);
    bar->addAction(st->standardIcon(QStyle::SP_MediaSeekBackward), t.previousPage, this, &ReportPreview::previousPage);
    m_pageBox = new QSpinBox(bar);
    // The range starts at 1 even for a document without pages, since a spin box needs a valid
    // range.
    m_pageBox->setRange(1, std::max(1, m_doc.pageCount()));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(t.pageOf.arg(m_doc.pageCount()), bar);
    m_pageCount->setContentsMargins(4, 0, 8, 0);
    bar->addWidget(m_pageCount);
    bar->addAction(st->standardIcon(QStyle::SP_MediaSeekForward), t.nextPage, this, &ReportPreview::nextPage);
    bar->addAction(st->standardIcon(QStyle::SP_MediaSkipForward), t.lastPage, this, &ReportPreview::lastPage);
    bar->addSeparator();
    bar->addAction(t.wholePage, this, [this] { setZoom(Zoom::WholePage); });
    bar->addAction(t.pageWidth, this, [this] { setZoom(Zoom::PageWidth); });
    bar->addAction(t.actualSize, this, [this] { setZoom(Zoom::ActualSize); });
    bar->addSeparator();
    bar->addAction(t.print, this, &ReportPreview::printDocument);
    bar->addAction(t.savePdf, this, &ReportPreview::saveAsPdf);
    bar->addSeparator();
    bar->addAction(t.close, this, &QWidget::close);
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel;
    m_pageView->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_pageView);
    layout->addWidget(m_scroll, 1);

    // The box shows 1-based page numbers and setPage takes a 0-based index.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    resize(900, 700);
    // Draws the first page; the viewport may not have its final size yet, and resizeEvent draws
    // again once it does.
    render();
}

void ReportPreview::setPage(int index)
{
    if (m_doc.pageCount() == 0)
        return;
    index = std::clamp(index, 0, m_doc.pageCount() - 1);
    // The pixmap check lets the first request for the current page still draw it; after that, the
    // same page is not rendered again.
    if (index == m_page && !m_pageView->pixmap().isNull())
        return;
    m_page = index;
    render();
}

void ReportPreview::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    render();
}

void ReportPreview::render()
{
    // Blocked so that writing the box does not emit valueChanged and call setPage back.
    m_pageBox->blockSignals(true);
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    if (m_doc.pageCount() == 0) {
        m_pageView->clear();
        return;
    }
    const QSize view = m_scroll->viewport()->size();
    const double screenDpi = logicalDpiX();
    const double wInch = m_doc.paperSize.width() / 25.4;
    const double hInch = m_doc.paperSize.height() / 25.4;
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    double dpi = screenDpi;
    switch (m_zoom) {
    // Leaves room for a vertical scroll bar and a 16 px margin. Example: a 900 px viewport with a
    // 16 px bar gives (900 - 16 - 16) / (210 / 25.4) = 868 / 8.27, about 105 dpi.
    case Zoom::PageWidth: dpi = (view.width() - scrollBar - 16) / wInch; break;
    // The smaller of the two fits keeps the whole sheet inside both the viewport's width and its
    // height.
    case Zoom::WholePage: dpi = std::min((view.width() - 16) / wInch, (view.height() - 16) / hInch); break;
    case Zoom::ActualSize: break;
    }
    // Keeps a tiny window or a huge one from asking for an image of unusable size.
    dpi = std::clamp(dpi, 20.0, 600.0);
    const double ratio = devicePixelRatioF();
    // Rendered with device pixels on high-density screens, then tagged with the ratio so that the
    // label shows the image at its logical size.
    QImage img = ReportPainter::renderPage(m_doc, m_page, dpi * ratio);
    img.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(QPixmap::fromImage(img));
    m_pageView->resize(img.size() / ratio);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Actual size does not depend on the viewport, so only the fitted zooms render again.
    if (m_zoom != Zoom::ActualSize)
        render();
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); break;
    case Qt::Key_PageUp: previousPage(); break;
    case Qt::Key_Home: firstPage(); break;
    case Qt::Key_End: lastPage(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event);
    }
}

void ReportPreview::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The dialog's page range runs from 1 to the page count (at least 1), which print() then reads
    // from the printer.
    dialog.setMinMax(1, std::max(1, m_doc.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // The message is the fixed "no printer" caption, not the error text that print() returns.
    if (!ReportPainter::print(m_doc, printer, &error))
        QMessageBox::warning(this, windowTitle(), ReportTexts::current().noPrinter);
}

void ReportPreview::saveAsPdf()
{
    const QString name = askPdfFileName(this);
    if (name.isEmpty())
        return;
    QString error;
    // Unlike printing, a failed save shows the file error text itself.
    if (!ReportPainter::savePdf(m_doc, name, &error))
        QMessageBox::warning(this, windowTitle(), error);
}
