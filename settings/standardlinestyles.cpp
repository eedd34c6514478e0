#include "settings/standardlinestyles.h"

#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/storedcounts.h"
#include "settings/paramsconfig.h"

const QString CICStandardLineStyles::FILE_NAME = QStringLiteral("standart.stdlnst");
const QString CICStandardLineStyles::BAD_FILE_MESSAGE = QStringLiteral("Invalid stdlionestyle file version!");

namespace {

constexpr unsigned kSignatureSize = sizeof CICStandardLineStyles::SIGNATURE - 1;

// A file of another kind or version.
class CBadLineStyleFile : public CException
{
public:
    QString GetErrorMessage() const override { return CICStandardLineStyles::BAD_FILE_MESSAGE; }
};

CICStandardLineStyles::EditDialog& EditDialogSlot()
{
    static CICStandardLineStyles::EditDialog dialog;
    return dialog;
}

} // namespace

void CICStandardLineStyles::SetEditDialog(EditDialog dialog)
{
    EditDialogSlot() = std::move(dialog);
}

bool CICStandardLineStyles::Edit()
{
    const EditDialog& dialog = EditDialogSlot();
    // The dialog works on a copy: a cancelled edit changes nothing.
    std::vector<CICLineStyleNamed> styles = m_styles;
    if (!dialog || !dialog(styles))
        return false;
    m_styles = std::move(styles);
    return true;
}

QString CICStandardLineStyles::FilePath(const QString& sizeSignPath)
{
    return sizeSignPath.isEmpty() ? QString() : kv::JoinPath(kv::LocalPath(sizeSignPath), FILE_NAME);
}

void CICStandardLineStyles::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(SIGNATURE, kSignatureSize);
        ar << VERSION;
        ar << int32_t(m_styles.size());
        QString pattern;
        for (const CICLineStyleNamed& style : m_styles) {
            ar << style.GetId();
            style.FormatPattern(1.0, 0, pattern);
            ar << pattern;
        }
        return;
    }

    // The styles go to the list as they are read: when the file breaks off,
    // those before the break stay (a save then keeps them).
    m_styles.clear();
    // A file too short for the signature is of another kind too.
    char signature[kSignatureSize] = {};
    if (ar.Read(signature, kSignatureSize) != kSignatureSize
        || QByteArray(signature, kSignatureSize).toLower() != QByteArray(SIGNATURE))
        throw CBadLineStyleFile();
    uint16_t version = 0;
    ar >> version;
    if (version != VERSION)
        throw CBadLineStyleFile();
    int32_t count = 0;
    ar >> count;
    // A negative count is a damaged file; one the rest of the file cannot
    // hold ends at the file's end.
    kv::CheckStoredCount(ar, count, 0);
    for (int32_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        QString pattern;
        ar >> id >> pattern;
        CICLineStyleNamed style;
        style.ParsePattern(pattern, 1.0);
        style.SetId(id);
        m_styles.push_back(style);
    }
}

bool CICStandardLineStyles::Load(const QString& path)
{
    m_styles.clear();
    return kv::ReadArchiveFile(path, [&](CArchive& ar) { Serialize(ar); });
}

void CICStandardLineStyles::Save(const QString& path)
{
    SaveObjectToFile(*this, path);
}
