// Answers of the machine-identity sources: the management tool's "name=value" output (in the code
// page or UTF-16) and the os-release / lsb-release files. Whatever the bytes, the baseboard map has
// its five text members with no surrounding white space, and the Linux map its five members.
#include "core/DeviceInfo.h"
#include "core/Fluent.h"
#include "core/WindowsInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString text = WindowsInfo::decodeOutput(bytes);
    const QVariantMap board = WindowsInfo::parseBaseboard(text);
    if (board.size() != 5 || board.value(QStringLiteral("Platform")).toString() != QLatin1String("windows"))
        std::abort();
    for (auto it = board.cbegin(); it != board.cend(); ++it) {
        if (it->typeId() != QMetaType::QString || it->toString() != it->toString().trimmed())
            std::abort();
    }

    const QVariantMap linuxMap = DeviceInfo::linuxInfo(
        QStringLiteral("1.0.0"), [&bytes](const QString &) { return std::optional<QByteArray>(bytes); });
    if (linuxMap.size() != 5 || linuxMap.value(QStringLiteral("brand")).toString().isEmpty())
        std::abort();

    // The other wrapper operations on the same text.
    (void)fluent(text).split().at(1).replaceAll(QStringLiteral("."));
    (void)fluent(text).stringToList().at(qsizetype(size % 7)).value();
    (void)fluent(text).stringToList().listToMap().at(QStringLiteral("Product")).value();
    return 0;
}
