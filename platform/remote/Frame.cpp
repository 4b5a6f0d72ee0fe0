#include "platform/remote/Frame.h"

#include <QCborStreamReader>
#include <QtEndian>

QByteArray encodeFrame(const QCborValue &value)
{
    const QByteArray body = value.toCbor();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    frame.append(body);
    return frame;
}

FrameDecoder::Status FrameDecoder::next(QCborValue &out)
{
    if (m_failure != Status::NeedMore)
        return m_failure;
    const int64_t available = m_buffer.size() - m_offset;
    if (available < 4)
        return Status::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (static_cast<int64_t>(length) > m_limit) {
        m_failure = Status::TooLarge;
        return m_failure;
    }
    if (available < 4 + static_cast<int64_t>(length))
        return Status::NeedMore;

    const QByteArray body = QByteArray::fromRawData(m_buffer.constData() + m_offset + 4, length);
    QCborParserError error;
    QCborValue value = QCborValue::fromCbor(body, &error);
    // fromCbor stops after the first item: trailing bytes mean a broken frame.
    if (error.error != QCborError::NoError || error.offset != length || !value.isMap()) {
        m_failure = Status::Malformed;
        return m_failure;
    }
    // The decoded value holds its own copy of every string and byte array.
    out = std::move(value);
    m_offset += 4 + length;
    if (m_offset > (1 << 20) && m_offset * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    } else if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Status::Frame;
}

std::optional<QCborValue> decodeSingleFrame(const QByteArray &bytes, int64_t limit)
{
    FrameDecoder decoder(limit);
    decoder.feed(bytes);
    QCborValue value;
    if (decoder.next(value) != FrameDecoder::Status::Frame || decoder.buffered() != 0)
        return std::nullopt;
    return value;
}
