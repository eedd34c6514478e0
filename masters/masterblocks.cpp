// The makers of the block masters, the multiple-execution masters and the
// piece-point master.

#include "masters/mastercorrection.h"
#include "masters/mastercutdetal.h"
#include "masters/masterdart.h"
#include "masters/masterfactory.h"
#include "masters/mastergradation.h"
#include "masters/mastermousepaint.h"
#include "masters/mastermultiexec.h"
#include "masters/masterpieceprops.h"
#include "masters/masterpiecesmall.h"
#include "masters/mastertransfer.h"

namespace {

// Builds a maker for any master whose constructor takes just the interpreter, document and host.
// The creation arguments are ignored, so a master that needs more, such as an option or an object
// to work on, must get it after it has been made. The lambda captures nothing and can be kept by
// the factory for as long as it likes.
template <class M>
CICMastersFactory::Maker MakerOf()
{
    return [](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, const CICMasterArgs&) {
        return std::make_unique<M>(in, doc, host);
    };
}

} // namespace

// Ties each class name to a maker of that class. The name is a plain string that the compiler does
// not compare with the template argument, so both must be changed together when a master is
// renamed. A new master needs its header included above and a line here.
void kv::RegisterBlockMasters(CICMastersFactory& factory)
{
    factory.Register(QStringLiteral("CICMasterOperatorMultipleMousePaint"), MakerOf<CICMasterOperatorMultipleMousePaint>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleMousePaintDetal"),
                     MakerOf<CICMasterOperatorMultipleMousePaintDetal>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleTabletPaint"), MakerOf<CICMasterOperatorMultipleTabletPaint>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleDart"), MakerOf<CICMasterOperatorMultipleDart>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleCutDetal"), MakerOf<CICMasterOperatorMultipleCutDetal>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleObtach"), MakerOf<CICMasterOperatorMultipleObtach>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleRDD"), MakerOf<CICMasterOperatorMultipleRDD>());
    factory.Register(QStringLiteral("CICMasterDraftGradation"), MakerOf<CICMasterDraftGradation>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleSetDetalInfo"),
                     MakerOf<CICMasterOperatorMultipleSetDetalInfo>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleCopyDetals"), MakerOf<CICMasterOperatorMultipleCopyDetals>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleCDA"), MakerOf<CICMasterOperatorMultipleCDA>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal"),
                     MakerOf<CICMasterOperatorMultipleAutoCopyDetal>());
    factory.Register(QStringLiteral("CICMasterOperatorMultipleAttachAgo"), MakerOf<CICMasterOperatorMultipleAttachAgo>());
    factory.Register(QStringLiteral("CICMasterLineCorrection"), MakerOf<CICMasterLineCorrection>());
    // The choice to keep the length is not passed by this maker. It has to be set before the line
    // is accepted, because the master answers its own length question from it right then.
    factory.Register(QStringLiteral("CICMasterLineCorrection2"), MakerOf<CICMasterLineCorrection2>());
    // The end point this master asks about is not passed either. Until it is set, the first input
    // is refused, since the guide line is checked against that point.
    factory.Register(QStringLiteral("CICMasterFreeEndOfSplain"), MakerOf<CICMasterFreeEndOfSplain>());
    factory.Register(QStringLiteral("CICMasterOperatorDetalBendPoint"), MakerOf<CICMasterOperatorDetalBendPoint>());
    factory.Register(QStringLiteral("CICMasterOperatorGroupAnnotation"), MakerOf<CICMasterOperatorGroupAnnotation>());
    factory.Register(QStringLiteral("CICMasterOperatorImportAlgModel"), MakerOf<CICMasterOperatorImportAlgModel>());
    factory.Register(QStringLiteral("CICMasterOperatorMultiExecAddCleaves"), MakerOf<CICMasterOperatorMultiExecAddCleaves>());
    factory.Register(QStringLiteral("CICMasterOperatorMultiExecAddDetalSegment"),
                     MakerOf<CICMasterOperatorMultiExecAddDetalSegment>());
    factory.Register(QStringLiteral("CICMasterOperatorMultiExecAddDetalInPoints"),
                     MakerOf<CICMasterOperatorMultiExecAddDetalInPoints>());
}
