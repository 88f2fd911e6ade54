// The settings-store file: any bytes must either be refused as a whole (the file is set aside) or
// give a map whose secret members survive being sealed and opened again unchanged.
#include "core/CacheUtils.h"
#include "core/SecretStore.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The seeds' sealed members were made with this key, so that opening them is reached too.
    static const SecretStore secrets(QByteArray(SecretStore::kKeySize, '\x5a'));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool plainFound = false;
    const auto store = CacheUtils::parseStore(bytes, secrets, &plainFound);
    if (!store)
        return 0;
    const QJsonObject sealed = secrets.protect(*store);
    bool plainAgain = true;
    const QJsonObject reopened = secrets.reveal(sealed, &plainAgain);
    if (reopened != *store || plainAgain)
        std::abort();
    // The file form must itself be a store that parses.
    const QByteArray file = QJsonDocument(sealed).toJson(QJsonDocument::Compact);
    if (!CacheUtils::parseStore(file, secrets))
        std::abort();
    return 0;
}
