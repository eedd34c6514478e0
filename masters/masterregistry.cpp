// The input, measuring, direction and small operator masters as the
// interpreter's starters ask for them by class name.

#include "masters/masterfactory.h"

#include "masters/masterangles.h"
#include "masters/mastercrossing.h"
#include "masters/masterdirection.h"
#include "masters/masterlists.h"
#include "masters/mastermeasure.h"
#include "masters/mastermodule.h"
#include "masters/masterobjects.h"
#include "masters/masteroperatorkinds.h"
#include "masters/masterqualifiers.h"

namespace {

using Args = CICMasterArgs;

// A number that was not passed reads as 0, so a starter may give fewer than the master takes: with
// one number, index 1 yields 0.
double Number(const Args& args, size_t i)
{
    return i < args.numbers.size() ? args.numbers[i] : 0.0;
}

// The same rule for whole numbers. For CICMasterTwoPointsOnLine an absent first value therefore
// means a section, not an alignment.
int Value(const Args& args, size_t i)
{
    return i < args.values.size() ? args.values[i] : 0;
}

// An index past the end yields an empty string, so no bounds check is needed here.
QString Text(const Args& args, int i)
{
    return args.texts.value(i);
}

// A master made from the document alone.
template <class M>
void Plain(CICMastersFactory& factory, const char* name)
{
    // The name and the template argument are given separately and nothing ties them together, so a
    // renamed class needs both changed. M must be constructible from exactly these three
    // arguments; whatever else it needs is set afterwards, as CICMasterSeamAngle gets its point
    // name and picture folder through setters.
    factory.Register(QString::fromLatin1(name),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args&) {
                         return std::make_unique<M>(in, doc, host);
                     });
}

// A measuring master given its start object.
template <class M>
void Measuring(CICMastersFactory& factory, const char* name)
{
    // The start object is passed on as it comes, without a test for null.
    factory.Register(QString::fromLatin1(name),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<M>(in, doc, host, a.object);
                     });
}

} // namespace

namespace kv::masters {

// Registers a maker for each class name and builds no master itself. It has to run before a
// starter asks the factory for one of these names, and the text must match what the starter uses.
void RegisterInputMasters(CICMastersFactory& factory)
{
    Plain<CICMasterSeamAngle>(factory, "CICMasterSeamAngle");
    Plain<CICMasterExtendLineTotal>(factory, "CICMasterExtendLineTotal");
    Plain<CICMasterAddDesignation>(factory, "CICMasterAddDesignation");
    Plain<CICMasterAddDetalName>(factory, "CICMasterAddDetalName");
    Plain<CICMasterAnyObjectFromDraft>(factory, "CICMasterAnyObjectFromDraft");
    Plain<CICMasterCalc>(factory, "CICMasterCalc");
    Plain<CICMasterAngle>(factory, "CICMasterAngle");
    Plain<CICMasterOperatorCrossing>(factory, "CICMasterOperatorCrossing");
    Plain<CICMasterOperatorCircleCrossing>(factory, "CICMasterOperatorCircleCrossing");
    Plain<CICMasterOperatorModule>(factory, "CICMasterOperatorModule");
    Plain<CICMasterOperatorPointSplain>(factory, "CICMasterOperatorPointSplain");
    Plain<CICMasterOperatorSigns>(factory, "CICMasterOperatorSigns");
    Plain<CICMasterGotoObject>(factory, "CICMasterGotoObject");
    // These constructors take the start object as a fourth argument, so they cannot go through
    // Plain.
    Measuring<CICMasterDistance>(factory, "CICMasterDistance");
    Measuring<CICMasterDistanceCurve>(factory, "CICMasterDistanceCurve");
    Measuring<CICMasterAngle3P>(factory, "CICMasterAngle3P");
    Measuring<CICMasterAngleDirection>(factory, "CICMasterAngleDirection");

    // The first value is the alignment flag, the second its variant: 1 and 1 ask with the "to
    // which" prompts, 0 and 1 still mean a section. The line or point itself is set later through
    // SetLineObject.
    factory.Register(QStringLiteral("CICMasterTwoPointsOnLine"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterTwoPointsOnLine>(in, doc, host, Value(a, 0), Value(a, 1));
                     });
    // The second number serves as a flag: anything but 0 is true, and leaving it out gives false.
    factory.Register(QStringLiteral("CICMasterStraightDirection"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterStraightDirection>(in, doc, host, a.object, Number(a, 0),
                                                                             Number(a, 1) != 0.0);
                     });
    // Takes two numbers and one text, each list counted from its own index 0.
    factory.Register(QStringLiteral("CICMasterVector"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterVector>(in, doc, host, Number(a, 0), Number(a, 1),
                                                                  Text(a, 0));
                     });
    // Both values are whole numbers, and either one reads as 0 when left out.
    factory.Register(QStringLiteral("CICMasterDefaultValues"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterDefaultValues>(in, doc, host, Value(a, 0), Value(a, 1));
                     });
    // The only maker here that passes on a second object beside the start object.
    factory.Register(QStringLiteral("CICMasterDirection"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterDirection>(in, doc, host, a.object, a.object2);
                     });
    // Only the first whole number is used; without it the master is built with 0.
    factory.Register(QStringLiteral("CICMasterOperatorVariable"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterOperatorVariable>(in, doc, host, Value(a, 0));
                     });
    // Gets a single text, empty when the starter gives none.
    factory.Register(QStringLiteral("CICMasterMouseClick"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterMouseClick>(in, doc, host, Text(a, 0));
                     });
    // All four arguments are texts, so no type check would catch a swap: the order here must be
    // that of the starter. Missing ones at the end arrive empty.
    factory.Register(QStringLiteral("CICMasterEditBindVar"),
                     [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const Args& a) {
                         return std::make_unique<CICMasterEditBindVar>(in, doc, host, Text(a, 0), Text(a, 1),
                                                                       Text(a, 2), Text(a, 3));
                     });
}

} // namespace kv::masters
