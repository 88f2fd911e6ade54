// The local cloud's reading of a request document {"path", "body"} and the signature text it builds
// from the body: any bytes give either a clear error or a document whose signature can be computed,
// never a crash.
//
// The local cloud lives under tools/, outside the core library; its reader is compiled into this
// target directly, so that it carries the fuzzer's coverage and sanitizer flags and needs no tool
// library (the fuzz build leaves the tools out).
#include "../tools/cloudsim/RequestDocument.cpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const cloudsim::DocumentParse parsed = cloudsim::parseRequestDocument(bytes);
    if (!parsed.ok()) {
        if (parsed.error == cloudsim::DocumentError::NotJson && parsed.detail.isEmpty())
            std::abort(); // a reading error names its cause
        return 0;
    }
    if (parsed.document.path.isEmpty() || parsed.document.path.size() > cloudsim::kMaxPathLength)
        std::abort();
    const QString params = cloudsim::signParameterText(parsed.document.body);
    // Members whose key starts with "_" never reach the signature.
    QJsonObject visible = parsed.document.body;
    for (const QString &k : parsed.document.body.keys()) {
        if (k.startsWith(QLatin1Char('_')))
            visible.remove(k);
    }
    if (cloudsim::signParameterText(visible) != params)
        std::abort();
    const QByteArray sign = cloudsim::computeSign("vandu-local-stack-app-secret-32c", parsed.document.body,
                                                  QStringLiteral("token"), QStringLiteral("1700000000000"));
    if (sign.size() != 44 || !cloudsim::signMatches(sign, sign))
        std::abort();
    return 0;
}
