#pragma once

#include "controls/EasyRefreshController.h"
#include "devices/common/SensorController.h"
#include "devices/pcswitch/log/PCSWLogModel.h"

#include <functional>

// The operation log of one PC power-switch card: newest first, paged from the cloud in both
// directions by entry id ("refresh" asks for what is newer than the newest entry, "load" for what
// is older than the oldest), kept per device in the settings store so that it shows at once when
// the screen is opened again, and cleared on request.
class PCSWLogController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the log route")
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController CONSTANT)
    Q_PROPERTY(PCSWLogListModel *logs READ logs CONSTANT)
    Q_PROPERTY(int listStatus READ listStatus NOTIFY listStatusChanged)
    // The error's text, or "signIn" while nobody is signed in.
    Q_PROPERTY(QString listMessage READ listMessage NOTIFY listStatusChanged)
public:
    enum ListStatus { Loading, Content, Empty, Error };
    Q_ENUM(ListStatus)
    using CodeCallback = std::function<void(int code)>;

    explicit PCSWLogController(QObject *parent = nullptr);

    void onInit() override;
    void onReady() override;

    EasyRefreshController *refreshController() const { return m_refresh; }
    PCSWLogListModel *logs() const { return m_logs; }
    const QList<PCSWLogModel> &entries() const { return m_logs->entries(); }
    int listStatus() const { return m_listStatus; }
    QString listMessage() const { return m_listMessage; }
    // "pcswLogList_" + "_" + the device id.
    QString cacheKey() const;

    // Shows the store copy first (unless forced), then asks the cloud when forced or when the log
    // is still empty. done runs once the status is settled.
    Q_INVOKABLE void getDataList(const QString &direction = QStringLiteral("refresh"), bool force = false)
    {
        getDataList(direction, force, {});
    }
    void getDataList(const QString &direction, bool force, const std::function<void()> &done);
    // One page from the cloud in the direction; done gets the answer's code.
    void getNetData(const QString &direction, const CodeCallback &done);
    Q_INVOKABLE void getCacheData(bool reload = false);
    Q_INVOKABLE void cleanHistoryData() { cleanHistoryData({}); }
    void cleanHistoryData(const CodeCallback &done);

    // The cursor a page in the direction starts from: 0 for an empty log, else the newest entry's
    // id for "refresh" and the oldest one's for "load".
    qint64 cursor(const QString &direction) const;

    // How the last pull-up loading ended: failed, or with nothing older left (noMore).
    int loadCount() const { return m_loadCount; }
    bool lastLoadSuccess() const { return m_lastLoadSuccess; }
    bool lastNoMore() const { return m_lastNoMore; }

Q_SIGNALS:
    void listStatusChanged();
    // Ends the pull-up loading indicator (the refresh controller ends the pull-down one); with
    // noMore the frame shows that nothing older is left and asks for nothing more until the next
    // refresh.
    void loadFinished(bool success, bool noMore);

private:
    void setListStatus(ListStatus status, const QString &message = {});
    void setEntries(const QList<PCSWLogModel> &entries);
    void dropLog();
    void finishLoad(bool success, bool noMore);

    EasyRefreshController *m_refresh = nullptr;
    PCSWLogListModel *m_logs = nullptr;
    int m_listStatus = Content;
    QString m_listMessage;
    int m_loadCount = 0;
    bool m_lastLoadSuccess = false;
    bool m_lastNoMore = false;
};
