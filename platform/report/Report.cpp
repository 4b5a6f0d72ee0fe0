/*
 * Builds the report model. Bands are created on first request and owned by their body or report,
 * and groups are owned by the body in the order they are added. Data items read the current row
 * through a pipeline: their own when set, otherwise the one of their band's body. Items only
 * produce text or images for the current row; placing them on pages is left to the generator.
 */
#include "platform/report/Report.h"

#include "platform/dataset/DisplayFormat.h"
#include "platform/report/ReportPipeline.h"

ReportPipeline *ReportBand::pipeline() const
{
    // A band without a body has no pipeline.
    return m_body ? m_body->pipeline : nullptr;
}

ReportGroup::ReportGroup(ReportBody *body)
    : m_body(body),
      m_header(std::make_unique<ReportBand>(ReportBandKind::GroupHeader, body)),
      m_footer(std::make_unique<ReportBand>(ReportBandKind::GroupFooter, body))
{
    // A group without header or footer content takes no room.
    m_header->height = 0;
    m_footer->height = 0;
}

QVariant ReportGroup::currentValue() const
{
    // breakValue takes precedence. Without it or a break field, the value is an invalid QVariant
    // on every row, so the group never changes within one walk.
    if (breakValue)
        return breakValue();
    if (m_body && m_body->pipeline && !breakField.isEmpty())
        return m_body->pipeline->value(breakField);
    return {};
}

ReportBody::ReportBody() = default;
ReportBody::~ReportBody() = default;

// Created on the first call. titleBand() returns null until then, and the generator skips null
// bands.
ReportBand *ReportBody::title()
{
    if (!m_title)
        m_title = std::make_unique<ReportBand>(ReportBandKind::Title, this);
    return m_title.get();
}

ReportBand *ReportBody::detail()
{
    if (!m_detail)
        m_detail = std::make_unique<ReportBand>(ReportBandKind::Detail, this);
    return m_detail.get();
}

ReportBand *ReportBody::summary()
{
    if (!m_summary)
        m_summary = std::make_unique<ReportBand>(ReportBandKind::Summary, this);
    return m_summary.get();
}

ReportGroup *ReportBody::addGroup(const QString &breakField)
{
    // Groups nest in the order they are added, the first being the outermost.
    auto group = std::make_unique<ReportGroup>(this);
    group->breakField = breakField;
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

Report::Report() = default;
Report::~Report() = default;

ReportBand *Report::pageHeader()
{
    if (!m_pageHeader)
        m_pageHeader = std::make_unique<ReportBand>(ReportBandKind::PageHeader, this);
    return m_pageHeader.get();
}

ReportBand *Report::columnHeader()
{
    if (!m_columnHeader)
        m_columnHeader = std::make_unique<ReportBand>(ReportBandKind::ColumnHeader, this);
    return m_columnHeader.get();
}

ReportBand *Report::pageFooter()
{
    if (!m_pageFooter)
        m_pageFooter = std::make_unique<ReportBand>(ReportBandKind::PageFooter, this);
    return m_pageFooter.get();
}

// Items -------------------------------------------------------------------

namespace {
ReportPipeline *pipelineOf(ReportPipeline *own, const ReportItem &item)
{
    if (own)
        return own;
    return item.band() ? item.band()->pipeline() : nullptr;
}
} // namespace

QString ReportDBText::printText() const
{
    ReportPipeline *p = pipelineOf(pipeline, *this);
    if (!p || p->eof() || dataField.isEmpty())
        return {};
    // An item's own display format overrides the field's display text and formats the raw value
    // instead.
    if (displayFormat.isEmpty())
        return p->displayText(dataField);
    return DisplayFormat::formatValue(p->value(dataField), displayFormat);
}

QString ReportDBMemo::printText() const
{
    ReportPipeline *p = pipelineOf(pipeline, *this);
    if (!p || p->eof() || dataField.isEmpty())
        return {};
    return p->displayText(dataField);
}

QString ReportSystemValue::printText() const
{
    return {}; // the engine knows the report's time and pages
}

QImage ReportDBImage::printImage() const
{
    ReportPipeline *p = pipelineOf(pipeline, *this);
    if (!p || p->eof() || dataField.isEmpty())
        return {};
    const QVariant v = p->value(dataField);
    const QByteArray data = v.toByteArray();
    if (data.isEmpty())
        return {};
    // The same picture on every page (a logo) is decoded once.
    if (data.constData() != m_lastData.constData() && data != m_lastData) {
        m_lastData = data;
        // Bytes that do not decode as an image give a null QImage, which is cached like any other.
        m_lastImage = QImage::fromData(data);
    }
    return m_lastImage;
}

ReportSubReport::ReportSubReport() : m_body(std::make_unique<ReportBody>()) {}
ReportSubReport::~ReportSubReport() = default;
