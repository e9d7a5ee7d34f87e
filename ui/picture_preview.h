#pragma once

class QFileDialog;

// Shows the picture under the cursor, with its size, beside the dialog's file list. The dialog
// is then Qt's own rather than the desktop's: only its layout can take the preview.
void AddPicturePreview(QFileDialog& dialog);
