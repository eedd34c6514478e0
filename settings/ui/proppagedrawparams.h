#pragma once
// Pages that edit one draw-parameter set of the settings: the graphic page
// (pens, colours, sizes and line widths of the thirteen object kinds, the
// set's general values) and the inscription pages (one inscription block
// each). Lengths are shown in millimetres and stored in 0.1 mm.

#include "settings/ui/proppage.h"

#include <cstdint>

class CICDrawParams;
class CICDrawInscriptionParams;
class CICParamsCommon;
class QComboBox;
class QGridLayout;

class CICPropPageDrawParams : public CICPropPage
{
    Q_OBJECT
public:
    enum { IDC_SET_CHOOSER = 4352 };

    CICPropPageDrawParams(CICParamsCommon& params, unsigned idd, unsigned helpTopic, QWidget* parent = nullptr);

    // Ties the page to one set before its window exists.
    void SetFixedSet(int index);
    int GetSetIndex() const { return m_nSetIndex; }
    QComboBox* Chooser() const { return m_chooser; }

    void OnSetActive() override;
    // Leaving the page stores what it shows into its set, so the values
    // are there when the page is shown again.
    bool OnKillActive() override;
    bool OnOK() override;
    // Stores the page into its set; false (message shown) when a field is
    // malformed.
    virtual bool PageToParams() = 0;
    virtual void ParamsToPage() = 0;

protected:
    void OnInitDialog() override;
    void OnChooserChanged(int index);
    CICDrawParams* Set() const;
    // The chooser row at the top of a page layout.
    void AddChooser(QGridLayout* grid, int row);

    CICParamsCommon& m_params;
    QComboBox* m_chooser = nullptr;
    int m_nSetIndex = 0;
    bool m_bFixed = false;
    double m_dUnitFactor = 10.0;
};

class CICPropPageGraphic : public CICPropPageDrawParams
{
    Q_OBJECT
public:
    enum {
        IDD = 4400,
        // No topic of its own: the context of its dialog.
        HELP_TOPIC = 0x20000 + IDD,
        ROW_COUNT = 13,
        IDC_DRAW = 4401, IDC_PEN = 4421, IDC_COLOUR = 4441, IDC_SIZE = 4461, IDC_WIDTH = 4481,
        IDC_MONOCHROME = 4354, IDC_LINE_WIDTHS = 4501, IDC_COMMON_PEN = 4434, IDC_COMMON_COLOUR = 4454,
        IDC_COMMON_WIDTH = 4522, IDC_BACKGROUND = 4435, IDC_BACKGROUND_BUTTON = 4455, IDC_DISPLAY = 4436,
        IDC_DISPLAY_BUTTON = 4456, IDC_BY_PRODUCT = 4523, IDC_FILL = 4524, IDC_SCALE_ORIGINAL = 4174,
        IDC_SCALE_FIXED = 4175, IDC_SCALE_BY_SIZE = 4176, IDC_SCALE = 4171, IDC_LENGTH = 4167, IDC_WIDTH_MM = 4168,
        IDC_MORE = 4351, IDC_PEN_HEADER = 4518, IDC_PEN_LABEL = 4521, IDC_WIDTH_HEADER = 4626,
        IDC_SCALE_GROUP = 4516, IDC_LENGTH_LABEL = 4514, IDC_WIDTH_LABEL = 4515, IDC_BACKGROUND_LABEL = 4517,
        IDC_DISPLAY_LABEL = 4519, IDC_GENERAL_LABEL = 4535,
    };

    explicit CICPropPageGraphic(CICParamsCommon& params, QWidget* parent = nullptr);

    bool PageToParams() override;
    void ParamsToPage() override;
    uint32_t RowColour(int row) const { return m_colours[row]; }

protected:
    void OnInitDialog() override;

private:
    void SetScaleMode(int mode);
    void ApplyColumnRules();
    void PaintSwatches();
    // The colour dialog; the page keeps the colour until it is stored.
    void PickColour(uint32_t* colour);

    uint32_t m_colours[ROW_COUNT] = {};
    uint32_t m_crCommon = 0;
    uint32_t m_crBackground = 0;
    uint32_t m_crDisplay = 0;
    int m_nScaleMode = 1;
    bool m_bPenSet = false;
};

class CICPropPageAnnotation : public CICPropPageDrawParams
{
    Q_OBJECT
public:
    enum {
        IDD = 2030,
        IDC_ALIGNMENT = 4377, IDC_FONT = 4373, IDC_FORMAT = 4379, IDC_MAX_HEIGHT = 4375, IDC_MIN_HEIGHT = 4378,
        IDC_SLANT = 4376, IDC_RISE = 4382, IDC_IN_PIECE_SCALE = 4512, IDC_TOP = 4529, IDC_LEFT = 4530,
        IDC_BOTTOM = 4531, IDC_RIGHT = 4532, IDC_UPSIDE_DOWN = 4533, IDC_INDEPENDENT = 4545, IDC_STRIP_COMMON = 4561,
        IDC_STRIP_EACH = 4562, IDC_STRIP_NAME = 4563, IDC_FONT_BUTTON = 4374, IDC_PLACEMENT_GROUP = 4534,
    };

    CICPropPageAnnotation(CICParamsCommon& params, int blockIndex, QWidget* parent = nullptr);

    int GetBlockIndex() const { return m_nBlock; }
    bool PageToParams() override;
    void ParamsToPage() override;
    // The font button; altCtrl: Alt and Ctrl held (converts the named font
    // to its text form).
    void OnFontButton(bool altCtrl);

protected:
    void OnInitDialog() override;

private:
    CICDrawInscriptionParams* Block() const;
    QString FontsFolder() const;

    int m_nBlock;
};
