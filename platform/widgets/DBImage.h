#pragma once

#include "platform/widgets/FieldDataLink.h"

#include <QLabel>

// A picture bound to a blob or graphic field (any format Qt reads: JPEG,
// PNG, BMP), optionally stretched into the control.
class DBImage : public QLabel
{
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }
    void setStretch(bool stretch);

    // Stores the bytes of a picture file (false when it is not a picture or
    // the field cannot be changed now); an empty array clears the field.
    bool setPictureData(const QByteArray &bytes);
    const QImage &picture() const { return m_image; }

private:
    void load();
    FieldDataLink *m_link;
    QImage m_image;
};
