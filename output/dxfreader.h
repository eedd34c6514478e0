#pragma once
// The AAMA DXF reader: one block per pattern piece of the sample size with
// its contours, points and texts, the annotation texts of the ENTITIES
// section and the companion rule table (".rul").

#include "output/aamarules.h"
#include "output/dxfentity.h"
#include "model/model.h"
#include "platform/cobject.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class CICDxf;

class CICDxfBlock : public CObject
{
    KV_DECLARE_DYNAMIC(CICDxfBlock)
public:
    CICDxfBlock() = default;
    CICDxfBlock(const CICDxfBlock&) = delete;
    CICDxfBlock& operator=(const CICDxfBlock&) = delete;

    // All entities; false (nothing written) when none has geometry.
    virtual bool GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const;
    // Name, owner, attributes and a clone of every entity of other.
    virtual void CopyFrom(const CICDxfBlock* other);

    // A BLOCK after its name line (header codes up to group code 0, end
    // marker ENDBLK) or the ENTITIES section (end marker ENDSEC). False,
    // after "dxf corrupted" and with no entities left, when it cannot be read.
    bool Read(CICDxfLineSource& src, bool isBlock);
    // Piece name, size, category and quantities from the texts; vertex
    // kinds from the points and the grade labels.
    void ParseAttributes();
    // Joins polylines of one layer that meet end to end.
    void JoinPolylines();
    // The size, and "SIZE: " with it in every text that names a size.
    void SetSize(const QString& size);
    // This copy of source graded into size sizeIndex of the table: grade
    // points moved by their rules, the vertices between them carried along,
    // and the notch lines with the outline they start on.
    // CInvalidArgException when a rule has no values for the size.
    void GradeFrom(int sizeIndex, const CICDxfRuleTable& table, const CICDxfBlock& source);
    // Of grade labels less than 1 apart in x and y only the first remains.
    void RemoveDuplicateLabels();

    // Takes ownership; the entity's owner becomes this block.
    void AddEntity(std::unique_ptr<CICDxfEntity> entity);

    QString m_strName;
    std::vector<std::unique_ptr<CICDxfEntity>> m_arEntities;
    CICDxf* m_pOwner = nullptr;
    QString m_strPieceName;
    QString m_strCategory;
    QString m_strSize;
    int32_t m_nQuantity1 = 0;
    int32_t m_nQuantity2 = 0;

    std::vector<CICDxfEntityPolyline*> Polylines() const;
};

class CICDxf : public CObject
{
    KV_DECLARE_DYNAMIC(CICDxf)
public:
    // Roles of the nine layer numbers: drawing consults the drill-hole
    // layer, grading the border and notch layers.
    enum { LAYER_BORDER = 0, LAYER_DRILL_HOLE = 5, LAYER_NOTCH = 6, LAYER_COUNT = 9 };

    CICDxf() { m_entities.m_pOwner = this; }
    CICDxf(const CICDxf&) = delete;
    CICDxf& operator=(const CICDxf&) = delete;

    // 1 when read; 0 after "dxf corrupted" with the reader unchanged.
    // Throws CICException 10043 when the file cannot be opened.
    int Read(const QString& path);
    // Joins the polylines of the blocks read, splits the ENTITIES section
    // into pieces and removes duplicate grade labels: the steps before the
    // grading of the sizes.
    void PreparePieces();
    // Pieces given as entities: each "PIECE NAME:" text starts a new block.
    void SplitEntitySection();
    // PreparePieces, then the blocks of every size of the rule table and
    // the size-sign set with one trio per size.
    void PrepareModelSizes();
    // One graded copy of every sample-size block per other size of the rule
    // table, kept beside the blocks of its piece in size-list order.
    void GradeBlocks();
    // The size-sign set "Size" over the sizes of the blocks and one trio per
    // size, the sample size's enabled and red.
    void FillSizeSignSet();
    // Blocks of one piece share the quantities, the category and the vertex
    // kinds of a block that has a quantity.
    void UnifyPieceAttributes();
    // The distinct sizes of the blocks in order of first appearance.
    void GetSizeList(QStringList& list) const;
    // A file shown before its import row is written or changed: read, its
    // sizes prepared, the piece attributes unified, the annotation texts
    // shown in one message and, for pieces of no known sample size, what is
    // missing. 0 when the file was found corrupt (that message shown);
    // throws when it cannot be opened or a rule lacks values for a size.
    int ReadToShow(const QString& path);
    // The minimal rule table for the sample size; 0 after "Cannot create
    // file %s." when it cannot be written.
    int WriteEmptyRuleTable(const QString& path) const;

    int32_t m_arLayers[LAYER_COUNT] = {1, 7, -1, 5, 6, 13, 4, -1, 14};
    std::vector<std::unique_ptr<CICDxfBlock>> m_arBlocks;
    QStringList m_arAnnotations;
    QString m_strSampleSize;
    CICDxfBlock m_entities;       // the ENTITIES section until it is split
    CICDxfRuleTable m_ruleTable;
    CICModelLadderon m_sizeSigns;                 // filled by FillSizeSignSet
    std::vector<std::unique_ptr<CICTrio>> m_arTrios;

private:
    bool ReadBody(CICDxfLineSource& src, std::vector<std::unique_ptr<CICDxfBlock>>& blocks,
                  CICDxfBlock& section);
};

// The file a DXF import row names, found as its operator finds it: inside
// the import folder unless the row keeps an absolute path. CICException
// 10043 with the name when there is no such file.
QString DxfRowFile(const QString& importFolder, const QString& name);

// Message 10043 "Невозможно открыть файл "%s"."
enum : unsigned {
    IDS_DXF_CANNOT_OPEN = 10043,
    IDS_DXF_SAMPLE_SIZES_DIFFER = 10045,
    IDS_DXF_NO_SAMPLE_SIZE = 45310,   // the file names no sample size, its pieces no one size
};
