// Import operators: a picture placed in the draft to be traced over; the
// import folder check shared by the imports.

#include "operators/opimports.h"

#include "operators/opgeometry.h"

#include "draft/draftobject.h"
#include "interpreter/calculator.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace kv::ops {

namespace {

enum : unsigned {
    IDS_PICTURE_NOT_LOADED = 5064,
};

// Drawing units per pixel of a picture drawn at scale 1.
constexpr double kPixelSize = 0.379;

const CICParamsCommon* Settings()
{
    return GetAppParams();
}

int BuildPictureImport(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const int n = Count(in);
    if (n < 1)
        return 0;
    // A name is looked for in the pictures folder only.
    const CICParamsCommon* settings = Settings();
    const QString path =
        ImportFileNamed(settings != nullptr ? kv::LocalPath(settings->m_strPicturePath) : QString(), Text(in, 0));
    auto picture = std::make_unique<CICDraftObjectBMP>();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !picture->LoadPicture(path))
        in.ThrowParseErrorId(IDS_PICTURE_NOT_LOADED, nullptr, QString(), 1);
    if (n < 3)
        return 0;
    const double k = Num(in, 2);
    if (n < 5)
        return 0;
    double x = Num(in, 3), y = Num(in, 4);
    if (n >= 6) {
        const CICGeomPoint base = PointOf(in, 5);
        x += base.x;
        y += base.y;
    }
    const double width = n >= 7 ? Num(in, 6) : -1.0;
    if (preview != nullptr)
        return 0;

    const double unit = in.Calculator().GetUnitFactor();
    picture->SetScale(k / (unit * kPixelSize));
    picture->SetOrigin(x, y);
    if (width > 0.0) {
        const auto pixels = unsigned(picture->GetDib().GetWidth());
        if (pixels > 0)
            picture->SetScale(width * k / double(pixels));
    }
    picture->UpdateFrame();
    // The draft owns the object it is given; pictures come right after the
    // standard variables, so everything else draws over them.
    in.GetDraft()->InsertDraftObjectAfterStandard(picture.release(), Text(in, 1), 1);
    return 1;
}

} // namespace

QString ImportFileInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    QString relative = name.trimmed();
    // One leading separator names the folder itself; two begin a server
    // name, which lies outside.
    if (relative.startsWith(QLatin1Char('\\')) || relative.startsWith(QLatin1Char('/'))) {
        if (relative.size() > 1 && (relative[1] == QLatin1Char('\\') || relative[1] == QLatin1Char('/')))
            return QString();
        relative.remove(0, 1);
    }
    // One per thread: a model's trios run on several.
    static thread_local const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = relative.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QString current = folder;
    for (const QString& part : parts) {
        QString next;
        // A drive letter ("C:") is not a plain name inside the folder either.
        if (part.contains(QLatin1Char(':')) || !kv::IsPlainNameInside(current, part, &next))
            return QString();
        current = next;
    }
    return current;
}

QString ImportFileNamed(const QString& folder, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.startsWith(QLatin1Char('/')) && !trimmed.startsWith(QStringLiteral("//"))) {
        const QFileInfo info(trimmed);
        return info.isFile() ? info.absoluteFilePath() : QString();
    }
    return ImportFileInFolder(folder, name);
}

void InstallImportBodies()
{
    InstallOperatorBody(1105, {.build = BuildPictureImport});
    InstallStaprimImportBodies();
    InstallModelImportBodies();
}

} // namespace kv::ops
