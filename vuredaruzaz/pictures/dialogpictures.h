#pragma once
// The pictures of the seam-corner and macro-operation dialogs. The corner
// pictures are drawn from what the seam builder makes of a sample corner,
// so that each shows the finish its qualifier really gives; the macro
// pictures are pictograms. The build writes them once and the program
// copies them into the user's picture folder.

#include <QImage>
#include <QString>

namespace kv {

// Buttons of the seam-corner dialog with a picture, and of the macro dialog.
constexpr int kSeamCornerPictureCount = 26;
constexpr int kMacroPictureCount = 11;
// Pixel sizes: the icon sizes of the dialogs' buttons.
constexpr int kSeamCornerPictureSize = 88;
constexpr int kMacroPictureSize = 56;

// How a seam-corner picture was made.
enum class CornerPictureSource { Builder, Schematic };

// The finish the dialog's button `type` (the K of "(c;K)") gives. Throws
// what the seam builder throws when the sample corner cannot be formed.
QImage SeamCornerPicture(int type, CornerPictureSource* source = nullptr);
QImage MacroPicture(int index);

// File names the dialogs load ("angle%d.bmp", "MACRO%d.bmp").
QString SeamCornerPictureName(int type);
QString MacroPictureName(int index);

// Writes every picture into folder; false on the first failure, with what
// failed in *error.
bool WriteDialogPictures(const QString& folder, QString* error);

} // namespace kv
