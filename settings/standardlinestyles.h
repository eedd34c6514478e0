#pragma once
// The standard line styles of the settings, kept in <SizeSignPath>/
// standart.stdlnst: the signature "kvstdlnstl", version 1, the number of
// styles, then per style its identifier and its dash pattern as text
// ("%.0f " per length).

#include "platform/cobject.h"
#include "views/linestyle.h"

#include <QString>
#include <functional>
#include <vector>

class CICStandardLineStyles : public CObject
{
public:
    static constexpr char SIGNATURE[11] = "kvstdlnstl";
    static constexpr uint16_t VERSION = 1;
    static const QString FILE_NAME;   // "standart.stdlnst"
    // Shown when the signature or the version is not this one.
    static const QString BAD_FILE_MESSAGE;

    // The file of a size-sign folder as the settings store it.
    static QString FilePath(const QString& sizeSignPath);

    // Reads the file. A missing file leaves no styles, silently. A file of
    // another kind or version (BAD_FILE_MESSAGE) is reported and leaves no
    // styles; a damaged one (the archive's message) keeps the styles read
    // before the damage. True when the styles were read.
    bool Load(const QString& path);
    // Writes the file through a temporary one; CICException 2143 when its
    // folder cannot be made, 2004 when it cannot be written.
    void Save(const QString& path);

    // The line-style dialog (set by the program) over a copy of the styles,
    // which replaces them on OK (true). Without a dialog nothing is edited.
    using EditDialog = std::function<bool(std::vector<CICLineStyleNamed>& styles)>;
    static void SetEditDialog(EditDialog dialog);
    bool Edit();

    // The archive form of the whole file.
    void Serialize(CArchive& ar) override;

    std::vector<CICLineStyleNamed> m_styles;
};
