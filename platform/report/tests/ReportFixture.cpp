/*
 * Builds a complete landscape list report over an in-memory pipeline, for tests to render and
 * inspect. The rows, their running sum and every band are set up once in the constructor, and some
 * bands' positions come from the page's printable width. The zebra shape's onPrint handler flips
 * the fixture's nextWhite flag on each detail row. Pointers to the description field, the page
 * number and the total let tests change or read those elements after construction.
 */
#include "ReportFixture.h"

#include "platform/dataset/DisplayFormat.h"

ListFixture::ListFixture(int rows)
    : data({QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("value")})
{
    for (int i = 1; i <= rows; ++i) {
        // Row i has code i, a description with its number and value i * 10.5; with 3 rows the sum
        // is 10.5 + 21 + 31.5 = 63.
        data.addRow({i, QStringLiteral("Serviço número %1").arg(i), i * 10.5});
        sum += i * 10.5;
    }

    Report &r = report;
    r.documentName = QStringLiteral("Fixture");
    r.page.landscape = true;
    r.pipeline = &data;
    // Taken after landscape is set, so centred and right-aligned elements use the wide page's
    // printable width.
    const double width = r.page.printableWidth();

    ReportBand *header = r.pageHeader();
    header->height = 20;
    auto *title = header->add<ReportLabel>();
    title->caption = QStringLiteral("LISTA DE SERVIÇOS");
    title->font = QFont(QStringLiteral("Tahoma"), 10, QFont::Bold);
    title->left = 0;
    title->top = 2;
    title->width = width;
    title->height = 6;
    title->alignment = ReportAlign::Center;
    auto *printed = header->add<ReportSystemValue>();
    printed->kind = ReportSystemValue::PrintDateTime;
    printed->displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    printed->alignment = ReportAlign::Right;
    // Right-aligned in a 60 mm box whose right edge is the printable area's right edge.
    printed->left = width - 60;
    printed->top = 10;
    printed->width = 60;

    ReportBand *columns = r.columnHeader();
    columns->height = 6;
    // Pen and brush share one colour, which the painter draws as a fill with no outline.
    auto *bar = columns->add<ReportShape>();
    bar->brush = QColor(190, 205, 194);
    bar->pen = QColor(190, 205, 194);
    bar->parentWidth = true;
    bar->height = 6;
    auto *rule = columns->add<ReportLine>();
    rule->position = ReportLine::Bottom;
    rule->parentWidth = true;
    rule->height = 6;
    rule->penWidth = 0.3;
    // The left positions 0, 25 and 200 match the detail fields below, so each title stands above
    // its column.
    const struct { const char *caption; double left, width; ReportAlign align; } titles[] = {
        {"CÓDIGO", 0, 20, ReportAlign::Left},
        {"DESCRIÇÃO", 25, 150, ReportAlign::Left},
        {"VALOR", 200, 40, ReportAlign::Right},
    };
    for (const auto &t : titles) {
        auto *l = columns->add<ReportLabel>();
        l->caption = QString::fromUtf8(t.caption);
        l->font = QFont(QStringLiteral("Courier New"), 8, QFont::Bold);
        l->left = t.left;
        l->top = 1;
        l->width = t.width;
        l->alignment = t.align;
    }

    ReportBand *detail = r.detail();
    detail->height = 4;
    auto *zebra = detail->add<ReportShape>();
    zebra->parentWidth = true;
    zebra->parentHeight = true;
    // Runs before each detail row prints and alternates the fill, starting with white, through the
    // fixture's nextWhite flag, which each generation of the report keeps flipping.
    zebra->onPrint = [this, zebra] {
        const QColor c = nextWhite ? QColor(Qt::white) : QColor(238, 242, 239);
        zebra->brush = c;
        zebra->pen = c;
        nextWhite = !nextWhite;
    };
    auto *code = detail->add<ReportDBText>();
    code->dataField = QStringLiteral("code");
    code->displayFormat = QStringLiteral("00000");
    code->font = QFont(QStringLiteral("Courier New"), 8);
    code->width = 20;
    description = detail->add<ReportDBText>();
    description->dataField = QStringLiteral("description");
    description->font = code->font;
    description->left = 25;
    description->width = 150;
    auto *value = detail->add<ReportDBText>();
    value->dataField = QStringLiteral("value");
    value->displayFormat = QStringLiteral("#,##0.00");
    value->font = code->font;
    value->left = 200;
    value->width = 40;
    value->alignment = ReportAlign::Right;

    ReportBand *summary = r.summary();
    summary->height = 8;
    auto *caption = summary->add<ReportLabel>();
    caption->caption = QStringLiteral("TOTAL ======>>");
    caption->font = QFont(QStringLiteral("Courier New"), 8, QFont::Bold);
    caption->left = 100;
    caption->top = 2;
    caption->width = 60;
    total = summary->add<ReportLabel>();
    // A fixed caption formatted here from sum; rows added to the pipeline later do not change it.
    total->caption = DisplayFormat::formatNumber(QStringLiteral("#,##0.00"), sum);
    total->font = caption->font;
    total->left = 200;
    total->top = 2;
    total->width = 40;
    total->alignment = ReportAlign::Right;

    ReportBand *footer = r.pageFooter();
    footer->height = 5;
    auto *fbar = footer->add<ReportShape>();
    fbar->brush = QColor(190, 205, 194);
    // An invalid pen leaves the footer bar without an outline.
    fbar->pen = QColor();
    fbar->parentWidth = true;
    fbar->height = 5;
    auto *product = footer->add<ReportLabel>();
    product->caption = QStringLiteral("Fixture report");
    product->font = QFont(QStringLiteral("Courier New"), 7);
    product->top = 1;
    product->width = 80;
    pageNumber = footer->add<ReportSystemValue>();
    pageNumber->kind = ReportSystemValue::PageNoOfCount;
    pageNumber->font = QFont(QStringLiteral("Tahoma"), 8);
    pageNumber->alignment = ReportAlign::Center;
    // A 40 mm box centred on the printable width.
    pageNumber->left = width / 2 - 20;
    pageNumber->top = 1;
    pageNumber->width = 40;
}
