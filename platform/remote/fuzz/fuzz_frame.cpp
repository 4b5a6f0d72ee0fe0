// libFuzzer target: frames as the server reads them, and the data packets,
// parameters and values inside them. Any input must be refused cleanly.
#include "platform/dataset/DataSetError.h"
#include "platform/remote/Frame.h"
#include "platform/remote/WireValues.h"

#include <QCborArray>
#include <QCborMap>

#include <cstddef>
#include <cstdint>

namespace {

void decodeValues(const QCborValue &value, int depth)
{
    if (depth > 8)
        return;
    try {
        if (value.isByteArray())
            (void)packetFromWire(value);
        else
            (void)variantFromWire(value);
    } catch (const DataSetError &) {
    }
    if (value.isMap()) {
        const QCborMap map = value.toMap();
        try {
            (void)paramsFromWire(map.value(QLatin1String("params")));
        } catch (const DataSetError &) {
        }
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            decodeValues(it.value(), depth + 1);
    } else if (value.isArray()) {
        for (const QCborValue &item : value.toArray())
            decodeValues(item, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    // Whole, and in pieces as a socket would hand it over.
    if (const auto frame = decodeSingleFrame(bytes, 1 << 20))
        decodeValues(*frame, 0);
    FrameDecoder decoder(1 << 16);
    QCborValue value;
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        decoder.feed(bytes.mid(at, 7));
        while (decoder.next(value) == FrameDecoder::Status::Frame)
            decodeValues(value, 0);
    }

    // The same bytes taken as a packet of their own, as a delta arrives.
    try {
        (void)packetFromWire(QCborValue(bytes));
    } catch (const DataSetError &) {
    }
    return 0;
}
