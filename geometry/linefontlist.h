#pragma once
// The program-wide list of loaded line fonts. The settings own one and make
// it current; inscription blocks bind their fonts through it by name, so
// blocks naming the same font share one object. The first font exists from
// the start (empty until a block loads it).

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class CICLineFont;

class CICLineFontList
{
public:
    CICLineFontList();
    ~CICLineFontList();
    CICLineFontList(const CICLineFontList&) = delete;
    CICLineFontList& operator=(const CICLineFontList&) = delete;

    int GetCount() const { return int(m_fonts.size()); }
    CICLineFont* GetAt(int i) const;
    CICLineFont* Add(std::unique_ptr<CICLineFont> font);
    // The font loaded from path, null when none.
    CICLineFont* FindByPath(const QString& path) const;

    // The folder the font files are in (the program folder's "fonts").
    void SetFontsFolder(const QString& folder) { m_strFolder = folder; }
    const QString& GetFontsFolder() const { return m_strFolder; }
    // The file of a font name from stored data: name + ".kvfont", which must
    // be a plain name inside the fonts folder; false when it is not.
    bool GetFontPath(const QString& fontName, QString& path) const;
    // Loads a font file; a damaged file is reported once and not read again
    // until it changes.
    int LoadFontFile(CICLineFont& font, const QString& path);
    // A font file the user has just chosen: read afresh, so that a damaged
    // one is reported at every choice, and remembered as damaged, so that
    // binding it afterwards says nothing more. 1 when it reads whole.
    int CheckChosenFontFile(const QString& path);

    // The list in use: the one installed, else a built-in one.
    static CICLineFontList& Current();
    // Installs a list (not owned); null goes back to the built-in one.
    static void SetCurrent(CICLineFontList* list);

private:
    std::vector<std::unique_ptr<CICLineFont>> m_fonts;
    QString m_strFolder;
    QHash<QString, QDateTime> m_damaged;   // path, modification time
};
