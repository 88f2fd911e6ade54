/*
 * Validates log entries read from the cloud or from the store copy, writes them back as JSON,
 * merges pages by id and lists them for QML. parse runs fromJson on each item of an array and
 * counts the refused ones. mergeRefresh and appendOlder keep the first occurrence of each id by
 * tracking ids in a set. The list model resets on any change of content and reports count changes
 * separately.
 */
#include "devices/pcswitch/log/PCSWLogModel.h"

#include "cloud/DatesUtils.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace {

// The largest whole number a JSON number carries exactly.
constexpr double kExactLimit = 9007199254740992.0;

// Refuses non-numbers, infinities, NaN, fractions and values outside [low, high]: 3.5 fails, and 7
// passes for [1, limit].
bool wholeNumber(const QJsonValue &v, double low, double high)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return std::isfinite(d) && d == std::floor(d) && d >= low && d <= high;
}

} // namespace

std::optional<PCSWLogModel> PCSWLogModel::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    PCSWLogModel entry;

    const QJsonValue id = o.value(QStringLiteral("id"));
    // An id below 1 is refused, since 0 is the cursor an empty log uses.
    if (!wholeNumber(id, 1, kExactLimit))
        return std::nullopt;
    entry.id = qint64(id.toDouble());

    const QJsonValue s = o.value(QStringLiteral("s"));
    // An absent or null "s" stays 0; a present one must be a whole number in int range.
    if (!s.isUndefined() && !s.isNull()) {
        if (!wholeNumber(s, -2147483648.0, 2147483647.0))
            return std::nullopt;
        entry.s = int(s.toDouble());
    }

    const QJsonValue sw = o.value(QStringLiteral("sw"));
    if (!sw.isUndefined() && !sw.isNull()) {
        if (!sw.isString())
            return std::nullopt;
        entry.sw = sw.toString();
    }

    const QJsonValue when = o.value(QStringLiteral("createTime"));
    // A text time is kept as it stands. A numeric time is formatted, and refused if formatting
    // gives an empty text. A missing time or one of any other type is refused.
    if (when.isString()) {
        entry.createTime = when.toString();
    } else if (wholeNumber(when, 0, kExactLimit)) {
        entry.createTime = DatesUtils::date(QVariant(qint64(when.toDouble())));
        if (entry.createTime.isEmpty())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return entry;
}

QJsonObject PCSWLogModel::toJson() const
{
    // createTime is always written as text, so a numeric cloud time is stored already formatted
    // and is read back through the text branch.
    return QJsonObject{{"id", id}, {"s", s}, {"sw", sw}, {"createTime", createTime}};
}

namespace PcswLog {

Page parse(const QJsonValue &list)
{
    Page page;
    // A value that is not an array gives no entries and isList false.
    if (!list.isArray())
        return page;
    page.isList = true;
    const QJsonArray items = list.toArray();
    for (const QJsonValue &item : items) {
        if (const auto entry = PCSWLogModel::fromJson(item))
            page.entries << *entry;
        else
            ++page.skipped;
    }
    return page;
}

QJsonValue toJson(const QList<PCSWLogModel> &entries)
{
    QJsonArray out;
    for (const PCSWLogModel &e : entries)
        out.append(e.toJson());
    return out;
}

QList<PCSWLogModel> mergeRefresh(const QList<PCSWLogModel> &old, const QList<PCSWLogModel> &fresh)
{
    QSet<qint64> ids;
    QList<PCSWLogModel> out;
    out.reserve(old.size() + fresh.size());
    // Fresh entries go first, and within them a repeated id keeps its first copy: old [30, 29]
    // with fresh [31, 30] gives [31, 30 (fresh copy), 29].
    for (const PCSWLogModel &e : fresh) {
        if (ids.contains(e.id))
            continue;
        ids.insert(e.id);
        out << e;
    }
    for (const PCSWLogModel &e : old) {
        if (!ids.contains(e.id)) {
            ids.insert(e.id);
            out << e;
        }
    }
    return out;
}

QList<PCSWLogModel> appendOlder(const QList<PCSWLogModel> &old, const QList<PCSWLogModel> &older)
{
    QSet<qint64> ids;
    QList<PCSWLogModel> out;
    out.reserve(old.size() + older.size());
    // The log keeps its order and the older entries follow: old [30, 29] with older [29, 28] gives
    // [30, 29, 28].
    for (const PCSWLogModel &e : old) {
        if (!ids.contains(e.id)) {
            ids.insert(e.id);
            out << e;
        }
    }
    for (const PCSWLogModel &e : older) {
        if (!ids.contains(e.id)) {
            ids.insert(e.id);
            out << e;
        }
    }
    return out;
}

} // namespace PcswLog

PCSWLogListModel::PCSWLogListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int PCSWLogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PCSWLogListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, or a row past the end, answers an empty value.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const PCSWLogModel &e = m_entries.at(index.row());
    switch (role) {
    case IdRole:
        return e.id;
    case SRole:
        return e.s;
    case SwRole:
        return e.sw;
    case CreateTimeRole:
        return e.createTime;
    default:
        return {};
    }
}

QHash<int, QByteArray> PCSWLogListModel::roleNames() const
{
    // The id is exposed to QML as "logId".
    return {{IdRole, "logId"}, {SRole, "s"}, {SwRole, "sw"}, {CreateTimeRole, "createTime"}};
}

void PCSWLogListModel::setEntries(const QList<PCSWLogModel> &entries)
{
    // An equal list causes no reset, so the view keeps its scroll position.
    if (entries == m_entries)
        return;
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    // countChanged follows only a change in size; a same-size swap shows through the reset alone.
    if (countChanges)
        Q_EMIT countChanged();
}
