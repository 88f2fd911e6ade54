// The operation log page of a PC power-switch card (the cloud's answer body and the store copy):
// any bytes give the entries that decode (a bad entry is left out and counted, never a crash), the
// kept entries read back unchanged from their store form, and merging a page into a log in either
// direction never repeats an id and never loses one.
#include "devices/pcswitch/log/PCSWLogModel.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

bool uniqueIds(const QList<PCSWLogModel> &log)
{
    QSet<qint64> seen;
    for (const PCSWLogModel &e : log) {
        if (seen.contains(e.id))
            return false;
        seen.insert(e.id);
    }
    return true;
}

QSet<qint64> idsOf(const QList<PCSWLogModel> &log)
{
    QSet<qint64> out;
    for (const PCSWLogModel &e : log)
        out.insert(e.id);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonValue list = doc.isObject() ? doc.object().value(QStringLiteral("list"))
                                           : (doc.isArray() ? QJsonValue(doc.array()) : QJsonValue());
    const PcswLog::Page page = PcswLog::parse(list);
    if (page.isList != list.isArray())
        std::abort();
    if (list.isArray() && page.entries.size() + page.skipped != list.toArray().size())
        std::abort();
    for (const PCSWLogModel &e : page.entries) {
        if (e.id <= 0)
            std::abort();
    }
    // The store form reads back as the same entries.
    const PcswLog::Page again = PcswLog::parse(PcswLog::toJson(page.entries));
    if (again.skipped != 0 || again.entries != page.entries)
        std::abort();
    // The page merged into itself split in halves: no id twice, none lost.
    const qsizetype half = page.entries.size() / 2;
    const QList<PCSWLogModel> older = page.entries.mid(half);
    const QList<PCSWLogModel> newer = page.entries.mid(0, half);
    for (const QList<PCSWLogModel> &merged :
         {PcswLog::mergeRefresh(older, newer), PcswLog::appendOlder(newer, older)}) {
        if (!uniqueIds(merged) || idsOf(merged) != idsOf(page.entries))
            std::abort();
    }
    return 0;
}
