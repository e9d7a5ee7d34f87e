#pragma once

#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QRawFont>

// A status bar panel: a label of one line of plain text whose text changes often (the caret
// read-out changes at every keystroke). The text engine shapes a label's text for its size and
// again for its painting; this one measures and draws from glyphs looked up once per character,
// and leaves to the label only a text with a character its font lacks.
class TPanelLabel : public QLabel {
public:
    explicit TPanelLabel(QWidget* parent = nullptr);

    // Shows `text` as setText does, repainting only from the first character that changed.
    void ShowText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    // The glyphs of `shown` and its width; false when the label draws it itself, as for a
    // character that has no glyph in the font.
    bool Lay(const QString& shown, QList<quint32>& indexes, QList<QPointF>* positions,
             qreal& width) const;
    // Where the text stands: the contents less the margin and the indent a frame brings.
    QRect TextArea() const;

    mutable QRawFont font_;
    mutable QHash<char16_t, Glyph> glyphs_;
};
