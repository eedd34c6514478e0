#pragma once
// The support package: the user's description of a problem, the settings
// and registry exports (secrets left out), the description of the machine,
// the program's files and the algorithm concerned, packed into one zip
// archive for the makers' support. And the manuals, opened with the
// desktop's program for them.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class CICParams;

// What the package asks of the windows and of the open algorithm.
class CICProblemReportHost
{
public:
    virtual ~CICProblemReportHost() = default;
    // Saves the active algorithm (its save command) and gives its path,
    // empty when it has none; nothing without an active algorithm.
    virtual std::optional<QString> SaveActiveDocument() = 0;
    // The files of the active algorithm and of the modules it calls.
    virtual QStringList ActiveDocumentFiles() = 0;
    // The open dialog for the file concerned; empty when cancelled.
    virtual QString AskProblemFile(const QString& filter, const QString& pattern, const QString& folder) = 0;
    // The description dialog; false unless OK.
    virtual bool AskDescription(QString* text) = 0;
    // The save dialog of the archive; empty when cancelled.
    virtual QString AskArchive(const QString& folder, const QString& name) = 0;
    // Shows the folder of the new archive.
    virtual void ShowFolder(const QString& folder) = 0;
};

namespace ProblemReport {
enum : unsigned {
    ID_PROBLEM = 32854,
    ID_DATA_BACKUP = 33028,
    ID_MANUAL_START = 33041,
    ID_MANUAL_TUTOR = 33043,
    ID_MANUAL_MASTER_CLASS = 33044,
    IDS_PROBLEM_FILE = 2070,
    IDS_CANNOT_SAVE_PROBLEM = 2184,
    IDS_FILE_NOT_FOUND = 7529,
    IDS_MANUAL_START = 10066,
    IDS_MANUAL_TUTOR = 17005,
    IDS_MANUAL_MASTER_CLASS = 17006,
    IDS_MANUAL_FOLDER = 10078,
};

// The default archive name of a moment: month, day, hour and minute.
QString DefaultArchiveName(const QDateTime& now);
// The working file of the package: <TmpPath>/<title><extension>.
QString WorkingFile(const CICParams& params, const QString& title, const QString& extension);

// Builds the package. The file concerned is the active algorithm (saved
// first) or one the user picks (or none); the description and the
// archive are asked; cancelling either writes nothing. The working files
// stay in the temporary folder. False when cancelled; a file that cannot
// be written throws CICException 2184 with its path and leaves no
// archive behind.
bool PackProblemReport(const QString& filterName, const QString& filePattern, const QString& initialFolder,
                       const CICParams& params, CICProblemReportHost& host);

// The manual <ManualPath>[/<subfolder>]/<file>, opened with the desktop's
// program; without it 7529 with the path. subfolderTextId 0: none.
void OpenManualDocument(unsigned fileTextId, unsigned subfolderTextId, const CICParams& params);
} // namespace ProblemReport
