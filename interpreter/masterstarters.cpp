// The starters of the input, measuring and block masters: one per master
// class, all by one protocol (gate, construct, attach, activate, flags,
// Reset).

#include "interpreter/interpreter.h"

#include "draft/draft.h"
#include "platform/messages.h"

// Returns null when the gate, the factory or the dialog check refuses, or when the class is
// unknown; the active master is then left untouched. Reset is not called here but left to the
// starter, because class-specific inputs such as the line or text have to be given first.
CICMaster* CICInterpretator::StartMaster(const QString& className, const CICMasterArgs& args, bool gated, int cyclic,
                                         bool attach, bool childFlag)
{
    // The gate asks the active master before anything is built. Ungated starters skip the question
    // and start even over a master that answers 0.
    if (gated && m_pMaster && m_pMaster->AllowsOtherMaster() == 0)
        return nullptr;
    CICMasterFactory* factory = kv::MasterFactory();
    if (factory == nullptr || kv::DialogRefusedHere())
        return nullptr;
    std::unique_ptr<CICMaster> master = factory->CreateMaster(className, *this, m_pDocument, args);
    if (!master)
        return nullptr;
    // Noted before the install, because afterwards the active master is no longer the one that was
    // there on entry. Asking to attach with nothing active does not make the new master a child.
    const bool attached = attach && m_pMaster;
    CICMaster* m = InstallMaster(std::move(master), attach);
    if (attached && childFlag)
        m->SetChild(1);
    // The Shift key is sampled once, at the start, and counts as released without a document.
    // kCyclicKeep matches neither branch and leaves the flag as the master was built with it.
    if (cyclic == kCyclicShift)
        m->SetCyclic(m_pDocument != nullptr && m_pDocument->IsShiftDown() ? 1 : 0);
    else if (cyclic == kCyclicClear)
        m->SetCyclic(0);
    return m;
}

void CICInterpretator::StartMasterCalc()
{
    // Starts only when no master is active at all, which is stricter than the gate, so StartMaster
    // is called ungated and unattached.
    if (m_pMaster)
        return;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterCalc"), {}, false, kCyclicShift, false, false))
        m->Reset();
}

// Ungated and flagged as a child when another master is active, so it can serve that master even
// if it allows no others. The line is handed over before Reset.
void CICInterpretator::StartMasterTwoPointsOnLine(CICDraftObject* line, int a, int b)
{
    CICMasterArgs args;
    args.values = {a, b};
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterTwoPointsOnLine"), args, false, kCyclicKeep, true, true)) {
        m->SetLineObject(line);
        m->Reset();
    }
}

void CICInterpretator::StartMasterFreeEndOfSplain(CICDraftObject* line)
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterFreeEndOfSplain"), {}, false, kCyclicKeep, true, true)) {
        m->SetLineObject(line);
        // The draft goes in together with the line, both ahead of Reset.
        m->SetDraft(m_pDraft);
        m->Reset();
    }
}

void CICInterpretator::StartMasterSeamAngle(const QString& text)
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterSeamAngle"), {}, false, kCyclicKeep, true, true)) {
        // Without a document the folder is an empty string and the master still starts.
        m->SetPictureFolder(m_pDocument != nullptr ? m_pDocument->GetPictureFolder() : QString());
        m->SetText(text);
        m->Reset();
    }
}

// One of the gated measuring starters: it gives way to a master that refuses others, and it
// repeats if Shift is down at the start. The object travels in the construction arguments, so
// nothing has to be set between StartMaster and Reset.
void CICInterpretator::StartMasterDistance(CICDraftObject* object)
{
    CICMasterArgs args;
    args.object = object;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterDistance"), args, true, kCyclicShift, true, false))
        m->Reset();
}

int CICInterpretator::StartMasterGotoObject(int value)
{
    CICMasterArgs args;
    args.values = {value};
    CICMaster* m = StartMaster(QStringLiteral("CICMasterGotoObject"), args, true, kCyclicKeep, true, false);
    // The result is that of Reset, or 0 when no master started. A caller can't tell a refused
    // start from a Reset that returned 0.
    return m != nullptr ? m->Reset() : 0;
}

void CICInterpretator::StartMasterDistanceCurve(CICDraftObject* object)
{
    CICMasterArgs args;
    args.object = object;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterDistanceCurve"), args, true, kCyclicShift, true, false))
        m->Reset();
}

int CICInterpretator::StartMasterAngle()
{
    CICMaster* m = StartMaster(QStringLiteral("CICMasterAngle"), {}, true, kCyclicShift, true, false);
    return m != nullptr ? m->Reset() : 0;
}

void CICInterpretator::StartMasterMouseClick(const QString& text)
{
    CICMasterArgs args;
    args.texts = {text};
    // The cyclic flag is not touched here, so Shift has no influence on this master.
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterMouseClick"), args, true, kCyclicKeep, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterAngle3P(CICDraftObject* object)
{
    CICMasterArgs args;
    args.object = object;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterAngle3P"), args, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterDirection(CICDraftObject* object, CICDraftObject* second)
{
    CICMasterArgs args;
    // The two objects have separate slots in the arguments, so their order matters to the master
    // that reads them.
    args.object = object;
    args.object2 = second;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterDirection"), args, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterVector(double x, double y, const QString& text)
{
    CICMasterArgs args;
    // The arguments carry no names, only positions: x is numbers[0] and y is numbers[1].
    args.numbers = {x, y};
    args.texts = {text};
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterVector"), args, true, kCyclicShift, true, false))
        m->Reset();
}

int CICInterpretator::StartMasterStraightDirection(CICDraftObject* object, double px, double py, int value)
{
    CICMasterArgs args;
    args.object = object;
    args.numbers = {px, py};
    args.values = {value};
    // The cyclic flag is cleared whatever the state of Shift, so the master does not repeat.
    CICMaster* m = StartMaster(QStringLiteral("CICMasterStraightDirection"), args, true, kCyclicClear, true, false);
    return m != nullptr ? m->Reset() : 0;
}

int CICInterpretator::StartMasterAngleDirection(CICDraftObject* object, double px, double py)
{
    CICMasterArgs args;
    args.object = object;
    args.numbers = {px, py};
    CICMaster* m = StartMaster(QStringLiteral("CICMasterAngleDirection"), args, true, kCyclicClear, true, false);
    return m != nullptr ? m->Reset() : 0;
}

void CICInterpretator::StartMasterAddDesignation(const QString& text)
{
    const bool attached = m_pMaster != nullptr;
    // Asked before the start, while the previous master is still the active one. With none active
    // the answer counts as 1.
    const int parentAllows = attached ? m_pMaster->AllowsOtherMaster() : 1;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterAddDesignation"), {}, false, kCyclicKeep, true, false)) {
        // The text is passed on only when a master was active beforehand. This starter is ungated,
        // so it also runs over a master that refuses others; in that case continuation is switched
        // off, before Reset.
        if (attached) {
            m->SetText(text);
            if (parentAllows == 0)
                m->SetContinuation(0);
        }
        m->Reset();
    }
}

void CICInterpretator::StartMasterEditBindVar(const QString& a, const QString& b, const QString& c, const QString& d)
{
    CICMasterArgs args;
    // The four texts are identified by position alone, so their order must match what the master
    // reads.
    args.texts = {a, b, c, d};
    // Never attached: it takes the place of whatever was active.
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterEditBindVar"), args, false, kCyclicKeep, false, false))
        m->Reset();
}

int CICInterpretator::StartMasterAddDetalName()
{
    CICMaster* m = StartMaster(QStringLiteral("CICMasterAddDetalName"), {}, false, kCyclicKeep, true, false);
    return m != nullptr ? m->Reset() : 0;
}

// Builds the master directly, since StartMaster would install it before the text could be set. For
// the same reason no gate, child flag or cyclic flag applies here.
void CICInterpretator::StartMasterAnyObjectFromDraft(const QString& text)
{
    CICMasterFactory* factory = kv::MasterFactory();
    if (factory == nullptr)
        return;
    std::unique_ptr<CICMaster> master =
        factory->CreateMaster(QStringLiteral("CICMasterAnyObjectFromDraft"), *this, m_pDocument, CICMasterArgs());
    if (!master)
        return;
    // The text is given before the master is attached.
    master->SetText(text);
    // Reset is called on the pointer InstallMaster returns, as ownership has already moved out of
    // the local variable.
    InstallMaster(std::move(master), true)->Reset();
}

// Acts on the active master and does nothing without one. A vector master takes its defaults
// itself, the two paint block kinds show their own choice, and any other operator master gets a
// separate master for the operand it is waiting for. Remaining kinds are ignored.
void CICInterpretator::StartMasterDefaultValues(const QString& text, int value)
{
    if (!m_pMaster)
        return;
    if (m_pMaster->IsKindOf(QStringLiteral("CICMasterVector"))) {
        m_pMaster->TakeDefaults();
        return;
    }
    // Tested ahead of the general operator check, so these two kinds never reach the code that
    // starts a separate master.
    if (m_pMaster->IsKindOf(QStringLiteral("CICMasterOperatorMultipleMousePaint"))
        || m_pMaster->IsKindOf(QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal"))) {
        m_pMaster->ShowDefaultChoice();
        return;
    }
    if (!m_pMaster->IsOperatorMaster())
        return;
    int id = m_pMaster->GetOperatorId();
    const int position = m_pMaster->GetWaitingOperandPosition();
    // Operand positions count from 0, the number handed over from 1: position 3 gives number 4.
    int number = position + 1;
    // Some operands use the values of OP_PIECE instead of their own operator. Position 0 of 1051
    // or 1052 becomes OP_PIECE number 1. Position 12 of OP_RECTANGLE_SET would be number 13, so
    // its number is set back to 1 as well.
    if ((id == 1051 || id == 1052) && position == 0) {
        id = OP_PIECE;
    } else if (id == OP_RECTANGLE_SET && position == 12) {
        id = OP_PIECE;
        number = 1;
    }
    CICMasterArgs args;
    args.values = {id, number};
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterDefaultValues"), args, false, kCyclicKeep, true, false)) {
        m->SetText(text);
        // A value of 0 means none was given and is not passed on.
        if (value != 0)
            m->SetValue(value);
        m->Reset();
    }
}

// The operator starters from here on are gated and attached, and need no inputs before Reset. They
// differ in the class name and in whether Shift decides about repeating.
void CICInterpretator::StartMasterDart()
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterOperatorMultipleDart"), {}, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterAttachAgo()
{
    if (CICMaster* m =
            StartMaster(QStringLiteral("CICMasterOperatorMultipleAttachAgo"), {}, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterCutDetal()
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterOperatorMultipleCutDetal"), {}, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterSetDetalInfo()
{
    if (CICMaster* m =
            StartMaster(QStringLiteral("CICMasterOperatorMultipleSetDetalInfo"), {}, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterObtach()
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterOperatorMultipleObtach"), {}, true, kCyclicShift, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterCopyDetals()
{
    if (CICMaster* m =
            StartMaster(QStringLiteral("CICMasterOperatorMultipleCopyDetals"), {}, true, kCyclicClear, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterCDA()
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterOperatorMultipleCDA"), {}, true, kCyclicClear, true, false))
        m->Reset();
}

void CICInterpretator::StartMasterRDD()
{
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterOperatorMultipleRDD"), {}, true, kCyclicClear, true, false))
        m->Reset();
}

// Replaces the active master instead of attaching to it. The value goes in both as a construction
// argument and through SetValue, and InitOperands follows before Reset.
void CICInterpretator::StartMasterDraftGradation(int value)
{
    CICMasterArgs args;
    args.values = {value};
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterDraftGradation"), args, false, kCyclicKeep, false, false)) {
        m->SetValue(value);
        m->InitOperands();
        m->Reset();
    }
}
