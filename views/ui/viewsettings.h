#pragma once
// The program settings the views read: zoom limits and step, the 1:1
// correction, double buffering, the output unit of the status line and the
// ten draw-parameter sets. The construction program fills them from its
// settings at start; until then the defaults below hold.

#include <QString>
#include <array>
#include <cstdint>

class CICDrawParams;

struct CICViewSettings
{
    double maxZoom = 10.0;          // "Максимальный масштаб"
    double zoomStep = 1.1;          // "Шаг изменения масштаба"
    double scale1to1 = 1.0;         // "Поправка для масштаба 1:1"
    int doubleBuffer = 0;
    int openGl = 0;
    int crossCursor = 0;            // "Крестообразный курсок мыши"
    // Output unit of the status coordinates: world units per unit, decimals.
    double outputUnitFactor = 10.0;
    int outputUnitDecimals = 1;
    QString outputUnitName = QStringLiteral("мм");
    uint32_t hintTextColour = 0x000000;
    // Text page of the settings: rows of the block, the marker of the
    // operator list ("Оператор") and cut rows ("Ограничение").
    uint32_t blockColour = 0x000000;
    uint32_t textColour = 0x000000;          // "Шрифт"
    uint32_t textBackground = 0xFFFFFF;      // "Фон"
    uint32_t commentColour = 0xC0C0C0;       // "Комментарий"
    uint32_t selectionColour = 0xFFFF00;     // "Выделение"
    uint32_t notUsedColour = 0xE0E0E0;       // "Приложить"
    QString fontName;                        // empty or "Использовать системный": the system font
    int fontSize = 10;                       // "Размер", points
    int useSystemFont = 1;
    uint32_t operatorColour = 0x0000FF;
    uint32_t cutRowColour = 0xFF000000;
    int maxRowHeight = 0;   // "Ограничить высоту строки", 0 off
    int showRowNumbers = 0;       // "Показывать номера строк"
    int showBrackets = 0;         // "Показывать вложенность скобок"
    int tableEditOperators = 0;   // "Табличное редактирование операторов"
    int tableEditOperands = 0;    // "Табличное редактирование операндов"
    int tableEditAfterF7 = 0;     // "Табличное редактирование оператора после F7"
    int emptyRowInNewFolder = 0;  // "Сразу вставлять в папку пустую строку"
    int exportDxf = 0;            // "Экспорт в dxf"
    int verticalTabs = 0;         // "Вертикальная подпись листов "
    // The tablet area (mm), its scale factor and the input scale
    // ("Масштаб ввода").
    double tabletWidth = 300.0;
    double tabletHeight = 300.0;
    double tabletFactor = 1.0;
    double tabletInputScale = 1.0;
    // Picking: "Толковать щелчок мыши по ожиданию мастера", "Левой кнопкой
    // мыши указывать и точки, и линии", "Автоматический запуск мастера
    // измерений", "При задании направления запрашивать точку".
    int clickByMasterWait = 0;
    int leftPicksPointsAndLines = 0;
    int autoStartMeasure = 0;
    int askPointForDirection = 0;
    // The open-file dialog's preview: "PicturePath", "ProgramPath" and
    // "ModelDescriptionShow".
    QString picturePath;
    QString programPath;
    int modelDescriptionShow = 0;
    // The settings' sets: draft view 0, 2, 4, 6, 8, model view 1, 3, 5, 7, 9
    // (screen, printing, plotter, copy, HPGL export). Not owned; null means
    // the target's defaults.
    std::array<CICDrawParams*, 10> drawParams{};
    // Printing ("Параметры печати"): margins in 0.1 mm, the frame, the page
    // number and the fixing marks, and the printer's scale corrections
    // (the y correction is off at 0; the separate calibration takes the
    // mean of its two coefficients per axis on a page fitted drawing).
    struct Print
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        int frame = 0;
        int pageNumber = 0;
        int fixingMarks = 0;
        double yCorrection = 0.0;
        int separate = 0;
        double x1 = 1.0, x2 = 1.0, y1 = 1.0, y2 = 1.0;
    };
    Print print;

    static CICViewSettings& Current();
};
