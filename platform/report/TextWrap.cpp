/*
 * Breaks text into lines that fit a width in millimetres, with widths measured by ReportFont.
 * wrapText turns the text into paragraphs and wrapParagraph fills lines word by word, cutting any
 * word wider than a line into pieces. Each paragraph yields at least one line, and its last line
 * is flagged.
 */
#include "platform/report/TextWrap.h"

namespace {

// Tolerance so that a word whose measured width equals the free space exactly is not pushed to the
// next line by rounding.
constexpr double Epsilon = 1e-6;

void wrapParagraph(const ReportFont &font, const QString &para, double width, std::vector<WrappedLine> &out)
{
    const double space = font.width(QStringLiteral(" "));
    // Where this paragraph's lines start in the shared output, so an empty paragraph can still get
    // one blank line.
    const size_t first = out.size();
    QString line;
    double lineWidth = 0;

    auto flush = [&] {
        out.push_back({line, lineWidth, false});
        line.clear();
        lineWidth = 0;
    };

    // Runs of blanks collapse: empty parts are skipped and words are joined again by single
    // spaces.
    const QStringList words = para.split(u' ', Qt::SkipEmptyParts);
    for (QString word : words) {
        double ww = font.width(word);
        if (!line.isEmpty() && lineWidth + space + ww <= width + Epsilon) {
            line += u' ';
            line += word;
            lineWidth += space + ww;
            continue;
        }
        if (!line.isEmpty())
            flush();
        // A word longer than the line: as many characters as fit, each line.
        while (ww > width + Epsilon && word.size() > 1) {
            // Grows the piece one character at a time while it fits, but takes at least one
            // character, so a single glyph wider than the line still advances.
            qsizetype n = 1;
            while (n < word.size() && font.width(word.left(n + 1)) <= width + Epsilon)
                ++n;
            line = word.left(n);
            lineWidth = font.width(line);
            flush();
            word = word.mid(n);
            ww = font.width(word);
        }
        // The remainder, or the whole word, starts the next line, and later words may still join
        // it.
        line = word;
        lineWidth = ww;
    }
    if (!line.isEmpty() || out.size() == first)
        flush();
    out.back().lastOfParagraph = true;
}

} // namespace

std::vector<WrappedLine> wrapText(const ReportFont &font, const QString &text, double width)
{
    std::vector<WrappedLine> out;
    if (text.isEmpty())
        return out;
    QString t = text;
    // CRLF and a lone CR both become LF, and a tab becomes a single blank.
    t.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    t.replace(u'\r', u'\n');
    t.replace(u'\t', u' ');
    // One trailing line break is dropped, so "a\n" gives one paragraph; "a\n\nb" still gives
    // three, the middle one a blank line.
    if (t.endsWith(u'\n'))
        t.chop(1);
    const QStringList paragraphs = t.split(u'\n');
    for (const QString &p : paragraphs)
        wrapParagraph(font, p, width, out);
    return out;
}
