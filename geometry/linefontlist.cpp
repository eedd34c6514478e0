/*
 * Keeps line fonts in one owning list and leads from a font name to its loaded file. GetFontPath
 * turns a stored name into a path, FindByPath can tell whether a font of that path is in the list,
 * and LoadFontFile reads the file. Files that failed are remembered with their modification time,
 * a record that LoadFontFile and CheckChosenFontFile share. Current hands out the installed list
 * or the built-in one.
 */
#include "geometry/linefontlist.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "geometry/linefont.h"

#include <QFileInfo>

namespace {

CICLineFontList* g_current = nullptr;

} // namespace

CICLineFontList::CICLineFontList()
{
    m_fonts.push_back(std::make_unique<CICLineFont>());
}

CICLineFontList::~CICLineFontList() = default;

CICLineFont* CICLineFontList::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        throw CInvalidArgException();
    return m_fonts[size_t(i)].get();
}

CICLineFont* CICLineFontList::Add(std::unique_ptr<CICLineFont> font)
{
    // Growing the vector moves only the owning pointers, so font pointers handed out earlier stay
    // valid.
    m_fonts.push_back(std::move(font));
    return m_fonts.back().get();
}

CICLineFont* CICLineFontList::FindByPath(const QString& path) const
{
    // A font not yet loaded has an empty path, so an empty search path would match it.
    if (path.isEmpty())
        return nullptr;
    for (const auto& font : m_fonts) {
        if (font->GetPath() == path)
            return font.get();
    }
    return nullptr;
}

bool CICLineFontList::GetFontPath(const QString& fontName, QString& path) const
{
    const QString file = fontName + QStringLiteral(".kvfont");
    if (m_strFolder.isEmpty() || !kv::IsPlainName(file))
        return false;
    if (kv::IsPlainNameInside(m_strFolder, file, &path))
        return true;
    // A missing font is no escape from the folder: its load simply fails.
    path = kv::JoinPath(m_strFolder, file);
    return !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
}

int CICLineFontList::LoadFontFile(CICLineFont& font, const QString& path)
{
    // Taken before the read, so a file changed meanwhile counts as newer and is tried again.
    const QDateTime changed = QFileInfo(path).lastModified();
    if (auto it = m_damaged.constFind(path); it != m_damaged.constEnd() && it.value() == changed)
        return 0;
    m_damaged.remove(path);
    try {
        const int result = font.Load(path);
        // A missing file is not remembered, so it is tried again once it appears.
        if (!result && QFileInfo::exists(path))
            m_damaged.insert(path, changed);
        return result;
    } catch (const CException& e) {
        m_damaged.insert(path, changed);
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return 0;
    }
}

int CICLineFontList::CheckChosenFontFile(const QString& path)
{
    m_damaged.remove(path);
    CICLineFont probe;
    return LoadFontFile(probe, path);
}

CICLineFontList& CICLineFontList::Current()
{
    static CICLineFontList builtIn;
    return g_current ? *g_current : builtIn;
}

void CICLineFontList::SetCurrent(CICLineFontList* list)
{
    g_current = list;
}
