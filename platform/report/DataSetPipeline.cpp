/*
 * Implements the report pipeline over a ClientDataSet. Every call does nothing, or returns an
 * empty result, when the dataset is gone or inactive. beginRun and endRun pair up and nest through
 * a counter, so only the outermost run saves the cursor position and disables controls, and only
 * its end restores both.
 */
#include "platform/report/DataSetPipeline.h"

#include "platform/dataset/DisplayFormat.h"

void DataSetPipeline::beginRun()
{
    // Because of the short-circuit, m_runs only grows while the dataset is usable.
    if (!usable() || m_runs++ > 0)
        return;
    m_saved = m_dataSet->bookmark();
    m_dataSet->disableControls();
}

void DataSetPipeline::endRun()
{
    if (m_runs == 0 || --m_runs > 0 || !usable())
        return;
    // If the saved row is no longer valid after the run, the cursor stays where the walk left it.
    if (m_saved.isValid() && m_dataSet->bookmarkValid(m_saved))
        m_dataSet->gotoBookmark(m_saved);
    m_dataSet->enableControls();
}

void DataSetPipeline::first()
{
    if (usable())
        m_dataSet->first();
}

void DataSetPipeline::next()
{
    if (usable())
        m_dataSet->next();
}

bool DataSetPipeline::eof() const
{
    // An empty dataset counts as being at its end.
    return !usable() || m_dataSet->isEmpty() || m_dataSet->eof();
}

QVariant DataSetPipeline::value(const QString &field) const
{
    if (eof())
        return {};
    const Field *f = m_dataSet->findField(field);
    return f ? f->value() : QVariant();
}

QString DataSetPipeline::displayText(const QString &field) const
{
    if (eof())
        return {};
    const Field *f = m_dataSet->findField(field);
    if (!f)
        return {};
    if (f->onGetText)
        return f->displayText();
    const QString format = f->def().isString() ? f->editMask() : f->displayFormat();
    return DisplayFormat::formatValue(f->value(), format);
}

QVariant DataSetPipeline::bookmark() const
{
    return usable() ? QVariant::fromValue(m_dataSet->bookmark()) : QVariant();
}

void DataSetPipeline::gotoBookmark(const QVariant &mark)
{
    if (usable() && mark.canConvert<Bookmark>())
        m_dataSet->gotoBookmark(mark.value<Bookmark>());
}

int DataSetPipeline::rowCount() const
{
    return usable() ? m_dataSet->recordCount() : 0;
}
