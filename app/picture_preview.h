#pragma once

class QFileDialog;

// Shows the picture under the cursor, with its size, beside the dialog's file list. The dialog
// becomes Qt's own, the one whose layout can take the preview.
void AddPicturePreview(QFileDialog& dialog);
