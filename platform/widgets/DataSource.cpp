/*
 * Relays a dataset's signals to bound controls as two notifications, stateChanged and
 * dataChanged(field), each followed by its optional callback. setDataSet rewires the connections
 * and notifies at once; edit starts editing only from Browse and only with autoEdit.
 */
#include "platform/widgets/DataSource.h"

DataSource::DataSource(QObject *parent) : QObject(parent)
{
}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // Scrolls, row inserts and removals pass a null field, meaning the whole row;
        // recordChanged passes the changed field; a full data change sends both notifications.
        m_connections << connect(dataSet, &ClientDataSet::stateChanged, this, &DataSource::emitState);
        m_connections << connect(dataSet, &ClientDataSet::scrolled, this, [this] { emitData(nullptr); });
        m_connections << connect(dataSet, &ClientDataSet::dataSetChanged, this, [this] {
            emitState();
            emitData(nullptr);
        });
        m_connections << connect(dataSet, &ClientDataSet::recordChanged, this, &DataSource::emitData);
        m_connections << connect(dataSet, &ClientDataSet::rowsInserted, this, [this] { emitData(nullptr); });
        m_connections << connect(dataSet, &ClientDataSet::rowsRemoved, this, [this] { emitData(nullptr); });
        // On the dataset's destruction only the signal is sent, without onStateChange; the guarded
        // pointer is then null, so state reports Inactive.
        m_connections << connect(dataSet, &ClientDataSet::destroyed, this, [this] { emit stateChanged(); });
    }
    // Both notifications go out at once so bound controls reload from the new dataset, or empty
    // themselves when it is null.
    emitState();
    emitData(nullptr);
}

ClientDataSet::State DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : ClientDataSet::State::Inactive;
}

bool DataSource::editing() const
{
    const auto s = state();
    return s == ClientDataSet::State::Edit || s == ClientDataSet::State::Insert;
}

bool DataSource::edit()
{
    if (editing())
        return true;
    // Without autoEdit, or in any state but Browse, such as Inactive, nothing is started.
    if (!m_autoEdit || state() != ClientDataSet::State::Browse)
        return false;
    m_dataSet->edit();
    // The result is the state after the call, since the dataset may stay out of edit.
    return editing();
}

void DataSource::emitState()
{
    emit stateChanged();
    if (onStateChange)
        onStateChange(*this);
}

void DataSource::emitData(Field *field)
{
    emit dataChanged(field);
    if (onDataChange)
        onDataChange(*this, field);
}
