#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QIODevice>

#include <cstdint>
#include <optional>

// Frames: a 4-byte big-endian length followed by a CBOR document.
QByteArray encodeFrame(const QCborValue &value);

// Cuts frames out of a byte stream as it arrives. A frame whose declared
// length exceeds the limit, or whose body is not one well-formed CBOR map,
// puts the decoder into a failed state: the stream cannot be trusted after it.
class FrameDecoder
{
public:
    enum class Status { NeedMore, Frame, TooLarge, Malformed };

    explicit FrameDecoder(int64_t limit) : m_limit(limit) {}

    void feed(const QByteArray &bytes) { m_buffer.append(bytes); }
    void feed(const char *data, int64_t size) { m_buffer.append(data, size); }
    // Reads what the device holds straight into the buffer; once a frame's
    // length is known, room for all of it is made at once. Returns the bytes
    // read (-1 on a read error).
    int64_t readFrom(QIODevice &device);

    // Takes the next complete frame out of the buffer when there is one.
    Status next(QCborValue &out);

    Status failure() const { return m_failure; }
    int64_t buffered() const { return m_buffer.size() - m_offset; }
    int64_t limit() const { return m_limit; }

private:
    QByteArray m_buffer;
    int64_t m_offset = 0;
    int64_t m_limit;
    Status m_failure = Status::NeedMore;
};

// Decodes one whole frame held in memory (the fuzzer's entry point as well).
std::optional<QCborValue> decodeSingleFrame(const QByteArray &bytes, int64_t limit);
