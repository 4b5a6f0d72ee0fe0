#pragma once

#include "platform/widgets/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Field;

// What a single-field control shares: which field it shows, when to reload
// it, whether it may change it now.
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *control);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    Field *field() const;
    // The field may be changed now or by starting an edit.
    bool canModify() const;
    // Starts the edit when needed; whether the field may be written now.
    bool beginEdit();
    // Writes through `write`; the control's own reload is skipped meanwhile.
    // Returns the failure message ("" on success).
    QString write(const std::function<void(Field &)> &write);
    bool writing() const { return m_writing; }

    std::function<void()> onLoad;  // show the field's value again
    std::function<void()> onState; // the control's read-only state may change

private:
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_writing = false;
    QList<QMetaObject::Connection> m_connections;
};
