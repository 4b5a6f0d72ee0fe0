#pragma once

#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class ReportBand;
class ReportBody;
class ReportPipeline;

// What is placed on a band. Positions and sizes are millimetres from the
// band's top left corner. Properties are plain members: before-print events
// change them, and a change stays until an event changes it back.
class ReportItem
{
public:
    virtual ~ReportItem() = default;

    QString name;
    double left = 0;
    double top = 0;
    double width = 20;
    double height = 5;
    bool visible = true;

    // Runs each time the item is about to print (after its band's event).
    std::function<void()> onPrint;

    // Moves down by as much as that stretching item grew.
    ReportItem *shiftRelativeTo = nullptr;

    ReportBand *band() const { return m_band; }

protected:
    ReportItem() = default;

private:
    friend class ReportBand;
    ReportBand *m_band = nullptr;
};

// An item that prints text in one font.
class ReportTextItem : public ReportItem
{
public:
    QFont font{QStringLiteral("Arial"), 8};
    QColor color = Qt::black;
    ReportAlign alignment = ReportAlign::Left;
    bool transparent = true;
    QColor background = Qt::white;
    bool wordWrap = false;
    bool stretch = false;      // grows downwards to hold every wrapped line
    bool keepTogether = false; // a stretched item moves to the next page rather than break

    // The text to print now.
    virtual QString printText() const = 0;
};

class ReportLabel : public ReportTextItem
{
public:
    QString caption;
    QString printText() const override { return caption; }
};

// A field of a pipeline (the band's own when none is set), shown with its
// display format or, when that is empty, as the pipeline shows it.
class ReportDBText : public ReportTextItem
{
public:
    ReportPipeline *pipeline = nullptr;
    QString dataField;
    QString displayFormat;
    QString printText() const override;
};

// Several lines of text that wrap at words and stretch their band.
class ReportMemo : public ReportTextItem
{
public:
    ReportMemo() { wordWrap = true; stretch = true; }
    QString text;
    QString printText() const override { return text; }
};

class ReportDBMemo : public ReportMemo
{
public:
    ReportPipeline *pipeline = nullptr;
    QString dataField;
    QString printText() const override;
};

// Values the report itself knows.
class ReportSystemValue : public ReportTextItem
{
public:
    enum Kind { PrintDate, PrintTime, PrintDateTime, PageNo, PageCount, PageNoOfCount };
    Kind kind = PageNoOfCount;
    // Dates and times: a date-time format ("dd/mm/yyyy hh:nn"). Pages: %1 is
    // the page number and %2 the page count ("%1/%2" when empty).
    QString displayFormat;
    QString printText() const override; // the date values; pages are filled by the engine
};

class ReportLine : public ReportItem
{
public:
    enum Position { Top, Bottom, Left, Right };
    Position position = Top; // the edge of the item's box the line runs along
    QColor color = Qt::black;
    double penWidth = 0.2; // mm
    bool parentWidth = false;
};

class ReportShape : public ReportItem
{
public:
    QColor brush = Qt::white;    // invalid: not filled
    QColor pen = Qt::black;      // invalid: no outline
    double penWidth = 0.2;
    bool parentWidth = false;    // as wide as the page's printable width
    bool parentHeight = false;   // as high as the band as it printed
};

class ReportImage : public ReportItem
{
public:
    QImage image;
    bool stretch = true;        // fill the box
    bool keepAspect = false;    // when stretching, keep the picture's proportions
    bool center = true;         // when not filling the box, centre in it
    virtual QImage printImage() const { return image; }
};

// A picture held in a blob field.
class ReportDBImage : public ReportImage
{
public:
    ReportPipeline *pipeline = nullptr;
    QString dataField;
    QImage printImage() const override;

private:
    mutable QByteArray m_lastData;
    mutable QImage m_lastImage;
};

// A report inside a band: its own pipeline and bands, run over all its rows
// each time the band prints (so it shows the rows of the master's current
// row when its pipeline follows the master or an event re-reads it).
class ReportSubReport : public ReportItem
{
public:
    ReportSubReport();
    ~ReportSubReport() override;
    ReportBody &body() { return *m_body; }

private:
    std::unique_ptr<ReportBody> m_body;
};
