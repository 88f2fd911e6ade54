/*
 * Flattens a tree of route nodes into a hash keyed by full name, plus a list of names in the order
 * they were first met. install clears both and walks each root; add handles each node before its
 * children.
 */
#include "core/RouteTable.h"

QString RouteTable::join(const QString &parent, const QString &child)
{
    QString full = parent + child;
    // Loops because one pass can leave new doubles: "/a/" + "//b" is "/a///b", one pass gives
    // "/a//b", the second "/a/b".
    while (full.contains(QLatin1String("//")))
        full.replace(QLatin1String("//"), QLatin1String("/"));
    return full;
}

void RouteTable::install(const QList<RouteNode> &tree)
{
    m_entries.clear();
    m_order.clear();
    for (const RouteNode &node : tree)
        add(node, QString());
}

void RouteTable::add(const RouteNode &node, const QString &parentName)
{
    const QString full = join(parentName, node.name);
    // A child does not inherit its parent's binding: each entry keeps only its own.
    RouteEntry entry{full, node.page, node.binding, node.controller, node.properties};
    // A duplicate full name keeps its first place in the order but takes the later entry's
    // content.
    if (!m_entries.contains(full))
        m_order << full;
    m_entries.insert(full, entry);
    for (const RouteNode &child : node.children)
        add(child, full);
}

const RouteEntry *RouteTable::find(const QString &fullName) const
{
    const auto it = m_entries.constFind(fullName);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

QUrl modulePage(const QString &path)
{
    return QUrl(QStringLiteral("qrc:/Vandu/") + path);
}
