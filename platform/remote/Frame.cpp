#include "platform/remote/Frame.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QtEndian>

#include <algorithm>

QByteArray encodeFrame(const QCborValue &value)
{
    // The body is written straight after room for its length: whole tables
    // travel in one frame, and are not copied once more to put a header in
    // front of them.
    QByteArray frame(4, Qt::Uninitialized);
    {
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        value.toCbor(writer);
    }
    qToBigEndian<quint32>(static_cast<quint32>(frame.size() - 4), frame.data());
    return frame;
}

int64_t FrameDecoder::readFrom(QIODevice &device)
{
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return 0;
    const qsizetype held = m_buffer.size();
    qint64 wanted = held + available;
    if (held - m_offset >= 4) {
        // A big answer is then not moved each time the buffer grows.
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
        if (static_cast<int64_t>(length) <= m_limit)
            wanted = std::max<qint64>(wanted, m_offset + 4 + qint64(length));
    }
    if (wanted > m_buffer.capacity())
        m_buffer.reserve(wanted);
    m_buffer.resize(held + available);
    const qint64 n = device.read(m_buffer.data() + held, available);
    m_buffer.resize(held + std::max<qint64>(0, n));
    return n;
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
