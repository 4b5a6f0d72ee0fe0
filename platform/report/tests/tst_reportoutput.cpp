/*
 * Checks the ways a generated ReportDocument leaves the engine: a PDF from ReportPainter::savePdf,
 * printing through QPrinter, a rendered page image, the ReportPreview widget, and Report::print
 * with each ReportDevice. PDFs are read back as text through the pdftotext command-line tool and
 * checked for page breaks and known texts; pdfinfo is used for the paper size only when it is
 * found. Every file goes into a temporary directory kept for the test object's lifetime.
 */
#include "ReportFixture.h"

#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString pdfText(const QString &file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // When the tool is not on the PATH, a marker text is returned, so the text checks fail with a
    // readable message and do not crash.
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing>");
    QProcess p;
    // "-" sends the text to standard output; -layout keeps each page's lines roughly where they
    // are drawn.
    p.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Waits up to 60 seconds; a slow or hung run leaves the output short, and the checks then
    // fail.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT
private slots:
    void pdfReadsBackWithItsTexts();
    void printerDrawsTheSamePages();
    void pdfToUnwritablePlaceFails();
    void previewPagesAndZooms();
    void renderedPageHasInk();
    void devicesOfTheReport();

private:
    QTemporaryDir m_dir;
};

void TestReportOutput::pdfReadsBackWithItsTexts()
{
    ListFixture f(120);
    const ReportDocument doc = f.report.generate();
    const QString file = m_dir.filePath(QStringLiteral("fixture.pdf"));
    QString error;
    QVERIFY2(ReportPainter::savePdf(doc, file, &error), qPrintable(error));
    if (qEnvironmentVariableIsSet("REPORT_KEEP_PDF")) // to look at it by hand
        QFile::copy(file, qEnvironmentVariable("REPORT_KEEP_PDF"));

    const QString text = pdfText(file);
    // pdftotext writes a form feed after each page, so three form feeds mean three pages and the
    // split gives a fourth, empty part.
    QCOMPARE(text.count(u'\f'), 3); // one form feed after each page
    const QStringList pages = text.split(u'\f');
    for (int n = 0; n < 3; ++n) {
        QVERIFY2(pages[n].contains(QStringLiteral("%1/3").arg(n + 1)), qPrintable(pages[n].left(400)));
        QVERIFY(pages[n].contains(QStringLiteral("LISTA DE SERVIÇOS")));
        QVERIFY(pages[n].contains(QStringLiteral("DESCRIÇÃO")));
    }
    // The trailing space tells row 1 apart from rows 10 to 120, whose texts start the same way.
    QVERIFY(pages[0].contains(QStringLiteral("Serviço número 1 ")));
    QVERIFY(pages[2].contains(QStringLiteral("Serviço número 120")));
    QVERIFY(pages[2].contains(QStringLiteral("1.260,00")));
    QVERIFY(pages[2].contains(QStringLiteral("76.230,00")));

    // The paper is A4 landscape.
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!info.isEmpty()) {
        QProcess p;
        p.start(info, {file});
        p.waitForFinished(60000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // 841.89 × 595.27 points is A4 landscape; pdfinfo may also print it rounded to whole
        // points.
        QVERIFY2(out.contains(QStringLiteral("841.89 x 595.27")) || out.contains(QStringLiteral("842 x 595")),
                 qPrintable(out));
    }
}

void TestReportOutput::printerDrawsTheSamePages()
{
    ListFixture f(120);
    const ReportDocument doc = f.report.generate();
    QPrinter printer(QPrinter::HighResolution);
    const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    // Only pages 2 and 3 are requested, so page 1's "1/3" must not appear in the output.
    printer.setFromTo(2, 3);
    QString error;
    QVERIFY2(ReportPainter::print(doc, printer, &error), qPrintable(error));
    const QString text = pdfText(file);
    QCOMPARE(text.count(u'\f'), 2);
    QVERIFY(!text.contains(QStringLiteral("1/3")));
    QVERIFY(text.contains(QStringLiteral("2/3")));
    QVERIFY(text.contains(QStringLiteral("3/3")));
}

void TestReportOutput::pdfToUnwritablePlaceFails()
{
    ListFixture f(3);
    QString error;
    // The directory does not exist, so writing must fail and report why through `error`.
    QVERIFY(!ReportPainter::savePdf(f.report.generate(), m_dir.filePath(QStringLiteral("no/such/dir/x.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportOutput::previewPagesAndZooms()
{
    ListFixture f(120);
    ReportPreview preview(f.report.generate());
    preview.resize(1000, 700);
    preview.show();
    QCOMPARE(preview.document().pageCount(), 3);
    QCOMPARE(preview.currentPage(), 0);
    QCOMPARE(preview.zoom(), ReportPreview::Zoom::PageWidth);
    preview.nextPage();
    preview.nextPage();
    // The third nextPage() is made on the last page and leaves the current page at 2.
    preview.nextPage();
    QCOMPARE(preview.currentPage(), 2);
    preview.firstPage();
    QCOMPARE(preview.currentPage(), 0);
    preview.lastPage();
    QCOMPARE(preview.currentPage(), 2);
    preview.setZoom(ReportPreview::Zoom::WholePage);
    const QImage shot = preview.grab().toImage();
    QVERIFY(!shot.isNull());
    if (qEnvironmentVariableIsSet("REPORT_SCREENSHOT"))
        shot.save(qEnvironmentVariable("REPORT_SCREENSHOT"));
}

void TestReportOutput::renderedPageHasInk()
{
    ListFixture f(120);
    const ReportDocument doc = f.report.generate();
    // At 72 dpi the 297 × 210 mm page gives 297 / 25.4 × 72 ≈ 842 by 595 pixels.
    const QImage page = ReportPainter::renderPage(doc, 0, 72);
    QCOMPARE(page.size(), QSize(842, 595));
    // The column bar's colour and black text are on the page.
    bool bar = false, ink = false;
    // Every second pixel in each direction is enough to find the bar and the text, and takes a
    // quarter of the time.
    for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
            const QColor c = page.pixelColor(x, y);
            bar = bar || c == QColor(190, 205, 194);
            ink = ink || c.lightness() < 60;
        }
    }
    QVERIFY(bar);
    QVERIFY(ink);
}

void TestReportOutput::devicesOfTheReport()
{
    ListFixture f(120);
    Report &r = f.report;

    r.device = ReportDevice::Pdf;
    r.pdfFileName = m_dir.filePath(QStringLiteral("device.pdf"));
    QVERIFY2(r.print(), qPrintable(r.lastError()));
    QVERIFY(pdfText(r.pdfFileName).contains(QStringLiteral("3/3")));

    r.device = ReportDevice::Screen;
    QVERIFY(r.print());
    ReportPreview *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w))
            preview = p;
    }
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(preview->isModal());
    QCOMPARE(preview->document().pageCount(), 3);
    QCOMPARE(preview->zoom(), ReportPreview::Zoom::PageWidth);
    QPointer<ReportPreview> guard(preview);
    preview->close();
    // QTRY_VERIFY keeps the event loop running until a deferred deletion takes place; the QPointer
    // becomes null once the widget is gone.
    QTRY_VERIFY(guard.isNull()); // freed when closed

    // Straight to the default printer: without one, a clear failure.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    r.device = ReportDevice::Printer;
    r.showPrintDialog = false;
    QVERIFY(!r.print());
    QCOMPARE(r.lastError(), ReportTexts::current().noPrinter);
}

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
