/*
 * Measures fonts in millimetres on a fixed-resolution image device, keeps the document's font and
 * image tables free of duplicates, and turns pages into plain text for listing or dumping.
 * fontIndex builds each font's metrics once, and ReportFont::width then converts advances measured
 * with those metrics into millimetres. installReportFontSubstitutes maps common family names onto
 * locally installed families.
 */
#include "platform/report/ReportPage.h"

#include <QFontDatabase>

namespace {

constexpr double MmPerInch = 25.4;

const QPaintDevice *metricsDevice()
{
    // A 1200 dpi device: text measured there scales linearly to any other.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // Converts dots per inch to dots per metre: at 1200 dpi, 1200 / 25.4 * 1000 rounds to
        // 47244.
        const int dpm = qRound(ReportDocument::MetricsDpi / MmPerInch * 1000.0);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

// One decimal place, so 12.36 becomes "12.4".
QString mm(double v) { return QString::number(v, 'f', 1); }

QString alignName(ReportAlign a)
{
    switch (a) {
    case ReportAlign::Left: return QStringLiteral("L");
    case ReportAlign::Right: return QStringLiteral("R");
    case ReportAlign::Center: return QStringLiteral("C");
    case ReportAlign::Justify: return QStringLiteral("J");
    }
    return {};
}

} // namespace

double ReportFont::width(const QString &text) const
{
    // Pixels on the metrics device become millimetres: at 1200 dpi, a 600 pixel advance is 600 *
    // 25.4 / 1200 = 12.7 mm.
    return metrics->horizontalAdvance(text) * MmPerInch / ReportDocument::MetricsDpi;
}

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const ReportPrimitive &p : items) {
        if (p.kind == ReportPrimitive::Text)
            out << p.text;
    }
    return out;
}

int ReportDocument::fontIndex(const QFont &font)
{
    // A linear search on QFont equality, so each distinct font gets one entry and one metrics
    // object.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].font == font)
            return static_cast<int>(i);
    }
    ReportFont f;
    f.font = font;
    QFont measured(font);
    // Hinting is off so that advances are not snapped to the measuring device's pixel grid.
    measured.setHintingPreference(QFont::PreferNoHinting);
    f.metrics = std::make_shared<QFontMetricsF>(measured, metricsDevice());
    const double k = MmPerInch / MetricsDpi;
    f.ascent = f.metrics->ascent() * k;
    // The height is ascent plus descent, with no leading between lines.
    f.height = (f.metrics->ascent() + f.metrics->descent()) * k;
    m_fonts.push_back(std::move(f));
    return static_cast<int>(m_fonts.size() - 1);
}

int ReportDocument::imageIndex(const QImage &image)
{
    // Matching is by cache key, so copies of one QImage share an entry, but an identical picture
    // built separately is stored again.
    const qint64 key = image.cacheKey();
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].cacheKey() == key)
            return static_cast<int>(i);
    }
    m_images.push_back(image);
    return static_cast<int>(m_images.size() - 1);
}

QString ReportDocument::dump() const
{
    QString out;
    const int count = pageCount();
    for (int n = 0; n < count; ++n) {
        // Pages are numbered from 1 in the dump, for example "page 1/3".
        out += QStringLiteral("page %1/%2\n").arg(n + 1).arg(count);
        for (const ReportPrimitive &p : pages[static_cast<size_t>(n)].items) {
            const QRectF &r = p.rect;
            switch (p.kind) {
            case ReportPrimitive::Text:
                out += QStringLiteral("  text %1 %2 %3 \"%4\"\n")
                           .arg(mm(r.left()), mm(r.top()), alignName(p.align), p.text);
                break;
            case ReportPrimitive::Line:
                out += QStringLiteral("  line %1 %2 %3 %4\n")
                           .arg(mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()));
                break;
            case ReportPrimitive::Rect:
                out += QStringLiteral("  rect %1 %2 %3 %4 fill=%5\n")
                           .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                p.brush.isValid() ? p.brush.name() : QStringLiteral("none"));
                break;
            case ReportPrimitive::Image:
                out += QStringLiteral("  image %1 %2 %3 %4\n")
                           .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
                break;
            }
        }
    }
    return out;
}

void installReportFontSubstitutes()
{
    // A function-static flag makes every call after the first return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Metric-compatible families first, then what every Debian desktop has.
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}
