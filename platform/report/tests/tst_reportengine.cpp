/*
 * Checks the report engine end to end by building reports in code, generating a ReportDocument and
 * inspecting its pages, texts and primitive rectangles. Each test feeds rows through a
 * MemoryPipeline or the shared ListFixture, sets band heights and items, and may hook beforePrint
 * or onStartPass events that change bands or pipelines while the engine runs. The helpers below
 * read back text positions, and the tests compare them with sums of margin, band heights and item
 * offsets in millimetres. Positions are compared within 0.01, so the expected values are exact
 * sums of those figures.
 */
#include "ReportFixture.h"

#include "platform/dataset/DisplayFormat.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Texts of a page with the top of their line, in drawing order.
QList<QPair<QString, double>> textsWithTop(const ReportPage &page)
{
    // Keeps only Text primitives, so lines, shapes and images never shift the order that tests
    // compare.
    QList<QPair<QString, double>> out;
    for (const ReportPrimitive &p : page.items) {
        if (p.kind == ReportPrimitive::Text)
            out.append({p.text, p.rect.top()});
    }
    return out;
}

// Returns the top of the first text equal to `text`, or -1 when none is drawn, which fails any
// position check on purpose.
double topOf(const ReportPage &page, const QString &text)
{
    for (const auto &t : textsWithTop(page)) {
        if (t.first == text)
            return t.second;
    }
    return -1;
}

// Every label gets a 60-wide box unless the test widens it, so default captions fit on one line.
ReportLabel *addLabel(ReportBand *band, const QString &caption, double left = 0, double top = 0)
{
    auto *l = band->add<ReportLabel>();
    l->caption = caption;
    l->left = left;
    l->top = top;
    l->width = 60;
    return l;
}

// Same layout defaults as addLabel, but the text comes from `field` of the current row.
ReportDBText *addField(ReportBand *band, const QString &field, double left = 0, double top = 0)
{
    auto *t = band->add<ReportDBText>();
    t->dataField = field;
    t->left = left;
    t->top = top;
    t->width = 60;
    return t;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void listPaginatesWithPageOfCount();
    void groupHeaderReprintsAndHiddenGroupTakesNoRoom();
    void groupFooterReadsLastRowOfItsGroup();
    void subReportReadsRowsPerMasterRow();
    void footerSubReportOnNewPageRepeatsGroupHeader();
    void twoPassKnowsPagesAndTotalsFirst();
    void longMemoStretchesAndBreaks();
    void keepTogetherMovesWholeBand();
    void singleLineTextsFitTheirBox_data();
    void singleLineTextsFitTheirBox();
    void justifiedMemoSpreadsAllButLastLine();
    void imagesFromBlobs();
};

void TestReportEngine::listPaginatesWithPageOfCount()
{
    // The fixture with 120 rows fills exactly three landscape pages.
    ListFixture f(120);
    const ReportDocument doc = f.report.generate();
    QCOMPARE(doc.pageCount(), 3);
    QVERIFY(doc.landscape);
    QCOMPARE(doc.paperSize, QSizeF(297, 210));
    // Expected top of the page-number text: 210 - 6.35 - 5 + 1 = 199.65, measured from the paper's
    // top edge.
    const double footerTop = 210 - 6.35 - 5 + 1;
    for (int n = 0; n < 3; ++n) {
        const ReportPage &page = doc.pages[static_cast<size_t>(n)];
        const QString number = QStringLiteral("%1/3").arg(n + 1);
        QVERIFY2(page.texts().contains(number), qPrintable(number));
        // The "n/3" text sits at the same height on every page, so the footer is placed from the
        // bottom and not after the last row.
        QVERIFY(qAbs(topOf(page, number) - footerTop) < 0.01);
        QVERIFY(page.texts().contains(QStringLiteral("LISTA DE SERVIÇOS")));
        QVERIFY(page.texts().contains(QStringLiteral("DESCRIÇÃO")));
        // The rule under the column titles runs the printable width.
        QVERIFY(std::any_of(page.items.begin(), page.items.end(), [](const ReportPrimitive &p) {
            // The rule spans from 6.35 to 297 - 6.35, which shows that 6.35 is the printable
            // area's inset from each paper edge.
            return p.kind == ReportPrimitive::Line && p.rect == QRectF(QPointF(6.35, 6.35 + 26), QPointF(297 - 6.35, 6.35 + 26));
        }));
    }
    // Every row once, in order, and the total after the last one.
    QStringList codes;
    for (const ReportPage &page : doc.pages) {
        for (const QString &t : page.texts()) {
            // Row codes are the only five-character texts that start with '0', from "00001" to
            // "00120", so this picks them out without parsing the layout.
            if (t.size() == 5 && t.startsWith(u'0'))
                codes << t;
        }
    }
    // Exactly 120 codes over all pages means no row was dropped or printed twice at a page break.
    QCOMPARE(codes.size(), 120);
    QCOMPARE(codes.first(), QStringLiteral("00001"));
    QCOMPARE(codes.last(), QStringLiteral("00120"));
    const QStringList last = doc.pages[2].texts();
    // texts() follows drawing order, so a larger index means the total was drawn after the last
    // row.
    QVERIFY(last.indexOf(QStringLiteral("TOTAL ======>>")) > last.indexOf(QStringLiteral("00120")));
    QVERIFY(last.contains(QStringLiteral("76.230,00")));
    // The first page's first row sits right under the column titles.
    QVERIFY(qAbs(topOf(doc.pages[0], QStringLiteral("00001")) - (6.35 + 20 + 6)) < 0.01);
    // The dump names every page and its texts.
    const QString dump = doc.dump();
    // dump() writes a "page n/total" heading for each page and quotes each text.
    QVERIFY(dump.contains(QStringLiteral("page 3/3")));
    QVERIFY(dump.contains(QStringLiteral("\"Serviço número 120\"")));
}

void TestReportEngine::groupHeaderReprintsAndHiddenGroupTakesNoRoom()
{
    // 70 rows of group A do not fit on one page, so group A has to cross into page 2; the three
    // empty-key rows and group B follow it.
    MemoryPipeline data({QStringLiteral("grp"), QStringLiteral("item")});
    for (int i = 1; i <= 70; ++i)
        data.addRow({QStringLiteral("A"), QStringLiteral("a%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        data.addRow({QString(), QStringLiteral("empty%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        data.addRow({QStringLiteral("B"), QStringLiteral("b%1").arg(i)});

    Report r;
    r.pipeline = &data;
    r.pageHeader()->height = 10;
    addLabel(r.pageHeader(), QStringLiteral("HEADER"));
    r.pageFooter()->height = 5;
    ReportGroup *g = r.addGroup(QStringLiteral("grp"));
    // With reprintOnNewPage set, the group header is drawn again under the page header whenever
    // the group goes on past a page break.
    g->reprintOnNewPage = true;
    g->header()->height = 6;
    addField(g->header(), QStringLiteral("grp"), 0, 1)->displayFormat = QString();
    auto *caption = addLabel(g->header(), QStringLiteral("Grupo"), 70, 1);
    g->footer()->height = 5;
    addLabel(g->footer(), QStringLiteral("end of group"));
    ReportBand *detail = r.detail();
    detail->height = 5;
    addField(detail, QStringLiteral("item"));

    // An event hides the group of rows without a key: header, rows and footer.
    auto emptyKey = [&data] { return data.value(QStringLiteral("grp")).toString().isEmpty(); };
    // visible is assigned on every call, not only cleared, because one band object prints for
    // every group; a hidden state left over from the empty key would otherwise also hide group B.
    g->header()->beforePrint = [&] { g->header()->visible = !emptyKey(); caption->caption = QStringLiteral("Grupo"); };
    g->footer()->beforePrint = [&] { g->footer()->visible = !emptyKey(); };
    detail->beforePrint = [&] { detail->visible = !emptyKey(); };

    const ReportDocument doc = r.generate();
    // Hidden bands take no room, so the three empty rows do not push the report onto a third page.
    QCOMPARE(doc.pageCount(), 2);
    // Page 2 goes on with group A: its header comes again right under the page header.
    const ReportPage &second = doc.pages[1];
    const QStringList texts = second.texts();
    QCOMPARE(texts.value(0), QStringLiteral("HEADER"));
    QCOMPARE(texts.value(1), QStringLiteral("A"));
    QCOMPARE(texts.value(2), QStringLiteral("Grupo"));
    // 6.35 margin + 10 page header + 1 field top: the reprinted header comes straight under the
    // page header.
    QVERIFY(qAbs(topOf(second, QStringLiteral("A")) - (6.35 + 10 + 1)) < 0.01);
    // The hidden group prints nothing and takes no room: B's header follows A's footer.
    for (const ReportPage &page : doc.pages) {
        for (const QString &t : page.texts())
            QVERIFY2(!t.startsWith(QLatin1StringView("empty")), qPrintable(t));
    }
    // Page 2 holds A's footer and B's footer; the footer of the empty-key group is hidden, so
    // there are only two.
    QCOMPARE(texts.count(QStringLiteral("end of group")), 2);
    const double footerA = topOf(second, QStringLiteral("end of group"));
    // B's header field sits at A's footer top + 5 footer height + 1 field offset, so the hidden
    // group leaves no gap.
    QVERIFY(qAbs(topOf(second, QStringLiteral("B")) - (footerA + 5 + 1)) < 0.01);
    // Group B starts on the page it fits on: its header is not reprinted anywhere else.
    QCOMPARE(doc.pages[0].texts().count(QStringLiteral("B")), 0);
}

void TestReportEngine::groupFooterReadsLastRowOfItsGroup()
{
    MemoryPipeline data({QStringLiteral("grp"), QStringLiteral("n")});
    // Three groups by grp: X with rows 1 and 2, Y with row 3, Z with rows 4 and 5.
    data.setRows({{"X", 1}, {"X", 2}, {"Y", 3}, {"Z", 4}, {"Z", 5}});
    Report r;
    r.pipeline = &data;
    ReportGroup *g = r.addGroup(QStringLiteral("grp"));
    g->header()->height = 5;
    addField(g->header(), QStringLiteral("grp"))->displayFormat = QString();
    g->footer()->height = 5;
    ReportDBText *last = addField(g->footer(), QStringLiteral("n"));
    // The quoted part is printed as it stands and 0 prints the number, so n = 2 shows as "last 2".
    last->displayFormat = QStringLiteral("'last '0");
    r.detail()->height = 5;
    addField(r.detail(), QStringLiteral("n"), 70);

    const QStringList texts = r.generate().pages[0].texts();
    // Each footer shows the last n of its own group (2, 3, 5) and not the first row of the next
    // group, so the footer prints before the pipeline moves on.
    QCOMPARE(texts, QStringList({"X", "1", "2", "last 2", "Y", "3", "last 3", "Z", "4", "5", "last 5"}));
}

void TestReportEngine::subReportReadsRowsPerMasterRow()
{
    MemoryPipeline masters({QStringLiteral("id"), QStringLiteral("name")});
    masters.setRows({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}});
    const QList<QVariantList> all = {{1, "a-one"}, {1, "a-two"}, {3, "g-one"}};
    MemoryPipeline lines({QStringLiteral("master"), QStringLiteral("text")});
    int reads = 0;

    Report r;
    r.pipeline = &masters;
    ReportBand *detail = r.detail();
    detail->height = 5;
    addField(detail, QStringLiteral("name"));
    auto *sub = detail->add<ReportSubReport>();
    sub->top = 5;
    sub->left = 10;
    sub->body().pipeline = &lines;
    // Each master row reads its own lines again, as a print event would.
    detail->beforePrint = [&] {
        QList<QVariantList> rows;
        for (const QVariantList &row : all) {
            if (row[0] == masters.value(QStringLiteral("id")))
                rows.append(row);
        }
        lines.setRows(rows);
        ++reads;
    };
    sub->body().title()->height = 4;
    addLabel(sub->body().title(), QStringLiteral("lines:"));
    sub->body().detail()->height = 4;
    addField(sub->body().detail(), QStringLiteral("text"));
    sub->body().summary()->height = 4;
    addLabel(sub->body().summary(), QStringLiteral("end"));

    const ReportDocument doc = r.generate();
    // Three master rows give three refills, so the event is not repeated by the sub-report.
    QCOMPARE(reads, 3);
    // Beta has no lines, but its sub-report still prints the title and summary bands.
    QCOMPARE(doc.pages[0].texts(), QStringList({"Alpha", "lines:", "a-one", "a-two", "end", "Beta", "lines:", "end",
                                                "Gamma", "lines:", "g-one", "end"}));
    // The sub-report's bands sit at its own left, under its master row.
    const ReportPage &page = doc.pages[0];
    for (const ReportPrimitive &p : page.items) {
        if (p.text == QLatin1StringView("a-one")) {
            QVERIFY(qAbs(p.rect.left() - (6.35 + 10)) < 0.01);
            // a-one sits at 6.35 + 5 for the sub-report's top + 4 for its title band, and at 6.35
            // + 10 for the sub-report's left.
            QVERIFY(qAbs(p.rect.top() - (6.35 + 5 + 4)) < 0.01);
        }
    }
    // Alpha's band grows from 5 to 5 + 4 × 4 = 21 (title, two lines, summary), and Beta starts
    // right below it.
    QVERIFY(qAbs(topOf(page, QStringLiteral("Beta")) - (6.35 + 5 + 4 * 4)) < 0.01);
}

void TestReportEngine::footerSubReportOnNewPageRepeatsGroupHeader()
{
    MemoryPipeline services({QStringLiteral("service")});
    services.setRows({{"S1"}, {"S2"}});
    MemoryPipeline lines({QStringLiteral("line")});
    Report r;
    r.pipeline = &services;
    ReportGroup *g = r.addGroup(QStringLiteral("service"));
    g->reprintOnNewPage = true;
    g->header()->height = 5;
    addField(g->header(), QStringLiteral("service"));
    r.detail()->height = 5;
    // The footer is only 1 high; the sub-report inside it grows the band as far as its lines need.
    auto *sub = g->footer()->add<ReportSubReport>();
    g->footer()->height = 1;
    sub->body().pipeline = &lines;
    sub->body().detail()->height = 5;
    addField(sub->body().detail(), QStringLiteral("line"));
    g->footer()->beforePrint = [&] {
        QList<QVariantList> rows;
        // S1 gets 70 lines of 5 each, which is more than one page can hold, so its footer
        // sub-report has to break; S2 gets only 2.
        const int count = services.value(QStringLiteral("service")) == QVariant("S1") ? 70 : 2;
        for (int i = 1; i <= count; ++i)
            rows.append({QStringLiteral("%1-%2").arg(services.value(QStringLiteral("service")).toString()).arg(i)});
        lines.setRows(rows);
    };

    const ReportDocument doc = r.generate();
    QCOMPARE(doc.pageCount(), 2);
    const QStringList second = doc.pages[1].texts();
    // Two pages in all means S2 fits on page 2 after S1's remaining lines.
    QCOMPARE(second.value(0), QStringLiteral("S1")); // S1's lines go on under its header
    QVERIFY(second.value(1).startsWith(QLatin1StringView("S1-")));
    // S2 is printed only once, so its header is not repeated on the page where it starts.
    QCOMPARE(second.count(QStringLiteral("S2")), 1);
}

void TestReportEngine::twoPassKnowsPagesAndTotalsFirst()
{
    ListFixture f(120);
    Report &r = f.report;
    r.twoPass = true;
    double running = 0;
    int passes = 0;
    // running is reset only at the start of the first pass, so the second pass keeps the total
    // summed before any page is laid out.
    r.onStartPass = [&] { ++passes; if (r.firstPass()) running = 0; };
    r.detail()->beforePrint = [&] {
        // Adding only in the first pass keeps the second pass from counting each row again, which
        // would double the total.
        if (r.firstPass())
            running += f.data.value(QStringLiteral("value")).toDouble();
    };
    auto *info = r.pageHeader()->add<ReportLabel>();
    info->top = 10;
    info->width = 150;
    QList<int> countsSeen;
    r.pageHeader()->beforePrint = [&] {
        countsSeen << r.pageCount();
        info->caption = QStringLiteral("pages %1 total %2")
                            .arg(r.pageCount())
                            .arg(DisplayFormat::formatNumber(QStringLiteral("#,##0.00"), running));
    };

    const ReportDocument doc = r.generate();
    QCOMPARE(passes, 2);
    QCOMPARE(doc.pageCount(), 3);
    // The page header prints on three pages in each pass: pageCount() is 0 during the first pass
    // and 3 during the second.
    QCOMPARE(countsSeen, QList<int>({0, 0, 0, 3, 3, 3}));
    // Page 1 already shows the page count and the grand total, values that only the first pass
    // could know.
    QVERIFY(doc.pages[0].texts().contains(QStringLiteral("pages 3 total 76.230,00")));

    // One pass: the count is not known while the pages are laid out, but
    // the footer's page count is filled in when they are done.
    ListFixture single(120);
    int seen = -1;
    single.report.pageHeader()->beforePrint = [&] { seen = single.report.pageCount(); };
    const ReportDocument one = single.report.generate();
    // During a single pass the count stays 0 while pages are laid out, yet the footer still shows
    // "1/3" because it is filled in after layout.
    QCOMPARE(seen, 0);
    QVERIFY(one.pages[0].texts().contains(QStringLiteral("1/3")));
}

void TestReportEngine::longMemoStretchesAndBreaks()
{
    QString text;
    int word = 0;
    // Numbered words ("palavra1 palavra2 …") make any lost, repeated or reordered word visible;
    // cutting at 2000 characters may split the last word, which the comparison allows because it
    // uses the same text.
    while (text.size() < 2000)
        text += QStringLiteral("palavra%1 ").arg(++word);
    text = text.left(2000).trimmed();

    MemoryPipeline data({QStringLiteral("id"), QStringLiteral("memo")});
    data.setRows({{1, QStringLiteral("short")}, {2, text}, {3, QStringLiteral("after")}});
    Report r;
    r.pipeline = &data;
    r.pageHeader()->height = 10;
    r.pageFooter()->height = 5;
    ReportBand *detail = r.detail();
    detail->height = 5;
    // With parentWidth and parentHeight the shape follows the band's final size, so it grows with
    // the memo and splits with it across pages.
    auto *zebra = detail->add<ReportShape>();
    zebra->parentWidth = true;
    zebra->parentHeight = true;
    zebra->brush = QColor(238, 242, 239);
    zebra->pen = QColor();
    // The width of the id field is set to 10 so that it ends before the memo, which starts at 20.
    addField(detail, QStringLiteral("id"))->width = 10;
    auto *memo = detail->add<ReportDBMemo>();
    memo->dataField = QStringLiteral("memo");
    memo->left = 20;
    memo->width = 25;
    memo->height = 4;
    memo->font = QFont(QStringLiteral("Courier New"), 8);

    const ReportDocument doc = r.generate();
    QVERIFY(doc.pageCount() >= 2);

    // Every word once, in order, over the pages.
    QStringList words;
    for (const ReportPage &page : doc.pages) {
        for (const QString &t : page.texts()) {
            if (t.startsWith(QLatin1StringView("palavra")))
                words += t.split(u' ', Qt::SkipEmptyParts);
        }
    }
    // The words are split on spaces and joined again, so line breaks inside the memo do not
    // matter; only the word order is checked.
    QCOMPARE(words.join(u' '), text);

    // The memo fills page 1 down to the footer and goes on at the top of page 2;
    // the row's background follows it on both pages.
    const double bottom = 297 - 6.35 - 5;
    double lowest = 0;
    for (const ReportPrimitive &p : doc.pages[0].items) {
        if (p.kind == ReportPrimitive::Text)
            lowest = std::max(lowest, p.rect.bottom());
    }
    const double lineHeight = doc.font(0).height;
    QVERIFY(lowest <= bottom + 1e-6);
    // The last memo line on page 1 is within two line heights of the footer, so the memo filled
    // the page before it broke.
    QVERIFY(lowest > bottom - 2 * lineHeight);
    auto zebraOn = [](const ReportPage &page) { // the last row background of the page
        QRectF found;
        for (const ReportPrimitive &p : page.items) {
            if (p.kind == ReportPrimitive::Rect && p.brush == QColor(238, 242, 239))
                found = p.rect;
        }
        return found;
    };
    QVERIFY(zebraOn(doc.pages[0]).bottom() > bottom - 2 * lineHeight);
    // On page 2 the background starts at 6.35 + 10 = 16.35, right under the page header, where the
    // rest of the memo goes on.
    QVERIFY(qAbs(zebraOn(doc.pages[1]).top() - (6.35 + 10)) < 0.01);
    QVERIFY(doc.pages.back().texts().contains(QStringLiteral("after")));
}

void TestReportEngine::keepTogetherMovesWholeBand()
{
    MemoryPipeline data({QStringLiteral("memo")});
    QList<QVariantList> rows;
    for (int i = 0; i < 54; ++i)
        rows.append({QStringLiteral("row %1").arg(i)});
    // Ten words in a 12-wide memo need several lines, which makes the band taller than its 5 set
    // in the report.
    rows.append({QStringLiteral("one two three four five six seven eight nine ten")});
    data.setRows(rows);
    Report r;
    r.pipeline = &data;
    r.detail()->height = 5;
    auto *memo = r.detail()->add<ReportDBMemo>();
    memo->dataField = QStringLiteral("memo");
    memo->width = 12;
    memo->height = 5;
    // With keepTogether set, the band is moved to the next page instead of being split at the page
    // break.
    memo->keepTogether = true;

    const ReportDocument doc = r.generate();
    // 54 rows of 5 mm leave 14 mm of the page; the last memo moves whole.
    QCOMPARE(doc.pageCount(), 2);
    // No word of the last memo appears on page 1, so the band was not split.
    QVERIFY(!doc.pages[0].texts().join(u' ').contains(QLatin1StringView("one")));
    QCOMPARE(doc.pages[1].texts().join(u' '), QStringLiteral("one two three four five six seven eight nine ten"));
}

void TestReportEngine::singleLineTextsFitTheirBox_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("boxWidth");
    // The "fits" rows check placement by alignment; the "cut" rows check that a text wider than
    // its box is cut and never drawn past the box.
    QTest::newRow("left fits") << int(ReportAlign::Left) << "12,50" << 40.0;
    QTest::newRow("right fits") << int(ReportAlign::Right) << "12,50" << 40.0;
    QTest::newRow("center fits") << int(ReportAlign::Center) << "12,50" << 40.0;
    QTest::newRow("left cut") << int(ReportAlign::Left) << "a text much wider than its box" << 15.0;
    QTest::newRow("right cut") << int(ReportAlign::Right) << "a text much wider than its box" << 15.0;
}

void TestReportEngine::singleLineTextsFitTheirBox()
{
    QFETCH(int, align);
    QFETCH(QString, text);
    QFETCH(double, boxWidth);
    Report r;
    r.detail()->height = 5;
    auto *label = addLabel(r.detail(), text, 30);
    label->width = boxWidth;
    label->alignment = static_cast<ReportAlign>(align);
    const ReportDocument doc = r.generate();
    // With no pipeline the detail still prints once, so the label is the page's first primitive.
    const ReportPrimitive &p = doc.pages[0].items.at(0);
    const double boxLeft = 6.35 + 30;
    QVERIFY(p.rect.left() >= boxLeft - 1e-6);
    QVERIFY(p.rect.right() <= boxLeft + boxWidth + 1e-6);
    // A cut text keeps its beginning, whatever the alignment.
    QVERIFY(text.startsWith(p.text));
    if (p.text != text)
        QVERIFY(doc.font(p.font).width(text.left(p.text.size() + 1)) > boxWidth);
    if (align == int(ReportAlign::Right))
        QVERIFY(qAbs(p.rect.right() - (boxLeft + boxWidth)) < 0.01);
    if (align == int(ReportAlign::Center))
        QVERIFY(qAbs(p.rect.center().x() - (boxLeft + boxWidth / 2)) < 0.01);
}

void TestReportEngine::justifiedMemoSpreadsAllButLastLine()
{
    Report r;
    r.detail()->height = 5;
    auto *memo = r.detail()->add<ReportMemo>();
    memo->text = QStringLiteral("um dois três quatro cinco seis sete oito nove dez onze doze\nfim");
    memo->width = 30;
    memo->alignment = ReportAlign::Justify;
    const ReportDocument doc = r.generate();
    const auto &items = doc.pages[0].items;
    QVERIFY(items.size() >= 3);
    for (size_t i = 0; i < items.size(); ++i) {
        // The last two items are the last line of the first paragraph and "fim", the only line of
        // the second; the "\n" ends a paragraph, so neither of those lines is justified.
        const bool lastOfParagraph = i + 2 == items.size() || i + 1 == items.size();
        QCOMPARE(items[i].align == ReportAlign::Justify, !lastOfParagraph);
    }
    QCOMPARE(items.back().text, QStringLiteral("fim"));
}

void TestReportEngine::imagesFromBlobs()
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    // The PNG is written into a byte array in memory, which is how a blob field would hold it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    MemoryPipeline data({QStringLiteral("logo")});
    data.setRows({{png}, {png}, {QByteArray()}, {QByteArray("not a picture")}});
    Report r;
    r.pipeline = &data;
    r.detail()->height = 12;
    auto *stretched = r.detail()->add<ReportDBImage>();
    stretched->dataField = QStringLiteral("logo");
    stretched->width = 30;
    stretched->height = 10;
    auto *kept = r.detail()->add<ReportDBImage>();
    kept->dataField = QStringLiteral("logo");
    kept->left = 40;
    kept->width = 30;
    kept->height = 10;
    kept->keepAspect = true;

    const ReportDocument doc = r.generate();
    // Two image items give two decoded pictures, even though each picture appears in two rows.
    QCOMPARE(doc.images().size(), size_t(2)); // each item decodes its picture once for all rows
    QList<QRectF> areas;
    for (const ReportPrimitive &p : doc.pages[0].items) {
        if (p.kind == ReportPrimitive::Image)
            areas << p.rect;
    }
    // Two good rows × two items = 4 images; the empty blob and the bytes that are not an image add
    // nothing.
    QCOMPARE(areas.size(), 4); // empty and broken blobs print nothing
    QCOMPARE(areas[0], QRectF(6.35, 6.35, 30, 10));
    // A 40 × 20 picture has a 2:1 ratio; in a 30 × 10 box the height limits it, so it gets 20 ×
    // 10.
    QCOMPARE(areas[1].size(), QSizeF(20, 10)); // 2:1 inside 30 x 10
    // The kept picture is centred in its box: 6.35 + 40 + 30 / 2 = 61.35.
    QVERIFY(qAbs(areas[1].center().x() - (6.35 + 40 + 15)) < 1e-9);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
