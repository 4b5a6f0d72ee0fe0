#pragma once

#include "platform/widgets/FieldDataLink.h"

#include <QCheckBox>

// A check box bound to a field: a boolean field, or a text field holding
// valueChecked / valueUnchecked.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }
    void setValues(const QString &checked, const QString &unchecked);

private:
    void load();
    void toggledByUser(bool on);

    FieldDataLink *m_link;
    QString m_checked = QStringLiteral("S");
    QString m_unchecked = QStringLiteral("N");
    bool m_loading = false;
};
