/*
 * Turns the millimetre page model into device drawing. paintPage scales each primitive by the
 * device's dots per millimetre and draws it; renderPage, print and savePdf only set up an image, a
 * printer or a PDF writer and call it page by page. Fonts are rebuilt for the painter's device
 * before each page, and the painter's font and pen are changed only when a primitive needs
 * different ones. print and savePdf give their device a margin-free layout built from the
 * document's paper, so the painter's origin is the paper corner that paintPage expects.
 */
#include "platform/report/ReportPainter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <vector>

namespace ReportPainter {

namespace {

// Millimetres in an inch, so dots per millimetre are dpi / 25.4 (300 dpi gives about 11.81).
constexpr double MmPerInch = 25.4;

// The document's paper is stored as it lies, so a landscape 297 x 210 is turned back to 210 x 297
// here and the Landscape orientation turns it again. Zero margins keep the painter's origin at the
// paper corner.
QPageLayout pageLayoutOf(const ReportDocument &doc)
{
    // The page size is given upright; the orientation turns it.
    const QSizeF upright = doc.landscape ? doc.paperSize.transposed() : doc.paperSize;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Draws the words of one line so that the first starts at the box's left edge and the last ends at
// its right edge. Example: a 100 px box with words 20, 30 and 10 px wide leaves 40 px, so each of
// the two gaps is 20 px.
void drawJustified(QPainter &painter, const QFont &font, const QString &text, const QRectF &box, double baseline)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // With no blank to stretch, a single word (or none) is drawn left-aligned instead.
    if (words.size() < 2) {
        painter.drawText(QPointF(box.left(), baseline), text);
        return;
    }
    // Measured with the painter's device, so the gaps fill the box at that device's own glyph
    // widths.
    const QFontMetricsF fm(font, painter.device());
    std::vector<double> widths;
    widths.reserve(static_cast<size_t>(words.size()));
    double total = 0;
    for (const QString &w : words) {
        widths.push_back(fm.horizontalAdvance(w));
        total += widths.back();
    }
    const double gap = (box.width() - total) / static_cast<double>(words.size() - 1);
    double x = box.left();
    for (qsizetype i = 0; i < words.size(); ++i) {
        painter.drawText(QPointF(x, baseline), words[i]);
        x += widths[static_cast<size_t>(i)] + gap;
    }
}

} // namespace

// Does nothing for an index outside 0..pageCount()-1. Rects are in millimetres and px() converts
// one to device pixels on both axes.
void paintPage(QPainter &painter, const ReportDocument &doc, int index, double dpiX, double dpiY)
{
    if (index < 0 || index >= doc.pageCount())
        return;
    const double sx = dpiX / MmPerInch;
    const double sy = dpiY / MmPerInch;
    auto px = [&](const QRectF &r) { return QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy); };

    // Each document font is bound to the device so that its point size maps to the device's
    // pixels. Hinting is turned off so glyph advances do not snap to that device's pixel grid.
    std::vector<QFont> fonts;
    fonts.reserve(doc.fonts().size());
    for (const ReportFont &f : doc.fonts()) {
        QFont font(f.font, painter.device());
        font.setHintingPreference(QFont::PreferNoHinting);
        fonts.push_back(font);
    }

    // save/restore keeps the caller's painter state; antialiasing stays off for lines and rects,
    // while renderPage has already turned on text antialiasing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Cache of the font and text colour last set, so that runs of text with the same font and
    // colour skip the painter calls.
    int currentFont = -1;
    QColor currentPen;
    for (const ReportPrimitive &p : doc.pages[static_cast<size_t>(index)].items) {
        switch (p.kind) {
        case ReportPrimitive::Text: {
            if (p.text.isEmpty())
                break;
            if (p.font != currentFont) {
                currentFont = p.font;
                painter.setFont(fonts[static_cast<size_t>(p.font)]);
            }
            // Also sets the pen again when the painter holds no pen, even if the colour matches
            // the cache.
            if (p.pen != currentPen || painter.pen().style() == Qt::NoPen) {
                currentPen = p.pen;
                painter.setPen(QPen(p.pen));
            }
            // The text rect's top is the top of the line box; adding the font's ascent in
            // millimetres gives the baseline, and the sum is then scaled to device pixels.
            const double baseline = (p.rect.top() + doc.font(p.font).ascent) * sy;
            if (p.align == ReportAlign::Justify)
                drawJustified(painter, fonts[static_cast<size_t>(p.font)], p.text, px(p.rect), baseline);
            else
                painter.drawText(QPointF(p.rect.left() * sx, baseline), p.text);
            break;
        }
        case ReportPrimitive::Line: {
            QPen pen(p.pen);
            // Pen widths are millimetres and are scaled here; a width of 0 stays 0, the device's
            // thinnest line.
            pen.setWidthF(p.penWidth * sx);
            painter.setPen(pen);
            // The line pen replaced the text pen, so the cache is cleared and the next text sets
            // its colour again.
            currentPen = QColor();
            painter.drawLine(QPointF(p.rect.left() * sx, p.rect.top() * sy),
                             QPointF(p.rect.right() * sx, p.rect.bottom() * sy));
            break;
        }
        case ReportPrimitive::Rect: {
            const QRectF r = px(p.rect);
            if (p.brush.isValid())
                painter.fillRect(r, p.brush);
            // An outline in the fill's own colour adds nothing worth drawing.
            if (p.pen.isValid() && p.pen != p.brush) {
                QPen pen(p.pen);
                pen.setWidthF(p.penWidth * sx);
                painter.setPen(pen);
                currentPen = QColor();
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        // A negative image index draws nothing.
        case ReportPrimitive::Image:
            if (p.image >= 0)
                painter.drawImage(px(p.rect), doc.images()[static_cast<size_t>(p.image)]);
            break;
        }
    }
    painter.restore();
}

// paperSize is already as it lies, so a landscape page gives a wide image. Example at 96 dpi: 210
// mm / 25.4 * 96 = 793.7, rounded to 794 px, and 96 / 25.4 * 1000 = 3779.5, rounded to 3780 dots
// per metre.
QImage renderPage(const ReportDocument &doc, int index, double dpi)
{
    const QSize size(qRound(doc.paperSize.width() / MmPerInch * dpi), qRound(doc.paperSize.height() / MmPerInch * dpi));
    QImage image(size, QImage::Format_RGB32);
    const int dpm = qRound(dpi / MmPerInch * 1000.0);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintPage(painter, doc, index, dpi, dpi);
    painter.end();
    return image;
}

bool print(const ReportDocument &doc, QPrinter &printer, QString *error)
{
    // Full-page mode puts the painter's origin at the paper corner instead of the printable area's
    // corner.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc));
    printer.setDocName(doc.name);
    int from = 1, to = doc.pageCount();
    // Only a page range with a positive start narrows the loop. Pages are 1-based here: with 5
    // pages, from 2 and to 0 prints pages 2 to 5, and a "to" past the end is cut to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(doc.pageCount(), printer.toPage() > 0 ? printer.toPage() : doc.pageCount());
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("printer not available");
        return false;
    }
    for (int n = from; n <= to; ++n) {
        // newPage only goes between pages, so no blank sheet comes first.
        if (n > from)
            printer.newPage();
        paintPage(painter, doc, n - 1, printer.logicalDpiX(), printer.logicalDpiY());
    }
    painter.end();
    return true;
}

// Fails with the file's error text when the file cannot be opened for writing; with zero pages the
// PDF is written with no page drawn.
bool savePdf(const ReportDocument &doc, const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(doc.name);
        writer.setPageLayout(pageLayoutOf(doc));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("cannot write PDF");
            return false;
        }
        for (int n = 0; n < doc.pageCount(); ++n) {
            if (n > 0)
                writer.newPage();
            paintPage(painter, doc, n, writer.logicalDpiX(), writer.logicalDpiY());
        }
        painter.end();
    }
    file.close();
    // A write error that only shows when the file is closed still makes the call fail.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportPainter
