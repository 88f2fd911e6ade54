/*
 * Implements the home screen's layout rules as plain functions, and hands QML one shared instance
 * that C++ owns so the engine never deletes it.
 */
#include "home/HomeLayout.h"

#include <QJSEngine>

HomeLayout *HomeLayout::create(QQmlEngine *, QJSEngine *)
{
    static HomeLayout *layout = new HomeLayout;
    QJSEngine::setObjectOwnership(layout, QJSEngine::CppOwnership);
    return layout;
}

int HomeLayout::columnsFor(qreal width)
{
    // Whole columns of 185 pixels; a 400-pixel width gives 2.
    return qMax(1, int(width / 185));
}

int HomeLayout::nameSpacingFor(qreal width)
{
    return width >= 400 ? 10 : 0;
}

QString HomeLayout::badgeText(int count)
{
    if (count < 1)
        return {};
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(count);
}
