// The local cloud API and job service.
//   cloudsim --config FILE --init   create the store, seed the fleet, write the broker files, exit
//   cloudsim --config FILE          serve over HTTPS until SIGTERM
#include "CloudHttpServer.h"
#include "CloudService.h"
#include "QuitOnSignal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>

#include <cstdio>
#include <sys/stat.h>

using namespace cloudsim;

int main(int argc, char *argv[])
{
    ::umask(077); // the store, the secret and the broker files are for this user only
    // The application object must exist before the parser processes its arguments.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cloudsim"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("config"), QStringLiteral("Configuration file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("init"), QStringLiteral("Prepare the store and broker files, then exit.")});
    // Qt's process prints help and exits on --help or on an unknown option.
    parser.process(app);

    CloudConfig config;
    QString error;
    if (!CloudConfig::load(parser.value(QStringLiteral("config")), &config, &error)) {
        std::fprintf(stderr, "cloudsim: %s\n", qPrintable(error));
        // Exit code 2 marks configuration or usage problems; 1 marks failures while preparing or
        // serving.
        return 2;
    }
    CloudService service(config);
    // Short-circuits, so seeding runs only after the store is set up; both steps also run with
    // --init.
    if (!service.init(&error) || !service.seed(&error)) {
        std::fprintf(stderr, "cloudsim: %s\n", qPrintable(error));
        return 1;
    }
    // With --init the process ends here, and its status follows whether the broker files were
    // written.
    if (parser.isSet(QStringLiteral("init")))
        return service.writeBrokerFiles(false) ? 0 : 1;
    // When serving, the result is ignored, so a failed write does not stop the server.
    service.writeBrokerFiles(true);

    const QHostAddress address(config.listen);
    // A listen text that is not an address gives a null QHostAddress, which is not loopback
    // either, so it is rejected here as well.
    if (!address.isLoopback()) {
        std::fprintf(stderr, "cloudsim: listens on loopback addresses only, not %s\n", qPrintable(config.listen));
        return 2;
    }
    QFile certFile(config.certFile);
    QFile keyFile(config.keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cloudsim: cannot read the certificate or key\n");
        return 1;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    // An empty chain means the file held no readable PEM certificate; a null key means it was not
    // an RSA key in PEM form.
    if (chain.isEmpty() || key.isNull()) {
        std::fprintf(stderr, "cloudsim: the certificate or key is not usable\n");
        return 1;
    }
    CloudHttpServer server(&service);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    server.sslSetup(tls);
    // listen answers the bound port, and 0 when binding fails.
    if (server.listen(address, quint16(config.port)) == 0) {
        std::fprintf(stderr, "cloudsim: cannot listen on %s:%d\n", qPrintable(config.listen), config.port);
        return 1;
    }
    qInfo().noquote() << QStringLiteral("cloudsim listening on https://%1:%2").arg(config.listen).arg(config.port);
    // The broker starts only once the HTTPS side is listening.
    service.startBroker();
    vandutools::quitOnSignals();
    // The ready file is written last, so its presence means the server already accepts
    // connections.
    if (!config.readyFile.isEmpty()) {
        QSaveFile ready(config.readyFile);
        if (ready.open(QIODevice::WriteOnly)) {
            ready.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
            // QSaveFile writes to a temporary file and renames it on commit, so a reader never
            // sees a partial process id.
            ready.commit();
        }
    }
    // Returns once a caught signal has quit the loop; the broker is then stopped and the ready
    // file removed.
    const int rc = QCoreApplication::exec();
    service.stopBroker();
    if (!config.readyFile.isEmpty())
        QFile::remove(config.readyFile);
    qInfo() << "cloudsim stopped";
    return rc;
}
