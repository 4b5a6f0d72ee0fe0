#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportPipeline.h"

#include <QPointer>

// A report pipeline over a client dataset's cursor. While a report walks
// it, the dataset's controls are disabled, and afterwards the cursor goes
// back to the row it stood on.
class DataSetPipeline : public ReportPipeline
{
public:
    explicit DataSetPipeline(ClientDataSet *dataSet = nullptr) : m_dataSet(dataSet) {}

    void setDataSet(ClientDataSet *dataSet) { m_dataSet = dataSet; }
    ClientDataSet *dataSet() const { return m_dataSet; }

    void beginRun() override;
    void endRun() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    // The field's own text event when it has one; otherwise its display
    // format (numbers, dates) or edit mask (texts).
    QString displayText(const QString &field) const override;
    QVariant bookmark() const override;
    void gotoBookmark(const QVariant &mark) override;
    int rowCount() const override;

private:
    bool usable() const { return m_dataSet && m_dataSet->active(); }

    QPointer<ClientDataSet> m_dataSet;
    Bookmark m_saved;
    int m_runs = 0;
};
