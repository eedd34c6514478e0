/*
 * Runs other programs through QProcess, waited for or detached, and passes documents to an
 * installed opener. RunProgram does the work for both ways of starting, and StartProgramDetached
 * merely sets the options. The opener is one function shared by the process, empty until
 * InstallDocumentOpener is called.
 */
#include "platform/process.h"

#include <QProcess>

namespace kv {

ProcessResult RunProgram(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options)
{
    ProcessResult result;
    if (program.isEmpty())
        return result;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!options.workingFolder.isEmpty())
        process.setWorkingDirectory(options.workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());

    // A detached program reports its pid and nothing else: finished stays false and exitCode stays
    // -1.
    if (!options.wait) {
        result.started = process.startDetached(&result.pid);
        return result;
    }

    process.setProcessChannelMode(options.captureOutput ? QProcess::ForwardedErrorChannel
                                                        : QProcess::ForwardedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;

    // waitForFinished also says false when the end was seen before it ran.
    if (!process.waitForFinished(options.timeoutMs < 0 ? -1 : options.timeoutMs)
        && process.state() != QProcess::NotRunning) {
        // After a time-out the second wait lets the killed process end before the QProcess is
        // destroyed. Output read so far is still returned, with started true and finished false.
        process.kill();
        process.waitForFinished(-1);
        if (options.captureOutput)
            result.output = process.readAllStandardOutput();
        return result;
    }
    if (options.captureOutput)
        result.output = process.readAllStandardOutput();
    // A crash leaves exitCode at -1, so the code of a killed program is not taken for a real one.
    result.finished = process.exitStatus() == QProcess::NormalExit
        && process.error() != QProcess::Crashed;
    if (result.finished)
        result.exitCode = process.exitCode();
    return result;
}

bool StartProgramDetached(const QString& program, const QStringList& arguments,
                          const QString& workingFolder)
{
    ProcessOptions options;
    options.workingFolder = workingFolder;
    options.wait = false;
    return RunProgram(program, arguments, options).started;
}

namespace {

DocumentOpener& Opener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

DocumentOpener InstallDocumentOpener(DocumentOpener opener)
{
    DocumentOpener previous = std::move(Opener());
    // Assigned at once, as a moved-from function has no specified content. An empty opener
    // switches opening off.
    Opener() = std::move(opener);
    return previous;
}

bool OpenWithDesktop(const QString& path)
{
    const DocumentOpener& opener = Opener();
    // The opener is tested first because calling an empty std::function throws.
    return opener && !path.isEmpty() && opener(path);
}

} // namespace kv
