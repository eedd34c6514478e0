/*
 * Packs a problem report for support into a zip archive, and opens manual documents. Packing first
 * asks its questions through the host, then writes the description, registry exports and system
 * information into the temporary folder under the archive's title. Last it expands the source
 * patterns and zips both groups. A cancelled description or archive question ends it with false; a
 * failure to write the description or the archive raises a CICException naming the path.
 */
#include "vuredaruzaz/problemreport.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "geometry/processfunctions.h"
#include "geometry/textfunctions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/textfiles.h"
#include "platform/ziparchive.h"
#include "settings/icregistry.h"
#include "settings/params.h"
#include "vuredaruzaz/sysinfo.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The users file keeps the users' passwords: it never leaves the machine.
const QString kUsersFile = QStringLiteral("viradari.cfg");

// The files a source of the list stands for: a file, or the files of a
// folder that match the name pattern after its last separator (compared
// without regard to case, as the older system's names were).
QStringList Expand(const QString& stored)
{
    const QString local = kv::LocalPath(stored);
    const qsizetype cut = local.lastIndexOf(u'/');
    const QString name = local.mid(cut + 1);
    if (!name.contains(u'*') && !name.contains(u'?'))
        return QFileInfo(local).isFile() ? QStringList{local} : QStringList();
    QStringList files;
    const QDir folder(cut >= 0 ? local.left(cut) : QStringLiteral("."));
    // Subfolders are not searched, and a missing folder gives an empty list.
    for (const QFileInfo& info : folder.entryInfoList({name}, QDir::Files | QDir::Hidden, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

void WriteDescription(const QString& path, const QString& text)
{
    QString error;
    // UTF-16 with the low byte first, whatever the machine's byte order: after the mark FF FE the
    // letter A goes out as 41 00.
    const bool written = kv::WriteFileAtomically(path, [&](QIODevice& out) {
        out.write("\xFF\xFE", 2);
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        out.write(bytes);
    }, &error);
    if (!written)
        throw CICException(ProblemReport::IDS_CANNOT_SAVE_PROBLEM, path);
}

} // namespace

namespace ProblemReport {

QString DefaultArchiveName(const QDateTime& now)
{
    // 5 March, 14:07 gives 03051407.
    return kv::Sprintf(QStringLiteral("%02d%02d%02d%02d"), now.date().month(), now.date().day(), now.time().hour(),
                       now.time().minute());
}

QString WorkingFile(const CICParams& params, const QString& title, const QString& extension)
{
    return kv::JoinPath(kv::LocalPath(params.m_strTmpPath), title + extension);
}

bool PackProblemReport(const QString& filterName, const QString& filePattern, const QString& initialFolder,
                       const CICParams& params, CICProblemReportHost& host)
{
    // An active algorithm is the file concerned even when it has no file
    // yet: only a program without one asks for the file.
    const std::optional<QString> saved = host.SaveActiveDocument();
    // An empty string still counts as a document: the user is not asked for a file, and the empty
    // path is left out of the sources below.
    const bool fromDocument = saved.has_value();
    const QString concerned =
        fromDocument ? *saved : host.AskProblemFile(filterName, filePattern, initialFolder);
    QString description;
    // Cancelling here or at the archive question returns before any working file is written, but
    // after the host was told to save the active document.
    if (!host.AskDescription(&description))
        return false;
    const QString archive =
        host.AskArchive(params.m_strProblemPath + u'\\', DefaultArchiveName(QDateTime::currentDateTime()));
    if (archive.isEmpty())
        return false;
    const QString local = kv::LocalPath(archive);
    // The title names the working files: 03051407.zip gives 03051407.txt, 03051407.reg and, unless
    // m_bNSI is set, 03051407.dtl.
    const QString title = QFileInfo(local).completeBaseName();
    const QString tmp = kv::LocalPath(params.m_strTmpPath);
    kv::MakeFolder(tmp);

    QStringList working;   // packed at the top of the archive
    QString dtl;
    if (!params.m_bNSI) {
        CICSysInfo info;
        // The network identity too: support wants to know the machine.
        info.m_network.Collect(2, 2);
        info.m_nHeader2 = uint32_t(GetVersionText().toUInt());
        info.m_nHeader3 = uint32_t(CVuredaruzazDoc::CURRENT_VERSION);
        dtl = WorkingFile(params, title, QStringLiteral(".dtl"));
        try {
            SaveObjectToFile(info, dtl);
        } catch (const CException&) {
            throw CICException(IDS_CANNOT_SAVE_PROBLEM, dtl);
        }
    }
    const QString txt = WorkingFile(params, title, QStringLiteral(".txt"));
    WriteDescription(txt, description);
    working << txt;
    const QString reg = WorkingFile(params, title, QStringLiteral(".reg"));
    QFile::remove(reg);
    CICRegistry(kv::RegHive::LocalMachine).ExportToFile(reg);
    working << reg;
    QStringList exports;
    // The names are listed before the export so that leftovers of an earlier run with the same
    // title can be deleted; the isFile test afterwards then passes over exports that produced no
    // file.
    ListRegistryExportFiles(tmp, title, exports);
    for (const QString& file : exports)
        QFile::remove(file);
    ExportRegistryFiles(exports);
    for (const QString& file : exports)
        if (QFileInfo(file).isFile())
            working << file;
    if (!dtl.isEmpty())
        working << dtl;

    QStringList sources;
    sources << params.m_strPasswordPath + QStringLiteral("\\*.cfg") << params.m_strCfgPath + QStringLiteral("\\*.cfg");
    for (const char* pattern : {"\\*.dat", "\\*.head", "\\*.pif", "\\*.tail", "\\constri*.*", "\\marki*.*",
                                "\\CONNI*.*", "\\tabulon.dll"})
        sources << params.m_strProgramPath + QLatin1String(pattern);
    sources << params.m_strProblemPath + QStringLiteral("\\selfdiag\\*.*");
    if (!concerned.isEmpty())
        sources << concerned;
    if (fromDocument)
        sources << host.ActiveDocumentFiles();

    QList<kv::ZipEntry> entries;
    QSet<QString> packed;
    // Working files enter the set first, so a source pattern that reaches one of them does not
    // pack it twice.
    for (const QString& file : working) {
        packed.insert(QFileInfo(file).absoluteFilePath());
        entries.append({file, QFileInfo(file).fileName()});
    }
    for (const QString& source : sources)
        for (const QString& file : Expand(source)) {
            // Sources may overlap, for example when two configured folders coincide, and the
            // absolute path catches the repeats. The users file is refused here, after expansion,
            // because the *.cfg patterns can match it; its name is compared without regard to
            // case, just as Expand matches names.
            const QString absolute = QFileInfo(file).absoluteFilePath();
            if (packed.contains(absolute) || QFileInfo(file).fileName().compare(kUsersFile, Qt::CaseInsensitive) == 0)
                continue;
            // /prog/a.dat is stored as prog/a.dat: the leading slash is dropped to keep the entry
            // name relative.
            packed.insert(absolute);
            // Other files keep their folder, so that support sees where
            // they came from.
            entries.append({absolute, absolute.mid(absolute.startsWith(u'/') ? 1 : 0)});
        }
    QString error;
    if (!kv::WriteZipArchive(local, entries, &error))
        throw CICException(IDS_CANNOT_SAVE_PROBLEM, archive);
    host.ShowFolder(GetPathFolder(local));
    return true;
}

void OpenManualDocument(unsigned fileTextId, unsigned subfolderTextId, const CICParams& params)
{
    // A subfolder id of 0 means the document lies directly in the manual folder.
    QString path = params.m_strManualPath;
    if (subfolderTextId != 0)
        path += u'\\' + kv::LoadStr(subfolderTextId);
    path += u'\\' + kv::LoadStr(fileTextId);
    const QString local = kv::LocalPath(path);
    if (QFileInfo(local).isFile()) {
        kv::OpenWithDesktop(local);
        return;
    }
    kv::MessageBox(kv::FormatStr(IDS_FILE_NOT_FOUND, local), kv::MsgOk | kv::MsgIconWarning);
}

} // namespace ProblemReport
