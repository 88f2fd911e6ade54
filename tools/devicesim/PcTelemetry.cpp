/*
 * Simulates a computer's fluctuating figures and the JSON messages its client publishes, and paces
 * their sending. PcTelemetry keeps loads, temperatures, network rates and battery as state that
 * step nudges at random within fixed bounds; summary, detail and thumbnail only read that state.
 * PcClientAgent drives a single-shot timer: handle reacts to "start", "stop" and "unbind", and
 * each push advances the telemetry one step, publishes through the owner's callback and re-arms
 * the timer at a random delay. The agent calls the telemetry through a pointer it does not own on
 * every push, so the telemetry must outlive it.
 */
#include "PcTelemetry.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QtMath>

namespace devicesim {

namespace {
// Adds a uniform random offset in [-step, step) and clamps: at v 18, step 6 and bounds 2 to 95,
// the result lies between 12 and 24.
double drift(double v, double step, double lo, double hi)
{
    const double d = (QRandomGenerator::global()->generateDouble() * 2 - 1) * step;
    return qBound(lo, v + d, hi);
}
// Rounds to one decimal: 46.26 becomes 462.6, then 463, then 46.3.
double round1(double v)
{
    return qRound(v * 10) / 10.0;
}
constexpr double kDiskTotalMb = 953869; // a 1 TB disk
// The free sizes are constant, so disk figures never change between steps.
constexpr double kDiskFreeMb = 412330;
constexpr double kDataTotalMb = 1907729;
constexpr double kDataFreeMb = 1210044;
} // namespace

PcTelemetry::PcTelemetry(bool laptop)
    : m_laptop(laptop)
{}

void PcTelemetry::step()
{
    // Each load drifts independently, within its own bounds.
    m_cpu = drift(m_cpu, 6, 2, 95);
    m_gpu = drift(m_gpu, 4, 0, 90);
    m_ram = drift(m_ram, 1.5, 25, 85);
    // CPU temperature follows load rather than drifting: 38 + 0.4 × load plus a random 0, 1 or 2;
    // at load 50 that is 58 to 60, kept within 35 to 92.
    m_cpuTemp = qBound(35.0, 38 + m_cpu * 0.4 + QRandomGenerator::global()->bounded(3), 92.0);
    // Same scheme for the GPU, with slope 0.45 and a random 0 or 1.
    m_gpuTemp = qBound(30.0, 34 + m_gpu * 0.45 + QRandomGenerator::global()->bounded(2), 88.0);
    m_boardTemp = drift(m_boardTemp, 0.5, 30, 55);
    // Network rates drift as doubles and are truncated back to whole numbers.
    m_up = qint64(drift(double(m_up), 4000, 0, 2000000));
    m_down = qint64(drift(double(m_down), 40000, 0, 30000000));
    // A laptop loses one percent with a 1 in 20 chance per step and never drops below 5.
    if (m_laptop && QRandomGenerator::global()->bounded(20) == 0)
        m_battery = qBound(5, m_battery - 1, 100);
}

QJsonArray PcTelemetry::homeDisk() const
{
    // Load is (953869 − 412330) / 953869 × 100 ≈ 56.77, reported as 56.8; the last entry is a
    // warning count of 0.
    return QJsonArray{round1((kDiskTotalMb - kDiskFreeMb) / kDiskTotalMb * 100), kDiskTotalMb, 0};
}

QJsonObject PcTelemetry::summary(const QString &version, const QString &platform, qint64 uptimeSeconds) const
{
    const double diskLoad = (kDiskTotalMb - kDiskFreeMb) / kDiskTotalMb * 100;
    // RAM reports free size from load: at 41 percent, 31.8 × 59 / 100 = 18.762, shown as "18.8GB".
    // A desktop's Battery is [false, -99]. The three Uptime figures are CPU load divided by 40, 45
    // and 50, so load 20 gives 0.5, 0.4 and 0.4.
    return QJsonObject{
        {"t", "PC2M"},
        {"v", version},
        {"pf", platform},
        {"CPU", QJsonArray{round1(m_cpu), qRound(m_cpuTemp)}},
        {"GPU", QJsonArray{round1(m_gpu), qRound(m_gpuTemp)}},
        {"RAM", QJsonArray{round1(m_ram), "31.8GB", QStringLiteral("%1GB").arg(31.8 * (100 - m_ram) / 100, 0, 'f', 1)}},
        {"HDD", QJsonArray{round1(diskLoad), kDiskTotalMb, kDiskFreeMb, 38, 0}},
        {"Battery", m_laptop ? QJsonArray{true, m_battery} : QJsonArray{false, -99}},
        {"Network", QJsonArray{m_up, m_down}},
        {"MBD", QJsonArray{qRound(m_boardTemp)}},
        {"Uptime",
         QJsonArray{uptimeSeconds, round1(m_cpu / 40), round1(m_cpu / 45), round1(m_cpu / 50),
                    m_laptop ? "Ubuntu 22.04" : "Windows 11 Pro", m_laptop ? "6.5.0" : "23H2"}},
    };
}

QJsonObject PcTelemetry::detail(const QString &kind) const
{
    // Kinds are matched one by one; anything unmatched falls through to the empty object at the
    // end.
    if (kind == QLatin1String("cpu")) {
        return QJsonObject{{"t", "PC2M"},
                           {"CPU",
                            QJsonArray{QJsonObject{{"Name", "Intel Core i7-12700"},
                                                   {"CoreNum", 12},
                                                   {"Kernel", QJsonObject{{"Kernel", "x86_64"}, {"Bitness", "64"}}},
                                                   {"Temp", qRound(m_cpuTemp)},
                                                   {"Load", round1(m_cpu)},
                                                   {"Power", round1(8 + m_cpu * 0.9)}}}}};
    }
    if (kind == QLatin1String("gpu")) {
        // GPU memory in use grows 60 MB per load percent from 1200: at 6 percent, 1560 used and
        // 10728 free.
        const double used = 1200 + m_gpu * 60;
        return QJsonObject{
            {"t", "PC2M"},
            {"GPU",
             QJsonArray{QJsonObject{{"Name", "NVIDIA GeForce RTX 3060"},
                                    {"Temp", qRound(m_gpuTemp)},
                                    {"Load", round1(m_gpu)},
                                    {"Power", round1(15 + m_gpu * 1.5)},
                                    {"Memory", QJsonObject{{"Total", 12288}, {"Free", 12288 - used}, {"Used", used}}}},
                        QJsonObject{{"Name", "Intel UHD Graphics 770"},
                                    {"Temp", qRound(m_cpuTemp) - 2},
                                    {"Load", round1(m_gpu / 3)},
                                    {"Power", -99},
                                    {"Memory", QJsonObject{{"Total", 2048}, {"Free", 1790}, {"Used", 258}}}}}}};
    }
    if (kind == QLatin1String("hdd")) {
        return QJsonObject{{"t", "PC2M"},
                           {"HDD",
                            QJsonArray{QJsonObject{{"Name", "Samsung SSD 980 1TB"},
                                                   {"Letter", "C"},
                                                   {"Label", "System"},
                                                   {"Format", "NTFS"},
                                                   {"Health", "Good"},
                                                   {"Temp", 38},
                                                   {"Free", kDiskFreeMb},
                                                   {"Total", kDiskTotalMb},
                                                   {"PHO", 3120}},
                                       QJsonObject{{"Name", "WDC WD20EZBX"},
                                                   {"Letter", "D"},
                                                   {"Label", ""},
                                                   {"Format", "NTFS"},
                                                   {"Health", "Good"},
                                                   {"Temp", 34},
                                                   {"Free", kDataFreeMb},
                                                   {"Total", kDataTotalMb},
                                                   {"PHO", 8811}}}}};
    }
    if (kind == QLatin1String("net")) {
        return QJsonObject{{"t", "PC2M"},
                           {"Network",
                            QJsonArray{QJsonObject{{"Name", "Ethernet"}, {"Upload", m_up}, {"Download", m_down}},
                                       QJsonObject{{"Name", "Wi-Fi"}, {"Upload", 0}, {"Download", 0}}}}};
    }
    if (kind == QLatin1String("batt")) {
        // A desktop has no battery: its list is empty.
        if (!m_laptop)
            return QJsonObject{{"t", "PC2M"}, {"Battery", QJsonArray{}}};
        // Only the state of charge varies; the other battery fields are fixed.
        const QJsonObject b{{"isCharging", true},    {"cycleCount", 212}, {"stateOfcharge", m_battery},
                            {"fullyCharged", false}, {"health", 93},      {"acConnected", true},
                            {"acWatts", 65}};
        return QJsonObject{{"t", "PC2M"}, {"Battery", QJsonArray{b}}};
    }
    if (kind == QLatin1String("mbd")) {
        // The first fan speed follows CPU load as 900 + 8 × load, so load 18 gives 1044; the other
        // two fans are fixed.
        return QJsonObject{{"t", "PC2M"},
                           {"MBD",
                            QJsonArray{QJsonObject{{"Name", "ASUS PRIME B660M-A"},
                                                   {"Temp", qRound(m_boardTemp)},
                                                   {"Fan", QJsonArray{900 + qRound(m_cpu * 8), 750, 1320}}}}}};
    }
    // The agent only asks for known kinds, so this empty object is reached only through other
    // callers.
    return {};
}

QJsonObject PcTelemetry::thumbnail(int frame) const
{
    // A small desktop: a blue backdrop, a window and a task bar, with a bar that moves each frame.
    QImage img(64, 36, QImage::Format_RGB32);
    // Rows from 32 down form the task bar; the window spans x 10 to 43 and y 6 to 25, with a
    // darker title strip in its first three rows.
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = qRgb(20 + y * 2, 60 + y * 3, 140 + x);
            if (y >= 32)
                c = qRgb(30, 30, 36);
            else if (x >= 10 && x < 44 && y >= 6 && y < 26)
                c = (y < 9) ? qRgb(200, 200, 210) : qRgb(245, 245, 245);
            // The bar grows 3 pixels per frame and wraps every 10 frames: frame 4 draws 12 pixels,
            // frame 10 none.
            if (y >= 12 && y < 15 && x >= 12 && x < 12 + (frame * 3) % 30)
                c = qRgb(85, 174, 141);
            line[x] = c;
        }
    }
    // The image is encoded to PNG in memory and then base64, so it fits in a JSON string.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QJsonObject{{"t", "PCSCR"}, {"img", QString::fromLatin1(png.toBase64())}};
}

PcClientAgent::PcClientAgent(PcTelemetry *telemetry, QString version, QString platform, Publish publish,
                             std::function<qint64()> uptime, QObject *parent)
    : QObject(parent)
    , m_telemetry(telemetry)
    , m_version(std::move(version))
    , m_platform(std::move(platform))
    , m_publish(std::move(publish))
    , m_uptime(std::move(uptime))
{
    // Only push re-arms the timer, so at most one push is ever pending.
    m_push.setSingleShot(true);
    connect(&m_push, &QTimer::timeout, this, &PcClientAgent::push);
}

void PcClientAgent::handle(const QJsonObject &request)
{
    const QString s = request.value("s").toString();
    if (s == QLatin1String("start")) {
        const QString kind = request.value("type").toString();
        static const QStringList kinds{"all", "cpu", "gpu", "hdd", "net", "batt", "mbd"};
        // A missing or unknown type falls back to "all".
        const QString asked = kinds.contains(kind) ? kind : QStringLiteral("all");
        const bool changed = asked != m_kind;
        m_kind = asked;
        // A new kind is answered at once; a repeated request keeps the rhythm.
        if (!m_push.isActive() || changed) {
            // The timer is stopped before pushing at once, since push itself starts it again.
            m_push.stop();
            push();
        }
    } else if (s == QLatin1String("stop")) {
        stopPushing();
    } else if (s == QLatin1String("unbind")) {
        // The client first says "PCOFF" and falls silent, then lets the owner take it off the
        // broker.
        signOff();
        if (m_onUnbind)
            m_onUnbind();
    }
}

void PcClientAgent::stopPushing()
{
    m_push.stop();
}

void PcClientAgent::signOff()
{
    stopPushing();
    m_publish(QJsonObject{{"t", "PCOFF"}});
}

void PcClientAgent::scheduleNext()
{
    // bounded(1301) yields 0 to 1300, giving delays of 500 to 1800 ms.
    m_push.start(500 + QRandomGenerator::global()->bounded(1301));
}

void PcClientAgent::push()
{
    // Telemetry advances one step per push, whatever kind is being sent.
    m_telemetry->step();
    if (m_kind == QLatin1String("all")) {
        m_publish(m_telemetry->summary(m_version, m_platform, m_uptime()));
        // A thumbnail follows every third summary; passing m_frame / 3 makes consecutive
        // thumbnails frames 0, 1, 2 and so on, so the bar grows steadily between them.
        if (m_frame % 3 == 0)
            m_publish(m_telemetry->thumbnail(m_frame / 3));
        ++m_frame;
    } else {
        m_publish(m_telemetry->detail(m_kind));
    }
    // The cycle continues until stopPushing or signOff stops the timer.
    scheduleNext();
}

} // namespace devicesim
