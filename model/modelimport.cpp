// Reading the model section of an algorithm file: the header fields as the
// module reader takes them, then the model, its set and its grading.

#include "model/modelimport.h"

#include "model/model.h"

#include "draft/detal.h"
#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "interpreter/algorithmmodule.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/filestatus.h"
#include "platform/strings.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

enum : unsigned {
    IDS_MODELFILE_MISSING = 2016,
    IDS_MODELFILE_TOO_OLD = 2265,
    IDS_MODELFILE_TOO_NEW = 2266,
    IDS_MODELFILE_NOT_READ = 2267,
};

constexpr int kModelFileMinVersion = 10;
constexpr int kModelFileMaxVersion = 23;
// Larger files are no algorithm files of ours.
constexpr qint64 kModelFileMaxBytes = qint64(256) << 20;

bool ModelFileSignatureIs(const QByteArray& bytes, const char* signature)
{
    return bytes.compare(QByteArray(signature), Qt::CaseInsensitive) == 0;
}

// The version after the signature; -1 for a content of another kind.
int ModelFileVersion(CArchive& ar)
{
    char bytes[5] = {};
    ar.ReadExact(bytes, 5);
    const QByteArray signature(bytes, 5);
    if (ModelFileSignatureIs(signature, "kvstu") || ModelFileSignatureIs(signature, "kvdem")) {
        int16_t stored = 0;
        ar >> stored;
        return stored;
    }
    if (ModelFileSignatureIs(signature, "kvalg") || ModelFileSignatureIs(signature, "kvwrk"))
        return 0;
    // The header the document reader also takes for algorithm files.
    if (ModelFileSignatureIs(signature, "cnstr")) {
        char text[5] = {};
        ar.ReadExact(text, 5);
        return kv::CnstrVersionFromText(text);
    }
    return -1;
}

DosModelImporter& DosImporterSlot()
{
    static DosModelImporter importer;
    return importer;
}

void ReadStoredModel(CICModel& model, CArchive& ar, const QString& path, int version)
{
    CICModuleFileHeader header;
    header.version = version;
    if (header.version < kModelFileMinVersion)
        throw CICException(IDS_MODELFILE_TOO_OLD, path);
    if (header.version > kModelFileMaxVersion)
        throw CICException(IDS_MODELFILE_TOO_NEW, path, kModelFileMaxVersion);
    const int V = header.version;
    // The password guards the algorithm, not the model taken over here.
    header.ReadFields(ar, [](const QString&) {});
    model.m_nReadyForProduction = int16_t(header.readyFlag);
    model.m_strDescription = header.designation;
    model.m_strAuthor = header.author;

    // The set is read from the file, not from a ".grd" of the folder.
    const int unicode = V >= 19 ? 1 : 0;
    if (V >= 11)
        model.GetMainLadderon().m_bOwnCopy = 1;
    model.m_bUnicode = unicode;
    model.Serialize(ar);
    if (V < 16)
        model.GetMainLadderon().Serialize(ar);
    if (V >= 11) {
        CICLadderon& grading = model.GetMainLadderon().GetLadderon();
        grading.SetUnicode(1);
        grading.Serialize(ar);
        model.GetMainLadderon().m_bOwnCopy = 0;
    }
}

// The source file: a name with two backslashes in front is first looked
// up in the DOS model folder; every other name, and one not found there,
// is completed as an algorithm file name, relative to the algorithm folder
// (the current folder of the import). A missing name is tried without its
// extension.
QString ModelSourcePath(const QString& path)
{
    const CICParamsCommon* settings = GetAppParams();
    if (path.startsWith(QStringLiteral("\\\\")) && settings != nullptr && !settings->m_strDosModelPath.isEmpty()) {
        QString name = path.mid(2);
        name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        QString local;
        if (kv::IsPlainNameInside(kv::LocalPath(settings->m_strDosModelPath), name, &local)
            && QFileInfo::exists(local))
            return local;
    }
    const QString stored = settings != nullptr ? settings->GetAlgorithmFilePath(path) : path;
    const auto local = [settings](const QString& name) {
        const QString mapped = kv::LocalPath(name);
        if (settings == nullptr || !QFileInfo(mapped).isRelative() || settings->m_strAlgorithmPath.isEmpty())
            return mapped;
        return kv::LocalPath(QDir(kv::LocalPath(settings->m_strAlgorithmPath)).filePath(mapped));
    };
    const QString source = local(stored);
    if (QFileInfo::exists(source))
        return source;
    return local(GetPathWithoutExtension(stored));
}

void ScalePieces(CICModel& model, double kx, double ky)
{
    for (int t = 0; t < model.GetTrioCount(); ++t) {
        const CICModelTrio* trio = model.GetTrio(t);
        for (int i = 0; i < trio->GetDetalCount(); ++i)
            if (auto* piece = dynamic_cast<CICDetal*>(trio->GetDetal(i)))
                for (int e = 0; e < piece->GetObjectCount(); ++e)
                    piece->GetObjectAt(e)->Scale(kx, ky, 0.0, 0.0);
    }
}

} // namespace

void SetDosModelImporter(DosModelImporter importer)
{
    DosImporterSlot() = std::move(importer);
}

int ImportModelFile(CICModel& model, const QString& path, CICEnvironment* environment, double kx, double ky, bool dosOnly)
{
    model.Clear();
    if (environment != nullptr)
        model.m_pEnvironment = environment;
    const QString source = ModelSourcePath(path);
    const QFileInfo info(source);
    if (source.isEmpty() || !info.isFile())
        throw CICException(IDS_MODELFILE_MISSING, path);
    model.m_nModifyTime = info.lastModified().toSecsSinceEpoch();
    // The creation time the file keeps across its saves, as an open reads it.
    model.m_nCreateTime = kv::CreatedSecs(source);

    QString inner;
    bool dosRefusal = false;
    try {
        QFile file(source);
        if (info.size() > kModelFileMaxBytes || !file.open(QIODevice::ReadOnly))
            throw CFileException(CFileException::genericException, path);
        QByteArray bytes = file.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load, path);
        const int version = ModelFileVersion(ar);
        if (version < 0) {
            // A DOS model file.
            model.m_bOutdated = 0;
            try {
                if (const DosModelImporter& importer = DosImporterSlot())
                    importer(model, source, kx, ky, info.fileName());
            } catch (const CICException&) {
                // The DOS reader's refusal speaks for itself: it is no
                // algorithm that failed to load.
                model.Clear();
                dosRefusal = true;
                throw;
            } catch (...) {
                model.Clear();
                throw;
            }
            const CICParamsCommon* settings = GetAppParams();
            model.SetFaceDown(settings != nullptr && settings->m_bDosModelFaceDown == 1 ? 1 : 0);
            return 1;
        }
        ReadStoredModel(model, ar, path, version);
        if (kx > 0 && ky > 0 && !dosOnly)
            ScalePieces(model, kx, ky);
        return 1;
    } catch (const CICException& e) {
        if (dosRefusal)
            throw;
        inner = e.GetErrorMessage().left(2048);
    } catch (const CException& e) {
        inner = e.GetErrorMessage().left(2048);
    }
    model.GetMainLadderon().m_bOwnCopy = 0;
    throw CICException(IDS_MODELFILE_NOT_READ, path, inner);
}

} // namespace kv
