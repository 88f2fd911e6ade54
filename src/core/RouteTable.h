#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class CommonController;

// A page of the QML module by its path under the module ("devices/outlet/OutletView.qml").
QUrl modulePage(const QString &path);

// A route entry of the tree: its name relative to the parent, the screen it builds, an optional
// binding (registers controllers lazily), an optional controller that the screen creates, fixed
// properties handed to the screen, and its children.
struct RouteNode
{
    QString name;
    QUrl page;
    std::function<void()> binding = {};
    std::function<CommonController *()> controller = {};
    QVariantMap properties = {};
    QList<RouteNode> children = {};
};

// A flattened entry, looked up by its full name.
struct RouteEntry
{
    QString fullName;
    QUrl page;
    std::function<void()> binding;
    std::function<CommonController *()> controller;
    QVariantMap properties;
};

// The route table: full names are computed once when the tree is installed (parent name + child
// name, every "//" made "/"), and a name is found by exact match of the whole text.
class RouteTable
{
public:
    static QString join(const QString &parent, const QString &child);

    void install(const QList<RouteNode> &tree);
    const RouteEntry *find(const QString &fullName) const;
    bool contains(const QString &fullName) const { return m_entries.contains(fullName); }
    QStringList names() const { return m_order; }

private:
    void add(const RouteNode &node, const QString &parentName);

    QHash<QString, RouteEntry> m_entries;
    QStringList m_order;
};
