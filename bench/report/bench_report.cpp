// Pages per second of a long list report written to PDF, beside a baseline:
// the same texts and bars drawn straight on a PDF writer without the engine.
#include "platform/report/ReportPainter.h"
#include "platform/report/tests/ReportFixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already set, so the benchmark runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Page count from the first argument, 1000 if none; atoi gives 0 for text that is not a
    // number.
    const int pagesWanted = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;

    // 41 rows fill a page of the fixture.
    ListFixture f(pagesWanted * 41 - 5);
    QElapsedTimer timer;
    timer.start();
    // Layout alone, timed apart from painting.
    const ReportDocument doc = f.report.generate();
    const double layoutSec = timer.nsecsElapsed() / 1e9;

    timer.restart();
    QString error;
    // A failure prints the error and exits 1 before any baseline runs.
    if (!ReportPainter::savePdf(doc, dir.filePath(QStringLiteral("bench.pdf")), &error)) {
        std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double pdfSec = timer.nsecsElapsed() / 1e9;
    const int pages = doc.pageCount();

    // Baseline: the same primitives' texts and rectangles with a bare painter.
    timer.restart();
    {
        // The scope ends painter and writer before the timer is read, so finishing the PDF is
        // inside the baseline.
        QPdfWriter writer(dir.filePath(QStringLiteral("baseline.pdf")));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter p(&writer);
        // Report coordinates are multiplied by dots per millimetre: at 1200 dpi k is about 47.2,
        // so 10 mm becomes 472 units.
        const double k = writer.logicalDpiX() / 25.4;
        QFont mono(QStringLiteral("Courier New"), 8);
        p.setFont(mono);
        for (int n = 0; n < pages; ++n) {
            if (n > 0)
                writer.newPage();
            // Only texts and filled rectangles are drawn, each text at its rectangle's top plus 3
            // mm as the baseline point; other primitives are skipped.
            for (const ReportPrimitive &prim : doc.pages[static_cast<size_t>(n)].items) {
                if (prim.kind == ReportPrimitive::Text)
                    p.drawText(QPointF(prim.rect.left() * k, (prim.rect.top() + 3) * k), prim.text);
                else if (prim.kind == ReportPrimitive::Rect && prim.brush.isValid())
                    p.fillRect(QRectF(prim.rect.left() * k, prim.rect.top() * k, prim.rect.width() * k,
                                      prim.rect.height() * k), prim.brush);
            }
        }
    }
    // The baseline draws the page count taken from the report, so both sides cover the same pages.
    const double baseSec = timer.nsecsElapsed() / 1e9;

    std::printf("report to PDF: %d pages, %d rows\n", pages, f.data.rowCount());
    std::printf("  layout (page model)     %7.3f s  %8.1f pages/s\n", layoutSec, pages / layoutSec);
    std::printf("  painting to PDF         %7.3f s  %8.1f pages/s\n", pdfSec, pages / pdfSec);
    std::printf("  layout + PDF            %7.3f s  %8.1f pages/s  (target >= 100)\n", layoutSec + pdfSec,
                pages / (layoutSec + pdfSec));
    std::printf("  baseline: bare painter  %7.3f s  %8.1f pages/s\n", baseSec, pages / baseSec);
    return 0;
}
