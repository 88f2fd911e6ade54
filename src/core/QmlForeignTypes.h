#pragma once

// Qt types that the module's own types derive from but that Qt 6.4 describes in no QML module:
// declared here so that qmllint and the QML compiler see the whole chain of an item model.
#include <QAbstractItemModel>
#include <QtQml/qqmlregistration.h>

struct ForeignAbstractItemModel
{
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};
