/*
 * Regular-expression checks for QML through a singleton made once and kept in C++ ownership. The
 * phone pattern is compiled once; a caller's pattern is compiled on every call.
 */
#include "cloud/RegexUtil.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>

RegexUtil *RegexUtil::create(QQmlEngine *, QJSEngine *)
{
    static RegexUtil *utils = new RegexUtil;
    QJSEngine::setObjectOwnership(utils, QJSEngine::CppOwnership);
    return utils;
}

bool RegexUtil::isTelephone(const QString &text)
{
    // Anchored at both ends, so a trailing character after the eleventh digit fails.
    static const QRegularExpression phone(QStringLiteral("^[1][0-9]{10}$"));
    return phone.match(text).hasMatch();
}

bool RegexUtil::matches(const QString &pattern, const QString &text)
{
    if (text.isEmpty())
        return false;
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return false;
    return re.match(text).hasMatch();
}
