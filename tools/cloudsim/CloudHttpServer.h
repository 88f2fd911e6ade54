#pragma once

#include <QAbstractHttpServer>

namespace cloudsim {

class CloudService;

// The HTTPS front of the local cloud. Addresses:
//   POST /api/<path>, POST /job/<path>   the request document of the client pipeline
//   POST /device/register                 devices and PC clients fetch their token and broker account
//   GET  /dev/sms?phone=..&type=signup     the last SMS code (loopback callers only)
//   GET  /files/<name>                     uploaded avatars
//   GET  /site/<name>                      the maker's pages (agreement, privacy, product pages, ...)
class CloudHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit CloudHttpServer(CloudService *service, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    CloudService *m_service;
};

} // namespace cloudsim
