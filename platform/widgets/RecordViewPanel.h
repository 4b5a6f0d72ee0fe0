#pragma once

#include "platform/widgets/DataSource.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>

class QFormLayout;

// One labelled control per visible field of a dataset, in field order:
// text and numbers in line edits, memos in memo boxes, booleans in check
// boxes, dates in date boxes, pictures in image boxes. Rebuilt when the
// dataset's fields change.
class RecordViewPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit RecordViewPanel(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    // The control showing a field (null when none).
    QWidget *editorOf(const QString &fieldName) const;
    // Rebuilds the controls from the dataset's current fields.
    void rebuild();

private:
    QPointer<DataSource> m_source;
    QWidget *m_body = nullptr;
    QFormLayout *m_form = nullptr;
    QHash<QString, QWidget *> m_editors; // upper-cased field name
    QStringList m_builtFor;
};
