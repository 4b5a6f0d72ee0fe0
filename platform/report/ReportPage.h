#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The page model: what pagination produced, as positioned primitives in
// millimetres from the paper's top left corner. One painting routine draws
// it on every device; tests read its text dump.

enum class ReportAlign : quint8 { Left, Right, Center, Justify };

struct ReportPrimitive
{
    enum Kind : quint8 { Text, Line, Rect, Image };

    Kind kind = Text;
    ReportAlign align = ReportAlign::Left; // Justify: spread the words over rect.width()
    qint16 font = -1;                      // index into ReportDocument::fonts()
    qint32 image = -1;                     // index into ReportDocument::images()
    // Text: the line box (left of the glyphs, top, width, line height).
    // Line: from topLeft to bottomRight. Rect, Image: the area.
    QRectF rect;
    QColor pen;      // text colour, line and outline colour (invalid: none)
    QColor brush;    // fill (invalid: none)
    double penWidth = 0; // mm; 0 draws the thinnest line the device has
    QString text;
};

// A font with its metrics in millimetres, measured once at a fixed high
// resolution so that layout does not depend on the output device.
struct ReportFont
{
    QFont font;
    double ascent = 0;
    double height = 0;
    std::shared_ptr<QFontMetricsF> metrics; // at ReportDocument::MetricsDpi

    double width(const QString &text) const;
};

struct ReportPage
{
    std::vector<ReportPrimitive> items;

    // Every text of the page in drawing order (for tests and searches).
    QStringList texts() const;
};

class ReportDocument
{
public:
    static constexpr double MetricsDpi = 1200.0;

    QString name;
    QSizeF paperSize{210, 297}; // mm, as it lies (landscape is wider than high)
    bool landscape = false;
    std::vector<ReportPage> pages;

    int fontIndex(const QFont &font);
    const ReportFont &font(int index) const { return m_fonts[static_cast<size_t>(index)]; }
    const std::vector<ReportFont> &fonts() const { return m_fonts; }

    int imageIndex(const QImage &image);
    const std::vector<QImage> &images() const { return m_images; }

    int pageCount() const { return static_cast<int>(pages.size()); }

    // "page 1/3" headings, then one line per primitive with its position in
    // millimetres (one decimal): text, line, rect, image.
    QString dump() const;

private:
    std::vector<ReportFont> m_fonts;
    std::vector<QImage> m_images;
};

// Fonts the layouts name that a Linux desktop rarely has map to installed
// families of similar width; called once before the first layout.
void installReportFontSubstitutes();
