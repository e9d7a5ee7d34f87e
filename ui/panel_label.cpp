#include "ui/panel_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>

TPanelLabel::TPanelLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

bool TPanelLabel::Lay(const QString& shown, QList<quint32>& indexes, QList<QPointF>* positions,
                      qreal& width) const {
    // Only the plain case is drawn here: a label set otherwise paints as a label.
    if (textFormat() != Qt::PlainText || alignment() != (Qt::AlignLeft | Qt::AlignVCenter) ||
        wordWrap() || layoutDirection() != Qt::LeftToRight || !isEnabled()) {
        return false;
    }
    if (!font_.isValid()) {
        font_ = QRawFont::fromFont(font());
        if (!font_.isValid()) {
            return false;
        }
    }
    indexes.reserve(shown.size());
    width = 0;
    for (const QChar c : shown) {
        auto found = glyphs_.constFind(c.unicode());
        if (found == glyphs_.constEnd()) {
            Glyph glyph;
            if (!c.isSurrogate()) {
                const QList<quint32> index = font_.glyphIndexesForString(QString(c));
                if (index.size() == 1 && index.front() != 0) {
                    glyph.index = index.front();
                    glyph.advance = font_.advancesForGlyphIndexes(index).front().x();
                }
            }
            // A character without a glyph is remembered too, as one the label draws.
            found = glyphs_.insert(c.unicode(), glyph);
        }
        if (found->index == 0) {
            return false;
        }
        indexes.push_back(found->index);
        if (positions != nullptr) {
            positions->push_back(QPointF(width, 0));
        }
        width += found->advance;
    }
    return true;
}

QSize TPanelLabel::sizeHint() const {
    QList<quint32> indexes;
    qreal width = 0;
    if (!Lay(text(), indexes, nullptr, width)) {
        return QLabel::sizeHint();
    }
    // As a label of one line measures itself: the text, the indent that a frame brings (the
    // width of an "x") and the margins, frame included.
    const QFontMetrics metrics(font());
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0) {
        indent = metrics.horizontalAdvance(u'x') - margin() * 2;
    }
    const QMargins around = contentsMargins();
    return QSize(qCeil(width) + 2 * margin() + std::max(0, indent) + around.left() + around.right(),
                 metrics.height() + 2 * margin() + around.top() + around.bottom())
        .expandedTo(minimumSize());
}

QSize TPanelLabel::minimumSizeHint() const {
    // One line that never wraps needs all of its width.
    return sizeHint();
}

QRect TPanelLabel::TextArea() const {
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0) {
        indent = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    }
    if (indent > 0) {
        area.setLeft(area.left() + indent);
    }
    return area;
}

void TPanelLabel::ShowText(const QString& text) {
    const QString old = this->text();
    if (old == text) {
        return;
    }
    QList<quint32> indexes;
    qreal width = 0;
    qsizetype same = 0;
    while (same < old.size() && same < text.size() && old[same] == text[same]) {
        ++same;
    }
    if (!isVisible() || !updatesEnabled() || !Lay(old, indexes, nullptr, width) ||
        !Lay(text, indexes, nullptr, width) || !Lay(text.left(same), indexes, nullptr, width)) {
        setText(text);
        return;
    }
    // The label would repaint all of itself; what stands before the first change stays.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    const QRect contents = contentsRect();
    // A glyph's ink may reach a little left of where it stands.
    const int from = std::max(
        contents.left(), TextArea().left() + static_cast<int>(width) - fontMetrics().height() / 2);
    update(QRect(from, contents.top(), contents.right() + 1 - from, contents.height()));
}

void TPanelLabel::paintEvent(QPaintEvent* event) {
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal width = 0;
    if (!Lay(text(), indexes, &positions, width)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!contentsRect().contains(event->rect())) {
        drawFrame(&painter);
    }
    if (indexes.isEmpty()) {
        return;
    }
    const QRect area = TextArea();
    // Centred in the height as a label centres its line; cut at the panel's edge as it is.
    const QFontMetricsF metrics(font());
    const qreal baseline = area.top() +
                           (area.height() - (metrics.ascent() + metrics.descent())) / 2 +
                           metrics.ascent();
    if (width > area.width() || metrics.height() > area.height()) {
        painter.setClipRect(area);
    }
    // Only the glyphs near the part repainted are handed on.
    const qreal reach = metrics.height();
    QList<quint32> near_indexes;
    QList<QPointF> near_positions;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const qreal x = area.left() + positions[i].x();
        if (x >= event->rect().left() - reach && x <= event->rect().right() + reach) {
            near_indexes.push_back(indexes[i]);
            near_positions.push_back(positions[i]);
        }
    }
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(near_indexes);
    run.setPositions(near_positions);
    painter.setPen(QPen(palette().brush(foregroundRole()), 0));
    painter.drawGlyphRun(QPointF(area.left(), baseline), run);
}

void TPanelLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        font_ = QRawFont();
        glyphs_.clear();
    }
    QLabel::changeEvent(event);
}
