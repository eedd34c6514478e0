#pragma once

// "Размножение чертежа" over sizes 84, 88 and 92 (height 164, fullness 2):
// the main set's ranges set and the trio choice answered by the steps.

#include "shelltestkit.h"

#include "model/model.h"
#include "model/ui/dlgtrio.h"

namespace kvtest {

// The main set's ranges: sizes 84 up to the given index, height 164 and
// fullness 2.
inline void SetQuickRanges(CVuredaruzazDoc& doc, int maxSize)
{
    CICModelLadderon& set = doc.m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair {I::minSize, 0}, {I::maxSize, maxSize}, {I::minHeight, 2},
                                       {I::maxHeight, 2}, {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
}

inline void ChooseGradingOf84To92(CVuredaruzazDoc& doc, ModalSteps& steps)
{
    SetQuickRanges(doc, 2);
    steps.Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) {
        dialog->OnPageChanged(1);
        dialog->OnGridClick(3, 0, false, false);
        dialog->OnGridClick(3, 0, false, false);
        dialog->accept();
    });
}

} // namespace kvtest
