/*
 * Builds operand grammars node by node, then walks, resets and copies them. Each node owns its
 * next and alternative nodes, so the owned links form a tree, while the previous link and the loop
 * target are plain pointers into that same tree. LoopBack swaps the owned next for a loop target,
 * after which GetNext leads backwards, so walks that use it are bounded by an index or a node
 * count. A pointer handed out by a builder lives only as long as the branch that holds its node.
 */
#include "settings/operatordefinition.h"

#include "platform/strings.h"

#include <unordered_map>
#include <vector>

KV_IMPLEMENT_DYNAMIC(CICOperandDefinition, CObject)
KV_IMPLEMENT_SERIAL(CICOperatorDefinition, CICDataObject, 1)

namespace {

// The step of the grammar walk: next, else the alternative.
CICOperandDefinition* Step(const CICOperandDefinition* node)
{
    // On a loop node GetNext gives the loop target, so the alternative of such a node is taken
    // only when that target is null.
    CICOperandDefinition* next = node->GetNext();
    return next != nullptr ? next : node->GetAlternative();
}

} // namespace

// ---------------------------------------------------------------- operand node

CICOperandDefinition::CICOperandDefinition(int type, const QString& prompt)
    : m_nType(type)
    , m_strPrompt(prompt)
{
}

CICOperandDefinition::~CICOperandDefinition() = default;

CICOperandDefinition* CICOperandDefinition::Append(std::unique_ptr<CICOperandDefinition>& link, int type,
                                                   const QString& prompt)
{
    // The assignment frees the node the link held together with everything below it, so pointers
    // into the old branch must not be used afterwards.
    link = std::make_unique<CICOperandDefinition>(type, prompt);
    // Children on next and on alternative get the same kind of previous link, so LoopBack and
    // GetDepth count both kinds of step.
    link->m_pPrev = this;
    return link.get();
}

CICOperandDefinition* CICOperandDefinition::NextOperand(int type, unsigned promptId)
{
    return NextOperandLiteral(type, kv::LoadStr(promptId));
}

CICOperandDefinition* CICOperandDefinition::NextOperandLiteral(int type, const QString& text)
{
    // A new next operand cancels an earlier LoopBack. With the flag still set, GetNext would go on
    // returning the loop target and hide the new node.
    m_bLoop = 0;
    m_pLoopTarget = nullptr;
    return Append(m_pNext, type, text);
}

CICOperandDefinition* CICOperandDefinition::AltOperand(int type, unsigned promptId)
{
    return AltOperandLiteral(type, kv::LoadStr(promptId));
}

CICOperandDefinition* CICOperandDefinition::AltOperandLiteral(int type, const QString& text)
{
    return Append(m_pAlt, type, text);
}

void CICOperandDefinition::LoopBack(int n)
{
    m_pNext.reset();
    CICOperandDefinition* target = this;
    // Stops at the first node when n exceeds the depth. In a chain of three nodes, LoopBack(1) on
    // the third targets the second, and LoopBack(5) targets the first.
    for (int i = 0; i < n && target->m_pPrev != nullptr; ++i)
        target = target->m_pPrev;
    m_bLoop = 1;
    m_pLoopTarget = target;
}

int CICOperandDefinition::GetDepth() const
{
    int depth = 0;
    for (const CICOperandDefinition* node = m_pPrev; node != nullptr; node = node->m_pPrev)
        ++depth;
    return depth;
}

const CICOperandDefinition* CICOperandDefinition::IsLoopStart() const
{
    const CICOperandDefinition* node = this;
    for (;;) {
        // The first loop node met decides the answer. If the third node of a chain loops to the
        // second, the second returns itself and the first gets null.
        if (node->m_bLoop)
            return node->m_pLoopTarget == this ? this : nullptr;
        node = node->m_pNext ? node->m_pNext.get() : node->m_pAlt.get();
        if (node == nullptr || node == this)
            return nullptr;
    }
}

void CICOperandDefinition::ResetInput()
{
    m_strDefValue.clear();
    m_bHasValues = 0;
    m_nAutoStepForward = 0;
    m_nAutoCallList = 0;
    m_nReplaceListValue = 0;
    m_nAutoStepList = 0;
}

// ---------------------------------------------------------------- operator definition

CICOperatorDefinition::~CICOperatorDefinition() = default;

CICOperandDefinition* CICOperatorDefinition::FirstOperand(int type, unsigned promptId)
{
    return FirstOperandLiteral(type, kv::LoadStr(promptId));
}

CICOperandDefinition* CICOperatorDefinition::FirstOperandLiteral(int type, const QString& text)
{
    // Frees the previous grammar, so node pointers obtained from it end here.
    m_pFirst = std::make_unique<CICOperandDefinition>(type, text);
    return m_pFirst.get();
}

CICOperandDefinition* CICOperatorDefinition::GetOperandDefinition(int index) const
{
    if (index < 0)
        return nullptr;
    CICOperandDefinition* node = m_pFirst.get();
    // With three nodes of which the last loops to the second, index 3 gives the second node again
    // and index 4 the third.
    for (int i = 0; i < index && node != nullptr; ++i)
        node = Step(node);
    return node;
}

void CICOperatorDefinition::ResetOperandInputs()
{
    constexpr int kMaxNodes = 100;
    CICOperandDefinition* node = m_pFirst.get();
    for (int count = 0; node != nullptr && count < kMaxNodes; ++count) {
        // Resetting before the loop test clears the loop node as well. An alternative that hangs
        // beside a next is not on this walk and keeps its input.
        node->ResetInput();
        if (node->IsLoop())
            break;
        node = Step(node);
    }
}

namespace {

using NodeMap = std::unordered_map<const CICOperandDefinition*, CICOperandDefinition*>;

// Copies the owned tree under source; loop links are tied afterwards, when
// every node they may point to has its copy.
std::unique_ptr<CICOperandDefinition> CopyTree(const CICOperandDefinition* source, NodeMap& map)
{
    // Copies one node without its links. Those are private to the two classes, so CopyData sets
    // them while it visits the children.
    auto copy = std::make_unique<CICOperandDefinition>(source->GetType(), source->GetPrompt());
    copy->m_strDefValue = source->m_strDefValue;
    copy->m_bHasValues = source->m_bHasValues;
    copy->m_nAutoStepForward = source->m_nAutoStepForward;
    copy->m_nAutoCallList = source->m_nAutoCallList;
    copy->m_nReplaceListValue = source->m_nReplaceListValue;
    copy->m_nAutoStepList = source->m_nAutoStepList;
    map[source] = copy.get();
    return copy;
}

} // namespace

void CICOperatorDefinition::CopyData(CICDataObject* source)
{
    auto* other = dynamic_cast<CICOperatorDefinition*>(source);
    // Copying from itself has to stop here, because the reset below would free the grammar about
    // to be read.
    if (other == nullptr || other == this)
        return;
    m_dwFlags = other->m_dwFlags;
    m_strName = other->m_strName;
    m_pFirst.reset();
    if (other->m_pFirst == nullptr)
        return;

    NodeMap map;
    struct Pending { const CICOperandDefinition* source; CICOperandDefinition* copy; };
    m_pFirst = CopyTree(other->m_pFirst.get(), map);
    std::vector<Pending> work{{other->m_pFirst.get(), m_pFirst.get()}};
    std::vector<Pending> loops;
    while (!work.empty()) {
        const Pending item = work.back();
        work.pop_back();
        // A loop node has no owned next to copy, and its loop link waits until the map is
        // complete. Its alternative is still followed below.
        if (item.source->m_bLoop) {
            loops.push_back(item);
        } else if (item.source->m_pNext != nullptr) {
            item.copy->m_pNext = CopyTree(item.source->m_pNext.get(), map);
            item.copy->m_pNext->m_pPrev = item.copy;
            work.push_back({item.source->m_pNext.get(), item.copy->m_pNext.get()});
        }
        if (item.source->m_pAlt != nullptr) {
            item.copy->m_pAlt = CopyTree(item.source->m_pAlt.get(), map);
            item.copy->m_pAlt->m_pPrev = item.copy;
            work.push_back({item.source->m_pAlt.get(), item.copy->m_pAlt.get()});
        }
    }
    for (const Pending& item : loops) {
        item.copy->m_bLoop = 1;
        // Maps the target to its counterpart in the new tree; the source's own pointer would tie
        // this copy to the lifetime of the other object.
        const auto found = map.find(item.source->m_pLoopTarget);
        item.copy->m_pLoopTarget = found != map.end() ? found->second : nullptr;
    }
}
