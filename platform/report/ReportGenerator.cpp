/*
 * Lays out a Report into a ReportDocument made of pages of primitives. run makes one or two
 * passes, and each pass walks the report body through generateBody, which prints group headers,
 * details and footers for each pipeline row via printBand. printBand lays a band out as pieces in
 * band coordinates (layoutBand, layoutText). place then chooses page breaks, and emitPart copies
 * the pieces onto the current page, shifted by the running y. startPage and finishPage print the
 * page frame bands, and page-count texts are filled in after the pass, once the count is known.
 */
#include "platform/report/ReportGenerator.h"

#include "platform/dataset/DisplayFormat.h"
#include "platform/report/ReportPipeline.h"
#include "platform/report/TextWrap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Epsilon = 1e-6;

// The longest start of `text` that fits `width` (whole characters).
QString fitLine(const ReportFont &font, const QString &text, double width, double &textWidth)
{
    textWidth = font.width(text);
    if (textWidth <= width + Epsilon)
        return text;
    // Binary search over prefix lengths keeps the rule that the first lo characters fit. mid
    // rounds up, so lo still moves when lo + 1 == hi.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (font.width(text.left(mid)) <= width + Epsilon)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString cut = text.left(lo);
    textWidth = font.width(cut);
    return cut;
}

double alignedX(ReportAlign align, double boxLeft, double boxWidth, double textWidth)
{
    // Justify and Left both start at the box's left edge.
    switch (align) {
    case ReportAlign::Right: return boxLeft + boxWidth - textWidth;
    case ReportAlign::Center: return boxLeft + (boxWidth - textWidth) / 2;
    default: return boxLeft;
    }
}

} // namespace

ReportDocument ReportGenerator::run()
{
    installReportFontSubstitutes();
    m_report.m_printTime = QDateTime::currentDateTime();
    m_report.m_pageCount = 0;
    // During the first pass pageCount() is still 0. Afterwards the count is stored, so events and
    // system values in the final pass can read it.
    if (m_report.twoPass) {
        m_report.m_firstPass = true;
        runPass();
        m_report.m_pageCount = m_doc.pageCount();
        m_report.m_firstPass = false;
    }
    runPass();
    // The count is refreshed from the final pass, whose layout is returned. pageNo goes back to 0
    // because no page is being printed.
    m_report.m_pageCount = m_doc.pageCount();
    m_report.m_pageNo = 0;
    return std::move(m_doc);
}

void ReportGenerator::runPass()
{
    const ReportPageSetup &ps = m_report.page;
    // Each pass starts from an empty document, so the first pass's pages are discarded.
    m_doc = ReportDocument();
    m_doc.name = m_report.documentName;
    m_doc.paperSize = QSizeF(ps.pageWidth(), ps.pageHeight());
    m_doc.landscape = ps.landscape;
    m_hasPage = false;
    m_pageTexts.clear();
    m_openGroups.clear();
    m_xOrigin = ps.marginLeft;
    m_availWidth = ps.printableWidth();
    m_report.m_pageNo = 0;

    if (m_report.onStartPass)
        m_report.onStartPass();
    // The first page opens before the body so that the page header, title and column header come
    // first.
    startPage();
    generateBody(m_report, true);
    finishPage();
    fillPageTexts();
}

void ReportGenerator::generateBody(ReportBody &body, bool isMain)
{
    // The main report's title prints from startPage on page 1; sub-reports print their own title
    // here.
    if (!isMain)
        printBand(body.titleBand());

    ReportPipeline *pipe = body.pipeline;
    const auto &groups = body.groups();
    // base marks where this body's groups begin in m_openGroups. A sub-report's groups stack on
    // top of the outer ones and are dropped when it ends.
    const size_t base = m_openGroups.size();
    // The pipeline is told when its walk ends, also when an event throws.
    struct Run
    {
        ReportPipeline *pipe;
        explicit Run(ReportPipeline *p) : pipe(p) { if (pipe) pipe->beginRun(); }
        ~Run() { if (pipe) pipe->endRun(); }
    } run(pipe);

    if (!pipe) {
        // Without a pipeline, the detail prints exactly once and no group bands print.
        printBand(body.detailBand());
    } else {
        pipe->first();
        std::vector<QVariant> values(groups.size());
        size_t openFrom = 0; // the outermost group that starts at this row
        bool firstRow = true;
        while (!pipe->eof()) {
            // Opens groups from openFrom inward: all of them on the first row, and later only the
            // group that changed and the groups inside it.
            for (size_t k = openFrom; k < groups.size(); ++k) {
                ReportGroup *g = groups[k].get();
                // newPage applies only when a group reopens on a later row, only to the outermost
                // reopening group, and only if the page already holds body content.
                if (!firstRow && k == openFrom && g->newPage && !m_bodyEmpty)
                    newPage();
                values[k] = g->currentValue();
                const bool shown = printBand(g->header());
                // Drops entries left at this level and deeper, then records the group as open.
                // headerShown decides whether startPage reprints its header.
                m_openGroups.resize(base + k);
                m_openGroups.push_back({g, shown});
            }
            printBand(body.detailBand());

            // The current row's bookmark, needed to step back if footers must print.
            const QVariant previous = pipe->bookmark();
            pipe->next();
            // changed is the outermost group whose value differs on the next row; groups.size()
            // means no group ends, and at the end of data every group ends. Example with groups
            // Region and City: a new city in the same region gives changed = 1, so only the City
            // footer prints and only City reopens.
            size_t changed = groups.size();
            if (pipe->eof()) {
                changed = 0;
            } else {
                for (size_t k = 0; k < groups.size(); ++k) {
                    if (groups[k]->currentValue() != values[k]) {
                        changed = k;
                        break;
                    }
                }
            }
            if (changed < groups.size()) {
                // Footers print while the pipeline stands on their group's
                // last row.
                const bool atEnd = pipe->eof();
                const QVariant current = atEnd ? QVariant() : pipe->bookmark();
                pipe->gotoBookmark(previous);
                // A group stays open while its footer prints: a footer that
                // runs onto a new page (a sub-report) gets its header again.
                for (size_t k = groups.size(); k-- > changed;) {
                    printBand(groups[k]->footer());
                    m_openGroups.resize(base + k);
                }
                // At the end the saved bookmark is empty, so the walk regains eof by stepping next
                // from the last row.
                if (atEnd)
                    pipe->next();
                else
                    pipe->gotoBookmark(current);
            }
            openFrom = changed;
            firstRow = false;
        }
    }
    // This body's groups close before the summary, so a page break inside it reprints no group
    // header.
    m_openGroups.resize(base);
    printBand(body.summaryBand());
}

bool ReportGenerator::printBand(ReportBand *band)
{
    if (!band)
        return false;
    // beforePrint may set visible to false. A hidden band returns false, so a hidden group header
    // is not reprinted on later pages.
    if (band->beforePrint)
        band->beforePrint();
    if (!band->visible)
        return false;
    const BandLayout layout = layoutBand(*band);
    place(layout);
    // Sub-reports run after the band's own pieces are placed. While still on the band's page, each
    // starts at its offset from the band's top; after a page break it continues at the current
    // position.
    if (!layout.subReports.empty()) {
        const double bandTop = m_lastBandTop;
        const size_t page = m_pageIndex;
        const double bandEnd = m_y;
        const double savedOrigin = m_xOrigin;
        const double savedWidth = m_availWidth;
        for (ReportSubReport *sub : layout.subReports) {
            if (m_pageIndex == page)
                m_y = bandTop + sub->top;
            // Each sub-report is indented by its left offset and narrowed by the same amount, and
            // then origin and width are restored.
            m_xOrigin = savedOrigin + sub->left;
            m_availWidth = savedWidth - sub->left;
            generateBody(sub->body(), false);
            m_xOrigin = savedOrigin;
            m_availWidth = savedWidth;
        }
        // On the same page, the cursor ends below whichever is lower: the band or its sub-reports.
        if (m_pageIndex == page)
            m_y = std::max(m_y, bandEnd);
    }
    if (band->afterPrint)
        band->afterPrint();
    return true;
}

ReportGenerator::Piece ReportGenerator::shapePiece(const ReportShape &shape, double top, double height) const
{
    Piece p;
    p.prim.kind = ReportPrimitive::Rect;
    p.prim.brush = shape.brush;
    p.prim.pen = shape.pen;
    p.prim.penWidth = shape.penWidth;
    // parentWidth stretches the shape to the right edge of the available width.
    const double w = shape.parentWidth ? m_availWidth - shape.left : shape.width;
    p.prim.rect = QRectF(m_xOrigin + shape.left, top, w, height);
    p.top = top;
    p.bottom = top + height;
    return p;
}

ReportGenerator::BandLayout ReportGenerator::layoutBand(ReportBand &band)
{
    BandLayout out;
    out.height = band.height;
    struct Growth
    {
        const ReportItem *item;
        double grew;
    };
    std::vector<Growth> growth;
    std::vector<const ReportShape *> fullHeight;
    std::vector<double> fullHeightTop;

    for (const auto &owned : band.items()) {
        ReportItem *item = owned.get();
        // onPrint runs before the visibility check, so it can hide the item.
        if (item->onPrint)
            item->onPrint();
        if (!item->visible)
            continue;
        double shift = 0;
        // Only stretching text items earlier in the band have recorded growth. Example: a text
        // that grew from 5 to 20 mm records 15, so an item at top 30 shifted relative to it is
        // laid out at 45.
        if (item->shiftRelativeTo) {
            for (const Growth &g : growth) {
                if (g.item == item->shiftRelativeTo)
                    shift = g.grew;
            }
        }
        const double x = m_xOrigin + item->left;
        const double y = item->top + shift;

        // Sub-reports take no room in the layout; printBand runs them after the band is placed.
        if (auto *sub = dynamic_cast<ReportSubReport *>(item)) {
            out.subReports.push_back(sub);
            continue;
        }
        if (auto *text = dynamic_cast<ReportTextItem *>(item)) {
            double actual = item->height;
            int deferred = -1;
            QString value;
            if (auto *sys = dynamic_cast<ReportSystemValue *>(item)) {
                // The page count is not known yet, so these are laid out with empty text and
                // listed in out.deferred for fillPageTexts.
                if (sys->kind == ReportSystemValue::PageCount || sys->kind == ReportSystemValue::PageNoOfCount) {
                    out.deferred.push_back({sys, x, item->width});
                    deferred = static_cast<int>(out.deferred.size() - 1);
                } else {
                    value = systemText(*sys, m_report.m_pageNo, m_report.m_pageCount);
                }
            } else {
                value = text->printText();
            }
            layoutText(*text, value, x, y, actual, out, deferred);
            if (text->stretch) {
                growth.push_back({item, actual - item->height});
                if (actual > item->height + Epsilon)
                    out.stretched = true;
                if (text->keepTogether)
                    out.keepTogether = true;
            }
            // Only stretching or shifted items can make the band taller.
            if (text->stretch || shift > 0)
                out.height = std::max(out.height, y + actual);
            continue;
        }
        if (auto *line = dynamic_cast<ReportLine *>(item)) {
            Piece p;
            p.prim.kind = ReportPrimitive::Line;
            p.prim.pen = line->color;
            p.prim.penWidth = line->penWidth;
            const double w = line->parentWidth ? m_availWidth - item->left : item->width;
            switch (line->position) {
            case ReportLine::Top: p.prim.rect = QRectF(QPointF(x, y), QPointF(x + w, y)); break;
            case ReportLine::Bottom:
                p.prim.rect = QRectF(QPointF(x, y + item->height), QPointF(x + w, y + item->height));
                break;
            case ReportLine::Left: p.prim.rect = QRectF(QPointF(x, y), QPointF(x, y + item->height)); break;
            case ReportLine::Right:
                p.prim.rect = QRectF(QPointF(x + w, y), QPointF(x + w, y + item->height));
                break;
            }
            // top and bottom put the endpoints in order, because splitting compares them with cut
            // positions.
            p.top = std::min(p.prim.rect.top(), p.prim.rect.bottom());
            p.bottom = std::max(p.prim.rect.top(), p.prim.rect.bottom());
            out.pieces.push_back(std::move(p));
            continue;
        }
        if (auto *shape = dynamic_cast<ReportShape *>(item)) {
            // Shapes as tall as the band wait until its final height is known.
            if (shape->parentHeight) {
                fullHeight.push_back(shape);
                fullHeightTop.push_back(y);
                continue;
            }
            out.pieces.push_back(shapePiece(*shape, y, item->height));
            continue;
        }
        if (auto *image = dynamic_cast<ReportImage *>(item)) {
            const QImage img = image->printImage();
            if (img.isNull())
                continue;
            QRectF box(x, y, item->width, item->height);
            QRectF area = box;
            const double iw = img.width(), ih = img.height();
            // Example: a 40 x 20 mm box and a 200 x 50 pixel image give k = min(0.2, 0.4) = 0.2
            // and an area of 40 x 10 mm, centered in the box when center is set. Stretch without
            // keepAspect fills the whole box.
            if (image->stretch && image->keepAspect) {
                const double k = std::min(box.width() / iw, box.height() / ih);
                area.setSize(QSizeF(iw * k, ih * k));
                if (image->center)
                    area.moveCenter(box.center());
            } else if (!image->stretch) {
                // Natural size at 96 dots per inch, as pictures come from the screen.
                area.setSize(QSizeF(iw * 25.4 / 96.0, ih * 25.4 / 96.0));
                if (image->center)
                    area.moveCenter(box.center());
                // Whatever lies beyond the box is cut off.
                area = area.intersected(box);
            }
            Piece p;
            p.prim.kind = ReportPrimitive::Image;
            // The image is stored once in the document and referenced by index.
            p.prim.image = m_doc.imageIndex(img);
            p.prim.rect = area;
            p.top = area.top();
            p.bottom = area.bottom();
            out.pieces.push_back(std::move(p));
            continue;
        }
    }

    // Shapes as high as the band go beneath everything else.
    if (!fullHeight.empty()) {
        std::vector<Piece> back;
        for (size_t i = 0; i < fullHeight.size(); ++i) {
            const double top = fullHeightTop[i];
            // Each shape runs from its own top to the band's final height. It is marked spansBand,
            // so a split cuts it instead of moving it.
            Piece p = shapePiece(*fullHeight[i], top, out.height - top);
            p.spansBand = true;
            back.push_back(std::move(p));
        }
        out.pieces.insert(out.pieces.begin(), back.begin(), back.end());
    }
    return out;
}

void ReportGenerator::layoutText(const ReportTextItem &item, const QString &text, double x, double y,
                                 double &actualHeight, BandLayout &out, int deferred)
{
    const int fi = m_doc.fontIndex(item.font);
    const ReportFont &font = m_doc.font(fi);
    const double lh = font.height;
    const double w = item.width;
    const size_t firstPiece = out.pieces.size();

    auto addLine = [&](const QString &line, double top, ReportAlign align, double textWidth) {
        Piece p;
        p.prim.kind = ReportPrimitive::Text;
        p.prim.font = static_cast<qint16>(fi);
        p.prim.pen = item.color;
        p.prim.align = align;
        p.prim.text = line;
        // Justified lines fill the whole box width; other lines are placed by alignment using
        // their measured width.
        const double left = align == ReportAlign::Justify ? x : alignedX(align, x, w, textWidth);
        p.prim.rect = QRectF(left, top, align == ReportAlign::Justify ? w : textWidth, lh);
        p.top = top;
        p.bottom = top + lh;
        p.deferred = deferred;
        out.pieces.push_back(std::move(p));
    };

    if (!item.wordWrap) {
        QString line = text;
        // Without word wrap, line breaks become spaces (CR LF as a single space) and the text is
        // cut to one line.
        if (line.contains(u'\n') || line.contains(u'\r'))
            line = line.replace(QLatin1StringView("\r\n"), QLatin1StringView(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        double tw = 0;
        line = fitLine(font, line, w, tw);
        const ReportAlign align = item.alignment == ReportAlign::Justify ? ReportAlign::Left : item.alignment;
        // An empty line adds nothing, unless it is a deferred page-count text, which needs a
        // primitive to fill in later.
        if (!line.isEmpty() || deferred >= 0)
            addLine(line, y, align, tw);
        actualHeight = item.height;
    } else {
        const std::vector<WrappedLine> lines = wrapText(font, text, w);
        size_t count = lines.size();
        if (item.stretch) {
            actualHeight = std::max(item.height, static_cast<double>(count) * lh);
        } else {
            actualHeight = item.height;
            // A fixed-height item shows as many whole lines as fit, and at least one. Example: a
            // 10 mm height with 4 mm lines shows 2 lines.
            count = std::min(count, static_cast<size_t>(std::max(1.0, std::floor(item.height / lh + Epsilon))));
        }
        for (size_t i = 0; i < count; ++i) {
            const WrappedLine &l = lines[i];
            ReportAlign align = item.alignment;
            // The last line of a paragraph is not justified.
            if (align == ReportAlign::Justify && l.lastOfParagraph)
                align = ReportAlign::Left;
            addLine(l.text, y + static_cast<double>(i) * lh, align, l.width);
        }
    }
    // The background goes in before this item's text pieces, so it is drawn beneath them. A
    // stretching item's background spans the band, so a split cuts it across pages.
    if (!item.transparent) {
        Piece bg;
        bg.prim.kind = ReportPrimitive::Rect;
        bg.prim.brush = item.background;
        bg.prim.rect = QRectF(x, y, w, actualHeight);
        bg.top = y;
        bg.bottom = y + actualHeight;
        bg.spansBand = item.stretch;
        out.pieces.insert(out.pieces.begin() + static_cast<qsizetype>(firstPiece), std::move(bg));
    }
}

void ReportGenerator::place(const BandLayout &layout)
{
    const double h = layout.height;
    // Page frame bands, including group headers reprinted by startPage, are never broken or moved,
    // and they do not count as body content.
    if (m_inPageFrame || m_y + h <= m_bottom + Epsilon) {
        m_lastBandTop = m_y;
        emitPart(layout, 0, h);
        m_y += h;
        if (!m_inPageFrame)
            m_bodyEmpty = false;
        return;
    }
    // Only a band whose text stretched beyond its design height may be split.
    const bool splittable = layout.stretched;
    if (!m_bodyEmpty) {
        // The room a fresh page would give is measured from this page's body top.
        const bool fitsFreshPage = h <= m_bottom - m_bodyTop + Epsilon;
        if (!splittable || layout.keepTogether || fitsFreshPage) {
            // Rather a new page than a broken band; a band that fits no page
            // still breaks there.
            newPage();
            if (m_y + h <= m_bottom + Epsilon || !splittable) {
                m_lastBandTop = m_y;
                emitPart(layout, 0, h);
                m_y += h;
                m_bodyEmpty = false;
                return;
            }
        }
    }
    if (!splittable) { // larger than a page: it overflows its only page
        m_lastBandTop = m_y;
        emitPart(layout, 0, h);
        m_y += h;
        m_bodyEmpty = false;
        return;
    }
    double done = 0;
    m_lastBandTop = m_y;
    // Splits while the rest exceeds the room left. Each part ends at a cut that no piece crosses.
    while (h - done > m_bottom - m_y + Epsilon) {
        const double avail = m_bottom - m_y;
        double cut = splitPoint(layout, done, done + avail);
        // No cut fits because a piece straddles the top of the room. On a page with content a new
        // page is tried first; on an empty body the band is cut at the page bottom regardless.
        if (cut <= done + Epsilon) {
            if (!m_bodyEmpty) {
                newPage();
                continue;
            }
            if (avail <= Epsilon)
                break; // the page frame leaves no room at all
            cut = done + avail;
        }
        emitPart(layout, done, cut);
        done = cut;
        newPage();
    }
    emitPart(layout, done, h);
    // m_y advances by the last part's height, on the page where that part landed.
    m_y += h - done;
    m_bodyEmpty = false;
}

double ReportGenerator::splitPoint(const BandLayout &layout, double from, double limit) const
{
    // Moves the cut up to the top of any piece that crosses it, and repeats because the new cut
    // may cross another piece. Pieces starting before from were already emitted, and band-spanning
    // pieces are clipped instead of moved.
    double cut = limit;
    bool moved = true;
    while (moved) {
        moved = false;
        for (const Piece &p : layout.pieces) {
            if (p.spansBand || p.top < from - Epsilon)
                continue;
            if (p.top < cut - Epsilon && p.bottom > cut + Epsilon) {
                cut = p.top;
                moved = true;
            }
        }
    }
    return cut;
}

void ReportGenerator::emitPart(const BandLayout &layout, double from, double to)
{
    ReportPage &page = m_doc.pages[m_pageIndex];
    // dy maps band coordinates to page coordinates, so band position from lands at m_y.
    const double dy = m_y - from;
    const bool last = to >= layout.height - Epsilon;
    for (const Piece &p : layout.pieces) {
        // Band-spanning pieces are clipped to this part; one with nothing inside the part is
        // dropped.
        if (p.spansBand) {
            const double top = std::max(p.top, from);
            const double bottom = std::min(p.bottom, to);
            if (bottom <= top + Epsilon)
                continue;
            ReportPrimitive prim = p.prim;
            prim.rect = QRectF(prim.rect.left(), top + dy, prim.rect.width(), bottom - top);
            page.items.push_back(std::move(prim));
            continue;
        }
        // Other pieces go to the part their top lies in. The last part also takes pieces that
        // start exactly at its end, such as a zero-height bottom line.
        if (p.top < from - Epsilon || (p.top >= to - Epsilon && !(last && p.top >= from - Epsilon)))
            continue;
        ReportPrimitive prim = p.prim;
        prim.rect.translate(0, dy);
        // A deferred text records where its primitive lands and the page number in force, for
        // fillPageTexts.
        if (p.deferred >= 0)
            m_pageTexts.push_back({m_pageIndex, page.items.size(), layout.deferred[static_cast<size_t>(p.deferred)],
                                   m_report.m_pageNo});
        page.items.push_back(std::move(prim));
    }
}

void ReportGenerator::startPage()
{
    const ReportPageSetup &ps = m_report.page;
    m_doc.pages.emplace_back();
    m_pageIndex = m_doc.pages.size() - 1;
    m_hasPage = true;
    // pageNo counts this pass's pages, starting at 1.
    m_report.m_pageNo = static_cast<int>(m_doc.pages.size());
    m_y = ps.marginTop;
    m_bottom = ps.pageHeight() - ps.marginBottom;
    // Room for the page footer is reserved from the start; the footer itself prints in finishPage.
    if (ReportBand *footer = m_report.pageFooterBand())
        m_bottom -= footer->height;

    // Frame bands use the full printable width, even inside a sub-report's indent, and
    // m_inPageFrame lets them print without page checks.
    m_inPageFrame = true;
    const double savedOrigin = m_xOrigin;
    const double savedWidth = m_availWidth;
    m_xOrigin = ps.marginLeft;
    m_availWidth = ps.printableWidth();
    printBand(m_report.pageHeaderBand());
    if (m_report.m_pageNo == 1)
        printBand(m_report.titleBand());
    printBand(m_report.columnHeaderBand());
    m_xOrigin = savedOrigin;
    m_availWidth = savedWidth;
    // Groups that go on over the page break announce themselves again.
    for (OpenGroup &og : m_openGroups) {
        if (og.group->reprintOnNewPage && og.headerShown)
            printBand(og.group->header());
    }
    m_inPageFrame = false;
    // m_bodyTop and m_bodyEmpty let place judge whether a new page would help.
    m_bodyTop = m_y;
    m_bodyEmpty = true;
}

void ReportGenerator::finishPage()
{
    if (!m_hasPage)
        return;
    const ReportPageSetup &ps = m_report.page;
    if (ReportBand *footer = m_report.pageFooterBand()) {
        m_inPageFrame = true;
        const double savedOrigin = m_xOrigin;
        const double savedWidth = m_availWidth;
        m_xOrigin = ps.marginLeft;
        m_availWidth = ps.printableWidth();
        // The footer sits at a fixed position above the bottom margin, however far the body
        // reached.
        m_y = ps.pageHeight() - ps.marginBottom - footer->height;
        printBand(footer);
        m_xOrigin = savedOrigin;
        m_availWidth = savedWidth;
        m_inPageFrame = false;
    }
}

void ReportGenerator::newPage()
{
    finishPage();
    startPage();
}

void ReportGenerator::fillPageTexts()
{
    // Runs after the pass, once the page count is final. Each deferred text is refit and realigned
    // within its original box, using the page number recorded when it was emitted.
    const int count = m_doc.pageCount();
    for (const PendingPageText &t : m_pageTexts) {
        ReportPrimitive &prim = m_doc.pages[t.page].items[t.index];
        const ReportSystemValue &item = *t.spec.item;
        const ReportFont &font = m_doc.font(prim.font);
        double tw = 0;
        prim.text = fitLine(font, systemText(item, t.pageNo, count), t.spec.boxWidth, tw);
        const ReportAlign align = item.alignment == ReportAlign::Justify ? ReportAlign::Left : item.alignment;
        prim.rect.setLeft(alignedX(align, t.spec.boxLeft, t.spec.boxWidth, tw));
        prim.rect.setWidth(tw);
    }
}

QString ReportGenerator::systemText(const ReportSystemValue &item, int pageNo, int pageCount) const
{
    const QDateTime now = m_report.m_printTime;
    switch (item.kind) {
    case ReportSystemValue::PrintDate:
        return DisplayFormat::formatDateTime(item.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy")
                                                                          : item.displayFormat, now);
    case ReportSystemValue::PrintTime:
        return DisplayFormat::formatDateTime(item.displayFormat.isEmpty() ? QStringLiteral("hh:nn:ss")
                                                                          : item.displayFormat, now);
    case ReportSystemValue::PrintDateTime:
        return DisplayFormat::formatDateTime(item.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss")
                                                                          : item.displayFormat, now);
    case ReportSystemValue::PageNo:
        // A displayFormat serves as an arg() template. Example: the default "%1/%2" on page 3 of
        // 10 gives 3/10.
        return item.displayFormat.isEmpty() ? QString::number(pageNo) : item.displayFormat.arg(pageNo);
    case ReportSystemValue::PageCount:
        return item.displayFormat.isEmpty() ? QString::number(pageCount) : item.displayFormat.arg(pageCount);
    case ReportSystemValue::PageNoOfCount:
        return (item.displayFormat.isEmpty() ? QStringLiteral("%1/%2") : item.displayFormat)
            .arg(pageNo)
            .arg(pageCount);
    }
    return {};
}

ReportDocument Report::generate()
{
    // Each call builds a fresh generator, so no layout state carries over between calls.
    ReportGenerator generator(*this);
    return generator.run();
}
