#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One entry of a PC power-switch card's operation log as the cloud records it: its id (increasing
// with time, the paging cursor), the switch code of the operation, the operation as text and when
// it happened (a text shown as it stands; a number becomes "yyyy-MM-dd HH:mm:ss" in local time, ten
// digits counting as seconds and any other length as milliseconds).
class PCSWLogModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(int s MEMBER s)
    Q_PROPERTY(QString sw MEMBER sw)
    Q_PROPERTY(QString createTime MEMBER createTime)
public:
    qint64 id = 0;
    int s = 0;
    QString sw;
    QString createTime;

    // An entry of the cloud's list or of the store copy. An entry is refused when it is not an
    // object, has no positive whole "id" (it could not serve as a cursor), has no "createTime", or
    // carries a member of the wrong type; "s" and "sw" may be absent (0 and "").
    static std::optional<PCSWLogModel> fromJson(const QJsonValue &value);
    // {"id", "s", "sw", "createTime"}
    QJsonObject toJson() const;

    bool operator==(const PCSWLogModel &other) const = default;
};
Q_DECLARE_METATYPE(PCSWLogModel)

// Decoding a page and keeping one log in order, newest first.
namespace PcswLog {

struct Page
{
    QList<PCSWLogModel> entries; // the good ones, in the order given
    int skipped = 0;             // entries refused
    bool isList = false;         // the value was a list at all
};

// The entries of a "list" (or of the store copy); bad entries are left out, the others kept.
Page parse(const QJsonValue &list);
QJsonValue toJson(const QList<PCSWLogModel> &entries);

// A refresh's entries first, then the old entries whose id is not among them. Both merges keep
// the first entry of an id that a list repeats, so the log never shows one twice.
QList<PCSWLogModel> mergeRefresh(const QList<PCSWLogModel> &old, const QList<PCSWLogModel> &fresh);
// Older entries below the log; an entry the log holds already is not added twice.
QList<PCSWLogModel> appendOlder(const QList<PCSWLogModel> &old, const QList<PCSWLogModel> &older);

} // namespace PcswLog

// The rows of the operation log screen.
class PCSWLogListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the log controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, SRole, SwRole, CreateTimeRole };
    Q_ENUM(Role)

    explicit PCSWLogListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<PCSWLogModel> &entries() const { return m_entries; }
    void setEntries(const QList<PCSWLogModel> &entries);
    Q_INVOKABLE PCSWLogModel at(int row) const
    {
        return row >= 0 && row < m_entries.size() ? m_entries.at(row) : PCSWLogModel{};
    }

Q_SIGNALS:
    void countChanged();

private:
    QList<PCSWLogModel> m_entries;
};
