/*
 * Shows the plant sensor's screen state. A PlantReadings object follows whichever live-state
 * record the base controller currently holds. The controller also watches that record's last time
 * to offer an "updated" text. The text is re-emitted when the record, its time or the UI language
 * changes.
 */
#include "devices/plant/PlantController.h"

#include "cloud/DatesUtils.h"
#include "core/LocaleState.h"

PlantController::PlantController(QObject *parent)
    : SensorController(parent)
    , m_refresh(new EasyRefreshController(this))
    , m_readings(new PlantReadings(this))
{
    // Each time the base swaps the live-state record, the readings and the watched record follow
    // it.
    connect(this, &SensorController::liveStateChanged, this, &PlantController::followRecord);
    // The text is built with LocaleState::tr, so a language switch must announce it again.
    connect(LocaleState::instance(), &LocaleState::languageChanged, this, &PlantController::updatedTextChanged);
    // Picks up whatever record the base already holds at construction, since no change signal
    // fires for it.
    followRecord();
}

void PlantController::onInit()
{
    SensorController::onInit();
    getMessage();
}

void PlantController::followRecord()
{
    SubDataModel *record = liveState();
    // Handed over before the equality check; setLiveState has its own guard against the same
    // record.
    m_readings->setLiveState(record);
    if (record == m_record)
        return;
    if (m_record)
        disconnect(m_record, nullptr, this, nullptr);
    m_record = record;
    if (m_record)
        connect(m_record, &SubDataModel::lastTimeChanged, this, &PlantController::updatedTextChanged);
    // Emitted on every real swap, including a swap to no record, after which the text is empty.
    Q_EMIT updatedTextChanged();
}

QString PlantController::updatedText() const
{
    // A zero or negative time counts as no status yet.
    if (!m_record || m_record->lastTime() <= 0)
        return {};
    return LocaleState::tr(QStringLiteral("更新时间")) + QLatin1Char(' ') + DatesUtils::humFormat(m_record->lastTime());
}
