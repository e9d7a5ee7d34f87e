/*
 * Each setter stores first and then signals, so listeners read new values; setting an equal value
 * emits nothing.
 */
#include "ui/document_state.h"

void TDocumentState::SetFileName(const QString& path) {
    if (path != file_name_) {
        file_name_ = path;
        emit Changed();
    }
}

void TDocumentState::SetModified(bool modified) {
    if (modified != modified_) {
        modified_ = modified;
        emit Changed();
    }
}

void TDocumentState::SetFormat(const transform::FileFormat& format, bool mixed_breaks,
                               const QString& note) {
    // The three values are compared together, so one load causes one signal.
    if (format != format_ || mixed_breaks != mixed_breaks_ || note != format_note_) {
        format_ = format;
        mixed_breaks_ = mixed_breaks;
        format_note_ = note;
        emit Changed();
    }
}
