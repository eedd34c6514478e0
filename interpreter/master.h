#pragma once
// What the interpreter needs of the interactive masters, which are built
// above it: the master interface it drives and the factory that makes a
// master by its class name. The masters' library installs the factory at
// start; without one no master starts. Tests install a recording double.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CICDraft;
class CICDraftObject;
class CICInterpretator;
class CICInterpreterDocument;

// One master. A master started while another is active becomes its child
// and owns its parent until it hands control back.
class CICMaster
{
public:
    virtual ~CICMaster() = default;

    // The class name the factory made it as ("CICMasterCalc" ...).
    virtual QString GetClassName() const = 0;
    // True for the operator masters (CICMasterOperator and its subclasses).
    virtual bool IsOperatorMaster() const { return false; }
    // True when the master's class is the named one or derives from it.
    virtual bool IsKindOf(const QString& className) const { return GetClassName() == className; }

    // The common protocol.
    virtual int Reset() = 0;
    virtual int AllowsOtherMaster() const { return 1; }
    virtual void Stop() {}
    virtual void Finish() {}
    virtual void Complete() {}
    virtual int IsComplete() const { return 0; }
    virtual void AcceptInput(const QString& text) { (void)text; }
    virtual void StepBack() {}
    virtual int GetActionGroupCount() const { return 0; }
    virtual int GetPickMode() const { return 0; }

    // Class-specific inputs; a master ignores what it does not use.
    virtual void SetText(const QString& text) { (void)text; }
    virtual void SetLineObject(CICDraftObject* line) { (void)line; }
    virtual void SetDraft(CICDraft* draft) { (void)draft; }
    virtual void SetPictureFolder(const QString& folder) { (void)folder; }
    virtual void SetContinuation(int on) { (void)on; }
    virtual void SetValue(int value) { (void)value; }
    virtual void InitOperands() {}
    // Operator masters: the operator and the node they wait for.
    virtual void SetOperator(int operatorId) { (void)operatorId; }
    virtual int GetOperatorId() const { return 0; }
    virtual int GetWaitingOperandPosition() const { return 0; }
    // Operator masters: the row is written over the current row instead of
    // being inserted before it.
    virtual void SetEditMode(int on) { (void)on; }
    // The vector master takes its defaults; the paint block masters show
    // their choice of default values.
    virtual void TakeDefaults() {}
    virtual void ShowDefaultChoice() {}

    // Flags set by the starters.
    void SetCyclic(int on) { m_bCyclic = on; }
    int GetCyclic() const { return m_bCyclic; }
    void SetChild(int on) { m_bChild = on; }
    int GetChild() const { return m_bChild; }

    // The parent chain. AttachToParent takes ownership of the parent.
    void AttachToParent(std::unique_ptr<CICMaster> parent) { m_pParent = std::move(parent); }
    CICMaster* GetParent() const { return m_pParent.get(); }
    std::unique_ptr<CICMaster> ReleaseParent() { return std::move(m_pParent); }
    bool HasOperatorAncestor() const
    {
        for (const CICMaster* m = m_pParent.get(); m != nullptr; m = m->m_pParent.get())
            if (m->IsOperatorMaster())
                return true;
        return false;
    }

protected:
    int m_bCyclic = 0;
    int m_bChild = 0;

private:
    std::unique_ptr<CICMaster> m_pParent;
};

// What a master is constructed with besides its document.
struct CICMasterArgs
{
    CICDraftObject* object = nullptr;
    CICDraftObject* object2 = nullptr;
    std::vector<double> numbers;
    std::vector<int> values;
    QStringList texts;
};

class CICMasterFactory
{
public:
    virtual ~CICMasterFactory() = default;
    // Null when the class is unknown.
    virtual std::unique_ptr<CICMaster> CreateMaster(const QString& className, CICInterpretator& interpreter,
                                                    CICInterpreterDocument* document, const CICMasterArgs& args) = 0;
};

namespace kv {
// The installed factory (null: none); the caller keeps ownership.
CICMasterFactory* MasterFactory();
void SetMasterFactory(CICMasterFactory* factory);
} // namespace kv
