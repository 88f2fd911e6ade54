#pragma once

#include "cloud/RoomModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rooms of the home as an item model: the all-devices room (id 0) first, then the rooms of the
// answer in their order. Each row also gives its room tab's key.
class RoomListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home controller's list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RoomRole = Qt::UserRole + 1, IdRole, RoomNameRole, TabKeyRole };
    Q_ENUM(Role)

    explicit RoomListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = RoomRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rooms.size()); }
    const QList<RoomModel> &rooms() const { return m_rooms; }
    Q_INVOKABLE QVariant get(int row) const;

    // Unchanged rooms keep their rows; any change resets the model.
    void setRooms(const QList<RoomModel> &rooms);

Q_SIGNALS:
    void countChanged();

private:
    QList<RoomModel> m_rooms;
};
