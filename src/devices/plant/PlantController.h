#pragma once

#include "controls/EasyRefreshController.h"
#include "devices/common/SensorController.h"
#include "devices/plant/PlantModel.h"

// The plant sensor's screen controller: the state request on opening and on pull-to-refresh, and
// the readings of the sensor's last status, kept up to date as statuses arrive. The sensor takes
// no other command.
class PlantController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the route")
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController CONSTANT)
    Q_PROPERTY(PlantReadings *readings READ readings CONSTANT)
    // "更新时间 " and how long ago the last status came; empty before any.
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY updatedTextChanged)
public:
    explicit PlantController(QObject *parent = nullptr);

    void onInit() override;

    EasyRefreshController *refreshController() const { return m_refresh; }
    PlantReadings *readings() const { return m_readings; }
    QString updatedText() const;

Q_SIGNALS:
    void updatedTextChanged();

private:
    void followRecord();

    EasyRefreshController *m_refresh = nullptr;
    PlantReadings *m_readings = nullptr;
    QPointer<SubDataModel> m_record;
};
