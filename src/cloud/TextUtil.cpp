/*
 * Masks part of a text for QML through a singleton made once and kept in C++ ownership.
 */
#include "cloud/TextUtil.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <algorithm>

TextUtil *TextUtil::create(QQmlEngine *, QJSEngine *)
{
    static TextUtil *utils = new TextUtil;
    QJSEngine::setObjectOwnership(utils, QJSEngine::CppOwnership);
    return utils;
}

QString TextUtil::hideNumber(const QString &text, int start, int end)
{
    if (text.size() < 7)
        return text;
    const qsizetype from = std::clamp<qsizetype>(start, 0, text.size());
    // to is never below from, so end < start inserts without removing: start 5, end 2 on
    // 13812345678 gives 13812****345678.
    const qsizetype to = std::clamp<qsizetype>(end, from, text.size());
    QString out = text;
    out.replace(from, to - from, QStringLiteral("****"));
    return out;
}
