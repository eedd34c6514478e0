#pragma once
// Copying (or moving) lists of files and folders into a folder, as the
// backups and the support package do: the shell's file operation of the
// older system, which asks before it replaces files unless told not to.

#include <QString>
#include <QStringList>

namespace kv {

enum : unsigned {
    IDS_COPY_FAILED = 4398,
    IDS_COPY_CANCELLED = 4399,
    IDS_FOLDER_NOT_MADE = 4406,
    IDS_REPLACE_FILES = 64420,
};
// The longest source list the operation takes (each path and its
// terminating zero, and the list's final zero).
constexpr int kMaxCopySourceList = 1024;

// Copies (or moves) the sources into the folder, made with its parents
// when missing. A source "folder/*.ext" stands for its matching files,
// "folder/*.*" for everything in the folder; missing sources are skipped,
// and so is a file that would be copied onto itself. A source list beyond 1024 characters is
// refused before anything is copied. Unless flags hold 0x10 (no questions),
// files the folder already holds are replaced only after the user's Yes to
// one question (No keeps them and copies the rest; Cancel throws 4399
// before anything is copied). Failures throw CICException 4406 or 4398;
// what was copied before stays.
void CopyFilesToFolder(bool move, const QStringList& sources, const QString& destination, unsigned flags);

} // namespace kv
