#pragma once
// One entry of a document's history log: who did what to the document and
// when (created, opened, saved, imported, printed). The stored texts are
// scrambled so that the log does not read as plain text in the file.

#include "platform/cobject.h"

#include <QString>
#include <cstdint>

class CArchive;

// Texts the construction document fills entries with.
enum : unsigned {
    IDS_BLACK_DOCUMENT_TITLE = 3144,   // "Алгоритм \"%s\"" with the file name
    IDS_BLACK_PROGRAM = 2188,          // the construction program's title
    IDS_BLACK_PRINT_OPERATION = 3148,
    IDS_BLACK_PRINT_SHEET = 3150,      // with the sheet's name
};

class CICBlack : public CObject
{
    KV_DECLARE_SERIAL(CICBlack)
public:
    // Scramble constants of the 8-bit and the 16-bit stored forms.
    static constexpr int32_t kCode8 = 255;
    static constexpr int32_t kCode16 = 0xFFFF;

    CICBlack() = default;
    // An entry for a document, which fills what it knows through its
    // FillHistoryRecord(CICBlack*).
    template <class Doc>
    explicit CICBlack(Doc* owner)
    {
        owner->FillHistoryRecord(this);
    }

    // Version 2 (Unicode flag set) or 1; texts scrambled with the constants.
    void Serialize(CArchive& ar) override;

    // Now, as the low 32 bits of the seconds since 1970-01-01 UTC.
    static int32_t CurrentTime();

    QString m_strProgram;
    int32_t m_nCode8 = kCode8;
    int32_t m_nCode16 = kCode16;
    int32_t m_nTime = 0;
    // Title, operation ("NewFile", "Open", "OpenOldVer", "Save", "SaveAs",
    // "ImportOldVer"), details.
    QString m_strText[3];
    QString m_strUser;
    // Kept in memory only, never stored.
    QString m_strExtra[2];
    int32_t m_bUnicode = 0;
};
