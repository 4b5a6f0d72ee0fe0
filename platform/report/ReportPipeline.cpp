/*
 * Supplies field text for reports: the base pipeline formats a value with no format of its own,
 * and MemoryPipeline holds rows in memory with a cursor position, looks up fields by name without
 * regard to case and keeps display formats keyed by the upper-cased field name.
 */
#include "platform/report/ReportPipeline.h"

#include "platform/dataset/DisplayFormat.h"

QString ReportPipeline::displayText(const QString &field) const
{
    // The empty format asks DisplayFormat for its default rendering of the value.
    return DisplayFormat::formatValue(value(field), QString());
}

void MemoryPipeline::setRows(QList<QVariantList> rows)
{
    // New rows put the cursor back on the first row.
    m_rows = std::move(rows);
    m_pos = 0;
}

void MemoryPipeline::setDisplayFormat(const QString &field, const QString &format)
{
    // Keys are upper-cased so that displayText finds the format whatever case the field name has.
    m_formats.insert(field.toUpper(), format);
}

int MemoryPipeline::column(const QString &field) const
{
    // Linear search that ignores case; with duplicate names the first column wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant MemoryPipeline::value(const QString &field) const
{
    if (eof())
        return {};
    const int c = column(field);
    if (c < 0)
        return {};
    // A row shorter than the field list yields an invalid QVariant for the missing column.
    return m_rows[m_pos].value(c);
}

QString MemoryPipeline::displayText(const QString &field) const
{
    return DisplayFormat::formatValue(value(field), m_formats.value(field.toUpper()));
}
