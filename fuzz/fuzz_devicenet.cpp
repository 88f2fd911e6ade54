// A device's network record from the cloud (or the store copy of it): any bytes either fail to
// decode with a reason or give a record whose JSON form decodes to the same record.
#include "admin/DeviceNetModel.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const Result<DeviceNetModel> decoded = DeviceNetModel::fromJson(doc.object());
    if (!decoded) {
        if (decoded.error().isEmpty())
            std::abort();
        return 0;
    }
    const Result<DeviceNetModel> again = DeviceNetModel::fromJson(decoded->toJson());
    if (!again || again.value() != decoded.value())
        std::abort();
    return 0;
}
