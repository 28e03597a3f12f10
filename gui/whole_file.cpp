#include "gui/whole_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quorin {

namespace {

// The system's reason for a failed write, or a sentence of likely causes where it gives none
// (QSaveFile says "Unknown error" when its temporary file cannot be created).
QString failureReason(const QFileDevice& file)
{
    const QString reason = file.errorString();
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        return QStringLiteral("the file could not be written (the name may be too long, or the disk full or "
                              "read-only)");
    return reason;
}

} // namespace

QString writeWholeFile(const QString& path, QByteArrayView bytes)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failureReason(file);
    // A write may take part of the bytes (the disk filling up) without an error; the next one
    // then reports why.
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            const QString reason = failureReason(file);
            file.cancelWriting();
            return reason;
        }
        data += written;
        left -= written;
    }
#ifdef Q_OS_UNIX
    // QSaveFile syncs too but does not look at the outcome; a file system that can refuse the
    // data only now (a network disk, a quota) must not get the old file replaced.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return reason;
    }
#endif
    if (!file.commit())
        return failureReason(file);
    return {};
}

} // namespace quorin
