/*
 * Turns a size into text by dividing by 1024, with each entry point choosing its own list of
 * units. The QML singleton is made once and kept in C++ ownership, so the engine never deletes it.
 */
#include "cloud/NumberUtils.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QStringList>
#include <cmath>

namespace {
QString scaled(double value, int dec, const QStringList &units)
{
    if (!(value > 0)) // also NaN
        return QStringLiteral("0");
    qsizetype i = 0;
    // Stops at the last unit. Example: toGB(2048) divides once and gives "2.00GB", while 1024
    // stays "1024.00MB".
    while (value > 1024 && i + 1 < units.size()) {
        value /= 1024;
        ++i;
    }
    // A negative decimal count gives none, and counts above 20 are capped.
    return QString::number(value, 'f', std::clamp(dec, 0, 20)) + units.at(i);
}
} // namespace

NumberUtils *NumberUtils::create(QQmlEngine *, QJSEngine *)
{
    static NumberUtils *utils = new NumberUtils;
    QJSEngine::setObjectOwnership(utils, QJSEngine::CppOwnership);
    return utils;
}

QString NumberUtils::toGB(double value, int dec)
{
    static const QStringList units{"MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    return scaled(value, dec, units);
}

QString NumberUtils::byteToGB(double value)
{
    static const QStringList units{"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    return scaled(value, 2, units);
}
