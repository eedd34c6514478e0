/*
 * Walks the numbered folders of /proc and compares each process's program file, then its first two
 * arguments, with the wanted file. Both sides are reduced to canonical paths, so a link and its
 * target match. The first match ends the walk.
 */
#include "launcher/runningprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace kv {

namespace {

QString Canonical(const QString& path)
{
    // The canonical path is empty when the file does not exist; the text as given is compared
    // then.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

bool IsProgramRunning(const QString& programPath)
{
    const QString wanted = QFileInfo(programPath).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const uint ourUser = QFileInfo(QStringLiteral("/proc/self")).ownerId();
    const QString self = QFileInfo(QStringLiteral("/proc/self")).canonicalFilePath();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString folder = proc.filePath(entry);
        const QFileInfo info(folder);
        // The calling process does not count as a running copy.
        if (info.ownerId() != ourUser || info.canonicalFilePath() == self)
            continue;
        if (Canonical(QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget()) == wanted)
            return true;
        // A script: the interpreter is the program, the script one of its
        // first two arguments.
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // Arguments end in NUL: "/bin/sh\0/opt/x\0" splits into "/bin/sh", "/opt/x" and an empty
        // tail, so the script is at index 1.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        for (int i = 0; i < args.size() && i < 2; ++i)
            if (!args[i].isEmpty() && args[i].startsWith('/') && Canonical(QString::fromLocal8Bit(args[i])) == wanted)
                return true;
    }
    return false;
}

} // namespace kv
