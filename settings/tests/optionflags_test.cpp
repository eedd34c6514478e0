/*
 * Checks the option bits of m_dwOptions1 through a table that pairs each mask with its getter and,
 * where there is one, its setter. One test reads the defaults of a fresh settings object. The
 * other switches each bit on in an all-zero word and off in an all-one word, then joins the masks
 * to see that they fill the low 26 bits.
 */
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tests/hivefixture.h"

#include "geometry/helpers.h"

#include <functional>

namespace {

using namespace kv::opt;
using OptionFlagsTest = HiveTest;

struct Named
{
    const char* name;
    uint32_t mask;
    // std::function takes the pointers to member functions as they are; the settings object
    // becomes the first argument of the call.
    std::function<int(const CICParamsVuredaruzaz&)> get;
    std::function<void(CICParamsVuredaruzaz&, int)> set;   // empty: set through the mask
};

std::vector<Named> NamedOptions()
{
    using P = CICParamsVuredaruzaz;
    // An empty pair of braces in the last column makes a std::function that tests false, which
    // sends the test to SetFlagBits with the mask.
    return {
        {"accessories", ACCESSORIES_FROM_DISPATCHER, &P::GetAccessoriesFromDispatcher, &P::SetAccessoriesFromDispatcher},
        {"detal names", BLOCK_INVALID_DETAL_NAMES, &P::GetBlockInvalidDetalNames, &P::SetBlockInvalidDetalNames},
        {"object names", BLOCK_INVALID_OBJECT_NAMES, &P::GetBlockInvalidObjectNames, &P::SetBlockInvalidObjectNames},
        {"measure master", AUTO_START_MEASURE_MASTER, &P::GetAutoStartMeasureMaster, &P::SetAutoStartMeasureMaster},
        {"identification", COPY_IDENTIFICATION_TO_CLIPBOARD, &P::GetCopyIdentificationToClipboard,
         &P::SetCopyIdentificationToClipboard},
        {"formula folders", SHOW_FORMULA_FOLDERS, &P::GetShowFormulaFolders, &P::SetShowFormulaFolders},
        {"empty row", INSERT_EMPTY_ROW_INTO_FOLDER, &P::GetInsertEmptyRowIntoFolder, &P::SetInsertEmptyRowIntoFolder},
        {"folder colours", COLOUR_FOLDERS, &P::GetColourFolders, &P::SetColourFolders},
        {"one dimension", ONE_DIMENSIONAL_TABLE, &P::GetOneDimensionalTable, &P::SetOneDimensionalTable},
        {"type in name", ADD_DOCUMENT_TYPE_TO_NAME, &P::GetAddDocumentTypeToName, &P::SetAddDocumentTypeToName},
        {"line styles", BLOCK_LINE_STYLES, &P::GetBlockLineStyles, &P::SetBlockLineStyles},
        {"cycle by Enter", EXIT_CYCLE_BY_ENTER, &P::GetExitCycleByEnter, {}},
        {"module queries", DETAILED_MODULE_QUERIES, &P::GetDetailedModuleQueries, {}},
        {"sort by click", SORT_BY_CLICK, &P::GetSortByClick, &P::SetSortByClick},
        {"keep sort", KEEP_SORT_AFTER_CLOSE, &P::GetKeepSortAfterClose, &P::SetKeepSortAfterClose},
        {"single window", SINGLE_WINDOW, &P::GetSingleWindow, &P::SetSingleWindow},
    };
}

TEST_F(OptionFlagsTest, FreshSettingsHaveOnlyTheMeasureMasterOn)
{
    CICParamsVuredaruzaz params;
    EXPECT_EQ(params.m_dwOptions1, uint32_t(OPTIONS1_DEFAULT));
    EXPECT_EQ(params.m_dwOptions2, uint32_t(OPTIONS2_DEFAULT));
    // The getters must return exactly 1 for a set bit, not the mask value.
    for (const Named& option : NamedOptions())
        EXPECT_EQ(option.get(params), option.mask == AUTO_START_MEASURE_MASTER ? 1 : 0) << option.name;
    // The inverted bit is clear, so its box shows checked.
    EXPECT_EQ(TestBit(params.m_dwOptions1, POSTPONE_MASTER_WITHOUT_LINE), 0);
}

TEST_F(OptionFlagsTest, EachNamedOptionIsItsOwnBit)
{
    CICParamsVuredaruzaz params;
    for (const Named& option : NamedOptions()) {
        SCOPED_TRACE(option.name);
        // Starting from zero makes the equality with the mask show that no neighbouring bit was
        // switched on. For ONE_DIMENSIONAL_TABLE, 0 becomes 0x1000.
        params.m_dwOptions1 = 0;
        if (option.set)
            option.set(params, 2);   // any non-zero value sets
        else
            SetFlagBits(&params.m_dwOptions1, option.mask, true);
        EXPECT_EQ(params.m_dwOptions1, option.mask);
        EXPECT_EQ(option.get(params), 1);
        // Starting from all ones shows that clearing spares the other bits: for the same option
        // the word becomes 0xFFFFEFFF.
        params.m_dwOptions1 = ~0u;
        if (option.set)
            option.set(params, 0);
        else
            SetFlagBits(&params.m_dwOptions1, option.mask, false);
        EXPECT_EQ(params.m_dwOptions1, ~option.mask);
        EXPECT_EQ(option.get(params), 0);
    }
    // Every bit of word 1 up to bit 25 has a mask, and no two share one.
    uint32_t all = 0;
    // These ten masks have no row in NamedOptions, so they are joined by hand. A new bit must be
    // added here or there, and the total below raised.
    const uint32_t masks[] = {DOS_STYLE_NEW_NAMES, KEEP_MEASURE_LINES, ADD_SMOOTH_PART_WITHOUT_CTRL, LIMIT_ROW_HEIGHT,
                              POSTPONE_MASTER_WITHOUT_LINE, MASTER_STARTS_CYCLED, ASK_POINT_FOR_DIRECTION,
                              COLOUR_TABLE_FORMULAS, TABLE_ANGLE_TYPE, TABLE_OPERATOR_EDITING};
    for (uint32_t mask : masks)
        all |= mask;
    for (const Named& option : NamedOptions()) {
        // Tested before the mask is joined in, so a bit already taken by an earlier mask is
        // reported under this option's name.
        EXPECT_EQ(all & option.mask, 0u) << option.name;
        all |= option.mask;
    }
    // Ten masks here and sixteen in the table make 26, and 0x3FFFFFF has 26 bits, so with one bit
    // per mask there is no room for a shared one.
    EXPECT_EQ(all, 0x3FFFFFFu);
}

} // namespace
