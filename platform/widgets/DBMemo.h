#pragma once

#include "platform/widgets/FieldDataLink.h"

#include <QPlainTextEdit>
#include <QTextEdit>

// Plain multi-line text bound to a memo or string field.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }

private:
    void load();
    void typed();
    FieldDataLink *m_link;
    bool m_loading = false;
};

// Formatted text bound to a memo or blob field (kept as HTML).
class DBRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget *parent = nullptr);
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }

private:
    void load();
    void typed();
    FieldDataLink *m_link;
    bool m_loading = false;
};
