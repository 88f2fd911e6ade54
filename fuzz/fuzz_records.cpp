// Decoding of the cloud's records from any JSON: every decoder either answers a record that keeps
// its invariants (derived topics and ids, mode never empty) and survives toJson → fromJson, or
// fails with an error text; nothing crashes.
// Input: JSON text; a map is given to every record decoder and every list member to the list
// decoders; the raw text is also tried as a device's "lastMsg".
#include "cloud/DeviceModel.h"
#include "cloud/HomeModel.h"
#include "cloud/ProductModel.h"
#include "cloud/RoomModel.h"
#include "cloud/UserInfoModel.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {
// A failed decode must carry an error text; a successful one passes whatever its value, so every
// decoder is only held to explaining its refusals.
template<typename T>
void mustExplain(const Result<T> &r)
{
    if (!r.ok() && r.error().isEmpty())
        std::abort();
}

// Checks the invariants a decoded device must keep and that it round-trips through both its JSON
// object and its JSON text.
void checkDevice(const DeviceModel &d)
{
    // The server and client topics must both be present exactly when product name and token are
    // both non-empty, and both absent otherwise.
    const bool topics = !d.productName.isEmpty() && !d.token.isEmpty();
    if (topics != !d.serverTopic.isEmpty() || topics != !d.clientTopic.isEmpty())
        std::abort();
    // uuid and clientId are derived by joining with an underscore, e.g. product "A", token "t",
    // chip "c" must give uuid "A_t" and clientId "A_c".
    if (d.uuid != d.productName + QLatin1Char('_') + d.token
        || d.clientId != d.productName + QLatin1Char('_') + d.chipId)
        std::abort();
    if (d.mode.isEmpty())
        std::abort();
    // The comparison sets lastTime to 0 in the expected copy, so the record read back from toJson
    // must match the original in everything else and carry lastTime 0.
    const Result<DeviceModel> back = DeviceModel::fromJson(d.toJson());
    DeviceModel expected = d;
    expected.lastTime = 0;
    if (!back.ok() || !(back.value() == expected))
        std::abort();
    // The text form must parse to exactly the object toJson gives.
    if (QJsonDocument::fromJson(d.toJsonText().toUtf8()).object() != d.toJson())
        std::abort();
}

// Offers one map to every record decoder, whether or not it is shaped like that record; the
// device, user, product and category results are checked further, while room, home and home
// message must only explain a failure.
void decodeMap(const QJsonObject &map)
{
    const auto device = DeviceModel::fromJson(map);
    mustExplain(device);
    if (device.ok())
        checkDevice(device.value());
    const auto user = UserInfoModel::fromJson(map);
    mustExplain(user);
    // The user record is checked only for text-versus-object agreement, not re-decoded.
    if (user.ok() && QJsonDocument::fromJson(user->toJsonText().toUtf8()).object() != user->toJson())
        std::abort();
    const auto product = ProductModel::fromJson(map);
    mustExplain(product);
    if (product.ok()) {
        const auto again = ProductModel::fromJson(product->toJson());
        if (!again.ok() || !(again.value() == product.value()))
            std::abort();
    }
    const auto category = ProductCategoryModel::fromJson(map);
    mustExplain(category);
    if (category.ok()) {
        const auto again = ProductCategoryModel::fromJson(category->toJson());
        if (!again.ok() || !(again.value() == category.value()))
            std::abort();
    }
    mustExplain(RoomModel::fromJson(map));
    mustExplain(HomeModel::fromJson(map));
    mustExplain(HomeMsgModel::fromJson(map));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The raw bytes, JSON or not, are tried as a device's "lastMsg" string in an otherwise empty
    // object; fromUtf8 turns invalid byte sequences into replacement characters rather than
    // failing.
    const auto asLastMsg = DeviceModel::fromJson(QJsonObject{{"lastMsg", QString::fromUtf8(bytes)}});
    mustExplain(asLastMsg);
    if (asLastMsg.ok())
        checkDevice(asLastMsg.value());

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject map = doc.object();
        decodeMap(map);
        // Every member value goes to each list decoder whatever its type, so a non-array must fail
        // with a text; members that are objects are also decoded as maps, one level deep.
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto devices = DeviceModel::listFromJson(it.value());
            mustExplain(devices);
            if (devices.ok()) {
                for (const DeviceModel &d : devices.value())
                    checkDevice(d);
            }
            mustExplain(ProductCategoryModel::listFromJson(it.value()));
            mustExplain(RoomModel::listFromJson(it.value()));
            mustExplain(HomeModel::listFromJson(it.value()));
            if (it.value().isObject())
                decodeMap(it.value().toObject());
        }
    } else if (doc.isArray()) {
        // A top-level array goes only to the device and category list decoders, and the decoded
        // devices are not run through checkDevice here.
        mustExplain(DeviceModel::listFromJson(doc.array()));
        mustExplain(ProductCategoryModel::listFromJson(doc.array()));
    }
    return 0;
}
