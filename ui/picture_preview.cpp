/*
 * Adds a panel with a picture and its dimensions to a file dialog and refreshes both whenever the
 * dialog's current entry changes. The panel and its labels belong to the dialog's widget tree, so
 * the caller has nothing to free.
 */
#include "ui/picture_preview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewSide = 200;

// Reads the picture already scaled to the preview where the format allows it, so that a large
// picture does not have to be decoded whole to be shown small.
QImage PreviewImage(const QString& path) {
    // A folder yields a null image, which makes the handler empty the panel.
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A picture of 800 x 400 is read as 200 x 100; one that fits already keeps its size. Some
    // formats cannot tell their size beforehand and are read unscaled.
    if (size.isValid() && (size.width() > kPreviewSide || size.height() > kPreviewSide)) {
        reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

}  // namespace

void AddPicturePreview(QFileDialog& dialog) {
    // Must come before layout() is asked for, since the grid belongs to Qt's own dialog. Without a
    // grid the dialog stays usable, just without a preview.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr) {
        return;
    }
    auto* panel = new QWidget(&dialog);
    auto* column = new QVBoxLayout(panel);
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("PicturePreview"));
    picture->setFixedSize(kPreviewSide, kPreviewSide);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    auto* dimensions = new QLabel(panel);
    dimensions->setObjectName(QStringLiteral("PictureSize"));
    dimensions->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    column->addWidget(dimensions);
    column->addStretch();
    grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    // Room for the list beside the preview.
    dialog.resize(640 + kPreviewSide, 420);

    QObject::connect(&dialog, &QFileDialog::currentChanged, panel, [=](const QString& path) {
        // Asked of the file separately, because the image may come back already scaled down.
        const QSize size = QImageReader(path).size();
        const QImage image = PreviewImage(path);
        if (image.isNull()) {
            picture->clear();
            dimensions->clear();
            return;
        }
        picture->setPixmap(QPixmap::fromImage(image));
        dimensions->setText(QStringLiteral("(%1 x %2)").arg(size.width()).arg(size.height()));
    });
}
