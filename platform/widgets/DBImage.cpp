/*
 * Shows a field's bytes as a picture in a label and stores new picture bytes back: load decodes
 * the field each time the link reports a change, and setPictureData checks that non-empty bytes
 * decode before writing them.
 */
#include "platform/widgets/DBImage.h"

#include "platform/dataset/Field.h"

#include <QPixmap>

DBImage::DBImage(QWidget *parent) : QLabel(parent), m_link(new FieldDataLink(this))
{
    setAlignment(Qt::AlignCenter);
    m_link->onLoad = [this] { load(); };
}

void DBImage::setStretch(bool stretch)
{
    setScaledContents(stretch);
}

bool DBImage::setPictureData(const QByteArray &bytes)
{
    // Bytes Qt cannot decode are refused before any edit starts; empty bytes clear the field.
    if (!bytes.isEmpty() && QImage::fromData(bytes).isNull())
        return false;
    if (!m_link->beginEdit())
        return false;
    const QString erro = m_link->write([&](Field &f) {
        if (bytes.isEmpty())
            f.clear();
        else
            f.setAsBytes(bytes);
    });
    // Reloading after the write shows what the field now holds, whether the write was accepted or
    // not.
    load();
    return erro.isEmpty();
}

void DBImage::load()
{
    Field *f = field();
    m_image = f && !f->isNull() ? QImage::fromData(f->asBytes()) : QImage();
    setPixmap(m_image.isNull() ? QPixmap() : QPixmap::fromImage(m_image));
}
