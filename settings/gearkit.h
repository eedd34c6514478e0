#pragma once
// A list of accessories: the catalogue of the accessories that exist (from
// the catalogue file of the size-sign folder or from the dispatcher
// database) and, inside a model, the accessories the model uses.

#include "platform/cobject.h"

#include <QString>
#include <memory>
#include <vector>

class CICDatabaseIB;
class CICGear;

class CICGearKit : public CObject
{
    KV_DECLARE_SERIAL(CICGearKit)
public:
    CICGearKit();
    ~CICGearKit() override;
    CICGearKit(const CICGearKit&) = delete;
    CICGearKit& operator=(const CICGearKit&) = delete;

    // Loading replaces the entries; the texts of entries of CICGear and of
    // classes derived from it are read in whichever form they were stored.
    void Serialize(CArchive& ar) override;
    // Loading for a file that is all there is of a list: the entries go to
    // the kit as they are read, so that those before a fault stay.
    void LoadKeepingWhatWasRead(CArchive& ar);
    // Same name and, position by position, entries of the same class that
    // are IsEqual.
    int IsEqual(const CICGearKit& other) const;
    void DeleteAll();

    int GetSize() const { return int(m_arGears.size()); }
    CICGear* GetAt(int index) const;
    // The kit takes the entry.
    void Add(std::unique_ptr<CICGear> gear);
    // Takes the other kit's entries and name (the flag stays).
    void TakeFrom(CICGearKit& other);

    // The accessories of the dispatcher database (kind, code and name of
    // every material whose type is not a material). 1 on success; 0 when
    // the database cannot be reached or the query fails, with the entries
    // as they were unless the query had run (then none are left).
    int LoadFromDatabase(CICDatabaseIB& connection);

    QString m_strName;
    // Set: the name and the entries' texts are stored in the UTF-16 form.
    int32_t m_bUnicode = 0;

private:
    void ReadEntries(CArchive& ar, int minEntryBytes);

    std::vector<std::unique_ptr<CICGear>> m_arGears;
};

// The catalogue file: <sizeSignPath>/Фурнитура (string 2249), no extension.
QString GetGearCatalogueFilePath(const QString& sizeSignPath);

// The catalogue: from the dispatcher connection when one is given,
// otherwise from the catalogue file. 1 on success. A file that cannot be
// opened leaves the kit as it held; a damaged one is reported, the kit takes
// the entries read before the fault and damaged (when given) is set. A
// fetch that fails empties the kit.
int LoadGearCatalogue(CICGearKit& kit, const QString& sizeSignPath, CICDatabaseIB* dispatcher,
                      bool* damaged = nullptr);
// Rewrites the catalogue file (texts in the UTF-16 form); a failure throws
// the CICException of the save and leaves the old file.
void SaveGearCatalogue(CICGearKit& kit, const QString& sizeSignPath);
