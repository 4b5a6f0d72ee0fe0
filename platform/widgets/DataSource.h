#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Field;

// Binds controls to a dataset: tells them when the state or the current
// record changes, and starts an edit when a control is typed into (only
// with autoEdit).
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet *dataSet);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

    ClientDataSet::State state() const;
    // The dataset is inserting or editing a row.
    bool editing() const;
    // Puts a browsing dataset into edit when autoEdit allows; whether it is
    // editing afterwards.
    bool edit();

    // Also called after the signal, for windows that bind handlers by name.
    std::function<void(DataSource &)> onStateChange;
    std::function<void(DataSource &, Field *)> onDataChange;

signals:
    void stateChanged();
    // A value of the current row changed (field), or the row or the whole
    // data did (null).
    void dataChanged(Field *field);

private:
    void emitState();
    void emitData(Field *field);

    QPointer<ClientDataSet> m_dataSet;
    bool m_autoEdit = true;
    QList<QMetaObject::Connection> m_connections;
};
