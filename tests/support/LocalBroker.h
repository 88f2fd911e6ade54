/*
 * Builds a throwaway TLS mosquitto setup in a temporary directory and runs it as a child process.
 * prepare() must come first: it creates two CAs and three server certificates with openssl, fills
 * the password and ACL files, picks three ports and writes mosquitto.conf. start() launches
 * mosquitto on that configuration and polls the good port, while stop() and kill() end it. Because
 * the ports live in m_ports, calling start() again after kill() brings the broker back on the same
 * ports. The destructor calls stop(), so no broker outlives the object.
 */
#pragma once

// A mosquitto of the test's own on free loopback ports: TLS only, a password file and an ACL file,
// certificates made by openssl for this run. Three listeners present three server certificates:
//   port()          signed by caFile(), naming 127.0.0.1 and localhost (the good one);
//   wrongNamePort() signed by caFile(), naming another host only;
//   roguePort()     signed by a CA nobody trusts.
// It can be killed and started again on the same ports (reconnection tests).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

class LocalBroker
{
public:
    struct User
    {
        QString name;
        QString password;
        QStringList aclLines; // e.g. "topic readwrite su/#"
    };

    LocalBroker() = default;
    ~LocalBroker() { stop(); }
    LocalBroker(const LocalBroker &) = delete;
    LocalBroker &operator=(const LocalBroker &) = delete;

    // Extra mosquitto.conf lines (before the listeners).
    void setExtraConfig(const QStringList &lines) { m_extra = lines; }

    // Makes the certificates, the password and ACL files and the configuration. Answers an error text.
    QString prepare(const QList<User> &users)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory");
        QString err;
        // Each step writes its files into the temporary directory, and the first error text ends
        // prepare; later certificates need the CA key and certificate made here.
        if (!(err = makeCa(QStringLiteral("ca"), QStringLiteral("Vandu Test CA"))).isEmpty())
            return err;
        if (!(err = makeCa(QStringLiteral("rogue"), QStringLiteral("Rogue CA"))).isEmpty())
            return err;
        if (!(err = makeServer(QStringLiteral("server"), QStringLiteral("ca"),
                               QStringLiteral("IP:127.0.0.1,DNS:localhost")))
                 .isEmpty())
            return err;
        if (!(err = makeServer(QStringLiteral("wrongname"), QStringLiteral("ca"),
                               QStringLiteral("DNS:broker.example.invalid")))
                 .isEmpty())
            return err;
        if (!(err = makeServer(QStringLiteral("rogueserver"), QStringLiteral("rogue"),
                               QStringLiteral("IP:127.0.0.1,DNS:localhost")))
                 .isEmpty())
            return err;

        // The password file is emptied and created again before any user is added, since
        // mosquitto_passwd -b adds to a file that already exists.
        const QString passwd = path(QStringLiteral("passwd"));
        QFile::remove(passwd);
        QFile(passwd).open(QIODevice::WriteOnly);
        QString acl;
        for (const User &u : users) {
            if (!(err = run(QStringLiteral("mosquitto_passwd"), {"-b", passwd, u.name, u.password})).isEmpty())
                return err;
            // Each user gets a block: a "user" line, its own topic lines, then a blank line, e.g.
            // "user watch\ntopic read su/#\n\n".
            acl += QStringLiteral("user %1\n").arg(u.name);
            for (const QString &line : u.aclLines)
                acl += line + QLatin1Char('\n');
            acl += QLatin1Char('\n');
        }
        // The password file is readable and writable by its owner only.
        QFile::setPermissions(passwd, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!write(QStringLiteral("acl"), acl.toUtf8()))
            return QStringLiteral("cannot write the ACL file");

        m_ports.clear();
        // Each probe asks the OS for a free loopback port, records it and releases it when it goes
        // out of scope, so mosquitto can bind it; the order is good, wrong-name, rogue.
        for (int i = 0; i < 3; ++i) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free port");
            m_ports << probe.serverPort();
        }
        // per_listener_settings false makes the one password file and ACL apply to all three
        // listeners, and persistence false means a restarted broker starts with no stored state,
        // retained messages included.
        QStringList conf{
            QStringLiteral("per_listener_settings false"),
            QStringLiteral("allow_anonymous false"),
            QStringLiteral("persistence false"),
            QStringLiteral("password_file %1").arg(passwd),
            QStringLiteral("acl_file %1").arg(path(QStringLiteral("acl"))),
            QStringLiteral("log_dest file %1").arg(logPath()),
            QStringLiteral("log_type error"),
            QStringLiteral("log_type warning"),
            QStringLiteral("log_type notice"),
            QStringLiteral("log_type information"),
            QStringLiteral("connection_messages true"),
        };
        if (::geteuid() == 0)
            conf << QStringLiteral("user root"); // else mosquitto drops to a user that cannot read the keys
        conf << m_extra;
        const QStringList certs{QStringLiteral("server"), QStringLiteral("wrongname"), QStringLiteral("rogueserver")};
        const QStringList cas{QStringLiteral("ca"), QStringLiteral("ca"), QStringLiteral("rogue")};
        // Listener i pairs certs[i] with cas[i]; for example, i = 2 serves rogueserver.crt and
        // names rogue.crt as its cafile.
        for (int i = 0; i < 3; ++i) {
            conf << QString() << QStringLiteral("listener %1 127.0.0.1").arg(m_ports.at(i))
                 << QStringLiteral("cafile %1").arg(path(cas.at(i) + QStringLiteral(".crt")))
                 << QStringLiteral("certfile %1").arg(path(certs.at(i) + QStringLiteral(".crt")))
                 << QStringLiteral("keyfile %1").arg(path(certs.at(i) + QStringLiteral(".key")));
        }
        // The configuration ends with a newline after the last keyfile line.
        if (!write(QStringLiteral("mosquitto.conf"), conf.join(QLatin1Char('\n')).toUtf8() + '\n'))
            return QStringLiteral("cannot write mosquitto.conf");
        return {};
    }

    // Starts mosquitto and waits (at most 10 s) until the good listener accepts connections.
    QString start()
    {
        // A running broker is stopped first, so a second start() replaces it and reuses the ports
        // chosen by prepare().
        stop();
        m_process = new QProcess;
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(QStringLiteral("mosquitto"), {"-c", path(QStringLiteral("mosquitto.conf"))});
        if (!m_process->waitForStarted(5000))
            return QStringLiteral("mosquitto did not start: ") + m_process->errorString();
        // Each pass tries a plain TCP connection to port() for up to 200 ms and then sleeps 50 ms.
        // Success only means the port accepts connections, not that TLS works. If the process dies
        // early, its merged output and the log file make up the error text.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (m_process->state() != QProcess::Running)
                return QStringLiteral("mosquitto ended: ") + QString::fromUtf8(m_process->readAll()) + log();
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(port()));
            if (probe.waitForConnected(200)) {
                probe.abort();
                return {};
            }
            QThread::msleep(50);
        }
        return QStringLiteral("mosquitto did not listen in time: ") + log();
    }

    // Ends mosquitto at once, as a crash would (no clean goodbye to the clients).
    void kill()
    {
        // Nothing happens when no broker is running.
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
        delete m_process;
        m_process = nullptr;
    }

    void stop()
    {
        if (!m_process)
            return;
        // The process is asked to end first; if it has not exited within 5 s, it is killed.
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill(), m_process->waitForFinished(5000);
        delete m_process;
        m_process = nullptr;
    }

    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    // pid() gives 0 when no process exists.
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    // Before prepare() the list is empty, so these port getters return 0.
    int port() const { return m_ports.value(0); }
    int wrongNamePort() const { return m_ports.value(1); }
    int roguePort() const { return m_ports.value(2); }
    QString caFile() const { return path(QStringLiteral("ca.crt")); }
    QString rogueCaFile() const { return path(QStringLiteral("rogue.crt")); }
    QString dir() const { return m_dir.path(); }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QString logPath() const { return path(QStringLiteral("mosquitto.log")); }
    QString log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Lines of the log that contain the text.
    int logCount(const QString &text) const { return int(log().count(text)); }

    // Runs a client tool (mosquitto_pub/mosquitto_sub) against the good listener over TLS.
    QStringList tlsArguments(const QString &user, const QString &password) const
    {
        // Only the CA file is given for trust; the client presents no certificate and logs in with
        // a user name and password.
        return {"-h", "127.0.0.1", "-p", QString::number(port()), "--cafile", caFile(), "-u", user, "-P", password};
    }

private:
    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        // true only when the file opened, was truncated and took every byte.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    QString run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // A run fails on a 30 s timeout, a crash or a nonzero exit, and the error carries the
        // tool's merged output. The working directory is the temporary directory, which is where
        // relative names such as "ca.key" end up.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll());
        return {};
    }

    QString makeCa(const QString &name, const QString &cn) const
    {
        // Makes a self-signed CA with an unencrypted P-256 key, valid for 3 days, written to
        // name.key and name.crt.
        return run(QStringLiteral("openssl"),
                   {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    name + ".key", "-out", name + ".crt", "-days", "3", "-subj", "/CN=" + cn});
    }

    QString makeServer(const QString &name, const QString &ca, const QString &san) const
    {
        // First an unencrypted key and a signing request with CN equal to name.
        QString err = run(QStringLiteral("openssl"),
                          {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                           name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name});
        if (!err.isEmpty())
            return err;
        // The extensions give the host names only through subjectAltName, and mark the certificate
        // as a non-CA server certificate.
        const QByteArray ext = "subjectAltName=" + san.toUtf8()
            + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n";
        if (!write(name + ".ext", ext))
            return QStringLiteral("cannot write the extension file");
        // The named CA signs the request; -CAcreateserial creates the CA's serial file the first
        // time it is used.
        return run(QStringLiteral("openssl"),
                   {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key", "-CAcreateserial",
                    "-out", name + ".crt", "-days", "3", "-extfile", name + ".ext"});
    }

    QTemporaryDir m_dir;
    // Indexes 0, 1 and 2 hold the good, wrong-name and rogue ports.
    QList<int> m_ports;
    QStringList m_extra;
    // Owned by this object; null whenever no broker has been started or after stop() or kill().
    QProcess *m_process = nullptr;
};
