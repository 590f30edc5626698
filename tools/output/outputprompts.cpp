#include "tools/output/outputprompts.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

class FontDialogs final : public OutputPrompts {
public:
    bool chooseFont(QWidget *parent, QFont &font, QColor &color) override {
        // Qt's font dialog has no colour choice; the font's colour is chosen beside it.
        QDialog dialog(parent);
        dialog.setWindowTitle(QCoreApplication::translate("OutputPrompts", "フォント"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *fonts = new QFontDialog(font, &dialog);
        fonts->setWindowFlags(Qt::Widget);
        fonts->setOptions(QFontDialog::NoButtons);
        layout->addWidget(fonts);
        QColor chosenColor = color;
        auto *colorRow = new QHBoxLayout;
        auto *swatch = new QLabel(&dialog);
        swatch->setFixedSize(48, 20);
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        auto paintSwatch = [swatch, &chosenColor] {
            QPalette palette = swatch->palette();
            palette.setColor(QPalette::Window, chosenColor);
            swatch->setPalette(palette);
        };
        paintSwatch();
        auto *colorButton =
            new QPushButton(QCoreApplication::translate("OutputPrompts", "色"), &dialog);
        colorButton->setAutoDefault(false);
        colorRow->addWidget(
            new QLabel(QCoreApplication::translate("OutputPrompts", "色"), &dialog));
        colorRow->addWidget(swatch);
        colorRow->addWidget(colorButton);
        colorRow->addStretch();
        layout->addLayout(colorRow);
        QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
            const QColor picked = QColorDialog::getColor(chosenColor, &dialog);
            if (picked.isValid()) {
                chosenColor = picked;
                paintSwatch();
            }
        });
        auto *buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        font = fonts->currentFont();
        color = chosenColor;
        return true;
    }
    bool chooseColor(QWidget *parent, QColor &color) override {
        const QColor chosen = QColorDialog::getColor(color, parent);
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    }
};

} // namespace

OutputPrompts &outputDialogs() {
    static FontDialogs prompts;
    return prompts;
}

} // namespace velmora
