#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Fetches a file (the application installer) into the temporary directory, in chunks, through
// "<target>.temp", renamed when complete.
namespace FileDownload {

// begin (the existing target file, or empty when downloading starts), progress (0..1, two
// decimals), done (the target file), error (a text).
using BeginCallback = std::function<void(const QString &file)>;
using ProgressCallback = std::function<void(double progress)>;
using DoneCallback = std::function<void(const QString &file)>;
using ErrorTextCallback = std::function<void(const QString &error)>;

// The target is fileName (or the current milliseconds) + "." + the extension of url's file name. A
// file name or extension that could leave the temporary directory, and an address that is not
// http(s), are refused through onError. When context is given and destroyed, no callback runs.
void download(DoneCallback onDone, const QString &url, ErrorTextCallback onError, const QString &fileName = {},
              ProgressCallback onProgress = {}, BeginCallback onBegin = {}, QObject *context = nullptr);

// Truncates to two decimals when the decimal text has more than three.
double processFormat(double x);
// Whether a download name/extension stays a plain file name in the temporary directory.
bool isSafeFileName(const QString &name);
bool isSafeExtension(const QString &extension);

} // namespace FileDownload
