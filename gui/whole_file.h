#pragma once
// Writing the windows' files so that a failure never costs the user the file that was there:
// the new contents go to a temporary file beside it, which replaces the old one only once
// every byte of it is on the disk.
#include <QByteArrayView>
#include <QString>

namespace quorin {

/**
 * Writes bytes to the file at path completely or not at all. The bytes go to a temporary file
 * in the same folder (QSaveFile) without a buffer, so that a write the disk refuses fails at
 * once and is seen; the file is synced to the disk and renamed over the old one only when
 * every step succeeded. On any failure the temporary file is removed and a file already at
 * path is left byte for byte as it was.
 *
 * (A buffered QSaveFile loses a write error that comes only when its buffer is flushed on
 * commit: commit() then succeeds and renames the short, even empty, file over the old one.)
 * \returns empty text on success, else why not, in the system's words where it gives them
 */
QString writeWholeFile(const QString& path, QByteArrayView bytes);

} // namespace quorin
