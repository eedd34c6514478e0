#pragma once
// Starting other programs: always a program path and an argument list,
// never a shell or a command line, so no argument can change what runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

struct ProcessOptions
{
    QString workingFolder;          // empty: the current one
    bool wait = true;               // false: start detached and return
    int timeoutMs = -1;             // when waiting; -1: no limit. On time-out the program is killed
    bool captureOutput = false;     // keep standard output (else it goes to ours)
};

struct ProcessResult
{
    bool started = false;           // the program could be started
    bool finished = false;          // waited for and ended by itself (not by a signal or the time-out)
    int exitCode = -1;              // when finished
    qint64 pid = 0;                 // when started detached
    QByteArray output;              // standard output when captured
};

// program: a path, or a name looked up in PATH. Its standard input is
// empty; its standard error goes to ours.
ProcessResult RunProgram(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options = {});

// Starts a program that outlives us; true when it started.
bool StartProgramDetached(const QString& program, const QStringList& arguments,
                          const QString& workingFolder = QString());

// Opening a file with the program the desktop associates with it. The
// window layer (platform/ui) installs the desktop's opener when it is
// loaded; tests install their own. Install returns the opener it replaces.
using DocumentOpener = std::function<bool(const QString& path)>;
DocumentOpener InstallDocumentOpener(DocumentOpener opener);
// False without an opener or when the opener could not open the file.
bool OpenWithDesktop(const QString& path);

} // namespace kv
