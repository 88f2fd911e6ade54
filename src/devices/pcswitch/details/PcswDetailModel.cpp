/*
 * A flat list model of the PC detail rows, with fans kept in a separate list. setRows replaces the
 * rows with the least change it can, the first non-empty list marks the model built, and a
 * language change re-sends the title and subtitle roles. Tone roles are worked out in data() from
 * each row's value and fraction by barTone and valueTone, which PcswHomeLoad also uses.
 */
#include "devices/pcswitch/details/PcswDetailModel.h"

#include "core/LocaleState.h"

PcswDetailModel::PcswDetailModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Titles and subtitles are translated in data(), so a language change only needs views to ask
    // again.
    connect(LocaleState::instance(), &LocaleState::languageChanged, this, &PcswDetailModel::retranslate);
}

int PcswDetailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString PcswDetailModel::subtitleOf(const Row &row)
{
    if (row.subtitleKey.isEmpty())
        return {};
    QVariantMap params = row.params;
    for (auto it = params.begin(); it != params.end(); ++it) {
        // Yes/no parameters become the translated words before they are put into the subtitle.
        if (it->metaType() == QMetaType::fromType<bool>())
            *it = LocaleState::tr(it->toBool() ? QStringLiteral("是") : QStringLiteral("否"));
    }
    return LocaleState::tr(row.subtitleKey, params);
}

QVariant PcswDetailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.titleIsKey ? LocaleState::tr(row.title) : row.title;
    case SubtitleRole:
        return subtitleOf(row);
    case ValueRole:
        return row.value;
    case UnitRole:
        return row.unit;
    case FractionRole:
        return row.fraction;
    case NetworkStyleRole:
        return row.networkStyle;
    case TemperatureColouringRole:
        return row.temperatureColouring;
    case BatteryColouringRole:
        return row.batteryColouring;
    case WarningRole:
        return row.warning;
    case ValueToneRole:
        return valueTone(row.value, row.fraction, row.temperatureColouring, row.batteryColouring);
    case BarToneRole:
        // Battery rows colour their bar by percentage, like their value; all others use the
        // fraction.
        return row.batteryColouring ? valueTone(row.value, row.fraction, false, true) : barTone(row.fraction);
    default:
        return {};
    }
}

QHash<int, QByteArray> PcswDetailModel::roleNames() const
{
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {ValueRole, "value"},
            {UnitRole, "unit"},
            {FractionRole, "fraction"},
            {NetworkStyleRole, "networkStyle"},
            {TemperatureColouringRole, "temperatureColouring"},
            {BatteryColouringRole, "batteryColouring"},
            {WarningRole, "warning"},
            {ValueToneRole, "valueTone"},
            {BarToneRole, "barTone"}};
}

void PcswDetailModel::setRows(const QList<Row> &rows)
{
    // An empty list is ignored: the old rows stay and built is not set.
    if (rows.isEmpty())
        return;
    if (!m_built) {
        m_built = true;
        Q_EMIT builtChanged();
    }
    // Same row count: only rows that differ (by Row's ==) are replaced, each with its own
    // dataChanged, so views keep their delegates.
    if (rows.size() == m_rows.size()) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (m_rows.at(i) == rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // A different row count resets the whole model, and the count signal is sent only then.
    beginResetModel();
    m_rows = rows;
    endResetModel();
    Q_EMIT countChanged();
}

void PcswDetailModel::setFans(const QVariantList &fans)
{
    if (m_fans == fans)
        return;
    m_fans = fans;
    Q_EMIT fansChanged();
}

void PcswDetailModel::retranslate()
{
    // Only the two translated roles are named, so the other roles are not read again.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {TitleRole, SubtitleRole});
}

QString PcswDetailModel::barTone(double fraction)
{
    if (fraction >= 1)
        return QStringLiteral("red");
    if (fraction >= 0.9)
        return QStringLiteral("orange");
    return QStringLiteral("green");
}

QString PcswDetailModel::valueTone(const QString &value, double fraction, bool temperature, bool battery)
{
    if (battery) {
        const double per = value.toDouble();
        // Battery percentages: below 20 red, below 50 orange; a value that is not a number reads
        // as 0 and is red.
        if (per < 20)
            return QStringLiteral("red");
        if (per < 50)
            return QStringLiteral("orange");
        return QStringLiteral("green");
    }
    if (temperature) {
        // "/" colours by the fraction instead of by the temperature.
        if (value == QLatin1String("/"))
            return barTone(fraction);
        // "_" reads as 0 (green); example: "85" is orange, "100" red.
        const double t = value == QLatin1String("_") ? 0.0 : value.toDouble();
        if (t >= 100)
            return QStringLiteral("red");
        if (t >= 82)
            return QStringLiteral("orange");
        return QStringLiteral("green");
    }
    return barTone(fraction);
}
