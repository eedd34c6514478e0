#pragma once
// The definition of one operator of the construction language, held in
// column 2 of its catalogue row: the kind flags and the operand grammar, a
// chain of nodes linked by "next" (the following operand is required) and
// "alternative" (it is optional), where a loop-back repeats a group.
//
// The settings own the catalogue and write into these objects (the list bits
// of the flags and the input state of the grammar nodes), so the classes
// live here; the interpreter builds the grammars and adds its members.

#include "tabulon/dataobject.h"

#include <QString>
#include <cstdint>
#include <memory>

class CICOperandDefinition : public CObject
{
    KV_DECLARE_DYNAMIC(CICOperandDefinition)
public:
    CICOperandDefinition(int type, const QString& prompt);
    ~CICOperandDefinition() override;
    CICOperandDefinition(const CICOperandDefinition&) = delete;
    CICOperandDefinition& operator=(const CICOperandDefinition&) = delete;

    // Grammar builders: each returns the new node so that calls chain. The
    // id forms take the prompt from the string table.
    CICOperandDefinition* NextOperand(int type, unsigned promptId);
    CICOperandDefinition* NextOperandLiteral(int type, const QString& text);
    CICOperandDefinition* AltOperand(int type, unsigned promptId);
    CICOperandDefinition* AltOperandLiteral(int type, const QString& text);
    // Points the next link back n previous links (0: this node repeats).
    void LoopBack(int n);

    CICOperandDefinition* GetNext() const { return m_bLoop ? m_pLoopTarget : m_pNext.get(); }
    CICOperandDefinition* GetAlternative() const { return m_pAlt.get(); }
    CICOperandDefinition* GetPrevious() const { return m_pPrev; }
    int IsLoop() const { return m_bLoop; }
    int GetType() const { return m_nType; }
    const QString& GetPrompt() const { return m_strPrompt; }

    // Number of previous links up to the first node.
    int GetDepth() const;
    // This node when the group that the next loop-back of the grammar
    // repeats starts here (the first node with the loop flag met along
    // next, else alternative, links points back to it); null otherwise.
    const CICOperandDefinition* IsLoopStart() const;

    // Empties the default value and zeroes the five input integers.
    void ResetInput();

    // Input state for masters, filled from the settings' operand tables.
    QString m_strDefValue;
    int m_bHasValues = 0;
    int m_nAutoStepForward = 0;
    int m_nAutoCallList = 0;
    int m_nReplaceListValue = 0;
    int m_nAutoStepList = 0;

private:
    friend class CICOperatorDefinition;
    CICOperandDefinition* Append(std::unique_ptr<CICOperandDefinition>& link, int type, const QString& prompt);

    int m_bLoop = 0;
    int m_nType = 0;
    QString m_strPrompt;
    std::unique_ptr<CICOperandDefinition> m_pNext;   // unused while m_bLoop is set
    CICOperandDefinition* m_pLoopTarget = nullptr;   // not owned
    CICOperandDefinition* m_pPrev = nullptr;         // not owned
    std::unique_ptr<CICOperandDefinition> m_pAlt;
};

class CICOperatorDefinition : public CICDataObject
{
    KV_DECLARE_SERIAL(CICOperatorDefinition)
public:
    // Kind bits that the settings set from their four operator lists.
    enum : uint32_t {
        KIND_BASIC = 0x400,
        KIND_HIDDEN = 0x800,
        KIND_CYCLED_1 = 0x1000,
        KIND_CYCLED_2 = 0x2000,
        KIND_LIST_BITS = KIND_BASIC | KIND_HIDDEN | KIND_CYCLED_1 | KIND_CYCLED_2,
    };

    CICOperatorDefinition() = default;
    explicit CICOperatorDefinition(uint32_t flags) : m_dwFlags(flags) {}
    ~CICOperatorDefinition() override;

    uint32_t GetFlags() const { return m_dwFlags; }
    void SetFlags(uint32_t flags) { m_dwFlags = flags; }
    void SetFlag(uint32_t bit, bool on) { m_dwFlags = on ? (m_dwFlags | bit) : (m_dwFlags & ~bit); }

    // Start the grammar; a grammar built before is dropped.
    CICOperandDefinition* FirstOperand(int type, unsigned promptId);
    CICOperandDefinition* FirstOperandLiteral(int type, const QString& text);
    CICOperandDefinition* GetFirstOperand() const { return m_pFirst.get(); }

    // Node i: i steps from the first node, each along next, or along the
    // alternative when there is no next. Null for i < 0 or past the end;
    // through a loop the index runs round the repeated nodes.
    CICOperandDefinition* GetOperandDefinition(int index) const;
    // Resets the input state of every node on that walk, stopping after the
    // first loop node (or after 100 nodes).
    void ResetOperandInputs();

    // Flags, name and a deep copy of the grammar with the same links.
    void CopyData(CICDataObject* source) override;

    QString m_strName;   // left empty: the name is the catalogue row's

private:
    uint32_t m_dwFlags = 0;
    std::unique_ptr<CICOperandDefinition> m_pFirst;
};
